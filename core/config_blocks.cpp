// The parser table. The system block has its own parser; each screen's parser takes the place
// of its keeper below once the screen declares its fields. A keeper copies the block's bytes.
#include "core/config.h"
#include "screens/album.h"
#include "screens/game.h"
#include "screens/home.h"
#include "screens/music.h"
#include "screens/replay.h"
#include "screens/theatre.h"

namespace {
template <uint32_t ID> int KeepBlock(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(ID, entry);
    return 0;
}
}  // namespace

CONFIG_PARSER g_ConfigParsers[CONFIG_BLOCK_COUNT] = {
    System_LoadConfig,           // SYSTEM_CONFIG
    KeepBlock<CONFIG_TITLE>,     // TITLE_CONFIG
    Game_LoadConfig,             // GAME_CONFIG
    KeepBlock<CONFIG_SAVEDATA>,  // SAVEDATA_CONFIG
    KeepBlock<CONFIG_OPTION>,    // OPTION_CONFIG
    Album_LoadConfig,            // ALBUM_CONFIG
    Music_LoadConfig,            // MUSIC_CONFIG
    Replay_LoadConfig,           // REPLAY_CONFIG
    Theatre_LoadConfig,          // THEATRE_CONFIG
    Home_LoadConfig,             // HOME_CONFIG
    KeepBlock<CONFIG_NAMEENTRY>, // NAMEENTRY_CONFIG
    KeepBlock<CONFIG_CHAPTER>,   // CHAPTER_CONFIG
    KeepBlock<CONFIG_MAP>,       // MAP_CONFIG
};
