// Entry point of the game program.
#include <windows.h>

#include "app/system.h"
#include "app/win/window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    const int code = System_WinMain(instance, commandLine, show);
    // A loading job that the shutdown left running still uses the work memory and the other
    // kept objects: end the process (its threads first) before any static destructor runs.
    if (System_JobLeftRunning()) ExitProcess(static_cast<UINT>(code));
    return code;
}
