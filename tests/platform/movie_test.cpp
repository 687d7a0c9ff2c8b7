// The movie player's state machine over a recording fake of the DirectShow graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/movie.h"
#include "tests/platform/movie_fake.h"

namespace {

using movie_test::FakeGraph;

// Drives the player through opening, toggling, polling and closing, and checks both the state it
// reports and the exact calls that reach the fake graph. The fixture keeps its own pointer to the
// graph given to the player, so tests can queue events or force a build failure from outside.
// Member order matters: graph must exist before player is built from it, and log is destroyed
// after player, so calls logged during teardown still have a target. The last test covers the
// CMOVIE front, which picks its behaviour by kind.
struct MovieTest : ::testing::Test {
    std::vector<std::string> log;
    FakeGraph* graph = new FakeGraph(&log);
    CMOVIE_DSHOW player{graph};
    int window = 0;  // stands for the game window

    // Clears the log after a successful open, so a test that starts here sees only the calls it
    // causes itself.
    void OpenOk()
    {
        ASSERT_EQ(player.Open(&window, "base\\op.avi"), 0);
        log.clear();
    }
};

TEST(MovieVolume, LevelsInHundredthsOfADecibel)
{
    struct Case {
        int32_t volume, master, level;
    };
    // The two percentages multiply to a whole percent, and each percent below 100 costs 40 units:
    // 50 x 50 gives 25, and (25 - 100) * 40 = -3000. A product of zero or less does not follow
    // that line, which would end at -4000, but drops to -10000.
    const Case
        cases[] =
            {
                {100, 100, 0},    {50, 100, -2000},   {40, 100, -2400}, {10, 100, -3600},
                {1, 100, -3960},  {0, 100, -10000},   {50, 50, -3000},  {100, 50, -2000},
                {100, 0, -10000}, {-20, 100, -10000}, {99, 99, -80},  // 98.01 truncates to 98
                {3, 33, -10000},                                      // 0.99 truncates to 0
            };
    for (const Case& c : cases)
        EXPECT_EQ(Movie_VolumeLevel(c.volume, c.master), c.level) << c.volume << " x " << c.master;
    // Outside values do not overflow the product.
    EXPECT_EQ(Movie_VolumeLevel(INT32_MIN, INT32_MAX), -10000);
}

TEST_F(MovieTest, OpenBuildsAndAttachesTheHiddenWindow)
{
    EXPECT_EQ(player.Open(&window, "base\\op.avi"), 0);
    // Release comes first even on a fresh player, because an open begins by closing whatever was
    // there. The window is attached only after the build has succeeded.
    EXPECT_EQ(log, (std::vector<std::string>{"release", "repaint", "build base\\op.avi", "attach"}));
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(player.GetOwner(), &window);
    EXPECT_EQ(player.IsActive(), 0);  // open but not started
}

TEST_F(MovieTest, FailedOpenLeavesThePlayerClosed)
{
    graph->buildResult = 1;
    EXPECT_EQ(player.Open(&window, "base\\missing.avi"), 1);
    // A failed build is followed by another release, so nothing half-built stays behind, and the
    // owner is reset too.
    EXPECT_EQ(log.back(), "release");
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(player.GetOwner(), nullptr);
    EXPECT_EQ(player.Open(&window, nullptr), 1);
}

TEST_F(MovieTest, OpenOverAnOpenMovieStopsAndReleasesTheFirst)
{
    OpenOk();
    player.TogglePlay(0);
    log.clear();
    ASSERT_EQ(player.Open(&window, "base\\ed.avi"), 0);
    // The stop appears here because the first movie was playing; an open on an idle player logs
    // the same sequence without it.
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "release", "repaint", "build base\\ed.avi", "attach"}));
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
}

TEST_F(MovieTest, TogglePlayWalksStoppedPlayingPaused)
{
    OpenOk();
    player.TogglePlay(1);
    EXPECT_EQ(player.GetState(), MOVIE_PLAYING | MOVIE_LOOP);
    EXPECT_EQ(player.IsActive(), 1);
    player.TogglePlay(0);  // the loop bit survives a pause
    EXPECT_EQ(player.GetState(), MOVIE_PAUSED | MOVIE_LOOP);
    EXPECT_EQ(player.IsActive(), 1);
    player.TogglePlay(0);
    EXPECT_EQ(player.GetState(), MOVIE_PLAYING | MOVIE_LOOP);
    // The start from stopped raises the owner with focus, while the resume after the pause raises
    // it without.
    EXPECT_EQ(log, (std::vector<std::string>{"raise+focus", "run", "pause", "raise", "run"}));

    // From stopped, loop 0 clears a loop bit left from before.
    player.Rewind();
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    player.TogglePlay(0);
    EXPECT_EQ(player.GetState(), MOVIE_PLAYING);
}

TEST_F(MovieTest, RewindCuesTheFirstFrameOnlyWhenNotStopped)
{
    OpenOk();
    player.Rewind();
    EXPECT_TRUE(log.empty());
    player.TogglePlay(0);
    player.TogglePlay(0);  // paused
    log.clear();
    player.Rewind();
    // The closing pause leaves the graph halted at the start position. The player still reports
    // stopped, not paused, which is why IsActive gives 0 afterwards.
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "seek0", "pause"}));
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(player.IsActive(), 0);
}

TEST_F(MovieTest, PollReportsCompletion)
{
    OpenOk();
    player.TogglePlay(0);
    EXPECT_EQ(player.Poll(), 1);  // nothing pending
    // Neither code is a completion, so both polls return 1. The first takes 3 and leaves 13
    // queued, the second takes 13.
    graph->events = {3, 13};      // other events go on
    EXPECT_EQ(player.Poll(), 1);
    EXPECT_EQ(graph->events.size(), 1u);  // one event per poll
    EXPECT_EQ(player.Poll(), 1);
    // With two completions queued, one poll returns 0 and leaves the second in place. Completion
    // alone changes no state, so a caller that ignores the 0 keeps a player that still says it is
    // playing.
    graph->events = {MOVIE_EVENT_COMPLETE, MOVIE_EVENT_COMPLETE};
    EXPECT_EQ(player.Poll(), 0);
    EXPECT_EQ(graph->events.size(), 1u);
    EXPECT_EQ(player.GetState(), MOVIE_PLAYING);  // the caller closes it
}

TEST_F(MovieTest, LoopingMovieStartsAgainOnCompletion)
{
    OpenOk();
    player.TogglePlay(1);
    log.clear();
    graph->events = {MOVIE_EVENT_COMPLETE};
    EXPECT_EQ(player.Poll(), 1);
    // A loop is a full rewind followed by a fresh start, hence the focus raise again. Poll returns
    // 1, so the caller never learns that the end was reached.
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "seek0", "pause", "raise+focus", "run"}));
    EXPECT_EQ(player.GetState(), MOVIE_PLAYING | MOVIE_LOOP);
    EXPECT_EQ(player.IsActive(), 1);
}

TEST_F(MovieTest, CloseStopsOnlyARunningGraph)
{
    player.Close();  // never opened
    EXPECT_EQ(log, (std::vector<std::string>{"release"}));
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);

    // Two toggles leave the movie paused, and a paused graph still has to be stopped before its
    // release.
    OpenOk();
    player.TogglePlay(0);
    player.TogglePlay(0);
    log.clear();
    player.Close();
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "release"}));
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(player.GetOwner(), nullptr);
    EXPECT_EQ(player.IsActive(), 0);
}

TEST_F(MovieTest, SetRectAndVolumeReachTheGraph)
{
    OpenOk();
    player.SetRect(16, 8, 1280, 720);
    EXPECT_EQ(log, (std::vector<std::string>{"rect 16,8,1280,720"}));
    player.SetVolume(50, 100);
    EXPECT_EQ(graph->volume, -2000);
    player.SetVolume(0, 100);
    EXPECT_EQ(graph->volume, -10000);
}

TEST(Movie, FrontForwardsOnlyForTheDirectShowKind)
{
    std::vector<std::string> log;
    int window = 0;
    {
        // The inner scope makes the destructor run before the log is compared, and log is declared
        // outside it so that it is still alive then.
        CMOVIE movie(MOVIE_KIND_DSHOW, new FakeGraph(&log));
        EXPECT_EQ(movie.Open(&window, "a.avi"), 0);
        movie.TogglePlay(0);
        EXPECT_EQ(movie.IsActive(), 1);
        EXPECT_EQ(movie.Poll(), 1);
        log.clear();
    }
    // The destructor closes the playing movie.
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "release"}));

    for (uint32_t kind : {1u, 7u}) {
        log.clear();
        CMOVIE movie(kind, new FakeGraph(&log));
        // Neither kind reaches the graph, but the results differ: MOVIE_KIND_NONE reports a
        // successful open, an unknown kind a failure. Poll gives 0 for both, the same answer as a
        // finished movie.
        EXPECT_EQ(movie.Open(&window, "a.avi"), kind == MOVIE_KIND_NONE ? 0 : 1) << kind;
        movie.TogglePlay(0);
        movie.SetRect(0, 0, 1, 1);
        movie.SetVolume(100, 100);
        EXPECT_EQ(movie.IsActive(), 0);
        EXPECT_EQ(movie.Poll(), 0);
        EXPECT_TRUE(log.empty()) << kind;
    }
}

}  // namespace
