// Writer of palette BMP files (1, 4 or 8 bits per pixel, uncompressed, RLE8 or RLE4), the
// pictures that the engine's own BMP writer does not make. For tests and content tools.
#pragma once
#include <cstdint>
#include <vector>

struct BMP_PALETTE_PICTURE {
    int width = 0;
    int height = 0;
    uint32_t bitsPerPixel = 8;      // 1, 4 or 8
    uint32_t compression = 0;       // 0 none, 1 RLE8 (8 bits), 2 RLE4 (4 bits)
    bool topDown = false;           // negative height, rows stored top first
    std::vector<uint32_t> palette;  // 0x00RRGGBB; written as biClrUsed entries
    std::vector<uint8_t> indexes;   // width x height, top row first
};

// The whole file image; empty when the picture cannot be written as asked.
std::vector<uint8_t> BmpPalette_Write(const BMP_PALETTE_PICTURE& picture);

// RLE-encodes one row of indexes (RLE8 when fourBits is false, else RLE4) without its
// end-of-line escape.
std::vector<uint8_t> BmpPalette_EncodeRleRow(const uint8_t* row, int width, bool fourBits);
