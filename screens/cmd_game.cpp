// The commands that hand over to the game mode and its screens: movie, mode calls and the
// system-menu buttons.
#include <cstdio>
#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "platform/display.h"
#include "platform/movie.h"
#include "platform/util/file.h"
#include "platform/util/satcast.h"
#include "savedata/systemdata.h"
#include "screens/commands.h"
#include "screens/game.h"
#include "script/cmd_system.h"
#include "script/cmd_system_os.h"
#include "script/msg.h"
#include "script/command_table.h"
#include "script/script.h"
#include "sound/sound.h"

namespace {

int32_t VoiceChannel()
{
    const int32_t c = g_CfgGame.voiceChannel;
    return (c >= 0 && c < SOUND_CH_SCRIPT_COUNT) ? SOUND_CH_SCRIPT + c : -1;
}

int Skipping() { return g_Msg && g_Msg->TestFlags(MSG_SKIP) ? 1 : 0; }

// Shows the movie failure box with the script's file name; the script then stops.
int MovieFailed(const char* file, int missing)
{
    const char* text = missing ? "[error]\n　ムービー [%s] を再生できませんでした。\n　ファイルが存在しません。"
                               : "[error]\n　ムービー [%s] を再生できませんでした。\n　必要な CODEC が正しくインス"
                                 "トールされていない可能性があります。";
    snprintf(g_Env.message, sizeof g_Env.message, text, file);
    g_SystemOs.messageBox(g_Env.message, g_CfgSystem.windowTitle, BOX_WARNING_OK, 1);
    return SCRIPT_STOP;
}

int Cmd_movie(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    if (s->PopArgs(t, a, 2)) return SCRIPT_STOP;
    const char* file = s->GetString(t, a[0]);
    if (!file) file = "";
    const int32_t voice = VoiceChannel();
    if (voice >= 0) Sound_Release(voice);
    if (Game_ModeWords()->buttonMode == BTN_MODE_NORMAL && Skipping()) return SCRIPT_OK;

    // Movies lie in the data folder; a name that leaves it counts as a missing file.
    char path[ENV_PATH_BYTES];
    const char* root = Env_GetRootPath();
    const size_t nr = strlen(root), nf = strlen(file);
    if (!Cmd_IsDataName(file) || nr + nf >= sizeof path) return MovieFailed(file, 1);
    memcpy(path, root, nr);
    memcpy(path + nr, file, nf + 1);
    if (!g_Movie || g_Movie->Open(g_hWnd, path) != 0) return MovieFailed(file, File_IsMissing(path));

    if (g_ModeManager && g_ModeManager->GetMode() == MODE_GAME) Game_MainToMovie();
    int32_t w = g_ScreenW, h = g_ScreenH;
    if (g_SystemData.settings.displayMode == DISPLAY_MODE_SCALING) {
        w = Sat_FloatToInt<int32_t>(static_cast<float>(w) * g_Env.gdiScaleX);
        h = Sat_FloatToInt<int32_t>(static_cast<float>(h) * g_Env.gdiScaleY);
    }
    g_Movie->SetRect(g_Env.gdiOffsetX, g_Env.gdiOffsetY, w, h);
    const ENV_SETTINGS& settings = g_SystemData.settings;
    g_Movie->SetVolume(settings.enabled[0] ? static_cast<int32_t>(settings.volume[0]) : 0, 100);
    g_Movie->TogglePlay(0);
    g_CmdSystemOs.invalidateWindow();
    return SCRIPT_YIELD;
}

int Cmd_modeCall(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    const int32_t mode = static_cast<int32_t>(a[0]);
    if (mode == MODE_TITLE) {
        if (g_ModeManager) g_ModeManager->SetNext(MODE_TITLE);
    } else if (mode == MODE_SAVEDATA) {
        Game_GotoSaveDataFromScript();
    } else if (mode == MODE_OPTION) {
        // The option screen returns by switching back, so the game fades out to it as its
        // system menu does instead of pushing it.
        Game_SetNextMode(MODE_OPTION);
        Game_FadeOutToNext();
    } else if (mode >= MODE_MSGLOG && mode <= MODE_MAP) {
        // Only the screens made to run over the game are pushed.
        if (g_ModeManager && g_ModeManager->Push(mode) == 0) Game_PushMode();
    } else {
        Debug_Printf("[error] modeCall: bad mode (%d).\n", mode);
    }
    return SCRIPT_YIELD;
}

int Cmd_sysMenuButton(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    if (s->PopArgs(t, a, 2)) return SCRIPT_STOP;
    if (a[0] >= SYSMENU_BUTTON_COUNT) {
        s->Fault(t, "sysMenuButton: bad button");
        return SCRIPT_STOP;
    }
    // The state is kept in the game data; one the menu does not know is only stored.
    Game_SetMenuButtonState(static_cast<int32_t>(a[0]), a[1]);
    return SCRIPT_OK;
}

}  // namespace

void Cmd_RegisterGameCommands(CSCRIPT* script) { SCRIPT_GAME_COMMANDS(SCRIPT_REGISTER_COMMAND) }

void Screen_RegisterCommands(CSCRIPT* script)
{
    Cmd_RegisterGameCommands(script);
    Cmd_RegisterDialogCommand(script);
}
