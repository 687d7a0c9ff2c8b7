// The table of the configuration's 13 blocks that the start-up hands to the reader
// (Config_SetBlocks in System_LinkModules).
#pragma once
#include "core/config.h"

extern const CONFIG_BLOCK g_ConfigBlocks[CONFIG_BLOCK_COUNT];
