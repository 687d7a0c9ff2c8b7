// The game load's rebuild over arbitrary records: the input fills a game data record behind a
// valid head, the record is sealed with its check-sum (so every record passes the file checks)
// and restored over a small screen with the 66 layers. Layer names, groups, entries,
// composites and sound channel records all come from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "savedata/gamedata.h"
#include "tests/fuzz/game_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGameScreen();
    // The input lands on the blocks the rebuild reads: the layer records and the sound channels.
    std::vector<uint8_t> image(GAME_DATA_SIZE, 0);
    const size_t layers = offsetof(GAME_DATA, layerStates), layerBytes = 64 * sizeof(LAYER_STATE);
    const size_t sounds = offsetof(GAME_DATA, soundChannels), soundBytes = sizeof g_GameData.soundChannels;
    if (size) {
        std::memcpy(&image[layers], data, size < layerBytes ? size : layerBytes);
        std::memcpy(&image[sounds], data, size < soundBytes ? size : soundBytes);
    }
    FuzzRestoreSealed(image);
    return 0;
}
