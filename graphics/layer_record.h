// The saved state of a script layer: the fixed 1104-byte LAYER_STATE (picture, placement,
// blend, the 17 step records of its animated values, composites, cell animation) that the game
// data stores unchanged, with the layer constants it is sized by. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/step_record.h"

enum : int32_t {
    LAYER_COUNT = 66,  // 0..63 script layers, 64 the scratch layer, 65 the spare
    LAYER_SCRIPT_COUNT = 64,
    LAYER_SCRATCH = 64,
    LAYER_COMPOSITE_MAX = 16,
    LAYER_NAME_BYTES = 64,
};

// The animated values of a layer, in the order of their step records.
enum LSTEP : int32_t {
    LSTEP_X = 0,
    LSTEP_Y = 1,
    LSTEP_PARAM0 = 2,
    LSTEP_PARAM1 = 3,
    LSTEP_PARAM2 = 4,
    LSTEP_PARAM3 = 5,
    LSTEP_CLIP_X = 6,
    LSTEP_CLIP_Y = 7,
    LSTEP_CLIP_W = 8,
    LSTEP_CLIP_H = 9,
    LSTEP_SCALE_X = 10,  // scale, rotation and alpha are stored, animated and saved only
    LSTEP_SCALE_Y = 11,
    LSTEP_SCALE_Z = 12,
    LSTEP_ROT_X = 13,
    LSTEP_ROT_Y = 14,
    LSTEP_ROT_Z = 15,
    LSTEP_ALPHA = 16,
    LSTEP_COUNT = 17,
};

enum LAYER_FLAG : uint16_t {
    LAYER_FLAG_VISIBLE = 0x1,
    LAYER_FLAG_TYPE2 = 0x2,          // a window layer
    LAYER_FLAG_FOLLOW_SCREEN = 0x4,  // the draw is handed the current screen transform
    LAYER_FLAG_OPT = 0x8,            // set and saved, never read
};

#pragma pack(push, 1)
// One picture burnt into a layer's picture, kept so that a game load can replay it.
struct COMPOSITE_ENTRY {
    uint16_t srcFid;
    uint16_t srcRaw;
    uint16_t zero;
    uint16_t sameLayer;  // 1 when the source was the layer itself
    int16_t x;
    int16_t y;
    uint32_t op;
    uint32_t p[4];
};

// Cell animation: the picture holds `cells` frames stacked vertically; register r0 of the
// driving script task picks the one shown.
struct LAYER_ANIM {
    uint16_t cells;
    int16_t taskId;  // -1 none
    uint16_t mode;   // 1 = restarted by every message
    uint16_t active;
};

struct LAYER_STATE {
    char name[LAYER_NAME_BYTES];  // archive or loose file name; empty = no picture
    int16_t fid;                  // entry index; -1 for a loose file
    int16_t raw;                  // 1 when the entry was used as stored
    int16_t overlaySurface;       // -1 none
    int16_t overlayX;
    int16_t overlayY;
    uint16_t flags;  // LAYER_FLAG
    int16_t group;
    int16_t priority;
    int16_t target;   // 0 = back buffer
    int16_t surface;  // own surface, -1 = empty layer
    int16_t src[4];   // source rectangle x, y, w, h
    uint32_t op;      // blend operation (G2D_OP, normally with G2D_OP_CLIP)
    STEP_DATA steps[LSTEP_COUNT];
    uint16_t scaleCenter[2];
    uint16_t rotCenter[2];
    int16_t compositeCount;
    uint16_t otherLayerComposite;  // 1 once a composite from another layer was added
    COMPOSITE_ENTRY composites[LAYER_COMPOSITE_MAX];
    LAYER_ANIM anim;
};
#pragma pack(pop)

static_assert(sizeof(COMPOSITE_ENTRY) == 32, "COMPOSITE_ENTRY is stored in save files");
static_assert(offsetof(COMPOSITE_ENTRY, sameLayer) == 6, "COMPOSITE_ENTRY layout");
static_assert(offsetof(COMPOSITE_ENTRY, x) == 8, "COMPOSITE_ENTRY layout");
static_assert(offsetof(COMPOSITE_ENTRY, op) == 12, "COMPOSITE_ENTRY layout");
static_assert(offsetof(COMPOSITE_ENTRY, p) == 16, "COMPOSITE_ENTRY layout");
static_assert(sizeof(LAYER_ANIM) == 8, "LAYER_ANIM is stored in save files");
static_assert(offsetof(LAYER_ANIM, taskId) == 2, "LAYER_ANIM layout");
static_assert(offsetof(LAYER_ANIM, mode) == 4, "LAYER_ANIM layout");
static_assert(offsetof(LAYER_ANIM, active) == 6, "LAYER_ANIM layout");
static_assert(sizeof(LAYER_STATE) == 1104, "LAYER_STATE is stored in save files");
static_assert(offsetof(LAYER_STATE, fid) == 64, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, raw) == 66, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, overlaySurface) == 68, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, overlayX) == 70, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, overlayY) == 72, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, flags) == 74, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, group) == 76, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, priority) == 78, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, target) == 80, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, surface) == 82, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, src) == 84, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, op) == 92, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, steps) == 96, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, scaleCenter) == 572, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, rotCenter) == 576, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, compositeCount) == 580, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, otherLayerComposite) == 582, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, composites) == 584, "LAYER_STATE layout");
static_assert(offsetof(LAYER_STATE, anim) == 1096, "LAYER_STATE layout");
