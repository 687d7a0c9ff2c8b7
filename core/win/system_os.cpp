// The start-up's OS services over the Windows API.
#include "core/system_os.h"

#include <windows.h>
#include <shlobj.h>

#include "core/env.h"
#include "platform/dxinfo.h"
#include "platform/util/file.h"
#include "platform/util/process.h"

namespace {

HWND MainWindow() { return static_cast<HWND>(g_hWnd); }

int Box(const char* text, const char* caption, uint32_t box, int owned)
{
    // The default branch leaves this in place, so an unknown box value also shows the warning with
    // OK.
    UINT type = MB_OK | MB_ICONWARNING;
    switch (box) {
    case BOX_INFO_OK: type = MB_OK | MB_ICONINFORMATION; break;
    case BOX_WARNING_YESNO: type = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2; break;
    case BOX_QUESTION_YESNO: type = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2; break;
    default: break;
    }
    int r = MessageBoxA(owned ? MainWindow() : nullptr, text, caption, type);
    // MessageBoxA returns 0 when it fails, which counts as No here.
    return (r == IDOK || r == IDYES) ? 1 : 0;
}

void Desktop(int32_t* w, int32_t* h)
{
    // Zeroed so that a failed call gives a size of 0 x 0.
    RECT r = {0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

int Documents(char* out) { return File_GetSpecialFolder(g_hWnd, CSIDL_PERSONAL, out); }

uint32_t DxVersion() { return g_DxInfo ? g_DxInfo->GetVersion() : 0; }

int Run(const char* path) { return Process_Run(path, nullptr, 0, nullptr); }

int WindowRect(SYSTEM_RECT* rect)
{
    RECT r;
    // The caller's rect is written only on success.
    if (!MainWindow() || !GetWindowRect(MainWindow(), &r)) return 1;
    rect->left = r.left;
    rect->top = r.top;
    rect->right = r.right;
    rect->bottom = r.bottom;
    return 0;
}

void Virtual(int32_t* w, int32_t* h)
{
    *w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    *h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

void Close()
{
    // SendMessageA returns after the window procedure has handled WM_CLOSE, so the window may
    // already be gone afterwards.
    if (MainWindow()) SendMessageA(MainWindow(), WM_CLOSE, 0, 0);
}

void* Dc() { return MainWindow() ? GetDC(MainWindow()) : nullptr; }
void ReleaseDc(void* dc) { ReleaseDC(MainWindow(), static_cast<HDC>(dc)); }
uint32_t Now() { return timeGetTime(); }

}  // namespace

// The entries are matched by position and must keep the member order of SYSTEM_OS. Desktop and
// Virtual have the same signature, as do DxVersion and Now, so a swap of either pair would still
// compile.
SYSTEM_OS g_SystemOs = {Box,   Desktop, System_IsWindowsNT, Documents, DxVersion, Run, WindowRect, Virtual,
                        Close, Dc,      ReleaseDc,          Now};
