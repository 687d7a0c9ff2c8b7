// The saved records of the script buttons and the text overlay, laid out as the game data file
// stores them (little-endian, packed). Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int32_t {
    SCRIPT_BUTTON_COUNT = 64,
    SCRIPT_BUTTON_ROW_FIRST = 13,  // button n is the game's button row 13 + n
    TEXT_OVERLAY_TEXT_BYTES = 32,
    AUTO_FREE_LAYER_COUNT = 2,
};

enum SCRIPT_BUTTON_STATE : uint32_t {
    SCRIPT_BUTTON_SELECTABLE = 0,
    SCRIPT_BUTTON_HIDDEN = 1,
    SCRIPT_BUTTON_SHOWN_ONLY = 2,  // drawn, not selectable
};

enum SCRIPT_BUTTON_KIND : uint8_t {
    SCRIPT_BUTTON_NONE = 0,
    SCRIPT_BUTTON_RECT = 1,
    SCRIPT_BUTTON_LAYER = 2,
};

#pragma pack(push, 1)
struct SCRIPT_BUTTON {
    uint32_t state;      // SCRIPT_BUTTON_STATE
    int16_t x, y, w, h;  // logical pixels
    uint32_t layer;      // kind 2
    uint32_t pixelTest;  // kind 2: ignore the pointer over transparent pixels
    uint8_t kind;        // SCRIPT_BUTTON_KIND
    uint8_t action[3];   // click, enter, leave: 0 nothing, 1 jump, 2 call
    uint32_t label[3];   // code offsets in the main task's script
};

struct TEXT_OVERLAY {
    uint32_t active;
    int16_t width, height;  // of surface 299: the target layer's picture size
    uint32_t fontKind;      // message face index; below 5 a GDI face
    uint32_t style;         // the message engine's text style word
    uint32_t charSpacing;
    uint8_t colour0[4];  // r, g, b of colour slot 0; the fourth byte is not written
    uint8_t colour1[4];
    char text[TEXT_OVERLAY_TEXT_BYTES];
};

// The overlay record and the words that follow it in the game data.
struct TEXT_OVERLAY_BLOCK {
    TEXT_OVERLAY overlay;
    int32_t targetLayer;                            // -1 none
    int16_t x, y;                                   // offset on the target layer
    int32_t autoFreeLayers[AUTO_FREE_LAYER_COUNT];  // freed after every message, -1 none
};
#pragma pack(pop)

static_assert(sizeof(SCRIPT_BUTTON) == 36 && offsetof(SCRIPT_BUTTON, layer) == 12 &&
                  offsetof(SCRIPT_BUTTON, kind) == 20 && offsetof(SCRIPT_BUTTON, action) == 21 &&
                  offsetof(SCRIPT_BUTTON, label) == 24,
              "SCRIPT_BUTTON layout");
static_assert(sizeof(TEXT_OVERLAY) == 60 && offsetof(TEXT_OVERLAY, fontKind) == 8 &&
                  offsetof(TEXT_OVERLAY, colour0) == 20 && offsetof(TEXT_OVERLAY, colour1) == 24 &&
                  offsetof(TEXT_OVERLAY, text) == 28,
              "TEXT_OVERLAY layout");
static_assert(sizeof(TEXT_OVERLAY_BLOCK) == 76 && offsetof(TEXT_OVERLAY_BLOCK, targetLayer) == 60 &&
                  offsetof(TEXT_OVERLAY_BLOCK, x) == 64 && offsetof(TEXT_OVERLAY_BLOCK, autoFreeLayers) == 68,
              "TEXT_OVERLAY_BLOCK layout");
