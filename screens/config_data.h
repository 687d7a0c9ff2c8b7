// The configuration record of the screens: the blocks that only the screens read, in block
// order, each filled by its screen's parser. The system block is core's (core/config.h) and the
// save and load screen's block the save data's (savedata/save_config.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/config.h"
// The per-mode blocks, each typed by its screen.
#include "screens/title_config.h"       // TITLE_CONFIG
#include "screens/game_config.h"        // GAME_CONFIG
#include "savedata/save_config.h"       // SAVEDATA_CONFIG
#include "screens/option_config.h"      // OPTION_CONFIG
#include "screens/album_config.h"       // ALBUM_CONFIG
#include "screens/music_config.h"       // MUSIC_CONFIG
#include "screens/replay_config.h"      // REPLAY_CONFIG
#include "screens/theatre_config.h"     // THEATRE_CONFIG
#include "screens/home_config.h"        // HOME_CONFIG
#include "screens/nameentry_config.h"   // NAMEENTRY_CONFIG
#include "screens/chapter_config.h"     // CHAPTER_CONFIG
#include "screens/map_config.h"         // MAP_CONFIG

#pragma pack(push, 1)
struct CONFIG_DATA {
    TITLE_CONFIG title;
    GAME_CONFIG game;
    OPTION_CONFIG option;
    ALBUM_CONFIG album;
    MUSIC_CONFIG music;
    REPLAY_CONFIG replay;
    THEATRE_CONFIG theatre;
    HOME_CONFIG home;
    NAMEENTRY_CONFIG nameEntry;
    CHAPTER_CONFIG chapter;
    MAP_CONFIG map;
};
#pragma pack(pop)
// With the system and save data blocks, the 13 blocks hold 127092 bytes.
static_assert(sizeof(SYSTEM_CONFIG) + sizeof(SAVEDATA_CONFIG) + sizeof(CONFIG_DATA) == 127092, "CONFIG_DATA layout");
static_assert(offsetof(CONFIG_DATA, option) == sizeof(TITLE_CONFIG) + sizeof(GAME_CONFIG), "CONFIG_DATA layout");
static_assert(offsetof(CONFIG_DATA, map) == sizeof(CONFIG_DATA) - 18404, "CONFIG_DATA layout");

extern CONFIG_DATA g_Config;
extern TITLE_CONFIG& g_CfgTitle;
extern GAME_CONFIG& g_CfgGame;
extern OPTION_CONFIG& g_CfgOption;
extern ALBUM_CONFIG& g_CfgAlbum;
extern MUSIC_CONFIG& g_CfgMusic;
extern REPLAY_CONFIG& g_CfgReplay;
extern THEATRE_CONFIG& g_CfgTheatre;
extern HOME_CONFIG& g_CfgHome;
extern NAMEENTRY_CONFIG& g_CfgNameEntry;
extern CHAPTER_CONFIG& g_CfgChapter;
extern MAP_CONFIG& g_CfgMap;
