// The whole configuration as the tests change it: the system block, the save data's block and
// the screens' record, copied and put back together.
#pragma once
#include <cstring>

#include "core/config.h"
#include "savedata/save_config.h"
#include "screens/config_data.h"

struct ConfigSnapshot {
    SYSTEM_CONFIG system = g_CfgSystem;
    SAVEDATA_CONFIG saveData = g_CfgSaveData;
    CONFIG_DATA screens = g_Config;

    void Restore() const
    {
        g_CfgSystem = system;
        g_CfgSaveData = saveData;
        g_Config = screens;
    }
    // Zeroes all 13 blocks.
    static void Clear()
    {
        std::memset(&g_CfgSystem, 0, sizeof g_CfgSystem);
        std::memset(&g_CfgSaveData, 0, sizeof g_CfgSaveData);
        std::memset(&g_Config, 0, sizeof g_Config);
    }
};
