// The screens' calls into the start-up, through the table it fills.
#include "screens/links.h"

// Zero-filled, so each call below can test its entry for null before the table is filled. An entry
// added later needs the same test and a result for the unlinked case.
SCREEN_LINKS g_ScreenLinks = {};

int Screen_RunScript(int32_t slot, const char* name, int32_t entry)
{
    return g_ScreenLinks.runScript ? g_ScreenLinks.runScript(slot, name, entry) : 1;
}

void Screen_Unload()
{
    if (g_ScreenLinks.unload) g_ScreenLinks.unload();
}

int Screen_ConfirmQuit() { return g_ScreenLinks.confirmQuit ? g_ScreenLinks.confirmQuit() : 0; }

void Screen_StopMovie()
{
    if (g_ScreenLinks.stopMovie) g_ScreenLinks.stopMovie();
}

int Screen_CaptureThumbnail() { return g_ScreenLinks.captureThumbnail ? g_ScreenLinks.captureThumbnail() : 1; }
