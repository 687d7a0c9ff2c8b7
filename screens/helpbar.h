// The help bar: a strip of help text that slides in from the left for the button under the
// pointer. Its layout is the HELPBAR_CONFIG record of the system block; each screen places it
// with an offset of its own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/step.h"

#pragma pack(push, 1)
struct HELPBAR_CONFIG {
    uint32_t x, y;             // the bar, logical pixels
    uint32_t w, h;             // the bar and the frame picture drawn
    uint32_t textX, textY;     // text inset
    uint8_t red, green, blue;  // text colour
    uint8_t unused;
};
#pragma pack(pop)
static_assert(sizeof(HELPBAR_CONFIG) == 28, "HELPBAR_CONFIG layout");
static_assert(offsetof(HELPBAR_CONFIG, red) == 24, "HELPBAR_CONFIG layout");

enum { HELPBAR_SLIDE_FRAMES = 12 };

struct HELPBAR_STATE {
    STEP_DATA slideData;
    CSTEP slide;      // bound to slideData, frames unit
    int32_t shownId;  // text now in surface 19, -1 none
    int32_t offsetX, offsetY;
    int32_t direction;  // 1 sliding in, -1 sliding out, 0 still
    uint32_t visible;
};
extern HELPBAR_STATE g_HelpBar;

// At start-up after the graphics engine: binds the slide and, with CFG_HELPBAR set, makes the
// text surface.
void HelpBar_Create();
// The layout record, checked: a bar larger than the largest screen side counts as 0 by 0, and
// an inset past the bar's size is clamped to it.
HELPBAR_CONFIG HelpBar_GetConfig();
void HelpBar_SetPos(int32_t x, int32_t y);
void HelpBar_Show(int32_t id, const char* text);
void HelpBar_Hide();
void HelpBar_Update(float frames);
void HelpBar_Draw();
