// Pages, completion display, picture buttons and focus keys of the gallery screens.
#include "screens/gallery.h"

#include "core/modemanager.h"
#include "core/util/debug.h"
#include "core/util/thread.h"
#include "graphics/g2d.h"
#include "graphics/random.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/skeleton.h"

void Gallery_MoveFocus(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    if (s.actionTriggered(ACTION_LEFT) || s.actionTriggered(ACTION_UP)) g_ButtonSet.FocusPrev(hovered);
    else if (s.actionTriggered(ACTION_RIGHT) || s.actionTriggered(ACTION_DOWN)) g_ButtonSet.FocusNext(hovered);
}

// Rounds up, so a part-filled last page counts: 25 items at 12 per page give 36 / 12 = 3. The sum
// is taken in 64 bits because count + perPage - 1 could wrap in 32.
int32_t Gallery_PageCount(uint32_t count, uint32_t perPage, int32_t maxPages)
{
    if (count == 0 || perPage == 0) return 0;
    const uint64_t pages = (static_cast<uint64_t>(count) + perPage - 1) / perPage;
    return pages > static_cast<uint64_t>(maxPages) ? maxPages : static_cast<int32_t>(pages);
}

// Rounds down, so 199 of 200 flags give 99, and 100 appears only when every flag in the range is
// set.
int32_t Gallery_Percent(int32_t firstFlag, uint32_t total)
{
    if (total == 0) return 0;
    uint32_t seen = 0;
    for (uint32_t k = 0; k < total; k++) seen += SysFlag_Get(firstFlag + static_cast<int32_t>(k)) != 0;
    return static_cast<int32_t>(static_cast<uint64_t>(seen) * 100 / total);
}

void Gallery_DrawCompletion(uint32_t dst, int32_t x, int32_t y, int32_t value, uint32_t digits, uint32_t percent)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t w = 0, h = 0, pw = 0, ph = 0;
    if (s.surfaceSize(digits, &w, &h) != 0) return;
    const int32_t cell = h / 10;
    s.surfaceSize(percent, &pw, &ph);
    if (value < 0) value = 0;
    if (value > 100) value = 100;
    auto digit = [&](int32_t d, int32_t dx) {
        s.blit(dst, digits, dx, y, 0, d * cell, w, cell, G2D_OP_ALPHA, 0, 0, 0, 0);
    };
    int32_t signX;
    if (value == 100) {
        digit(1, x);
        digit(0, x + w);
        digit(0, x + 2 * w);
        signX = x + 3 * w;
    } else {
        // Below 10 the tens place stays blank but keeps its width: 7 is drawn at x + w with the
        // percent sign at x + 2w, the same places as for 42.
        if (value / 10 != 0) digit(value / 10, x);
        digit(value % 10, x + w);
        signX = x + 2 * w;
    }
    const int32_t dy = cell - ph;
    // Halved rounding down, also when the sign is taller than a digit.
    const int32_t half = dy >= 0 ? dy / 2 : -((-dy + 1) / 2);
    s.blit(dst, percent, signX, y + half, 0, 0, pw, ph, G2D_OP_ALPHA, 0, 0, 0, 0);
}

void Gallery_DrawFull(uint32_t dst, uint32_t src)
{
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    g_ScreenServices.blit(dst, src, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
}

void Gallery_DrawButton(uint32_t dst, uint32_t src, const BUTTON_ENTRY& row, int32_t alpha)
{
    g_ScreenServices.blit(dst, src, row.x, row.y, 0, 0, row.w, row.h, G2D_OP_ALPHA, alpha, 0, 0, 0);
}

uint32_t Gallery_LoadEntries(uint64_t first, uint32_t count, uint32_t firstSurface)
{
    // Surface numbers are entry + a constant that must stay a plain int.
    if (count == 0 || first + count > 0x7FFF0000u) return JOB_OK;
    // The base may be negative. Entry 397 going to surface 603 gives 603 - 397 = 206, the distance
    // kept by the whole range.
    const int32_t base = static_cast<int32_t>(firstSurface) - static_cast<int32_t>(first);
    return Screen_LoadPictures(static_cast<uint32_t>(first), static_cast<uint32_t>(first + count), base, 0);
}

// The current choice, when its row is disabled, is drawn at alpha -96; a row disabled for another
// reason keeps alpha 0. The hovered picture, normal + 1, is used only while the row is enabled.
void Gallery_DrawChoice(uint32_t normal, int32_t row, bool current, int32_t hovered, uint32_t dst)
{
    int32_t x = 0, y = 0, w = 0, h = 0;
    g_ButtonSet.GetRect(row, &x, &y, &w, &h);
    const bool on = g_ButtonSet.IsEnabled(row) != 0;
    const int32_t alpha = current && !on ? -96 : 0;
    const uint32_t src = normal + (on && hovered == row ? 1 : 0);
    g_ScreenServices.blit(dst, src, x, y, 0, 0, w, h, G2D_OP_ALPHA, alpha, 0, 0, 0);
}

// An unseen thumb shows the locked picture whatever the pointer does. A seen and hovered one
// ignores fade and follows pulse alone, where 100 takes the plain blit.
void Gallery_DrawThumb(uint32_t thumb, uint32_t locked, const BUTTON_ENTRY& r, bool seen, bool hovered, int32_t fade,
                       int32_t pulse)
{
    if (!seen) Gallery_DrawButton(SURF_BACKBUFFER, locked, r, fade);
    else if (!hovered) Gallery_DrawButton(SURF_BACKBUFFER, thumb, r, fade);
    else if (pulse == 100) Gallery_DrawButton(SURF_BACKBUFFER, thumb, r, 0);
    else
        g_ScreenServices.blit(SURF_BACKBUFFER, thumb, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_GAMMA_FINE, pulse, pulse, pulse,
                              1);
}

void Gallery_BlendFade(int32_t v)
{
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    g_ScreenServices.blit(SURF_BACKBUFFER, SURF_MODE_FADE, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, v, v, v, 0);
}

// Mode 1 takes the current character's voice, other modes a random one. The random value is made
// unsigned before the modulo, since a negative one could yield a negative index. An empty list or
// a current index outside it gives -1.
int32_t Gallery_PageVoice(uint32_t charMode, int32_t current, uint32_t count, const uint32_t* voices)
{
    if (count == 0) return -1;
    if (charMode == 1) {
        if (current < 0 || static_cast<uint32_t>(current) >= count) return -1;
        return static_cast<int32_t>(voices[current]);
    }
    return static_cast<int32_t>(voices[static_cast<uint32_t>(G2D_Random()) % count]);
}

GALLERY_VIEW Gallery_View(uint32_t surface)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t iw = 0, ih = 0, sw = 0, sh = 0, px = 0, py = 0;
    s.surfaceSize(surface, &iw, &ih);
    s.screenSize(&sw, &sh);
    g_ButtonSet.GetMousePos(&px, &py);
    // Each axis scrolls on its own. A picture 1920 wide on a 1280 screen with the pointer at 640
    // starts at 640 * 640 / 1280 = 320. Clamping the pointer to the screen keeps the visible part
    // inside the picture; a picture that fits is shown whole from 0.
    auto axis = [](int32_t size, int32_t screen, int32_t pointer, int32_t* src, int32_t* visible) {
        *src = 0;
        *visible = size;
        if (size <= screen || screen <= 0) return;
        if (pointer < 0) pointer = 0;
        if (pointer > screen - 1) pointer = screen - 1;
        *visible = screen;
        *src = static_cast<int32_t>(static_cast<int64_t>(size - screen) * pointer / screen);
    };
    GALLERY_VIEW v;
    axis(iw, sw, px, &v.sx, &v.w);
    axis(ih, sh, py, &v.sy, &v.h);
    return v;
}

void Gallery_DrawPicture(uint32_t surface)
{
    const GALLERY_VIEW v = Gallery_View(surface);
    g_ScreenServices.blit(SURF_BACKBUFFER, surface, 0, 0, v.sx, v.sy, v.w, v.h, G2D_OP_COPY | G2D_OP_CLIP, 0, 0, 0, 0);
}

void Gallery_DrawGrow(uint32_t surface, const BUTTON_ENTRY& r, int32_t t)
{
    // Goes from the button's rectangle at t = 0 to the screen's corner and the view's full size at
    // t = 100, the same area Gallery_DrawPicture covers. With r.w 160, v.w 1280 and t 50 the width
    // is 160 + 560 = 720.
    const GALLERY_VIEW v = Gallery_View(surface);
    const int32_t x = r.x - r.x * t / 100, y = r.y - r.y * t / 100;
    const int32_t w = r.w + (v.w - r.w) * t / 100, h = r.h + (v.h - r.h) * t / 100;
    g_ScreenServices.blit(SURF_BACKBUFFER, surface, x, y, v.sx, v.sy, v.w, v.h, G2D_OP_STRETCH, w, h, 0, 0);
}

// Stops at the first zero, so groups after a gap do not count: {5, 3, 0, 4} gives 2.
int32_t Gallery_CountLeading(const uint32_t* counts, int32_t n)
{
    int32_t i = 0;
    while (i < n && counts[i] != 0) i++;
    return i;
}

// Gives the index of group c's first item when groups lie back to back: {5, 3, 4} with c = 2 gives
// 8. A c beyond n sums all n.
uint32_t Gallery_SumBefore(const uint32_t* counts, int32_t n, int32_t c)
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < c && i < n; i++) sum += counts[i];
    return sum;
}

// Earlier groups have first claim on the limit: {10, 8, 5} with 15 becomes {10, 5, 0}. Cutting a
// count before subtracting it keeps the unsigned limit from wrapping.
void Gallery_BoundCounts(uint32_t* counts, int32_t n, uint32_t limit)
{
    for (int32_t i = 0; i < n; i++) {
        if (counts[i] > limit) counts[i] = limit;
        limit -= counts[i];
    }
}

// Runs one frame of a gallery screen through the callbacks in f. hovering and help may be null;
// the others are called untested. The phase is read again between stages because loaded, input and
// advance may change it. A nonzero return from advance leaves the frame undrawn.
int Gallery_Main(const GALLERY_FRAME& f, CMODE_MANAGER* manager)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    const uint32_t polled = manager->GetPhase();
    if (f.loading(polled)) {
        const uint32_t r = s.workerSync();
        if (r == JOB_FAILED) {
            Debug_Printf("[error] %s: load - failed.\n", f.name);
            manager->RequestQuit(1);
            return 0;
        }
        if (r == JOB_OK) f.loaded(polled);
    }
    int32_t mx = 0, my = 0;
    s.getMousePos(&mx, &my);
    const int32_t hovered = g_ButtonSet.HitTest(mx, my);
    s.inputUpdate(hovered);
    const uint32_t phase = manager->GetPhase();
    if (f.hovering) f.hovering(phase, hovered);
    if (s.windowActive() && f.mainPhase(phase)) {
        f.input(phase, hovered);
        if (f.help) f.help(hovered);
    }
    s.stampPresses(hovered);
    const float dt = s.frameDelta();
    if (f.advance(manager->GetPhase(), dt)) return 0;
    f.draw(manager->GetPhase(), hovered, dt);
    return 0;
}

namespace {
// The place of a row of the current button table.
BUTTON_ENTRY RowOf(int32_t row)
{
    BUTTON_ENTRY r = {};
    g_ButtonSet.GetRect(row, &r.x, &r.y, &r.w, &r.h);
    return r;
}
}  // namespace

void Gallery_DrawSelection(const GALLERY_CHARS& g, int32_t hovered)
{
    // The back button lies at rowName + 3 here but at rowName + 4 in Gallery_DrawChrome. A
    // comparison adds 0 or 1 to the surface number, as the hovered picture follows the normal one.
    const int32_t back = g.rowName + 3;
    Gallery_DrawFull(SURF_BACKBUFFER, g.surfBase + GALLERY_SURF_BACK);
    Gallery_DrawButton(SURF_BACKBUFFER, g.surfBase + GALLERY_SURF_SELECT_BACK + (hovered == back), RowOf(back), 0);
    for (int32_t i = 0; i < g.charCount; i++)
        Gallery_DrawButton(SURF_BACKBUFFER, g.surfBase + GALLERY_SURF_CHAR + 2 * i + (hovered == 1 + i), RowOf(1 + i),
                           0);
}

void Gallery_DrawChrome(const GALLERY_CHARS& g, int32_t hovered, int32_t percent)
{
    // Row 0 places the completion display, character rows start at 1 and page rows at 17, so more
    // than 16 characters would run into the page rows.
    const uint32_t base = g.surfBase;
    Gallery_DrawFull(SURF_BACKBUFFER, g.hasCharBack ? g.surfCharBack : base + GALLERY_SURF_BACK);
    const BUTTON_ENTRY at = RowOf(0);
    Gallery_DrawCompletion(SURF_BACKBUFFER, at.x, at.y, percent, base + GALLERY_SURF_DIGITS,
                           base + GALLERY_SURF_PERCENT);
    const int32_t back = g.rowName + 4, prev = g.rowName + 1, next = g.rowName + 2;
    Gallery_DrawButton(SURF_BACKBUFFER, base + GALLERY_SURF_PAGE_BACK + (hovered == back), RowOf(back), 0);
    // In mode 1 the name and the previous and next buttons take the place of the character
    // buttons, which are otherwise drawn only when there are at least two to choose from.
    if (g.charMode == 1) {
        Gallery_DrawButton(SURF_BACKBUFFER, base + GALLERY_SURF_NAME, RowOf(g.rowName), 0);
        Gallery_DrawButton(SURF_BACKBUFFER, base + GALLERY_SURF_PREV + (hovered == prev), RowOf(prev), 0);
        Gallery_DrawButton(SURF_BACKBUFFER, base + GALLERY_SURF_NEXT + (hovered == next), RowOf(next), 0);
    } else if (g.charCount >= 2) {
        for (int32_t i = 0; i < g.charCount; i++)
            Gallery_DrawChoice(base + GALLERY_SURF_CHAR + 2 * i, 1 + i, i == g.current, hovered);
    }
    if (g.pageCount >= 2)
        for (int32_t p = 0; p < g.pageCount; p++)
            Gallery_DrawChoice(base + GALLERY_SURF_PAGE + 2 * p, 17 + p, p == g.page, hovered);
}
