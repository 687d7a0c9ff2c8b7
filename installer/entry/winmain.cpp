// Entry point of the install and update tool.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    (void)instance; (void)commandLine; (void)show;
    return 0;
}
