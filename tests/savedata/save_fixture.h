// A storage folder of its own, saving enabled, work memory for the staging, known option
// defaults and fake clocks for the save data tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/screens/config_snapshot.h"
#include "core/env.h"
#include "core/system_os.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "tests/platform/temp_folder.h"
#include "tools/lib/save_writer.h"

// A copy of a record on the heap (the records are too large for a test's stack).
template <typename T>
std::vector<uint8_t> Snapshot(const T& record)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}
template <typename T>
bool SameAs(const T& record, const std::vector<uint8_t>& snapshot)
{
    return snapshot.size() == sizeof record && std::memcmp(&record, snapshot.data(), sizeof record) == 0;
}

class SaveTest : public ::testing::Test {
protected:
    static uint32_t s_now;
    static SAVE_LOCAL_TIME s_local;
    static int s_boxes;
    static int s_boxAnswer;

    static uint32_t FakeNow() { return s_now; }
    static void FakeLocal(SAVE_LOCAL_TIME* out) { *out = s_local; }
    static int FakeBox(const char*, const char*, uint32_t, int)
    {
        ++s_boxes;
        return s_boxAnswer;
    }

    void SetUp() override
    {
        savedEnv = g_Env;
        savedOs = g_SystemOs;
        savedConfig = new ConfigSnapshot();
        std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path().c_str());
        ConfigSnapshot::Clear();
        SetSavingEnabled(1);
        // Defaults: message speed 2, skip mode 1, every switch on, volumes 10 + i, display 0.
        ENV_SETTINGS& d = defaults;
        d = {};
        d.messageSpeed = 2;
        d.skipMode = 1;
        for (uint32_t i = 0; i < ENV_GROUP_COUNT; ++i) {
            d.enabled[i] = 1;
            d.volume[i] = 10 + i;
        }
        d.runInBackground = 1;
        SystemData_SetDefaults(d);
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        g_SaveLinks = SAVEDATA_LINKS{};
        g_SaveLinks.milliseconds = FakeNow;
        g_SaveLinks.localTime = FakeLocal;
        s_now = 1000;
        s_local = {2026, 12, 18, 9, 5};
        s_boxes = 0;
        s_boxAnswer = 1;
        g_SystemOs.messageBox = FakeBox;
        std::memset(&g_SystemData, 0, sizeof g_SystemData);
        std::memset(&g_GameData, 0, sizeof g_GameData);
    }

    void TearDown() override
    {
        g_SaveLinks = SAVEDATA_LINKS{};
        g_WorkMemory.Free();
        savedConfig->Restore();
        SystemData_SetDefaults(ENV_SETTINGS{});
        delete savedConfig;
        g_SystemOs = savedOs;
        g_Env = savedEnv;
    }

    static void SetSavingEnabled(uint32_t on) { std::memcpy(g_CfgSaveData.bytes, &on, 4); }

    std::string SystemHost() const { return folder.Host("system.sav"); }
    std::string SlotName(int slot) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "game_%03d.sav", slot + 1);
        return name;
    }

    TempFolder folder;
    ENV_INFO savedEnv;
    SYSTEM_OS savedOs;
    ConfigSnapshot* savedConfig = nullptr;
    ENV_SETTINGS defaults;  // what a new system data starts with
};
