// The window calls of the graphics front.
#include <windows.h>

#include "graphics/front.h"

CG2D_PRESENTER* G2D_MakeDefaultPresenter(void* window) { return G2D_MakeGdiPresenter(window); }

void G2D_InvalidateWindow(void* window)
{
    if (window) InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
}
