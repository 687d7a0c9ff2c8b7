// The movie player over the real DirectShow: a window, COM on this thread, the generated
// test-pattern movie (320 x 240, two seconds) played to its end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/movie.h"

namespace {

// Wine maps Z: to the root of the host's file system by default, so a host path becomes a Windows
// path by adding the drive and turning the slashes round.
std::string PatternPath()
{
    std::string p = std::string("Z:") + ENGINE_FIXTURE_DIR + "/platform/pattern.avi";
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Handles what is queued and returns without waiting. The windows of this thread live on these
// messages, so a test that waits for the player has to call it again and again.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// With no class or title given, any child matches and the first in Z order is returned, or null
// when there is none. The tests use it to reach the video window without asking the player.
HWND FirstChild(HWND parent) { return FindWindowExA(parent, nullptr, nullptr, nullptr); }

struct MovieDShowTest : ::testing::Test {
    HWND wnd = nullptr;
    // Remembers whether CoInitialize succeeded, because only a successful call may be balanced by
    // CoUninitialize.
    bool com = false;

    void SetUp() override
    {
        com = SUCCEEDED(CoInitialize(nullptr));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "movie_test_window";
        // The class outlives each test, so from the second test on this call fails and the class
        // already registered is used; the check on the window below is the one that counts.
        RegisterClassA(&wc);
        wnd = CreateWindowExA(0, wc.lpszClassName, "movie", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, wc.hInstance, nullptr);
        ASSERT_NE(wnd, nullptr);
        Pump();
    }
    void TearDown() override
    {
        // The window goes first, while COM is still up on this thread.
        if (wnd) DestroyWindow(wnd);
        if (com) CoUninitialize();
    }
};

TEST_F(MovieDShowTest, PlaysToTheEndInItsNativeSize)
{
    const std::string path = PatternPath();
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no " << path;

    CMOVIE movie(MOVIE_KIND_DSHOW);
    ASSERT_EQ(movie.Open(wnd, path.c_str()), 0);
    EXPECT_EQ(movie.IsActive(), 0);  // built, not started

    // The video window is the owner's child, hidden, in the movie's native size.
    HWND video = FirstChild(wnd);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(IsWindowVisible(video));
    RECT r;
    GetWindowRect(video, &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 240);
    // The mask is WS_CHILD, WS_CLIPSIBLINGS and WS_CLIPCHILDREN together; all three bits must be
    // set.
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(video, GWL_STYLE)) & 0x46000000u, 0x46000000u);

    movie.SetVolume(50, 100);
    movie.TogglePlay(0);
    EXPECT_EQ(movie.IsActive(), 1);
    const DWORD start = GetTickCount();
    int going = 1;
    bool sawVisible = false;
    // Poll answers 0 once the movie has ended. The time limit keeps a movie that never completes
    // from hanging the run, and the unsigned subtraction stays right when the tick count wraps.
    while (going && GetTickCount() - start < 15000) {
        Pump();
        going = movie.Poll();
        // Visibility has to be noted while the movie runs, because after Close the window is
        // expected to be hidden.
        if (IsWindowVisible(video)) sawVisible = true;
        Sleep(10);
    }
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(going, 0) << "no completion within 15 s";
    EXPECT_TRUE(sawVisible);
    EXPECT_GE(elapsed, 1000u) << "a two-second movie completed at once";

    movie.Close();
    EXPECT_EQ(movie.IsActive(), 0);
    // IsWindowVisible is also false for a handle that no longer exists, so this holds whether
    // Close hides the window or destroys it.
    EXPECT_FALSE(IsWindowVisible(video));
}

TEST_F(MovieDShowTest, PauseAndResumeKeepItActive)
{
    const std::string path = PatternPath();
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no " << path;

    CMOVIE_DSHOW player;
    ASSERT_EQ(player.Open(wnd, path.c_str()), 0);
    // The arguments are a position followed by a width and a height, not two corners: the window
    // must measure 160 x 120.
    player.SetRect(10, 20, 160, 120);
    RECT r;
    HWND video = FirstChild(wnd);
    ASSERT_NE(video, nullptr);
    GetWindowRect(video, &r);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 120);

    // The argument asks for looping and matters when playback starts. The second toggle passes 0,
    // yet the state is still paused with the loop flag.
    player.TogglePlay(1);
    Pump();
    Sleep(200);
    player.TogglePlay(0);
    EXPECT_EQ(player.GetState(), MOVIE_PAUSED | MOVIE_LOOP);
    EXPECT_EQ(player.IsActive(), 1);
    player.Rewind();
    // Rewinding clears the loop flag as well as the pause, so the next toggle with 0 gives plain
    // playing.
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    player.TogglePlay(0);
    EXPECT_EQ(player.GetState(), MOVIE_PLAYING);
    player.Close();
    EXPECT_EQ(player.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(player.IsActive(), 0);
    EXPECT_FALSE(IsWindowVisible(video));
}

TEST_F(MovieDShowTest, FailedOpensLeaveNothingBehind)
{
    CMOVIE movie(MOVIE_KIND_DSHOW);
    EXPECT_EQ(movie.Open(wnd, "Z:\\no\\such\\movie.avi"), 1);
    EXPECT_EQ(movie.IsActive(), 0);
    EXPECT_EQ(FirstChild(wnd), nullptr);

    // A path that does not fit 260 characters is refused, not cut.
    std::string path = PatternPath();
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The same file through ".\" and "x\..\" detours: 259 characters open, 260 and more do not.
        auto detour = [&](size_t length) {
            std::string p = "Z:\\";
            // The filler must come out at exactly this many characters. An odd count takes one
            // 5-character detour first, and 2-character steps fill the rest: a path of 50
            // stretched to 259 needs 209, which is 5 + 102 * 2. The count is unsigned, so the
            // length must exceed the path's by an even number or by at least 5.
            size_t need = length - path.size();
            if (need % 2) {
                p += "x\\..\\";
                need -= 5;
            }
            for (; need; need -= 2) p += ".\\";
            return p + path.substr(3);
        };
        const std::string fits = detour(259), tooLong = detour(260);
        ASSERT_EQ(fits.size(), 259u);
        ASSERT_EQ(tooLong.size(), 260u);
        EXPECT_EQ(movie.Open(wnd, fits.c_str()), 0);
        movie.Close();
        EXPECT_EQ(movie.Open(wnd, tooLong.c_str()), 1);
        EXPECT_EQ(movie.Open(wnd, detour(400).c_str()), 1);

        // Without COM on the calling thread (no sound device made it) no graph can be made.
        int result = -1;
        // COM is initialised per thread, so the fixture's CoInitialize does not cover this one.
        // The join makes the result ready to read, and its start value of -1 tells a refused open
        // from one that never ran.
        std::thread([&] {
            CMOVIE_DSHOW player;
            result = player.Open(wnd, path.c_str());
        }).join();
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(movie.IsActive(), 0);
}

}  // namespace
