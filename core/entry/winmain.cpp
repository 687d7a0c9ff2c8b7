// Entry point of the game program.
#include <windows.h>

#include "core/win/window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    return System_WinMain(instance, commandLine, show);
}
