// A whole game save over arbitrary values: the input is a list of 8-byte patches (a record
// offset and a 32-bit value) over a cleared record behind a valid head, sealed with its
// check-sum and restored over a small screen with the 66 layers; then the backlog it carries
// is read. The raw input is also checked as a file image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/env.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "script/backlog.h"

namespace {

void Screen()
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
    (void)g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Screen();
    std::vector<uint8_t> raw(data, data + size);
    if (size >= GAME_DATA_SIZE && GameData_Restore(raw.data(), static_cast<uint32_t>(size)) == 0 &&
        size != GAME_DATA_FILE_SIZE)
        __builtin_trap();   // a file of the wrong size is never taken

    std::vector<uint8_t> image(GAME_DATA_SIZE, 0);
    const uint32_t body = GAME_DATA_SIZE - sizeof(SAVE_HEADER) - 4;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint32_t at, value;
        std::memcpy(&at, data + i, 4);
        std::memcpy(&value, data + i + 4, 4);
        at = sizeof(SAVE_HEADER) + at % (body - 3);
        std::memcpy(&image[at], &value, 4);
    }
    SAVE_HEADER header;
    Save_SetHeader(&header, SAVE_KIND_GAME);
    std::memcpy(&image[0], &header, sizeof header);
    const uint32_t sum = Save_Checksum(image.data(), GAME_DATA_SIZE, 0, GAME_DATA_SIZE - 4);
    std::memcpy(&image[GAME_DATA_SIZE - 4], &sum, 4);
    if (GameData_Restore(image.data(), GAME_DATA_FILE_SIZE) != 0) __builtin_trap();

    g_MsgLog.record = &g_GameData.msgLog;
    const int32_t n = Backlog_Count();
    for (int32_t i = 0; i < n; ++i)
        if (!Backlog_Get(i)) __builtin_trap();
    return 0;
}
