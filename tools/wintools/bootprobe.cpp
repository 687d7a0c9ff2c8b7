// Measures the boot of a game program as a player sees it.
//
//   bootprobe EXE OUTFILE [TIMEOUT_MS]
//     Starts EXE in its own folder and times, from just before the process is created: the
//     first visible window of the process ("window_ms"), and the first look at that window's
//     client area that is not all black ("picture_ms"), polled every millisecond over a grid
//     of points. Writes "window_ms W picture_ms P" to OUTFILE, then ends the process. Exit code
//     0 when both were seen within the time-out (default 20000 ms), else 1 (OUTFILE then says
//     what was not seen).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Find {
    DWORD pid;
    HWND wnd;
};

BOOL CALLBACK FindVisible(HWND wnd, LPARAM lp)
{
    Find* f = reinterpret_cast<Find*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid == f->pid && IsWindowVisible(wnd) && !GetWindow(wnd, GW_OWNER)) {
        f->wnd = wnd;
        return FALSE;
    }
    return TRUE;
}

// True when some point of a 16 x 16 grid over the client area is not black.
bool ShowsPicture(HWND wnd)
{
    RECT r;
    if (!GetClientRect(wnd, &r) || r.right <= 0 || r.bottom <= 0) return false;
    HDC dc = GetDC(wnd);
    if (!dc) return false;
    bool seen = false;
    for (int gy = 0; gy < 16 && !seen; ++gy)
        for (int gx = 0; gx < 16 && !seen; ++gx) {
            const COLORREF c = GetPixel(dc, (2 * gx + 1) * r.right / 32, (2 * gy + 1) * r.bottom / 32);
            if (c != CLR_INVALID && (c & 0xFFFFFFu) != 0) seen = true;
        }
    ReleaseDC(wnd, dc);
    return seen;
}

double Ms(const LARGE_INTEGER& from, const LARGE_INTEGER& freq)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

void Write(const char* path, const std::string& text)
{
    FILE* f = std::fopen(path, "w");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 3) return 2;
    const std::string exe = __argv[1];
    const char* out = __argv[2];
    const double timeout = __argc > 3 ? std::atof(__argv[3]) : 20000.0;
    std::string dir = exe;
    const size_t slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);

    std::string cmd = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER freq, t0;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    if (!CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
        Write(out, "start failed\n");
        return 1;
    }
    double windowMs = -1, pictureMs = -1;
    Find f = {pi.dwProcessId, nullptr};
    while (Ms(t0, freq) < timeout) {
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        if (!f.wnd) {
            EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&f));
            if (f.wnd) windowMs = Ms(t0, freq);
        }
        if (f.wnd && ShowsPicture(f.wnd)) {
            pictureMs = Ms(t0, freq);
            break;
        }
        Sleep(1);
    }
    char line[160];
    if (pictureMs >= 0) std::snprintf(line, sizeof line, "window_ms %.1f picture_ms %.1f\n", windowMs, pictureMs);
    else std::snprintf(line, sizeof line, "%s\n", windowMs >= 0 ? "no picture" : "no window");
    Write(out, line);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pictureMs >= 0 ? 0 : 1;
}
