// The message-text engine: one message text of the script (Shift-JIS with inline "@"
// attributes) parsed into up to 32 laid-out segments, then revealed glyph by glyph, frame by
// frame, with pause characters, click stops, page ends, the speed setting, skip and auto modes,
// the wait icon and the segments' events. All of its state that a saved game keeps lies in one
// fixed 23836-byte block at the start of the object, copied whole into the game data.
//
// Texts come from compiled scripts and saved games, so they are outside data: every scanner
// steps over a double-byte character as a whole and stops at a lead byte before the end, every
// attribute argument and count is checked against its array, and a restored block with counts
// or indices out of range is refused or clamped before use. Pure code: glyphs are measured
// through CMSG_MEASURE.
#pragma once
#include <cstddef>
#include <cstdint>

#include "savedata/records/message_record.h"

enum : int32_t {
    MSG_EXPAND_EXTRA = 64,  // room the variables may add to a text
    MSG_SPEED_COUNT = 5,
};

// The letters after "@" that the parser knows.
enum MSG_ATTRIBUTE : char {
    MSG_ATTR_LINE = 'L',
    MSG_ATTR_WRAP = 'W',
    MSG_ATTR_PAGE = 'P',
    MSG_ATTR_STOP = 'I',
    MSG_ATTR_KEEP = 'K',
    MSG_ATTR_NOWAIT = 'N',
    MSG_ATTR_NOSKIP = 'F',
    MSG_ATTR_ITEM = 'S',
    MSG_ATTR_EVENT = 'A',
    MSG_ATTR_WINDOW = 'B',
    MSG_ATTR_COLOUR = 'C',
    MSG_ATTR_RUBY = 'R',
    MSG_ATTR_WAIT = 'T',
    MSG_ATTR_X = 'X',
    MSG_ATTR_Y = 'Y',
    MSG_ATTR_VAR = 'V',
};

// How glyphs are measured when a text is laid out with GDI (cell width -1): the extent of
// `bytes` bytes of text on the device context, GetTextExtentPoint32A in the Windows build.
class CMSG_MEASURE {
public:
    virtual ~CMSG_MEASURE() {}
    // 0 with the extent in w and h; 1 when there is none (w and h are then 0).
    virtual int TextExtent(void* dc, const char* text, int32_t bytes, int32_t* w, int32_t* h) = 0;
};
// GDI in the Windows build; natively a measure that has no extents.
CMSG_MEASURE* Msg_GetGdiMeasure();

// Expands "@Vs nn", "@Vi nn" and "@Vc nn" of src (zero-terminated) into dst. On entry *len is
// the size of dst in bytes; on return the length of the zero-terminated result. A result that
// does not fit is cut at a character boundary (with a trace line) and 1 is returned, else 0.
// vars null expands every variable as empty or 0.
int Msg_ExpandVariables(const MSG_VARIABLES* vars, char* dst, int32_t* len, const char* src);

class CMSG {
public:
    // measure null takes the GDI measure.
    explicit CMSG(CMSG_MEASURE* measure = nullptr);

    // Layout and parsing. cellWidth -1 measures with GDI on dc; otherwise every glyph is measured
    // from the atlas cell width. 0 ok, 1 syntax error.
    int Parse(void* dc, const char* text, int32_t length, int32_t cellWidth, const MSG_VARIABLES* vars);
    void LayoutRuby(void* dc, int32_t cellWidth);
    void LayoutGlyphs(void* dc, int32_t cellWidth);
    // Replaces each "@@" by "@" in place (text holds length bytes); returns the new length.
    static int32_t CollapseAt(char* text, int32_t length);
    void ClearText();
    void SaveState(void* dst) const;
    // 0 taken; 1 refused (counts or the current position out of range): the text is cleared and
    // the rest of the engine stays as it was. Other fields out of range are clamped.
    int LoadState(const void* src);

    // Settings.
    void SetTextLayout(int32_t x, int32_t y, int32_t charSpacing, int32_t lineSpacing);
    int32_t GetCharSpacing() const { return s.charSpacing; }
    void SetRubyLayout(int32_t dx, int32_t dy, int32_t spacing);
    int32_t GetRubySpacing() const { return s.rubySpacing; }
    void SetTextStyle(int32_t mode, int32_t gradient, int32_t fade, int32_t extra);
    uint32_t GetTextStyle() const { return s.textStyle; }
    void SetFontParams(int32_t face, int32_t size, int32_t weight, int32_t rubySize, int32_t rubyWeight);
    void GetFontParams(int32_t* face, int32_t* size, int32_t* weight, int32_t* rubySize, int32_t* rubyWeight) const;
    int32_t GetFontKind() const { return s.fontFace; }
    void SetColour(int32_t slot, int32_t r, int32_t g, int32_t b);
    void GetColour(int32_t slot, int32_t* r, int32_t* g, int32_t* b) const;
    void SetRubyString(int32_t index, const char* text);
    int SetEvent(int32_t index, uint32_t kind, uint32_t a, uint32_t b, uint32_t c);
    const MSG_EVENT* GetEvent(int32_t index) const;
    void SetWindowDef(int32_t index, int32_t frameLayer, int32_t nameLayer, int32_t value0, int32_t value1,
                      int32_t width, int32_t height);
    void SetFlags(uint32_t mask, int on);
    uint32_t TestFlags(uint32_t mask) const { return s.flags & mask; }
    int IsTextValid() const { return (s.flags & MSG_TEXT_VALID) != 0; }

    // Queries of the laid-out text; an index outside the segments gives 0, empty or null.
    int32_t GetSegmentCount() const { return s.segmentCount; }
    int32_t GetItemCount() const;
    uint32_t TestSegmentFlags(int32_t i, uint32_t mask) const;
    // Copies the text (at most 128 bytes with the terminator) into dst; length in bytes.
    void GetSegmentText(int32_t i, char* dst, int32_t* length) const;
    void GetSegmentRect(int32_t i, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    void GetRubyRect(int32_t i, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    const char* GetRubyText(int32_t i) const;
    int32_t GetSegmentColour(int32_t i, int32_t which) const;
    const MSG_WINDOW_DEF* GetSegmentWindow(int32_t i) const;
    const MSG_SEGMENT* GetSegment(int32_t i) const;

    // Reveal. Tick: 1 while the text runs, 0 when it has ended, 2 when it ended on a "@K"
    // segment; mask receives the event bits of the segments that the reveal left.
    int Tick(float dt, int voicePlaying, uint32_t* mask);
    int Click(int repeat, int choose);
    void RevealToStop();
    void ShowToNextStop();
    void SetSpeed(int32_t speed, int skipReadOnly);
    void SetForcedSpeed(int32_t f);
    void SetPageEndDelay(float frames);
    void SetPauseChar(int32_t i, const char* character, int32_t multiplier);
    void SetSkipAllowed(int on) { skipAllowed = on; }
    void SetAlreadyRead(int on) { alreadyRead = on; }
    int GetSkipAllowed() const { return skipAllowed; }
    int GetAlreadyRead() const { return alreadyRead; }
    int32_t GetShownSegmentCount() const { return s.current + 1; }
    int32_t GetShownGlyphs(int32_t i) const;
    // 0 with the glyph's rectangle (x, y, w, h) and alpha offset (-255 to 0); 1 for indices
    // outside the text.
    int GetGlyphSpan(int32_t i, int32_t k, int32_t rect[4], int32_t* alpha) const;
    void GetVoice(int32_t* kind, int32_t* id, int32_t* character) const;
    void SetVoice(int32_t kind, int32_t id, int32_t character);

    // Wait icon.
    void InitWaitIcon(int32_t frameWidth, int32_t frameHeight, int32_t frameCount, float frameTime);
    void SetWaitIconPlacement(int32_t mode, int32_t x, int32_t y);
    int IsWaitIconShown() const;
    void GetWaitIconPos(int32_t px, int32_t py, int32_t* x, int32_t* y) const;
    void AnimateWaitIcon(float dt);
    void GetWaitIconFrame(int32_t unused, int32_t pictureHeight, int32_t* sx, int32_t* sy, int32_t* w,
                          int32_t* h) const;

    const MSG_SAVE_BLOCK& State() const { return s; }

private:
    int TickReveal(float dt, int voicePlaying, uint32_t* mask);
    // Collects the events of segments from .. to - 1, which the reveal leaves behind.
    void PassSegments(int32_t from, int32_t to);
    int FinishSegment(char terminator, const char* start, int32_t bytes, int32_t* line);
    int32_t MeasureGlyph(void* dc, const char* p, int32_t n, int32_t cellWidth, int32_t* h);
    void SanitizeState();
    MSG_SEGMENT* Seg(int32_t i) { return i >= 0 && i < s.segmentCount ? &s.segments[i] : nullptr; }
    const MSG_SEGMENT* Seg(int32_t i) const { return i >= 0 && i < s.segmentCount ? &s.segments[i] : nullptr; }

    MSG_SAVE_BLOCK s;  // first in the object: the saved state
    int skipAllowed;   // for the current text
    int alreadyRead;   // the read history's answer for the current text
    // Event bits of segments that a jump of the reveal passed, reported by the next Tick.
    uint32_t passedEvents;
    CMSG_MEASURE* measure;

    // The segment being parsed.
    struct PENDING {
        uint32_t flags;
        int32_t attrBytes;
        int32_t textColour, shadowColour;  // -1: the default for the segment's kind
        int32_t waitMultiplier, ruby, window;
        uint32_t eventMask;
        int32_t x, y;
    } pending;
};

// One row of the speed table: frames per glyph (-1 instant), glyphs per step, page-end delay.
struct MSG_SPEED {
    int32_t framesPerGlyph;
    int32_t glyphsPerStep;
    int32_t pageEndDelay;
};
extern const MSG_SPEED g_MsgSpeeds[MSG_SPEED_COUNT];

// The game's instance.
extern CMSG* g_Msg;
// The message variables inside the game data.
const MSG_VARIABLES* Msg_GameVariables();
// What the save data reaches in g_Msg (each does nothing without it): the save block in and
// out, the text cleared, and the message fonts made again from its font settings (0 ok, 1 when
// a font cannot be made or there is no engine).
void Msg_SaveGameBlock(void* block);
void Msg_LoadGameBlock(const void* block);
void Msg_ClearGameText();
int Msg_LoadGameFonts();
// The player's message speed and skip rule (system data) with the script's forced speed.
void Msg_ApplySpeed();
// Start-up and shutdown steps: make g_Msg; delete it (a second run does nothing).
// 0 done, 1 when the engine cannot be made.
int Msg_InitStep();
int Msg_ReleaseStep();
