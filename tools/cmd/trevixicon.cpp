// Writes the install tool's icon, drawn here since no original picture exists: a 32x32 tile
// with a box and a downward arrow.
//   trevixicon OUT.ico
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/lib/ico_writer.h"

namespace {

const int kSize = 32;

void Put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}

// A 32-bit bottom-up BMP file from ARGB pixels given top row first.
std::vector<uint8_t> Bmp32(const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> o;
    const uint32_t pixels = kSize * kSize * 4;
    o.push_back('B');
    o.push_back('M');
    Put32(o, 54 + pixels);
    Put32(o, 0);
    Put32(o, 54);
    Put32(o, 40);
    Put32(o, kSize);
    Put32(o, kSize);
    Put16(o, 1);
    Put16(o, 32);
    Put32(o, 0);
    Put32(o, pixels);
    Put32(o, 2835);
    Put32(o, 2835);
    Put32(o, 0);
    Put32(o, 0);
    for (int y = kSize - 1; y >= 0; y--)
        for (int x = 0; x < kSize; x++)
            Put32(o, argb[size_t(y * kSize + x)]);
    return o;
}

std::vector<uint32_t> Pixels()
{
    std::vector<uint32_t> p(kSize * kSize, 0xFF1C3A5C);   // tile
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            uint32_t& c = p[size_t(y * kSize + x)];
            if (y >= 20 && y <= 27 && x >= 5 && x <= 26)
                c = (y == 20 || y == 27 || x == 5 || x == 26) ? 0xFFF0F0F0 : 0xFF8090A0;   // box
            int dx = x - 16 < 0 ? 16 - x : x - 16;
            if (y >= 4 && y <= 11 && dx <= 2)
                c = 0xFFF0C040;   // arrow shaft
            if (y >= 12 && y <= 17 && dx <= 17 - y)
                c = 0xFFF0C040;   // arrow head
        }
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: trevixicon OUT.ico\n");
        return 2;
    }
    ICO_IMAGE image;
    image.bmp = Bmp32(Pixels());
    std::vector<uint8_t> ico = Ico_Write(ICO_KIND_ICON, {image});
    FILE* f = ico.empty() ? nullptr : fopen(argv[1], "wb");
    if (!f) {
        fprintf(stderr, "trevixicon: cannot write %s\n", argv[1]);
        return 1;
    }
    size_t n = fwrite(ico.data(), 1, ico.size(), f);
    if (fclose(f) != 0 || n != ico.size()) {
        fprintf(stderr, "trevixicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
