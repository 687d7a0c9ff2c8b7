// Through the real start-up with the native stand-ins: the stored settings reach the message
// engine and the sound manager at start-up and on every game load, and the unload between two
// games leaves nothing of the first one behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "screens/config_data.h"
#include "core/env.h"
#include "app/system.h"
#include "graphics/front.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "script/msg.h"
#include "script/script.h"
#include "sound/manager.h"
#include "tests/core/core_fixture.h"
#include "tools/lib/font_atlas_writer.h"
#include "tools/lib/save_writer.h"

using namespace core_test;

namespace {

class SettingsStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::memset(&g_Env, 0, sizeof g_Env);
        std::snprintf(g_Env.execPath, sizeof g_Env.execPath, "%s", folder.c_str());
        os.documents = folder + "docs\\";
        // Saving on; option defaults: speed 0, skip all text, every switch on at volume 100.
        ASSERT_TRUE(WriteConfig(folder, BaseConfigText() +
                                            "[savedata]\n@0 u32 = 1\n"
                                            "[option]\n@8 u32 = 0 0 0\n"
                                            "@20 u32 = 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
                                            "@96 u32 = 100 100 100 100 100 100 100 100 100 100 100 100 100 100 "
                                            "100 100 100 100 100\n"));
    }
    void TearDown() override
    {
        g_Env.running = 0;
        System_Shutdown();
    }
    // system.sav with skip mode 1 and the music, SE and voice volumes 40, 55, 70.
    void WriteSystemData()
    {
        SAVE_IMAGE image = SaveImage_System();
        image.SetU32(44 + 4, 1);
        for (uint32_t g = 0; g < ENV_GROUP_COUNT; g++) image.SetU32(44 + 12 + 4 * g, 1);
        image.SetU32(44 + 88, 40);
        image.SetU32(44 + 92, 55);
        image.SetU32(44 + 96, 70);
        image.Seal();
        const std::string dir = folder + "docs\\My Games\\TestFolder\\savedata\\";
        std::filesystem::create_directories(HostPath(dir));
        ASSERT_TRUE(SaveImage_WriteFile(HostPath(dir + "system.sav"), image.bytes));
    }
    void Start()
    {
        ASSERT_EQ(System_Boot(), 0) << g_Env.message;
        ASSERT_EQ(System_InitDevices(), 0) << g_Env.message;
        ASSERT_NE(g_Sound, nullptr);
        ASSERT_NE(g_Msg, nullptr);
    }
    void ExpectStoredVolumes()
    {
        EXPECT_EQ(g_Sound->GetGroupVolume(0), 40);
        EXPECT_EQ(g_Sound->GetGroupVolume(1), 55);
        EXPECT_EQ(g_Sound->GetGroupVolume(2), 70);
    }
    std::string folder;
    FakeOs os;
};

TEST_F(SettingsStartTest, StoredSettingsReachTheEngineAtStartUpAndOnEveryLoad)
{
    WriteSystemData();
    Start();
    EXPECT_EQ(g_SystemData.settings.volume[1], 55u);
    ExpectStoredVolumes();
    EXPECT_EQ(g_Msg->GetSkipAllowed(), 0);  // skip read text only, nothing read yet

    ASSERT_EQ(GameData_Save(0), 0);
    g_Sound->SetGroupVolumes(100, 100, 100);  // a screen changed them in the meantime
    ASSERT_EQ(GameData_Load(0), 0);
    ExpectStoredVolumes();
    EXPECT_EQ(g_Msg->GetSkipAllowed(), 0);
}

TEST_F(SettingsStartTest, AFirstStartAppliesTheDefaults)
{
    Start();
    EXPECT_EQ(g_SystemDataIsNew, 1u);
    for (int32_t g = 0; g < 3; g++) EXPECT_EQ(g_Sound->GetGroupVolume(g), 100) << g;
    EXPECT_EQ(g_Msg->GetSkipAllowed(), 1);
}

TEST_F(SettingsStartTest, UnloadLeavesNothingOfTheFirstGame)
{
    WriteSystemData();
    Start();
    g_Env.running = 1;
    // The first game: flags, variables, message state, message fonts, changed volumes.
    GameFlag_Set(12, 1);
    GameVar_Set(40, 1234);
    SysFlag_Set(700, 1);
    g_Msg->SetTextLayout(5, 6, 7, 8);
    FONT_ATLAS_IMAGE atlas = FontAtlas_MakeImage(0x01, 8, 8, FontAtlas_GlyphCount(0x01));
    const std::string fontPath = folder + "base\\msg.fnt";
    ASSERT_TRUE(SaveImage_WriteFile(HostPath(fontPath), FontAtlas_Write(atlas)));
    for (int32_t slot : {3, 4, 5}) {
        ASSERT_EQ(G2D_LoadFont(0, slot, fontPath.c_str(), -1, nullptr, g_WorkMemory.GetBuffer(),
                               static_cast<uint32_t>(g_WorkMemory.GetSizeBytes())),
                  0)
            << slot;
    }
    g_Sound->SetGroupVolumes(1, 2, 3);

    System_Unload();
    EXPECT_EQ(GameFlag_Get(12), 0);
    EXPECT_EQ(GameVar_Get(40), 0);
    EXPECT_EQ(GameVar_Get(503), -1);  // a new game's replay scene
    EXPECT_EQ(SysFlag_Get(700), 1);   // the system data belongs to every game
    ASSERT_NE(g_Msg, nullptr);
    EXPECT_EQ(g_Msg->GetCharSpacing(), 0);
    EXPECT_EQ(G2D_GetFontSize(0, 3), -1);
    EXPECT_EQ(G2D_GetFontSize(0, 4), -1);
    EXPECT_NE(G2D_GetFontSize(0, 5), -1);  // not a message font
    ExpectStoredVolumes();
    EXPECT_EQ(g_Msg->GetSkipAllowed(), 0);
    // The new engine is linked to the save data like the first one.
    EXPECT_NE(g_SaveLinks.msgSaveState, nullptr);
}

}  // namespace
