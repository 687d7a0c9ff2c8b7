// The message engine's saved state: the fixed 23836-byte MSG_SAVE_BLOCK (flags, the laid-out
// segments with their glyphs, the reveal position and speed, pause characters, colours, the
// wait icon, layout and font settings, ruby strings, events, windows) that the game data keeps
// at 0x51c0, and the message variables as the game data holds them. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int32_t {
    MSG_SEGMENT_MAX = 32,
    MSG_SEGMENT_TEXT_BYTES = 128,  // 127 bytes of text and the terminator
    MSG_GLYPH_MAX = 128,
    MSG_PAUSE_CHAR_COUNT = 32,
    MSG_COLOUR_SLOT_COUNT = 10,
    MSG_RUBY_COUNT = 32,
    MSG_RUBY_BYTES = 16,  // 15 bytes and the terminator
    MSG_EVENT_COUNT = 32,
    MSG_WINDOW_COUNT = 4,
    MSG_STRING_VAR_COUNT = 16,
    MSG_STRING_VAR_BYTES = 64,
    MSG_INT_VAR_COUNT = 16,
    MSG_SAVE_BLOCK_SIZE = 23836,
    MSG_FADE_HIDDEN = -25500,
};

// The engine's flag word.
enum MSG_FLAG : uint32_t {
    MSG_ADVANCE = 0x1,
    MSG_SHOWN = 0x2,
    MSG_HAS_ITEMS = 0x4,
    MSG_STOPPED = 0x8,
    MSG_INSTANT = 0x10,
    MSG_SKIP = 0x20,
    MSG_WAIT_ICON_HIDDEN = 0x40,
    MSG_AUTO = 0x80,
    MSG_PUNCT_PAUSE = 0x200,
    MSG_HAS_STOP = 0x400,
    MSG_NO_SKIP = 0x800,
    MSG_TEXT_VALID = 0x1000,
    MSG_FROZEN = 0x2000,
    MSG_PAGE_TIMER = 0x4000,
    MSG_TICKED = 0x8000,
};

// A segment's flags, from its attributes.
enum SEG_FLAG : uint32_t {
    SEG_ITEM = 0x1,       // "@S"
    SEG_FIXED_X = 0x2,    // "@X"
    SEG_FIXED_Y = 0x4,    // "@Y"
    SEG_STOP = 0x8,       // "@I"
    SEG_KEEP = 0x10,      // "@K"
    SEG_TIMED = 0x20,     // terminator "@P"
    SEG_RUBY = 0x40,      // "@R"
    SEG_EVENT = 0x80,     // "@A"
    SEG_WINDOW = 0x2000,  // "@B"
    SEG_NOWAIT = 0x4000,  // "@N"
    SEG_NOSKIP = 0x8000,  // "@F"
};

enum MSG_EVENT_KIND : uint32_t {
    MSG_EVENT_CALL = 1,   // call label a of the main script
    MSG_EVENT_SOUND = 2,  // play sound.dat entry c on script channel b
    MSG_EVENT_SOUND2 = 3,
};

#pragma pack(push, 1)
struct MSG_SEGMENT {
    char text[MSG_SEGMENT_TEXT_BYTES];  // attributes removed, zero-terminated
    int32_t length;                     // bytes
    int32_t line;
    uint32_t flags;      // SEG_FLAG
    int32_t textColour;  // colour slot
    int32_t shadowColour;
    int32_t waitMultiplier;  // "@T", -1 none
    int32_t ruby;            // "@R", -1 none
    int16_t rubyRect[4];     // x, y, w, h
    int16_t rect[4];         // x, y, w, h
    int32_t glyphCount;
    int16_t glyphRight[MSG_GLYPH_MAX];  // right edge of each glyph, from the segment's x
    int16_t glyphFade[MSG_GLYPH_MAX];   // -25500 invisible to 0 opaque
    uint32_t eventMask;                 // "@A"
    int32_t window;                     // "@B", -1 none
};

struct MSG_EVENT {
    uint32_t kind;  // MSG_EVENT_KIND
    uint32_t a, b, c;
};

struct MSG_WINDOW_DEF {
    int32_t frameLayer;
    int32_t nameLayer;
    int32_t value0, value1;
    int32_t width, height;
};

struct MSG_COLOUR {
    uint8_t r, g, b, a;
};

// The saved state of the engine.
struct MSG_SAVE_BLOCK {
    uint32_t flags;  // MSG_FLAG
    MSG_SEGMENT segments[MSG_SEGMENT_MAX];
    int32_t segmentCount;
    int32_t itemCount;  // segments with "@S"
    int32_t current;    // current segment c
    int32_t glyph;      // current glyph g in segment c
    int32_t bytePos;    // byte position of glyph g in the text
    float wait;         // frames before the next glyph
    int32_t framesPerGlyph;
    float glyphTimer;
    int32_t glyphsPerStep;
    char pauseChars[MSG_PAUSE_CHAR_COUNT][4];        // one Shift-JIS character each
    int32_t pauseMultipliers[MSG_PAUSE_CHAR_COUNT];  // -1 free
    float pageTimer;
    float pageEndDelay;  // frames
    int32_t voice[3];    // kind, id, character; -1 none
    MSG_COLOUR colours[MSG_COLOUR_SLOT_COUNT];
    int32_t waitIconFrame;
    float waitIconTimer;
    uint16_t waitIconWidth, waitIconHeight;
    int32_t waitIconFrameCount;
    float waitIconFrameTime;  // frames
    int32_t originX, originY, charSpacing, lineSpacing;
    int32_t rubyDx, rubyDy, rubySpacing;
    uint32_t textStyle;
    int32_t waitIconMode, waitIconX, waitIconY;  // -1 hidden, 0 absolute, 1 relative
    int32_t forcedSpeed;                         // 0 none, 1 to 5
    int32_t fontFace, fontSize, fontWeight, rubySize, rubyWeight;
    char rubyStrings[MSG_RUBY_COUNT][MSG_RUBY_BYTES];
    MSG_EVENT events[MSG_EVENT_COUNT];
    MSG_WINDOW_DEF windows[MSG_WINDOW_COUNT];
};

// The message variables as the game data holds them: 16 strings, then 16 integers.
struct MSG_VARIABLES {
    char strings[MSG_STRING_VAR_COUNT][MSG_STRING_VAR_BYTES];
    int32_t ints[MSG_INT_VAR_COUNT];
};
#pragma pack(pop)

static_assert(sizeof(MSG_SEGMENT) == 696, "MSG_SEGMENT is 696 bytes");
static_assert(offsetof(MSG_SEGMENT, length) == 128 && offsetof(MSG_SEGMENT, rubyRect) == 156 &&
                  offsetof(MSG_SEGMENT, rect) == 164 && offsetof(MSG_SEGMENT, glyphCount) == 172 &&
                  offsetof(MSG_SEGMENT, glyphRight) == 176 && offsetof(MSG_SEGMENT, glyphFade) == 432 &&
                  offsetof(MSG_SEGMENT, eventMask) == 688 && offsetof(MSG_SEGMENT, window) == 692,
              "MSG_SEGMENT layout");
static_assert(sizeof(MSG_EVENT) == 16 && sizeof(MSG_WINDOW_DEF) == 24, "event and window records");
static_assert(sizeof(MSG_VARIABLES) == 1088, "MSG_VARIABLES layout");
static_assert(offsetof(MSG_SAVE_BLOCK, segmentCount) == 22276 && offsetof(MSG_SAVE_BLOCK, wait) == 22296 &&
                  offsetof(MSG_SAVE_BLOCK, pauseChars) == 22312 &&
                  offsetof(MSG_SAVE_BLOCK, pauseMultipliers) == 22440 && offsetof(MSG_SAVE_BLOCK, pageTimer) == 22568 &&
                  offsetof(MSG_SAVE_BLOCK, voice) == 22576 && offsetof(MSG_SAVE_BLOCK, colours) == 22588 &&
                  offsetof(MSG_SAVE_BLOCK, waitIconFrame) == 22628 &&
                  offsetof(MSG_SAVE_BLOCK, waitIconWidth) == 22636 &&
                  offsetof(MSG_SAVE_BLOCK, waitIconFrameCount) == 22640 && offsetof(MSG_SAVE_BLOCK, originX) == 22648 &&
                  offsetof(MSG_SAVE_BLOCK, rubyDx) == 22664 && offsetof(MSG_SAVE_BLOCK, textStyle) == 22676 &&
                  offsetof(MSG_SAVE_BLOCK, waitIconMode) == 22680 && offsetof(MSG_SAVE_BLOCK, forcedSpeed) == 22692 &&
                  offsetof(MSG_SAVE_BLOCK, fontFace) == 22696 && offsetof(MSG_SAVE_BLOCK, rubyStrings) == 22716 &&
                  offsetof(MSG_SAVE_BLOCK, events) == 23228 && offsetof(MSG_SAVE_BLOCK, windows) == 23740,
              "MSG_SAVE_BLOCK layout");
static_assert(sizeof(MSG_SAVE_BLOCK) == MSG_SAVE_BLOCK_SIZE, "MSG_SAVE_BLOCK is 23836 bytes");
