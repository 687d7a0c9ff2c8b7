// The saved records of the 16 script timers: each a base in milliseconds and the clock reading
// when it last started counting, kept in the game data. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct SCRIPT_TIMER {
    uint32_t base;   // milliseconds counted before the start reading
    uint32_t start;  // the millisecond clock when the timer last started counting
};
#pragma pack(pop)
static_assert(sizeof(SCRIPT_TIMER) == 8 && offsetof(SCRIPT_TIMER, start) == 4, "SCRIPT_TIMER is 8 bytes");

enum : int32_t { SCRIPT_TIMER_COUNT = 16 };
