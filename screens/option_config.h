// The option screen's block of config.dat (block 4): availability, voice level, the default
// settings, the two pages' button tables, help placement, the voice page's pictures and
// characters, the previews and the two random voice lists. Kept apart so that the configuration
// record can hold it whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum OPTION_VOICE_LEVEL : uint32_t {
    OPTION_VOICE_NONE = 0,   // no voice items
    OPTION_VOICE_ITEMS = 1,  // voice items
    OPTION_VOICE_PAGE = 2,   // voice items and the per-character voice page
};

enum {
    OPTION_MAIN_ROWS = 35,
    OPTION_VOICE_ROWS = 17,
    OPTION_CHARACTERS = 16,
    OPTION_RANDOM_VOICES = 8,
    OPTION_SETTINGS_BYTES = 172,
};

#pragma pack(push, 1)
// config.dat block 4, also reachable as raw bytes. The tables are the live button tables of the
// screen's two pages.
union OPTION_CONFIG {
    struct {
        uint32_t available;                            // 0: no option button in the system menu
        uint32_t voiceLevel;                           // OPTION_VOICE_LEVEL
        uint8_t defaults[OPTION_SETTINGS_BYTES];       // the default ENV_SETTINGS
        BUTTON_ENTRY buttons[OPTION_MAIN_ROWS];        // OPTION_BUTTON
        BUTTON_ENTRY voiceButtons[OPTION_VOICE_ROWS];  // characters 0 to 15, 16 back
        uint32_t help;                                 // help texts on
        int32_t helpBarX;
        int32_t helpBarY;
        int32_t voicePictures;    // first graphic.dat entry of the 66, -1 none
        uint32_t voiceFlagBase;   // system flag of character 0
        int32_t characterCount;   // 16 at most
        uint32_t keepSounds;      // the script's sounds play on here
        int32_t previewEntry[3];  // sound.dat: music, SE, voice
        uint8_t unused0[1088];
        uint32_t randomCount0;
        int32_t randomList0[OPTION_RANDOM_VOICES];  // when the screen has faded in
        uint32_t randomCount1;
        int32_t randomList1[OPTION_RANDOM_VOICES];  // when the voice page opens
    };
    uint8_t bytes[5124];
};
#pragma pack(pop)
static_assert(sizeof(OPTION_CONFIG) == 5124, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, defaults) == 8, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, buttons) == 180, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, voiceButtons) == 2700, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, help) == 3924, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, voicePictures) == 3936, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, voiceFlagBase) == 3940, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, keepSounds) == 3948, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, previewEntry) == 3952, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, randomCount0) == 5052, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, randomCount1) == 5088, "OPTION_CONFIG layout");
static_assert(offsetof(OPTION_CONFIG, randomList1) == 5092, "OPTION_CONFIG layout");
