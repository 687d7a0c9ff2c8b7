// The parser table: the system block's parser, then each screen's parser of its own block.
#include "screens/config_data.h"
#include "screens/album.h"
#include "screens/chapter.h"
#include "screens/game.h"
#include "screens/home.h"
#include "screens/map.h"
#include "screens/music.h"
#include "screens/nameentry.h"
#include "screens/option.h"
#include "screens/replay.h"
#include "screens/savescreen.h"
#include "screens/theatre.h"
#include "screens/title.h"

CONFIG_PARSER g_ConfigParsers[CONFIG_BLOCK_COUNT] = {
    System_LoadConfig,     // SYSTEM_CONFIG
    Title_LoadConfig,      // TITLE_CONFIG
    Game_LoadConfig,       // GAME_CONFIG
    SaveData_LoadConfig,   // SAVEDATA_CONFIG
    Option_LoadConfig,     // OPTION_CONFIG
    Album_LoadConfig,      // ALBUM_CONFIG
    Music_LoadConfig,      // MUSIC_CONFIG
    Replay_LoadConfig,     // REPLAY_CONFIG
    Theatre_LoadConfig,    // THEATRE_CONFIG
    Home_LoadConfig,       // HOME_CONFIG
    NameEntry_LoadConfig,  // NAMEENTRY_CONFIG
    Chapter_LoadConfig,    // CHAPTER_CONFIG
    Map_LoadConfig,        // MAP_CONFIG
};
