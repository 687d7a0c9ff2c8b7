// The copy job's file system and progress display over Win32.
#pragma once
#include <windows.h>

#include "installer/install_job.h"

class WIN_INSTALL_FS : public INSTALL_FS {
public:
    int Exists(const char* path) override;
    int Copy(const char* destination, const char* source) override;
    int CreateDirectoryTree(const char* path) override;
    int Move(const char* from, const char* to, int replace) override;
    int Delete(const char* path) override;
    int SetReadOnly(const char* path, int on) override;
};

// Drives the progress dialog from the worker thread. The dialog is ended by a message posted
// to it, so EndDialog runs on the dialog's own thread.
enum { WM_INSTALL_JOB_END = WM_APP + 1 };

class WIN_PROGRESS_VIEW : public INSTALL_VIEW {
public:
    HWND dialog = nullptr;
    const char* caption = "";

    void SetProgressRange(int maximum) override;
    void SetProgressPos(int position) override;
    void SetStatusText(const char* text) override;
    void SetPercentText(const char* text) override;
    void ShowMessage(const char* text, int icon) override;
    void End(int code) override;
    void Sleep(uint32_t milliseconds) override;
};

// Sets (on 1) or clears (on 0) the read-only attribute when it differs; 1 when the path does
// not exist or the change fails.
int File_SetReadOnly(const char* path, int on);
