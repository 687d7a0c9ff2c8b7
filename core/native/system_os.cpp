// Native stand-ins for the start-up's OS services: a large desktop, boxes answered with No, an
// NT system whose Documents folder is the temporary folder, and no window.
#include "core/system_os.h"

#include <chrono>
#include <cstring>

#include "platform/util/process.h"

namespace {
int Box(const char*, const char*, uint32_t, int) { return 0; }
void Desktop(int32_t* w, int32_t* h)
{
    *w = 1920;
    *h = 1080;
}
int Documents(char* out)
{
    strcpy(out, "/tmp/");
    return 0;
}
uint32_t DxVersion() { return 0x90000; }
int Run(const char*) { return 1; }
int WindowRect(SYSTEM_RECT*) { return 1; }
void Virtual(int32_t* w, int32_t* h)
{
    *w = 1920;
    *h = 1080;
}
void Close() {}
void* Dc() { return nullptr; }
void ReleaseDc(void*) {}
uint32_t Now()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

SYSTEM_OS g_SystemOs = {Box,   Desktop, System_IsWindowsNT, Documents, DxVersion, Run, WindowRect, Virtual,
                        Close, Dc,      ReleaseDc,          Now};
