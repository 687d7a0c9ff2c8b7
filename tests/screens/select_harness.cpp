#include "tests/screens/select_harness.h"

#include <algorithm>
#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "graphics/effects.h"
#include "savedata/gamedata.h"
#include "screens/chapter.h"
#include "screens/dialog.h"
#include "screens/map.h"
#include "screens/nameentry.h"

namespace {

// Captureless lambdas and plain mode functions carry no context, so they find the harness here.
SelectHarness* H = nullptr;

int Record(const char* what, int32_t id)
{
    // The manager's destructor ends the current mode after the harness has gone.
    if (H) H->calls.push_back(std::string(what) + " " + std::to_string(id));
    return 0;
}
int StandInInit(CMODE_MANAGER*, int32_t id) { return Record("init", id); }
int StandInMain(CMODE_MANAGER*, int32_t id) { return Record("main", id); }
int StandInUninit(CMODE_MANAGER*, int32_t id) { return Record("uninit", id); }

}  // namespace

SelectHarness::SelectHarness()
{
    H = this;
    fake.Install();
    // Replaces the worker that Install has just set, so it has to follow that call. The job has
    // finished by the time the start call returns.
    g_ScreenServices.workerStart = [](THREAD_JOB job, void* arg) {
        H->jobResult = job(arg);
        return 0;
    };
    // Hands a result out once; further polls read JOB_BUSY until another job is started.
    g_ScreenServices.workerSync = [] {
        const uint32_t r = H->jobResult;
        H->jobResult = JOB_BUSY;
        return r;
    };
    GameData_Clear();
    g_Env.windowActive = 1;
    manager.Register(MODE_GAME, StandInInit, StandInMain, StandInUninit);
    manager.Register(MODE_SAVEDATA, StandInInit, StandInMain, StandInUninit);
    manager.Register(MODE_OPTION, StandInInit, StandInMain, StandInUninit);
    manager.Register(MODE_DLG, Dlg_Init, Dlg_Main, Dlg_Uninit);
    manager.Register(MODE_NAMEENTRY, NameEntry_Init, NameEntry_Main, NameEntry_Uninit);
    manager.Register(MODE_CHAPTER, Chapter_Init, Chapter_Main, Chapter_Uninit);
    manager.Register(MODE_MAP, Map_Init, Map_Main, Map_Uninit);
    g_ModeManager = &manager;
}

// The stack is emptied first, while the uninit functions can still use the services, the global
// manager pointer and the recorder.
SelectHarness::~SelectHarness()
{
    while (manager.GetStackDepth() > 0) manager.Pop();
    g_ModeManager = nullptr;
    g_ButtonSet.SetEntries(nullptr, 0);
    Dlg_ClearJustClosed();
    Screen_ResetServices();
    NameEntry_ResetServices();
    H = nullptr;
}

void SelectHarness::Push(int32_t mode)
{
    pushed = mode;
    manager.ChangeNow(MODE_GAME);
    manager.Push(mode);
}

// The pointer goes to the middle of the row's rectangle: x 100 and width 50 give 125.
void SelectHarness::Frame(int32_t row, uint32_t pressed)
{
    hoverRow = row;
    fake.mouseX = fake.mouseY = -1000;
    if (row >= 0) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        g_ButtonSet.GetRect(row, &x, &y, &w, &h);
        fake.mouseX = x + w / 2;
        fake.mouseY = y + h / 2;
    }
    fake.pressed = pressed;
    fake.NewFrame();
    manager.FrameMove();
    fake.pressed = 0;
}

// The phase is tested before a frame is run, so a phase already reached costs no frame. The final
// test covers a phase reached by the last permitted frame.
bool SelectHarness::RunUntilPhase(uint32_t phase, int limit)
{
    for (int i = 0; i < limit; i++) {
        if (manager.GetMode() != pushed) return false;
        if (manager.GetPhase() == phase) return true;
        Frame(hoverRow);
    }
    return manager.GetMode() == pushed && manager.GetPhase() == phase;
}

bool SelectHarness::RunUntilPopped(int limit)
{
    for (int i = 0; i < limit && manager.GetMode() == pushed; i++) Frame(hoverRow);
    return manager.GetMode() != pushed;
}

// Matches whole strings in the form Record builds: the function, a space and the mode number.
int SelectHarness::Calls(const std::string& what) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}
