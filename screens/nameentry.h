// The name entry (MODE_NAMEENTRY): an on-screen keyboard of three pages of full-width
// characters, pushed over the game by the script. Variable 504 names the string variable that
// holds the starting name and receives the typed one, variable 505 the maximum length. The name
// is kept as keys of the table, never as free text.
#pragma once
#include <cstdint>

#include "core/step.h"
#include "screens/nameentry_config.h"

class CMODE_MANAGER;

enum {
    NAMEENTRY_PAGES = 3,
    NAMEENTRY_KEYS = 90,
    NAMEENTRY_POSITIONS = 32,
    NAMEENTRY_MAX_LEN = 31,  // a 64-byte string variable holds 31 characters and the zero
    NAMEENTRY_FONT_SLOT = 5,
    SURF_NAMEENTRY_GLYPH = 600,  // + 90 x page + key
    SURF_NAMEENTRY_BACK = 870,   // 870 to 881: graphic.dat entries 385 to 396
    SURF_NAMEENTRY_CURSOR = 881,
};

struct NAMEENTRY_PAIR {
    int32_t key, page;  // -1, -1 empty
};

struct NAMEENTRY_STATE {
    NAMEENTRY_PAIR pairs[NAMEENTRY_POSITIONS];
    int32_t cursor;
    int32_t maxLen;
    int32_t page;
};
extern NAMEENTRY_STATE g_NameEntry;

// The Shift-JIS character of a key (two bytes and a zero), or null for a key the page lacks.
const char* NameEntry_KeyChar(int32_t page, int32_t key);

// What the name entry reaches beyond the screen services: the key font and its glyphs.
// Entries start at the real renderer; tests replace them and restore with NameEntry_ResetServices.
struct NAMEENTRY_SERVICES {
    int (*loadFont)(uint32_t entry);  // font.dat entry into font slot 5; 0 loaded
    void (*releaseFont)();
    // Text from font slot 5 into a surface at (0, 0), no effects, from empty.
    void (*drawGlyph)(uint32_t surface, const char* text, const uint8_t rgb[3]);
    void (*fillRgb)(uint32_t surface, const uint8_t rgb[3]);
};
extern NAMEENTRY_SERVICES g_NameEntryServices;
void NameEntry_ResetServices();

int NameEntry_LoadConfig(const uint8_t* entry, uint32_t entrySize);
uint32_t NameEntry_LoadJob(void* arg);
int NameEntry_Init(CMODE_MANAGER* manager, int32_t id);
int NameEntry_Main(CMODE_MANAGER* manager, int32_t id);
int NameEntry_Uninit(CMODE_MANAGER* manager, int32_t id);
void NameEntry_OnInput(int32_t hovered);
void NameEntry_ShowHelp(int32_t hovered);
// Redraw of the screen under the dialog box, nothing hovered.
void NameEntry_DrawForDialog();
// The step sequences: 0 the fade, 1 the glyph fade, 2 the cursor blink.
CSTEP_SEQ* NameEntry_Seq(int32_t i);
