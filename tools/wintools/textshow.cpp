// A test program for the text renderer and the graphics front under Wine.
//
//   textshow show ATLAS DIR
//     A borderless window of 640 x 360 at the top-left corner of the screen shows, through the
//     front and the GDI back buffer, the text check's frame: a generated picture, a line drawn
//     from GDI glyphs of the GDI font and the same line drawn from the atlas. Writes
//     DIR/ready.txt ("gdi END_X atlas END_X") once the frame has been painted, and ends when
//     DIR/quit.txt appears (or after 60 s).
//   textshow bench DIR
//     Presents a 1280 x 720 frame 900 times (into the back buffer, invalidate, paint)
//     and, in the same run, copies the frame with memcpy as the reference; writes
//     DIR/bench.txt ("present_us P memcpy_us M ratio R (frame in F, paint Q)"), then a line
//     "loop_us L ratio R ...": the present and the message loop until it is idle, as the game's
//     loop runs it (so Wine's flush of the window to the X server is in it), and a line of the
//     steps, each timed on its own in a replica of the present and the paint: the copy into
//     the section, GdiFlush, InvalidateRect, the message round trip to WM_PAINT, BeginPaint,
//     BitBlt, EndPaint, the idle peek after the paint (Wine flushes the window surface to the
//     X server there) and an idle peek with nothing painted. Microseconds per frame, each the
//     fastest of 900 frames (and again as the median); memcpy is also timed into buffers that
//     come from memory rather than the cache, as a window's buffer does.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/font.h"
#include "platform/gdiscreen.h"
#include "screens/config_data.h"
#include "tools/lib/text_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// The steps of one present and paint, timed one by one in the bench's replica of the paint;
// one sample per frame and step.
enum Step {
    STEP_COPY,
    STEP_GDIFLUSH,
    STEP_INVALIDATE,
    STEP_MESSAGE,
    STEP_BEGIN,
    STEP_BITBLT,
    STEP_END,
    STEP_XFLUSH,
    STEP_IDLE,
    STEP_COUNT
};
const char* const kStepNames[STEP_COUNT] = {"copy",   "gdiflush", "invalidate", "message", "beginpaint",
                                            "bitblt", "endpaint", "xflush",     "idle"};
CGDI_SCREEN* s_stepScreen = nullptr;
std::vector<double> s_step[STEP_COUNT];
Clock::time_point s_peekStart;

void PaintSteps(HWND wnd)
{
    const auto a = Clock::now();
    s_step[STEP_MESSAGE].push_back(Us(s_peekStart, a));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    const auto b = Clock::now();
    if (dc)
        BitBlt(dc, 0, 0, s_stepScreen->GetWidth(), s_stepScreen->GetHeight(),
               static_cast<HDC>(s_stepScreen->GetMemoryDC()), 0, 0, SRCCOPY);
    const auto c = Clock::now();
    EndPaint(wnd, &ps);
    const auto d = Clock::now();
    s_step[STEP_BEGIN].push_back(Us(a, b));
    s_step[STEP_BITBLT].push_back(Us(b, c));
    s_step[STEP_END].push_back(Us(c, d));
}

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        if (s_stepScreen) {
            PaintSteps(wnd);
            return 0;
        }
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

// The fastest and the median of per-frame samples.
struct Figure {
    double fastest, median;
};
Figure Summarise(std::vector<double> v)
{
    if (v.empty()) return {0, 0};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

int Bench(const std::string& dir)
{
    const int w = 1280, h = 720, n = 900;
    HWND wnd = MakeWindow(w, h);
    if (!wnd) return 1;
    if (G2D_Create(wnd, 0, w, h, 32, nullptr, 4) != 0) return 1;
    TextFrame_Picture(SURF_BACKBUFFER);
    G2D_Present(wnd, w, h);
    UpdateWindow(wnd);
    Pump();
    // The present as the earlier figures took it: into the back buffer, then the paint at once.
    std::vector<double> present, draw, paint, loop, mem, cold;
    for (int i = 0; i < n; ++i) {
        const auto a = Clock::now();
        G2D_Present(wnd, w, h);
        const auto b = Clock::now();
        UpdateWindow(wnd);
        const auto c = Clock::now();
        draw.push_back(Us(a, b));
        paint.push_back(Us(b, c));
        present.push_back(Us(a, c));
    }
    GdiFlush();
    Pump();
    // The present inside a message loop like the game's: the paint comes as a message, and the
    // idle peek after it lets Wine flush the window to the X server.
    for (int i = 0; i < n; ++i) {
        const auto a = Clock::now();
        G2D_Present(wnd, w, h);
        Pump();
        loop.push_back(Us(a, Clock::now()));
    }
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    std::memcpy(frame.data(), g_G2D->GetSurfaceBits(SURF_BACKBUFFER), frame.size() * 4);
    G2D_Destroy();
    // The reference: memcpy of the frame between the same two buffers (they stay in the cache),
    // and into one of 16 buffers in turn (59 MB: from memory, as a window's buffer comes).
    std::vector<uint32_t> copy(frame.size());
    std::vector<std::vector<uint32_t>> spread(16, std::vector<uint32_t>(frame.size()));
    volatile uint32_t sink = 0;
    for (int i = 0; i < n; ++i) {
        const auto a = Clock::now();
        std::memcpy(copy.data(), frame.data(), copy.size() * 4);
        const auto b = Clock::now();
        std::vector<uint32_t>& to = spread[static_cast<size_t>(i) % spread.size()];
        std::memcpy(to.data(), frame.data(), to.size() * 4);
        const auto c = Clock::now();
        sink = sink + copy[static_cast<size_t>(i) % copy.size()] + to[static_cast<size_t>(i) % to.size()];
        mem.push_back(Us(a, b));
        cold.push_back(Us(b, c));
    }

    // The steps, on a back buffer of the bench's own over the same window.
    CGDI_SCREEN steps(wnd);
    if (steps.Create(w, h, 32, 0, 0) == 0) {
        s_stepScreen = &steps;
        for (int i = 0; i < n; ++i) {
            const auto a = Clock::now();
            GdiFlush();
            const auto b = Clock::now();
            steps.Draw(frame.data(), w, h, w * 4);
            const auto c = Clock::now();
            InvalidateRect(wnd, nullptr, FALSE);
            const auto d = Clock::now();
            s_step[STEP_GDIFLUSH].push_back(Us(a, b));
            s_step[STEP_COPY].push_back(Us(b, c));
            s_step[STEP_INVALIDATE].push_back(Us(c, d));
            MSG m;
            s_peekStart = Clock::now();
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&m);
                s_peekStart = Clock::now();
            }
            // The peek that found the queue empty after the paint: Wine flushes there.
            s_step[STEP_XFLUSH].push_back(Us(s_peekStart, Clock::now()));
            const auto e = Clock::now();
            PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
            s_step[STEP_IDLE].push_back(Us(e, Clock::now()));
        }
        s_stepScreen = nullptr;
        steps.Destroy();
    }

    const Figure P = Summarise(present), D = Summarise(draw), Q = Summarise(paint), L = Summarise(loop),
                 M = Summarise(mem), C = Summarise(cold);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::string text;
    char line[400];
    // Fastest of the frames first (the figure the ratios are taken from), then the medians.
    std::snprintf(line, sizeof line, "present_us %.1f memcpy_us %.1f ratio %.2f (frame in %.1f, paint %.1f)\n",
                  P.fastest, M.fastest, ratio(P.fastest, M.fastest), D.fastest, Q.fastest);
    text += line;
    std::snprintf(line, sizeof line, "loop_us %.1f ratio %.2f; memcpy from memory %.1f, loop ratio to it %.2f\n",
                  L.fastest, ratio(L.fastest, M.fastest), C.fastest, ratio(L.fastest, C.fastest));
    text += line;
    std::snprintf(line, sizeof line,
                  "median: present_us %.1f (frame in %.1f, paint %.1f) loop_us %.1f memcpy_us %.1f (from memory "
                  "%.1f) ratio %.2f loop ratio %.2f\n",
                  P.median, D.median, Q.median, L.median, M.median, C.median, ratio(P.median, M.median),
                  ratio(L.median, M.median));
    text += line;
    for (int k = 0; k < 2; ++k) {
        text += k == 0 ? "steps_us fastest" : "steps_us median";
        for (int j = 0; j < STEP_COUNT; ++j) {
            const Figure f = Summarise(s_step[j]);
            std::snprintf(line, sizeof line, " %s %.1f", kStepNames[j], k == 0 ? f.fastest : f.median);
            text += line;
        }
        text += "\n";
    }
    WriteText(dir + "\\bench.txt", text);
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
