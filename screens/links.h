// What the screens reach in the start-up: running a script entry, ending the game in progress,
// the quit question, stopping a movie and the save thumbnail. The start-up's wiring
// (app/system_links.cpp) fills every entry; the calls below skip an entry left null.
#pragma once
#include <cstdint>

struct SCREEN_LINKS {
    int (*runScript)(int32_t slot, const char* name, int32_t entry);
    void (*unload)();
    int (*confirmQuit)();
    void (*stopMovie)();
    int (*captureThumbnail)();
};

extern SCREEN_LINKS g_ScreenLinks;

// The entries as the screens' service tables call them. Unlinked, the script and thumbnail
// calls report failure (1) and the quit question answers "keep running" (0).
int Screen_RunScript(int32_t slot, const char* name, int32_t entry);
void Screen_Unload();
int Screen_ConfirmQuit();
void Screen_StopMovie();
int Screen_CaptureThumbnail();
