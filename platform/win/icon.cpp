// The window's small icon from a file.
#include "platform/icon.h"

#include <windows.h>

#include "core/util/debug.h"

// Shows an icon file on a window and owns the handle until Unload; Load unloads first, so a failed
// load leaves no icon.
CICON g_Icon;

int CICON::Load(void*, void* wnd, const char* file)
{
    Unload();
    HANDLE h = LoadImageA(nullptr, file, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    if (!h) return 1;
    icon = h;
    window = wnd;
    if (window) SendMessageA(static_cast<HWND>(window), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(h));
    return 0;
}

void CICON::Unload()
{
    if (!icon) return;
    // Taken off the window before the handle is destroyed; a closed window is skipped.
    if (window && IsWindow(static_cast<HWND>(window)))
        SendMessageA(static_cast<HWND>(window), WM_SETICON, ICON_SMALL, 0);
    DestroyIcon(static_cast<HICON>(icon));
    icon = nullptr;
    window = nullptr;
}
