// Pointer warps and cursor changes of the button sets.
#include <windows.h>

#include "platform/button.h"

namespace {

void WarpPointer(void* window, int32_t x, int32_t y)
{
    POINT pt = {x, y};
    if (window) ClientToScreen(static_cast<HWND>(window), &pt);
    SetCursorPos(pt.x, pt.y);
}

void ShowCursorHandle(void* cursor) { SetCursor(static_cast<HCURSOR>(cursor)); }

}  // namespace

BUTTON_OS g_ButtonOs = {WarpPointer, ShowCursorHandle};
