/*
 * Steps a state kept per thread; an unseeded thread starts from 1 and first returns 41.
 */
#include "graphics/random.h"

namespace {
thread_local uint32_t t_randomState = 1;
}

void G2D_SeedRandom(uint32_t seed) { t_randomState = seed; }

int G2D_Random()
{
    t_randomState = t_randomState * 214013u + 2531011u;
    return static_cast<int>((t_randomState >> 16) & 0x7FFF);
}
