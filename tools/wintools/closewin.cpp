// A test program that sends a window its close request, as the close button would (the
// windows under Wine have no frame without a window manager).
//   closewin CLASS TITLE     CLASS "-" matches any class; exit code 0 when a window was found
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc != 3) return 2;
    const char* cls = strcmp(__argv[1], "-") == 0 ? nullptr : __argv[1];
    HWND wnd = FindWindowA(cls, __argv[2]);
    if (!wnd) return 1;
    // Posted, so that this program does not wait for a question the close may ask.
    return PostMessageA(wnd, WM_CLOSE, 0, 0) ? 0 : 1;
}
