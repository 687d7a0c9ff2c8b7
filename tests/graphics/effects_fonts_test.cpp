// System and message fonts: the size and face tables, atlases from a font.dat through the front,
// and refused sources.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "screens/config_data.h"
#include "core/env.h"
#include "graphics/effects_fonts.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "platform/workmem.h"
#include "tests/graphics/font_test_util.h"
#include "tests/graphics/image_test_util.h"
#include "tools/lib/dat_writer.h"

namespace {

// Heights 600 and 601 sit on either side of the step between the two size sets, so a shifted
// comparison shows up here: font 0 goes from 9 to 11 points.
TEST(FontTables, SystemSizesAndMessageFaces)
{
    struct Case {
        int32_t height;
        int32_t points[3];
    } sizes[] = {{480, {9, 12, 15}}, {600, {9, 12, 15}}, {601, {11, 15, 18}}, {1080, {11, 15, 18}}};
    for (const Case& c : sizes)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Font_GetSystemFontPoints(i, c.height), c.points[i]) << c.height << " font " << i;

    struct Face {
        int32_t index;
        const char* name;
        uint32_t pitch;
    } faces[] = {{0, "ＭＳ ゴシック", 49},
                 {1, "ＭＳ 明朝", 17},
                 {2, "ＭＳ Ｐゴシック", 50},
                 {3, "ＭＳ Ｐ明朝", 18},
                 {4, "メイリオ", 50}};
    for (const Face& f : faces) {
        uint32_t pitch = 0;
        // A missing face ends the test here, before its name and pitch are compared.
        ASSERT_NE(Font_GetMessageFace(f.index, &pitch), nullptr);
        EXPECT_STREQ(Font_GetMessageFace(f.index, &pitch), f.name);
        EXPECT_EQ(pitch, f.pitch);
    }
    // The indices just outside 0 to 4 give no face, and a caller may pass null for the pitch.
    EXPECT_EQ(Font_GetMessageFace(5, nullptr), nullptr);
    EXPECT_EQ(Font_GetMessageFace(-1, nullptr), nullptr);
}

// Writes a small font.dat, points the engine's root path at it and brings up the front, so that
// each test loads fonts by entry number. Entries are numbered in the order they are added.
class SystemFontLoad : public ::testing::Test {
protected:
    static std::string Dir() { return std::string(ENGINE_TEST_DATA_DIR) + "/fontload"; }

    void SetUp() override
    {
        std::filesystem::create_directories(Dir());
        CDAT_WRITER w;
        w.Add(FontAtlas_Write(fonttest::SolidAtlas(1, 12, 12)), DAT_STORE_BLOB);  // 0
        w.Add(FontAtlas_Write(fonttest::SolidAtlas(1, 20, 20)), DAT_STORE_ZLIB);  // 1
        w.Add(std::vector<uint8_t>(64, 0x33), DAT_STORE_ZLIB);                    // 2: no atlas
        ASSERT_TRUE(w.WriteTo(Dir() + "/font.dat"));
        // The trailing slash belongs to the root path.
        const std::string root = image_test::HostPath(Dir() + "/");
        std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s", root.c_str());
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        std::memcpy(savedSources, g_CfgSystem.systemFontSource, sizeof(savedSources));
        g_CfgSystem.engineKind = ENGINE_G2D;
        // The factory has to be in place before G2D_Create, since the window handle passed there
        // is made up.
        G2D_SetPresenterFactory(G2D_MakeNullPresenter);
        G2D_ClearGlobals();
        ASSERT_EQ(G2D_Create(reinterpret_cast<void*>(0x77), 0, 64, 48, 32, nullptr, 4), 0);
    }
    void TearDown() override
    {
        G2D_Destroy();
        G2D_SetPresenterFactory(nullptr);
        std::memcpy(g_CfgSystem.systemFontSource, savedSources, sizeof(savedSources));
        g_WorkMemory.Free();
    }
    // The configured font sources from before the test, put back by TearDown because the tests
    // overwrite the global.
    int32_t savedSources[3];
};

TEST_F(SystemFontLoad, SystemFontsFromAtlasEntries)
{
    // Out of order and with a repeat, so the sizes 20, 12, 20 can only come from following each
    // slot's own source.
    const int32_t sources[3] = {1, 0, 1};
    std::memcpy(g_CfgSystem.systemFontSource, sources, sizeof(sources));
    ASSERT_EQ(Font_LoadSystemFonts(), 0);
    EXPECT_EQ(G2D_GetFontSize(0, FONT_SLOT_SYSTEM_0), 20);
    EXPECT_EQ(G2D_GetFontSize(0, FONT_SLOT_SYSTEM_1), 12);
    EXPECT_EQ(G2D_GetFontSize(0, FONT_SLOT_SYSTEM_2), 20);

    // An entry that is no atlas, or one past the archive, fails the load.
    for (int32_t bad : {2, 9}) {
        // Slots 0 and 1 keep loadable entries, so one bad source is enough to fail the whole load.
        g_CfgSystem.systemFontSource[2] = bad;
        EXPECT_EQ(Font_LoadSystemFonts(), 1) << bad;
    }
}

TEST_F(SystemFontLoad, MessageFontsFromAtlasesOrRefused)
{
    // Index 5 has no face in the table; entry 1 supplies the message font (20) and entry 0 the
    // ruby font (12).
    EXPECT_EQ(Font_LoadMessageFonts(5, 1, 400, 0, 400), 0);
    EXPECT_EQ(G2D_GetFontSize(0, FONT_SLOT_MESSAGE), 20);
    EXPECT_EQ(G2D_GetFontSize(0, FONT_SLOT_RUBY), 12);
    EXPECT_EQ(Font_LoadMessageFonts(6, 0, 400, 2, 400), 1);  // the ruby entry is no atlas
    // Entry 0 is a good atlas for both fonts, so the refusal comes from the negative index.
    EXPECT_EQ(Font_LoadMessageFonts(-1, 0, 400, 0, 400), 1);
}

}  // namespace
