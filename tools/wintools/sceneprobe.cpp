// A test program for the layers under Wine: loads the demo scene from ROOT\graphic.dat into the
// layers, fades it in over FRAMES frames presented one by one in a real window through the GDI
// back buffer, then keeps showing the last frame.
//
//   sceneprobe ROOT DIR WIDTH HEIGHT FRAMES
//     ROOT ends in a backslash. After the last frame it writes DIR\status.txt with the client
//     area's screen position ("done X Y W H"), or "failed" when the scene did not load; it ends
//     when DIR\quit.txt appears or after 60 s.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/system_links.h"
#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "platform/gdiscreen.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "tools/lib/demo_scene.h"

namespace {

CGDI_SCREEN* g_screen = nullptr;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        // The presenter validates the window itself (BeginPaint and EndPaint inside Flip).
        if (g_screen) {
            g_screen->Flip();
            return 0;
        }
        break;
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void WriteStatus(const std::string& dir, const char* text)
{
    const std::string path = dir + "\\status.txt", tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;
    std::fputs(text, f);
    std::fclose(f);
    MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: sceneprobe ROOT DIR WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    const std::string dir = argv[2];
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]), frames = std::atoi(argv[5]);
    std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s", argv[1]);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "SceneProbe";
    RegisterClassA(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, style, FALSE);
    HWND hwnd = CreateWindowA("SceneProbe", "scene probe", style, 40, 40, r.right - r.left, r.bottom - r.top, nullptr,
                              nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);

    CGDI_SCREEN screen(hwnd);
    if (screen.Create(w, h, 32, 0, 0) != 0) return 1;
    g_screen = &screen;

    if (g_WorkMemory.Alloc(16) != 0) return 1;
    CG2D g(w, h, 32);
    Layer_SetRenderer(&g);
    for (uint32_t s = 0; s <= 3; ++s) {
        g.CreateSurface(s, w, h);
        g.FillSurface(s, 0, 0, 0, 0);
    }
    System_LinkModules();  // the effects' records in the game data
    std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
    if (Layers_Create() != 0) return 1;
    Effects_Init();
    if (DemoScene_Load(w, h) != 0) {
        WriteStatus(dir, "failed\n");
        return 1;
    }

    for (int i = 0; i < frames; ++i) {
        DemoScene_Frame();
        screen.Draw(g.GetSurfaceBits(0), w, h);
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
        Sleep(16);
    }
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    char status[96];
    std::snprintf(status, sizeof(status), "done %ld %ld %d %d\n", origin.x, origin.y, w, h);
    WriteStatus(dir, status);

    const std::string quit = dir + "\\quit.txt";
    for (int t = 0; t < 6000; ++t) {
        if (GetFileAttributesA(quit.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
        Sleep(10);
    }
    Layers_Destroy();
    Layer_SetRenderer(nullptr);
    g_screen = nullptr;
    screen.Destroy();
    DestroyWindow(hwnd);
    Pump();
    return 0;
}
