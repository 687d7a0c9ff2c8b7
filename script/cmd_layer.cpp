// Picture, layer, screen-effect, particle, screen-transform, cursor and no-effect commands.
#include "script/cmd_layer.h"
#include "script/command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/env.h"
#include "core/step.h"
#include "core/util/debug.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/particle.h"
#include "graphics/picture_load.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/cursor.h"
#include "platform/util/satcast.h"
#include "savedata/gamedata.h"
#include "script/cmd_message_types.h"
#include "script/msg.h"
#include "script/command_table.h"
#include "script/script.h"

// Carries out script commands for layers, screen effects, particles, the screen transform, the
// cursor and script buttons. A handler pops its arguments from the task, checks them, acts on the
// subsystem and returns a SCRIPT_ code; queries push their answer back. Layer n goes together with
// record g_LayerRecords[n] and surface SURF_LAYER + n, and loading or moving a picture has to keep
// the three in agreement. Settings that belong to the game, such as the layer group, particle
// kinds and button definitions, are also written to g_GameData. The game mode is reached only
// through these links, which start null and are tested before each call.
CMD_BUTTON_LINKS g_CmdButtonLinks = {nullptr};

namespace {

typedef CSCRIPT S;
typedef CSCRIPT_TASK T;

// Script values travel as uint32_t; this reads the same bits as signed, so 0xFFFFFFFF becomes -1.
int32_t I(uint32_t v) { return static_cast<int32_t>(v); }

// a - b for script values, held at the ends of the 32-bit range.
int32_t Diff32(int64_t a, int64_t b)
{
    // The operands are 64 bits wide so that the subtraction itself cannot overflow: INT32_MIN -
    // 255 is formed exactly and then held at INT32_MIN instead of wrapping to a large positive
    // number.
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, a - b)));
}
uint32_t LayerSurfaceOf(int32_t n) { return SURF_LAYER + static_cast<uint32_t>(n); }

// Commands with a duration run it at once while the message engine skips.
bool Skipping() { return g_Msg && g_Msg->TestFlags(MSG_SKIP) != 0; }

// Checks of script numbers; each failure stops the run with a trace line naming the command.
bool BadArg(S* s, T* t, const char* cmd, const char* what)
{
    // The result is false so that a bool check can return it directly. Handlers return an int
    // code, so they write "BadArg(...), SCRIPT_STOP" or return separately; the converted false
    // must not become their result.
    char line[96];
    std::snprintf(line, sizeof(line), "%s: %s", cmd, what);
    s->Fault(t, line);
    return false;
}

bool LayerArg(S* s, T* t, const char* cmd, uint32_t v, CG2DL** out)
{
    const int32_t n = I(v);
    // The number is compared as signed, so 0xFFFFFFFF fails as -1. A number in range is still
    // refused while no layer object exists there; out is written only on success.
    if (n < 0 || n >= LAYER_SCRIPT_COUNT || !g_Layers[n]) return BadArg(s, t, cmd, "bad layer number");
    *out = g_Layers[n];
    return true;
}

// Frames (or milliseconds) and curve of an animation; the duration is 0 while skipping when
// the command follows the skip rule.
bool TimeArgs(S* s, T* t, const char* cmd, uint32_t frames, uint32_t curve, bool skipRule, uint32_t* outFrames,
              uint8_t* outCurve)
{
    // Both checks come before the skip rule, so a bad argument stops the run whether or not the
    // player is skipping. The curve is compared at full width because it is narrowed to 8 bits
    // below, where 256 would turn into 0.
    if (I(frames) < 0) return BadArg(s, t, cmd, "negative duration");
    if (curve > STEP_SMOOTHER) return BadArg(s, t, cmd, "bad curve");
    *outFrames = (skipRule && Skipping()) ? 0u : frames;
    *outCurve = static_cast<uint8_t>(curve);
    return true;
}

// The string at an offset of the task's string area, checked here so that a bad offset never
// turns into the empty name.
bool StringArg(S* s, T* t, const char* cmd, uint32_t offset, const char** out)
{
    // The string area is what follows the code: with a size of 1000 and a code length of 600,
    // offsets 0 to 399 are accepted.
    if (offset >= t->size - t->codeLength) return BadArg(s, t, cmd, "string offset outside the string area");
    *out = s->GetString(t, offset);
    return true;
}

// PopArgs reports success as 0; here that becomes true, so that Pop can lead an || chain and the
// later checks read the array only after it has been filled.
bool Pop(S* s, T* t, uint32_t* a, int n) { return s->PopArgs(t, a, n) == 0; }

int Push(S* s, T* t, uint32_t a, uint32_t b)
{
    const uint32_t v[2] = {a, b};
    return s->PushValues(t, v, 2) == 0 ? SCRIPT_OK : SCRIPT_STOP;
}

bool SurfaceSize(uint32_t id, int32_t* w, int32_t* h)
{
    *w = *h = 0;
    // A failed query is zeroed again in case it wrote part of a size. gPos and gGetSize ignore the
    // result and rely on getting 0 x 0.
    CG2D* g = Layer_GetRenderer();
    if (!g || g->GetSurfaceSize(id, w, h) != 0) {
        *w = *h = 0;
        return false;
    }
    return true;
}

// --- pictures and layers ---------------------------------------------------------------------

int Cmd_gLoad(S* s, T* t)
{
    uint32_t a[6];
    if (!Pop(s, t, a, 6)) return SCRIPT_STOP;
    CG2DL* L;
    const char* file;
    if (!LayerArg(s, t, "gLoad", a[0], &L) || !StringArg(s, t, "gLoad", a[1], &file)) return SCRIPT_STOP;
    const int32_t layer = I(a[0]), fid = I(a[2]);
    // The entry number is kept in a 16-bit signed field of the layer record, hence the upper end
    // 32767; -1 is the only negative value let through.
    if (fid < -1 || fid > 32767) {
        s->Fault(t, "gLoad: bad entry number");
        return SCRIPT_STOP;
    }
    if (file[0] == '\0') file = "graphic.dat";
    // A longer name would be cut in the record and name another file.
    if (std::strlen(file) >= LAYER_NAME_BYTES) {
        Debug_Printf("[error] gLoad: file name too long [%s].\n", file);
        return SCRIPT_STOP;
    }
    LAYER_STATE& rec = g_LayerRecords[layer];
    // Clearing the whole field first terminates the name: the length check above leaves at least
    // one zero byte after the copy.
    std::memset(rec.name, 0, sizeof(rec.name));
    std::memcpy(rec.name, file, std::strlen(file));
    rec.fid = static_cast<int16_t>(fid);
    rec.raw = static_cast<int16_t>(a[3] ? 1 : 0);
    // The group comes from the last gGroup, not from an argument. The record must be complete
    // before gLoad runs, because the name, group and raw flag are passed from it.
    rec.group = static_cast<int16_t>(g_GameData.nextLayerGroup);
    const int r = gLoad(rec.group, layer, rec.name, fid, rec.raw, I(a[4]), I(a[5]));
    // The link is optional. It is told the entry number before the result is judged, so it also
    // hears of a load that failed.
    if (g_CmdLinks.recordPicture) g_CmdLinks.recordPicture(fid);
    return r ? SCRIPT_STOP : SCRIPT_OK;
}

int Cmd_gFree(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    // -1 stands for all script layers and has to be handled before LayerArg, which would refuse
    // it.
    if (I(a[0]) == -1) {
        for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) Layer_Release(i);
        return SCRIPT_OK;
    }
    CG2DL* L;
    if (!LayerArg(s, t, "gFree", a[0], &L)) return SCRIPT_STOP;
    Layer_Release(I(a[0]));
    return SCRIPT_OK;
}

int Cmd_gShow(S* s, T* t)
{
    uint32_t a[2];
    CG2DL* L;
    if (!Pop(s, t, a, 2) || !LayerArg(s, t, "gShow", a[0], &L)) return SCRIPT_STOP;
    L->SetVisible(a[1] ? 1 : 0);
    return SCRIPT_OK;
}

int Cmd_gType(S* s, T* t)
{
    uint32_t a[2];
    CG2DL* L;
    if (!Pop(s, t, a, 2) || !LayerArg(s, t, "gType", a[0], &L)) return SCRIPT_STOP;
    L->SetLayerType(a[1]);
    return SCRIPT_OK;
}

// The skip rule is off here: a clip change keeps its duration while messages are skipped, unlike
// gPos or gFade.
int Cmd_gClip(S* s, T* t)
{
    uint32_t a[7];
    CG2DL* L;
    uint32_t frames;
    uint8_t curve;
    if (!Pop(s, t, a, 7) || !LayerArg(s, t, "gClip", a[0], &L) ||
        !TimeArgs(s, t, "gClip", a[5], a[6], false, &frames, &curve))
        return SCRIPT_STOP;
    L->SetClip(I(a[1]), I(a[2]), I(a[3]), I(a[4]), frames, curve);
    return SCRIPT_OK;
}

int Cmd_gPos(S* s, T* t)
{
    uint32_t a[6];
    CG2DL* L;
    uint32_t frames;
    uint8_t curve;
    if (!Pop(s, t, a, 6) || !LayerArg(s, t, "gPos", a[0], &L) ||
        !TimeArgs(s, t, "gPos", a[3], a[4], true, &frames, &curve))
        return SCRIPT_STOP;
    int32_t x = I(a[1]), y = I(a[2]);
    const int32_t origin = I(a[5]);
    // Origin 1 adds the arguments to the current position. Origins 2, 3 and 4 treat them as the
    // picture's centre horizontally, vertically or both ways: an 800 x 600 picture put at (640,
    // 360) with origin 4 gets its corner at (240, 60). Any other value leaves them as they are,
    // and a layer without a picture has size 0 and is not shifted.
    if (origin == 1) {
        int32_t cx = 0, cy = 0;
        L->GetPos(&cx, &cy);
        x += cx;
        y += cy;
    } else if (origin >= 2 && origin <= 4) {
        int32_t w, h;
        SurfaceSize(LayerSurfaceOf(I(a[0])), &w, &h);
        if (origin != 3) x -= w >> 1;
        if (origin != 2) y -= h >> 1;
    }
    L->MovePos(x, y, frames, curve);
    return SCRIPT_OK;
}

int Cmd_gMoveLayer(S* s, T* t)
{
    uint32_t a[2];
    CG2DL *src, *dst;
    if (!Pop(s, t, a, 2) || !LayerArg(s, t, "gMoveLayer", a[0], &src) || !LayerArg(s, t, "gMoveLayer", a[1], &dst))
        return SCRIPT_STOP;
    const int32_t from = I(a[0]), to = I(a[1]);
    // Moving a layer onto itself would release the picture it is about to keep.
    if (from == to) return SCRIPT_OK;
    // The destination's old picture has to go first, since its surface number is handed to the
    // source's picture below.
    Layer_Release(to);
    LAYER_STATE& rec = g_LayerRecords[to];
    src->SaveState(&rec);
    // An empty source leaves the destination empty: no surface number without a picture.
    const bool picture = !src->IsEmpty();
    // The record was just filled from the source, so the surface number must be changed to the
    // destination's own: moving layer 3 to layer 7 stores SURF_LAYER + 7.
    if (picture) rec.surface = static_cast<int16_t>(LayerSurfaceOf(to));
    dst->Bind(rec.group, picture ? I(LayerSurfaceOf(to)) : -1);
    dst->LoadState(&rec);
    // The picture changes its surface number and is not copied. This has to happen before the
    // source is reset, and only when there is a picture to rename.
    if (CG2D* g = Layer_GetRenderer(); g && picture) g->RenameSurface(LayerSurfaceOf(from), LayerSurfaceOf(to));
    // The source ends with an empty layer and a zeroed record, so that the two agree and neither
    // refers to the picture that has moved.
    src->Reset();
    std::memset(&g_LayerRecords[from], 0, sizeof(LAYER_STATE));
    return SCRIPT_OK;
}

// gScale, gRotate and gBlendParam: layer, index, from, to, frames, curve.
template <void (CG2DL::*Set)(int32_t, int32_t, int32_t, uint32_t, uint8_t)>
int StepCommand(S* s, T* t, const char* cmd, int32_t lastIndex)
{
    // The setter is a template argument, so the three commands share one set of checks and differ
    // only in the member function, the name in the trace line and the highest index.
    uint32_t a[6];
    CG2DL* L;
    uint32_t frames;
    uint8_t curve;
    if (!Pop(s, t, a, 6) || !LayerArg(s, t, cmd, a[0], &L) || !TimeArgs(s, t, cmd, a[4], a[5], true, &frames, &curve))
        return SCRIPT_STOP;
    // Indices -2 and -1 pass the check and reach the setter unchanged. The upper limit differs:
    // index 3 is accepted by gBlendParam but stops gScale and gRotate.
    const int32_t index = I(a[1]);
    if (index < -2 || index > lastIndex) {
        BadArg(s, t, cmd, "bad value index");
        return SCRIPT_STOP;
    }
    (L->*Set)(index, I(a[2]), I(a[3]), frames, curve);
    return SCRIPT_OK;
}

int Cmd_gScale(S* s, T* t) { return StepCommand<&CG2DL::SetScale>(s, t, "gScale", 2); }
int Cmd_gRotate(S* s, T* t) { return StepCommand<&CG2DL::SetRotation>(s, t, "gRotate", 2); }
int Cmd_gBlendParam(S* s, T* t) { return StepCommand<&CG2DL::SetBlendParam>(s, t, "gBlendParam", 3); }

int Cmd_gFade(S* s, T* t)
{
    uint32_t a[5];
    CG2DL* L;
    uint32_t frames;
    uint8_t curve;
    if (!Pop(s, t, a, 5) || !LayerArg(s, t, "gFade", a[0], &L) ||
        !TimeArgs(s, t, "gFade", a[3], a[4], true, &frames, &curve))
        return SCRIPT_STOP;
    CG2D* g = Layer_GetRenderer();
    const IMAGE_INFO* info = g ? g->GetSurfaceInfo(LayerSurfaceOf(I(a[0]))) : nullptr;
    // Fading a layer without a picture is not an error; the script goes on and the layer keeps its
    // blend mode.
    if (L->IsEmpty() || !info) return SCRIPT_OK;
    const int32_t from = I(a[1]), to = I(a[2]);
    if (info->hasAlpha) {
        L->SetBlendMode(G2D_OP_ALPHA);
        // A picture with alpha is faded by an offset to it: opacity 255 becomes 0 (unchanged), 100
        // becomes -155 and 0 becomes -255.
        L->SetBlendParam(0, Diff32(from, 255), Diff32(to, 255), frames, curve);
    } else {
        // Weight 256 lets nothing of the picture through; 255 would leave a trace of it.
        int32_t p = Diff32(255, from), q = Diff32(255, to);
        // Without alpha the opacity turns into the opposite weight: 255 gives 0 and 100 gives 155.
        // Opacity 0 gives 255, which is the one value raised to 256.
        if (p == 255) p = 256;
        if (q == 255) q = 256;
        L->SetBlendMode(G2D_OP_BLEND_RGB);
        L->SetBlendParam(-2, p, q, frames, curve);
    }
    return SCRIPT_OK;
}

int Cmd_gBlend(S* s, T* t)
{
    uint32_t a[2];
    CG2DL* L;
    if (!Pop(s, t, a, 2) || !LayerArg(s, t, "gBlend", a[0], &L)) return SCRIPT_STOP;
    L->SetBlendMode(a[1]);
    return SCRIPT_OK;
}

bool FitsI16(int32_t v) { return v >= -32768 && v <= 32767; }

int Cmd_gComposite(S* s, T* t)
{
    uint32_t a[9];
    CG2DL *src, *dst;
    if (!Pop(s, t, a, 9) || !LayerArg(s, t, "gComposite", a[0], &src) || !LayerArg(s, t, "gComposite", a[1], &dst))
        return SCRIPT_STOP;
    // The entry stores its position in 16 bits, so a larger value is refused here; the casts below
    // would otherwise move the picture somewhere else.
    if (!FitsI16(I(a[2])) || !FitsI16(I(a[3]))) {
        BadArg(s, t, "gComposite", "position out of range");
        return SCRIPT_STOP;
    }
    COMPOSITE_ENTRY e;
    std::memset(&e, 0, sizeof(e));
    // The entry names the source by its archive entry and raw flag, not by a surface. The fields
    // are unsigned, so an entry number of -1 is kept as 65535.
    e.srcFid = static_cast<uint16_t>(src->GetState()->fid);
    e.srcRaw = static_cast<uint16_t>(src->GetState()->raw);
    e.sameLayer = a[0] == a[1] ? 1 : 0;
    e.x = static_cast<int16_t>(I(a[2]));
    e.y = static_cast<int16_t>(I(a[3]));
    e.op = a[4];
    for (int i = 0; i < 4; ++i) e.p[i] = a[5 + i];
    // The count before the append is the index the new entry gets. With two entries present, k is
    // 2 and the call below is given exactly that entry, so k must be read before AddComposite.
    const int32_t k = dst->GetCompositeCount();
    if (dst->AddComposite(e) != 0) {
        BadArg(s, t, "gComposite", "composite list full");
        return SCRIPT_STOP;
    }
    dst->ApplyComposite(0, I(LayerSurfaceOf(I(a[0]))), k);
    return SCRIPT_OK;
}

int Cmd_gAnim(S* s, T* t)
{
    uint32_t a[5];
    CG2DL *L, *target;
    if (!Pop(s, t, a, 5) || !LayerArg(s, t, "gAnim", a[0], &L) || !LayerArg(s, t, "gAnim", a[1], &target))
        return SCRIPT_STOP;
    const int32_t cells = I(a[2]), tid = I(a[3]);
    // The count is stored in an unsigned 16-bit field, and an animation needs at least one cell.
    if (cells < 1 || cells > 0xFFFF) return BadArg(s, t, "gAnim", "bad cell count"), SCRIPT_STOP;
    if (tid < -1 || tid > 0xFFFF) return BadArg(s, t, "gAnim", "bad task id"), SCRIPT_STOP;
    // The animated layer is pointed at the second layer's surface, and its blend is replaced by a
    // clipped copy; a mode set earlier with gBlend does not survive gAnim.
    L->SetTarget(I(LayerSurfaceOf(I(a[1]))));
    L->SetBlend(G2D_OP_COPY | G2D_OP_CLIP, 0, 0, 0, 0);
    LAYER_ANIM anim;
    anim.cells = static_cast<uint16_t>(cells);
    anim.taskId = static_cast<int16_t>(tid);
    anim.mode = static_cast<uint16_t>(a[4]);
    anim.active = 1;
    L->SetAnim(anim);
    return SCRIPT_OK;
}

int Cmd_gStep(S* s, T* t)
{
    uint32_t a[3];
    CG2DL* L;
    if (!Pop(s, t, a, 3) || !LayerArg(s, t, "gStep", a[0], &L)) return SCRIPT_STOP;
    const int32_t step = I(a[1]), op = I(a[2]);
    if (step < 0 || step >= LSTEP_COUNT) return BadArg(s, t, "gStep", "bad step number"), SCRIPT_STOP;
    // 0 finishes the step, 1 pauses it and 2 lets it run on. Another number stops the script with
    // a trace line of its own, without going through Fault.
    switch (op) {
    case 0: L->FinishStep(step); return SCRIPT_OK;
    case 1: L->PauseStep(step, 1); return SCRIPT_OK;
    case 2: L->PauseStep(step, 0); return SCRIPT_OK;
    default: Debug_Printf("[error] gStep: unknown command (%d).\n", op); return SCRIPT_STOP;
    }
}

int Cmd_gGetInfo(S* s, T* t)
{
    uint32_t a[1];
    CG2DL* L;
    if (!Pop(s, t, a, 1) || !LayerArg(s, t, "gGetInfo", a[0], &L)) return SCRIPT_STOP;
    const int loaded = L->IsLoaded();
    // The loaded flag is pushed first and the entry number second. Without a picture the number is
    // -1, so a script always takes two values back.
    return Push(s, t, static_cast<uint32_t>(loaded), loaded ? static_cast<uint32_t>(L->GetFID()) : 0xFFFFFFFFu);
}

int Cmd_gGetSize(S* s, T* t)
{
    uint32_t a[1];
    CG2DL* L;
    if (!Pop(s, t, a, 1) || !LayerArg(s, t, "gGetSize", a[0], &L)) return SCRIPT_STOP;
    int32_t w, h;
    SurfaceSize(LayerSurfaceOf(I(a[0])), &w, &h);  // 0 x 0 without a picture
    return Push(s, t, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

int Cmd_gGetPos(S* s, T* t)
{
    uint32_t a[2];
    CG2DL* L;
    if (!Pop(s, t, a, 2) || !LayerArg(s, t, "gGetPos", a[0], &L)) return SCRIPT_STOP;
    int32_t x = 0, y = 0;
    // A nonzero second argument asks where a running move will end; 0 asks for the position at
    // this moment.
    if (a[1]) {
        x = L->GetStepEnd(LSTEP_X);
        y = L->GetStepEnd(LSTEP_Y);
    } else {
        L->GetPos(&x, &y);
    }
    return Push(s, t, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// The destination is the first argument and the source the second, the reverse of gMoveLayer.
int Cmd_gCopySRT(S* s, T* t)
{
    uint32_t a[2];
    CG2DL *dst, *src;
    if (!Pop(s, t, a, 2) || !LayerArg(s, t, "gCopySRT", a[0], &dst) || !LayerArg(s, t, "gCopySRT", a[1], &src))
        return SCRIPT_STOP;
    for (int32_t i = 0; i < 3; ++i) {
        // Only the momentary value is copied, not the animation: it is given as both start and end
        // with a duration of 0, so the destination takes it at once.
        const int32_t sv = src->GetStep(LSTEP_SCALE_X + i);
        dst->SetScale(i, sv, sv, 0, STEP_LINEAR);
    }
    int32_t x, y;
    src->GetScaleCenter(&x, &y);
    dst->SetScaleCenter(x, y);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t rv = src->GetStep(LSTEP_ROT_X + i);
        dst->SetRotation(i, rv, rv, 0, STEP_LINEAR);
    }
    src->GetRotCenter(&x, &y);
    dst->SetRotCenter(x, y);
    x = src->GetStep(LSTEP_X);
    y = src->GetStep(LSTEP_Y);
    dst->MovePos(x, y, 0, STEP_LINEAR);
    // The alpha value is copied as well, although the command's name speaks only of scale,
    // rotation and position.
    const int32_t alpha = src->GetStep(LSTEP_ALPHA);
    dst->SetAlpha(alpha, alpha, 0, STEP_LINEAR);
    return SCRIPT_OK;
}

template <void (CG2DL::*Set)(int32_t, int32_t)>
int CenterCommand(S* s, T* t, const char* cmd)
{
    uint32_t a[3];
    CG2DL* L;
    if (!Pop(s, t, a, 3) || !LayerArg(s, t, cmd, a[0], &L)) return SCRIPT_STOP;
    (L->*Set)(I(a[1]), I(a[2]));
    return SCRIPT_OK;
}

int Cmd_gScaleCenter(S* s, T* t) { return CenterCommand<&CG2DL::SetScaleCenter>(s, t, "gScaleCenter"); }
int Cmd_gRotCenter(S* s, T* t) { return CenterCommand<&CG2DL::SetRotCenter>(s, t, "gRotCenter"); }

// --- screen effects --------------------------------------------------------------------------

int Cmd_gGroup(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    // Layers already loaded keep their group; the number is only used by the gLoad calls that
    // follow.
    g_GameData.nextLayerGroup = static_cast<uint16_t>(a[0]);
    return SCRIPT_OK;
}

int Cmd_gFillColor(S* s, T* t)
{
    uint32_t a[4];
    if (!Pop(s, t, a, 4)) return SCRIPT_STOP;
    for (int i = 0; i < 4; ++i) g_GameData.backColor[i] = I(a[i]);
    return SCRIPT_OK;
}

int Cmd_gTrail(S* s, T* t)
{
    uint32_t a[2];
    if (!Pop(s, t, a, 2)) return SCRIPT_STOP;
    Trail_Set(I(a[0]), I(a[1]));
    return SCRIPT_OK;
}

int Cmd_gDim(S* s, T* t)
{
    uint32_t a[4];
    uint32_t frames;
    uint8_t curve;
    if (!Pop(s, t, a, 4) || !TimeArgs(s, t, "gDim", a[2], a[3], true, &frames, &curve)) return SCRIPT_STOP;
    Fade_Start(I(a[0]), I(a[1]), frames, curve);  // percent, kept inside 0 to 100
    return SCRIPT_OK;
}

bool ColourArgs(S* s, T* t, const char* cmd, const uint32_t* a, int n)
{
    // The comparison is unsigned, so negative script values fail too: -1 arrives as 4294967295.
    // The check is needed because gDimColor narrows to 8 bits.
    for (int i = 0; i < n; ++i)
        if (a[i] > 255) return BadArg(s, t, cmd, "colour outside 0 to 255");
    return true;
}

int Cmd_gDimColor(S* s, T* t)
{
    uint32_t a[3];
    if (!Pop(s, t, a, 3) || !ColourArgs(s, t, "gDimColor", a, 3)) return SCRIPT_STOP;
    Fade_SetColor(static_cast<uint8_t>(a[0]), static_cast<uint8_t>(a[1]), static_cast<uint8_t>(a[2]));
    return SCRIPT_OK;
}

int Cmd_gFilterMode(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    g_GameData.filterOp = a[0];
    return SCRIPT_OK;
}

int Cmd_gFilter(S* s, T* t)
{
    uint32_t a[5];
    uint32_t frames;
    uint8_t curve;
    if (!Pop(s, t, a, 5) || !TimeArgs(s, t, "gFilter", a[3], a[4], true, &frames, &curve)) return SCRIPT_STOP;
    const int32_t index = I(a[0]);
    int32_t first, last;
    // -2 addresses parameters 0 to 2 and -1 all four; 0 to 3 address one. Other indices stop the
    // run before any step has been changed.
    if (index == -2) {
        first = 0;
        last = 2;
    } else if (index == -1) {
        first = 0;
        last = 3;
    } else if (index >= 0 && index <= 3) {
        first = last = index;
    } else {
        return BadArg(s, t, "gFilter", "bad parameter index"), SCRIPT_STOP;
    }
    // A step that is not bound to a record is passed over, so the command then has no effect on it
    // and still succeeds.
    for (int32_t i = first; i <= last; ++i)
        if (g_FilterSteps[i].GetRecord()) g_FilterSteps[i].Set(I(a[1]), I(a[2]), frames, curve, 0);
    return SCRIPT_OK;
}

// --- particle effects ------------------------------------------------------------------------

int Cmd_gVfxT(S* s, T* t)
{
    uint32_t a[7];
    if (!Pop(s, t, a, 7)) return SCRIPT_STOP;
    const int32_t slot = I(a[0]), kind = I(a[1]);
    if (slot < 0 || slot >= PARTICLE_EMITTER_COUNT) return BadArg(s, t, "gVfxT", "bad slot"), SCRIPT_STOP;
    CG2DL *attach, *image = nullptr;
    if (!LayerArg(s, t, "gVfxT", a[2], &attach)) return SCRIPT_STOP;
    const bool starts = kind >= 1 && kind <= 3;
    // The image layer and the cell count matter only for the starting kinds 1 to 3, so a script
    // can clear a slot with kind 0 whatever it passes there. The cell count must be at least 1
    // because the sheet's height is divided by it. The attached layer is checked for every kind.
    if (starts) {
        if (!LayerArg(s, t, "gVfxT", a[3], &image)) return SCRIPT_STOP;
        if (I(a[5]) < 1) return BadArg(s, t, "gVfxT", "bad cell count"), SCRIPT_STOP;
    }
    // The kind is noted for the clearing case too: gVfxStep looks at it and leaves a slot of kind
    // 0 alone.
    g_GameData.particleKinds[slot] = a[1];
    g_GameData.particleLayers[slot] = a[2];
    if (kind == 0) {
        G2D_ClearEffect(slot);
        return SCRIPT_OK;
    }
    if (!starts) {
        Debug_Printf("[error] gVfxT: bad param.\n");
        return SCRIPT_STOP;
    }
    const uint32_t sheet = LayerSurfaceOf(I(a[3]));
    int32_t w, h, sw = 0, sh = 0;
    CG2D* g = Layer_GetRenderer();
    if (!g || !SurfaceSize(sheet, &w, &h)) return BadArg(s, t, "gVfxT", "the image layer has no picture"), SCRIPT_STOP;
    g->GetScreenSize(&sw, &sh);
    // The layer serves only as the sheet of cells and must not appear as a picture itself. Its
    // blend mode, read next, becomes the one the particles are drawn with.
    image->SetVisible(0);
    const uint32_t op = image->GetBlendMode();
    const int32_t band = I(a[4]);
    PARTICLE_PARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.cellWidth = w;
    // The cells are stacked in one column: a 64 x 512 sheet with 8 cells gives cells of 64 x 64. A
    // remainder of the division is left unused at the bottom.
    p.cellHeight = h / I(a[5]);
    p.framesPerRow = 1;
    p.frameRows = I(a[5]);
    p.frameTime = I(a[6]);
    p.relativeTarget = 0;
    p.spawnX = 0;
    p.spawnY = 0;
    // The spawn area is a line one pixel high across the top of the screen, and the target area a
    // band across the bottom: with a screen height of 720 and a band of 100 it starts at y 620.
    p.spawnW = sw;
    p.spawnH = 1;
    p.targetX = 0;
    p.targetY = Diff32(sh, band);
    p.targetW = sw;
    p.targetH = band;
    p.fadeMode = 1;
    static const int32_t kStart[3][3] = {{3, 60, 64}, {6, 600, 96}, {4, 400, 320}};
    // The order is that of the effect's steps, which gVfxStep can move later. The first and last
    // values are the same for each kind and the middle three come from its row: kind 2 starts with
    // 256, 6, 600, 96, 64.
    const int32_t values[PARTICLE_STEP_NUM] = {256, kStart[kind - 1][0], kStart[kind - 1][1], kStart[kind - 1][2], 64};
    G2D_StartEffect(slot, SURF_BACKBUFFER, sheet, op, &p, values);
    return SCRIPT_OK;
}

int Cmd_gVfxStep(S* s, T* t)
{
    uint32_t a[6];
    uint32_t frames;
    uint8_t curve;
    // No skip rule here: the change keeps its full duration even while messages are skipped.
    if (!Pop(s, t, a, 6) || !TimeArgs(s, t, "gVfxStep", a[4], a[5], false, &frames, &curve)) return SCRIPT_STOP;
    const int32_t slot = I(a[0]), step = I(a[1]);
    if (slot < 0 || slot >= PARTICLE_EMITTER_COUNT) return BadArg(s, t, "gVfxStep", "bad slot"), SCRIPT_STOP;
    if (step < 0 || step >= PARTICLE_STEP_NUM) return BadArg(s, t, "gVfxStep", "bad step number"), SCRIPT_STOP;
    const uint32_t kind = g_GameData.particleKinds[slot];
    // A slot without a started effect is ignored and the script goes on; only bad numbers stop it.
    if (kind >= 1 && kind <= 3) G2D_SetEffectStep(slot, step, I(a[2]), I(a[3]), frames, curve);
    return SCRIPT_OK;
}

// --- screen transform ------------------------------------------------------------------------

bool SrtSlot(S* s, T* t, const char* cmd, uint32_t v)
{
    if (v >= static_cast<uint32_t>(SCREEN_SRT_SLOTS)) return BadArg(s, t, cmd, "bad screen slot");
    // The first step stands for the whole table: without a record there, no slot is used.
    if (!g_ScreenSrt[0][0].GetRecord()) return BadArg(s, t, cmd, "screen transform not bound");
    return true;
}

int Cmd_gScreenSlot(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1) || !SrtSlot(s, t, "gScreenSlot", a[0])) return SCRIPT_STOP;
    // This only stores the number. The commands below take their slot as an argument and do not
    // read it.
    g_GameData.screenTransformSlot = a[0];
    return SCRIPT_OK;
}

// Moves values first..first + n - 1 of a slot to the given ends over a duration in frames
// (clock 0) or milliseconds (clock 1), starting now.
int SrtMove(S* s, T* t, const char* cmd, uint32_t slot, int32_t first, const int32_t* to, int n, uint32_t duration,
            uint32_t curveArg, uint32_t clock)
{
    uint32_t frames;
    uint8_t curve;
    if (!SrtSlot(s, t, cmd, slot) || !TimeArgs(s, t, cmd, duration, curveArg, true, &frames, &curve))
        return SCRIPT_STOP;
    if (clock > STEP_UNIT_MS) return BadArg(s, t, cmd, "bad clock"), SCRIPT_STOP;
    // The time is read once, so that all values moved by one command start together. The frame
    // clock needs no start time and gets 0.
    const uint32_t now = clock == STEP_UNIT_MS ? G2D_GetMilliseconds() : 0;
    for (int i = 0; i < n; ++i) {
        CSTEP& step = g_ScreenSrt[slot][first + i];
        // The unit is set before the move because the duration passed to MoveTo is counted in it.
        step.SetUnit(static_cast<uint8_t>(clock));
        step.MoveTo(to[i], frames, curve, now);
    }
    return SCRIPT_OK;
}

int Cmd_gScreenScale(S* s, T* t)
{
    uint32_t a[6];
    if (!Pop(s, t, a, 6)) return SCRIPT_STOP;
    const int32_t to[2] = {I(a[1]), I(a[2])};
    // A slot's values lie in this order: 0 and 1 scale, 2 rotation, 3 and 4 centre. The first
    // index passed here and in the next two commands has to follow it, as does gScreenGetCenter.
    return SrtMove(s, t, "gScreenScale", a[0], 0, to, 2, a[3], a[4], a[5]);
}

int Cmd_gScreenRotate(S* s, T* t)
{
    uint32_t a[5];
    if (!Pop(s, t, a, 5)) return SCRIPT_STOP;
    const int32_t to[1] = {I(a[1])};
    return SrtMove(s, t, "gScreenRotate", a[0], 2, to, 1, a[2], a[3], a[4]);
}

int Cmd_gScreenCenter(S* s, T* t)
{
    uint32_t a[6];
    if (!Pop(s, t, a, 6)) return SCRIPT_STOP;
    const int32_t to[2] = {I(a[1]), I(a[2])};
    return SrtMove(s, t, "gScreenCenter", a[0], 3, to, 2, a[3], a[4], a[5]);
}

// Truncated toward zero and held to the 32-bit range; NaN gives 0.
int32_t SatToInt(float v) { return Sat_FloatToInt<int32_t>(v); }

int Cmd_gScreenGetCenter(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1) || !SrtSlot(s, t, "gScreenGetCenter", a[0])) return SCRIPT_STOP;
    const int32_t cx = SatToInt(g_ScreenSrt[a[0]][3].GetDataF());
    const int32_t cy = SatToInt(g_ScreenSrt[a[0]][4].GetDataF());
    return Push(s, t, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
}

// --- cursor ----------------------------------------------------------------------------------

// A cursor file is a plain name inside the data folder: no drive, no leading separator and no
// parent-folder step.
bool PlainDataName(const char* name)
{
    if (name[0] == '\\' || name[0] == '/' || std::strchr(name, ':')) return false;
    // Two dots count only when they fill a whole path part: "..\x" and "x/.." are refused while
    // "a..b" passes. The search moves on by one character, so overlapping pairs are looked at as
    // well.
    for (const char* p = name; (p = std::strstr(p, "..")) != nullptr; ++p) {
        const bool startsPart = p == name || p[-1] == '\\' || p[-1] == '/';
        const bool endsPart = p[2] == '\0' || p[2] == '\\' || p[2] == '/';
        if (startsPart && endsPart) return false;
    }
    return true;
}

int Cmd_cursorLoad(S* s, T* t)
{
    uint32_t a[1];
    const char* file;
    if (!Pop(s, t, a, 1) || !StringArg(s, t, "cursorLoad", a[0], &file)) return SCRIPT_STOP;
    // An empty name brings back the cursor built into the program instead of naming a file.
    if (file[0] == '\0') {
        if (g_Cursor.LoadFromResource(g_hInstance, CURSOR_RESOURCE_ID) != 0) {
            Debug_Printf("[error] cursor: load [resource]\n");
            return SCRIPT_STOP;
        }
        Debug_Printf("    cursor: load [resource]\n");
        return SCRIPT_OK;
    }
    char path[ENV_PATH_BYTES * 2];
    const int n = std::snprintf(path, sizeof(path), "%s%s", Env_GetRootPath(), file);
    // The path is built first and judged here. The order of the || chain matters: LoadFromFile is
    // called only for a plain name whose full path came out shorter than ENV_PATH_BYTES. The
    // buffer is twice that size, so the limit and not the buffer decides.
    if (!PlainDataName(file) || n < 0 || static_cast<size_t>(n) >= ENV_PATH_BYTES ||
        g_Cursor.LoadFromFile(g_hInstance, path) != 0) {
        Debug_Printf("[error] cursor: load [%s]\n", file);
        return SCRIPT_STOP;
    }
    Debug_Printf("    cursor: load [%s]\n", file);
    return SCRIPT_OK;
}

int Cmd_cursorUnload(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    g_Cursor.Unload();
    Debug_Printf("    cursor: unload\n");
    return SCRIPT_OK;
}

// --- script buttons --------------------------------------------------------------------------

// Script button n is row 13 + n of the game's live button table; null without a game mode.
BUTTON_ENTRY* ButtonRow(int32_t n)
{
    // The table is asked for on every call and no pointer to it is kept. The caller must have
    // checked n with ButtonArg, because it is added to the row unchecked.
    BUTTON_ENTRY* rows = g_CmdButtonLinks.gameButtons ? g_CmdButtonLinks.gameButtons() : nullptr;
    return rows ? rows + SCRIPT_BUTTON_ROW_FIRST + n : nullptr;
}

bool ButtonArg(S* s, T* t, const char* cmd, uint32_t v)
{
    if (v >= static_cast<uint32_t>(SCRIPT_BUTTON_COUNT)) return BadArg(s, t, cmd, "bad button");
    return true;
}

int Cmd_btnMode(S* s, T* t)
{
    uint32_t a[2];
    if (!Pop(s, t, a, 2)) return SCRIPT_STOP;
    // A missing game mode is only traced; the script continues, as it does in btnDefine.
    if (g_CmdButtonLinks.setButtonMode) g_CmdButtonLinks.setButtonMode(I(a[0]), a[1]);
    else Debug_Printf("[error] btnMode: no game mode.\n");
    return SCRIPT_OK;
}

int Cmd_btnDefine(S* s, T* t)
{
    uint32_t a[6];
    if (!Pop(s, t, a, 6) || !ButtonArg(s, t, "btnDefine", a[0])) return SCRIPT_STOP;
    const int32_t n = I(a[0]);
    const uint32_t kind = a[1];
    // The rectangle must fit the 16-bit fields of the record. Layer numbers are compared unsigned,
    // which refuses negative ones. Kinds other than these two have no values to check and leave
    // the button disabled.
    if (kind == SCRIPT_BUTTON_RECT) {
        for (int i = 2; i < 6; ++i)
            if (I(a[i]) < -32768 || I(a[i]) > 32767)
                return BadArg(s, t, "btnDefine", "value outside 16 bits"), SCRIPT_STOP;
    } else if (kind == SCRIPT_BUTTON_LAYER && a[2] >= static_cast<uint32_t>(LAYER_SCRIPT_COUNT)) {
        return BadArg(s, t, "btnDefine", "bad layer number"), SCRIPT_STOP;
    }
    SCRIPT_BUTTON& b = g_GameData.scriptButtons[n];
    // This also wipes the actions and labels of the button, so a script has to call btnDefine
    // before btnAction.
    std::memset(&b, 0, sizeof b);
    b.kind = static_cast<uint8_t>(kind);
    if (kind == SCRIPT_BUTTON_RECT) {
        b.x = static_cast<int16_t>(I(a[2]));
        b.y = static_cast<int16_t>(I(a[3]));
        b.w = static_cast<int16_t>(I(a[4]));
        b.h = static_cast<int16_t>(I(a[5]));
    } else if (kind == SCRIPT_BUTTON_LAYER) {
        b.layer = a[2];
        b.pixelTest = a[3];
    }
    // The definition in the game data is complete by now and stays even when there is no live
    // table to copy it to.
    BUTTON_ENTRY* row = ButtonRow(n);
    if (!row) {
        Debug_Printf("[error] btnDefine: no game mode.\n");
        return SCRIPT_OK;
    }
    // Only a rectangle button gives its row a position here; for a layer button the row keeps its
    // old rectangle and just becomes enabled.
    if (kind == SCRIPT_BUTTON_RECT) {
        row->x = b.x;
        row->y = b.y;
        row->w = b.w;
        row->h = b.h;
    }
    row->enabled = kind == SCRIPT_BUTTON_RECT || kind == SCRIPT_BUTTON_LAYER ? 1 : 0;
    return SCRIPT_OK;
}

int Cmd_btnAction(S* s, T* t)
{
    uint32_t a[4];
    if (!Pop(s, t, a, 4) || !ButtonArg(s, t, "btnAction", a[0])) return SCRIPT_STOP;
    if (a[1] > 2) return BadArg(s, t, "btnAction", "bad event"), SCRIPT_STOP;
    // The event number 0 to 2 selects one of three action and label pairs. The other two keep
    // their values, so a button is set up with one call per event.
    SCRIPT_BUTTON& b = g_GameData.scriptButtons[a[0]];
    b.action[a[1]] = static_cast<uint8_t>(a[2]);
    b.label[a[1]] = a[3];
    return SCRIPT_OK;
}

int Cmd_btnGetHit(S* s, T* t)
{
    const int32_t row = g_ButtonSet.GetCurrent();
    // The script gets the table row and not the button number: button 0 is reported as 13. Rows
    // outside the script's range, such as the game's own buttons, are reported as -1.
    const bool button = row >= SCRIPT_BUTTON_ROW_FIRST && row < SCRIPT_BUTTON_ROW_FIRST + SCRIPT_BUTTON_COUNT;
    const uint32_t v = button ? static_cast<uint32_t>(row) : static_cast<uint32_t>(-1);
    return s->PushValues(t, &v, 1) == 0 ? SCRIPT_OK : SCRIPT_STOP;
}

// --- commands without an effect --------------------------------------------------------------

int Cmd_Stub176(S* s, T* t)
{
    uint32_t a[4];
    const char* text;
    // The arguments are popped and the string offset checked even though nothing is done with
    // them, since they must leave the stack. A last argument of 0 to 3 yields the task; a larger
    // one stops it.
    if (!Pop(s, t, a, 4) || !StringArg(s, t, "stub176", a[1], &text)) return SCRIPT_STOP;
    return a[3] <= 3 ? SCRIPT_YIELD : SCRIPT_STOP;
}

int Cmd_Stub1(S* s, T* t)
{
    uint32_t a[1];
    return Pop(s, t, a, 1) ? SCRIPT_OK : SCRIPT_STOP;
}

int Cmd_Stub3(S* s, T* t)
{
    uint32_t a[3];
    return Pop(s, t, a, 3) ? SCRIPT_OK : SCRIPT_STOP;
}

int Cmd_Stub181(S* s, T* t)
{
    uint32_t a[3];
    const char* text;
    if (!Pop(s, t, a, 3) || !StringArg(s, t, "stub181", a[1], &text)) return SCRIPT_STOP;
    return SCRIPT_OK;
}

int Cmd_Stub6(S* s, T* t)
{
    uint32_t a[6];
    if (!Pop(s, t, a, 6)) return SCRIPT_STOP;
    const int32_t b = I(a[1]);
    // The second argument is still checked: -2 and 0 to 2 are accepted, while -1 stops the run,
    // unlike in gScale.
    return (b == -2 || (b >= 0 && b <= 2)) ? SCRIPT_OK : SCRIPT_STOP;
}

int Cmd_Stub5(S* s, T* t)
{
    uint32_t a[5];
    return Pop(s, t, a, 5) ? SCRIPT_OK : SCRIPT_STOP;
}

}  // namespace

// The handlers have internal linkage, so they can only be registered from within this file. A new
// handler has no effect until the SCRIPT_LAYER_COMMANDS list names it.
void Cmd_RegisterLayerCommands(CSCRIPT* script) { SCRIPT_LAYER_COMMANDS(SCRIPT_REGISTER_COMMAND) }
