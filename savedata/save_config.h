// The save data's block of config.dat (block 3), parsed by the save and load screen: the saving
// switches, the 21-row button table, where a slot shows its thumbnail, number and captions, help
// placement, sounds and the page layout the parser derives from the screen size. The save data
// reads its switches and the slot colours; the screen reads the rest.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum SAVEDATA_ROW : int32_t {
    SAVEDATA_ROW_PAGE = 0,   // + page 0 to 9
    SAVEDATA_ROW_SLOT = 10,  // + page position 0 to 9
    SAVEDATA_ROW_BACK = 20,
    SAVEDATA_ROW_COUNT = 21,
};

enum { SAVEDATA_VOICE_COUNT = 8 };

#pragma pack(push, 1)
// config.dat block 3, also reachable as raw bytes.
union SAVEDATA_CONFIG {
    struct {
        uint32_t enabled;       // 0: no save file is read or written; the game hides its save buttons
        uint32_t saveAnyTime;   // 0: saving only while a message is fully shown
        uint32_t quickButtons;  // menu state of quick save and load in a new game
        uint32_t unused0;
        BUTTON_ENTRY buttons[SAVEDATA_ROW_COUNT];  // SAVEDATA_ROW
        int32_t thumbX, thumbY;                    // inside a slot
        int32_t numberX, numberY, numberW, numberH;
        uint8_t numberColor[3];
        uint8_t unused1;
        int32_t captionX, captionY, captionW, captionH;
        uint8_t captionColor[3];
        uint8_t unused2;
        uint32_t help;  // 0: no help texts
        int32_t helpBarX, helpBarY;
        uint32_t keepSounds;                   // the script's sounds play on while the screen is shown
        int32_t saveSound;                     // sound.dat entry of a successful save or load, -1 the decide sound
        uint32_t voiceCount;                   // 0 to 8
        int32_t voices[SAVEDATA_VOICE_COUNT];  // one at random when the screen opens to load
        uint32_t slotsPerPage;                 // 10, or 4 on a screen narrower than 800
        uint32_t noPageButtons;                // 1 on a screen narrower than 481
        uint32_t noThumbnails;                 // 1 on a screen narrower than 481
    };
    uint8_t bytes[1644];
};
#pragma pack(pop)

static_assert(sizeof(SAVEDATA_CONFIG) == 1644, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, buttons) == 16, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, thumbX) == 1528, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, numberW) == 1544, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, numberColor) == 1552, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, captionX) == 1556, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, captionColor) == 1572, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, help) == 1576, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, keepSounds) == 1588, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, saveSound) == 1592, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, voices) == 1600, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, slotsPerPage) == 1632, "SAVEDATA_CONFIG layout");
static_assert(offsetof(SAVEDATA_CONFIG, noThumbnails) == 1640, "SAVEDATA_CONFIG layout");

extern SAVEDATA_CONFIG g_CfgSaveData;

struct ENV_SETTINGS;
// Sets the settings a new system data starts with: the option screen's block holds them, and
// its parser hands them over.
void SystemData_SetDefaults(const ENV_SETTINGS& settings);
