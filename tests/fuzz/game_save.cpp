// A whole game save over arbitrary values: the input is a list of 8-byte patches (a record
// offset and a 32-bit value) over a cleared record behind a valid head, sealed with its
// check-sum and restored over a small screen with the 66 layers; then the backlog it carries
// is read. The raw input is also checked as a file image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "savedata/gamedata.h"
#include "script/backlog.h"
#include "tests/fuzz/game_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGameScreen();
    std::vector<uint8_t> raw(data, data + size);
    if (size >= GAME_DATA_SIZE && GameData_Restore(raw.data(), static_cast<uint32_t>(size)) == 0 &&
        size != GAME_DATA_FILE_SIZE)
        __builtin_trap();  // a file of the wrong size is never taken

    std::vector<uint8_t> image(GAME_DATA_SIZE, 0);
    const uint32_t body = GAME_DATA_SIZE - sizeof(SAVE_HEADER) - 4;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint32_t at, value;
        std::memcpy(&at, data + i, 4);
        std::memcpy(&value, data + i + 4, 4);
        at = sizeof(SAVE_HEADER) + at % (body - 3);
        std::memcpy(&image[at], &value, 4);
    }
    FuzzRestoreSealed(image);

    g_MsgLog.record = &g_GameData.msgLog;
    const int32_t n = Backlog_Count();
    for (int32_t i = 0; i < n; ++i)
        if (!Backlog_Get(i)) __builtin_trap();
    return 0;
}
