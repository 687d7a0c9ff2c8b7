// The entry function's body, the window class and window, the window procedure and the message
// loop.
#include "app/win/window.h"

#include <windows.h>

#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "app/system.h"
#include "app/system_movie.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "platform/cursor.h"
#include "platform/display.h"
#include "platform/dxinfo.h"
#include "platform/util/file.h"
#include "platform/util/mutex.h"

namespace {

// Global, so the lock object lives until the program ends and not just for the length of
// System_WinMain.
CMUTEX g_Mutex;

// A case that returns has dealt with the message; one that breaks hands it on to DefWindowProcA at
// the end.
LRESULT CALLBACK Window_Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        // Clearing the handle keeps later code from using a destroyed window. The exit code posted
        // next travels in WM_QUIT and comes back from MessageLoop.
        if (wnd == static_cast<HWND>(g_hWnd)) g_hWnd = nullptr;
        PostQuitMessage(static_cast<int>(System_ExitCode()));
        return 0;
    case WM_ACTIVATE: Window_OnActivate(static_cast<uintptr_t>(wParam)); return 0;
    case WM_PAINT: {
        if (System_MovieActive()) break;  // the movie's window paints itself
        // The presenter copies the back buffer to the window (it begins and ends the paint);
        // before it exists the request is only validated.
        if (g_Screen && wnd == static_cast<HWND>(g_hWnd)) {
            G2D_Flip();
            return 0;
        }
        PAINTSTRUCT ps;
        // The empty paint is needed: while the window stays invalid Windows keeps producing
        // WM_PAINT, and MessageLoop, which takes messages first, would not get to a frame.
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // Zero from Window_OnClose keeps the window open. Otherwise DefWindowProcA destroys it,
        // which leads to WM_DESTROY above.
        if (!Window_OnClose()) return 0;
        break;
    case WM_ERASEBKGND: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT r;
        GetClientRect(wnd, &r);
        BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, 0, 0, BLACKNESS);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // Returning 1 stops the handling here; DefWindowProcA would put the class's arrow cursor
        // back.
        if (g_Cursor.Apply()) return 1;
        break;
    default: break;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

int Window_Create(int show)
{
    HINSTANCE instance = static_cast<HINSTANCE>(g_hInstance);
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Window_Proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "IDR_ICON");
    wc.hIconSm = LoadIconA(instance, "IDR_ICON");
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = SYSTEM_WINDOW_CLASS;
    if (!RegisterClassExA(&wc)) {
        Debug_Printf("[error] RegisterClassEx\n");
        return 1;
    }
    // CreateWindowExA takes the outer size, so frame and caption are added to the logical size.
    // With 1280x720, a frame of 3 and a caption of 23 this gives 1286x749.
    int w = g_ScreenW + 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    int h = g_ScreenH + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION);
    HWND wnd = CreateWindowExA(0, SYSTEM_WINDOW_CLASS, g_CfgSystem.windowTitle, 0x00CA0000, g_Env.windowX,
                               g_Env.windowY, w, h, nullptr, nullptr, instance, nullptr);
    if (!wnd) {
        Debug_Printf("[error] CreateWindowEx\n");
        return 1;
    }
    // Set before ShowWindow and UpdateWindow, because both can send messages straight to
    // Window_Proc, which compares its window with g_hWnd.
    g_hWnd = wnd;
    g_Display.Init(reinterpret_cast<DISPLAY_WINDOW>(wnd), g_ScreenW, g_ScreenH, 0);
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    return 0;
}

int MessageLoop()
{
    MSG msg;
    for (;;) {
        // One message is handled per turn and a frame runs only when the queue is empty, so input
        // and window messages go ahead of drawing.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            BOOL r = GetMessageA(&msg, nullptr, 0, 0);
            if (r == 0 || r == -1) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (g_Env.appActive == 1) {
            System_Frame();
            Sleep(g_CfgSystem.frameSleepMs);
        } else {
            // While the program is inactive no frame runs; the thread sleeps until a message
            // arrives.
            WaitMessage();
        }
    }
    // The loop was left on WM_QUIT, so wParam holds the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

}  // namespace

int System_WinMain(void* instance, const char* commandLine, int show)
{
    g_hInstance = instance;
    g_hWnd = nullptr;

    if (!g_Mutex.Acquire(SYSTEM_GAME_TITLE)) {
        MessageBoxA(nullptr, "多重起動はできません。", SYSTEM_GAME_TITLE, MB_OK | MB_ICONWARNING);
        return 0;
    }

    g_DxInfo = new CDX_INFO;
    // Must come before the module directory is stored, as it would wipe execPath. It also empties
    // g_Env.message, which the failure paths below test before showing a box.
    memset(&g_Env, 0, sizeof g_Env);
    File_GetModuleDirectory(nullptr, g_Env.execPath);

    for (int n = System_CountInfoRequests(commandLine); n > 0; n--)
        MessageBoxA(nullptr, System_InfoText(), "program information", MB_OK | MB_ICONINFORMATION);

    if (System_Boot() != 0) {
        if (g_Env.message[0]) MessageBoxA(nullptr, g_Env.message, SYSTEM_GAME_TITLE, MB_OK | MB_ICONWARNING);
        System_Shutdown();
        return 0;
    }
    if (Window_Create(show) != 0) {
        System_Shutdown();
        return 0;
    }
    // Comes after Window_Create because steps such as input and sound pass g_hWnd to their
    // devices.
    if (System_InitDevices() != 0) {
        if (g_Env.message[0])
            MessageBoxA(static_cast<HWND>(g_hWnd), g_Env.message, g_CfgSystem.windowTitle, MB_OK | MB_ICONWARNING);
        System_Shutdown();
        return 0;
    }
    // Set only once every device step has succeeded. The shutdown after a failed start therefore
    // sees 0 and does not save a window position.
    g_Env.running = 1;
    return MessageLoop();
}
