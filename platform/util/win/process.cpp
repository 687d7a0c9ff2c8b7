/*
 * Starts a program from a command line built here, optionally waits for it and reads its exit
 * code, and separately answers whether the system is of the NT family. The current directory is
 * changed for this whole process before the start and is not set back, even when the start fails.
 */
#include "platform/util/process.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/util/debug.h"
#include "platform/util/path.h"

int Process_Run(const char* program, const char* arguments, int wait, uint32_t* exitCode)
{
    if (!program || !program[0] || strchr(program, '"')) return 1;
    char folder[PATH_MAX_BYTES];
    // A program given without a backslash has no folder part, and the current directory then stays
    // as it is.
    if (strlen(program) < PATH_MAX_BYTES && Path_GetDirectory(folder, program) == 0 && folder[0])
        SetCurrentDirectoryA(folder);

    // The 3 covers two quotation marks and the terminator. For a.exe with -x that is 5 + 3 + 2 + 1
    // = 11 bytes.
    size_t length = strlen(program) + 3 + (arguments ? strlen(arguments) + 1 : 0);
    char* line = static_cast<char*>(malloc(length));
    if (!line) return 1;
    strcpy(line, "\"");
    strcat(line, program);
    strcat(line, "\"");
    if (arguments) {
        strcat(line, " ");
        strcat(line, arguments);
    }

    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                                  &startup, &info);
    free(line);
    if (!started) {
        Debug_Printf("[error] process: [%s] - failed.\n", program);
        return 1;
    }
    CloseHandle(info.hThread);
    if (wait) WaitForSingleObject(info.hProcess, INFINITE);
    if (exitCode) {
        DWORD code = 0;
        // Without wait, a program that is still running yields STILL_ACTIVE (259) here.
        GetExitCodeProcess(info.hProcess, &code);
        *exitCode = code;
    }
    CloseHandle(info.hProcess);
    return 0;
}

int System_IsWindowsNT()
{
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Every supported system is of the NT family; a failed query counts as one.
    if (!GetVersionExA(&info)) return 1;
#pragma GCC diagnostic pop
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
}
