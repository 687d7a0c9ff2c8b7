// The archive registry shared by the modules that read archives.
#include <cstring>

#include "platform/dat.h"

CDAT* g_Archives[ARCHIVE_SLOTS] = {};
CDAT* g_ScriptArchive = nullptr;

CDAT* Dat_FindOpen(const char* path)
{
    if (!path) return nullptr;
    for (CDAT* dat : g_Archives)
        if (dat && strcmp(dat->GetPath(), path) == 0) return dat;
    return nullptr;
}
