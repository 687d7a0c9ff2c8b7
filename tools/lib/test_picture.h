// Pictures like the game's for the renderer's benchmarks and tests: opaque areas, clear areas
// and soft areas between them, or alpha at random everywhere. 0xAARRGGBB, rows top to bottom,
// the same pixels for the same arguments.
#pragma once
#include <cstdint>
#include <vector>

enum TEST_PICTURE_KIND : int32_t {
    // Diagonal bands 40 pixels wide: clear, opaque, opaque, soft (alpha rising along x); the
    // colours at random.
    TEST_PICTURE_BANDS = 0,
    // Every pixel's colour and alpha at random.
    TEST_PICTURE_RANDOM_ALPHA = 1,
    // A standing figure: clear around an opaque body with a soft edge about four pixels wide,
    // and a half-clear veil across its middle; the colours vary smoothly.
    TEST_PICTURE_FIGURE = 2,
};

// Fills w x h pixels (row pitch w). Nothing for a null pointer or a size below 1.
void TestPicture_Fill(uint32_t* pixels, int32_t w, int32_t h, TEST_PICTURE_KIND kind, uint32_t seed);
std::vector<uint32_t> TestPicture_Make(int32_t w, int32_t h, TEST_PICTURE_KIND kind, uint32_t seed);
