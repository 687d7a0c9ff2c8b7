/*
 * Keeps a layer's data in one flat state record and turns that record into blits on the current
 * renderer. The constructor attaches the step objects to records inside the state, so a plain byte
 * copy of the state carries half-finished animations along. A surface number of -1 marks an empty
 * layer, which is not drawn or advanced; Bind or Setup gives it a surface, or LoadState brings one
 * in. In a frame, FrameMove advances the steps and Draw then reads the values they have reached.
 * Layers_Create must run before the objects in g_Layers can be used.
 */
#include "graphics/layer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"

namespace {

// Borrowed, not owned: nothing here deletes it. While it is null, Layer_GetRenderer falls back to
// g_G2D.
CG2D* s_Renderer = nullptr;

// Adds in 64 bits and clamps to the 32-bit range: 2147483647 + 10 stays 2147483647 instead of
// wrapping to a negative position.
int32_t Sum32(int64_t a, int64_t b)
{
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, a + b)));
}

// Clamps instead of cutting bits off: 40000 becomes 32767, where a plain cast would give -25536.
int16_t ToI16(int32_t v) { return static_cast<int16_t>(std::min<int32_t>(32767, std::max<int32_t>(-32768, v))); }

// Negative input becomes 0 and 70000 becomes 65535.
uint16_t ToU16(int32_t v) { return static_cast<uint16_t>(std::min<int32_t>(65535, std::max<int32_t>(0, v))); }

}  // namespace

CG2DL* g_Layers[LAYER_COUNT] = {};

void Layer_SetRenderer(CG2D* g2d) { s_Renderer = g2d; }
CG2D* Layer_GetRenderer() { return s_Renderer ? s_Renderer : g_G2D; }

// All or nothing. Existing layers are kept, so a second call only fills gaps; but if an allocation
// fails, the layers from earlier calls are destroyed as well and 1 is returned.
int Layers_Create()
{
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (g_Layers[i]) continue;
        // The nothrow form returns null on failure, which the check below depends on.
        g_Layers[i] = new (std::nothrow) CG2DL();
        if (!g_Layers[i]) {
            Layers_Destroy();
            return 1;
        }
    }
    return 0;
}

void Layers_Destroy()
{
    // Iterates by reference so that the null written at the end reaches the array itself and no
    // deleted pointer stays behind.
    for (CG2DL*& layer : g_Layers) {
        if (!layer) continue;
        layer->Destroy();
        delete layer;
        layer = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------

CG2DL::CG2DL()
{
    // Zeroing comes first, then attaching, then Now: Now writes through the attached records, and
    // a later memset would wipe those values.
    std::memset(&state, 0, sizeof(state));
    for (int i = 0; i < LSTEP_COUNT; ++i) steps[i].Attach(&state.steps[i]);
    // 0 is a usable surface number (the back buffer), so "none" has to be written as -1 after the
    // zeroing.
    state.fid = -1;
    state.surface = -1;
    state.overlaySurface = -1;
    state.anim.taskId = -1;
    for (int i = LSTEP_SCALE_X; i <= LSTEP_SCALE_Z; ++i) Now(i, 100);
    for (int i = LSTEP_ROT_X; i <= LSTEP_ROT_Z; ++i) Now(i, 0);
    Now(LSTEP_ALPHA, 255);
}

// Makes the layer empty and hidden but leaves the step values, blend operation, source rectangle
// and target alone. Setup relies on this when it keeps the old position, scale, rotation and
// alpha.
void CG2DL::Reset()
{
    state.name[0] = '\0';
    state.fid = -1;
    state.overlaySurface = -1;
    state.surface = -1;
    state.anim.taskId = -1;
    state.flags = 0;
    // The old entries stay in memory; a count of 0 is enough to put them out of reach.
    state.compositeCount = 0;
    state.otherLayerComposite = 0;
}

// Leaves the layer non-empty but still hidden and without a name, since Reset cleared both. The
// surface number doubles as the priority.
void CG2DL::Bind(int32_t group, int32_t surface)
{
    Reset();
    state.group = ToI16(group);
    state.priority = ToI16(surface);
    state.surface = ToI16(surface);
    state.overlaySurface = -1;
}

void CG2DL::Setup(int32_t group, int32_t surface, const char* name, int32_t fid, int32_t raw, int32_t keepSrt,
                  int32_t w, int32_t h, int32_t bitsPerPixel, int32_t screenW, int32_t screenH)
{
    // Has to come first: its Reset clears the name, entry index and flags that are filled in
    // below.
    Bind(group, surface);
    // The whole field is cleared, so no bytes of a longer old name get into a save, and the last
    // byte stays zero: strncpy writes at most 63 of the 64.
    std::memset(state.name, 0, sizeof(state.name));
    if (name) std::strncpy(state.name, name, sizeof(state.name) - 1);
    state.fid = ToI16(fid);
    state.raw = ToI16(raw);
    state.overlaySurface = -1;

    // With keepSrt set, these steps are not touched, so a move or fade still running goes on with
    // the new picture. Source rectangle, blend and clip are replaced in both cases.
    if (!keepSrt) {
        for (int i = LSTEP_SCALE_X; i <= LSTEP_SCALE_Z; ++i) Now(i, 100);
        for (int i = LSTEP_ROT_X; i <= LSTEP_ROT_Z; ++i) Now(i, 0);
        Now(LSTEP_X, 0);
        Now(LSTEP_Y, 0);
        Now(LSTEP_ALPHA, 255);
    } else {
        Debug_Printf("[debug] FID=%d: SRT-A を引き継ぎます。\n", fid);
    }

    // Needed because Bind cleared the flags, and Draw skips a layer without this one.
    SetVisible(1);
    SetLayerType(LAYER_BITS_SCENE);
    state.target = 0;

    SetSrcRect(0, 0, w, h);
    // Integer halves: a 641 by 480 picture gets the centre 320, 240.
    SetScaleCenter(w / 2, h / 2);

    // Only 32-bit pictures are alpha blended; other depths are copied.
    SetBlend(bitsPerPixel == 32 ? (G2D_OP_ALPHA | G2D_OP_CLIP) : (G2D_OP_COPY | G2D_OP_CLIP), 0, 0, 0, 0);
    SetClip(0, 0, screenW, screenH, 0, STEP_LINEAR);
}

// Empties the state only; the surface is not deleted here, and the object can be bound again.
void CG2DL::Destroy() { Reset(); }

// Hiding stops the drawing, not the steps: FrameMove still advances a hidden layer.
void CG2DL::SetVisible(int on)
{
    if (on) state.flags |= LAYER_FLAG_VISIBLE;
    else state.flags &= static_cast<uint16_t>(~LAYER_FLAG_VISIBLE);
}

// Scene wins when both type bits are given. The follow and option flags are replaced, so leaving a
// bit out clears its flag. Example: 0x12 on a visible scene layer turns flags 0x1 into 0x7.
void CG2DL::SetLayerType(uint32_t bits)
{
    // Works on a copy, so a bad parameter leaves the flags as they were.
    uint16_t f = state.flags;
    if (bits & LAYER_BITS_SCENE) {
        f &= static_cast<uint16_t>(~LAYER_FLAG_TYPE2);
    } else if (bits & LAYER_BITS_WINDOW) {
        f |= LAYER_FLAG_TYPE2;
    } else {
        Debug_Printf("[error] G2DL: SetLayerType - bad param (0x%08X).\n", bits);
        return;
    }
    if (bits & LAYER_BITS_FOLLOW_SCREEN) f |= LAYER_FLAG_FOLLOW_SCREEN;
    else f &= static_cast<uint16_t>(~LAYER_FLAG_FOLLOW_SCREEN);
    if (bits & LAYER_BITS_OPT) f |= LAYER_FLAG_OPT;
    else f &= static_cast<uint16_t>(~LAYER_FLAG_OPT);
    state.flags = f;
}

// Reports where the layer is now, in the middle of a move too. Returns 0 on success and 1 for an
// empty layer, the reverse of GetRect.
int CG2DL::GetPos(int32_t* x, int32_t* y)
{
    if (IsEmpty()) {
        if (x) *x = 0;
        if (y) *y = 0;
        return 1;
    }
    if (x) *x = steps[LSTEP_X].GetDataI();
    if (y) *y = steps[LSTEP_Y].GetDataI();
    return 0;
}

void CG2DL::GetSrcRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const
{
    if (x) *x = state.src[0];
    if (y) *y = state.src[1];
    if (w) *w = state.src[2];
    if (h) *h = state.src[3];
}

void CG2DL::SetSrcRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    state.src[0] = ToI16(x);
    state.src[1] = ToI16(y);
    state.src[2] = ToI16(w);
    state.src[3] = ToI16(h);
}

// Stores op as given, so the caller must include G2D_OP_CLIP if the clip is to apply; SetBlendMode
// adds it.
void CG2DL::SetBlend(uint32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3)
{
    state.op = op;
    Now(LSTEP_PARAM0, p0);
    Now(LSTEP_PARAM1, p1);
    Now(LSTEP_PARAM2, p2);
    Now(LSTEP_PARAM3, p3);
}

void CG2DL::SetBlendMode(uint32_t op) { state.op = op | static_cast<uint32_t>(G2D_OP_CLIP); }

// Index -1 means all four parameters, -2 the first three, 0 to 3 a single one; others are ignored.
// Index 2 drives step 4, LSTEP_PARAM2.
void CG2DL::SetBlendParam(int32_t index, int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    int32_t first, last;
    if (index == -2) {
        first = LSTEP_PARAM0;
        last = LSTEP_PARAM2;
    } else if (index == -1) {
        first = LSTEP_PARAM0;
        last = LSTEP_PARAM3;
    } else if (index >= 0 && index <= 3) {
        first = last = LSTEP_PARAM0 + index;
    } else {
        return;
    }
    for (int32_t i = first; i <= last; ++i) steps[i].Set(from, to, frames, curve, 0);
}

// The order of v must match the four consecutive LSTEP_CLIP steps. With frames the rectangle
// glides from its present values; with 0 it jumps.
void CG2DL::SetClip(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t frames, uint8_t curve)
{
    const int32_t v[4] = {x, y, w, h};
    for (int k = 0; k < 4; ++k) {
        if (frames == 0) Now(LSTEP_CLIP_X + k, v[k]);
        else steps[LSTEP_CLIP_X + k].MoveTo(v[k], frames, curve, 0);
    }
}

void CG2DL::FinishStep(int32_t i)
{
    if (ValidStep(i)) steps[i].Finish();
}

void CG2DL::PauseStep(int32_t i, int on)
{
    if (ValidStep(i)) steps[i].Pause(on);
}

// 0 also stands for a bad index or an empty layer, so a caller cannot tell these from a real 0.
int32_t CG2DL::GetStep(int32_t i)
{
    if (!ValidStep(i) || IsEmpty()) return 0;
    return steps[i].GetDataI();
}

int32_t CG2DL::GetStepEnd(int32_t i) const
{
    if (!ValidStep(i) || IsEmpty()) return 0;
    return steps[i].GetEndI();
}

// Here -2 means all three axes and -1 only x and y, unlike SetBlendParam, where -1 is the wider
// choice.
void CG2DL::SetScale(int32_t index, int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    int32_t first, last;
    if (index == -2) {
        first = LSTEP_SCALE_X;
        last = LSTEP_SCALE_Z;
    } else if (index == -1) {
        first = LSTEP_SCALE_X;
        last = LSTEP_SCALE_Y;
    } else if (index >= 0 && index <= 2) {
        first = last = LSTEP_SCALE_X + index;
    } else {
        return;
    }
    for (int32_t i = first; i <= last; ++i) {
        // A from of -1 continues from the present value, so a scale cannot start at -1 itself.
        if (from == -1) steps[i].MoveTo(to, frames, curve, 0);
        else steps[i].Set(from, to, frames, curve, 0);
    }
}

void CG2DL::SetRotation(int32_t index, int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    int32_t first, last;
    if (index == -2) {
        first = LSTEP_ROT_X;
        last = LSTEP_ROT_Z;
    } else if (index == -1) {
        first = LSTEP_ROT_X;
        last = LSTEP_ROT_Y;
    } else if (index >= 0 && index <= 2) {
        first = last = LSTEP_ROT_X + index;
    } else {
        return;
    }
    // Unlike in SetScale, -1 is an ordinary start value here.
    for (int32_t i = first; i <= last; ++i) steps[i].Set(from, to, frames, curve, 0);
}

// 32768, one above the 16-bit range, means "leave this axis": MovePos(32768, 50, ...) moves y and
// does not disturb a running move in x.
void CG2DL::MovePos(int32_t x, int32_t y, uint32_t frames, uint8_t curve)
{
    if (x != 32768) steps[LSTEP_X].MoveTo(x, frames, curve, 0);
    if (y != 32768) steps[LSTEP_Y].MoveTo(y, frames, curve, 0);
}

void CG2DL::SetAlpha(int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    steps[LSTEP_ALPHA].Set(from, to, frames, curve, 0);
}

void CG2DL::GetScaleCenter(int32_t* x, int32_t* y) const
{
    if (x) *x = state.scaleCenter[0];
    if (y) *y = state.scaleCenter[1];
}

void CG2DL::SetScaleCenter(int32_t x, int32_t y)
{
    state.scaleCenter[0] = ToU16(x);
    state.scaleCenter[1] = ToU16(y);
}

void CG2DL::GetRotCenter(int32_t* x, int32_t* y) const
{
    if (x) *x = state.rotCenter[0];
    if (y) *y = state.rotCenter[1];
}

void CG2DL::SetRotCenter(int32_t x, int32_t y)
{
    state.rotCenter[0] = ToU16(x);
    state.rotCenter[1] = ToU16(y);
}

// Goes through all steps without stopping at the first one still running, since each must advance.
// Returns 1 while at least one runs.
int CG2DL::FrameMove(float frames)
{
    if (IsEmpty()) return 0;
    int running = 0;
    for (int i = 0; i < LSTEP_COUNT; ++i)
        if (steps[i].FrameMove(frames, 0)) running = 1;
    return running;
}

// Sets the clip, then draws the picture, then the overlay on top. The result is 0 whether or not
// something was drawn.
int CG2DL::Draw(int32_t targetOverride, const SCREEN_SRT* transform, int32_t dx, int32_t dy)
{
    (void)transform;  // surfaces have no transform
    CG2D* g = Layer_GetRenderer();
    if (!g || IsEmpty() || !(state.flags & LAYER_FLAG_VISIBLE)) return 0;
    // -1 selects the layer's own target, so an override of 0 really means the back buffer.
    const int32_t target = targetOverride != -1 ? targetOverride : state.target;

    // The clip rectangle, cut to the screen and to the target surface.
    int32_t sw = 0, sh = 0, tw = 0, th = 0;
    g->GetScreenSize(&sw, &sh);
    if (g->GetSurfaceSize(static_cast<uint32_t>(target), &tw, &th) != 0) return 0;
    // Held in 64 bits because the sum of a position and a size from a loaded state may not fit in
    // 32.
    int64_t x0 = steps[LSTEP_CLIP_X].GetDataI();
    int64_t y0 = steps[LSTEP_CLIP_Y].GetDataI();
    int64_t x1 = x0 + steps[LSTEP_CLIP_W].GetDataI();
    int64_t y1 = y0 + steps[LSTEP_CLIP_H].GetDataI();
    // The far edges were computed before this cut, so trimming the left does not shift the right:
    // x -20 with width 100 gives 0 to 80, a width of 80.
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, std::min(sw, tw));
    y1 = std::min<int64_t>(y1, std::min(sh, th));
    if (x1 <= x0 || y1 <= y0) return 0;
    g->SetClipRect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                   static_cast<int32_t>(y1 - y0));

    // Positions from scripts and saved states may lie anywhere: the sums are held in 32 bits.
    const int32_t px = Sum32(steps[LSTEP_X].GetDataI(), dx);
    const int32_t py = Sum32(steps[LSTEP_Y].GetDataI(), dy);
    const int32_t p0 = steps[LSTEP_PARAM0].GetDataI();
    const int32_t p1 = steps[LSTEP_PARAM1].GetDataI();
    const int32_t p2 = steps[LSTEP_PARAM2].GetDataI();
    const int32_t p3 = steps[LSTEP_PARAM3].GetDataI();
    const int32_t op = static_cast<int32_t>(state.op);
    g->Blt(static_cast<uint32_t>(target), static_cast<uint32_t>(state.surface), px, py, state.src[0], state.src[1],
           state.src[2], state.src[3], op, p0, p1, p2, p3);
    // The overlay shares the source rectangle, operation, parameters and clip. Its offset is
    // relative to the picture: px 100 with overlayX -8 puts it at 92.
    if (state.overlaySurface != -1)
        g->Blt(static_cast<uint32_t>(target), static_cast<uint32_t>(state.overlaySurface), Sum32(px, state.overlayX),
               Sum32(py, state.overlayY), state.src[0], state.src[1], state.src[2], state.src[3], op, p0, p1, p2, p3);
    return 0;
}

// The other methods take the count from here, not from the raw field, which keeps their indexes
// inside the array: -3 reads as 0, 40 as 16.
int32_t CG2DL::GetCompositeCount() const
{
    return std::min<int32_t>(LAYER_COMPOSITE_MAX, std::max<int32_t>(0, state.compositeCount));
}

// Counts only the unbroken run at the start: sameLayer values 1, 1, 0, 1 give 2.
int32_t CG2DL::CountSelfComposites() const
{
    const int32_t n = GetCompositeCount();
    int32_t k = 0;
    while (k < n && state.composites[k].sameLayer) ++k;
    return k;
}

// Only records the entry; the pixels change in ApplyComposite or G2DL_Composite.
int CG2DL::AddComposite(const COMPOSITE_ENTRY& entry)
{
    const int32_t n = GetCompositeCount();
    if (n >= LAYER_COMPOSITE_MAX) {
        Debug_Printf("[error] G2DL: composite list is full (%d).\n", n);
        return 1;
    }
    state.composites[n] = entry;
    state.compositeCount = static_cast<int16_t>(n + 1);
    // Stays set until Reset; later entries from the same layer do not clear it.
    if (!entry.sameLayer) state.otherLayerComposite = 1;
    return 0;
}

// Replays one recorded entry. The entry holds no surface number for its source, so the caller has
// to supply it.
void CG2DL::ApplyComposite(int32_t unused, int32_t sourceSurface, int32_t i)
{
    (void)unused;
    if (IsEmpty() || i < 0 || i >= GetCompositeCount()) return;
    const COMPOSITE_ENTRY& e = state.composites[i];
    // The source rectangle's size matters only when the source is this layer's own surface;
    // another source is drawn whole.
    G2DL_Composite(state.surface, sourceSurface, e.x, e.y, 0, 0, state.src[2], state.src[3], e.op,
                   static_cast<int32_t>(e.p[0]), static_cast<int32_t>(e.p[1]), static_cast<int32_t>(e.p[2]),
                   static_cast<int32_t>(e.p[3]));
}

void CG2DL::GetAnim(LAYER_ANIM* out) const
{
    if (out) *out = state.anim;
}

// A refused animation leaves the old one in place. Zero cells are accepted when active is not 1.
int CG2DL::SetAnim(const LAYER_ANIM& in)
{
    if (in.active == 1 && in.cells == 0) {
        Debug_Printf("[error] G2DL: cell animation without cells.\n");
        return 1;
    }
    state.anim = in;
    return 0;
}

// The step records are part of the copied bytes, so an animation is saved at the point it has
// reached.
void CG2DL::SaveState(LAYER_STATE* out) const
{
    if (out) std::memcpy(out, &state, sizeof(state));
}

void CG2DL::LoadState(const LAYER_STATE* in)
{
    if (!in) return;
    // The step objects stay attached to the same addresses, so they need no new Attach. The pixels
    // of the surface are not touched.
    std::memcpy(&state, in, sizeof(state));
    // A saved state is outside data: the name stays terminated and the composite list inside
    // its 16 entries.
    state.name[LAYER_NAME_BYTES - 1] = '\0';
    state.compositeCount = static_cast<int16_t>(GetCompositeCount());
}

// Returns 1 when filled in; for an empty layer it returns 0 and leaves the outputs unwritten.
int CG2DL::GetRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    if (IsEmpty()) return 0;
    GetPos(x, y);
    if (w) *w = state.src[2];
    if (h) *h = state.src[3];
    return 1;
}

// Maps the point through the source rectangle to a picture pixel and asks whether its alpha equals
// value exactly. With the layer at 100, 50 and a source y of 64, the point 110, 60 tests pixel 10,
// 74.
int CG2DL::HitTest(int32_t x, int32_t y, int32_t value)
{
    CG2D* g = Layer_GetRenderer();
    if (!g || IsEmpty()) return 0;
    int32_t px = 0, py = 0;
    GetPos(&px, &py);
    // Widening the first term makes the whole sum 64-bit, so far-off positions cannot overflow
    // before the range check.
    const int64_t sx = static_cast<int64_t>(state.src[0]) + x - px;
    const int64_t sy = static_cast<int64_t>(state.src[1]) + y - py;
    int32_t w = 0, h = 0;
    if (g->GetSurfaceSize(static_cast<uint32_t>(state.surface), &w, &h) != 0) return 0;
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return 0;
    const uint32_t* bits = g->GetSurfaceBits(static_cast<uint32_t>(state.surface));
    if (!bits) return 0;
    // Rows lie directly after one another, w pixels each, with alpha in the top byte.
    const uint32_t alpha = bits[sy * w + sx] >> 24;
    return static_cast<int32_t>(alpha) == value ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------

void G2DL_Composite(int32_t dst, int32_t src, int32_t x, int32_t y, int32_t unused0, int32_t unused1, int32_t w,
                    int32_t h, uint32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3)
{
    (void)unused0;
    (void)unused1;
    CG2D* g = Layer_GetRenderer();
    if (!g) return;
    const uint32_t d = static_cast<uint32_t>(dst);
    const uint32_t s = static_cast<uint32_t>(src);
    // The clip bit is taken off so that the blits into the temporary surface ignore whatever
    // rectangle an earlier draw left; the other path puts it back.
    const int32_t k = static_cast<int32_t>(op) & ~G2D_OP_CLIP;
    if (d != s) {
        int32_t dw = 0, dh = 0, sw = 0, sh = 0;
        if (g->GetSurfaceSize(d, &dw, &dh) != 0 || g->GetSurfaceSize(s, &sw, &sh) != 0) return;
        // Opens the clip to the whole destination, since a layer's Draw may have left a smaller
        // one.
        g->SetClipRect(0, 0, dw, dh);
        g->Blt(d, s, x, y, 0, 0, sw, sh, k | G2D_OP_CLIP, p0, p1, p2, p3);
        return;
    }
    // Onto itself: through the temporary surface, which starts as a copy of the picture so that
    // an operation that reads its destination finds the picture there. The size comes from a
    // layer state, which a save file may have damaged: it is kept inside the picture.
    int32_t pw = 0, ph = 0;
    if (g->GetSurfaceSize(d, &pw, &ph) != 0) return;
    w = std::min(w, pw);
    h = std::min(h, ph);
    if (w < 1 || h < 1) return;
    // A failure here leaves the picture as it was: up to the swap, only the temporary surface is
    // written.
    if (g->CreateSurface(SURF_COMPOSITE_TEMP, w, h) != 0) return;
    g->Blt(SURF_COMPOSITE_TEMP, d, 0, 0, 0, 0, w, h, G2D_OP_COPY, 0, 0, 0, 0);
    g->Blt(SURF_COMPOSITE_TEMP, d, 0, 0, 0, 0, w, h, k, p0, p1, p2, p3);
    // After the swap the temporary number holds the old picture, so the delete below frees that
    // one and not the result.
    g->SwapSurfaces(SURF_COMPOSITE_TEMP, d);
    g->DeleteSurface(SURF_COMPOSITE_TEMP);
}
