// The album: the record of shown pictures in the picture flags, the bounds that keep those
// flags inside their range with hostile blocks, and the page and viewer over frames (locking by
// any seen variant, the viewer's steps through the seen variants, the scroll of a large
// picture, the way back).
#include <gtest/gtest.h>

#include "core/util/thread.h"
#include "graphics/g2d.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/album.h"
#include "tests/screens/gallery_fixture.h"

namespace {

const int32_t kFlag = 1024;

ALBUM_CONFIG Block()
{
    ALBUM_CONFIG c = {};
    c.enabled = 1;
    Gallery_LayRows(c.buttons, ALBUM_ROW_COUNT);
    c.thumbBase = 500;
    c.backBase = 0xFFFFFFFFu;
    c.perPage = 2;
    c.charRows[0] = 3;
    c.music = 0xFFFFFFFFu;
    c.rowCount = 3;
    std::memset(c.pictures, 0xFF, sizeof c.pictures);
    const uint16_t rows[3][3] = {{10, 11, 12}, {20, 0xFFFF, 0}, {10, 0xFFFF, 0}};
    const uint8_t counts[3] = {3, 1, 1};
    for (int r = 0; r < 3; r++) {
        for (int v = 0; v < counts[r]; v++) c.pictures[r][v] = rows[r][v];
        c.variants[r] = counts[r];
    }
    return c;
}

class AlbumTest : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        Register(MODE_ALBUM, Album_Init, Album_Main, Album_Uninit);
        g_Album = {MODE_TITLE, 0, 0, 0, 0, 0, 0, 0};
        savedW = g_ScreenW;
        savedH = g_ScreenH;
        g_ScreenW = 800;
        g_ScreenH = 600;
    }
    void TearDown() override
    {
        std::memset(&g_CfgAlbum, 0, sizeof g_CfgAlbum);
        g_ScreenW = savedW;
        g_ScreenH = savedH;
        GalleryTest::TearDown();
    }
    int32_t savedW = 0, savedH = 0;
    void Use(const ALBUM_CONFIG& c)
    {
        ASSERT_EQ(Gallery_Parse(Album_LoadConfig, c), 0);
        rows = g_CfgAlbum.buttons;
    }
    void Decide(int32_t row)
    {
        Hover(row);
        Press(ACTION_DECIDE);
        Frame();
    }
};

TEST_F(AlbumTest, ShownPicturesSetTheirFlagOnce)
{
    const struct {
        int32_t fid;
        uint32_t enabled;
        int32_t flag;
    } cases[] = {
        {10, 1, kFlag + 0},  // the first row that holds it, not row 2
        {11, 1, kFlag + 1}, {12, 1, kFlag + 2}, {20, 1, kFlag + 3}, {99, 1, -1},
        {-1, 1, -1},        {0xFFFF, 1, -1},    {0, 1, -1},  // 0 sits past row 1's count
        {11, 0, -1},                                         // the album switched off records nothing
    };
    for (const auto& t : cases) {
        ALBUM_CONFIG c = Block();
        c.enabled = t.enabled;
        Use(c);
        Gallery_SetFlags({});
        Album_SetCgFlag(t.fid);
        std::vector<int32_t> set;
        for (int32_t f = 0; f < 2048; f++)
            if (SysFlag_Get(f)) set.push_back(f);
        EXPECT_EQ(set, t.flag == -1 ? std::vector<int32_t>{} : std::vector<int32_t>{t.flag}) << t.fid;
    }
}

TEST_F(AlbumTest, HostileBlocksKeepThePictureFlagsInTheirRange)
{
    const struct {
        const char* what;
        void (*edit)(ALBUM_CONFIG&);
        void (*check)(const ALBUM_CONFIG&);
    } cases[] = {
        {"rows past the table",
         [](ALBUM_CONFIG& c) {
             c.rowCount = 99999;
             std::memset(c.variants, 0xFF, 512);
         },
         [](const ALBUM_CONFIG& c) {
             EXPECT_EQ(c.rowCount, 512);
             EXPECT_EQ(c.variants[15], 32);  // 16 rows of 32 fill the 512 flags
             EXPECT_EQ(c.variants[16], 0);
             EXPECT_EQ(Album_FlagOf(15, 31), 1535);
             EXPECT_EQ(Album_FlagOf(16, 0), -1);
         }},
        {"negative rows", [](ALBUM_CONFIG& c) { c.rowCount = -4; },
         [](const ALBUM_CONFIG& c) {
             EXPECT_EQ(c.rowCount, 0);
             EXPECT_EQ(Album_FlagOf(0, 0), -1);
         }},
        {"variants past a row", [](ALBUM_CONFIG& c) { c.variants[0] = 200; },
         [](const ALBUM_CONFIG& c) {
             EXPECT_EQ(c.variants[0], 32);
             EXPECT_EQ(Album_FlagOf(1, 0), kFlag + 32);
         }},
        {"counted rows past the table",
         [](ALBUM_CONFIG& c) {
             c.charRows[0] = 600;
             c.charRows[1] = 5;
         },
         [](const ALBUM_CONFIG& c) {
             EXPECT_EQ(c.charRows[0], 3u);
             EXPECT_EQ(c.charRows[1], 0u);
         }},
        {"thumbnails a page", [](ALBUM_CONFIG& c) { c.perPage = 0; },
         [](const ALBUM_CONFIG& c) { EXPECT_EQ(c.perPage, 1u); }},
        {"thumbnails a page", [](ALBUM_CONFIG& c) { c.perPage = 21; },
         [](const ALBUM_CONFIG& c) { EXPECT_EQ(c.perPage, 20u); }},
        {"voices", [](ALBUM_CONFIG& c) { c.voiceCount = 0xFFFFFFFFu; },
         [](const ALBUM_CONFIG& c) { EXPECT_EQ(c.voiceCount, 8u); }},
        {"the whole screen",
         [](ALBUM_CONFIG& c) {
             c.buttons[ALBUM_ROW_SCREEN] = {5, 5, 1, 1};
         },
         [](const ALBUM_CONFIG& c) {
             const BUTTON_ENTRY& r = c.buttons[ALBUM_ROW_SCREEN];
             EXPECT_EQ(r.x, 0);
             EXPECT_EQ(r.y, 0);
             EXPECT_EQ(r.w, 800);
             EXPECT_EQ(r.h, 600);
         }},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        ALBUM_CONFIG c = Block();
        t.edit(c);
        Use(c);
        t.check(g_CfgAlbum);
    }

    // Every picture of the largest table records a flag below the replay flags.
    ALBUM_CONFIG c = Block();
    c.rowCount = 512;
    for (int r = 0; r < 512; r++) {
        c.variants[r] = 32;
        for (int v = 0; v < 32; v++) c.pictures[r][v] = static_cast<uint16_t>(r * 32 + v);
    }
    Use(c);
    Gallery_SetFlags({});
    for (int32_t fid = 0; fid < 512 * 32; fid += 7) Album_SetCgFlag(fid);
    for (int32_t f = 1536; f < 2048; f++) ASSERT_EQ(SysFlag_Get(f), 0) << f;
}

TEST_F(AlbumTest, PageAndViewerOverFrames)
{
    // Row 0: variants 1 and 2 seen (not 0); row 1 locked; row 2 on the second page, seen.
    Use(Block());
    Gallery_SetFlags({kFlag + 1, kFlag + 2, kFlag + 4});
    fake.jobResults = {JOB_OK, JOB_OK};
    Enter(MODE_HOME, MODE_ALBUM);
    Frame();
    EXPECT_EQ(manager.GetPhase(), ALBUM_PHASE_PAGE_IN);
    RunTo(ALBUM_PHASE_PAGE);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{18, 25, 49}));
    EXPECT_EQ(fake.CountSrc(624), 1);  // row 1's locked thumbnail
    EXPECT_TRUE(Blitted(602));

    // The thumbnail opens on variant 0 into the other buffer; its picture grows from the slot.
    fake.surfW[601] = 1600;
    fake.surfH[601] = 400;
    fake.jobResults.push_back(JOB_OK);
    Decide(25);
    EXPECT_TRUE(fake.Logged("se:decide"));
    EXPECT_EQ(manager.GetPhase(), ALBUM_PHASE_PICTURE);
    Frame();
    EXPECT_EQ(manager.GetPhase(), ALBUM_PHASE_VIEW_IN);
    EXPECT_EQ(g_Album.buffer, 1);
    const FakeBlit* grow = BlitOf(601);
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->op, G2D_OP_STRETCH);
    EXPECT_EQ(RunTo(ALBUM_PHASE_VIEW), 15);
    EXPECT_EQ(Enabled(), std::vector<int32_t>{ALBUM_ROW_SCREEN});

    // A picture wider than the screen scrolls with the pointer; one no taller stays at row 0.
    fake.mouseX = 400;
    fake.mouseY = 300;
    Frame();
    const FakeBlit* shown = BlitOf(601);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->op, G2D_OP_COPY | G2D_OP_CLIP);
    EXPECT_EQ(shown->sx, 400);
    EXPECT_EQ(shown->w, 800);
    EXPECT_EQ(shown->sy, 0);
    EXPECT_EQ(shown->h, 400);

    // Deciding steps through the seen variants 1 and 2, cross-fading; after the last it closes.
    const struct {
        int32_t variant;
        uint32_t buffer;
    } steps[] = {{1, 0}, {2, 1}};
    for (const auto& s : steps) {
        fake.jobResults.push_back(JOB_OK);
        Press(ACTION_DECIDE);
        Frame();
        EXPECT_TRUE(fake.Logged("se:select"));
        EXPECT_EQ(g_Album.variant, s.variant);
        Frame();
        EXPECT_EQ(manager.GetPhase(), ALBUM_PHASE_VIEW_IN);
        const FakeBlit* blend = BlitOf(600 + s.buffer);
        ASSERT_NE(blend, nullptr);
        EXPECT_EQ(blend->op, G2D_OP_BLEND_RGB | G2D_OP_CLIP);
        RunTo(ALBUM_PHASE_VIEW);
    }
    Press(ACTION_DECIDE);
    Frame();
    EXPECT_TRUE(fake.Logged("se:cancel"));
    EXPECT_EQ(manager.GetPhase(), ALBUM_PHASE_VIEW_OUT);
    EXPECT_EQ(g_Album.variant, 0);
    EXPECT_EQ(RunTo(ALBUM_PHASE_PAGE), 15);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{18, 25, 49}));

    // The second page holds row 2 alone; cancel leaves to the remembered mode.
    fake.jobResults.push_back(JOB_OK);
    Decide(18);
    Frame();
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{17, 25, 49}));
    EXPECT_EQ(Album_RowOfSlot(0), 2);
    EXPECT_EQ(Album_RowOfSlot(1), -1);
    Hover(-1);
    Press(ACTION_CANCEL);
    Frame();
    EXPECT_EQ(RunToMode(MODE_HOME), 15);
    EXPECT_TRUE(fake.Logged("release:683"));

    // Back again: the same character and page.
    fake.jobResults.insert(fake.jobResults.end(), {JOB_OK, JOB_OK});
    Enter(MODE_TITLE, MODE_ALBUM);
    RunTo(ALBUM_PHASE_PAGE);
    EXPECT_EQ(g_Album.page, 1);
}

}  // namespace
