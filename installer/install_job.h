// The install tool's table layout and its copy job. The job works through two small
// interfaces, the file system and the progress display, so that it runs the same against the
// Win32 shell (installer/win/) and against fakes in tests.
//
// Table lines (after empty and comment lines are dropped):
//   0: caption | 1: title, default folder name, uninstall key | 2: question lines
//   3: required MB | 4: status lines | 5: D folders | 6: N files
//   7 .. 6+D: folders to create | 7+D .. 6+D+N: files to copy, relative to the install folder
//   and to the tool's "Program\" folder.
#pragma once
#include <atomic>
#include <cstdint>

class CTEXT_TABLE;

enum {
    INSTALL_LINE_CAPTION = 0,
    INSTALL_LINE_PRODUCT = 1,
    INSTALL_LINE_QUESTION = 2,
    INSTALL_LINE_REQUIRED = 3,
    INSTALL_LINE_STATUS = 4,
    INSTALL_LINE_FOLDERS = 5,
    INSTALL_LINE_FILES = 6,
    INSTALL_LINE_FIRST_ENTRY = 7,
};

// 0 when the table has every line and field the tool reads, counts that its lines cover, and
// only safe relative entries (not empty, not absolute, no colon, no ".." component). Otherwise
// 1, with the reason in why (at most 256 bytes, may be null).
int Install_CheckTable(const CTEXT_TABLE& table, char* why);
// 0 when an entry of the table is a safe relative path as above.
int Install_CheckEntry(const char* entry);

// The folder of an uninstall command: the program path without its quotation marks and
// arguments, up to and including its last backslash (empty when there is none).
void Install_FolderFromUninstallCommand(const char* command, char* out /* 260 bytes */);

// "%d%% (%d / %d)" of i of n, the percentage truncated from 32-bit float arithmetic.
void Install_FormatPercent(char* out, int size, int i, int n);
// "%d MB" and "(%.1f GB)" of a size in MB.
void Install_FormatMB(char* out, int size, int64_t mb);
void Install_FormatGB(char* out, int size, int64_t mb);
// Start is allowed exactly when free >= required, compared as unsigned 32-bit numbers.
int Install_SpaceSuffices(uint32_t freeMB, int32_t requiredMB);

class INSTALL_FS {
public:
    virtual ~INSTALL_FS() {}
    virtual int Exists(const char* path) = 0;                           // 1 when it exists
    virtual int Copy(const char* destination, const char* source) = 0;  // overwrites; 0 ok
    virtual int CreateDirectoryTree(const char* path) = 0;              // advisory
    // Moves from onto to; replace 0 fails when to exists. 0 ok.
    virtual int Move(const char* from, const char* to, int replace) = 0;
    virtual int Delete(const char* path) = 0;               // clears read-only first
    virtual int SetReadOnly(const char* path, int on) = 0;  // 0 ok
};

enum { INSTALL_ICON_WARNING = 1, INSTALL_ICON_INFORMATION = 2 };

class INSTALL_VIEW {
public:
    virtual ~INSTALL_VIEW() {}
    virtual void SetProgressRange(int maximum) = 0;  // 0 .. maximum, step 1
    virtual void SetProgressPos(int position) = 0;
    virtual void SetStatusText(const char* text) = 0;
    virtual void SetPercentText(const char* text) = 0;
    virtual void ShowMessage(const char* text, int icon) = 0;  // waits for the user
    virtual void End(int code) = 0;                            // ends the progress dialog: 1 done, 0 not
    virtual void Sleep(uint32_t milliseconds) = 0;
};

struct INSTALL_JOB {
    const CTEXT_TABLE* table;
    const char* installDir;    // with trailing backslash
    const char* moduleDir;     // the tool's folder, with trailing backslash
    int installed;             // 1: back up the replaced files into "old\"
    std::atomic<int>* cancel;  // set by the Cancel button, read once per file
    INSTALL_FS* fs;
    INSTALL_VIEW* view;
};

enum { INSTALL_RETRIES = 10, INSTALL_RETRY_PAUSE_MS = 1000, INSTALL_STEP_PAUSE_MS = 100 };

// The copy job (a THREAD_JOB over an INSTALL_JOB): backup, folders, copy with retries, progress,
// cancel and the final message; ends the dialog with 1 after every file was copied, else 0.
// JOB_OK or JOB_FAILED.
uint32_t Install_UpdateJob(void* job);

// Copies, and when that fails creates the destination's folders and copies once more. 0 ok.
int File_CopyCreatingDirs(INSTALL_FS* fs, const char* destination, const char* source);
