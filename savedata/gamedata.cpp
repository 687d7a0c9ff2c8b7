// The live game data record.
#include "savedata/gamedata.h"

GAME_DATA g_GameData;
SOUND_CHANNEL* const g_SoundChannels = g_GameData.soundChannels;
LAYER_STATE* const g_LayerRecords = g_GameData.layerStates;
