// The sound manager's steps in the start-up, the frame tick, the activation and the shutdown.
#include "app/system_sound.h"

#include <cstdio>

#include "screens/config_data.h"
#include "core/env.h"
#include "app/system.h"
#include "core/system_os.h"
#include "savedata/gamedata.h"
#include "sound/manager.h"
#include "sound/sound.h"

int System_InitSound()
{
    // A manager left from an earlier call is kept, but Init below runs again on it.
    if (!g_Sound) g_Sound = new CSOUND_MANAGER(static_cast<int32_t>(Config_GetSoundEngineKind()));
    if (g_Sound->Init(g_hWnd, SOUND_CHANNEL_COUNT, g_Env.rootPath) != 0) {
        char question[ENV_MESSAGE_BYTES];
        snprintf(question, sizeof question,
                 "[warning]\n　DirectSound の初期化に失敗しました。\n　「%s」 "
                 "が正常に動作しない可能性があります。\n　このまま続けますか？",
                 g_CfgSystem.windowTitle);
        // No ends the start-up with 1 and leaves g_Sound set, so System_ReleaseSound still has the
        // manager to delete.
        if (!g_SystemOs.messageBox(question, g_CfgSystem.windowTitle, BOX_WARNING_YESNO, 1)) {
            Env_SetMessage(
                "[error]\n　DirectSound の初期化に失敗しました。\n　サウンド "
                "デバイスまたは、そのドライバーに問題がある可能性があります。");
            return 1;
        }
        // Yes: the game runs without a sound device; the channels still keep their records.
    }
    // Channels below SOUND_CH_SCRIPT are of the system kind, the rest of the game kind.
    // System_Unload releases by kind, so it asks only for the game's sounds to go.
    for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++)
        g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < SOUND_CH_SCRIPT ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
    return 0;
}

int System_ReleaseSound()
{
    if (!g_Sound) return 0;
    // The manager is shut down while g_Sound still points at it; the pointer is cleared last.
    g_Sound->Shutdown();
    delete g_Sound;
    g_Sound = nullptr;
    return 0;
}

void System_UpdateSound(float timeStep)
{
    if (!g_Sound) return;
    for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++) g_Sound->Update(ch, timeStep);
}

void System_ActivateSound(int active)
{
    // Both directions name the same pause reason, which sets this pause apart from one made by the
    // script or a screen.
    if (active) Sound_ResumeAll(SOUND_PAUSE_SYSTEM);
    else Sound_PauseAll(SOUND_PAUSE_SYSTEM);
}
