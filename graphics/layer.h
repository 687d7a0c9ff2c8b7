// Script layers: one picture each (surface 300 + n), placed on a target surface with a pixel
// operation, inside a clip rectangle, with 17 animated values whose step records live inside the
// layer's saveable state. The state is a fixed 1104-byte record stored unchanged in the game
// data, so running animations survive a save and a load.
//
// Pure code: no Windows header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/step.h"
#include "graphics/layer_record.h"

class CG2D;

enum LAYER_TYPE : int32_t {
    LAYER_TYPE_SCENE = 1,
    LAYER_TYPE_WINDOW = 2,
};

// Bits of CG2DL::SetLayerType.
enum LAYER_TYPE_BITS : uint32_t {
    LAYER_BITS_SCENE = 0x01,
    LAYER_BITS_WINDOW = 0x02,
    LAYER_BITS_FOLLOW_SCREEN = 0x10,
    LAYER_BITS_OPT = 0x20,
};

// The screen transform handed to a layer draw (not read by it).
struct SCREEN_SRT {
    float scaleX, scaleY, rotation, centerX, centerY;
};

class CG2DL {
public:
    CG2DL();
    ~CG2DL() = default;
    CG2DL(const CG2DL&) = delete;
    CG2DL& operator=(const CG2DL&) = delete;

    void Reset();
    void Bind(int32_t group, int32_t surface);
    void Setup(int32_t group, int32_t surface, const char* name, int32_t fid, int32_t raw, int32_t keepSrt, int32_t w,
               int32_t h, int32_t bitsPerPixel, int32_t screenW, int32_t screenH);
    void Destroy();

    int IsLoaded() const { return state.name[0] != '\0' ? 1 : 0; }
    int IsEmpty() const { return state.surface == -1 ? 1 : 0; }
    int32_t GetFID() const { return state.fid; }
    void SetVisible(int on);
    uint16_t GetFlags() const { return state.flags; }
    int32_t GetType() const { return (state.flags & LAYER_FLAG_TYPE2) ? LAYER_TYPE_WINDOW : LAYER_TYPE_SCENE; }
    void SetLayerType(uint32_t bits);
    void SetTarget(int32_t surface) { state.target = static_cast<int16_t>(surface); }
    int32_t GetSurface() const { return state.surface; }
    int GetPos(int32_t* x, int32_t* y);
    int32_t GetPriority() const { return IsEmpty() ? 32767 : state.priority; }
    void GetSrcRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    void SetSrcRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void SetBlend(uint32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3);
    uint32_t GetBlendMode() const { return state.op; }
    void SetBlendMode(uint32_t op);
    void SetBlendParam(int32_t index, int32_t from, int32_t to, uint32_t frames, uint8_t curve);
    void SetClip(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t frames, uint8_t curve);
    void FinishStep(int32_t i);
    void PauseStep(int32_t i, int on);
    int32_t GetStep(int32_t i);
    int32_t GetStepEnd(int32_t i) const;
    void SetScale(int32_t index, int32_t from, int32_t to, uint32_t frames, uint8_t curve);
    void SetRotation(int32_t index, int32_t from, int32_t to, uint32_t frames, uint8_t curve);
    void MovePos(int32_t x, int32_t y, uint32_t frames, uint8_t curve);
    void SetAlpha(int32_t from, int32_t to, uint32_t frames, uint8_t curve);
    void GetScaleCenter(int32_t* x, int32_t* y) const;
    void SetScaleCenter(int32_t x, int32_t y);
    void GetRotCenter(int32_t* x, int32_t* y) const;
    void SetRotCenter(int32_t x, int32_t y);
    int FrameMove(float frames);
    int Draw(int32_t targetOverride, const SCREEN_SRT* transform, int32_t dx, int32_t dy);

    // The composite count as far as the list holds entries (0 to 16, also for a damaged state).
    int32_t GetCompositeCount() const;
    int32_t CountSelfComposites() const;
    // Appends an entry; 1 (nothing stored) when the list is full.
    int AddComposite(const COMPOSITE_ENTRY& entry);
    void ApplyComposite(int32_t unused, int32_t sourceSurface, int32_t i);

    void GetAnim(LAYER_ANIM* out) const;
    // Stores the animation; an active one with no cells is refused (1).
    int SetAnim(const LAYER_ANIM& in);

    LAYER_STATE* GetState() { return &state; }
    void SaveState(LAYER_STATE* out) const;
    void LoadState(const LAYER_STATE* in);
    int GetRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    int HitTest(int32_t x, int32_t y, int32_t value);

    CSTEP& Step(int32_t i) { return steps[i]; }

private:
    static bool ValidStep(int32_t i) { return i >= 0 && i < LSTEP_COUNT; }
    void Now(int32_t i, int32_t value) { steps[i].Set(value, value, 0, STEP_LINEAR, 0); }

    CSTEP steps[LSTEP_COUNT];
    LAYER_STATE state;
};

// Burns a picture into a layer picture (see CG2DL::ApplyComposite).
void G2DL_Composite(int32_t dst, int32_t src, int32_t x, int32_t y, int32_t unused0, int32_t unused1, int32_t w,
                    int32_t h, uint32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3);

// The renderer that layers, the picture loader and the effects draw with: the one set here (by
// tools and tests), else the front's renderer; null while neither exists, when nothing is drawn.
void Layer_SetRenderer(CG2D* g2d);
CG2D* Layer_GetRenderer();

// The 66 layer objects; null until Layers_Create. Layers_Destroy is safe to run twice.
extern CG2DL* g_Layers[LAYER_COUNT];
int Layers_Create();
void Layers_Destroy();
