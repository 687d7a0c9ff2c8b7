// The album's block of config.dat (block 5): the switch that records seen pictures, character
// mode, the 51-row button table, thumbnails, rows per character, the picture table, help,
// music and voices, and the row and variant counts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum ALBUM_ROW : int32_t {
    ALBUM_ROW_COMPLETION = 0,
    ALBUM_ROW_CHAR = 1,    // + character (1 to 16)
    ALBUM_ROW_PAGE = 17,   // + page (17 to 24)
    ALBUM_ROW_THUMB = 25,  // + slot (25 to 44)
    ALBUM_ROW_NAME = 45,
    ALBUM_ROW_PREV = 46,
    ALBUM_ROW_NEXT = 47,
    ALBUM_ROW_SELECT_BACK = 48,
    ALBUM_ROW_BACK = 49,
    ALBUM_ROW_SCREEN = 50,
    ALBUM_ROW_COUNT = 51,
};

enum {
    ALBUM_MAX_CHARS = 16,
    ALBUM_MAX_PAGES = 8,
    ALBUM_MAX_PER_PAGE = 20,
    ALBUM_MAX_ROWS = 512,
    ALBUM_MAX_VARIANTS = 32,
    ALBUM_MAX_FLAGS = 512,  // system flags 1024 to 1535
    ALBUM_MAX_VOICES = 8,
    ALBUM_NO_PICTURE = 0xFFFF,
};

#pragma pack(push, 1)
union ALBUM_CONFIG {
    struct {
        uint32_t enabled;                       // 0: seen pictures are not recorded
        uint32_t charMode;                      // 1: a character selection comes first
        BUTTON_ENTRY buttons[ALBUM_ROW_COUNT];  // ALBUM_ROW
        uint32_t thumbBase;
        uint32_t backBase;  // -1 none
        uint32_t perPage;
        uint32_t charRows[ALBUM_MAX_CHARS];
        uint16_t pictures[ALBUM_MAX_ROWS][ALBUM_MAX_VARIANTS];
        uint32_t help;
        int32_t helpBarX;
        int32_t helpBarY;
        uint32_t music;  // -1 none
        uint32_t voiceCount;
        uint32_t voices[ALBUM_MAX_VOICES];
        int32_t rowCount;
        uint8_t variants[ALBUM_MAX_ROWS];
    };
    uint8_t bytes[37092];
};
#pragma pack(pop)
static_assert(sizeof(ALBUM_CONFIG) == 37092, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, thumbBase) == 3680, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, charRows) == 3692, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, pictures) == 3756, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, help) == 36524, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, voices) == 36544, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, rowCount) == 36576, "ALBUM_CONFIG layout");
static_assert(offsetof(ALBUM_CONFIG, variants) == 36580, "ALBUM_CONFIG layout");
