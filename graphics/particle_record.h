// The saved state of a particle emitter: the 9432-byte PARTICLE_SET (start parameters, the
// five step records, target, sheet, operation and the 256 sprites) that the game data stores
// unchanged, with its constants. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/step_record.h"

enum : int32_t {
    PARTICLE_MAX = 256,
    PARTICLE_EMITTER_COUNT = 4,
    PARTICLE_DEPTH_RANGE = 4096,  // depths 0 to 4095 are drawn
};

// The five animated parameters of an emitter.
enum PARTICLE_STEP : int32_t {
    PARTICLE_STEP_COUNT_LIVE = 0,  // number of live particles, 0 to 256
    PARTICLE_STEP_SPEED = 1,       // speed factor of ageing
    PARTICLE_STEP_LIFE = 2,        // life time in frames, also the range of the start delay
    PARTICLE_STEP_DRIFT = 3,       // drift range of relative targets; its sign sets the sway direction
    PARTICLE_STEP_SWAY = 4,        // sway amplitude in pixels
    PARTICLE_STEP_NUM = 5,
};

enum PARTICLE_STATE : uint32_t {
    PARTICLE_FREE = 0,
    PARTICLE_WAITING = 1,
    PARTICLE_ALIVE = 2,
};

#pragma pack(push, 1)
// The fifteen words that start an emitter; also the head of its PARTICLE_SET.
struct PARTICLE_PARAMS {
    int32_t cellWidth;  // one sprite's cell in the sheet
    int32_t cellHeight;
    int32_t framesPerRow;  // columns of the sheet
    int32_t frameRows;
    int32_t frameTime;       // frames a row is shown
    int32_t relativeTarget;  // 1: target x = start x plus a random part of the drift range
    int32_t spawnX, spawnY, spawnW, spawnH;
    int32_t targetX, targetY, targetW, targetH;
    int32_t fadeMode;  // 1: fades out over the life
};

// One sprite (36 bytes).
struct PARTICLE {
    uint32_t state;          // PARTICLE_STATE
    int16_t x, y, depth;     // start
    int16_t dx, dy, ddepth;  // movement over the whole life
    float delay;             // frames before it is shown
    float age;               // waiting time, then life time
    float phase;             // sway phase in degrees
    uint16_t column, row;    // animation frame in the sheet
    float frameTimer;
};

// Everything of one emitter (9432 bytes, stored unchanged in save files).
struct PARTICLE_SET {
    PARTICLE_PARAMS params;
    STEP_DATA steps[PARTICLE_STEP_NUM];
    uint32_t target;  // surface drawn on
    uint32_t sheet;   // surface the cells are cut from
    uint16_t drawCellWidth, drawCellHeight;
    uint32_t op;  // pixel operation (G2D_OP)
    PARTICLE particles[PARTICLE_MAX];
};
#pragma pack(pop)

static_assert(sizeof(PARTICLE_PARAMS) == 60, "PARTICLE_PARAMS layout");
static_assert(sizeof(PARTICLE) == 36, "PARTICLE layout");
static_assert(offsetof(PARTICLE, x) == 4, "PARTICLE layout");
static_assert(offsetof(PARTICLE, dx) == 10, "PARTICLE layout");
static_assert(offsetof(PARTICLE, delay) == 16, "PARTICLE layout");
static_assert(offsetof(PARTICLE, age) == 20, "PARTICLE layout");
static_assert(offsetof(PARTICLE, phase) == 24, "PARTICLE layout");
static_assert(offsetof(PARTICLE, column) == 28, "PARTICLE layout");
static_assert(offsetof(PARTICLE, frameTimer) == 32, "PARTICLE layout");
static_assert(offsetof(PARTICLE_SET, params) == 0, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, params.relativeTarget) == 20, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, params.spawnX) == 24, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, params.targetX) == 40, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, params.fadeMode) == 56, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, steps) == 60, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, target) == 200, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, sheet) == 204, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, drawCellWidth) == 208, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, drawCellHeight) == 210, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, op) == 212, "PARTICLE_SET layout");
static_assert(offsetof(PARTICLE_SET, particles) == 216, "PARTICLE_SET layout");
static_assert(sizeof(PARTICLE_SET) == 9432, "PARTICLE_SET is stored in save files");
