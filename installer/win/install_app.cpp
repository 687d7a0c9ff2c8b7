// The install tool's flow, its two dialogs, the registry lookup of the installed game and the
// free-space display.
#include "installer/install_app.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/util/debug.h"
#include "core/util/thread.h"
#include "installer/install_ids.h"
#include "installer/install_job.h"
#include "installer/texttable.h"
#include "installer/win/install_fs.h"
#include "platform/util/cmdline.h"
#include "platform/util/file.h"
#include "platform/util/list.h"
#include "platform/util/mutex.h"
#include "platform/util/path.h"

namespace {

// Acquired first in Install_Main; failing to get it means another instance is running.
CMUTEX g_InstallMutex;
CLIST g_InstallArgs;
// Ends with a backslash, as file names are appended to it directly.
char g_ModuleDir[PATH_MAX_BYTES];
// The worker reads this table too, so it may be deleted only once the job has stopped.
CTEXT_TABLE* g_Ini;
char g_Caption[256];
HINSTANCE g_InstallInstance;
HWND g_InstallOwner;  // none
// The chosen folder. The job holds a pointer to this buffer, not a copy, so it must not change
// while a job runs.
char g_InstallDir[PATH_MAX_BYTES];
// Set by the folder dialog from the registry; 1 makes the job back up the files it replaces.
int g_Installed;
HWND g_ProgressDlg;
// Written by the dialog's thread and read by the worker, hence atomic.
std::atomic<int> g_Cancel;
// Null unless a job was started and has not yet been collected by Install_Run.
CTHREAD* g_InstallWorker;

// What the copy job works on; static, so a job left running never sees them freed.
WIN_INSTALL_FS g_JobFs;
WIN_PROGRESS_VIEW g_JobView;
INSTALL_JOB g_Job;

const char* Install_GetModuleDir() { return g_ModuleDir; }

const char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kDefaultCaption[] = "インストール";

// Null text becomes an empty string; longer text is cut to fit.
void CopyText(char* out, size_t size, const char* text) { snprintf(out, size, "%s", text ? text : ""); }

// Reads a string value; the key is opened for reading only. 0 ok; 1 when the key or value
// cannot be read, is not a string, or does not fit the 256-byte buffer.
int Reg_ReadString(HKEY root, const char* subkey, const char* valueName, char* buffer, DWORD* type)
{
    // The buffer must hold 257 bytes: a value of 256 bytes that includes its terminator is copied
    // with one more zero.
    buffer[0] = 0;
    HKEY key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 1;
    char data[257];
    DWORD size = 256;
    DWORD kind = 0;
    LONG r = RegQueryValueExA(key, valueName, nullptr, &kind, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || (kind != REG_SZ && kind != REG_EXPAND_SZ) || size > 256) return 1;
    // Registry strings need not be stored with a terminator, so one is added.
    data[size] = 0;
    if (size > 0 && data[size - 1] != 0 && size == 256) return 1;  // no room for the terminator
    memcpy(buffer, data, size + 1);
    if (type) *type = kind;
    return 0;
}

// An uninstall key counts as installed when its DisplayName can be read; a key without that value
// does not.
int Install_IsRegistered(const char* key)
{
    std::string subkey = std::string(kUninstallRoot) + key;
    char value[257];
    return Reg_ReadString(HKEY_LOCAL_MACHINE, subkey.c_str(), "DisplayName", value, nullptr) == 0;
}

int Install_GetUninstallString(const char* key, char* buffer)
{
    std::string subkey = std::string(kUninstallRoot) + key;
    return Reg_ReadString(HKEY_LOCAL_MACHINE, subkey.c_str(), "UninstallString", buffer, nullptr);
}

// Total free bytes of the drive: whole MB and the rest. 0; on failure both 0 and 1.
int Disk_GetFreeSpaceMB(const char* root, uint32_t* mbOut, uint32_t* restOut)
{
    ULARGE_INTEGER available, total, free;
    *mbOut = 0;
    *restOut = 0;
    if (!GetDiskFreeSpaceExA(root, &available, &total, &free)) return 1;
    // A shift by 20 divides by 1048576: 1610612736 bytes are 1536 MB with rest 0. Sizes beyond 32
    // bits of MB stay at the maximum instead of wrapping to a small number.
    uint64_t mb = free.QuadPart >> 20;
    *mbOut = mb > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(mb);
    *restOut = static_cast<uint32_t>(free.QuadPart & 0xFFFFF);
    return 0;
}

uint32_t Install_GetFreeSpaceMB()
{
    // The drive letter of the chosen folder gives the root: "D:\Game\" asks about "D:\". An empty
    // folder or a failed query counts as 0 MB, which keeps Start disabled for any positive
    // requirement.
    char root[4] = {g_InstallDir[0], ':', '\\', 0};
    uint32_t mb = 0, rest = 0;
    if (!g_InstallDir[0] || Disk_GetFreeSpaceMB(root, &mb, &rest)) return 0;
    return mb;
}

// Refreshes both figures and the Start button from g_InstallDir, so that must be up to date before
// the call.
void Install_ShowFreeSpace(HWND dialog)
{
    uint32_t freeMB = Install_GetFreeSpaceMB();
    char text[64];
    Install_FormatGB(text, sizeof text, freeMB);
    SetDlgItemTextA(dialog, IDC_INSTALL_FREE_GB, text);
    Install_FormatMB(text, sizeof text, freeMB);
    SetDlgItemTextA(dialog, IDC_INSTALL_FREE_MB, text);
    int32_t required = g_Ini->GetInt(INSTALL_LINE_REQUIRED, 0);
    EnableWindow(GetDlgItem(dialog, IDOK), Install_SpaceSuffices(freeMB, required) ? TRUE : FALSE);
}

// The folder in the edit box, with a trailing backslash.
void Install_ReadFolder(HWND dialog)
{
    // One byte is kept free for the backslash.
    GetDlgItemTextA(dialog, IDC_INSTALL_FOLDER_EDIT, g_InstallDir, PATH_MAX_BYTES - 1);
    Path_AddBackslash(g_InstallDir);
}

int CALLBACK Shell_BrowseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // The start folder can be selected only once the chooser's window exists. TRUE tells it that
    // data is a path string and not an item list.
    if (message == BFFM_INITIALIZED && data) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

// The shell's folder chooser for file-system folders. 0 with the chosen path (trailing
// backslash) in pathOut; 2 when cancelled.
int Shell_BrowseFolder(HWND owner, const char* title, char* pathOut, const char* initialFolder)
{
    // The shell writes the chosen item's display name here and expects MAX_PATH bytes; the full
    // path comes from the item list below.
    char display[MAX_PATH];
    BROWSEINFOA info;
    memset(&info, 0, sizeof info);
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = Shell_BrowseFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(initialFolder);
    LPITEMIDLIST items = SHBrowseForFolderA(&info);
    if (!items) return 2;
    char path[MAX_PATH] = {};
    BOOL ok = SHGetPathFromIDListA(items, path);
    // The item list belongs to the caller and comes from the COM task allocator, so it is released
    // there.
    CoTaskMemFree(items);
    // Leaves room for the added backslash and the terminator. A choice without a usable path is
    // reported like a cancel, and pathOut stays unchanged.
    if (!ok || strlen(path) >= PATH_MAX_BYTES - 1) return 2;
    strcpy(pathOut, path);
    Path_AddBackslash(pathOut);
    return 0;
}

// Lets the user settle g_InstallDir and closes with 0 for Start or 1 for Cancel, the values
// Install_Run tests. Setup also decides g_Installed, on which the job's backup step depends.
INT_PTR CALLBACK Install_FolderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, g_Caption);
        // The table check guarantees three fields on this line, so the key is not null.
        const char* key = g_Ini->GetString(INSTALL_LINE_PRODUCT, 2);
        Debug_Printf("    key: [%s].\n", key);
        char text[512];
        if (Install_IsRegistered(key)) {
            snprintf(text, sizeof text, "%s： インストールされています。", key);
            SetDlgItemTextA(dialog, IDC_INSTALL_STATE, text);
            g_Installed = 1;
            char command[257];
            // When the uninstall command cannot be read the folder stays empty, and the user has
            // to enter one.
            g_InstallDir[0] = 0;
            if (Install_GetUninstallString(key, command) == 0)
                Install_FolderFromUninstallCommand(command, g_InstallDir);
            SetDlgItemTextA(dialog, IDC_INSTALL_FOLDER_EDIT, g_InstallDir);
        } else {
            snprintf(text, sizeof text, "%s： インストールされていません。", key);
            SetDlgItemTextA(dialog, IDC_INSTALL_STATE, text);
            g_Installed = 0;
            char programFiles[PATH_MAX_BYTES];
            char proposal[PATH_MAX_BYTES] = "";
            if (File_GetSpecialFolder(dialog, 0x26, programFiles) == 0) {
                int n = snprintf(proposal, sizeof proposal, "%s%s\\", programFiles,
                                 g_Ini->GetString(INSTALL_LINE_PRODUCT, 1));
                // A proposal that does not fit is dropped whole, since a cut path would name
                // another folder.
                if (n < 0 || n >= PATH_MAX_BYTES) proposal[0] = 0;
                SetDlgItemTextA(dialog, IDC_INSTALL_FOLDER_EDIT, proposal);
            }
            CopyText(g_InstallDir, sizeof g_InstallDir, proposal);
        }
        int32_t required = g_Ini->GetInt(INSTALL_LINE_REQUIRED, 0);
        Install_FormatGB(text, sizeof text, required);
        SetDlgItemTextA(dialog, IDC_INSTALL_REQUIRED_GB, text);
        Install_FormatMB(text, sizeof text, required);
        SetDlgItemTextA(dialog, IDC_INSTALL_REQUIRED_MB, text);
        // With the focus on Cancel, pressing Enter straight away does not start the update.
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        // Comes last because it needs the folder settled above.
        Install_ShowFreeSpace(dialog);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Enter reaches here even while Start is disabled.
            if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return TRUE;
            // Takes the text once more, so the job works on exactly what the box shows.
            Install_ReadFolder(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 1); return TRUE;
        // No notification code is tested, so each message from the edit box arrives here and the
        // free space follows the text as it is typed.
        case IDC_INSTALL_FOLDER_EDIT:
            Install_ReadFolder(dialog);
            Install_ShowFreeSpace(dialog);
            return TRUE;
        case IDC_INSTALL_BROWSE: {
            char initial[PATH_MAX_BYTES];
            GetDlgItemTextA(dialog, IDC_INSTALL_FOLDER_EDIT, initial, PATH_MAX_BYTES);
            char chosen[PATH_MAX_BYTES];
            // On cancel, both the box and g_InstallDir keep their old folder.
            if (Shell_BrowseFolder(dialog, "アップデート先フォルダを選択してください。", chosen, initial) == 0) {
                SetDlgItemTextA(dialog, IDC_INSTALL_FOLDER_EDIT, chosen);
                CopyText(g_InstallDir, sizeof g_InstallDir, chosen);
                Install_ShowFreeSpace(dialog);
            }
            return TRUE;
        }
        }
        break;
    }
    return FALSE;
}

// Starts the job when the dialog opens and closes only on WM_INSTALL_JOB_END, whose wParam becomes
// the dialog's result: 1 done, 0 not.
INT_PTR CALLBACK Install_ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, g_Caption);
        SetDlgItemTextA(dialog, IDC_PROGRESS_FOLDER, g_InstallDir);
        SetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, "");
        SetDlgItemTextA(dialog, IDC_PROGRESS_PERCENT, "");
        g_ProgressDlg = dialog;
        // Reset before the worker starts, or an earlier cancel would stop the new job at its first
        // file.
        g_Cancel = 0;
        // A previous worker is freed only if it has really stopped. One still running keeps its
        // place and no second one is made, because both would share g_Job.
        if (g_InstallWorker && g_InstallWorker->Stop() == 0) {
            delete g_InstallWorker;
            g_InstallWorker = nullptr;
        }
        g_JobView.dialog = dialog;
        g_JobView.caption = g_Caption;
        // Filled in completely before Start, as the worker reads it from then on.
        g_Job = INSTALL_JOB{g_Ini, g_InstallDir, Install_GetModuleDir(), g_Installed, &g_Cancel, &g_JobFs, &g_JobView};
        CTHREAD* worker = g_InstallWorker ? nullptr : new CTHREAD;
        // The tests run in order, so Start is tried only on a thread that was created.
        if (!worker || worker->Create(THREAD_PRIORITY_NORMAL) || worker->Start(Install_UpdateJob, &g_Job)) {
            // Without a worker no job could end the dialog: end it here, as interrupted.
            delete worker;
            // Posted, so the dialog finishes opening before the message closes it.
            PostMessageA(dialog, WM_INSTALL_JOB_END, 0, 0);
        } else {
            g_InstallWorker = worker;
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // The dialog stays open until the job notices the flag and reports its end.
            g_Cancel = 1;  // the job stops before its next file
            return TRUE;
        }
        break;
    case WM_INSTALL_JOB_END:
        g_ProgressDlg = nullptr;
        EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
    }
    return FALSE;
}

// 0 when the copy job is no longer running (its data may then be freed).
int Install_Run()
{
    Debug_Printf("install: start.\n");
    std::string question;
    for (uint32_t f = 0; f < g_Ini->GetFieldCount(INSTALL_LINE_QUESTION); f++) {
        question += g_Ini->GetString(INSTALL_LINE_QUESTION, f);
        question += "\n";
    }
    // No is the default button, so Enter alone does not begin an update.
    if (MessageBoxA(g_InstallOwner, question.c_str(), g_Caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        Debug_Printf("install: cancel.\n");
        return 0;
    }
    INT_PTR r = DialogBoxParamA(g_InstallInstance, MAKEINTRESOURCEA(IDD_INSTALL_FOLDER), g_InstallOwner,
                                Install_FolderDlgProc, 0);
    if (r == -1) {
        MessageBoxA(g_InstallOwner, "ダイアログを表示できませんでした。", g_Caption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (r == 1) return 0;
    r = DialogBoxParamA(g_InstallInstance, MAKEINTRESOURCEA(IDD_INSTALL_PROGRESS), g_InstallOwner,
                        Install_ProgressDlgProc, 0);
    if (r == -1) {
        MessageBoxA(g_InstallOwner, "ダイアログを表示できませんでした。", g_Caption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // A failed job also ends with 0, so after its own error message this one follows.
    if (r == 0) {
        char text[512];
        snprintf(text, sizeof text, "『%s』 の\nアップデートを中断しました。\n",
                 g_Ini->GetString(INSTALL_LINE_PRODUCT, 0));
        MessageBoxA(g_InstallOwner, text, g_Caption, MB_OK | MB_ICONWARNING);
    }
    int running = 0;
    if (g_InstallWorker) {
        // A nonzero answer means the job still runs; it is passed up so that Install_Main keeps
        // the table alive.
        running = g_InstallWorker->Stop();
        delete g_InstallWorker;  // a job left running keeps its own state
        g_InstallWorker = nullptr;
    }
    Debug_Printf("install: end.\n");
    return running;
}

}  // namespace

// Exit code 1 stands for a second instance or an unusable table. Once the dialogs have been
// reached the code is 0, even if the user cancels or the copy fails.
int Install_Main(void* instance, const char* commandLine)
{
    g_InstallInstance = static_cast<HINSTANCE>(instance);
    if (!g_InstallMutex.Acquire("Trevix.exe")) {
        Debug_Printf("[error] 多重起動はできません。\n");
        return 1;
    }
    // The argument count is tested first, so Get(0) is used only when there is an argument. "/i"
    // shows the version box and ends without loading the table.
    if (CommandLine_Parse(commandLine, &g_InstallArgs) >= 1 &&
        strcmp(static_cast<const char*>(g_InstallArgs.Get(0)), "/i") == 0) {
        char text[256];
        snprintf(text, sizeof text, "model : %s\nsoftware version : %s\n", "QEV_UPDATE", "V1.00.00");
        MessageBoxA(nullptr, text, "program information", MB_OK);
        return 0;
    }
    File_GetModuleDirectory(nullptr, g_ModuleDir);

    // The table is checked whole before anything is asked or touched.
    g_Ini = new CTEXT_TABLE('\t');
    std::string path = std::string(g_ModuleDir) + "Program\\update.ini";
    char why[256] = "";
    // Flags 3 drop empty lines and "//" lines (1 + 2). The fixed line numbers of the table count
    // only the lines that remain, so both flags are needed.
    int bad = g_Ini->Load(path.c_str(), 0, 3);
    if (bad) CopyText(why, sizeof why, "table: cannot be read");
    else bad = Install_CheckTable(*g_Ini, why);
    // Read even from a table that failed, so the error box can carry its caption; when the line is
    // missing the default takes its place.
    const char* caption = g_Ini->GetString(INSTALL_LINE_CAPTION, 0);
    CopyText(g_Caption, sizeof g_Caption, caption ? caption : kDefaultCaption);
    if (bad) {
        Debug_Printf("[error] %s\n", why);
        MessageBoxA(nullptr, "Program\\update.ini を読み込めませんでした。", g_Caption, MB_OK | MB_ICONWARNING);
        delete g_Ini;
        g_Ini = nullptr;
        return 1;
    }

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // The result is kept because only a successful call may be balanced by CoUninitialize.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // for the folder chooser

    int jobRunning = Install_Run();

    if (SUCCEEDED(com)) CoUninitialize();
    // With a job still running the table is left allocated, since the worker may still read it.
    if (!jobRunning) {
        delete g_Ini;
        g_Ini = nullptr;
    }
    return 0;
}
