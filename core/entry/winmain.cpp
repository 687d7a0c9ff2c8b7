// Entry point of the game program.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    (void)instance; (void)commandLine; (void)show;
    return 0;
}
