// The theatre over frames: tabs, pages and locking from the seen flags, the viewer over every
// listed variant, an event entry handed to the game through REPLAY_STATE and the way back to
// the same page, a bad entry kind, the fades over the captured page, the completion drawn into
// the background, and the bounds of a hostile block.
#include <gtest/gtest.h>

#include "core/util/thread.h"
#include "graphics/g2d.h"
#include "platform/input.h"
#include "screens/replay.h"
#include "screens/theatre.h"
#include "tests/screens/gallery_fixture.h"

namespace {

const int32_t kFlag = 1024;

THEATRE_CONFIG Block()
{
    THEATRE_CONFIG c = {};
    Gallery_LayRows(c.buttons, THEATRE_ROW_COUNT);
    c.thumbBase = 700;
    c.tabCount[0] = 14;
    c.tabCount[1] = 3;
    std::memset(c.records, 0xFF, sizeof c.records);
    c.records[0][0] = 40;
    c.records[0][1] = 41;
    c.kind[1] = THEATRE_KIND_EVENT;
    c.records[1][0] = 77;
    c.kind[2] = 5;
    c.help = 1;
    c.music = 0xFFFFFFFFu;
    return c;
}

class TheatreTest : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        Register(MODE_THEATRE, Theatre_Init, Theatre_Main, Theatre_Uninit);
        g_Theatre = {0, 0, 0, 0, 0};
        Replay_SetState(-1, -1, -1);
        savedW = g_ScreenW;
        savedH = g_ScreenH;
        g_ScreenW = 800;
        g_ScreenH = 600;
    }
    void TearDown() override
    {
        std::memset(&g_CfgTheatre, 0, sizeof g_CfgTheatre);
        g_ScreenW = savedW;
        g_ScreenH = savedH;
        GalleryTest::TearDown();
    }
    int32_t savedW = 0, savedH = 0;
    void Use(const THEATRE_CONFIG& c)
    {
        ASSERT_EQ(Gallery_Parse(Theatre_LoadConfig, c), 0);
        rows = g_CfgTheatre.buttons;
    }
    void Decide(int32_t row)
    {
        Hover(row);
        Press(ACTION_DECIDE);
        Frame();
    }
};

TEST_F(TheatreTest, PagesViewerAndEventScenes)
{
    Use(Block());
    Gallery_SetFlags({kFlag + 0, kFlag + 1, kFlag + 2, kFlag + 13});
    fake.jobResults = {JOB_OK, JOB_OK};
    Enter(MODE_TITLE, MODE_THEATRE);
    Frame();
    ASSERT_EQ(manager.GetPhase(), THEATRE_PHASE_IN);
    // The fade blends the captured page over black; the capture has no thumbnails yet.
    EXPECT_TRUE(fake.Logged("fill:0:255"));
    const FakeBlit* fade = BlitOf(600);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->op, G2D_OP_BLEND_RGB);
    EXPECT_LT(fade->p0, 256);  // the first step from black
    EXPECT_GT(fade->p0, 256 - 2 * 256 / 15);
    EXPECT_FALSE(Blitted(615));
    RunTo(THEATRE_PHASE_PAGE);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{2, 18, 25, 26, 27, 37}));
    EXPECT_EQ(fake.CountSrc(615), 9);  // slots 3 to 11 locked

    // A picture entry: the viewer opens on variant 0, steps to 1, and closes after the last.
    fake.jobResults.push_back(JOB_OK);
    Decide(25);
    EXPECT_TRUE(fake.Logged("se:decide"));
    EXPECT_EQ(manager.GetPhase(), THEATRE_PHASE_PICTURE);
    EXPECT_EQ(RunTo(THEATRE_PHASE_VIEW), 16);
    EXPECT_EQ(Enabled(), std::vector<int32_t>{THEATRE_ROW_SCREEN});
    fake.jobResults.push_back(JOB_OK);
    Decide(THEATRE_ROW_SCREEN);
    EXPECT_TRUE(fake.Logged("se:select"));
    EXPECT_EQ(g_Theatre.variant, 1);
    RunTo(THEATRE_PHASE_VIEW);
    Press(ACTION_DECIDE);
    Frame();
    EXPECT_TRUE(fake.Logged("se:cancel"));
    EXPECT_EQ(manager.GetPhase(), THEATRE_PHASE_VIEW_OUT);
    EXPECT_EQ(RunTo(THEATRE_PHASE_PAGE), 15);
    EXPECT_EQ(g_Theatre.variant, 0);

    // An unknown kind plays the decide sound and does nothing else.
    Decide(27);
    EXPECT_TRUE(fake.Logged("se:decide"));
    EXPECT_EQ(manager.GetPhase(), THEATRE_PHASE_PAGE);

    // The second page, then the event scene on the first: handed to the game.
    fake.jobResults.push_back(JOB_OK);
    Decide(18);
    Frame();
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{2, 17, 26, 37}));  // entry 13 seen
    fake.jobResults.push_back(JOB_OK);
    Decide(17);
    Frame();
    Decide(26);
    EXPECT_EQ(g_ReplayState.scene, 1);
    EXPECT_EQ(g_ReplayState.entry, 77);
    EXPECT_EQ(g_ReplayState.returnMode, MODE_THEATRE);
    EXPECT_EQ(RunToMode(MODE_GAME), 15);
    EXPECT_TRUE(fake.Logged("release:667"));

    // Back from the scene: the state cleared, the same tab and page; cancel goes to the title.
    fake.jobResults.insert(fake.jobResults.end(), {JOB_OK, JOB_OK});
    Enter(MODE_GAME, MODE_THEATRE);
    EXPECT_EQ(g_ReplayState.scene, -1);
    RunTo(THEATRE_PHASE_PAGE);
    EXPECT_EQ(g_Theatre.tab, 0);
    EXPECT_EQ(g_Theatre.page, 0);
    Hover(-1);
    Press(ACTION_CANCEL);
    Frame();
    EXPECT_EQ(RunToMode(MODE_TITLE), 15);
}

TEST_F(TheatreTest, CompletionIsDrawnIntoTheBackgroundAtLoad)
{
    Use(Block());
    Gallery_SetFlagRange(kFlag, 17);  // every entry of both tabs seen
    fake.surfW[616] = 20;
    fake.surfH[616] = 300;
    fake.surfW[617] = 10;
    fake.surfH[617] = 30;
    EXPECT_EQ(Theatre_LoadJob(nullptr), static_cast<uint32_t>(JOB_OK));
    int digits = 0;
    for (const FakeBlit& b : fake.blits)
        if (b.src == 616) {
            EXPECT_EQ(b.dst, 614u);
            digits++;
        }
    EXPECT_EQ(digits, 3);  // 100 %
    EXPECT_TRUE(fake.Logged("create:600:800x600"));
}

TEST_F(TheatreTest, HostileCountsStayWithinTheEntries)
{
    THEATRE_CONFIG c = Block();
    c.tabCount[0] = 0xFFFFFFF0u;
    c.tabCount[1] = 9;
    c.buttons[THEATRE_ROW_SCREEN] = {3, 3, 3, 3};
    Use(c);
    EXPECT_EQ(g_CfgTheatre.tabCount[0], 512u);
    EXPECT_EQ(g_CfgTheatre.tabCount[1], 0u);
    EXPECT_EQ(g_CfgTheatre.buttons[THEATRE_ROW_SCREEN].w, g_ScreenW);
    g_Theatre.tab = 0;
    g_Theatre.page = 42;  // past every page: no entry
    for (int32_t s = 0; s < 12; s++) EXPECT_LT(Theatre_EntryOfSlot(s), 512);
}

}  // namespace
