// The configuration's blocks in block order: where each lives, its size and its parser (the
// system block's, then each screen's of its own block).
#include "app/config_blocks.h"

#include "savedata/save_config.h"
#include "screens/album.h"
#include "screens/chapter.h"
#include "screens/config_data.h"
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

namespace {

template <typename T>
constexpr CONFIG_BLOCK Block(T& place, CONFIG_PARSER parse)
{
    return {&place, sizeof(T), parse};
}

}  // namespace

const CONFIG_BLOCK g_ConfigBlocks[CONFIG_BLOCK_COUNT] = {
    Block(g_CfgSystem, System_LoadConfig),            // CONFIG_SYSTEM
    Block(g_Config.title, Title_LoadConfig),          // CONFIG_TITLE
    Block(g_Config.game, Game_LoadConfig),            // CONFIG_GAME
    Block(g_CfgSaveData, SaveData_LoadConfig),        // CONFIG_SAVEDATA
    Block(g_Config.option, Option_LoadConfig),        // CONFIG_OPTION
    Block(g_Config.album, Album_LoadConfig),          // CONFIG_ALBUM
    Block(g_Config.music, Music_LoadConfig),          // CONFIG_MUSIC
    Block(g_Config.replay, Replay_LoadConfig),        // CONFIG_REPLAY
    Block(g_Config.theatre, Theatre_LoadConfig),      // CONFIG_THEATRE
    Block(g_Config.home, Home_LoadConfig),            // CONFIG_HOME
    Block(g_Config.nameEntry, NameEntry_LoadConfig),  // CONFIG_NAMEENTRY
    Block(g_Config.chapter, Chapter_LoadConfig),      // CONFIG_CHAPTER
    Block(g_Config.map, Map_LoadConfig),              // CONFIG_MAP
};
