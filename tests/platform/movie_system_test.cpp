// The movie player's place in the engine: activation pauses and resumes only an open movie,
// the frame ends before presenting while it plays, the stop closes it and restarts the frame
// timer, the shutdown deletes it once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/env.h"
#include "core/frametimer.h"
#include "app/system.h"
#include "app/system_movie.h"
#include "platform/movie.h"
#include "tests/platform/movie_fake.h"

namespace {

using movie_test::FakeGraph;

int s_clockReads = 0;
uint32_t CountingNow()
{
    s_clockReads++;
    return 1000;
}
void NoPeriod() {}
const FRAME_CLOCK kClock = {CountingNow, NoPeriod, NoPeriod};

struct MovieSystemTest : ::testing::Test {
    std::vector<std::string> log;
    CFRAME_TIMER* savedTimer = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(g_Movie, nullptr);
        g_Movie = new CMOVIE(MOVIE_KIND_DSHOW, new FakeGraph(&log));
        savedTimer = g_FrameTimer;
        g_FrameTimer = new CFRAME_TIMER(60.0f, 15.0f, &kClock);
    }
    void TearDown() override
    {
        System_ReleaseMovie();
        delete g_FrameTimer;
        g_FrameTimer = savedTimer;
    }
    void Play()
    {
        int window = 0;
        ASSERT_EQ(g_Movie->Open(&window, "base\\op.avi"), 0);
        g_Movie->TogglePlay(0);
        log.clear();
    }
};

TEST_F(MovieSystemTest, ActivationTogglesOnlyAnOpenMovie)
{
    System_ActivateMovie(0);  // nothing open: nothing runs or pauses
    System_ActivateMovie(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(System_MovieActive(), 0);

    Play();
    EXPECT_EQ(System_MovieActive(), 1);
    System_ActivateMovie(0);
    System_ActivateMovie(1);
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "raise", "run"}));
    EXPECT_EQ(System_MovieActive(), 1);
}

TEST_F(MovieSystemTest, StopClosesAnOpenMovieAndRestartsTheFrameTimer)
{
    s_clockReads = 0;
    System_StopMovie();  // nothing open
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(s_clockReads, 0);

    Play();
    System_StopMovie();
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "release"}));
    EXPECT_GT(s_clockReads, 0);
    EXPECT_EQ(System_MovieActive(), 0);
}

TEST_F(MovieSystemTest, ReleaseDeletesOnceAndInitMakesTheDirectShowKind)
{
    Play();
    System_ReleaseMovie();
    EXPECT_EQ(g_Movie, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "release"}));
    System_ReleaseMovie();  // a second shutdown does nothing more
    EXPECT_EQ(System_MovieActive(), 0);

    ASSERT_EQ(System_InitMovie(), 0);
    ASSERT_NE(g_Movie, nullptr);
    EXPECT_EQ(g_Movie->GetKind(), MOVIE_KIND_DSHOW);
}

TEST_F(MovieSystemTest, FrameEndsBeforePresentingWhileAMoviePlays)
{
    Play();
    g_Env.thumbnailRequest = 1;
    System_Frame();
    // The thumbnail waits for the first frame after the movie.
    EXPECT_EQ(g_Env.thumbnailRequest, 1u);
    g_Env.thumbnailRequest = 0;
}

TEST_F(MovieSystemTest, ActivationHandlerPausesAndResumesThePlayingMovie)
{
    Play();
    g_Env.displayChanging = 1;  // a display-mode switch pauses nothing
    Window_Activate(0);
    EXPECT_TRUE(log.empty());
    g_Env.displayChanging = 0;
    Window_Activate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"pause"}));
    Window_Activate(1);
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "raise", "run"}));
    EXPECT_EQ(System_MovieActive(), 1);
}

}  // namespace
