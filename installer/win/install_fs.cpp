/*
 * Translates the copy job's file and display requests into Win32 calls. File results are turned
 * round where Win32 answers nonzero for success, so 0 means done and 1 failed, while Exists
 * answers 1 for a present path. Display calls sent to the dialog's controls wait for its thread,
 * which must keep handling messages; End only posts and returns at once.
 */
#include "installer/win/install_fs.h"

#include <commctrl.h>

#include "installer/install_ids.h"
#include "platform/util/file.h"

int File_SetReadOnly(const char* path, int on)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
    DWORD wanted = on ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
    if (wanted == attributes) return 0;
    return SetFileAttributesA(path, wanted) ? 0 : 1;
}

int WIN_INSTALL_FS::Exists(const char* path) { return File_IsMissing(path) ? 0 : 1; }

int WIN_INSTALL_FS::Copy(const char* destination, const char* source)
{
    // FALSE lets the copy replace an existing destination, but Windows refuses when that file is
    // read-only, so the attribute has to be cleared first.
    return CopyFileA(source, destination, FALSE) ? 0 : 1;
}

int WIN_INSTALL_FS::CreateDirectoryTree(const char* path) { return File_CreateDirectoryTree(path); }

int WIN_INSTALL_FS::Move(const char* from, const char* to, int replace)
{
    // Write-through holds the return until the move has reached the disk. Copying is not allowed
    // as a fallback, so a file cannot move to another volume.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExA(from, to, flags) ? 0 : 1;
}

int WIN_INSTALL_FS::Delete(const char* path) { return File_Delete(path, 0); }

int WIN_INSTALL_FS::SetReadOnly(const char* path, int on) { return File_SetReadOnly(path, on); }

void WIN_PROGRESS_VIEW::SetProgressRange(int maximum)
{
    HWND bar = GetDlgItem(dialog, IDC_INSTALL_PROGRESS);
    SendMessageA(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
}

void WIN_PROGRESS_VIEW::SetProgressPos(int position)
{
    SendMessageA(GetDlgItem(dialog, IDC_INSTALL_PROGRESS), PBM_SETPOS, position, 0);
}

void WIN_PROGRESS_VIEW::SetStatusText(const char* text) { SetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, text); }

void WIN_PROGRESS_VIEW::SetPercentText(const char* text) { SetDlgItemTextA(dialog, IDC_PROGRESS_PERCENT, text); }

void WIN_PROGRESS_VIEW::ShowMessage(const char* text, int icon)
{
    UINT type = MB_OK | (icon == INSTALL_ICON_INFORMATION ? MB_ICONINFORMATION : MB_ICONWARNING);
    MessageBoxA(dialog, text, caption, type);
}

void WIN_PROGRESS_VIEW::End(int code) { PostMessageA(dialog, WM_INSTALL_JOB_END, static_cast<WPARAM>(code), 0); }

void WIN_PROGRESS_VIEW::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }
