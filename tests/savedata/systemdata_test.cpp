// The system data file: create, save and load round trips, the range under the check-sum, the
// order in which damaged files are refused and what start-up does with them, the settings-only
// save, saving switched off, and the display mode a new or stored record asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/system.h"
#include "platform/display.h"
#include "savedata/flags.h"
#include "tests/savedata/save_fixture.h"

namespace {

using SystemDataTest = SaveTest;

}  // namespace

TEST_F(SystemDataTest, CreateSaveAndLoadRoundTrip)
{
    ASSERT_EQ(SystemData_LoadOrCreate(), 0);
    EXPECT_EQ(SystemData_IsNew(), 1u);

    // The new file: the whole MiB, a valid head and sum, the defaults, the system's position.
    SAVE_IMAGE file{folder.Read("system.sav"), SAVEW_SYSTEM_RECORD, SAVEW_SYSTEM_SUM_FIRST};
    ASSERT_EQ(file.bytes.size(), SAVEW_SYSTEM_FILE);
    EXPECT_EQ(file.U32(0), 0x00564551u);
    EXPECT_EQ(file.U32(4), 0u);
    EXPECT_EQ(file.U32(8), 29u);
    EXPECT_EQ(file.U32(12), 22700u);
    EXPECT_EQ(file.U32(32), 0x80000000u);
    EXPECT_EQ(file.U32(36), 0x80000000u);
    EXPECT_EQ(std::memcmp(&file.bytes[44], &defaults, 172), 0);
    EXPECT_EQ(file.U32(SAVEW_SYSTEM_RECORD - 4), file.ComputeSum());
    for (size_t i = SAVEW_SYSTEM_RECORD; i < file.bytes.size(); i += 4099) ASSERT_EQ(file.bytes[i], 0) << i;

    SysFlag_Set(2047, 1);
    SysVar_Set(255, -7);
    g_SystemData.readHistory.textOffset[MSG_HISTORY_MAX - 1] = 0xA5000000u;
    g_SystemData.saveScreenPage = 9;
    g_SystemData.settings.volume[4] = 77;
    ASSERT_EQ(SystemData_Save(), 0);
    g_SystemData.checksum = 0;  // a loaded record keeps its sum field at zero
    const std::vector<uint8_t> saved = Snapshot(g_SystemData);

    std::memset(&g_SystemData, 0, sizeof g_SystemData);
    ASSERT_EQ(SystemData_LoadOrCreate(), 0);
    EXPECT_EQ(SystemData_IsNew(), 0u);
    EXPECT_TRUE(SameAs(g_SystemData, saved));
    EXPECT_EQ(SysFlag_Get(2047), 1);
    EXPECT_EQ(SysVar_Get(255), -7);
}

TEST_F(SystemDataTest, WindowPositionLiesOutsideTheSum)
{
    ASSERT_EQ(SystemData_LoadOrCreate(), 0);
    // The shutdown's in-place rewrite keeps the file loadable.
    ASSERT_EQ(System_SaveWindowPosition(g_Env.storagePath, 120, 80, 920, 680, 1920, 1080), 1);
    ASSERT_EQ(SystemData_Load(), 0);
    EXPECT_EQ(g_SystemData.windowX, 120);
    EXPECT_EQ(g_SystemData.windowY, 80);

    // One byte changed: fine before offset 40 and after the record, fatal anywhere between.
    struct Row {
        uint32_t offset;
        int loads;
    } rows[] = {
        {32, 0}, {39, 0}, {40, 1}, {44, 1}, {216, 1}, {1496, 1}, {394715, 1}, {394719, 1}, {394720, 0}, {1048575, 0},
    };
    const std::vector<uint8_t> good = folder.Read("system.sav");
    for (const Row& r : rows) {
        std::vector<uint8_t> bytes = good;
        bytes[r.offset] ^= 0x5A;
        ASSERT_TRUE(folder.Write("system.sav", bytes));
        std::memset(&g_SystemData, 0x33, sizeof g_SystemData);
        const std::vector<uint8_t> before = Snapshot(g_SystemData);
        EXPECT_EQ(SystemData_Load(), r.loads) << "offset " << r.offset;
        // A refused file leaves the live record as it was.
        if (r.loads) {
            EXPECT_TRUE(SameAs(g_SystemData, before)) << "offset " << r.offset;
        }
    }
}

TEST_F(SystemDataTest, DamagedFilesAreRefusedInOrderAndReplacedAtStartUp)
{
    struct Row {
        const char* name;
        std::function<void(SAVE_IMAGE&)> damage;
        SAVE_CHECK expected;
    };
    const Row rows[] = {
        {"one byte short", [](SAVE_IMAGE& f) { f.bytes.pop_back(); }, SAVE_CHECK_BAD_SIZE},
        {"one byte long", [](SAVE_IMAGE& f) { f.bytes.push_back(0); }, SAVE_CHECK_BAD_SIZE},
        {"short with a bad head",
         [](SAVE_IMAGE& f) {
             f.bytes.resize(4096);
             f.bytes[0] = 'X';
         },
         SAVE_CHECK_BAD_SIZE},
        {"empty", [](SAVE_IMAGE& f) { f.bytes.clear(); }, SAVE_CHECK_BAD_SIZE},
        {"magic",
         [](SAVE_IMAGE& f) {
             f.bytes[3] = 1;
             f.Seal();
         },
         SAVE_CHECK_BAD_HEADER},
        {"game kind",
         [](SAVE_IMAGE& f) {
             f.SetU32(4, 1);
             f.Seal();
         },
         SAVE_CHECK_BAD_HEADER},
        {"format",
         [](SAVE_IMAGE& f) {
             f.SetU32(8, 28);
             f.Seal();
         },
         SAVE_CHECK_BAD_HEADER},
        {"newer version",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22701);
             f.Seal();
         },
         SAVE_CHECK_BAD_HEADER},
        {"newer version, bad sum",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22701);
             f.bytes[5000] = 1;
         },
         SAVE_CHECK_BAD_HEADER},
        {"bad sum", [](SAVE_IMAGE& f) { f.bytes[5000] = 1; }, SAVE_CHECK_BAD_SUM},
        {"older version, bad sum",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22699);
             f.bytes[5000] = 1;
         },
         SAVE_CHECK_BAD_SUM},
        // The head lies before the summed range: its version needs no new sum.
        {"older version", [](SAVE_IMAGE& f) { f.SetU32(12, 22699); }, SAVE_CHECK_OLD_VERSION},
        {"good", [](SAVE_IMAGE&) {}, SAVE_CHECK_OK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SAVE_IMAGE f = SaveImage_System();
        f.SetU32(216, 0xFFFFFFFFu);  // system flags 0 to 31, to tell a kept file from a new one
        f.Seal();
        r.damage(f);
        std::vector<uint8_t> padded = f.bytes;
        padded.resize(std::max<size_t>(padded.size(), SAVEW_SYSTEM_RECORD));
        EXPECT_EQ(Save_CheckImage(padded.data(), static_cast<uint32_t>(f.bytes.size()), SAVEW_SYSTEM_FILE,
                                  SAVEW_SYSTEM_RECORD, SAVE_KIND_SYSTEM, SAVEW_SYSTEM_SUM_FIRST),
                  r.expected);

        ASSERT_TRUE(folder.Write("system.sav", f.bytes));
        EXPECT_EQ(SystemData_Load(), r.expected == SAVE_CHECK_OK ? 0 : 1);
        if (r.expected == SAVE_CHECK_OK) {
            EXPECT_EQ(SystemData_LoadOrCreate(), 0);
            EXPECT_EQ(SysFlag_Get(31), 1);
            continue;
        }
        // Start-up: the first call deletes the file, the second makes a new one with defaults.
        EXPECT_EQ(SystemData_LoadOrCreate(), 1);
        EXPECT_FALSE(std::filesystem::exists(SystemHost()));
        EXPECT_EQ(SystemData_LoadOrCreate(), 0);
        EXPECT_EQ(SystemData_IsNew(), 1u);
        EXPECT_EQ(SysFlag_Get(0), 0);
        EXPECT_EQ(g_SystemData.settings.volume[18], 28u);
        EXPECT_EQ(folder.Read("system.sav").size(), SAVEW_SYSTEM_FILE);
    }
}

TEST_F(SystemDataTest, StartUpStepRecreatesOrReportsTheFailure)
{
    ASSERT_TRUE(folder.Write("system.sav", std::vector<uint8_t>(100, 0xEE)));
    EXPECT_EQ(SystemData_InitStep(), 0);
    EXPECT_EQ(SystemData_IsNew(), 1u);
    EXPECT_EQ(folder.Read("system.sav").size(), SAVEW_SYSTEM_FILE);

    // A storage folder below a plain file can be neither made nor written.
    ASSERT_TRUE(folder.Write("blocker", {1}));
    std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path("blocker\\savedata\\").c_str());
    g_Env.message[0] = 0;
    EXPECT_EQ(SystemData_InitStep(), 1);
    EXPECT_NE(std::strstr(g_Env.message, "初期セーブデータの生成に失敗しました。"), nullptr);
}

TEST_F(SystemDataTest, MissingStorageFolderIsMadeWithItsParents)
{
    std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path("My Games\\Game\\savedata\\").c_str());
    ASSERT_EQ(SystemData_LoadOrCreate(), 0);
    EXPECT_EQ(folder.Read("My Games\\Game\\savedata\\system.sav").size(), SAVEW_SYSTEM_FILE);
}

TEST_F(SystemDataTest, SettingsSaveRewritesOnlyPageAndSettings)
{
    ASSERT_EQ(SystemData_LoadOrCreate(), 0);
    SysFlag_Set(5, 1);
    ASSERT_EQ(SystemData_Save(), 0);

    SysFlag_Set(6, 1);
    SysVar_Set(3, 99);
    g_SystemData.saveScreenPage = 3;
    g_SystemData.settings.messageSpeed = 4;
    g_SystemData.settings.displayMode = 2;
    ASSERT_EQ(SystemData_SaveEnv(), 0);

    std::memset(&g_SystemData, 0, sizeof g_SystemData);
    ASSERT_EQ(SystemData_Load(), 0);
    EXPECT_EQ(g_SystemData.saveScreenPage, 3u);
    EXPECT_EQ(g_SystemData.settings.messageSpeed, 4u);
    EXPECT_EQ(g_SystemData.settings.displayMode, 2u);
    EXPECT_EQ(SysFlag_Get(5), 1);
    EXPECT_EQ(SysFlag_Get(6), 0);
    EXPECT_EQ(SysVar_Get(3), 0);

    // Without a file there is nothing to rewrite.
    std::filesystem::remove(SystemHost());
    EXPECT_EQ(SystemData_SaveEnv(), 1);
}

TEST_F(SystemDataTest, SavingDisabledReadsAndWritesNothing)
{
    SetSavingEnabled(0);
    const std::vector<uint8_t> junk(1234, 0x77);
    ASSERT_TRUE(folder.Write("system.sav", junk));
    EXPECT_EQ(SystemData_LoadOrCreate(), 0);
    EXPECT_EQ(SystemData_IsNew(), 1u);
    EXPECT_EQ(g_SystemData.settings.messageSpeed, 2u);
    EXPECT_EQ(SystemData_Save(), 0);
    EXPECT_EQ(SystemData_SaveEnv(), 0);
    EXPECT_EQ(SystemData_Load(), 0);
    EXPECT_EQ(folder.Read("system.sav"), junk);

    std::filesystem::remove(SystemHost());
    EXPECT_EQ(SystemData_LoadOrCreate(), 0);
    EXPECT_FALSE(std::filesystem::exists(SystemHost()));
}

TEST_F(SystemDataTest, NewRecordTakesTheConfiguredDisplayMode)
{
    struct Row {
        uint32_t flags;
        uint32_t fallback;
        uint32_t mode;
    } rows[] = {
        {0, 2, 2},
        {CFG_START_FULLSCREEN, 0, 1},
        {CFG_FORCE_WINDOW, 2, 0},
        {CFG_FORCE_WINDOW | CFG_START_FULLSCREEN, 2, 0},
    };
    for (const Row& r : rows) {
        g_CfgSystem.flags = r.flags;
        defaults.displayMode = r.fallback;
        SystemData_SetDefaults(defaults);
        SystemData_MakeNew();
        EXPECT_EQ(g_SystemData.settings.displayMode, r.mode) << "flags " << r.flags;
        EXPECT_EQ(g_SystemData.windowX, INT32_MIN);
    }
}

namespace {
// A display that lists no modes, so no full screen can be set.
class NoModesOs : public CDISPLAY_OS {
public:
    void GetClientSize(DISPLAY_WINDOW, int32_t* w, int32_t* h) override { *w = 640, *h = 480; }
    void GetScreenSize(int32_t* w, int32_t* h) override { *w = 1920, *h = 1080; }
    int EnumMode(uint32_t, DISPLAY_SETTINGS*) override { return 0; }
    int GetCurrentMode(DISPLAY_SETTINGS*) override { return 1; }
    int ChangeMode(const DISPLAY_SETTINGS&) override { return 1; }
    int RestoreMode() override { return 0; }
    void Wait(uint32_t) override {}
    void SetImeOpen(DISPLAY_WINDOW, int) override {}
    void SetStyle(DISPLAY_WINDOW, uint32_t) override {}
    void GetWindowRect(DISPLAY_WINDOW, DISPLAY_RECT* r) override { *r = DISPLAY_RECT{}; }
    void PlaceWindow(DISPLAY_WINDOW, int32_t, int32_t, int32_t, int32_t, DISPLAY_ORDER) override {}
    void InvalidateAll() override {}
    void SavePlacements(DISPLAY_SWITCH_STATE*) override {}
    void RestorePlacements(DISPLAY_SWITCH_STATE*) override {}
};
}  // namespace

TEST_F(SystemDataTest, StoredModeThatCannotBeSetAsksOnce)
{
    // A stored full-screen mode the switch refuses: Yes runs in window mode, No ends the start-up.
    NoModesOs os;
    g_Display.SetOs(&os);
    for (int answer : {1, 0}) {
        SAVE_IMAGE f = SaveImage_System();
        f.SetU32(212, 1);  // full screen, which the test has no display for
        f.Seal();
        ASSERT_TRUE(folder.Write("system.sav", f.bytes));
        s_boxes = 0;
        s_boxAnswer = answer;
        EXPECT_EQ(SystemData_LoadOrCreate(), answer ? 0 : -1);
        EXPECT_EQ(s_boxes, 1);
        EXPECT_EQ(g_SystemData.settings.displayMode, 0u);
    }
    g_Display.SetOs(nullptr);
}
