// The program's pseudo-random generator: one state per thread, the runtime library's linear
// congruential rule (state x 214013 + 2531011 mod 2^32, value = bits 16 to 30 of the state).
// The renderer seeds it from the millisecond clock; the script's random instruction, the
// particles, the pixel noise and the screens' random voices draw from it.
#pragma once
#include <cstdint>

void G2D_SeedRandom(uint32_t seed);
// The next number, 0 to 32767.
int G2D_Random();
