// A test program that ends the process owning a window abruptly, as a crash or a power cut of
// the program would: no message, no shutdown, TerminateProcess.
//   termproc TITLE DELAY_MS [WATCH_PATH [AFTER_US]]
// Waits up to 30 s for a visible top-level window titled TITLE, then DELAY_MS milliseconds;
// with WATCH_PATH it then waits (up to 10 s) until that file exists and ends the process
// AFTER_US microseconds later (default 0), so that the end falls inside or just after the
// write that the file belongs to. Prints one line,
// "killed N ms seen|unseen", and ends with 0 once the process is gone; 1 when no window was
// found, 2 on bad arguments, 3 when the process could not be ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

HWND FindVisible(const char* title)
{
    HWND wnd = nullptr;
    while ((wnd = FindWindowExA(nullptr, wnd, nullptr, title)) != nullptr)
        if (IsWindowVisible(wnd)) return wnd;
    return nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 3 || __argc > 5) return 2;
    const char* title = __argv[1];
    const DWORD delay = static_cast<DWORD>(std::strtoul(__argv[2], nullptr, 10));
    const char* watch = __argc >= 4 ? __argv[3] : nullptr;
    const LONGLONG afterUs = __argc == 5 ? std::strtoll(__argv[4], nullptr, 10) : 0;

    HWND wnd = nullptr;
    for (int i = 0; i < 300 && !wnd; ++i) {
        wnd = FindVisible(title);
        if (!wnd) Sleep(100);
    }
    if (!wnd) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process) return 3;

    const DWORD start = GetTickCount();
    Sleep(delay);
    bool seen = false;
    if (watch) {
        // A tight poll: the temporary file of a save lives only for the few milliseconds of
        // its write.
        while (GetTickCount() - start < delay + 10000) {
            if (GetFileAttributesA(watch) != INVALID_FILE_ATTRIBUTES) {
                seen = true;
                break;
            }
            Sleep(0);
        }
        // A spin rather than a sleep: the wait is shorter than the scheduler's tick.
        LARGE_INTEGER freq, t0, t;
        QueryPerformanceFrequency(&freq);
        QueryPerformanceCounter(&t0);
        do QueryPerformanceCounter(&t);
        while (seen && (t.QuadPart - t0.QuadPart) * 1000000 / freq.QuadPart < afterUs);
    }
    const BOOL ended = TerminateProcess(process, 9);
    const DWORD at = GetTickCount() - start;
    if (ended) WaitForSingleObject(process, 10000);
    CloseHandle(process);
    if (!ended) return 3;
    std::printf("killed %lu ms %s\n", static_cast<unsigned long>(at), seen ? "seen" : "unseen");
    std::fflush(stdout);
    return 0;
}
