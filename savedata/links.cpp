// The links into other subsystems and the clocks the save data reads.
#include "savedata/links.h"

#include "sound/sound.h"

SAVEDATA_LINKS g_SaveLinks = {};

namespace {
// Stands for the game mode's play-time start until that mode links its own.
uint32_t s_gameStartTime = 0;
}  // namespace

uint32_t Save_Milliseconds() { return g_SaveLinks.milliseconds ? g_SaveLinks.milliseconds() : SaveOs_Milliseconds(); }

void Save_LocalTime(SAVE_LOCAL_TIME* out)
{
    if (g_SaveLinks.localTime) g_SaveLinks.localTime(out);
    else SaveOs_LocalTime(out);
}

int32_t Save_VoiceChannel()
{
    const int32_t c = g_SaveLinks.voiceChannel ? g_SaveLinks.voiceChannel() : -1;
    return c >= 0 && c < SOUND_CH_SCRIPT_COUNT ? c : -1;
}

uint32_t Save_GetGameStartTime()
{
    return g_SaveLinks.getGameStartTime ? g_SaveLinks.getGameStartTime() : s_gameStartTime;
}

void Save_SetGameStartTime(uint32_t ms)
{
    if (g_SaveLinks.setGameStartTime) g_SaveLinks.setGameStartTime(ms);
    else s_gameStartTime = ms;
}
