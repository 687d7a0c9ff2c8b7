// The home menu over frames: which menu buttons are enabled and drawn from their targets, the
// hand-over to the chosen target or the title with its sound, and the targets a block may not
// name.
#include <gtest/gtest.h>

#include "core/util/thread.h"
#include "platform/input.h"
#include "screens/home.h"
#include "tests/screens/gallery_fixture.h"

namespace {

// Slots without a listed target stay 0 from the zeroed block, which leaves their buttons off. The
// list must fit the target array, since nothing here bounds i.
HOME_CONFIG Block(int32_t count, std::initializer_list<uint32_t> targets)
{
    HOME_CONFIG c = {};
    Gallery_LayRows(c.buttons, HOME_ROW_COUNT);
    c.menuCount = count;
    int i = 0;
    for (uint32_t t : targets) c.target[i++] = t;
    return c;
}

class HomeTest : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        Register(MODE_HOME, Home_Init, Home_Main, Home_Uninit);
    }
    // A failed parse returns from this helper alone, so the calling test would run on with the old
    // rows.
    void Use(const HOME_CONFIG& c)
    {
        ASSERT_EQ(Gallery_Parse(Home_LoadConfig, c), 0);
        rows = g_CfgHome.buttons;
    }
};

TEST_F(HomeTest, ButtonsFollowTheirTargetsAndLeadThere)
{
    const struct {
        uint32_t action;
        int32_t row;
        const char* sound;  // null: nothing happens
        int32_t next;
    } cases[] = {
        {ACTION_DECIDE, 0, "se:decide", MODE_REPLAY}, {ACTION_DECIDE, 2, "se:decide", MODE_ALBUM},
        {ACTION_DECIDE, 16, "se:cancel", MODE_TITLE}, {ACTION_CANCEL, -1, "se:cancel", MODE_TITLE},
        {ACTION_DECIDE, 1, nullptr, MODE_HOME},  // target 0: off
        {ACTION_DECIDE, 3, nullptr, MODE_HOME},  // past the button count
    };
    for (const auto& t : cases) {
        // Slot 1 has no target and slot 3 has a valid one past the count of 3, so each reason for
        // a button being off is tried alone. Row 16 leads to the title and needs no target.
        Use(Block(3, {MODE_REPLAY, 0, MODE_ALBUM, MODE_MUSIC}));
        // One fixture serves all the cases, so the job result and poll count are set again for
        // each.
        fake.jobResults = {JOB_OK};
        fake.polls = 0;
        Enter(MODE_TITLE, MODE_HOME);
        Frame();
        EXPECT_EQ(Enabled(), (std::vector<int32_t>{0, 2, 16}));
        // The fades draw no button hovered; disabled buttons are not drawn.
        Hover(0);
        Frame();
        // Row r is drawn from surface 601 + 2r, or the one after it when hovered: row 2 from 605,
        // row 16 from 633.
        EXPECT_TRUE(Blitted(601));
        EXPECT_FALSE(Blitted(602));
        EXPECT_FALSE(Blitted(603));
        EXPECT_FALSE(Blitted(607));
        EXPECT_TRUE(Blitted(605));
        EXPECT_TRUE(Blitted(633));
        RunTo(PHASE_MAIN);
        Frame();
        EXPECT_TRUE(Blitted(602));  // hovered in the main phase

        // The pointer gets a frame of its own before the press; row -1 takes it off row 0, hovered
        // above.
        Hover(t.row);
        Frame();
        Press(t.action);
        Frame();
        if (!t.sound) {
            EXPECT_EQ(manager.GetPhase(), PHASE_MAIN) << t.row;
            EXPECT_FALSE(fake.Logged("se:decide") || fake.Logged("se:cancel")) << t.row;
            continue;
        }
        EXPECT_TRUE(fake.Logged(t.sound)) << t.row;
        EXPECT_EQ(manager.GetPhase(), PHASE_OUT);
        EXPECT_EQ(RunToMode(t.next), 15) << t.row;
        EXPECT_TRUE(fake.Logged("release:634"));
    }
}

TEST_F(HomeTest, TargetsOnlyOverTheGameAndBadCountsAreRefusedAtLoad)
{
    // The load succeeds and corrects the values: 40 becomes 16, and a refused target becomes 0 in
    // its own slot, so later targets keep their rows.
    Use(Block(40, {MODE_REPLAY, MODE_MSGLOG, MODE_DLG, MODE_NAMEENTRY, MODE_CHAPTER, MODE_MAP, MODE_COUNT, 0xFFFFFFFFu,
                   MODE_TITLE, MODE_GAME, MODE_THEATRE, MODE_HOME, MODE_OPTION}));
    EXPECT_EQ(g_CfgHome.menuCount, 16);
    const uint32_t expect[16] = {MODE_REPLAY,  0,         0,           0, 0, 0, 0, 0, MODE_TITLE, MODE_GAME,
                                 MODE_THEATRE, MODE_HOME, MODE_OPTION, 0, 0, 0};
    for (int i = 0; i < 16; i++) EXPECT_EQ(g_CfgHome.target[i], expect[i]) << i;

    // Even a valid target in slot 0 stays off when the count is raised from -5 to 0.
    Use(Block(-5, {MODE_REPLAY}));
    EXPECT_EQ(g_CfgHome.menuCount, 0);
    fake.jobResults = {JOB_OK};
    Enter(MODE_TITLE, MODE_HOME);
    Frame();
    EXPECT_EQ(Enabled(), std::vector<int32_t>{16});
}

}  // namespace
