// Fuzzes the system block's parser and the per-mode block keepers with arbitrary entries (each
// padded to the smallest size the reader hands on).
#include <cstdint>
#include <cstring>
#include <vector>

#include "screens/config_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    uint32_t id = data[0] % CONFIG_BLOCK_COUNT;
    uint32_t need = CONFIG_ENTRY_HEAD + g_ConfigBlockSize[id];
    std::vector<uint8_t> entry(size - 1 > need ? size - 1 : need, 0);
    memcpy(entry.data(), data + 1, size - 1);
    if (g_ConfigParsers[id]) g_ConfigParsers[id](entry.data(), static_cast<uint32_t>(entry.size()));
    if (id == CONFIG_SYSTEM && g_CfgSystem.windowTitle[0]) {
        // An accepted title ends inside its field, suffix included.
        if (!memchr(g_CfgSystem.windowTitle, 0, sizeof g_CfgSystem.windowTitle)) __builtin_trap();
    }
    return 0;
}
