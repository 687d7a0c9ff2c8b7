// A test program for the display manager and the GDI back buffer under Wine.
//
//   displayprobe probe DIR WIDTH HEIGHT MODE
//     Opens a game-like window of WIDTH x HEIGHT logical pixels, switches it to display MODE
//     through Device_SetDisplayMode and presents a frame of four coloured quadrants (red, green /
//     blue, white) through CGDI_SCREEN every 16 ms. After each switch it writes DIR/status.txt;
//     it takes commands from DIR/command.txt ("mode N", "quit"). At its end (a quit or 120 s)
//     it returns to the window mode as the game's shutdown does and writes DIR/done.txt.
//   displayprobe bystander DIR X Y W H
//     Another titled window at (X, Y, W, H); commands from DIR/bystander-cmd.txt ("move X Y",
//     "report" -> DIR/bystander.txt with its window rectangle, "quit").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/device_display.h"
#include "core/env.h"
#include "platform/display.h"
#include "platform/gdiscreen.h"
#include "platform/util/list.h"

namespace {

std::string g_dir;
CGDI_SCREEN* g_screen = nullptr;
HWND g_window = nullptr;

std::string PathIn(const char* name) { return g_dir + "\\" + name; }

void WriteFileAtomically(const char* name, const std::string& text)
{
    const std::string path = PathIn(name);
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Reads and removes a command file; empty when there is none.
std::string TakeCommand(const char* name)
{
    const std::string path = PathIn(name);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    DeleteFileA(path.c_str());
    std::string s(buf, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

int ResizePresenter(int resize, int32_t w, int32_t h, int32_t mx, int32_t my)
{
    return g_screen ? g_screen->Recreate(resize, w, h, mx, my) : 1;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        if (g_screen && hwnd == g_window) {
            g_screen->Flip();
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void WriteStatus(int seq, int lastResult)
{
    POINT origin = {0, 0};
    ClientToScreen(g_window, &origin);
    RECT client;
    GetClientRect(g_window, &client);
    int32_t ox, oy, dw, dh;
    float sx, sy;
    g_Display.GetOffset(&ox, &oy);
    g_Display.GetScale(&sx, &sy);
    g_Display.GetDisplaySize(&dw, &dh);
    char text[512];
    std::snprintf(text, sizeof text,
                  "seq %d result %d mode %u client %ld %ld %ld %ld offset %d %d scale %.4f %.4f display %d %d "
                  "buffer %d %d %d %d screen %d %d places %u\n",
                  seq, lastResult, g_Display.GetMode(), origin.x, origin.y, client.right, client.bottom, ox, oy,
                  static_cast<double>(sx), static_cast<double>(sy), dw, dh, g_screen->GetWidth(), g_screen->GetHeight(),
                  g_screen->GetMarginX(), g_screen->GetMarginY(), GetSystemMetrics(SM_CXSCREEN),
                  GetSystemMetrics(SM_CYSCREEN),
                  g_Display.GetSwitchState().places ? g_Display.GetSwitchState().places->GetCount() : 0u);
    WriteFileAtomically("status.txt", text);
}

// Runs the message loop for about `ms` milliseconds, presenting a frame every 16 ms.
bool Pump(const std::vector<uint32_t>& frame, int w, int h, DWORD ms)
{
    const DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return false;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        g_screen->Draw(frame.data(), w, h);
        InvalidateRect(g_window, nullptr, FALSE);
        UpdateWindow(g_window);
        Sleep(16);
    } while (static_cast<int32_t>(end - GetTickCount()) > 0);
    return true;
}

int RunProbe(int w, int h, int mode)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "DISPLAY_PROBE";
    RegisterClassA(&wc);
    const DWORD style = 0x00CA0000u;  // the game window's style in the window mode
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, style, FALSE);
    g_window = CreateWindowA("DISPLAY_PROBE", "display probe", style, 40, 30, r.right - r.left, r.bottom - r.top,
                             nullptr, nullptr, wc.hInstance, nullptr);
    if (!g_window) return 2;
    ShowWindow(g_window, SW_SHOW);

    g_Env.speedIndex = 4;
    g_Display.Init(reinterpret_cast<DISPLAY_WINDOW>(g_window), w, h, DISPLAY_MODE_WINDOW);
    g_screen = new CGDI_SCREEN(g_window);
    if (g_screen->Create(w, h, 32, 0, 0) != 0) return 3;
    g_DeviceDisplayHooks.resizePresenter = ResizePresenter;

    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            frame[static_cast<size_t>(y) * w + x] = !bottom ? (right ? 0x0000FF00u : 0x00FF0000u)
                                                            : (right ? 0x00FFFFFFu : 0x000000FFu);
        }

    int seq = 0;
    int result = mode != DISPLAY_MODE_WINDOW ? Device_SetDisplayMode(static_cast<uint32_t>(mode)) : 0;
    bool alive = Pump(frame, w, h, 500);
    if (alive) WriteStatus(seq, result);
    const DWORD deadline = GetTickCount() + 120000;
    while (alive && static_cast<int32_t>(deadline - GetTickCount()) > 0) {
        const std::string cmd = TakeCommand("command.txt");
        if (cmd == "quit") break;
        if (cmd.compare(0, 5, "mode ") == 0) {
            result = Device_SetDisplayMode(static_cast<uint32_t>(std::atoi(cmd.c_str() + 5)));
            alive = Pump(frame, w, h, 500);
            if (alive) WriteStatus(++seq, result);
            continue;
        }
        alive = Pump(frame, w, h, 50);
    }
    // Like the game's shutdown: back to the window mode when another mode is set.
    if (g_Display.GetMode() != DISPLAY_MODE_WINDOW) Device_SetDisplayMode(DISPLAY_MODE_WINDOW);
    g_screen->Destroy();
    DestroyWindow(g_window);
    WriteFileAtomically("done.txt", "done\n");
    return 0;
}

int RunBystander(int x, int y, int w, int h)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "DISPLAY_BYSTANDER";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA("DISPLAY_BYSTANDER", "bystander", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr,
                              nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 2;
    const DWORD deadline = GetTickCount() + 120000;
    while (static_cast<int32_t>(deadline - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        const std::string cmd = TakeCommand("bystander-cmd.txt");
        if (cmd == "quit") break;
        if (cmd.compare(0, 5, "move ") == 0) {
            int mx = 0, my = 0;
            std::sscanf(cmd.c_str() + 5, "%d %d", &mx, &my);
            SetWindowPos(hwnd, nullptr, mx, my, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (cmd == "report") {
            RECT r;
            GetWindowRect(hwnd, &r);
            char text[128];
            std::snprintf(text, sizeof text, "%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
            WriteFileAtomically("bystander.txt", text);
        }
        Sleep(20);
    }
    DestroyWindow(hwnd);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 3) return 1;
    g_dir = __argv[2];
    const std::string what = __argv[1];
    if (what == "probe" && __argc >= 6)
        return RunProbe(std::atoi(__argv[3]), std::atoi(__argv[4]), std::atoi(__argv[5]));
    if (what == "bystander" && __argc >= 7)
        return RunBystander(std::atoi(__argv[3]), std::atoi(__argv[4]), std::atoi(__argv[5]), std::atoi(__argv[6]));
    return 1;
}
