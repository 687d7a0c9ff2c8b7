// Plays one movie through the engine's movie player in a window, for end-to-end tests:
//   movieprobe.exe MOVIE RUN_FOLDER WIDTH HEIGHT
// The video window is stretched to WIDTH x HEIGHT at the client's top-left corner. Half a second
// after the video window has shown itself RUN_FOLDER\status.txt reads "playing x y w h" (the video
// window's screen rectangle); at its end "done ms" (the playing time); "failed" when it cannot
// open. A RUN_FOLDER\quit.txt ends it early.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/movie.h"

namespace {

std::string g_run;

void WriteStatus(const char* text)
{
    std::string tmp = g_run + "\\status.tmp";
    std::string path = g_run + "\\status.txt";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return;
    fputs(text, f);
    fclose(f);
    MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool QuitAsked() { return GetFileAttributesA((g_run + "\\quit.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT && g_Movie && g_Movie->IsActive()) return DefWindowProcA(wnd, msg, wParam, lParam);
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (__argc < 5) return 2;
    const char* movie = __argv[1];
    g_run = __argv[2];
    const int w = atoi(__argv[3]);
    const int h = atoi(__argv[4]);

    // The game's sound device initialises COM on the main thread; the probe does it itself.
    CoInitialize(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "movieprobe";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(0, wc.lpszClassName, "movieprobe", WS_POPUP | WS_VISIBLE, 40, 40, w + 80, h + 80,
                               nullptr, nullptr, instance, nullptr);
    if (!wnd) return 1;
    UpdateWindow(wnd);

    g_Movie = new CMOVIE(MOVIE_KIND_DSHOW);
    if (g_Movie->Open(wnd, movie) != 0) {
        WriteStatus("failed\n");
        delete g_Movie;
        CoUninitialize();
        return 1;
    }
    g_Movie->SetRect(0, 0, w, h);
    g_Movie->SetVolume(100, 100);
    g_Movie->TogglePlay(0);
    InvalidateRect(wnd, nullptr, FALSE);

    const DWORD start = GetTickCount();
    DWORD shownAt = 0;
    bool reported = false;
    int going = 1;
    while (going && !QuitAsked() && GetTickCount() - start < 30000) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        going = g_Movie->Poll();
        HWND video = FindWindowExA(wnd, nullptr, nullptr, nullptr);
        if (!shownAt && video && IsWindowVisible(video)) shownAt = GetTickCount();
        if (!reported && shownAt && GetTickCount() - shownAt >= 500) {
            RECT r = {};
            GetWindowRect(video, &r);
            char text[96];
            snprintf(text, sizeof text, "playing %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
            WriteStatus(text);
            reported = true;
        }
        Sleep(10);
    }
    char text[64];
    snprintf(text, sizeof text, going ? "timeout %lu\n" : "done %lu\n", GetTickCount() - start);
    g_Movie->Close();
    delete g_Movie;
    g_Movie = nullptr;
    // Written last, so a test that sees it knows the player is closed.
    WriteStatus(text);
    DestroyWindow(wnd);
    CoUninitialize();
    return going ? 1 : 0;
}
