// The steps of the device initialisation and of the shutdown, in their order, and the parts of
// the frame tick and the activation handling that reach other subsystems. Subsystems that do
// not exist yet have a stand-in step that does nothing, so the order is already in place.
#include <cstdio>
#include <cstring>

#include "screens/config_data.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "core/system_os.h"
#include "app/system_graphics.h"
#include "app/system_sound.h"
#include "app/system_movie.h"
#include "app/system_script.h"
#include "core/util/debug.h"
#include "core/util/thread.h"
#include "graphics/effects.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/layer.h"
#include "core/device_display.h"
#include "platform/cursor.h"
#include "platform/dat.h"
#include "platform/dxinfo.h"
#include "platform/font.h"
#include "platform/button.h"
#include "platform/icon.h"
#include "platform/input.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "screens/game.h"
#include "screens/option_settings.h"
#include "screens/msglog.h"
#include "script/msg.h"
#include "script/script.h"
#include "script/timer.h"
#include "sound/sound.h"

namespace {

// The worker whose job did not return at the shutdown. While that job runs, everything a
// loading job can touch (archives, script machine and archive, sound, fonts, layers, renderer
// with its surfaces and font cache, work memory) stays allocated and its pointer stays set, so
// the job goes on with live objects; a later shutdown releases them once the job has returned.
CTHREAD* s_strandedWorker = nullptr;

bool JobStillRuns()
{
    if (s_strandedWorker && !s_strandedWorker->LeftRunning()) {
        delete s_strandedWorker;
        s_strandedWorker = nullptr;
    }
    return s_strandedWorker != nullptr;
}

// A shutdown step that releases what a loading job may use: skipped while such a job runs.
template <int (*Release)()>
int UnlessJobRuns()
{
    if (JobStillRuns()) {
        Debug_Printf("    system: a job still runs - kept.\n");
        return 0;
    }
    return Release();
}

int ReleaseMsgLogPages()
{
    MsgLog_FreePages();
    return 0;
}

// The script timers over their records in the game data, running and not paused.
int InitScriptTimers()
{
    if (System_InitScript() != 0) return 1;
    ScriptTimer_Create(g_GameData.scriptTimers, SCRIPT_TIMER_COUNT);
    return 0;
}

int ReleaseScriptTimers()
{
    ScriptTimer_Destroy();
    return 0;
}

// Screen transform, speed, fade, filter and help bar back to their start (the help bar once it
// exists).
int ResetScreenState()
{
    ScreenSRT_Reset();
    Speed_Reset();
    Fade_Reset();
    Filter_Reset();
    return 0;
}

int InitLayers()
{
    if (Layers_Create() != 0) {
        Env_SetMessage("[error]\n　画面の初期化に失敗しました。\n　メモリが不足している可能性があります。");
        return 1;
    }
    return 0;
}

int ReleaseLayers()
{
    Layers_Destroy();
    return 0;
}

// --- initialisation ---

int InitIcon()
{
    if (!g_CfgSystem.iconFromFile) {
        Debug_Printf("    icon: type = resource.\n");
        return 0;
    }
    char path[ENV_PATH_BYTES];
    int n = snprintf(path, sizeof path, "%s%s", g_Env.rootPath, g_CfgSystem.iconFile);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return 0;  // the class icon stays
    Debug_Printf("    icon: type = file, [%s].\n", path);
    g_Icon.Load(g_hInstance, g_hWnd, path);
    return 0;
}

int InitWorkMemory()
{
    if (g_WorkMemory.Alloc(g_CfgSystem.workMemoryMB) != 0) {
        Env_SetMessage(
            "[error]\n　作業用メモリ (%u MB) の確保に失敗しました。\n　メモリが不足している可能性があります。",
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

int InitButtonSet()
{
    g_ButtonSet.Init(g_hWnd, nullptr, nullptr);
    return 0;
}

int InitInput()
{
    if (Config_GetEngineKind() != ENGINE_G2D) return 0;
    if (!g_Input) g_Input = new CINPUT(INPUT_ENGINE_DINPUT);
    if (g_Input->Init(g_hWnd, g_hInstance) != 0) {
        Env_SetMessage(
            "[error]\n　%s "
            "の初期化に失敗しました。\n　入力デバイスまたは、そのドライバーに問題がある可能性があります。 ",
            g_Input->GetName());
        return 1;
    }
    if (g_Input->CreateDevice(INPUT_KEYBOARD, INPUT_KIND_KEYBOARD, 0) != 0)
        Debug_Printf("[error] input device (keyboard) → create failed.\n");
    if (g_Input->CreateDevice(INPUT_MOUSE, INPUT_KIND_MOUSE, 0) != 0)
        Debug_Printf("[error] input device (mouse) → create failed.\n");
    if (g_CfgSystem.gamePad && g_Input->CreateDevice(INPUT_PAD, INPUT_KIND_PAD, 0) != 0)
        g_CfgSystem.gamePad = 0;  // everything later behaves as without a pad
    Input_SetPadEnabled(g_CfgSystem.gamePad != 0);
    Input_SetDefaultMap();
    Input_SetDefaultRepeat();
    Input_SetDefaultActions();
    return 0;
}

int InitFonts()
{
    void* dc = g_SystemOs.getWindowDC();
    static const struct {
        int slot;
        int32_t points;
        int32_t weight;
    } kFonts[] = {
        {0, 11, 500},
        {4, 16, 400},
        {5, 16, 400},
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
        // Kept to learn when its job returns; a worker stranded before is let go.
        delete s_strandedWorker;
        s_strandedWorker = g_Worker;
    } else {
        delete g_Worker;
    }
    g_Worker = nullptr;
    return 0;
}

int ReleaseArchives()
{
    for (CDAT*& dat : g_Archives) {
        delete dat;
        dat = nullptr;
    }
    return 0;
}

int ReleaseScriptArchive()
{
    delete g_ScriptArchive;
    g_ScriptArchive = nullptr;
    return 0;
}

int ReleaseFonts()
{
    for (CFONT*& font : g_Fonts) {
        delete font;
        font = nullptr;
    }
    return 0;
}

int ReleaseDisplay()
{
    if (g_SystemData.settings.displayMode != 0) {
        // Back to the window; the live setting follows, while the file keeps the stored mode
        // for the next start.
        Device_SetDisplayMode(0);
        g_SystemData.settings.displayMode = 0;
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

int ReleaseInput()
{
    if (!g_Input) return 0;
    g_Input->Release();
    delete g_Input;
    g_Input = nullptr;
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
    g_WorkMemory.Free();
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
    {"button set", InitButtonSet},
    {"input", InitInput},
    {"graphics", System_InitGraphics},
    {"layers", InitLayers},
    {"fixed surfaces", System_InitFixedSurfaces},
    {"screen state", ResetScreenState},
    {"fonts", InitFonts},
    {"sound", System_InitSound},
    {"movie", System_InitMovie},
    {"script", InitScriptTimers},  // machine, command table, script timers
    {"message", Msg_InitStep},
    {"worker", InitWorker},
    {"system data", SystemData_InitStep},
    {"boot mode", EnterBootMode},
};

SYSTEM_STEP g_ShutdownSteps[SYSTEM_SHUTDOWN_STEPS] = {
    {"modes", ReleaseModes},
    {"frame timer", ReleaseFrameTimer},
    {"worker", ReleaseWorker},
    {"archives", UnlessJobRuns<ReleaseArchives>},
    {"script timers", ReleaseScriptTimers},
    {"script", UnlessJobRuns<System_ReleaseScript>},
    {"script archive", UnlessJobRuns<ReleaseScriptArchive>},
    {"message", Msg_ReleaseStep},
    {"message-log pages", ReleaseMsgLogPages},
    {"movie", System_ReleaseMovie},
    {"sound", UnlessJobRuns<System_ReleaseSound>},
    {"fonts", UnlessJobRuns<ReleaseFonts>},
    {"display", ReleaseDisplay},  // back to the window, or save the window position
    {"layers", UnlessJobRuns<ReleaseLayers>},
    {"graphics", UnlessJobRuns<System_ReleaseGraphics>},
    {"input", ReleaseInput},
    {"cursor", ReleaseCursor},
    {"dx info", ReleaseDxInfo},
    {"work memory", UnlessJobRuns<ReleaseWorkMemory>},
    {"icon", ReleaseIcon},
};

int System_JobLeftRunning() { return JobStillRuns() ? 1 : 0; }

uint32_t System_GetDisplayModeSetting() { return g_SystemData.settings.displayMode; }
void System_SetDisplayModeSetting(uint32_t mode) { g_SystemData.settings.displayMode = mode; }
uint32_t System_GetRunInBackground() { return g_SystemData.settings.runInBackground; }

void System_BindSteps()
{
    g_SpeedStep.Attach(&g_GameData.speedStep);
    Effects_Bind();
}

void Window_Activate(int active)
{
    if (g_Env.displayChanging == 1) {
        Debug_Printf(active ? "    window: to active - skip.\n" : "    window: to inactive - skip.\n");
        return;
    }
    if (!active) System_ActivateSound(0);
    if (!active) System_ActivateMovie(0);
    ScriptTimer_SetStateAll(active ? TIMER_START : TIMER_STOP);
    if (active) {
        g_Env.activateTime = g_SystemOs.getTime();
        // A click that activated the window is no click on a button.
        if (g_Input) {
            g_ButtonSet.ResetHover();
            g_Input->ClearStamps();
        }
        System_ActivateSound(1);
        System_ActivateMovie(1);
    }
}

void System_Frame()
{
    if (g_FrameTimer) g_FrameTimer->Update();
    uint32_t quit = g_ModeManager ? g_ModeManager->FrameMove() : 0;
    // A playing movie ends the frame here: no presentation, thumbnail, sound or close.
    if (System_MovieActive()) return;
    System_PresentFrame();
    if (g_Env.thumbnailRequest) {
        System_CaptureThumbnail();
        g_Env.thumbnailRequest = 0;
    }
    System_UpdateSound(g_FrameTimer ? g_FrameTimer->GetDelta() : 1.0f);
    if (quit) g_SystemOs.sendClose();
}

void System_Unload()
{
    if (g_Env.running != 1) {
        Debug_Printf("    system: unload (skip).\n");
        return;
    }
    Gx_ResetAll();
    G2D_ReleaseFont(0, FONT_SLOT_MESSAGE);
    G2D_ReleaseFont(0, FONT_SLOT_RUBY);
    Sound_ReleaseKind(SOUND_KIND_GAME);
    System_StopMovie();
    // A new message engine: nothing of the old game's text, fonts or state is carried over.
    Msg_ReleaseStep();
    if (Msg_InitStep() != 0) Debug_Printf("[error] system: unload - message engine not made.\n");
    if (g_Script) g_Script->FreeAllTasks();
    GameData_Clear();
    Option_ApplySettings();
}
