// The name entry's block of config.dat (block 10): the 96-row button table, the key font and
// its colours, help placement, music and the voice of an accepted name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum NAMEENTRY_ROW : int32_t {
    NAMEENTRY_ROW_FIELD = 0,  // the name field: one character cell
    NAMEENTRY_ROW_KEY = 1,    // + key
    NAMEENTRY_ROW_TAB = 91,   // + page
    NAMEENTRY_ROW_DELETE = 94,
    NAMEENTRY_ROW_OK = 95,
    NAMEENTRY_ROW_COUNT = 96,
};

#pragma pack(push, 1)
struct NAMEENTRY_CONFIG {
    uint32_t unused0;
    BUTTON_ENTRY buttons[NAMEENTRY_ROW_COUNT];  // NAMEENTRY_ROW
    uint32_t fontEntry;                         // font.dat entry of the key font
    uint8_t glyphColor[3];                      // red, green, blue
    uint8_t unused1;
    uint8_t hoverColor[3];
    uint8_t unused2;
    uint32_t help;  // 0: no help texts
    int32_t helpBarX;
    int32_t helpBarY;
    int32_t musicEntry;  // sound.dat entry, -1 none
    int32_t voiceEntry;  // played when a name is accepted, -1 none
};
#pragma pack(pop)
static_assert(sizeof(NAMEENTRY_CONFIG) == 6948, "NAMEENTRY_CONFIG layout");
static_assert(offsetof(NAMEENTRY_CONFIG, fontEntry) == 6916, "NAMEENTRY_CONFIG layout");
static_assert(offsetof(NAMEENTRY_CONFIG, hoverColor) == 6924, "NAMEENTRY_CONFIG layout");
static_assert(offsetof(NAMEENTRY_CONFIG, help) == 6928, "NAMEENTRY_CONFIG layout");
static_assert(offsetof(NAMEENTRY_CONFIG, voiceEntry) == 6944, "NAMEENTRY_CONFIG layout");
