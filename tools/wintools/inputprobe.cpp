// A test program for the input devices and the button set under Wine.
//
//   inputprobe DIR WIDTH HEIGHT MODE
//     Opens a game-like window of WIDTH x HEIGHT logical pixels, switches it to display MODE
//     through Device_SetDisplayMode, makes the input engine with keyboard and mouse and a
//     button set of four buttons (logical rectangles at the quarters' centres, listed in
//     DIR/status.txt), and runs frames every 16 ms in the screens' order: pointer position, hit
//     test, input update, then the stamps. It appends what it saw to DIR/events.txt:
//     "key BIT" for every keyboard bit pressed, "click INDEX" for a click of the left button
//     (INDEX the button under the pointer, -1 none). DIR/state.txt holds what the last frame
//     saw, rewritten when it changes: "pointer X Y held H keys N" (client pixels, the left
//     mouse button held, the number of keyboard bits held), so that a test waits until a move,
//     press or release has reached the frames instead of sleeping. It ends on "quit" in
//     DIR/command.txt or after 120 s, and writes DIR/done.txt.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/device_display.h"
#include "core/env.h"
#include "platform/button.h"
#include "platform/display.h"
#include "platform/input.h"

namespace {

std::string g_dir;
HWND g_window = nullptr;
BUTTON_ENTRY g_buttons[4];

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

void AppendEvent(const char* text)
{
    FILE* f = std::fopen(PathIn("events.txt").c_str(), "ab");
    if (!f) return;
    std::fputs(text, f);
    std::fputc('\n', f);
    std::fclose(f);
}

bool QuitRequested()
{
    const std::string path = PathIn("command.txt");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[64] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    DeleteFileA(path.c_str());
    return std::string(buf).compare(0, 4, "quit") == 0;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_ACTIVATE: g_Env.windowActive = (wp == WA_ACTIVE || wp == WA_CLICKACTIVE) ? 1 : 0; return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void WriteStatus(int result)
{
    POINT origin = {0, 0};
    ClientToScreen(g_window, &origin);
    int32_t ox, oy;
    float sx, sy;
    g_Display.GetOffset(&ox, &oy);
    g_Display.GetScale(&sx, &sy);
    char text[512];
    int n = std::snprintf(text, sizeof text, "result %d mode %u origin %ld %ld offset %d %d scale %.5f %.5f", result,
                          g_Display.GetMode(), origin.x, origin.y, ox, oy, static_cast<double>(sx),
                          static_cast<double>(sy));
    for (int i = 0; i < 4 && n > 0 && n < static_cast<int>(sizeof text); i++)
        n += std::snprintf(text + n, sizeof text - n, " button%d %d %d %d %d", i, g_buttons[i].x, g_buttons[i].y,
                           g_buttons[i].w, g_buttons[i].h);
    WriteFileAtomically("status.txt", std::string(text) + "\n");
}

int Run(int w, int h, int mode)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "INPUT_PROBE";
    RegisterClassA(&wc);
    const DWORD style = 0x00CA0000u;  // the game window's style in the window mode
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, style, FALSE);
    g_window = CreateWindowA("INPUT_PROBE", "input probe", style, 40, 30, r.right - r.left, r.bottom - r.top, nullptr,
                             nullptr, wc.hInstance, nullptr);
    if (!g_window) return 2;
    ShowWindow(g_window, SW_SHOW);
    SetForegroundWindow(g_window);
    UpdateWindow(g_window);

    g_Env.speedIndex = 4;
    g_Env.windowActive = 1;
    g_Display.Init(reinterpret_cast<DISPLAY_WINDOW>(g_window), w, h, DISPLAY_MODE_WINDOW);
    g_ButtonSet.Init(g_window, nullptr, nullptr);
    g_DeviceDisplayHooks.setButtonGeometry = Button_SetGeometry;
    // Four buttons, one in the middle of each quarter of the logical frame.
    for (int i = 0; i < 4; i++) {
        const int32_t bx = (i % 2) * (w / 2) + w / 8, by = (i / 2) * (h / 2) + h / 8;
        g_buttons[i] = BUTTON_ENTRY{bx, by, w / 4, h / 4, 1, i, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    }
    g_ButtonSet.SetEntries(g_buttons, 4);
    const int result = mode != DISPLAY_MODE_WINDOW ? Device_SetDisplayMode(static_cast<uint32_t>(mode)) : 0;

    g_Input = new CINPUT(INPUT_ENGINE_DINPUT);
    if (g_Input->Init(g_window, GetModuleHandleA(nullptr)) != 0) return 3;
    if (g_Input->CreateDevice(INPUT_KEYBOARD, INPUT_KIND_KEYBOARD, 0) != 0) AppendEvent("no keyboard");
    if (g_Input->CreateDevice(INPUT_MOUSE, INPUT_KIND_MOUSE, 0) != 0) AppendEvent("no mouse");
    Input_SetDefaultMap();
    Input_SetDefaultRepeat();
    Input_SetDefaultActions();
    g_Input->ClearStamps();
    WriteStatus(result);

    const DWORD deadline = GetTickCount() + 120000;
    bool alive = true;
    std::string lastState;
    while (alive && static_cast<int32_t>(deadline - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) alive = false;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (QuitRequested()) break;
        int32_t px, py;
        g_Input->GetMousePos(&px, &py);
        const int32_t hovered = g_ButtonSet.HitTest(px, py);
        g_Input->Update(hovered);
        if (g_Env.windowActive) {
            for (int32_t b = 0; b < KEY_COUNT; b++) {
                if (!g_Input->IsPressed(INPUT_KEYBOARD, b)) continue;
                char text[32];
                std::snprintf(text, sizeof text, "key %d", b);
                AppendEvent(text);
            }
            if (g_Input->IsClicked(INPUT_MOUSE, MOUSE_BUTTON0)) {
                char text[64];
                std::snprintf(text, sizeof text, "click %d at %d %d", hovered, px, py);
                AppendEvent(text);
            }
        }
        int32_t keysHeld = 0;
        for (int32_t b = 0; b < KEY_COUNT; b++) keysHeld += g_Input->IsHeld(INPUT_KEYBOARD, b) ? 1 : 0;
        char state[96];
        std::snprintf(state, sizeof state, "pointer %d %d held %d keys %d\n", px, py,
                      g_Input->IsHeld(INPUT_MOUSE, MOUSE_BUTTON0) ? 1 : 0, keysHeld);
        if (lastState != state) {
            lastState = state;
            WriteFileAtomically("state.txt", lastState);
        }
        g_Input->StampPresses(hovered);
        Sleep(16);
    }
    g_Input->Release();
    delete g_Input;
    g_Input = nullptr;
    if (g_Display.GetMode() != DISPLAY_MODE_WINDOW) Device_SetDisplayMode(DISPLAY_MODE_WINDOW);
    DestroyWindow(g_window);
    WriteFileAtomically("done.txt", "done\n");
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 5) return 1;
    g_dir = __argv[1];
    return Run(std::atoi(__argv[2]), std::atoi(__argv[3]), std::atoi(__argv[4]));
}
