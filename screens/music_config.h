// The music room's block of config.dat (block 6): player or list form, the 42-row button table,
// track pictures and sounds, help placement, greeting voices, art and title pictures.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum MUSIC_ROW : int32_t {
    MUSIC_ROW_TRACK = 0,  // + track (0 to 31)
    MUSIC_ROW_PREV = 32,
    MUSIC_ROW_STOP = 33,
    MUSIC_ROW_PLAY = 34,
    MUSIC_ROW_NEXT = 35,
    MUSIC_ROW_BACK = 36,
    MUSIC_ROW_SLIDER_FRAME = 37,
    MUSIC_ROW_SLIDER = 38,
    MUSIC_ROW_KNOB = 39,
    MUSIC_ROW_ART = 40,
    MUSIC_ROW_TITLE = 41,
    MUSIC_ROW_COUNT = 42,
};

enum {
    MUSIC_MAX_TRACKS = 32,
    MUSIC_MAX_VOICES = 8,
    MUSIC_MAX_ART = 8,
};

#pragma pack(push, 1)
union MUSIC_CONFIG {
    struct {
        uint32_t unused0;
        uint32_t listForm;                      // non-zero: a plain list
        BUTTON_ENTRY buttons[MUSIC_ROW_COUNT];  // MUSIC_ROW
        uint32_t buttonBase;                    // track i: base + 2i normal, + 2i + 1 current
        int32_t trackCount;
        uint32_t tracks[MUSIC_MAX_TRACKS];  // sound.dat entries
        uint32_t help;
        int32_t helpBarX;
        int32_t helpBarY;
        uint32_t voiceCount;
        uint32_t voices[MUSIC_MAX_VOICES];
        uint32_t artBase;    // -1 no art
        uint32_t artCount;   // art pictures a track
        uint32_t titleBase;  // -1 none
    };
    uint8_t bytes[3228];
};
#pragma pack(pop)
static_assert(sizeof(MUSIC_CONFIG) == 3228, "MUSIC_CONFIG layout");
static_assert(offsetof(MUSIC_CONFIG, buttonBase) == 3032, "MUSIC_CONFIG layout");
static_assert(offsetof(MUSIC_CONFIG, tracks) == 3040, "MUSIC_CONFIG layout");
static_assert(offsetof(MUSIC_CONFIG, help) == 3168, "MUSIC_CONFIG layout");
static_assert(offsetof(MUSIC_CONFIG, voices) == 3184, "MUSIC_CONFIG layout");
static_assert(offsetof(MUSIC_CONFIG, artBase) == 3216, "MUSIC_CONFIG layout");
static_assert(offsetof(MUSIC_CONFIG, titleBase) == 3224, "MUSIC_CONFIG layout");
