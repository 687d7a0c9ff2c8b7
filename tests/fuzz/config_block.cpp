// Fuzzes the system block's parser and the per-mode block keepers with arbitrary entries (each
// padded to the smallest size the reader hands on).
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/system_links.h"
#include "core/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    System_LinkModules();  // the start-up's table of blocks
    uint32_t id = data[0] % CONFIG_BLOCK_COUNT;
    const CONFIG_BLOCK& block = *Config_GetBlock(id);
    uint32_t need = CONFIG_ENTRY_HEAD + block.size;
    std::vector<uint8_t> entry(size - 1 > need ? size - 1 : need, 0);
    memcpy(entry.data(), data + 1, size - 1);
    if (block.parse) block.parse(entry.data(), static_cast<uint32_t>(entry.size()));
    if (id == CONFIG_SYSTEM && g_CfgSystem.windowTitle[0]) {
        // An accepted title ends inside its field, suffix included.
        if (!memchr(g_CfgSystem.windowTitle, 0, sizeof g_CfgSystem.windowTitle)) __builtin_trap();
    }
    return 0;
}
