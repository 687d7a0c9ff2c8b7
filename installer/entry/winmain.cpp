// Entry point of the install and update tool.
#include <windows.h>

#include "installer/install_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return Install_Main(instance, commandLine);
}
