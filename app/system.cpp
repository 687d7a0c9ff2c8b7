// Start-up, frame tick, quit confirmation, activation and shutdown: the decisions and their
// order. Every OS call goes through g_SystemOs; every subsystem step through the step tables.
#include "app/system.h"

#include <cstdio>
#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "app/system_links.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "platform/dat.h"
#include "platform/dxinfo.h"
#include "platform/util/bytes.h"
#include "platform/util/cmdline.h"
#include "platform/util/file.h"
#include "platform/util/list.h"

namespace {

// Appends src to dst (capacity cap); 1 and dst unchanged when the result would not fit.
int Append(char* dst, size_t cap, const char* src)
{
    size_t a = strnlen(dst, cap), b = strlen(src);
    if (a >= cap || b >= cap - a) return 1;
    memcpy(dst + a, src, b + 1);
    return 0;
}

const char kDxMissing[] =
    "DirectX 9.0 がインストールされていません。\n最新版の DirectX をインストールしてから再度、実行してください。";
const char kDxAsk[] = "DirectX 9.0 がインストールされていません。\nインストールしますか？";
const char kDxLatest[] = "最新版の DirectX をインストールしてから再度、実行してください。";

}  // namespace

int System_CountInfoRequests(const char* commandLine)
{
    if (!commandLine) return 0;
    CLIST tokens;
    CommandLine_Parse(commandLine, &tokens);
    int n = 0;
    for (LIST_NODE* node = tokens.GetFirst(); node; node = node->next)
        if (node->data && strcmp(static_cast<const char*>(node->data), "/i") == 0) n++;
    return n;
}

const char* System_InfoText() { return "model : " SYSTEM_MODEL_NAME "\nsoftware version : " SYSTEM_VERSION_TEXT; }

int System_BuildStoragePath(char* out, int isNT, const char* documents, const char* folder, const char* rootPath)
{
    char path[ENV_PATH_BYTES] = "";
    int bad = 0;
    // Without a Documents folder the path would be relative to wherever the program started;
    // the save files then go under the root path, which is always absolute.
    if (isNT && documents && documents[0]) {
        bad |= Append(path, sizeof path, documents ? documents : "");
        bad |= Append(path, sizeof path, "My Games\\");
        bad |= Append(path, sizeof path, folder ? folder : "");
        bad |= Append(path, sizeof path, "\\");
    } else {
        bad |= Append(path, sizeof path, rootPath ? rootPath : "");
    }
    bad |= Append(path, sizeof path, "savedata\\");
    if (bad) return 1;
    memcpy(out, path, sizeof path);
    return 0;
}

void System_ReadWindowPosition(const char* storagePath, int32_t* x, int32_t* y)
{
    *x = ENV_WINDOW_POS_DEFAULT;
    *y = ENV_WINDOW_POS_DEFAULT;
    char path[ENV_PATH_BYTES] = "";
    if (Append(path, sizeof path, storagePath) || Append(path, sizeof path, "system.sav")) return;
    CFILE file(path);
    if (file.Open(FILE_ACCESS_READ) != 0) return;
    uint8_t head[40] = {};
    uint32_t got = 0;
    // Only the position is taken; the rest of the file is checked when the system data loads.
    if (file.ReadAt(head, 0, sizeof head, &got) == 0 && got == sizeof head) {
        *x = Bytes_GetI32(head + 32);
        *y = Bytes_GetI32(head + 36);
    }
    file.Close();
}

int System_SaveWindowPosition(const char* storagePath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t virtualWidth, int32_t virtualHeight)
{
    // The window's centre must not lie left of or above the origin, nor its corner beyond the
    // virtual screen. Sums in 64 bits so that no rectangle overflows.
    if (static_cast<int64_t>(left) + right < 0 || left >= virtualWidth || static_cast<int64_t>(top) + bottom < 0 ||
        top >= virtualHeight)
        return 0;
    char path[ENV_PATH_BYTES] = "";
    if (Append(path, sizeof path, storagePath) || Append(path, sizeof path, "system.sav")) return 0;
    CFILE file(path);
    if (file.Open(FILE_ACCESS_WRITE) != 0) return 0;
    uint8_t pos[8];
    Bytes_PutI32(pos, left);
    Bytes_PutI32(pos + 4, top);
    int ok = file.WriteAt(pos, 32, sizeof pos) == 0;
    file.Close();
    return ok;
}

int System_Boot()
{
    System_LinkModules();
    // Defaults; the rest of the record was zeroed by the entry.
    g_Env.running = 0;
    g_Env.windowActive = 1;
    g_Env.appActive = 1;
    g_Env.gdiOffsetX = 0;
    g_Env.gdiOffsetY = 0;
    g_Env.gdiScaleX = 1.0f;
    g_Env.gdiScaleY = 1.0f;
    g_Env.speedIndex = 4;
    g_Env.message[0] = 0;

    char root[ENV_PATH_BYTES] = "";
    if (Append(root, sizeof root, g_Env.execPath) || Append(root, sizeof root, "base\\")) {
        Env_SetMessage("システム設定ファイルのロードに失敗しました。");
        return 1;
    }
    memcpy(g_Env.rootPath, root, sizeof root);

    int loaded = Config_Load();
    if (loaded == 1) {
        if (!g_Env.message[0]) Env_SetMessage("システム設定ファイルのロードに失敗しました。");
        return 1;
    }
    if (loaded == 2) return 1;

    int isNT = g_SystemOs.isWindowsNT();
    char documents[ENV_PATH_BYTES] = "";
    if (isNT && g_SystemOs.getDocumentsFolder(documents) != 0) documents[0] = 0;
    if (System_BuildStoragePath(g_Env.storagePath, isNT, documents, g_CfgSystem.myGamesFolder, g_Env.rootPath) != 0) {
        Env_SetMessage(
            "[error]\n　セーブデータの保存先のパスが長すぎます。\n　保存先のフォルダー名を短くしてください。");
        return 1;
    }
    System_ReadWindowPosition(g_Env.storagePath, &g_Env.windowX, &g_Env.windowY);

    if ((g_CfgSystem.flags & CFG_DX_CHECK) && g_SystemOs.getDxVersion() < 0x90000) {
        if (!(g_CfgSystem.flags & CFG_DX_SETUP)) {
            Env_SetMessage("%s", kDxMissing);
            return 1;
        }
        if (!g_SystemOs.messageBox(kDxAsk, g_CfgSystem.windowTitle, BOX_WARNING_YESNO, 0)) {
            Env_SetMessage("%s", kDxLatest);
            return 1;
        }
        char setup[ENV_PATH_BYTES] = "";
        if (Append(setup, sizeof setup, g_Env.execPath) || Append(setup, sizeof setup, g_CfgSystem.dxSetupProgram)) {
            Env_SetMessage("%s", kDxLatest);
            return 1;
        }
        g_SystemOs.runProgram(setup);
        g_Env.message[0] = 0;
        return 1;
    }

    delete g_ModeManager;
    g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
    System_RegisterModes(g_ModeManager);
    System_BindSteps();
    return 0;
}

int System_InitDevices()
{
    for (const SYSTEM_STEP& step : g_InitSteps) {
        if (step.run && step.run() != 0) {
            Debug_Printf("[error] system: init - %s failed.\n", step.name);
            return 1;
        }
    }
    return 0;
}

void System_Shutdown()
{
    for (const SYSTEM_STEP& step : g_ShutdownSteps)
        if (step.run) step.run();
}

int System_ConfirmQuit()
{
    uint32_t code = g_ModeManager ? g_ModeManager->GetQuitCode() : 0;
    if (code == 0 && g_CfgSystem.confirmQuit != 0) {
        if (!g_SystemOs.messageBox("ゲームを終了します。\nよろしいですか？", g_CfgSystem.windowTitle,
                                   BOX_QUESTION_YESNO, 1)) {
            if (g_ModeManager) g_ModeManager->CancelQuit();
            return 0;
        }
    }
    g_CfgSystem.confirmQuit = 0;
    return 1;
}

namespace {
uint32_t s_ExitCode = 0;
}

uint32_t System_ExitCode() { return s_ExitCode; }

int Window_OnClose()
{
    if (g_Env.running == 1 && System_ConfirmQuit() == 0) return 0;
    // The process ends with the quit code: 1 after a failed loading job, so a start that
    // could not read its content is not reported as a clean end.
    s_ExitCode = g_ModeManager ? g_ModeManager->GetQuitCode() : 0;
    System_Shutdown();
    g_Env.running = 0;
    return 1;
}

void Window_OnActivate(uintptr_t wParam)
{
    // The whole wParam is compared: a minimised window's activation is not an activation.
    g_Env.windowActive = (wParam == 1 || wParam == 2) ? 1 : 0;
    if (g_Env.running != 1 || System_GetRunInBackground() != 0) return;
    if (g_Env.windowActive) {
        if (g_Env.appActive != 1) {
            Window_Activate(1);
            g_Env.appActive = 1;
        }
    } else if (g_Env.appActive != 0) {
        Window_Activate(0);
        g_Env.appActive = 0;
    }
}
