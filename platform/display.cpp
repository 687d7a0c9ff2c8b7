// The display manager's switching logic and its arithmetic. All ratios are 32-bit floats, in
// this order of operations: a frame of 1280 x 720 on a 1920 x 1200 screen fits to a height of
// exactly 1080 in single precision (double precision would give 1079).
#include "platform/display.h"

#include <cstdlib>

#include "core/util/debug.h"
#include "platform/util/list.h"
#include "platform/util/satcast.h"

// Switches one game window between captioned, resolution-changing and borderless presentation,
// then works out where the logical frame lands in the client area. A switch first goes through the
// OS interface to change resolution, style and placement. The client size is read back afterwards
// and turned into an offset and a scale. The saved window rectangle and the list of other windows'
// placements link entering a mode to leaving it, so they must survive until the way back. The new
// mode is recorded last, so a switch that fails early still reports the old one.
CDISPLAY g_Display;

namespace {

const uint32_t kWindowStyle = 0x00CA0000u;      // caption, system menu, minimise box
const uint32_t kFullscreenStyle = 0x80000000u;  // pop-up
const uint32_t kBorderlessStyle = 0x80000000u;  // pop-up
const float kWideAspect = 1.34f;                // frames at least this wide take a wide mode
const uint32_t kModeSettleMs = 30;

// Truncation toward zero that maps what no integer can hold (an empty client gives 0 / 0)
// to 0 instead of an out-of-range conversion.
int32_t Trunc(float v)
{
    // The test is negated so that NaN, which fails both comparisons, also gives 0. As a float the
    // upper bound rounds to 2147483648, so the strict comparison keeps out the first value too
    // large for an int32_t.
    if (!(v > -2147483648.0f && v < 2147483647.0f)) return 0;
    return Sat_FloatToInt<int32_t>(v);
}

}  // namespace

void Display_CalcViewRect(int32_t cw, int32_t ch, DISPLAY_RECT* rect, uint32_t mode)
{
    const int32_t w = rect->right - rect->left;
    const int32_t h = rect->bottom - rect->top;
    // The frame keeps its size and is only centred: 800 x 600 in a 1024 x 768 client gives left
    // 112 and top 84. A frame larger than the client gets negative offsets.
    if (mode == DISPLAY_MODE_FULLSCREEN) {
        rect->left = (cw - w) / 2;
        rect->top = (ch - h) / 2;
        rect->right = rect->left + w;
        rect->bottom = rect->top + h;
        return;
    }
    const float a = static_cast<float>(w) / static_cast<float>(h);
    const float c = static_cast<float>(cw) / static_cast<float>(ch);
    // Equal shapes fill the client; a wider frame takes the full width with bars above and below,
    // and a narrower one the full height with bars at the sides. For 1280 x 720 in 1920 x 1200,
    // top is (1200 - 1080) / 2 = 60. An empty client makes c NaN, so both comparisons fail and the
    // last branch yields an empty rectangle.
    if (a == c) {
        *rect = {0, 0, cw, ch};
    } else if (a > c) {
        const int32_t fittedHeight = Trunc(static_cast<float>(cw) / a);
        const int32_t top = (ch - fittedHeight) / 2;
        *rect = {0, top, cw, top + fittedHeight};
    } else {
        const int32_t fittedWidth = Trunc(static_cast<float>(ch) * a);
        const int32_t left = (cw - fittedWidth) / 2;
        *rect = {left, 0, left + fittedWidth, ch};
    }
}

int Display_FindMode(CDISPLAY_OS* os, uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel, uint32_t* frequency)
{
    const uint32_t w = *width, h = *height, b = *bitsPerPixel;
    const float a = static_cast<float>(w) / static_cast<float>(h);
    int32_t sw = 0, sh = 0;
    os->GetScreenSize(&sw, &sh);
    const float s = static_cast<float>(sw) / static_cast<float>(sh);

    // One pass keeps the survivor of: smallest width, then smallest height, then the highest
    // refresh frequency.
    int found = 0;
    DISPLAY_SETTINGS best = {};
    DISPLAY_SETTINGS m;
    for (uint32_t i = 0; os->EnumMode(i, &m); ++i) {
        // Modes must cover the whole frame at exactly the requested depth. The zero-height test
        // also protects the aspect division below.
        if (m.width < w || m.height < h || m.bitsPerPixel != b || m.height == 0) continue;
        // A wide frame accepts only modes on the same side of 1.34 as the screen: 1280 x 720 on a
        // 1920 x 1200 screen (1.6) skips 1280 x 1024 (1.25). A narrower frame such as 800 x 600
        // (1.333) takes modes of either shape.
        if (!(a < kWideAspect)) {
            const float ma = static_cast<float>(m.width) / static_cast<float>(m.height);
            const bool wideMode = ma >= kWideAspect;
            const bool wideScreen = s >= kWideAspect;
            if (wideMode != wideScreen) continue;
        }
        // Comparisons are strict, so of two identical modes the one listed first stays.
        if (!found || m.width < best.width || (m.width == best.width && m.height < best.height) ||
            (m.width == best.width && m.height == best.height && m.frequency > best.frequency)) {
            best = m;
            found = 1;
        }
    }
    // On failure the caller's values are left as they were.
    if (!found) return 1;
    *width = best.width;
    *height = best.height;
    *frequency = best.frequency;
    return 0;
}

CDISPLAY::CDISPLAY()
    : window(nullptr),
      mode(DISPLAY_MODE_WINDOW),
      logicalWidth(1),
      logicalHeight(1),
      offsetX(0),
      offsetY(0),
      scaleX(1.0f),
      scaleY(1.0f),
      windowStyle(kWindowStyle),
      fullscreenStyle(kFullscreenStyle),
      borderlessStyle(kBorderlessStyle),
      savedRect(),
      switchState(),
      displayWidth(1),
      displayHeight(1),
      os(nullptr)
{
}

CDISPLAY::~CDISPLAY()
{
    FreePlaces();
    window = nullptr;
}

void CDISPLAY::SetOs(CDISPLAY_OS* o) { os = o; }

// The system's implementation is fetched on first use, so one given to SetOs beforehand takes
// precedence.
CDISPLAY_OS* CDISPLAY::Os()
{
    if (!os) os = Display_SystemOs();
    return os;
}

// Records state without any OS call, so the window should already be in mode m. The logical size
// must not be zero, because SetMode divides by it.
int CDISPLAY::Init(DISPLAY_WINDOW w, int32_t lw, int32_t lh, uint32_t m)
{
    window = w;
    logicalWidth = lw;
    logicalHeight = lh;
    mode = m;
    displayWidth = lw;
    displayHeight = lh;
    return 0;
}

void CDISPLAY::GetOffset(int32_t* x, int32_t* y) const
{
    if (x) *x = offsetX;
    if (y) *y = offsetY;
}

void CDISPLAY::GetScale(float* x, float* y) const
{
    if (x) *x = scaleX;
    if (y) *y = scaleY;
}

void CDISPLAY::GetDisplaySize(int32_t* w, int32_t* h) const
{
    if (w) *w = displayWidth;
    if (h) *h = displayHeight;
}

void CDISPLAY::FreePlaces()
{
    delete switchState.places;
    switchState.places = nullptr;
}

int Display_SwitchFullscreen(CDISPLAY* d, DISPLAY_RECT* rectToSave, int32_t w, int32_t h, int32_t depth, int imeOff,
                             int topmost, int32_t* setWidth, int32_t* setHeight)
{
    CDISPLAY_OS* o = d->Os();
    DISPLAY_SWITCH_STATE& switchState = d->switchState;
    DISPLAY_WINDOW window = d->window;
    // The old list has to go before the state is cleared, or its pointer would be lost.
    d->FreePlaces();
    switchState = {};
    switchState.gameWindow = window;
    switchState.places = new CLIST;
    // Placements are recorded before the resolution changes, while they still describe the user's
    // layout. gameWindow is set first because this pass leaves that window out.
    o->SavePlacements(&switchState);
    switchState.restore = 1;

    o->GetWindowRect(window, rectToSave);

    DISPLAY_SETTINGS cur = {};
    // A failed query becomes all zeros, which matches no real request and so forces a mode search.
    if (o->GetCurrentMode(&cur) != 0) cur = {};
    int32_t modeW = w, modeH = h;
    if (!(cur.width == static_cast<uint32_t>(w) && cur.height == static_cast<uint32_t>(h) &&
          cur.bitsPerPixel == static_cast<uint32_t>(depth))) {
        uint32_t fw = static_cast<uint32_t>(w), fh = static_cast<uint32_t>(h), fb = static_cast<uint32_t>(depth);
        uint32_t ff = 0;
        int rc = Display_FindMode(o, &fw, &fh, &fb, &ff);
        // Without a 32-bit match, the same size is tried again at 24 bits.
        if (rc != 0 && fb == 32) {
            fw = static_cast<uint32_t>(w);
            fh = static_cast<uint32_t>(h);
            fb = 24;
            rc = Display_FindMode(o, &fw, &fh, &fb, &ff);
        }
        if (rc != 0) {
            Debug_Printf("[error] DEVMODE: no match (analyze process).\n");
            d->FreePlaces();
            switchState = {};
            return 1;
        }
        cur.width = fw;
        cur.height = fh;
        cur.bitsPerPixel = fb;
        cur.frequency = ff;
        if (o->ChangeMode(cur) != 0) {
            Debug_Printf("[error] device: display - change display settings - %dx%dx%d (%d Hz).\n",
                         static_cast<int>(fw), static_cast<int>(fh), static_cast<int>(fb), static_cast<int>(ff));
            d->FreePlaces();
            switchState = {};
            return 1;
        }
        Debug_Printf("    device: display - change display settings - %dx%dx%d (%d Hz).\n", static_cast<int>(fw),
                     static_cast<int>(fh), static_cast<int>(fb), static_cast<int>(ff));
        o->Wait(kModeSettleMs);
        // The chosen mode can be larger than the request; the window covers all of it and SetMode
        // later centres the frame.
        modeW = static_cast<int32_t>(fw);
        modeH = static_cast<int32_t>(fh);
    }
    if (imeOff) o->SetImeOpen(window, 0);
    o->SetStyle(window, d->fullscreenStyle);
    o->PlaceWindow(window, 0, 0, modeW, modeH, topmost ? DISPLAY_ORDER_TOPMOST : DISPLAY_ORDER_TOP);
    *setWidth = modeW;
    *setHeight = modeH;
    o->InvalidateAll();
    return 0;
}

int CDISPLAY::LeaveFullscreen(uint32_t style)
{
    CDISPLAY_OS* o = Os();
    // Nothing else has been touched yet, so a refusal leaves the window and saved placements as
    // they were.
    if (o->RestoreMode() != 0) {
        Debug_Printf("[error] DEVMODE: ChangeDisplaySettings (restore).\n");
        Debug_Printf("[error] display mode: fullscreen to window.\n");
        return 1;
    }
    o->Wait(kModeSettleMs);
    o->SetImeOpen(window, 1);
    o->SetStyle(window, style);
    o->PlaceWindow(window, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
                   savedRect.bottom - savedRect.top, DISPLAY_ORDER_NOTOPMOST);
    // The other windows go back only after the resolution has been restored, and the list is freed
    // only once it has been used.
    if (switchState.restore) o->RestorePlacements(&switchState);
    switchState.restore = 0;
    FreePlaces();
    switchState.gameWindow = nullptr;
    return 0;
}

int CDISPLAY::SetMode(uint32_t newMode, int32_t w, int32_t h, int32_t depth, int imeOff, int topmost)
{
    // Asking for the current mode succeeds without doing anything, even with a different size or
    // depth.
    if (newMode == mode) return 0;
    if (newMode > DISPLAY_MODE_SCALING) return 1;
    if (w == 0) w = logicalWidth;
    if (h == 0) h = logicalHeight;
    if (depth == 0) depth = 32;
    CDISPLAY_OS* o = Os();
    // The back buffer size of the new mode; kept aside until the switch has succeeded, so a
    // failed switch leaves the current mode's size in place.
    int32_t newWidth = w, newHeight = h;

    if (newMode == DISPLAY_MODE_WINDOW) {
        if (mode == DISPLAY_MODE_FULLSCREEN) {
            if (LeaveFullscreen(windowStyle) != 0) return 1;
        } else {
            o->SetStyle(window, windowStyle);
            o->PlaceWindow(window, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
                           savedRect.bottom - savedRect.top, DISPLAY_ORDER_NOTOPMOST);
        }
        o->InvalidateAll();
    } else if (newMode == DISPLAY_MODE_FULLSCREEN) {
        // From the borderless mode savedRect keeps the window rectangle of the window mode.
        DISPLAY_RECT scratch = {};
        DISPLAY_RECT* save = mode == DISPLAY_MODE_WINDOW ? &savedRect : &scratch;
        if (Display_SwitchFullscreen(this, save, w, h, depth, imeOff, topmost, &newWidth, &newHeight) != 0) {
            Debug_Printf("[error] display mode: window to fullscreen.\n");
            return 1;
        }
    } else {
        if (mode == DISPLAY_MODE_FULLSCREEN) {
            if (LeaveFullscreen(borderlessStyle) != 0) return 1;
            o->InvalidateAll();
        } else {
            // Taken only when coming from the captioned window; after full screen, savedRect
            // already holds that window's rectangle.
            o->GetWindowRect(window, &savedRect);
        }
        int32_t sw = 0, sh = 0;
        // Read after any return from full screen, so this is the restored resolution.
        o->GetScreenSize(&sw, &sh);
        o->SetStyle(window, borderlessStyle);
        o->PlaceWindow(window, 0, 0, sw, sh, DISPLAY_ORDER_TOP);
        newWidth = sw;
        newHeight = sh;
        o->InvalidateAll();
    }
    displayWidth = newWidth;
    displayHeight = newHeight;

    int32_t cw = 0, ch = 0;
    // The client area depends on the new style and placement, so it is measured only now.
    o->GetClientSize(window, &cw, &ch);
    DISPLAY_RECT r = {0, 0, w, h};
    Display_CalcViewRect(cw, ch, &r, newMode);
    offsetX = r.left;
    offsetY = r.top;
    // Scale is relative to the logical size, not to w and h. A logical 1280 x 720 frame fitted to
    // a 1920 x 1200 client gives offset (0, 60) and scale 1.5 on both axes.
    scaleX = static_cast<float>(r.right - r.left) / static_cast<float>(logicalWidth);
    scaleY = static_cast<float>(r.bottom - r.top) / static_cast<float>(logicalHeight);
    mode = newMode;
    Debug_Printf("    device: display - mode = %d.\n", static_cast<int>(mode));
    Debug_Printf("    device: display - screen offset = (%d, %d).\n", offsetX, offsetY);
    Debug_Printf("    device: display - screen scale  = (%.2f, %.2f).\n", static_cast<double>(scaleX),
                 static_cast<double>(scaleY));
    return 0;
}
