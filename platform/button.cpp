// Button sets: hit test, hover, pointer warps, linear and directional focus; drag sliders.
#include "platform/button.h"

#include <cmath>

#include "core/util/debug.h"
#include "platform/input.h"
#include "platform/util/satcast.h"

// Each set has its own geometry and hover state; Button_SetGeometry changes only the first.
CBUTTON_SET g_ButtonSet;
CBUTTON_SET g_DlgButtonSet;

namespace {

// Truncation toward zero of a float into 32 bits; out-of-range values stop at the ends and
// NaN (a zero scale over a zero distance) lands on the lowest value, which no entry reaches.
int32_t Truncate(float v)
{
    if (std::isnan(v)) return INT32_MIN;
    return Sat_FloatToInt<int32_t>(v);
}

// The range is half-open: start 10 and size 5 hold 10 to 14, and a size of zero or less holds
// nothing. The 64-bit sum keeps an entry near the integer limit from wrapping.
bool Inside(int64_t p, int32_t start, int32_t size) { return start <= p && p < static_cast<int64_t>(start) + size; }

}  // namespace

CBUTTON_SET::CBUTTON_SET()
    : entries(nullptr),
      count(0),
      previous(-1),
      current(-1),
      window(nullptr),
      idleCursor(nullptr),
      hoverCursor(nullptr),
      mouseX(0),
      mouseY(0),
      offsetX(0),
      offsetY(0),
      scaleX(1.0f),
      scaleY(1.0f)
{
}

// Puts the geometry back to no offset and scale 1, so a letterbox must be set after this call. The
// cursor arguments are read through at each showing and must stay valid; the entry table and hover
// state are left alone.
void CBUTTON_SET::Init(void* window_, void* const* idle, void* const* hover)
{
    window = window_;
    idleCursor = idle;
    hoverCursor = hover;
    offsetX = offsetY = 0;
    scaleX = scaleY = 1.0f;
}

// The table stays the caller's and must outlive its use here, since setters write straight into
// it. A null table or a count below one gives an empty set. Hover indices are dropped because they
// referred to the old table.
void CBUTTON_SET::SetEntries(BUTTON_ENTRY* e, int32_t n)
{
    entries = e;
    count = (e && n > 0) ? n : 0;
    previous = current = -1;
    if (Switching()) g_ButtonOs.showCursor(*idleCursor);
}

// Forgetting both indices makes the next hit count as a fresh entry, even when the pointer has not
// moved.
void CBUTTON_SET::ResetHover()
{
    previous = current = -1;
    if (Switching()) g_ButtonOs.showCursor(*idleCursor);
}

int32_t CBUTTON_SET::ToLogicalX(int32_t cx) const
{
    return Truncate(static_cast<float>(static_cast<int64_t>(cx) - offsetX) / scaleX);
}

int32_t CBUTTON_SET::ToLogicalY(int32_t cy) const
{
    return Truncate(static_cast<float>(static_cast<int64_t>(cy) - offsetY) / scaleY);
}

// Run once per frame: each call shifts current into previous, so a second call in the same frame
// would hide a hover change from IsHoverEnter. The client position is stored too, and the slider
// reads it from there.
int32_t CBUTTON_SET::HitTest(int32_t cx, int32_t cy)
{
    mouseX = cx;
    mouseY = cy;
    const int32_t lx = ToLogicalX(cx);
    const int32_t ly = ToLogicalY(cy);
    int32_t hit = -1;
    // Where enabled entries overlap, the lowest index wins; disabled ones let the hit through to
    // entries behind them.
    for (int32_t i = 0; i < count; i++) {
        const BUTTON_ENTRY& e = entries[i];
        if (e.enabled != 0 && Inside(lx, e.x, e.w) && Inside(ly, e.y, e.h)) {
            hit = i;
            break;
        }
    }
    const int32_t before = current;
    previous = current;
    if (hit >= 0) {
        // The cursor is set only on a change of entry, so altering plainCursor under a resting
        // pointer shows nothing until it leaves and returns.
        if (hit != before) {
            current = hit;
            if (Switching()) g_ButtonOs.showCursor(entries[hit].plainCursor ? *idleCursor : *hoverCursor);
        }
    } else {
        current = -1;
        if (before != -1 && Switching()) g_ButtonOs.showCursor(*idleCursor);
    }
    return current;
}

void CBUTTON_SET::GetMousePos(int32_t* x, int32_t* y) const
{
    *x = mouseX;
    *y = mouseY;
}

void CBUTTON_SET::SetOffset(int32_t x, int32_t y)
{
    offsetX = x;
    offsetY = y;
}

void CBUTTON_SET::SetScale(float x, float y)
{
    scaleX = x;
    scaleY = y;
}

// True only in the frame of arrival. Moving from nothing onto entry 3 leaves previous at -1, so
// index 3 within 0 to 5 gives 1; the next hit test makes previous 3 and the answer 0. Both bounds
// are inclusive.
int CBUTTON_SET::IsHoverEnter(int32_t index, int32_t low, int32_t high) const
{
    return index != previous && low <= index && index <= high ? 1 : 0;
}

void CBUTTON_SET::GetRect(int32_t i, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const
{
    *x = entries[i].x;
    *y = entries[i].y;
    *w = entries[i].w;
    *h = entries[i].h;
}

void CBUTTON_SET::SetRect(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h)
{
    entries[i].x = x;
    entries[i].y = y;
    entries[i].w = w;
    entries[i].h = h;
}

void CBUTTON_SET::SetRect16(int32_t i, int16_t x, int16_t y, int16_t w, int16_t h) { SetRect(i, x, y, w, h); }

int32_t CBUTTON_SET::IsEnabled(int32_t i) const { return entries[i].enabled; }
void CBUTTON_SET::SetEnabled(int32_t i, int32_t value) { entries[i].enabled = value; }

void CBUTTON_SET::SetAllEnabled(int32_t value)
{
    for (int32_t i = 0; i < count; i++) entries[i].enabled = value;
}

int32_t CBUTTON_SET::GetValue(int32_t i) const { return entries[i].value; }
void CBUTTON_SET::SetValue(int32_t i, int32_t value) { entries[i].value = value; }

// Inverts the hit test's conversion so that the pointer lands on the entry. With x 100, w 50,
// scale 1.5 and offset 10, the centre 125 becomes 187 after truncation and 197 in the client area;
// converted back it is 124, still inside. The hovered index is not touched here and follows at a
// later hit test.
void CBUTTON_SET::WarpCursor(int32_t i)
{
    const BUTTON_ENTRY& e = entries[i];
    int64_t ax, ay;
    if (e.anchorKind == 0) {
        ax = static_cast<int64_t>(e.x) + (e.w >> 1) + e.anchorDx;
        ay = static_cast<int64_t>(e.y) + (e.h >> 1) + e.anchorDy;
    } else if (e.anchorKind == 1) {
        ax = static_cast<int64_t>(e.x) + e.anchorDx;
        ay = static_cast<int64_t>(e.y) + e.anchorDy;
    } else {
        // An unknown anchor kind is logged and the pointer stays where it was.
        Debug_Printf("[error] bad cursor position type (%d).\n", e.anchorKind);
        return;
    }
    const int32_t cx = Truncate(static_cast<float>(offsetX) +
                                static_cast<float>(Truncate(static_cast<float>(ax) * scaleX)));
    const int32_t cy = Truncate(static_cast<float>(offsetY) +
                                static_cast<float>(Truncate(static_cast<float>(ay) * scaleY)));
    g_ButtonOs.warpPointer(window, cx, cy);
}

int32_t CBUTTON_SET::FirstEnabled() const
{
    for (int32_t i = 0; i < count; i++)
        if (Enabled(i)) return i;
    return -1;
}

// Does nothing when the first enabled entry already has the focus, which spares a needless pointer
// warp.
void CBUTTON_SET::FocusFirst(int32_t c)
{
    const int32_t first = FirstEnabled();
    if (first >= 0 && first != c) WarpCursor(first);
}

void CBUTTON_SET::FocusNext(int32_t c)
{
    if (count <= 0) return;
    if (c < -1 || c >= count) c = -1;  // an index outside the table counts as no focus
    // With no focus the walk starts at the last entry, so its first step wraps round to index 0.
    int32_t i = c == -1 ? count - 1 : c;
    // Taking count steps visits each entry once and ends on c itself. With three entries, c 2 and
    // entry 0 disabled, the walk tries 0, then warps to 1. If c is the only enabled entry, the
    // pointer stays.
    for (int32_t n = 0; n < count; n++) {
        i = i == count - 1 ? 0 : i + 1;
        if (Enabled(i)) {
            if (i != c) WarpCursor(i);
            return;
        }
    }
}

void CBUTTON_SET::FocusPrev(int32_t c)
{
    if (count <= 0) return;
    if (c < -1 || c >= count) c = -1;
    // The mirror of FocusNext: starting at 0 makes the first step land on the last entry.
    int32_t i = c == -1 ? 0 : c;
    for (int32_t n = 0; n < count; n++) {
        i = i == 0 ? count - 1 : i - 1;
        if (Enabled(i)) {
            if (i != c) WarpCursor(i);
            return;
        }
    }
}

void CBUTTON_SET::FocusDirection(int32_t c, int32_t dx, int32_t dy)
{
    // The direction selects which neighbour field to follow. A zero direction, or a component
    // outside -1 to 1, selects none and the call ends without moving.
    int32_t BUTTON_ENTRY::*link = nullptr;
    if (dx == 0) {
        if (dy == 1) link = &BUTTON_ENTRY::up;
        else if (dy == -1) link = &BUTTON_ENTRY::down;
    } else if (dx == -1) {
        if (dy == 0) link = &BUTTON_ENTRY::left;
        else if (dy == 1) link = &BUTTON_ENTRY::upLeft;
        else if (dy == -1) link = &BUTTON_ENTRY::downLeft;
    } else if (dx == 1) {
        if (dy == 0) link = &BUTTON_ENTRY::right;
        else if (dy == 1) link = &BUTTON_ENTRY::upRight;
        else if (dy == -1) link = &BUTTON_ENTRY::downRight;
    }
    if (!link || count <= 0) return;
    if (c < -1 || c >= count) c = -1;
    // Without a focused entry there is no link to follow, so any valid direction goes to the first
    // enabled entry.
    if (c == -1) {
        const int32_t first = FirstEnabled();
        if (first >= 0) WarpCursor(first);
        return;
    }
    // The walk passes over disabled entries; it takes at most as many steps as the table has
    // entries, so a cycle of disabled entries that does not lead back to c still ends, and a
    // link outside the table counts as none.
    int32_t i = c;
    for (int32_t n = 0; n < count; n++) {
        i = entries[i].*link;
        if (i < 0 || i >= count || i == c) return;
        if (Enabled(i)) {
            WarpCursor(i);
            return;
        }
    }
}

void Button_SetGeometry(int32_t offsetX, int32_t offsetY, float scaleX, float scaleY)
{
    g_ButtonSet.SetOffset(offsetX, offsetY);
    g_ButtonSet.SetScale(scaleX, scaleY);
}

// The result tells which action fired, not whether the focus moved: it is nonzero even when no
// other entry is enabled. Backward actions are tested first and win if both kinds fire together.
int32_t Sys_MoveFocusByKeys(int32_t c)
{
    if (!g_Input) return 0;
    if (g_Input->IsActionTriggered(ACTION_LEFT) || g_Input->IsActionTriggered(ACTION_UP)) {
        g_ButtonSet.FocusPrev(c);
        return -1;
    }
    if (g_Input->IsActionTriggered(ACTION_RIGHT) || g_Input->IsActionTriggered(ACTION_DOWN)) {
        g_ButtonSet.FocusNext(c);
        return 1;
    }
    return 0;
}

// Each axis is read separately so that two actions in one frame give a diagonal. Up wins over down
// and left over right; with none triggered both stay 0 and FocusDirection does nothing.
int32_t Sys_MoveFocus2D(int32_t c)
{
    if (!g_Input) return 0;
    int32_t dy = 0, dx = 0;
    if (g_Input->IsActionTriggered(ACTION_UP)) dy = 1;
    else if (g_Input->IsActionTriggered(ACTION_DOWN)) dy = -1;
    if (g_Input->IsActionTriggered(ACTION_LEFT)) dx = -1;
    else if (g_Input->IsActionTriggered(ACTION_RIGHT)) dx = 1;
    g_ButtonSet.FocusDirection(c, dx, dy);
    return 0;
}

// --- CSLIDER ---

CSLIDER::CSLIDER() : set(nullptr), track(-1), knob(-1), vertical(0), dragging(0), grabX(0), grabY(0) {}

// The fields must be stored before the percent is applied, because placing the knob reads them.
void CSLIDER::Init(CBUTTON_SET* s, int32_t t, int32_t k, int32_t v, int32_t percent)
{
    set = s;
    track = t;
    knob = k;
    vertical = v;
    dragging = 0;
    grabX = grabY = 0;
    if (vertical) SetPercentY(percent);
    else SetPercentX(percent);
}

// Records how far the pointer is from the knob's corner in logical pixels, so the knob does not
// jump when seized. With the pointer at 130 and the knob at 120 the grab is 10; a pointer at 150
// then puts the knob at 140. The position comes from the last HitTest, which must run first.
void CSLIDER::SetDrag(int on)
{
    if (!set) return;
    if (!on) {
        dragging = 0;
        return;
    }
    int32_t mx, my, kx, ky, kw, kh;
    set->GetMousePos(&mx, &my);
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    grabX = set->ToLogicalX(mx) - kx;
    grabY = set->ToLogicalY(my) - ky;
    dragging = 1;
}

namespace {

int32_t Clamp(int64_t v, int64_t low, int64_t high)
{
    if (v < low) v = low;
    if (v > high) v = high;
    return static_cast<int32_t>(v);
}

}  // namespace

// Outside a drag this is the stored position; during one it is worked out from the pointer,
// without storing it. A track at 100 of width 200 with a knob of 20 allows 100 to 280. The far
// limit is applied last and prevails if the knob is wider than the track.
int32_t CSLIDER::GetKnobX() const
{
    if (!set) return 0;
    int32_t tx, ty, tw, th, kx, ky, kw, kh;
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    if (!dragging) return kx;
    set->GetRect(track, &tx, &ty, &tw, &th);
    int32_t mx, my;
    set->GetMousePos(&mx, &my);
    int64_t v = static_cast<int64_t>(set->ToLogicalX(mx)) - grabX;
    if (v < tx) v = tx;
    return Clamp(v, INT32_MIN, static_cast<int64_t>(tx) + tw - kw);
}

int32_t CSLIDER::GetKnobY() const
{
    if (!set) return 0;
    int32_t tx, ty, tw, th, kx, ky, kw, kh;
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    if (!dragging) return ky;
    set->GetRect(track, &tx, &ty, &tw, &th);
    int32_t mx, my;
    set->GetMousePos(&mx, &my);
    int64_t v = static_cast<int64_t>(set->ToLogicalY(my)) - grabY;
    if (v < ty) v = ty;
    return Clamp(v, INT32_MIN, static_cast<int64_t>(ty) + th - kh);
}

// The percent covers only the free run, track width less knob width: a track at 100, width 200,
// knob 20 and 25 percent give 100 + 180 * 25 / 100 = 145. Percents outside 0 to 100 are not
// limited and put the knob beyond the track.
void CSLIDER::SetPercentX(int32_t p)
{
    if (!set) return;
    int32_t tx, ty, tw, th, kx, ky, kw, kh;
    set->GetRect(track, &tx, &ty, &tw, &th);
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    const int64_t run = static_cast<int64_t>(tw) - kw;
    set->SetRect(knob, Clamp(tx + run * p / 100, INT32_MIN, INT32_MAX), ky, kw, kh);
}

void CSLIDER::SetPercentY(int32_t p)
{
    if (!set) return;
    int32_t tx, ty, tw, th, kx, ky, kw, kh;
    set->GetRect(track, &tx, &ty, &tw, &th);
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    const int64_t run = static_cast<int64_t>(th) - kh;
    set->SetRect(knob, kx, Clamp(ty + run * p / 100, INT32_MIN, INT32_MAX), kw, kh);
}

// Follows the pointer during a drag, even before Update stores the knob. Both divisions truncate,
// so a value may come back lower: over a run of 90, 33 percent is stored as 29 pixels and read as
// 32.
int32_t CSLIDER::GetPercentX() const
{
    if (!set) return 0;
    int32_t tx, ty, tw, th;
    set->GetRect(track, &tx, &ty, &tw, &th);
    int32_t kx, ky, kw, kh;
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    const int64_t run = static_cast<int64_t>(tw) - kw;
    if (run <= 0) return 0;  // a knob as wide as its track has no run
    return Clamp((static_cast<int64_t>(GetKnobX()) - tx) * 100 / run, INT32_MIN, INT32_MAX);
}

// Call after the frame's hit test so the knob follows the fresh pointer position. The grab
// distance stays fixed, so repeated calls do not drift.
void CSLIDER::Update()
{
    if (!dragging || !set) return;
    int32_t kx, ky, kw, kh;
    set->GetRect(knob, &kx, &ky, &kw, &kh);
    if (vertical) set->SetRect(knob, kx, GetKnobY(), kw, kh);
    else set->SetRect(knob, GetKnobX(), ky, kw, kh);
}
