// The configuration record and the size and place of each of its blocks.
#include "screens/config_data.h"

CONFIG_DATA g_Config;
SYSTEM_CONFIG& g_CfgSystem = g_Config.system;
TITLE_CONFIG& g_CfgTitle = g_Config.title;
GAME_CONFIG& g_CfgGame = g_Config.game;
SAVEDATA_CONFIG& g_CfgSaveData = g_Config.saveData;
OPTION_CONFIG& g_CfgOption = g_Config.option;
ALBUM_CONFIG& g_CfgAlbum = g_Config.album;
MUSIC_CONFIG& g_CfgMusic = g_Config.music;
REPLAY_CONFIG& g_CfgReplay = g_Config.replay;
THEATRE_CONFIG& g_CfgTheatre = g_Config.theatre;
HOME_CONFIG& g_CfgHome = g_Config.home;
NAMEENTRY_CONFIG& g_CfgNameEntry = g_Config.nameEntry;
CHAPTER_CONFIG& g_CfgChapter = g_Config.chapter;
MAP_CONFIG& g_CfgMap = g_Config.map;

const uint32_t g_ConfigBlockSize[CONFIG_BLOCK_COUNT] = {
    sizeof(SYSTEM_CONFIG),  sizeof(TITLE_CONFIG), sizeof(GAME_CONFIG),      sizeof(SAVEDATA_CONFIG),
    sizeof(OPTION_CONFIG),  sizeof(ALBUM_CONFIG), sizeof(MUSIC_CONFIG),     sizeof(REPLAY_CONFIG),
    sizeof(THEATRE_CONFIG), sizeof(HOME_CONFIG),  sizeof(NAMEENTRY_CONFIG), sizeof(CHAPTER_CONFIG),
    sizeof(MAP_CONFIG),
};

uint8_t* const g_ConfigBlockPlace[CONFIG_BLOCK_COUNT] = {
    reinterpret_cast<uint8_t*>(&g_Config.system),    reinterpret_cast<uint8_t*>(&g_Config.title),
    reinterpret_cast<uint8_t*>(&g_Config.game),      reinterpret_cast<uint8_t*>(&g_Config.saveData),
    reinterpret_cast<uint8_t*>(&g_Config.option),    reinterpret_cast<uint8_t*>(&g_Config.album),
    reinterpret_cast<uint8_t*>(&g_Config.music),     reinterpret_cast<uint8_t*>(&g_Config.replay),
    reinterpret_cast<uint8_t*>(&g_Config.theatre),   reinterpret_cast<uint8_t*>(&g_Config.home),
    reinterpret_cast<uint8_t*>(&g_Config.nameEntry), reinterpret_cast<uint8_t*>(&g_Config.chapter),
    reinterpret_cast<uint8_t*>(&g_Config.map),
};
