// The replay screen's block of config.dat (block 7): character mode, the 42-row button table,
// thumbnails, scene counts and script entries, help placement, exit-help texts, music, voices.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum REPLAY_ROW : int32_t {
    REPLAY_ROW_COMPLETION = 0,
    REPLAY_ROW_CHAR = 1,    // + character (1 to 16)
    REPLAY_ROW_PAGE = 17,   // + page (17 to 24)
    REPLAY_ROW_THUMB = 25,  // + slot (25 to 36)
    REPLAY_ROW_NAME = 37,
    REPLAY_ROW_PREV = 38,
    REPLAY_ROW_NEXT = 39,
    REPLAY_ROW_SELECT_BACK = 40,
    REPLAY_ROW_BACK = 41,
    REPLAY_ROW_COUNT = 42,
};

enum {
    REPLAY_MAX_CHARS = 16,
    REPLAY_MAX_PAGES = 8,
    REPLAY_MAX_PER_PAGE = 12,
    REPLAY_MAX_SCENES = 512,
    REPLAY_MAX_RANGES = 8,
    REPLAY_TEXT_BYTES = 64,
    REPLAY_MAX_VOICES = 8,
};

#pragma pack(push, 1)
struct REPLAY_RANGE {
    int32_t first, last;
};

union REPLAY_CONFIG {
    struct {
        uint32_t unused0;
        uint32_t charMode;                       // 1: a character selection comes first
        BUTTON_ENTRY buttons[REPLAY_ROW_COUNT];  // REPLAY_ROW
        uint32_t thumbBase;                      // graphic.dat entry of scene 0's thumbnail
        uint32_t backBase;                       // first character background, -1 none
        uint32_t perPage;                        // thumbnails per page
        uint32_t sceneCount[REPLAY_MAX_CHARS];
        uint32_t scriptEntry[REPLAY_MAX_SCENES];
        uint32_t help;
        int32_t helpBarX;
        int32_t helpBarY;
        uint32_t rangeCount;
        REPLAY_RANGE ranges[REPLAY_MAX_RANGES];
        char exitHelp[REPLAY_MAX_RANGES][2][REPLAY_TEXT_BYTES];
        uint32_t music;  // sound.dat entry, -1 none
        uint32_t voiceCount;
        uint32_t voices[REPLAY_MAX_VOICES];
    };
    uint8_t bytes[6300];
};
#pragma pack(pop)
static_assert(sizeof(REPLAY_CONFIG) == 6300, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, buttons) == 8, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, thumbBase) == 3032, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, sceneCount) == 3044, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, scriptEntry) == 3108, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, help) == 5156, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, rangeCount) == 5168, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, exitHelp) == 5236, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, music) == 6260, "REPLAY_CONFIG layout");
static_assert(offsetof(REPLAY_CONFIG, voices) == 6268, "REPLAY_CONFIG layout");
