// Helpers shared by the gallery screens (replay, theatre, album): pages of thumbnails, the
// completion display, picture buttons, full-screen pictures and the focus keys. The state
// machines stay in each screen.
#pragma once
#include <cstdint>

#include "graphics/surf.h"
#include "platform/button.h"

// Arrow keys move the pointer between the enabled buttons of g_ButtonSet.
void Gallery_MoveFocus(int32_t hovered);

// Pages needed for `count` items at `perPage` a page, at most `maxPages` (the page buttons a
// block has); 0 items or 0 a page give 0.
int32_t Gallery_PageCount(uint32_t count, uint32_t perPage, int32_t maxPages);

// Per cent of the flags first .. first + total - 1 that are set, rounded down; 0 for no total.
int32_t Gallery_Percent(int32_t firstFlag, uint32_t total);

// The completion display at (x, y): digits from `digits` (ten cells stacked, each a tenth of its
// height), the per-cent sign from `percent`, centred on the digits' height.
void Gallery_DrawCompletion(uint32_t dst, int32_t x, int32_t y, int32_t value, uint32_t digits, uint32_t percent);

// A surface over the whole logical screen.
void Gallery_DrawFull(uint32_t dst, uint32_t src);
// A picture button at its row's place with G2D_OP_ALPHA at the alpha offset.
void Gallery_DrawButton(uint32_t dst, uint32_t src, const BUTTON_ENTRY& row, int32_t alpha);

// Loads graphic.dat entries first .. first + count - 1 into surfaces firstSurface on: an entry
// number that does not fit the archive's range loads nothing. Always JOB_OK.
uint32_t Gallery_LoadEntries(uint64_t first, uint32_t count, uint32_t firstSurface);

// A tab or page button at its row: the current one, disabled, at alpha offset -96; a hovered
// enabled one with its hovered picture (normal + 1).
void Gallery_DrawChoice(uint32_t normal, int32_t row, bool current, int32_t hovered, uint32_t dst = SURF_BACKBUFFER);
// A page's thumbnail slot: locked or unhovered at the thumbnail fade's alpha offset, hovered
// with the gamma pulse at `pulse` (plain at exactly 100).
void Gallery_DrawThumb(uint32_t thumb, uint32_t locked, const BUTTON_ENTRY& row, bool seen, bool hovered, int32_t fade,
                       int32_t pulse);
// Surface 4 blended over the whole screen at the fade's level (256 leaves the screen).
void Gallery_BlendFade(int32_t level);
// The sound.dat entry of a page's voice, -1 none: in character mode 1 the character's own
// (none for a character past the table), otherwise a random one of the `count` voices.
int32_t Gallery_PageVoice(uint32_t charMode, int32_t current, uint32_t count, const uint32_t* voices);

// The viewer's picture: the whole picture, or a screen's worth that scrolls with the pointer
// (as the last hit test stored it) when the picture is larger than the screen.
struct GALLERY_VIEW {
    int32_t sx, sy, w, h;
};
GALLERY_VIEW Gallery_View(uint32_t surface);
// The visible part copied, clipped, to (0, 0).
void Gallery_DrawPicture(uint32_t surface);
// The visible part stretched from the slot's rectangle (t = 0) to its full size (t = 100).
void Gallery_DrawGrow(uint32_t surface, const BUTTON_ENTRY& slot, int32_t t);

// The leading non-zero counts of a table (the characters or tabs that exist), at most n.
int32_t Gallery_CountLeading(const uint32_t* counts, int32_t n);
// The sum of counts 0 .. c - 1: the first item of character or tab c.
uint32_t Gallery_SumBefore(const uint32_t* counts, int32_t n, int32_t c);
// Cuts the counts so that all n together stay within `limit` (later counts give way).
void Gallery_BoundCounts(uint32_t* counts, int32_t n, uint32_t limit);

class CMODE_MANAGER;

// One frame of a gallery screen in the skeleton's order with the screen's own phases: the poll
// of a loading phase, the hit test, input and help in a main phase, the stamps, the phase's
// animation or hand-over (advance answers true after a hand-over: nothing more is drawn), then
// the phase's drawing.
struct GALLERY_FRAME {
    const char* name;
    bool (*loading)(uint32_t phase);
    void (*loaded)(uint32_t phase);
    bool (*mainPhase)(uint32_t phase);
    void (*input)(uint32_t phase, int32_t hovered);
    void (*help)(int32_t hovered);
    void (*hovering)(uint32_t phase, int32_t hovered);  // before the input: hover pulses
    bool (*advance)(uint32_t phase, float frames);
    void (*draw)(uint32_t phase, int32_t hovered, float frames);
};
int Gallery_Main(const GALLERY_FRAME& f, CMODE_MANAGER* manager);

// The character pages that the album and the replay lay out alike: pictures from `surfBase` in
// a fixed order (selection background, locked thumbnail, digits, per-cent sign, 16 character
// buttons and 8 page buttons in pairs, name plate, previous and next arrows, the back buttons
// of the selection and of the page, each button normal then hovered), rows 0 completion, 1 to
// 16 characters, 17 to 24 pages, and `rowName` followed by the arrows and the two back buttons.
struct GALLERY_CHARS {
    uint32_t surfBase;
    uint32_t surfCharBack;  // the current character's background
    bool hasCharBack;
    int32_t rowName;
    uint32_t charMode;
    int32_t charCount, current, pageCount, page;
};
enum GALLERY_CHARS_SURF : uint32_t {
    GALLERY_SURF_BACK = 0,
    GALLERY_SURF_LOCKED = 1,
    GALLERY_SURF_DIGITS = 2,
    GALLERY_SURF_PERCENT = 3,
    GALLERY_SURF_CHAR = 4,
    GALLERY_SURF_PAGE = 36,
    GALLERY_SURF_NAME = 52,
    GALLERY_SURF_PREV = 53,
    GALLERY_SURF_NEXT = 55,
    GALLERY_SURF_SELECT_BACK = 57,
    GALLERY_SURF_PAGE_BACK = 59,
};
// The character selection with the hovered button.
void Gallery_DrawSelection(const GALLERY_CHARS& g, int32_t hovered);
// The page without its thumbnails: background, completion at `percent`, back button, name plate
// and arrows (character mode 1) or tabs, page buttons.
void Gallery_DrawChrome(const GALLERY_CHARS& g, int32_t hovered, int32_t percent);
