// The title's block of config.dat (block 1): its kind, the 17-row button table (16 entries and
// the full-screen row that skips the script's intro), music, voices and the entries' pixel
// test, disabled look, kind and parameter. Kept apart so that the configuration record can hold
// it whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum TITLE_ROW : int32_t {
    TITLE_ENTRY_COUNT = 16,
    TITLE_ROW_SKIP = 16,  // the full-screen row of the script's intro
    TITLE_ROW_COUNT = 17,
};

enum { TITLE_VOICE_MAX = 8 };

// What an entry leads to. Kinds 0, 1 and 4 to 9 are the mode of that number.
enum TITLE_ENTRY_KIND : int32_t {
    TITLE_KIND_QUIT = -1,
    TITLE_KIND_EXTRA = -2,  // script-driven title only: opens and closes kinds 5 to 7
    TITLE_KIND_BOOT = 0,    // refused: the boot mode is not entered again
    TITLE_KIND_TITLE = 1,
    TITLE_KIND_START = 2,  // a new game with the entry's parameter
    TITLE_KIND_LOAD = 3,
    TITLE_KIND_OPTION = 4,
    TITLE_KIND_ALBUM = 5,
    TITLE_KIND_MUSIC = 6,
    TITLE_KIND_REPLAY = 7,
    TITLE_KIND_THEATRE = 8,  // the galleries' hub screens, left to the title again
    TITLE_KIND_HOME = 9,
};

// Look of a disabled entry in the built-in title; other values draw nothing.
enum TITLE_LOOK : uint32_t {
    TITLE_LOOK_DIMMED = 1,  // the normal picture at alpha offset -192
    TITLE_LOOK_PLAIN = 2,   // the normal picture unchanged
};

#pragma pack(push, 1)
// config.dat block 1, also reachable as raw bytes. The block is the live button table of the
// title: its rows' enabled words change at run time.
union TITLE_CONFIG {
    struct {
        uint32_t scriptDriven;                  // 0 built-in, else script-driven
        BUTTON_ENTRY buttons[TITLE_ROW_COUNT];  // TITLE_ROW
        uint8_t unused0[12];
        int32_t music;                           // sound.dat entry on channel 0, -1 none
        uint32_t callVoiceCount;                 // 0 to 8 (the parser clamps)
        int32_t callVoices[TITLE_VOICE_MAX];     // sound.dat entries
        uint32_t voiceCount[TITLE_ENTRY_COUNT];  // 0 to 8 (the parser clamps)
        int32_t voices[TITLE_ENTRY_COUNT][TITLE_VOICE_MAX];
        uint32_t pixelTest[TITLE_ENTRY_COUNT];     // 1: hovered only where not transparent
        uint32_t disabledLook[TITLE_ENTRY_COUNT];  // TITLE_LOOK
        int32_t kind[TITLE_ENTRY_COUNT];           // TITLE_ENTRY_KIND
        int32_t param[TITLE_ENTRY_COUNT];          // the start parameter of kind 2
    };
    uint8_t bytes[2112];
};
#pragma pack(pop)
static_assert(sizeof(TITLE_CONFIG) == 2112, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, buttons) == 4, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, music) == 1240, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, callVoiceCount) == 1244, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, callVoices) == 1248, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, voiceCount) == 1280, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, voices) == 1344, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, pixelTest) == 1856, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, disabledLook) == 1920, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, kind) == 1984, "TITLE_CONFIG layout");
static_assert(offsetof(TITLE_CONFIG, param) == 2048, "TITLE_CONFIG layout");
