// The configuration reader over good and hostile "config.dat" files, and the desktop-size
// question.
#include "screens/config_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/system_links.h"
#include "core/env.h"
#include "tests/core/core_fixture.h"
#include "tools/lib/config_writer.h"
#include "tools/lib/dat_writer.h"

using namespace core_test;

namespace {

// Gives each test a fresh environment and a root path inside the scratch folder. The fake system
// records message boxes and answers them, so tests can check both what was asked and that nothing
// was.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System_LinkModules();  // the start-up hands the reader its blocks
        // The name is the same for all tests of this fixture, so the missing-file test relies on
        // getting a folder without an earlier config.dat.
        folder = MakeScratchFolder("config");
        // Clearing comes before the root path is written, since the path is a field of the same
        // structure.
        memset(&g_Env, 0, sizeof g_Env);
        snprintf(g_Env.rootPath, sizeof g_Env.rootPath, "%sbase\\", folder.c_str());
    }
    // Writes entries after a change made by `edit` to the parsed description.
    void WriteEdited(const std::string& text, const std::function<void(CONFIG_WRITER_ENTRIES&)>& edit,
                     size_t cutTo = SIZE_MAX)
    {
        // The description is parsed to separate entries first, so an edit can damage one block
        // while the archive built around it stays well formed.
        CONFIG_WRITER_ENTRIES e;
        std::string error;
        ASSERT_EQ(ConfigWriter_Parse(text, &e, &error), 0) << error;
        edit(e);
        std::vector<DAT_WRITER_ENTRY> list;
        for (auto& block : e.entry) list.push_back(DatWriter_Raw(block));
        std::vector<uint8_t> bytes = DatWriter_Build(list);
        // Cutting happens after the build and damages the archive itself rather than an entry. The
        // default of SIZE_MAX is larger than any file and leaves it whole.
        if (cutTo < bytes.size()) bytes.resize(cutTo);
        WriteFile(folder + "base\\config.dat", bytes);
    }
    std::string folder;
    FakeOs os;
};

TEST_F(ConfigTest, ReadsSystemBlockAndKeepsModeBlocks)
{
    // The base text ends inside the system section, so keys appended to it land there until the
    // next section header switches the block.
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText() + "flags = 0x1000010\n"
                                                       "confirmQuit = 1\n"
                                                       "iconFile = icon\\game.ico\n"
                                                       "helpBar = 1 2 3\n"
                                                       "gamePad = 1\n"
                                                       "[title]\n@0 u32 = 0x11223344\n@2108 u32 = 7\n"
                                                       "[map]\n@18400 u32 = 9\n"));
    ASSERT_EQ(Config_Load(), 0);
    EXPECT_EQ(g_CfgSystem.flags, 0x1000010u);
    // The suffix is added by the reader; it is not part of the title in the file.
    EXPECT_STREQ(g_CfgSystem.windowTitle, "TestGame (64-bit)");
    EXPECT_STREQ(g_CfgSystem.myGamesFolder, "TestFolder");
    EXPECT_STREQ(g_CfgSystem.iconFile, "icon\\game.ico");
    EXPECT_EQ(g_CfgSystem.frameSleepMs, 10u);
    EXPECT_EQ(g_CfgSystem.confirmQuit, 1u);
    EXPECT_EQ(g_CfgSystem.systemSound[4], -1);
    EXPECT_EQ(g_CfgSystem.gamePad, 1u);
    EXPECT_EQ(g_ScreenW, 800);
    EXPECT_EQ(g_ScreenH, 600);
    EXPECT_EQ(g_HelpBarConfig[2], 3);
    EXPECT_EQ(Config_GetSoundEngineKind(), 1u);
    // Mode blocks are kept byte for byte, up to their last byte.
    uint32_t v;
    memcpy(&v, g_CfgTitle.bytes, 4);
    EXPECT_EQ(v, 0x11223344u);
    // A four-byte value at 2108 ends at 2112, the end of the title block, so a copy that stops
    // early would lose it.
    memcpy(&v, g_CfgTitle.bytes + 2108, 4);
    EXPECT_EQ(v, 7u);
    memcpy(&v, reinterpret_cast<const uint8_t*>(&g_CfgMap) + 18400, 4);
    EXPECT_EQ(v, 9u);
    EXPECT_TRUE(os.boxes.empty());
}

TEST_F(ConfigTest, TitleOf118BytesTakesTheSuffix)
{
    // The longest title allowed: 118 bytes plus the 9 of the suffix make 127, which leaves one
    // byte of the 128-byte field for the terminator.
    std::string title(CONFIG_TITLE_MAX_LEN, 'T');
    ASSERT_EQ(CONFIG_TITLE_MAX_LEN, 118);
    // The base text already sets a title; the later line replaces it.
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText() + "windowTitle = " + title + "\n"));
    ASSERT_EQ(Config_Load(), 0);
    EXPECT_EQ(std::string(g_CfgSystem.windowTitle), title + " (64-bit)");
    EXPECT_EQ(strlen(g_CfgSystem.windowTitle), 127u);
}

// Each case breaks one thing of a good file; every one must be refused without reading past
// what is there.
struct Hostile {
    // Also becomes the test's name, so it has to be unique and limited to letters, digits and
    // underscores.
    const char* name;
    std::function<void(CONFIG_WRITER_ENTRIES&)> edit;
    // Length the finished file is cut to, or SIZE_MAX for no cut.
    size_t cutTo;
};

// Offsets count from the start of the block, which follows 32 bytes of head in its entry. The
// entry must reach four bytes past that position, as nothing is checked here.
void PutU32(std::vector<uint8_t>& e, uint32_t blockOffset, uint32_t v) { memcpy(&e[32 + blockOffset], &v, 4); }

class ConfigHostileTest : public ConfigTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(ConfigHostileTest, IsRefused)
{
    const Hostile& h = GetParam();
    WriteEdited(BaseConfigText(), h.edit, h.cutTo);
    EXPECT_EQ(Config_Load(), 1);
    // The reader reports a bad file by its result alone and leaves any message to its caller.
    EXPECT_TRUE(os.boxes.empty());
}

// The title cases sit on both sides of a limit: 119 bytes are still terminated but have no room
// for the suffix, while 128 fill the field from 0x84 up to the folder at 0x104 and leave no
// terminator. The folder, icon and setup cases fill their fields in the same way. The width
// 0x80000000 would turn negative as a signed 32-bit number.
const Hostile kHostile[] = {
    {"SystemBlockShort", [](CONFIG_WRITER_ENTRIES& e) { e.entry[0].resize(32 + 1107); }, SIZE_MAX},
    {"SystemEntryOnlyHead", [](CONFIG_WRITER_ENTRIES& e) { e.entry[0].resize(32); }, SIZE_MAX},
    {"ModeBlockShort", [](CONFIG_WRITER_ENTRIES& e) { e.entry[8].resize(32 + 36687); }, SIZE_MAX},
    {"LastBlockEmpty", [](CONFIG_WRITER_ENTRIES& e) { e.entry[12].clear(); }, SIZE_MAX},
    {"TitleOf119Bytes", [](CONFIG_WRITER_ENTRIES& e) { memset(&e.entry[0][32 + 0x84], 'T', 119); }, SIZE_MAX},
    {"TitleUnterminated", [](CONFIG_WRITER_ENTRIES& e) { memset(&e.entry[0][32 + 0x84], 'T', 128); }, SIZE_MAX},
    {"FolderUnterminated", [](CONFIG_WRITER_ENTRIES& e) { memset(&e.entry[0][32 + 0x104], 'F', 384); }, SIZE_MAX},
    {"IconFileUnterminated", [](CONFIG_WRITER_ENTRIES& e) { memset(&e.entry[0][32 + 0x288], 'I', 64); }, SIZE_MAX},
    {"DxSetupUnterminated", [](CONFIG_WRITER_ENTRIES& e) { memset(&e.entry[0][32 + 0x2D8], 'D', 260); }, SIZE_MAX},
    {"ZeroWidth", [](CONFIG_WRITER_ENTRIES& e) { PutU32(e.entry[0], 0x404, 0); }, SIZE_MAX},
    {"ZeroHeight", [](CONFIG_WRITER_ENTRIES& e) { PutU32(e.entry[0], 0x408, 0); }, SIZE_MAX},
    {"HugeWidth", [](CONFIG_WRITER_ENTRIES& e) { PutU32(e.entry[0], 0x404, 0x80000000u); }, SIZE_MAX},
    {"ZeroWorkMemory", [](CONFIG_WRITER_ENTRIES& e) { PutU32(e.entry[0], 0x3E0, 0); }, SIZE_MAX},
    // The archive's last bytes (the index) are missing.
    {"TruncatedIndex", [](CONFIG_WRITER_ENTRIES&) {}, 127092 + 13 * 32 + 32 + 100},
    // Cut inside the entries: the index cannot be read either.
    {"TruncatedEntries", [](CONFIG_WRITER_ENTRIES&) {}, 5000},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigHostileTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& i) { return i.param.name; });

TEST_F(ConfigTest, TwelveEntriesAreRefused)
{
    CONFIG_WRITER_ENTRIES e;
    ASSERT_EQ(ConfigWriter_Parse(BaseConfigText(), &e, nullptr), 0);
    std::vector<DAT_WRITER_ENTRY> list;
    // The twelve entries are taken over unchanged, so only the absence of the thirteenth can cause
    // the refusal.
    for (int i = 0; i < 12; i++) list.push_back(DatWriter_Raw(e.entry[i]));
    WriteFile(folder + "base\\config.dat", DatWriter_Build(list));
    EXPECT_EQ(Config_Load(), 1);
}

TEST_F(ConfigTest, MissingFileIsRefused) { EXPECT_EQ(Config_Load(), 1); }

// A table that leaves a block without a place refuses the whole file and writes nowhere.
TEST_F(ConfigTest, BlockWithoutAPlaceIsRefused)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
    CONFIG_BLOCK blocks[CONFIG_BLOCK_COUNT];
    // Starts from the valid table, so that the map's missing place is the single difference.
    for (uint32_t id = 0; id < CONFIG_BLOCK_COUNT; id++) blocks[id] = *Config_GetBlock(id);
    blocks[CONFIG_MAP].place = nullptr;
    Config_SetBlocks(blocks);
    // A marker that neither the file, which holds 800, nor a cleared block would leave behind.
    g_CfgSystem.screenWidth = 1234;
    EXPECT_EQ(Config_Load(), 1);
    EXPECT_EQ(g_CfgSystem.screenWidth, 1234u) << "nothing is cleared or read";
    // With the normal table back, the same file loads, which shows that the table and not the file
    // caused the refusal.
    System_LinkModules();
    EXPECT_EQ(Config_Load(), 0);
}

TEST_F(ConfigTest, DesktopQuestion)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
    // The result is 0 to go on and 2 when the user declines, distinct from 1 for a refused file.
    // In the first case the prepared answer is No, yet the result is 0, because a desktop of equal
    // size raises no question.
    struct Case {
        int32_t w, h;
        int answer;
        int result;
        bool asked;
    } cases[] = {
        {800, 600, 0, 0, false},  // exactly as large: nothing asked
        {799, 600, 1, 0, true},   // one pixel narrower, Yes goes on
        {800, 599, 0, 2, true},   // one pixel lower, No ends
    };
    for (const Case& c : cases) {
        // Boxes and message are reset for each case, as leftovers from the previous one could
        // satisfy the checks below.
        os.boxes.clear();
        os.desktopW = c.w;
        os.desktopH = c.h;
        os.answer = c.answer;
        g_Env.message[0] = 0;
        EXPECT_EQ(Config_Load(), c.result) << c.w << "x" << c.h;
        ASSERT_EQ(os.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // The question has to name both sizes, for example 800x600 wanted and 799x600 found.
            EXPECT_NE(os.boxes[0].find("800x600"), std::string::npos);
            EXPECT_NE(os.boxes[0].find(std::to_string(c.w) + "x" + std::to_string(c.h)), std::string::npos);
        }
        if (c.result == 2) {
            // The text is left in the environment and not shown in a second box; the count above
            // allows just one.
            EXPECT_STREQ(g_Env.message, "必須環境を満たした環境にて、再度、実行してください。");
        }
    }
}

TEST(ConfigWriter, RefusesBadDescriptions)
{
    // Each text has a single fault. The title block ends at 2112, so four bytes at 2110 would run
    // to 2114. The last text puts 400 characters into a folder field of 384 bytes.
    const std::string bad[] = {
        "windowTitle = x\n",                      // outside a section
        "[nosuch]\n",                             // unknown block
        "[system]\nnosuch = 1\n",                 // unknown key
        "[system]\nscreenWidth = wide\n",         // not a number
        "[system]\nsystemSound = 1 2 3 4 5 6\n",  // too many values
        "[title]\nscreenWidth = 1\n",             // named keys only in the system block
        "[title]\n@2110 u32 = 1\n",               // past the block's end
        "[home]\n@0 str 2000 = x\n",              // text field past the end
        "[system]\nmyGamesFolder = " + std::string(400, 'x') + "\n",
    };
    for (const std::string& text : bad) {
        CONFIG_WRITER_ENTRIES e;
        std::string error;
        EXPECT_EQ(ConfigWriter_Parse(text, &e, &error), 1) << text;
        // A bare failure code is not enough: the writer must also say what is wrong.
        EXPECT_FALSE(error.empty());
    }
}

TEST(ConfigWriter, LaysOutBlocksByteExact)
{
    // No fixture links the modules for this test, and the size checks below read the block table.
    System_LinkModules();  // the reader's block sizes
    CONFIG_WRITER_ENTRIES e;
    ASSERT_EQ(ConfigWriter_Parse("[system]\nscreenWidth = 0x1234\nsystemSound = -1 2\n"
                                 "[game]\nsize = 10\n[music]\n@4 u16 = 0xBEEF 1\n@0 f32 = 1.5\n",
                                 &e, nullptr),
              0);
    // Block 2 is the game block, whose size line replaces the usual length, so it is checked
    // separately: 32 bytes of head plus 10 make 42.
    for (uint32_t i = 0; i < CONFIG_BLOCK_COUNT; i++)
        if (i != 2) {
            EXPECT_EQ(e.entry[i].size(), 32u + Config_GetBlock(i)->size) << i;
        }
    EXPECT_EQ(e.entry[2].size(), 42u);
    // Numbers are stored low byte first, so 0x1234 becomes 34 12.
    EXPECT_EQ(e.entry[0][32 + 0x404], 0x34);
    EXPECT_EQ(e.entry[0][32 + 0x405], 0x12);
    int32_t s[2];
    // Copied out rather than read through a cast pointer, because a byte vector promises no
    // int32_t object at that place.
    memcpy(s, &e.entry[0][32 + 0x43C], 8);
    EXPECT_EQ(s[0], -1);
    EXPECT_EQ(s[1], 2);
    // Several values after one offset follow each other at the width of their type: 0xBEEF takes
    // bytes 4 and 5, and the 1 starts at byte 6.
    EXPECT_EQ(e.entry[6][32 + 4], 0xEF);
    EXPECT_EQ(e.entry[6][32 + 5], 0xBE);
    EXPECT_EQ(e.entry[6][32 + 6], 1);
    float f;
    memcpy(&f, &e.entry[6][32], 4);
    // Exact comparison works because 1.5 has an exact binary form. This field was given after the
    // one at offset 4, so offsets need not rise.
    EXPECT_EQ(f, 1.5f);
}

}  // namespace
