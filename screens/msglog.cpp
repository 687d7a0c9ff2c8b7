// The message log: its opening and closing slide, its pages read back from the scripts, the
// scrollbar with arrows, keys, wheel and knob drag, and the voice replay of a listed entry.
#include "screens/msglog.h"

#include <cstring>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/util/path.h"
#include "platform/util/satcast.h"
#include "savedata/systemdata.h"
#include "screens/game.h"
#include "screens/skeleton.h"
#include "script/backlog.h"
#include "script/msg.h"
#include "script/script.h"
#include "sound/sound.h"

// Lists past messages a page at a time: the row table, page engines, strip surfaces and scroll
// position are file-level state that input, layout and drawing share. On entry the entries are
// counted and measured from the newest back, the last page is built, and the panel slides in. Each
// frame then hit-tests, handles input in the main phase, steps the slide and draws. Arrows, page
// keys and knob drag all move the list through SetTop, which rebuilds the page. Entry text comes
// from a paused script copy in a reserved task slot, given back on exit. Hardware, text and voice
// calls go through a replaceable service table.
const STEP_KEY MSGLOG_ANIM_KEYS[2] = {
    {0, 100, MSGLOG_ANIM_FRAMES, STEP_SINE_OUT},
    {100, 0, MSGLOG_ANIM_FRAMES, STEP_LINEAR},
};
BUTTON_ENTRY MSGLOG_BUTTON_ROWS[MSGLOG_ROWS];

namespace {

// The forms of a button are consecutive surfaces, because MsgLog_DrawPage adds 0, 1 or 2 to the
// base number to pick one.
enum : uint32_t {
    SURF_LOG_PANEL = SURF_SYSTEM_IMAGE + 31,      // 56
    SURF_LOG_SEPARATOR = SURF_SYSTEM_IMAGE + 32,  // 57
    SURF_LOG_TRACK = SURF_SYSTEM_IMAGE + 33,      // 58
    SURF_LOG_UP = SURF_SYSTEM_IMAGE + 34,         // 59 normal, 60 hovered, 61 disabled
    SURF_LOG_DOWN = SURF_SYSTEM_IMAGE + 37,       // 62 normal, 63 hovered, 64 disabled
    SURF_LOG_KNOB = SURF_SYSTEM_IMAGE + 40,       // 65
    SURF_LOG_VOICE = SURF_SYSTEM_IMAGE + 42,      // 67
    SURF_LOG_CLOSE = SURF_SYSTEM_IMAGE + 43,      // 68 normal, 69 hovered
};

// Index into g_Fonts of the font selected into the window DC when the configured text font is -1.
enum { GDI_TEXT_FONT = 3 };

// Owned engines, one for each built entry. Index k means entry g_MsgLogTop + k, as it does in the
// height, voice and character arrays.
CMSG* g_MsgLogPages[MSGLOG_PAGE_MAX];
int32_t g_MsgLogCount = 0;
// Index of the first entry on the page, from 0 for the oldest to MsgLog_GetMaxTop.
int32_t g_MsgLogTop = 0;
// How many of the newest entries fit on one page together, from 0 to MSGLOG_PAGE_MAX, as found by
// MsgLog_Measure.
int32_t g_MsgLogLastPage = 0;
int32_t g_MsgLogScrollbar = 0;
int32_t g_MsgLogDragging = 0;
int32_t g_MsgLogGrabX = 0, g_MsgLogGrabY = 0;
// The knob's y while it is dragged. It follows the pointer smoothly, while the knob row itself
// rests only at places that belong to a whole entry.
int32_t g_MsgLogDragY = 0;
// Number of the script last asked for, -1 for none. It is recorded even when loading fails, so the
// same script is not tried again for each of its entries.
int32_t g_MsgLogScript = -1;
int32_t g_MsgLogOwnsSlot = 0;  // slot 63 holds the script the log loaded
int32_t g_MsgLogHeights[MSGLOG_PAGE_MAX];
uint32_t g_MsgLogVoices[MSGLOG_PAGE_MAX];
int32_t g_MsgLogCharas[MSGLOG_PAGE_MAX];
// Number of leading page slots that are filled. Drawing and the voice rows stop there.
int32_t g_MsgLogBuilt = 0;
uint32_t g_MsgLogJustClosed = 0;
CSTEP_SEQ g_MsgLogSeq;

int32_t s_screenW = 0, s_screenH = 0;
int32_t s_pageWidth = 0, s_pageBottom = 0, s_pageLimit = 0, s_scrollX = 0;

// The numbers fit together: on an 800 by 600 screen text starts at y 54 and may run for 516 to y
// 570, which is also where the drawing clip and the down arrow end. The scroll column starts at x
// 754.
void SetGeometry()
{
    g_ScreenServices.screenSize(&s_screenW, &s_screenH);
    s_pageWidth = s_screenW - 48;
    s_pageBottom = s_screenH - 48;
    s_pageLimit = s_screenH - 84;
    s_scrollX = s_screenW - 46;
}

// The top that puts the newest entry at the end of the page: with 20 entries and 5 fitting, 15. It
// is 0 when the whole list fits.
int32_t MsgLog_GetMaxTop()
{
    const int32_t m = g_MsgLogCount - g_MsgLogLastPage;
    return m > 0 ? m : 0;
}

BUTTON_ENTRY& Row(int32_t r) { return MSGLOG_BUTTON_ROWS[r]; }

// A text engine laid out as the log lays out its entries.
CMSG* NewEngine()
{
    CMSG* m = new CMSG();
    m->SetTextLayout(0, 0, 0, 4);
    m->SetTextStyle(0, 0, 0, 0);
    m->SetWaitIconPlacement(-1, 0, 0);
    return m;
}

// A failed parse leaves the engine cleared, so the entry keeps its place in the list but adds no
// text.
void ParseEntry(CMSG* m, void* dc, int32_t cellWidth, const char* text)
{
    if (m->Parse(dc, text, static_cast<int32_t>(std::strlen(text)), cellWidth, Msg_GameVariables()) != 0)
        m->ClearText();
}

// Measuring, building and drawing share this test. Building and drawing number the strips by
// counting the segments that pass it, so a different test in either would pair text with the wrong
// strip.
bool SegmentHasText(const CMSG* m, int32_t j)
{
    const MSG_SEGMENT* g = m->GetSegment(j);
    return g && g->length > 0 && g->text[0] != 0;
}

// The largest (segment y + height + 4) over the segments that have text.
int32_t EntryHeight(const CMSG* m)
{
    int32_t height = 0;
    for (int32_t j = 0; j < m->GetSegmentCount(); j++) {
        if (!SegmentHasText(m, j)) continue;
        int32_t x = 0, y = 0, w = 0, h = 0;
        m->GetSegmentRect(j, &x, &y, &w, &h);
        if (y + h + 4 > height) height = y + h + 4;
    }
    return height;
}

// Walks from the newest entry to the oldest, adding heights until the page is full. With a limit
// of 516 and entries 100 high, five make 500 and the sixth makes 600, so the last page holds 5 and
// the scrollbar is needed.
void MsgLog_Measure()
{
    g_MsgLogLastPage = 0;
    g_MsgLogScrollbar = 0;
    CMSG* m = NewEngine();
    void* dc = g_MsgLogServices.openText();
    const int32_t cell = g_MsgLogServices.cellWidth();
    static char text[MSGLOG_TEXT_BYTES];
    int32_t total = 0;
    for (int32_t i = g_MsgLogCount - 1; i >= 0; i--) {
        // A page holds at most 16 entries; more never fit, however short they are.
        if (g_MsgLogLastPage >= MSGLOG_PAGE_MAX) {
            g_MsgLogScrollbar = 1;
            break;
        }
        uint32_t voice = 0;
        int32_t chara = 0;
        MsgLog_GetEntryText(i, text, &voice, &chara);
        ParseEntry(m, dc, cell, text);
        total += EntryHeight(m);
        // The entry that reaches the limit is not counted, so the last page shows its entries
        // whole.
        if (total >= s_pageLimit) {
            g_MsgLogScrollbar = 1;
            break;
        }
        g_MsgLogLastPage++;
        // One engine serves the whole walk and must be emptied before the next entry is parsed.
        m->ClearText();
    }
    g_MsgLogServices.closeText(dc);
    delete m;
}

// Releases all 32 strip surfaces, used or not, and deletes the engines. It must run before a
// rebuild, which overwrites the page pointers without deleting what they held.
void MsgLog_FreePage()
{
    for (uint32_t n = 0; n < SURF_MSGLOG_LINE_COUNT; n++) g_ScreenServices.releaseSurface(SURF_MSGLOG_LINE + n);
    for (CMSG*& page : g_MsgLogPages) {
        delete page;
        page = nullptr;
    }
    g_MsgLogBuilt = 0;
}

// The width of the voice rows and of the text clip. At 800 wide with a scrollbar it is 724, so
// from x 30 it ends at 754, just where the scroll column begins; without one it reaches 770.
int32_t VoiceRowWidth() { return s_pageWidth - (g_MsgLogScrollbar ? 28 : 12); }

// Lays out entries from g_MsgLogTop down until the page is full. It needs the old page freed, the
// rows initialised and the scrollbar flag from MsgLog_Measure, which sets the width of the voice
// rows.
void MsgLog_BuildPage()
{
    for (int32_t k = 0; k < MSGLOG_PAGE_MAX; k++) {
        g_MsgLogVoices[k] = MSGLOG_VOICE_NONE;
        g_MsgLogCharas[k] = MSGLOG_VOICE_NONE;
        g_MsgLogHeights[k] = 0;
    }
    int32_t y = 0;
    uint32_t n = 0;
    // The count climbs as entries are finished, so it always matches the slots filled so far.
    g_MsgLogBuilt = 0;
    void* dc = g_MsgLogServices.openText();
    const int32_t cell = g_MsgLogServices.cellWidth();
    static char text[MSGLOG_TEXT_BYTES];
    for (int32_t k = 0; k < MSGLOG_PAGE_MAX && g_MsgLogTop + k < g_MsgLogCount; k++) {
        const int32_t i = g_MsgLogTop + k;
        MsgLog_GetEntryText(i, text, &g_MsgLogVoices[k], &g_MsgLogCharas[k]);
        CMSG* m = NewEngine();
        g_MsgLogPages[k] = m;
        // Every colour slot gets the log's colour, so colour changes inside a message do not show
        // here.
        for (int32_t slot = 0; slot < MSG_COLOUR_SLOT_COUNT; slot++)
            m->SetColour(slot, g_CfgGame.msgLogColor[0], g_CfgGame.msgLogColor[1], g_CfgGame.msgLogColor[2]);
        ParseEntry(m, dc, cell, text);
        for (int32_t j = 0; j < m->GetSegmentCount(); j++) {
            if (!SegmentHasText(m, j)) continue;
            int32_t sx = 0, sy = 0, w = 0, h = 0;
            m->GetSegmentRect(j, &sx, &sy, &w, &h);
            // The page has 32 strips; later segments of a very long page are not shown.
            if (n < SURF_MSGLOG_LINE_COUNT) {
                const uint32_t surface = SURF_MSGLOG_LINE + n;
                // The strip is wider than the text, rounded down to an even number plus 128: a
                // width of 101 gives 106 + 128 = 234. Drawing copies only the measured width and
                // height.
                if (g_ScreenServices.createSurface(surface, ((w + 5) & ~1) + 128, h + 4) == 0) {
                    int32_t r = 0, g = 0, b = 0;
                    m->GetColour(m->GetSegmentColour(j, 0), &r, &g, &b);
                    g_MsgLogServices.drawStrip(surface, dc, m->GetSegment(j)->text, m->GetTextStyle(),
                                               static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                               static_cast<uint8_t>(b), m->GetCharSpacing());
                }
            }
            // Counted even when the strip was not made, so that the numbering stays in step with
            // MsgLog_DrawPage.
            n++;
            if (sy + h + 4 > g_MsgLogHeights[k]) g_MsgLogHeights[k] = sy + h + 4;
        }
        if (g_MsgLogVoices[k] != MSGLOG_VOICE_NONE) {
            BUTTON_ENTRY& row = Row(MSGLOG_ROW_VOICE + k);
            row.x = 30;
            row.y = y + 54;
            row.w = VoiceRowWidth();
            int32_t h = g_MsgLogHeights[k];
            // A last entry may run past the page, so its clickable height is cut at the lower edge
            // of the text clip, and to 0 if it starts below that. With a height of 600 the edge is
            // 552 + 18 = 570.
            if (row.y + h > s_pageBottom + 18) h = s_pageBottom + 18 - row.y;
            row.h = h > 0 ? h : 0;
        }
        g_MsgLogBuilt++;
        y += g_MsgLogHeights[k];
        // Tested after the entry is added, so a page may end with an entry that is cut off by the
        // clip. MsgLog_Measure instead leaves such an entry out.
        if (y >= s_pageLimit) break;
    }
    g_MsgLogServices.closeText(dc);
}

// Maps the top entry to the knob's travel between the arrows. At a height of 600 the travel is 554
// - 66 - 16 = 472, so top 5 of 10 puts the knob at 66 + 236 = 302. With nothing to scroll it stays
// under the up arrow.
void MsgLog_PlaceKnob()
{
    const BUTTON_ENTRY& up = Row(MSGLOG_ROW_UP);
    const BUTTON_ENTRY& down = Row(MSGLOG_ROW_DOWN);
    BUTTON_ENTRY& knob = Row(MSGLOG_ROW_KNOB);
    const int32_t span = down.y - (up.y + up.h) - knob.h;
    const int32_t maxTop = MsgLog_GetMaxTop();
    const float rate = maxTop > 0 ? static_cast<float>(g_MsgLogTop) / static_cast<float>(maxTop) : 0.0f;
    knob.y = up.y + up.h + static_cast<int32_t>(static_cast<float>(span) * rate);
}

// Reads the top, the scrollbar flag, the built count and the voices, so it must follow any change
// of page. Arrows go off at their end of the list and voice rows without a voice are not
// clickable.
void MsgLog_UpdateButtons()
{
    g_ButtonSet.SetEnabled(MSGLOG_ROW_CLOSE, 1);
    g_ButtonSet.SetEnabled(MSGLOG_ROW_UP, g_MsgLogTop != 0 ? 1 : 0);
    g_ButtonSet.SetEnabled(MSGLOG_ROW_DOWN, g_MsgLogTop != MsgLog_GetMaxTop() ? 1 : 0);
    g_ButtonSet.SetEnabled(MSGLOG_ROW_KNOB, g_MsgLogScrollbar);
    g_ButtonSet.SetEnabled(MSGLOG_ROW_TRACK, g_MsgLogScrollbar);
    for (int32_t k = 0; k < MSGLOG_ROW_DOWN - MSGLOG_ROW_VOICE; k++) {
        const int on = k < g_MsgLogBuilt && k < MSGLOG_PAGE_MAX && g_MsgLogVoices[k] != MSGLOG_VOICE_NONE;
        g_ButtonSet.SetEnabled(MSGLOG_ROW_VOICE + k, on ? 1 : 0);
    }
}

// The order matters: the old page is freed before its pointers are overwritten, and the buttons
// are set last because they depend on what was built. The caller keeps top within 0 to
// MsgLog_GetMaxTop.
void SetTop(int32_t top)
{
    g_MsgLogTop = top;
    MsgLog_FreePage();
    MsgLog_BuildPage();
    MsgLog_PlaceKnob();
    MsgLog_UpdateButtons();
}

void MsgLog_ScrollUp()
{
    if (g_MsgLogTop > 0) SetTop(g_MsgLogTop - 1);
}

// Returns 1 when the list was already at its end and nothing moved; the page-down action uses this
// to close the log.
int MsgLog_ScrollDown()
{
    if (g_MsgLogTop >= MsgLog_GetMaxTop()) return 1;
    SetTop(g_MsgLogTop + 1);
    return 0;
}

void PointerLogical(int32_t* x, int32_t* y)
{
    int32_t cx = 0, cy = 0;
    g_ScreenServices.getMousePos(&cx, &cy);
    *x = g_ButtonSet.ToLogicalX(cx);
    *y = g_ButtonSet.ToLogicalY(cy);
}

// Remembers where on the knob the pointer took hold, so the knob does not jump to put its corner
// under the pointer.
void MsgLog_BeginDrag()
{
    int32_t x = 0, y = 0;
    PointerLogical(&x, &y);
    g_MsgLogDragging = 1;
    g_MsgLogGrabX = x - Row(MSGLOG_ROW_KNOB).x;
    g_MsgLogGrabY = y - Row(MSGLOG_ROW_KNOB).y;
    g_MsgLogDragY = Row(MSGLOG_ROW_KNOB).y;
}

// The knob's y for the current pointer, held between the arrows. The lower bound is applied last,
// so it wins if the two ever cross.
int32_t MsgLog_GetDragY()
{
    int32_t x = 0, y = 0;
    PointerLogical(&x, &y);
    const BUTTON_ENTRY& up = Row(MSGLOG_ROW_UP);
    const int32_t low = up.y + up.h;
    const int32_t high = Row(MSGLOG_ROW_DOWN).y - Row(MSGLOG_ROW_KNOB).h;
    y -= g_MsgLogGrabY;
    if (y > high) y = high;
    if (y < low) y = low;
    return y;
}

// The inverse of MsgLog_PlaceKnob: y 302 on a travel of 472 from 66 gives 236 / 472 = 0.5, and
// with a largest top of 10 that is entry 5.
void MsgLog_UpdateDrag()
{
    const int32_t y = MsgLog_GetDragY();
    g_MsgLogDragY = y;
    const BUTTON_ENTRY& up = Row(MSGLOG_ROW_UP);
    const int32_t span = Row(MSGLOG_ROW_DOWN).y - (up.y + up.h) - Row(MSGLOG_ROW_KNOB).h;
    if (span <= 0) return;
    const float rate = static_cast<float>(y - (up.y + up.h)) / static_cast<float>(span);
    int32_t top = Sat_FloatToInt<int32_t>(rate * static_cast<float>(MsgLog_GetMaxTop()));
    if (top < 0) top = 0;
    if (top > MsgLog_GetMaxTop()) top = MsgLog_GetMaxTop();
    // The page is rebuilt only when the entry changes. Small pointer moves just shift the drawn
    // knob, which spares the parsing and surface work.
    if (top != g_MsgLogTop) {
        SetTop(top);
        Debug_Printf("    msglog: 位置を更新しました。(drag)\n");
    }
}

// With a grab offset of 0 the knob's top edge goes to the pointer, and the drag continues from
// there while the button is held.
void MsgLog_JumpToPointer()
{
    g_MsgLogGrabX = g_MsgLogGrabY = 0;
    g_MsgLogDragging = 1;
    MsgLog_UpdateDrag();
}

void MsgLog_TrackDrag(int held)
{
    if (!g_MsgLogDragging) return;
    // The release frame still takes one last position. After it the knob is drawn from its row,
    // snapped to the place of the current top.
    if (!held) g_MsgLogDragging = 0;
    MsgLog_UpdateDrag();
}

void MsgLog_PlayVoice(int32_t k)
{
    if (!g_MsgLogServices.hasVoiceChannel() || k < 0 || k >= MSGLOG_PAGE_MAX) return;
    if (g_MsgLogVoices[k] == MSGLOG_VOICE_NONE) return;
    g_MsgLogServices.playVoice(static_cast<int32_t>(g_MsgLogVoices[k]), g_MsgLogCharas[k]);
}

// Key 0 runs the slide position from 0 to 100, key 1 back from 100 to 0.
void MsgLog_StartAnim(int32_t key) { g_MsgLogSeq.Start(&MSGLOG_ANIM_KEYS[key], 1, SEQ_ONCE); }

void MsgLog_BeginOpen(CMODE_MANAGER* m)
{
    MsgLog_StartAnim(0);
    if (m) m->SetPhase(MSGLOG_PHASE_OPEN);
}

// The rows stay disabled during the slide; this is where they become usable.
void MsgLog_EndOpen(CMODE_MANAGER* m)
{
    MsgLog_UpdateButtons();
    m->SetPhase(MSGLOG_PHASE_MAIN);
}

// The page is kept, since it is still drawn while sliding out. It is freed in MsgLog_Uninit after
// the pop.
void MsgLog_Close(CMODE_MANAGER* m)
{
    g_ScreenServices.playSe(SCREEN_SE_CANCEL);
    g_ButtonSet.SetAllEnabled(0);
    g_MsgLogDragging = 0;
    MsgLog_StartAnim(1);
    m->SetPhase(MSGLOG_PHASE_CLOSE);
}

// Runs only in the main phase. Page and cancel actions come first and end the frame's handling;
// otherwise the row under the pointer decides, and a running drag is followed last, wherever the
// pointer is.
void MsgLog_OnInput(CMODE_MANAGER* m, int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Sys_MoveFocusByKeys(row);
    if (s.actionTriggered(ACTION_PAGE_UP)) {
        MsgLog_ScrollUp();
        return;
    }
    if (s.actionTriggered(ACTION_PAGE_DOWN)) {
        // Paging down at the newest entry leaves the log. The down arrow below ignores the same
        // result and stays open.
        if (MsgLog_ScrollDown()) MsgLog_Close(m);
        return;
    }
    if (s.actionPressed(ACTION_CANCEL)) {
        MsgLog_Close(m);
        return;
    }
    const int left = g_MsgLogServices.leftPressed();
    const int decideOrRepeat = s.actionTriggered(ACTION_DECIDE);
    if (row == MSGLOG_ROW_KNOB && left) {
        MsgLog_BeginDrag();
    } else if (row == MSGLOG_ROW_TRACK && left) {
        MsgLog_JumpToPointer();
    } else if (row == MSGLOG_ROW_UP && decideOrRepeat) {
        MsgLog_ScrollUp();
    } else if (row == MSGLOG_ROW_DOWN && decideOrRepeat) {
        MsgLog_ScrollDown();
    } else if (row == MSGLOG_ROW_CLOSE && s.actionPressed(ACTION_DECIDE)) {
        MsgLog_Close(m);
        return;
    } else if (row >= MSGLOG_ROW_VOICE && row < MSGLOG_ROW_DOWN && s.actionPressed(ACTION_DECIDE)) {
        MsgLog_PlayVoice(row - MSGLOG_ROW_VOICE);
    }
    MsgLog_TrackDrag(g_MsgLogServices.leftHeld());
}

void Picture(uint32_t surface, int32_t x, int32_t y)
{
    int32_t w = 0, h = 0;
    if (g_ScreenServices.surfaceSize(surface, &w, &h) != 0) return;
    g_ScreenServices.blit(SURF_BACKBUFFER, surface, x, y, 0, 0, w, h, G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
}

// Draws everything that slides with the panel, shifted down by offset, which is 0 when the log is
// fully open. A row of -1 shows nothing as hovered.
void MsgLog_DrawPage(int32_t row, int32_t offset)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    const BUTTON_ENTRY& close = Row(MSGLOG_ROW_CLOSE);
    Picture(SURF_LOG_CLOSE + (row == MSGLOG_ROW_CLOSE ? 1 : 0), close.x, close.y + offset);
    if (g_MsgLogScrollbar) {
        const BUTTON_ENTRY& track = Row(MSGLOG_ROW_TRACK);
        Picture(SURF_LOG_TRACK, track.x, track.y + offset);
        const int32_t arrows[2] = {MSGLOG_ROW_UP, MSGLOG_ROW_DOWN};
        const uint32_t pictures[2] = {SURF_LOG_UP, SURF_LOG_DOWN};
        for (int32_t a = 0; a < 2; a++) {
            const BUTTON_ENTRY& b = Row(arrows[a]);
            const uint32_t form = !b.enabled ? 2u : row == arrows[a] ? 1u : 0u;
            Picture(pictures[a] + form, b.x, b.y + offset);
        }
        const BUTTON_ENTRY& knob = Row(MSGLOG_ROW_KNOB);
        Picture(SURF_LOG_KNOB, knob.x, (g_MsgLogDragging ? g_MsgLogDragY : knob.y) + offset);
    }

    int32_t top = 50 + offset;
    int32_t height = s_pageBottom - 32;
    // While sliding, the clip is shortened to end at the screen's edge and becomes empty once its
    // top is below it.
    if (top + height > s_screenH) height = s_screenH - top;
    g_MsgLogServices.setClip(30, top, VoiceRowWidth(), height > 0 ? height : 0);
    int32_t y = 54 + offset;
    uint32_t n = 0;
    for (int32_t k = 0; k < g_MsgLogBuilt; k++) {
        const CMSG* m = g_MsgLogPages[k];
        if (!m) continue;
        if (g_MsgLogVoices[k] != MSGLOG_VOICE_NONE) Picture(SURF_LOG_VOICE, 38, y - 1);
        int keep = 0;
        for (int32_t j = 0; j < m->GetSegmentCount(); j++) {
            // A segment flagged SEG_KEEP, even one without text, suppresses the separator under
            // its entry.
            if (m->TestSegmentFlags(j, SEG_KEEP)) keep = 1;
            if (!SegmentHasText(m, j)) continue;
            int32_t sx = 0, sy = 0, w = 0, h = 0;
            m->GetSegmentRect(j, &sx, &sy, &w, &h);
            if (n < SURF_MSGLOG_LINE_COUNT)
                s.blit(SURF_BACKBUFFER, SURF_MSGLOG_LINE + n, 82 + sx, y + sy, 0, 0, w, h, G2D_OP_ALPHA | G2D_OP_CLIP,
                       0, 0, 0, 0);
            // Must advance on the same segments as in MsgLog_BuildPage, including those beyond the
            // 32 strips.
            n++;
        }
        y += g_MsgLogHeights[k];
        if (!keep)
            s.blit(SURF_BACKBUFFER, SURF_LOG_SEPARATOR, 30, y - 4, 0, 0, s_pageWidth - 12, 1,
                   G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
    }
    // Opens the clip to the full screen again, so later drawing is not cut to the text area.
    g_MsgLogServices.setClip(0, 0, s_screenW, s_screenH);
}

// Position v goes from 0 hidden to 100 open. At a height of 600, v 50 gives a shift of 288, so the
// panel is at y 312 and its contents are offset by 288; at 100 they are at 24 and 0.
void Draw(CMODE_MANAGER* m, int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    const int32_t v = m->GetPhase() == MSGLOG_PHASE_MAIN ? 100 : g_MsgLogSeq.GetDataI();
    g_MsgLogServices.setClip(0, 0, s_screenW, s_screenH);
    g_MsgLogServices.drawScene();
    // Runs from 256 at position 0 to 128 when fully open.
    const int32_t level = 256 - v * 128 / 100;
    s.blit(SURF_BACKBUFFER, SURF_MODE_FADE, 0, 0, 0, 0, s_screenW, s_screenH, G2D_OP_BLEND_RGB, level, level, level, 0);
    const int32_t o = (s_screenH - 24) * v / 100;
    Picture(SURF_LOG_PANEL, 24, s_screenH - o);
    MsgLog_DrawPage(m->GetPhase() == MSGLOG_PHASE_MAIN ? row : -1, s_screenH - o - 24);
}

// Needs SetGeometry first. Voice rows get their rectangles later, as each page is built.
void InitRows()
{
    std::memset(MSGLOG_BUTTON_ROWS, 0, sizeof MSGLOG_BUTTON_ROWS);
    // Zero would name a row of the table, so the eight direction links are set to -1.
    for (BUTTON_ENTRY& b : MSGLOG_BUTTON_ROWS)
        b.up = b.down = b.left = b.right = b.upLeft = b.upRight = b.downLeft = b.downRight = -1;
    const int32_t rows[5] = {MSGLOG_ROW_KNOB, MSGLOG_ROW_TRACK, MSGLOG_ROW_UP, MSGLOG_ROW_DOWN, MSGLOG_ROW_CLOSE};
    for (int32_t r : rows) {
        Row(r).x = s_scrollX;
        Row(r).w = 16;
        Row(r).h = 16;
    }
    Row(MSGLOG_ROW_TRACK).y = 66;
    // Fills the gap between the arrows: at a height of 600, 66 + 488 = 554, the top of the down
    // arrow.
    Row(MSGLOG_ROW_TRACK).h = s_screenW < 800 ? 368 : s_screenH - 112;
    Row(MSGLOG_ROW_UP).y = 50;
    Row(MSGLOG_ROW_DOWN).y = s_pageBottom + 2;
    Row(MSGLOG_ROW_CLOSE).y = 28;
}

// Defaults of the services.
int DefLeftPressed() { return g_Input ? g_Input->IsPressed(INPUT_MOUSE, MOUSE_BUTTON0) : 0; }
int DefLeftHeld() { return g_Input ? g_Input->IsHeld(INPUT_MOUSE, MOUSE_BUTTON0) : 0; }
void DefScrollRepeat()
{
    if (!g_Input) return;
    g_Input->SetRepeat(INPUT_KEYBOARD, KEY_RETURN, 300, 33);
    g_Input->SetRepeat(INPUT_KEYBOARD, KEY_NUMENTER, 300, 33);
    g_Input->SetRepeat(INPUT_MOUSE, MOUSE_BUTTON0, 300, 33);
}
// A text font of -1 stands for drawing with a window DC, and is passed on as the cell width.
// DefOpenText hands out a DC in just that case and null otherwise.
int32_t DefCellWidth()
{
    const int32_t slot = g_CfgSystem.textFont;
    return slot == -1 ? -1 : G2D_GetFontSize(0, slot);
}
void* DefOpenText()
{
    if (g_CfgSystem.textFont != -1 || !g_SystemOs.getWindowDC) return nullptr;
    void* dc = g_SystemOs.getWindowDC();
    if (dc && g_Fonts[GDI_TEXT_FONT]) g_Fonts[GDI_TEXT_FONT]->Select(dc);
    return dc;
}
// Accepts the null that DefOpenText returns, so callers can pair the two without a check. The font
// is deselected before the DC is released.
void DefCloseText(void* dc)
{
    if (!dc) return;
    if (g_Fonts[GDI_TEXT_FONT]) g_Fonts[GDI_TEXT_FONT]->Deselect(dc);
    if (g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
}
void DefDrawStrip(uint32_t surface, void* dc, const char* text, uint32_t style, uint8_t r, uint8_t g, uint8_t b,
                  int32_t charSpacing)
{
    G2D_DrawText(0, surface, 0, 0, 0, dc, text, style, r, g, b, r, g, b, g_CfgSystem.textFont, charSpacing, 0);
}
void DefDrawScene() { g_GameServices.drawScene(); }
// A character within the range of groups plays at that character's own volume. Any other, such as
// -1, uses the general voice group, which also keeps the volume index in range.
void DefPlayVoice(int32_t id, int32_t character)
{
    const int32_t characters = static_cast<int32_t>(ENV_GROUP_COUNT) - static_cast<int32_t>(SOUND_GROUP_CHARA);
    const int32_t group = character >= 0 && character < characters ? static_cast<int32_t>(SOUND_GROUP_CHARA) + character
                                                                   : static_cast<int32_t>(SOUND_GROUP_VOICE);
    Sound_Release(SOUND_CH_PREVIEW_VOICE);
    Sound_Load(SOUND_CH_PREVIEW_VOICE, "sound.dat", id, 0, static_cast<int32_t>(g_SystemData.settings.volume[group]),
               group);
    Sound_Play(SOUND_CH_PREVIEW_VOICE, 0, -1, -1);
}
void DefReleaseVoice() { Sound_Release(SOUND_CH_PREVIEW_VOICE); }
// Replay depends on the game having a script voice channel, although the sound itself plays on the
// preview channel.
int DefHasVoiceChannel() { return g_CfgGame.voiceChannel >= 0 && g_CfgGame.voiceChannel < SOUND_CH_SCRIPT_COUNT; }
int DefMessageShown() { return g_Msg && g_Msg->IsTextValid() ? 1 : 0; }

// Positional, so the order must match the members of MSGLOG_SERVICES.
const MSGLOG_SERVICES kDefaults = {
    DefLeftPressed, DefLeftHeld,     DefScrollRepeat,    Input_SetDefaultRepeat, DefCellWidth,
    DefOpenText,    DefCloseText,    DefDrawStrip,       G2D_SetClipRect,        DefDrawScene,
    DefPlayVoice,   DefReleaseVoice, DefHasVoiceChannel, DefMessageShown,
};

}  // namespace

MSGLOG_SERVICES g_MsgLogServices = kDefaults;
void MsgLog_ResetServices() { g_MsgLogServices = kDefaults; }

// Outputs are set to empty first, so every early return leaves valid values. The voice and
// character are known even when the script cannot be read. The text buffer must hold
// MSGLOG_TEXT_BYTES.
void MsgLog_GetEntryText(int32_t i, char* text, uint32_t* voice, int32_t* character)
{
    text[0] = 0;
    *voice = MSGLOG_VOICE_NONE;
    *character = -1;
    const MSGLOG_ENTRY* e = Backlog_Get(i);
    if (!e) return;
    *voice = e->voiceId < 0 ? static_cast<uint32_t>(MSGLOG_VOICE_NONE)
                            : static_cast<uint32_t>(static_cast<uint16_t>(e->voiceId));
    *character = e->character;
    if (!g_Script) return;
    // The loaded script is reused while neighbouring entries come from it; only a change of script
    // costs a load.
    if (static_cast<int32_t>(e->scriptIndex) != g_MsgLogScript) {
        g_MsgLogScript = e->scriptIndex;
        if (g_MsgLogOwnsSlot) g_Script->FreeTask(MSGLOG_TASK_SLOT);
        g_MsgLogOwnsSlot = 0;
        // A live task in the slot is never taken: its entries then show as empty.
        if (g_Script->IsTaskUsed(MSGLOG_TASK_SLOT))
            Debug_Printf("[error] msglog: task %d is in use.\n", MSGLOG_TASK_SLOT);
        else if (g_Script->Load(MSGLOG_TASK_SLOT, "script.dat", e->scriptIndex, 0) != 0)
            Debug_Printf("[error] msglog: load script failed.\n");
        else g_MsgLogOwnsSlot = 1;
        // Only its strings are read: the copy never runs, also when the script's mode call
        // opened the log in the middle of the machine's sweep.
        if (g_MsgLogOwnsSlot) g_Script->SetTaskPaused(MSGLOG_TASK_SLOT, 1);
    }
    if (!g_MsgLogOwnsSlot) return;
    // Register 0 of the copy is pointed at the entry's text, so that the string can be fetched
    // through the ordinary register lookup.
    g_Script->SetTaskReg(MSGLOG_TASK_SLOT, 0, e->textOffset);
    const char* s = g_Script->GetRegString(MSGLOG_TASK_SLOT, 0);
    // Copied whole characters at a time, at most MSGLOG_TEXT_BYTES - 1 bytes.
    size_t n = 0;
    while (s[n] != 0) {
        const size_t len = Str_CharBytes(s + n, nullptr);
        if (n + len > MSGLOG_TEXT_BYTES - 1) break;
        n += len;
    }
    std::memcpy(text, s, n);
    text[n] = 0;
}

namespace {

// The backlog's count, less the newest entry while its text is still on the game screen.
int32_t ListedCount()
{
    const int32_t n = Backlog_Count() - (g_MsgLogServices.messageShown() ? 1 : 0);
    return n > 0 ? n : 0;
}

}  // namespace

// Checks for entries before pushing the mode, so an empty log makes no sound and never opens.
void MsgLog_Open()
{
    SetGeometry();
    g_MsgLogSeq.Stop();
    g_MsgLogCount = ListedCount();
    if (g_MsgLogCount < 1) {
        Debug_Printf("msglog: cancel (no log).\n");
        return;
    }
    g_ScreenServices.playSe(SCREEN_SE_SELECT);
    Debug_Printf("msglog: open.\n");
    if (g_ModeManager) g_ModeManager->Push(MODE_MSGLOG);
}

// The flag is raised in MsgLog_Init, at the start of a visit, and stays up until it is cleared or
// set to 0 from outside.
int MsgLog_GetJustClosed() { return g_MsgLogJustClosed ? 1 : 0; }
void MsgLog_SetJustClosed(uint32_t on) { g_MsgLogJustClosed = on; }
void MsgLog_ClearJustClosed() { g_MsgLogJustClosed = 0; }

// Geometry, count and measuring come before the rows and the page, which depend on them. The log
// opens on its last page, with all rows disabled until the slide ends.
int MsgLog_Init(CMODE_MANAGER* manager, int32_t)
{
    Debug_Printf("msglog: init.\n");
    // Forces the first entry read to load its script afresh.
    g_MsgLogScript = -1;
    g_MsgLogJustClosed = 1;
    SetGeometry();
    // Counted again here: the script's mode call pushes the log without MsgLog_Open.
    g_MsgLogCount = ListedCount();
    MsgLog_Measure();
    g_MsgLogDragging = 0;
    InitRows();
    g_ButtonSet.SetEntries(MSGLOG_BUTTON_ROWS, MSGLOG_ROWS);
    g_ScreenServices.clearStamps();
    g_ButtonSet.SetAllEnabled(0);
    g_MsgLogServices.setScrollRepeat();
    g_ScreenServices.fill(SURF_MODE_FADE, 0, 0, 0, 255);
    g_MsgLogTop = MsgLog_GetMaxTop();
    MsgLog_FreePage();
    MsgLog_BuildPage();
    MsgLog_PlaceKnob();
    MsgLog_BeginOpen(manager);
    return 0;
}

int MsgLog_Main(CMODE_MANAGER* manager, int32_t)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t mx = 0, my = 0;
    s.getMousePos(&mx, &my);
    const int32_t row = g_ButtonSet.HitTest(mx, my);
    s.inputUpdate(row);
    if (s.windowActive() && manager->GetPhase() == MSGLOG_PHASE_MAIN) MsgLog_OnInput(manager, row);
    s.stampPresses(row);
    const float dt = s.frameDelta();
    // The phase is read again after input, so a close asked for in this frame starts sliding at
    // once.
    switch (manager->GetPhase()) {
    case MSGLOG_PHASE_OPEN:
        if (g_MsgLogSeq.FrameMove(dt)) MsgLog_EndOpen(manager);
        break;
    case MSGLOG_PHASE_CLOSE:
        if (g_MsgLogSeq.FrameMove(dt)) {
            manager->Pop();
            return 0;
        }
        break;
    default: break;
    }
    Draw(manager, row);
    return 0;
}

// Undoes what the visit took: key repeat, replayed voice, page surfaces and engines, and the
// script slot only if the log itself filled it.
int MsgLog_Uninit(CMODE_MANAGER*, int32_t)
{
    Debug_Printf("msglog: uninit.\n");
    g_MsgLogServices.defaultRepeat();
    if (g_MsgLogServices.hasVoiceChannel()) g_MsgLogServices.releaseVoice();
    MsgLog_FreePage();
    if (g_MsgLogOwnsSlot && g_Script) g_Script->ReleaseTask(MSGLOG_TASK_SLOT);
    g_MsgLogOwnsSlot = 0;
    g_MsgLogScript = -1;
    return 0;
}

// Forgets the pointers without deleting, so it is only for a time when no page is held.
// MsgLog_FreePages deletes them.
void MsgLog_ClearPages()
{
    for (CMSG*& page : g_MsgLogPages) page = nullptr;
    g_MsgLogBuilt = 0;
}

// Deletes the engines but leaves the strip surfaces alone, unlike MsgLog_FreePage.
void MsgLog_FreePages()
{
    for (CMSG*& page : g_MsgLogPages) {
        delete page;
        page = nullptr;
    }
    g_MsgLogBuilt = 0;
}

// A copy of the current state, so the caller can neither change the log through it nor see later
// changes.
MSGLOG_VIEW MsgLog_GetView()
{
    MSGLOG_VIEW v = {};
    v.count = g_MsgLogCount;
    v.top = g_MsgLogTop;
    v.lastPage = g_MsgLogLastPage;
    v.maxTop = MsgLog_GetMaxTop();
    v.scrollbar = g_MsgLogScrollbar;
    v.built = g_MsgLogBuilt;
    v.dragging = g_MsgLogDragging;
    v.script = g_MsgLogScript;
    for (int32_t k = 0; k < MSGLOG_PAGE_MAX; k++) {
        v.heights[k] = g_MsgLogHeights[k];
        v.voices[k] = g_MsgLogVoices[k];
    }
    return v;
}
