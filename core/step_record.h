// The saved record of one value animation: a 28-byte STEP_DATA with its unit, flag and curve
// constants. The record lives inside saved blocks (game data, layer states, sound channels,
// particle sets) and is stored as it is, so its layout is fixed. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

enum STEP_UNIT : uint8_t {
    STEP_UNIT_FRAMES = 0,  // elapsed grows by the frame count the caller passes
    STEP_UNIT_MS = 1,      // elapsed is the time since startTimeMs
};

enum STEP_FLAG : uint16_t {
    STEP_FINISHED = 0x1,
    STEP_PAUSED = 0x2,
};

enum STEP_CURVE : uint8_t {
    STEP_LINEAR = 0,
    STEP_SINE_OUT = 1,
    STEP_SINE_IN = 2,
    STEP_QUAD_OUT = 3,
    STEP_SMOOTH = 4,
    STEP_SMOOTHER = 5,
};

#pragma pack(push, 1)
struct STEP_DATA {
    float start;           // value at elapsed 0
    float delta;           // end value minus start
    uint32_t duration;     // in the record's unit; 0 only in a record never set
    uint32_t startTimeMs;  // clock at the start (milliseconds unit only)
    uint8_t curve;         // STEP_CURVE
    uint8_t unit;          // STEP_UNIT
    uint16_t flags;        // STEP_FLAG bits
    float elapsed;         // time run so far, clamped to duration
    float easedFraction;   // curve value of the last evaluation
};
#pragma pack(pop)

static_assert(sizeof(STEP_DATA) == 28, "STEP_DATA is stored in save files");
static_assert(offsetof(STEP_DATA, start) == 0, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, delta) == 4, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, duration) == 8, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, startTimeMs) == 12, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, curve) == 16, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, unit) == 17, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, flags) == 18, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, elapsed) == 20, "STEP_DATA layout");
static_assert(offsetof(STEP_DATA, easedFraction) == 24, "STEP_DATA layout");
static_assert(sizeof(float) == 4, "STEP_DATA holds 32-bit floats");
