// The steps of the device initialisation and of the shutdown, in their order, and the parts of
// the frame tick and the activation handling that reach other subsystems. Subsystems that do
// not exist yet have a stand-in step that does nothing, so the order is already in place.
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "core/system.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "core/util/thread.h"
#include "platform/cursor.h"
#include "platform/dat.h"
#include "platform/dxinfo.h"
#include "platform/font.h"
#include "platform/icon.h"
#include "platform/workmem.h"

namespace {

// Set when the worker did not end at the shutdown: its job may still use the archives, the
// fonts and the work memory, so those are left allocated for the process exit.
bool s_workerStuck = false;

// The user settings that live in the system data (read by the shutdown and the window
// procedure).
uint32_t s_displayMode = 0;
uint32_t s_runInBackground = 0;

int Pending() { return 0; }

// --- initialisation ---

int InitIcon()
{
    if (!g_CfgSystem.iconFromFile) {
        Debug_Printf("    icon: type = resource.\n");
        return 0;
    }
    char path[ENV_PATH_BYTES];
    int n = snprintf(path, sizeof path, "%s%s", g_Env.rootPath, g_CfgSystem.iconFile);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return 0;   // the class icon stays
    Debug_Printf("    icon: type = file, [%s].\n", path);
    g_Icon.Load(g_hInstance, g_hWnd, path);
    return 0;
}

int InitWorkMemory()
{
    if (g_WorkMemory.Alloc(g_CfgSystem.workMemoryMB) != 0) {
        Env_SetMessage("[error]\n　作業用メモリ (%u MB) の確保に失敗しました。\n　メモリが不足している可能性があります。",
                       g_CfgSystem.workMemoryMB);
        return 1;
    }
    return 0;
}

int InitFrameTimer()
{
    if (!g_FrameTimer) g_FrameTimer = new CFRAME_TIMER(60.0f, 15.0f);
    return 0;
}

int InitFonts()
{
    void* dc = g_SystemOs.getWindowDC();
    static const struct { int slot; int32_t points; int32_t weight; } kFonts[] = {
        {0, 11, 500}, {4, 16, 400}, {5, 16, 400},
    };
    for (const auto& f : kFonts) {
        if (g_Fonts[f.slot]) continue;
        CFONT* font = new CFONT;
        if (dc && font->Create(dc, FONT_FACE_GOTHIC, f.points, f.weight, 0, FONT_PITCH_FIXED_MODERN, 0) == 0) {
            g_Fonts[f.slot] = font;
        } else {
            // A font that cannot be made leaves its slot empty.
            Debug_Printf("[error] font: create - failed (slot %d).\n", f.slot);
            delete font;
        }
    }
    if (dc) g_SystemOs.releaseWindowDC(dc);
    return 0;
}

int InitWorker()
{
    if (!g_Worker) {
        g_Worker = new CTHREAD;
        g_Worker->Create(0);
    }
    return 0;
}

int EnterBootMode()
{
    if (g_ModeManager) g_ModeManager->ChangeNow(MODE_BOOT);
    return 0;
}

// --- shutdown ---

int ReleaseModes()
{
    delete g_ModeManager;
    g_ModeManager = nullptr;
    return 0;
}

int ReleaseFrameTimer()
{
    delete g_FrameTimer;
    g_FrameTimer = nullptr;
    return 0;
}

int ReleaseWorker()
{
    if (!g_Worker) return 0;
    if (g_Worker->Stop() != 0) {
        Debug_Printf("[error] system: worker did not end.\n");
        s_workerStuck = true;
    }
    delete g_Worker;
    g_Worker = nullptr;
    return 0;
}

int ReleaseArchives()
{
    for (CDAT*& dat : g_Archives) {
        if (!s_workerStuck) delete dat;
        dat = nullptr;
    }
    return 0;
}

int ReleaseScriptArchive()
{
    if (!s_workerStuck) delete g_ScriptArchive;
    g_ScriptArchive = nullptr;
    return 0;
}

int ReleaseFonts()
{
    for (CFONT*& font : g_Fonts) {
        if (!s_workerStuck) delete font;
        font = nullptr;
    }
    return 0;
}

int ReleaseDisplay()
{
    if (s_displayMode != 0) {
        // Back to the window; the stored mode stays in the system data for the next start.
        Device_SetDisplayMode(0);
        s_displayMode = 0;
        return 0;
    }
    if (g_Env.running != 1) return 0;
    SYSTEM_RECT r;
    if (g_SystemOs.getWindowRect(&r) != 0) return 0;
    int32_t vw = 0, vh = 0;
    g_SystemOs.getVirtualScreenSize(&vw, &vh);
    System_SaveWindowPosition(g_Env.storagePath, r.left, r.top, r.right, r.bottom, vw, vh);
    return 0;
}

int ReleaseCursor()
{
    g_Cursor.Unload();
    return 0;
}

int ReleaseDxInfo()
{
    delete g_DxInfo;
    g_DxInfo = nullptr;
    return 0;
}

int ReleaseWorkMemory()
{
    if (!s_workerStuck) g_WorkMemory.Free();
    return 0;
}

int ReleaseIcon()
{
    g_Icon.Unload();
    return 0;
}

}  // namespace

SYSTEM_STEP g_InitSteps[SYSTEM_INIT_STEPS] = {
    {"icon", InitIcon},
    {"work memory", InitWorkMemory},
    {"frame timer", InitFrameTimer},
    {"button set", Pending},
    {"input", Pending},
    {"graphics", Pending},
    {"layers", Pending},
    {"fixed surfaces", Pending},
    {"screen state", Pending},      // screen transform, speed, fade, filter, help bar
    {"fonts", InitFonts},
    {"sound", Pending},
    {"movie", Pending},
    {"script", Pending},            // machine, command table, script timers
    {"message", Pending},
    {"worker", InitWorker},
    {"system data", Pending},
    {"boot mode", EnterBootMode},
};

SYSTEM_STEP g_ShutdownSteps[SYSTEM_SHUTDOWN_STEPS] = {
    {"modes", ReleaseModes},
    {"frame timer", ReleaseFrameTimer},
    {"worker", ReleaseWorker},
    {"archives", ReleaseArchives},
    {"script timers", Pending},
    {"script", Pending},
    {"script archive", ReleaseScriptArchive},
    {"message", Pending},
    {"message-log pages", Pending},
    {"movie", Pending},
    {"sound", Pending},
    {"fonts", ReleaseFonts},
    {"display", ReleaseDisplay},    // back to the window, or save the window position
    {"layers", Pending},
    {"graphics", Pending},
    {"input", Pending},
    {"cursor", ReleaseCursor},
    {"dx info", ReleaseDxInfo},
    {"work memory", ReleaseWorkMemory},
    {"icon", ReleaseIcon},
};

uint32_t System_GetDisplayModeSetting() { return s_displayMode; }
void System_SetDisplayModeSetting(uint32_t mode) { s_displayMode = mode; }
uint32_t System_GetRunInBackground() { return s_runInBackground; }

void Window_Activate(int active)
{
    if (g_Env.displayChanging == 1) {
        Debug_Printf(active ? "    window: to active - skip.\n" : "    window: to inactive - skip.\n");
        return;
    }
    // The script timers, the sound channels and a playing movie pause and resume here once
    // they exist.
    if (active) {
        g_Env.activateTime = g_SystemOs.getTime();
    }
}

void System_Frame()
{
    if (g_FrameTimer) g_FrameTimer->Update();
    uint32_t quit = g_ModeManager ? g_ModeManager->FrameMove() : 0;
    // A playing movie ends the frame here; the presenter, the thumbnail and the sound channels'
    // fades join this tick with their subsystems.
    if (g_Env.thumbnailRequest) {
        Debug_Printf("    gx: tn generate - failed.\n");
        g_Env.thumbnailRequest = 0;
    }
    if (quit) g_SystemOs.sendClose();
}

void System_Unload()
{
    if (g_Env.running != 1) {
        Debug_Printf("    system: unload (skip).\n");
        return;
    }
    // Layers, font-cache slots, game sounds, the movie, the message engine, the script tasks
    // and the game data are reset here once they exist.
}
