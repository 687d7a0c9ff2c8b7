// The slot list: the scan over a folder of good, foreign and odd names, and the slot
// information of a page position for good and damaged files in both screen modes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/front.h"
#include "graphics/g2d.h"
#include "savedata/slots.h"
#include "tests/savedata/save_fixture.h"

namespace {

class SlotTest : public SaveTest {
protected:
    void SetUp() override
    {
        // The base set-up clears the configuration, so the g_CfgSystem values have to be set after
        // it.
        SaveTest::SetUp();
        g_CfgSystem.engineKind = ENGINE_G2D;
        g_CfgSystem.numberFont = -1;
        g_CfgSystem.captionFont = -1;
        ASSERT_EQ(G2D_Create(nullptr, 0, 160, 90, 32, nullptr, 4), 0);
        g_SaveDataMode = 0;
    }
    void TearDown() override
    {
        // G2D goes first, in the reverse order of SetUp, before the base puts the old
        // configuration back.
        G2D_Destroy();
        SaveTest::TearDown();
    }

    // A valid slot file with captions and a 96 x 72 thumbnail.
    static SAVE_IMAGE GoodSlot()
    {
        SAVE_IMAGE f = SaveImage_Game();
        SaveImage_SetCaption(f, 0, "第二章");
        SaveImage_SetCaption(f, 1, "夜");
        SaveImage_SetCaption(f, 2, "Play Time: 1:02");
        SaveImage_SetCaption(f, 3, "Date: 2026/01/02 03:04");
        const std::vector<uint8_t> bmp = SaveImage_Bmp24(96, 72, 10, 20, 30);
        std::memcpy(&f.bytes[SAVEW_GAME_THUMBNAIL], bmp.data(), bmp.size());
        // Sealing comes last because the sum covers the captions and the thumbnail; a byte changed
        // after it makes the slot read as damaged.
        f.Seal();
        return f;
    }
};

}  // namespace

TEST_F(SlotTest, ScanMarksOnlySlotFilesByTheirNumber)
{
    // The slot is the number less one: game_050.sav is slot 49. Number 0 is the quick save's file
    // and 101 would be slot 100, so neither is listed. The rest have no digits, a number too large
    // for 32 bits, a capital letter, another prefix or a wrong or absent extension.
    const char* names[] = {
        "game_001.sav", "game_050.sav", "game_100.sav",  // slots 0, 49, 99
        "game_7x.sav",                                   // leading digits: slot 6
        "game_000.sav", "game_101.sav", "game_0.sav",   "game_.sav", "game_99999999999.sav",
        "Game_005.sav", "save_003.sav", "game_004.txt", "game_006",  "notes.sav",
    };
    for (const char* n : names) ASSERT_TRUE(folder.Write(n, {1, 2, 3}));
    // A folder with a fitting name must not count as a save: slot 7 stays 0.
    std::filesystem::create_directories(folder.Host("game_008.sav"));
    // Every entry starts nonzero, so the scan must also write the zeros and not just mark what it
    // finds.
    std::memset(g_SaveSlotExists, 0xFF, sizeof g_SaveSlotExists);

    SaveData_ScanFiles();
    for (int s = 0; s < SAVE_SLOT_COUNT; ++s) {
        const bool want = s == 0 || s == 49 || s == 99 || s == 6;
        EXPECT_EQ(g_SaveSlotExists[s], want ? 1u : 0u) << "slot " << s;
    }
}

TEST_F(SlotTest, GoodSlotShowsItsCaptionsAndThumbnail)
{
    ASSERT_TRUE(folder.Write("game_013.sav", GoodSlot().bytes));
    SaveData_ScanFiles();
    ASSERT_EQ(g_SaveSlotExists[12], 1u);
    ASSERT_EQ(G2D_CreateSurface(SURF_SLOT_CAPTION + 3, 200, 100, 0), 0);
    const uint8_t captionColour[3] = {40, 50, 60};
    // The loader takes the caption colour from these three bytes. They differ from each other, so
    // a swapped order would show in the pixel checked at the end.
    std::memcpy(g_CfgSaveData.bytes + 1572, captionColour, 3);

    for (uint32_t mode : {0u, 1u}) {
        g_SaveDataMode = mode;
        SaveData_LoadSlotInfo(3, 12);
        EXPECT_STREQ(g_SlotCaptions[0][3], "第二章");
        EXPECT_STREQ(g_SlotCaptions[1][3], "夜");
        EXPECT_STREQ(g_SlotCaptions[2][3], "Play Time: 1:02");
        EXPECT_STREQ(g_SlotCaptions[3][3], "Date: 2026/01/02 03:04");
        EXPECT_EQ(g_SlotThumbSurface[3], 603u);
        EXPECT_EQ(g_SlotEnabled[3], 1u);
        EXPECT_EQ(g_SlotFilled[3], 1u);
        int32_t w = 0, h = 0;
        ASSERT_EQ(G2D_GetSurfaceSize(603, &w, &h), 0);
        EXPECT_EQ(w, 96);
        EXPECT_EQ(h, 72);
    }
    // The caption surface is cleared to the caption colour with alpha 0 before the lines; no
    // line reaches its bottom right corner.
    const uint32_t* bits = g_G2D->GetSurfaceBits(SURF_SLOT_CAPTION + 3);
    ASSERT_NE(bits, nullptr);
    // 40, 50, 60 are 0x28, 0x32, 0x3C, with the first byte highest and 0 as alpha. Index 19999 is
    // the last pixel of the 200 x 100 surface.
    EXPECT_EQ(bits[200 * 100 - 1], 0x0028323Cu);
}

TEST_F(SlotTest, DamagedSlotsShowAsEmptyAndAreForgotten)
{
    struct Row {
        const char* name;
        std::function<void(SAVE_IMAGE&)> damage;
    } rows[] = {
        {"missing", nullptr},
        {"short", [](SAVE_IMAGE& f) { f.bytes.pop_back(); }},
        {"long", [](SAVE_IMAGE& f) { f.bytes.push_back(0); }},
        {"magic",
         [](SAVE_IMAGE& f) {
             f.bytes[0] = 'q';
             // The header rows are sealed again so that the sum is right and only the changed
             // field can cause the refusal.
             f.Seal();
         }},
        {"system kind",
         [](SAVE_IMAGE& f) {
             f.SetU32(4, 0);
             f.Seal();
         }},
        {"format",
         [](SAVE_IMAGE& f) {
             f.SetU32(8, 30);
             f.Seal();
         }},
        {"newer",
         [](SAVE_IMAGE& f) {
             // 22701 and 22699 below lie on either side of 22700: a slot from an older version is
             // refused as well as one from a newer.
             f.SetU32(12, 22701);
             f.Seal();
         }},
        {"older",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22699);
             f.Seal();
         }},
        {"one byte in the captions", [](SAVE_IMAGE& f) { f.bytes[0x21] ^= 0x80; }},
        {"one byte in the thumbnail", [](SAVE_IMAGE& f) { f.bytes[SAVEW_GAME_THUMBNAIL + 100] ^= 1; }},
        {"thumbnail not a picture",
         [](SAVE_IMAGE& f) {
             // The sum is valid here, so the refusal has to come from reading the thumbnail
             // itself.
             std::memset(&f.bytes[SAVEW_GAME_THUMBNAIL], 0, SAVEW_GAME_THUMBNAIL_BYTES);
             f.Seal();
         }},
        {"thumbnail larger than its area",
         [](SAVE_IMAGE& f) {
             // Offset 22 is the height in a BMP header. 400 rows of 96 x 3 = 288 bytes need 115200
             // bytes, while the record has only 43254 from the thumbnail to the checksum.
             f.SetU32(SAVEW_GAME_THUMBNAIL + 22, 400);  // rows beyond the area
             f.Seal();
         }},
    };
    for (const Row& r : rows) {
        for (uint32_t mode : {0u, 1u}) {
            SCOPED_TRACE(std::string(r.name) + (mode ? " (load)" : " (save)"));
            std::filesystem::remove(folder.Host("game_002.sav"));
            // An empty function marks the row that writes no file at all.
            if (r.damage) {
                SAVE_IMAGE f = GoodSlot();
                r.damage(f);
                ASSERT_TRUE(folder.Write("game_002.sav", f.bytes));
            }
            g_SaveDataMode = mode;
            // The mark is set by hand, as if a scan had found the file before it was damaged or
            // removed; otherwise the loader would not try to read it.
            g_SaveSlotExists[1] = 1;
            g_SlotFilled[0] = 1;
            SaveData_LoadSlotInfo(0, 1);
            EXPECT_EQ(g_SaveSlotExists[1], 0u);
            EXPECT_EQ(g_SlotFilled[0], 0u);
            EXPECT_STREQ(g_SlotCaptions[0][0], mode ? "データなし" : "新規作成");
            for (int line = 1; line < 4; ++line) EXPECT_STREQ(g_SlotCaptions[line][0], "　");
            EXPECT_EQ(g_SlotThumbSurface[0], mode ? 635u : 634u);
            // An empty slot can still be chosen for saving, but there is nothing in it to load.
            EXPECT_EQ(g_SlotEnabled[0], mode ? 0u : 1u);
        }
    }
}

TEST_F(SlotTest, SlotNotFoundByTheScanIsNotRead)
{
    ASSERT_TRUE(folder.Write("game_001.sav", GoodSlot().bytes));
    // The file is good, so an empty result can only come from the cleared mark.
    g_SaveSlotExists[0] = 0;
    SaveData_LoadSlotInfo(0, 0);
    EXPECT_EQ(g_SlotFilled[0], 0u);
    EXPECT_STREQ(g_SlotCaptions[0][0], "新規作成");

    // Positions and slots outside their ranges change nothing.
    g_SaveSlotExists[0] = 1;
    // 7 is a value the loader does not store here, so a call that wrote either 0 or 1 would be
    // noticed.
    g_SlotFilled[0] = 7;
    // Positions run from 0 to 9 and slots from 0 to 99; each pair puts one of the two just
    // outside.
    for (auto [p, s] : {std::pair{10, 0}, {-1, 0}, {0, 100}, {0, -1}}) SaveData_LoadSlotInfo(p, s);
    EXPECT_EQ(g_SlotFilled[0], 7u);
    EXPECT_EQ(g_SaveSlotExists[0], 1u);
}
