// The DirectX version, taken from which runtime libraries can be loaded: the Direct3D 9 runtime
// means 9.0, the Direct3D 8 one 8.0.
#include "platform/dxinfo.h"

#include <windows.h>

static bool HasLibrary(const char* name)
{
    HMODULE m = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return false;
    FreeLibrary(m);
    return true;
}

uint32_t CDX_INFO::GetVersion()
{
    if (HasLibrary("d3d9.dll")) return 0x90000;
    if (HasLibrary("d3d8.dll")) return 0x80000;
    return 0;
}
