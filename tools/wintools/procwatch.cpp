// A test program that looks at the game's process from outside, for the random-input run and
// the soak: whether its window still answers, and what memory and handles the process holds.
//   procwatch TITLE [TIMEOUT_MS]
//     Finds the visible top-level window titled TITLE, sends it WM_NULL and waits up to
//     TIMEOUT_MS (default 5000) for the answer, then prints one line:
//       "pid P responding R private B working B peak B handles N gdi G user U"
//     (bytes; R is 1 when the window answered in time). Exit code 0 when the window answered,
//     1 when there is no such window, 3 when it did not answer, 4 when the process could not
//     be opened (the line is printed with what could be read).
// Where the calls on the process handle give nothing (Wine fills neither the private bytes nor
// the handle count of another process), the system's process list gives them.
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct ListedProcess {
    bool found = false;
    unsigned long long privateBytes = 0;
    unsigned long handles = 0;
};

// One of the system's lists from NtQuerySystemInformation into buf; false when it cannot be
// had. The lists grow between calls: it retries with what the call asked for, up to limit bytes.
bool QuerySystem(ULONG what, std::vector<unsigned char>& buf, size_t limit)
{
    using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto query = ntdll ? reinterpret_cast<QueryFn>(
                             reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                       : nullptr;
    if (!query) return false;
    buf.assign(1 << 16, 0);
    ULONG need = 0;
    LONG st;
    while ((st = query(what, buf.data(), static_cast<ULONG>(buf.size()), &need)) == static_cast<LONG>(0xC0000004L) &&
           buf.size() < limit)
        buf.resize(need > buf.size() ? need + 65536 : buf.size() * 2);
    return st == 0;
}

// The entry of process pid in the system's process list.
ListedProcess FromProcessList(DWORD pid)
{
    ListedProcess r;
    std::vector<unsigned char> buf;
    if (!QuerySystem(SystemProcessInformation, buf, 16u << 20)) return r;
    size_t at = 0;
    while (at + sizeof(SYSTEM_PROCESS_INFORMATION) <= buf.size()) {
        const auto* p = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buf.data() + at);
        if (reinterpret_cast<ULONG_PTR>(p->UniqueProcessId) == pid) {
            r.found = true;
            r.privateBytes = p->PrivatePageCount;
            r.handles = p->HandleCount;
            return r;
        }
        if (p->NextEntryOffset == 0) break;
        at += p->NextEntryOffset;
    }
    return r;
}

// The number of open handles of process pid in the system's handle list; -1 when the list
// cannot be had.
long CountHandles(DWORD pid)
{
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    const ULONG kSystemHandleInformation = 16;
    std::vector<unsigned char> buf;
    if (!QuerySystem(kSystemHandleInformation, buf, 64u << 20) || buf.size() < sizeof(ULONG_PTR)) return -1;
    ULONG count = 0;
    std::memcpy(&count, buf.data(), sizeof count);
    const size_t first = sizeof(ULONG_PTR);  // the count, padded to the entries' alignment
    if (count > (buf.size() - first) / sizeof(Entry)) return -1;
    long n = 0;
    for (ULONG i = 0; i < count; ++i) {
        Entry e;
        std::memcpy(&e, buf.data() + first + i * sizeof(Entry), sizeof e);
        if (e.ownerPid == pid) ++n;
    }
    return n;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 2 || __argc > 3) return 2;
    const long wait = __argc == 3 ? std::strtol(__argv[2], nullptr, 10) : 5000;
    if (wait <= 0 || wait > 600000) return 2;
    HWND wnd = nullptr;
    // The first visible window with that title (the quit question shares it).
    while ((wnd = FindWindowExA(nullptr, wnd, nullptr, __argv[1])) != nullptr)
        if (IsWindowVisible(wnd) && !GetWindow(wnd, GW_OWNER)) break;
    if (!wnd) return 1;

    DWORD_PTR answer = 0;
    const bool responding = SendMessageTimeoutA(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                                static_cast<UINT>(wait), &answer) != 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);

    PROCESS_MEMORY_COUNTERS_EX mem = {};
    mem.cb = sizeof mem;
    DWORD handles = 0, gdi = 0, user = 0;
    bool opened = false;
    if (HANDLE proc = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)) {
        opened = true;
        if (!GetProcessMemoryInfo(proc, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem), sizeof mem)) mem = {};
        if (!GetProcessHandleCount(proc, &handles)) handles = 0;
        gdi = GetGuiResources(proc, GR_GDIOBJECTS);
        user = GetGuiResources(proc, GR_USEROBJECTS);
        CloseHandle(proc);
    }
    const ListedProcess listed = FromProcessList(pid);
    if (listed.found && mem.PrivateUsage == 0) mem.PrivateUsage = listed.privateBytes;
    if (handles == 0) {
        // Wine's process list gives the size of the process's handle table, not the handles in
        // it: the handle list counts them.
        const long counted = CountHandles(pid);
        handles = counted >= 0 ? static_cast<DWORD>(counted) : listed.found ? listed.handles : 0;
    }
    std::printf("pid %lu responding %d private %llu working %llu peak %llu handles %lu gdi %lu user %lu\n",
                static_cast<unsigned long>(pid), responding ? 1 : 0, static_cast<unsigned long long>(mem.PrivateUsage),
                static_cast<unsigned long long>(mem.WorkingSetSize),
                static_cast<unsigned long long>(mem.PeakWorkingSetSize), static_cast<unsigned long>(handles),
                static_cast<unsigned long>(gdi), static_cast<unsigned long>(user));
    std::fflush(stdout);
    if (!responding) return 3;
    return opened ? 0 : 4;
}
