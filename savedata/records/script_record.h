// The script machine's saved state: the 18308-byte SCRIPT_SAVE_BLOCK that the game data keeps
// at offset 308 (the main task's slot, then each task's script name and its running state),
// little-endian. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

enum SCRIPT_RECORD_LIMITS : int {
    SCRIPT_TASK_MAX = 64,
    SCRIPT_STACK_MAX = 32,
    SCRIPT_REG_COUNT = 16,
};

struct SCRIPT_TASK_NAME {
    char name[64];   // "" when the slot is free
    uint16_t index;  // archive entry; 0xFFFF: a loose file, or a free slot
};
static_assert(sizeof(SCRIPT_TASK_NAME) == 66, "SCRIPT_TASK_NAME is 66 bytes");

// The part of a task that a saved game keeps.
struct SCRIPT_TASK_IMAGE {
    uint16_t flags;
    uint16_t tid;
    int16_t parentSlot;
    uint16_t parentTid;
    float wait;
    uint32_t size;
    int32_t pc;
    uint32_t stack[SCRIPT_STACK_MAX];
    int32_t sp;
    uint32_t regs[SCRIPT_REG_COUNT];
    uint32_t codeLength;
};
static_assert(sizeof(SCRIPT_TASK_IMAGE) == 220, "task image is 220 bytes");
static_assert(offsetof(SCRIPT_TASK_IMAGE, wait) == 8 && offsetof(SCRIPT_TASK_IMAGE, size) == 12 &&
                  offsetof(SCRIPT_TASK_IMAGE, pc) == 16 && offsetof(SCRIPT_TASK_IMAGE, stack) == 20 &&
                  offsetof(SCRIPT_TASK_IMAGE, sp) == 148 && offsetof(SCRIPT_TASK_IMAGE, regs) == 152 &&
                  offsetof(SCRIPT_TASK_IMAGE, codeLength) == 216,
              "task image layout");

// The machine's saved state, kept in the game data record at offset 308 (little-endian).
struct SCRIPT_SAVE_BLOCK {
    int32_t mainSlot;
    SCRIPT_TASK_NAME names[SCRIPT_TASK_MAX];
    SCRIPT_TASK_IMAGE images[SCRIPT_TASK_MAX];
};
static_assert(sizeof(SCRIPT_SAVE_BLOCK) == 18308, "SCRIPT_SAVE_BLOCK is 18308 bytes");
static_assert(offsetof(SCRIPT_SAVE_BLOCK, names) == 4 && offsetof(SCRIPT_SAVE_BLOCK, images) == 4228,
              "SCRIPT_SAVE_BLOCK layout");
