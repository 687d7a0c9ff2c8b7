// A test program for the text renderer and the graphics front under Wine.
//
//   textshow show ATLAS DIR
//     A borderless window of 640 x 360 at the top-left corner of the screen shows, through the
//     front and the GDI back buffer, the text check's frame: a generated picture, a line drawn
//     from GDI glyphs of the GDI font and the same line drawn from the atlas. Writes
//     DIR/ready.txt ("gdi END_X atlas END_X") once the frame has been painted, and ends when
//     DIR/quit.txt appears (or after 60 s).
//   textshow bench DIR
//     Presents a 1280 x 720 frame 300 times (into the back buffer, invalidate, paint)
//     and, in the same run, copies the frame with memcpy as the reference; writes
//     DIR/bench.txt ("present_us P memcpy_us M ratio R (frame in F, paint Q)").
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "screens/config_data.h"
#include "platform/font.h"
#include "tools/lib/text_frame.h"

namespace {

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        if (g_Screen) {
            G2D_Flip();
            return 0;
        }
        break;
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

HWND MakeWindow(int w, int h)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TEXTSHOW";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST, "TEXTSHOW", "textshow", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                               nullptr, wc.hInstance, nullptr);
    return wnd;
}

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::string& path, const std::string& text)
{
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

int Show(const char* atlas, const std::string& dir)
{
    HWND wnd = MakeWindow(TEXT_FRAME_W, TEXT_FRAME_H);
    if (!wnd) return 1;
    if (G2D_Create(wnd, 0, TEXT_FRAME_W, TEXT_FRAME_H, 32, nullptr, 4) != 0) return 1;
    if (G2D_LoadFont(0, TEXT_FRAME_ATLAS_SLOT, atlas, -1, nullptr, nullptr, 0) != 0) return 1;
    HDC dc = GetDC(wnd);
    CFONT font;
    if (font.Create(dc, FONT_FACE_GOTHIC, 24, 400, 0, FONT_PITCH_FIXED_MODERN, 0) != 0) return 1;
    font.Select(dc);
    // The GDI line's end, measured the way the composition draws it.
    const int32_t gdiEnd = G2D_DrawText(0, SURF_BACKBUFFER, 4, 4, 1, dc, TextFrame_Line(), 0, 0, 0, 0, 0, 0, 0,
                                        FONT_SLOT_GDI, 0, 0);
    const int32_t atlasEnd = TextFrame_Compose(dc);
    font.Deselect(dc);
    ReleaseDC(wnd, dc);
    bool ready = false;
    for (int i = 0; i < 1200 && !Exists(dir + "\\quit.txt"); ++i) {
        G2D_Present(wnd, TEXT_FRAME_W, TEXT_FRAME_H);
        UpdateWindow(wnd);
        Pump();
        if (!ready && i >= 5) {
            WriteText(dir + "\\ready.txt",
                      "gdi " + std::to_string(gdiEnd) + " atlas " + std::to_string(atlasEnd) + "\n");
            ready = true;
        }
        Sleep(50);
    }
    G2D_Destroy();
    DestroyWindow(wnd);
    return 0;
}

int Bench(const std::string& dir)
{
    const int w = 1280, h = 720, n = 300;
    HWND wnd = MakeWindow(w, h);
    if (!wnd) return 1;
    if (G2D_Create(wnd, 0, w, h, 32, nullptr, 4) != 0) return 1;
    TextFrame_Picture(SURF_BACKBUFFER);
    G2D_Present(wnd, w, h);
    UpdateWindow(wnd);
    Pump();
    using clock = std::chrono::steady_clock;
    double drawUs = 0, paintUs = 0;
    auto t0 = clock::now();
    for (int i = 0; i < n; ++i) {
        auto a = clock::now();
        G2D_Present(wnd, w, h);
        auto b = clock::now();
        UpdateWindow(wnd);
        auto c = clock::now();
        drawUs += std::chrono::duration<double, std::micro>(b - a).count();
        paintUs += std::chrono::duration<double, std::micro>(c - b).count();
    }
    GdiFlush();
    const double present = std::chrono::duration<double, std::micro>(clock::now() - t0).count() / n;
    drawUs /= n;
    paintUs /= n;
    std::vector<uint32_t> copy(static_cast<size_t>(w) * h);
    const uint32_t* src = g_G2D->GetSurfaceBits(SURF_BACKBUFFER);
    volatile uint32_t sink = 0;
    t0 = clock::now();
    for (int i = 0; i < n; ++i) {
        std::memcpy(copy.data(), src, copy.size() * 4);
        sink = sink + copy[static_cast<size_t>(i) % copy.size()];
    }
    const double mem = std::chrono::duration<double, std::micro>(clock::now() - t0).count() / n;
    char line[200];
    std::snprintf(line, sizeof line, "present_us %.1f memcpy_us %.1f ratio %.2f (frame in %.1f, paint %.1f)\n", present,
                  mem, mem > 0 ? present / mem : 0.0, drawUs, paintUs);
    WriteText(dir + "\\bench.txt", line);
    G2D_Destroy();
    DestroyWindow(wnd);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    g_CfgSystem.engineKind = ENGINE_G2D;
    if (__argc >= 4 && std::strcmp(__argv[1], "show") == 0) return Show(__argv[2], __argv[3]);
    if (__argc >= 3 && std::strcmp(__argv[1], "bench") == 0) return Bench(__argv[2]);
    return 2;
}
