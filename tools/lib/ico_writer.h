// Writer of ICO and CUR files around BMP file images (as the engine's BMP writer or the
// palette writer make them): each image is stored as its info header with the height doubled,
// its palette, its colour rows and an all-clear AND mask. For tests and for the game's icon and
// cursor.
#pragma once
#include <cstdint>
#include <vector>

struct ICO_IMAGE {
    std::vector<uint8_t> bmp;  // a whole uncompressed, bottom-up BMP file
    uint16_t hotX = 0;         // cursor hot spot (CUR only)
    uint16_t hotY = 0;
};

enum : uint32_t { ICO_KIND_ICON = 1, ICO_KIND_CURSOR = 2 };

// The ICO (kind 1) or CUR (kind 2) file image; empty when an image cannot be wrapped (not a
// BMP, compressed, top-down, or a header shorter than 40 bytes).
std::vector<uint8_t> Ico_Write(uint32_t kind, const std::vector<ICO_IMAGE>& images);

// A 32-bit bottom-up BMP file image of width x height ARGB pixels given top row first, ready to
// be wrapped by Ico_Write.
std::vector<uint8_t> Ico_Bmp32(const std::vector<uint32_t>& argbTopDown, uint32_t width, uint32_t height);
