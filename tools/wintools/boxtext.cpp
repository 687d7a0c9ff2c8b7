// A test program that prints the texts of a visible top-level window's child controls (for
// example the text of a message box), one per line, in code page 932.
//   boxtext TITLE     exit code 0 when the window was found
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    char text[2048];
    int n = GetWindowTextA(child, text, sizeof text);
    if (n > 0) {
        fwrite(text, 1, static_cast<size_t>(n), stdout);
        fputc('\n', stdout);
    }
    return TRUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc != 2) return 2;
    HWND wnd = nullptr;
    // The first visible window with that title (a hidden one may share it).
    while ((wnd = FindWindowExA(nullptr, wnd, nullptr, __argv[1])) != nullptr)
        if (IsWindowVisible(wnd)) break;
    if (!wnd) return 1;
    EnumChildWindows(wnd, PrintChild, 0);
    fflush(stdout);
    return 0;
}
