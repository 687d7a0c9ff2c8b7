// The channel functions that screens, script commands, save data and the core call for sound.
// They fix the channel numbering, find sounds in their archives, apply the player's sound
// switches and decide by the current mode which channels a resume may wake. Main thread only;
// all of them work on g_Sound and do nothing while it does not exist.
#pragma once
#include <cstdint>
#include "core/settings_record.h"
#include "sound/channel.h"

enum SOUND_CHANNEL_ID : int32_t {
    SOUND_CH_BGM = 0,
    SOUND_CH_SE_DECIDE = 1,
    SOUND_CH_SE_CANCEL = 2,
    SOUND_CH_SE_SELECT = 3,
    SOUND_CH_SE_CURSOR = 4,
    SOUND_CH_SE_START = 5,
    SOUND_CH_SYSTEM_VOICE = 6,
    SOUND_CH_PREVIEW = 7,  // 7 music, 8 SE, 9 voice
    SOUND_CH_PREVIEW_MUSIC = 7,
    SOUND_CH_PREVIEW_SE = 8,
    SOUND_CH_PREVIEW_VOICE = 9,
    SOUND_CH_SCRIPT = 10,  // script channel n is channel 10 + n
    SOUND_CH_SCRIPT_COUNT = 16,
};

// The player's settings whose switches and volumes the channels follow: the system data's,
// bound by the start-up (System_LinkModules). Null until then, when every group is off at
// volume 0, as in settings not yet loaded.
extern const ENV_SETTINGS* g_SoundSettings;

void Sound_Load(int32_t ch, const char* archiveName, int32_t entry, int32_t stream, int32_t volume, int32_t group);
void Sound_Release(int32_t ch);
void Sound_ReleaseKind(uint8_t kindMask);
void Sound_Play(int32_t ch, int32_t loop, int32_t loopStart, int32_t loopEnd);
void Sound_Stop(int32_t ch);
void Sound_Pause(int32_t ch, int32_t mode);
void Sound_PauseAll(int32_t mode);
void Sound_PauseGame(int32_t mode);
void Sound_Resume(int32_t ch, int32_t mode);
void Sound_ResumeAll(int32_t mode);
void Sound_ResumeGame(int32_t mode);
void Sound_Fade(int32_t ch, int32_t from, int32_t to, int32_t frames);
void Sound_ApplyVolumes();
int32_t Sound_IsPlaying(int32_t ch);
int32_t Sound_GetVolume(int32_t ch);
void Sound_SetVolume(int32_t ch, int32_t volume);
int32_t Sound_GetState(int32_t ch);
float Sound_GetTime(int32_t ch);
float Sound_GetDuration(int32_t ch);
void Sound_ReloadLoopPoints(int32_t ch);

// The five system sounds of the configuration on channels 1 to 5.
void Se_Decide();
void Se_Cancel();
void Se_Select();
void Se_Cursor();
void Se_Start();

// A screen's voice from "sound.dat" on channel 6; 1 when one was started, 0 for entry -1.
int32_t Sys_PlayVoice(int32_t entry);
void Sys_StopVoice();
