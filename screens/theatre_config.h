// The theatre's block of config.dat (block 8): the 39-row button table, thumbnails, entries per
// tab, the kind and record of every entry, help placement and music.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum THEATRE_ROW : int32_t {
    THEATRE_ROW_COMPLETION = 0,
    THEATRE_ROW_TAB = 1,    // + tab (1 to 16)
    THEATRE_ROW_PAGE = 17,  // + page (17 to 24)
    THEATRE_ROW_SLOT = 25,  // + slot (25 to 36)
    THEATRE_ROW_BACK = 37,
    THEATRE_ROW_SCREEN = 38,
    THEATRE_ROW_COUNT = 39,
};

enum {
    THEATRE_MAX_TABS = 16,
    THEATRE_MAX_PAGES = 8,
    THEATRE_PER_PAGE = 12,
    THEATRE_MAX_ENTRIES = 512,
    THEATRE_MAX_VARIANTS = 32,
    THEATRE_KIND_PICTURE = 0,
    THEATRE_KIND_EVENT = 1,
    THEATRE_NO_PICTURE = 0xFFFF,
};

#pragma pack(push, 1)
union THEATRE_CONFIG {
    struct {
        uint32_t unused0;
        BUTTON_ENTRY buttons[THEATRE_ROW_COUNT];  // THEATRE_ROW
        uint32_t thumbBase;
        uint32_t tabCount[THEATRE_MAX_TABS];
        int16_t kind[THEATRE_MAX_ENTRIES];  // THEATRE_KIND_*
        uint16_t records[THEATRE_MAX_ENTRIES][THEATRE_MAX_VARIANTS];
        uint32_t help;
        int32_t helpBarX;
        int32_t helpBarY;
        uint32_t music;  // -1 none
    };
    uint8_t bytes[36688];
};
#pragma pack(pop)
static_assert(sizeof(THEATRE_CONFIG) == 36688, "THEATRE_CONFIG layout");
static_assert(offsetof(THEATRE_CONFIG, thumbBase) == 2812, "THEATRE_CONFIG layout");
static_assert(offsetof(THEATRE_CONFIG, kind) == 2880, "THEATRE_CONFIG layout");
static_assert(offsetof(THEATRE_CONFIG, records) == 3904, "THEATRE_CONFIG layout");
static_assert(offsetof(THEATRE_CONFIG, help) == 36672, "THEATRE_CONFIG layout");
static_assert(offsetof(THEATRE_CONFIG, music) == 36684, "THEATRE_CONFIG layout");
