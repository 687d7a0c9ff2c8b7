// The game load's rebuild over arbitrary records: the input fills a game data record behind a
// valid head, the record is sealed with its check-sum (so every record passes the file checks)
// and restored over a small screen with the 66 layers. Layer names, groups, entries,
// composites and sound channel records all come from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/env.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"

namespace {

CG2D* Screen()
{
    static CG2D* g = [] {
        CG2D* r = new CG2D(64, 48, 32);
        Layer_SetRenderer(r);
        Layers_Create();
        g_WorkMemory.Alloc(1);
        std::strcpy(g_Env.rootPath, "/nonexistent/fuzz/base\\");
        std::strcpy(g_Env.storagePath, "/nonexistent/fuzz/savedata\\");
        return r;
    }();
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Screen();
    // The input lands on the blocks the rebuild reads: the layer records and the sound channels.
    std::vector<uint8_t> image(GAME_DATA_SIZE, 0);
    const size_t layers = offsetof(GAME_DATA, layerStates), layerBytes = 64 * sizeof(LAYER_STATE);
    const size_t sounds = offsetof(GAME_DATA, soundChannels), soundBytes = sizeof g_GameData.soundChannels;
    if (size) {
        std::memcpy(&image[layers], data, size < layerBytes ? size : layerBytes);
        std::memcpy(&image[sounds], data, size < soundBytes ? size : soundBytes);
    }
    SAVE_HEADER header;
    Save_SetHeader(&header, SAVE_KIND_GAME);
    std::memcpy(&image[0], &header, sizeof header);
    const uint32_t sum = Save_Checksum(image.data(), GAME_DATA_SIZE, 0, GAME_DATA_SIZE - 4);
    std::memcpy(&image[GAME_DATA_SIZE - 4], &sum, 4);
    if (GameData_Restore(image.data(), GAME_DATA_FILE_SIZE) != 0) __builtin_trap();
    return 0;
}
