// The skeleton's phases over frames: the job's poll, the 15-frame fades, the main phase's
// input and help, the hand-over without a last draw, and the failed job's quit.
#include <gtest/gtest.h>

#include <cstring>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"
#include "tests/screens/skeleton_fakes.h"

namespace {

BUTTON_ENTRY g_Rows[2];
CSTEP_SEQ g_Seqs[2];
std::vector<std::string> g_Calls;
// -99 means that draw was not called. It has to differ from -1, which draw receives when no button
// is hovered.
int32_t g_LastDrawHover = -99;
int g_Handed = 0;
// Lets a captureless input handler reach the fixture's manager; set only for the test that pushes
// a dialog.
CMODE_MANAGER* g_ModeManagerForTest = nullptr;

// The fake worker never calls this; the results given to Start decide how the job ends.
uint32_t Job(void*) { return JOB_OK; }

// Builds a screen whose callbacks record that they ran, so a test can check which steps a frame
// took and in what order. A music entry of -1 means a screen without music.
SCREEN_DESC MakeDesc(int32_t music)
{
    SCREEN_DESC d = {};
    d.name = "test";
    d.buttons = g_Rows;
    d.buttonCount = 2;
    d.seqs = g_Seqs;
    d.seqCount = 2;
    d.helpX = 5;
    d.helpY = 7;
    d.job = Job;
    d.musicEntry = music;
    d.onLoaded = [] {
        g_ButtonSet.SetAllEnabled(1);
        g_Calls.push_back("loaded");
    };
    d.onInput = [](int32_t h) { g_Calls.push_back("input:" + std::to_string(h)); };
    // Shifts the hover by one to form the help id: no button gives 0, button 0 gives 1, button 1
    // gives 2.
    d.showHelp = [](int32_t h) { HelpBar_Show(h + 1, h < 0 ? "none" : "button"); };
    d.animate = [](float) { g_Calls.push_back("animate"); };
    d.draw = [](int32_t h) { g_LastDrawHover = h; };
    d.handOver = [] { g_Handed++; };
    return d;
}

// Global because the mode functions below receive no descriptor. They read it on each call, so a
// test can swap a callback between frames.
SCREEN_DESC g_Desc;

int Init(CMODE_MANAGER* m, int32_t) { return Screen_Init(g_Desc, m, nullptr); }
int Main(CMODE_MANAGER* m, int32_t) { return Screen_Main(g_Desc, m); }
// Releases three surfaces counted from SURF_MODE.
int Uninit(CMODE_MANAGER*, int32_t) { return Screen_Uninit(g_Desc, SURF_MODE, 3); }

class SkeletonFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.Install();
        std::memset(g_Rows, 0, sizeof g_Rows);
        g_Rows[0] = {100, 100, 50, 20, 1};
        g_Rows[1] = {100, 200, 50, 20, 1};
        g_Calls.clear();
        g_Handed = 0;
        g_CfgSystem.flags = CFG_HELPBAR;
        const uint32_t bar[6] = {10, 500, 300, 40, 8, 4};
        std::memcpy(g_HelpBarConfig, bar, sizeof bar);
        HelpBar_Create();
        manager.Register(MODE_HOME, Init, Main, Uninit);
    }
    // The services point at the fake and the button set at g_Rows, so both are detached before the
    // fixture goes and the next test begins.
    void TearDown() override
    {
        Screen_ResetServices();
        g_CfgSystem.flags = 0;
        g_ButtonSet.SetEntries(nullptr, 0);
    }
    // The descriptor and the job results must be in place before the mode change, which runs Init
    // at once. The jobs are used one per poll.
    void Start(int32_t music, std::vector<uint32_t> jobs)
    {
        g_Desc = MakeDesc(music);
        fake.jobResults = jobs;
        manager.ChangeNow(MODE_HOME);
    }
    // One frame; the fade level blended over the screen, -1 when no fade was drawn.
    int32_t Frame()
    {
        // Records are cleared before the frame, so what a test reads afterwards belongs to this
        // frame alone.
        fake.NewFrame();
        g_Calls.clear();
        g_LastDrawHover = -99;
        manager.FrameMove();
        // The fade is recognised by its source surface and blend operation together; p0 carries
        // the level.
        for (const FakeBlit& b : fake.blits)
            if (b.src == SURF_MODE_FADE && b.op == G2D_OP_BLEND_RGB) return b.p0;
        return -1;
    }
    FakeScreen fake;
    CMODE_MANAGER manager{MODE_SLOTS};
};

TEST_F(SkeletonFlow, InitDisablesButtonsPlacesHelpAndStartsTheJob)
{
    // Made visible beforehand, so that the check below proves that Init hides the bar.
    g_HelpBar.visible = 1;
    Start(-1, {});
    EXPECT_EQ(manager.GetPhase(), PHASE_LOAD);
    EXPECT_EQ(fake.started, 1);
    EXPECT_TRUE(fake.Logged("clearStamps"));
    EXPECT_TRUE(fake.Logged("loading:begin"));
    // The rows were set up enabled, so a 0 here comes from Init. They stay off until onLoaded
    // enables them.
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(1), 0);
    EXPECT_EQ(g_HelpBar.offsetX, 5);
    EXPECT_EQ(g_HelpBar.offsetY, 7);
    EXPECT_EQ(g_HelpBar.visible, 0u);
    EXPECT_EQ(g_HelpBar.shownId, -1);
}

TEST_F(SkeletonFlow, LoadFadeInMainFadeOutHandOver)
{
    // Two busy polls give two loading frames; the third poll ends the job.
    Start(42, {JOB_BUSY, JOB_BUSY, JOB_OK});
    fake.mouseX = 110;
    fake.mouseY = 110;  // over button 0 throughout

    // Two busy frames draw only the loading indicator; no input reaches the screen.
    fake.pressed = 1u << ACTION_DECIDE;
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Frame(), -1);
        EXPECT_EQ(manager.GetPhase(), PHASE_LOAD);
        EXPECT_TRUE(fake.Logged("loading:draw"));
        EXPECT_EQ(g_LastDrawHover, -99);
        EXPECT_TRUE(g_Calls.empty());
    }
    // The job is done: loaded step, music, and the first fade frame drawn in the same frame.
    int32_t level = Frame();
    EXPECT_EQ(manager.GetPhase(), PHASE_IN);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(fake.Logged("music:42"));
    // Integer division makes the first step 17, not 17.07.
    EXPECT_EQ(level, 256 / 15);
    EXPECT_EQ(g_LastDrawHover, -1);  // fades draw without hover
    // The fade rises to 256 over 15 frames; no input meanwhile; then the main phase.
    int frames = 1;
    // The limit of 30 frames ends the loop if the phase never changes, so a stuck fade fails the
    // checks instead of hanging.
    while (manager.GetPhase() == PHASE_IN && frames < 30) {
        const int32_t next = Frame();
        // The frame that leaves the phase is counted but its level is not compared, as it is no
        // longer part of the rise.
        if (manager.GetPhase() == PHASE_IN) {
            EXPECT_GE(next, level);
            level = next;
            EXPECT_TRUE(g_Calls.empty());
        }
        frames++;
    }
    EXPECT_EQ(level, 256);
    EXPECT_EQ(frames, 16);  // 15 fade frames, the end reported on the next
    EXPECT_EQ(manager.GetPhase(), PHASE_MAIN);

    // Main: input and help with the hovered button, animations, the bar drawn.
    fake.pressed = 0;
    // The main phase blends no fade, hence -1.
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"input:0", "animate"}));
    EXPECT_EQ(g_LastDrawHover, 0);
    // Button 0 is hovered, and showHelp adds one to it.
    EXPECT_EQ(g_HelpBar.shownId, 1);
    EXPECT_EQ(fake.CountSrc(SURF_HELP_TEXT), 1);

    // Inactive window: the screen animates and draws but takes no input.
    fake.active = 0;
    Frame();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"animate"});
    EXPECT_EQ(g_LastDrawHover, 0);
    fake.active = 1;

    // The way out: music fades, 15 frames of fade to black, hand-over without the last draw.
    fake.NewFrame();
    // Called between frames, after the log was cleared, so the music fade found in the log comes
    // from this call.
    Screen_BeginOut(g_Desc, &manager);
    EXPECT_TRUE(fake.Logged("musicfade:15"));
    EXPECT_EQ(manager.GetPhase(), PHASE_OUT);
    // Starts at full level, so that even the first frame of the way out has to be darker.
    level = 256;
    frames = 0;
    while (g_Handed == 0 && frames < 30) {
        const int32_t next = Frame();
        frames++;
        if (g_Handed == 0) {
            // Strictly less, so the picture must darken on each frame, whereas the fade in may
            // repeat a level.
            EXPECT_LT(next, level);
            level = next;
            EXPECT_TRUE(g_Calls.empty());
        } else {
            // The frame that hands over draws nothing at all: no fade, no blit and no call to
            // draw.
            EXPECT_EQ(next, -1);
            EXPECT_TRUE(fake.blits.empty());
            EXPECT_EQ(g_LastDrawHover, -99);
        }
    }
    EXPECT_EQ(level, 0);
    // Fifteen frames bring the level down to 0, and the hand-over happens on the sixteenth.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(g_Handed, 1);

    fake.NewFrame();
    // Called by hand, because handOver here only counts and leaves the mode in place. The music
    // release is expected last, after the three surfaces.
    Uninit(&manager, MODE_HOME);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"release:600", "release:601", "release:602", "music:release"}));
}

TEST_F(SkeletonFlow, WithoutMusicNothingIsLoadedFadedOrReleased)
{
    Start(-1, {JOB_OK});
    Frame();
    // rfind with start 0 matches at the beginning only, so this rejects start, fade and release
    // entries alike.
    for (const std::string& s : fake.log) EXPECT_EQ(s.rfind("music", 0), std::string::npos) << s;
    fake.NewFrame();
    Screen_BeginOut(g_Desc, &manager);
    Uninit(&manager, MODE_HOME);
    for (const std::string& s : fake.log) EXPECT_EQ(s.rfind("music", 0), std::string::npos) << s;
}

// The first poll is busy and must not ask for a quit; the second fails and must. The screen stays
// in its loading phase, and even the loading indicator is left out of the failing frame.
TEST_F(SkeletonFlow, FailedJobRequestsQuitOneAndDrawsNothing)
{
    Start(3, {JOB_BUSY, JOB_FAILED});
    Frame();
    EXPECT_EQ(manager.IsQuitRequested(), 0u);
    Frame();
    EXPECT_NE(manager.IsQuitRequested(), 0u);
    EXPECT_EQ(manager.GetQuitCode(), 1u);
    EXPECT_TRUE(fake.blits.empty());
    EXPECT_FALSE(fake.Logged("loading:draw"));
    EXPECT_FALSE(fake.Logged("music:3"));
    EXPECT_EQ(manager.GetPhase(), PHASE_LOAD);
}

TEST_F(SkeletonFlow, AJobThatCannotStartCountsAsFailed)
{
    // The worker refuses the job (none is running for it): the first poll fails the screen.
    g_ScreenServices.workerStart = [](THREAD_JOB, void*) { return 1; };
    // With an empty list the fake's poll would answer JOB_BUSY for ever, so the failure seen here
    // can only come from the refused start.
    Start(3, {});
    Frame();
    EXPECT_NE(manager.IsQuitRequested(), 0u);
    EXPECT_EQ(manager.GetQuitCode(), 1u);
    EXPECT_EQ(manager.GetPhase(), PHASE_LOAD);
    EXPECT_FALSE(fake.Logged("music:3"));
}

TEST_F(SkeletonFlow, PointerOffButtonsShowsTheNoButtonHelpText)
{
    Start(-1, {JOB_OK});
    while (manager.GetPhase() != PHASE_MAIN) Frame();
    // The point 110,210 lies in button 1, which covers 50 by 20 from 100,200. Moving x to 0 then
    // leaves both buttons.
    fake.mouseX = 110;
    fake.mouseY = 210;
    Frame();
    EXPECT_EQ(g_HelpBar.shownId, 2);
    fake.mouseX = 0;
    Frame();
    EXPECT_EQ(g_Calls.front(), "input:-1");
    EXPECT_EQ(g_HelpBar.shownId, 0);
}

TEST_F(SkeletonFlow, ADialogPushedByTheInputHandlerEndsTheScreensFrame)
{
    // The dialog's functions do nothing, so its phase stays at 0 and whatever the frame draws or
    // logs comes from the screen below.
    manager.Register(
        MODE_DLG, [](CMODE_MANAGER*, int32_t) { return 0; }, [](CMODE_MANAGER*, int32_t) { return 0; },
        [](CMODE_MANAGER*, int32_t) { return 0; });
    Start(-1, {JOB_OK});
    while (manager.GetPhase() != PHASE_MAIN) Frame();
    // Swapped in only once the main phase is reached; the next frame reads the new handler from
    // g_Desc.
    g_Desc.onInput = [](int32_t) { g_ModeManagerForTest->Push(MODE_DLG); };
    g_ModeManagerForTest = &manager;
    Frame();
    EXPECT_EQ(manager.GetMode(), MODE_DLG);
    // The push leaves the covered screen's own phase as it was, so it can go on from there.
    EXPECT_EQ(manager.GetPhaseOf(MODE_HOME), static_cast<uint32_t>(PHASE_MAIN));
    EXPECT_EQ(manager.GetPhaseOf(MODE_DLG), 0u);
    // The handler ran before the drawing step, and the screen must notice the mode change and skip
    // that step.
    EXPECT_EQ(g_LastDrawHover, -99);
    EXPECT_TRUE(fake.blits.empty());
    EXPECT_FALSE(fake.Logged("loading:draw"));  // the dialog's phase 0 is not the screen's
    g_ModeManagerForTest = nullptr;
}

// Moving from no button or from another button to a button plays the sound. Staying on the same
// one or leaving the buttons is silent.
TEST(SkeletonCursorSound, OnlyOnAChangeToAButton)
{
    FakeScreen fake;
    fake.Install();
    const struct {
        int32_t hovered, previous;
        bool plays;
    } cases[] = {
        {0, -1, true}, {1, 0, true}, {1, 1, false}, {-1, 0, false}, {-1, -1, false},
    };
    for (const auto& c : cases) {
        fake.NewFrame();
        Screen_CursorSound(c.hovered, c.previous);
        EXPECT_EQ(fake.Logged("se:cursor"), c.plays) << c.hovered << " " << c.previous;
    }
    // The fake is local to this test, so the services must stop pointing at it before it goes out
    // of scope.
    Screen_ResetServices();
}

}  // namespace
