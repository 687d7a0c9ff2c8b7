// The exec and movie commands' window and process calls on Windows.
#include <windows.h>

#include "core/env.h"
#include "platform/util/process.h"
#include "script/cmd_system_os.h"

namespace {

// Fills g_CmdSystemOs with file-local functions, so callers reach them only through that table;
// the window calls do nothing while g_hWnd is null.
void HideWindow()
{
    if (g_hWnd) ShowWindow(static_cast<HWND>(g_hWnd), SW_HIDE);
}

void ShowAgain()
{
    if (!g_hWnd) return;
    ShowWindow(static_cast<HWND>(g_hWnd), SW_SHOW);
    UpdateWindow(static_cast<HWND>(g_hWnd));
}

int RunAndWait(const char* program, const char* arguments, uint32_t* exitCode)
{
    return Process_Run(program, arguments, 1, exitCode);
}

void Invalidate()
{
    if (g_hWnd) InvalidateRect(static_cast<HWND>(g_hWnd), nullptr, FALSE);
}

}  // namespace

// The order of these entries must match the member order of CMD_SYSTEM_OS.
CMD_SYSTEM_OS g_CmdSystemOs = {HideWindow, ShowAgain, RunAndWait, Invalidate};
