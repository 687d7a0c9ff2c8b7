// The window and process calls of the script's exec and movie commands, behind a table so that the
// command runs without the OS in tests. The Windows build hides and shows the game window and
// starts the program; the native build has stand-ins that start nothing.
#pragma once
#include <cstdint>

struct CMD_SYSTEM_OS {
    void (*hideWindow)();
    // Shows the game window again (SW_SHOW) and updates it.
    void (*showWindow)();
    // Runs program with arguments and waits for its end; 0 with its exit code, 1 when it could
    // not be started.
    int (*runAndWait)(const char* program, const char* arguments, uint32_t* exitCode);
    // Marks the whole game window for repainting.
    void (*invalidateWindow)();
};

extern CMD_SYSTEM_OS g_CmdSystemOs;
