// Writes the install tool's icon, drawn here since no original picture exists: a 32x32 tile
// with a box and a downward arrow.
//   trevixicon OUT.ico
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/lib/ico_writer.h"

namespace {

const int kSize = 32;

std::vector<uint32_t> Pixels()
{
    std::vector<uint32_t> p(kSize * kSize, 0xFF1C3A5C);  // tile
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            uint32_t& c = p[size_t(y * kSize + x)];
            if (y >= 20 && y <= 27 && x >= 5 && x <= 26)
                c = (y == 20 || y == 27 || x == 5 || x == 26) ? 0xFFF0F0F0 : 0xFF8090A0;  // box
            int dx = x - 16 < 0 ? 16 - x : x - 16;
            if (y >= 4 && y <= 11 && dx <= 2) c = 0xFFF0C040;        // arrow shaft
            if (y >= 12 && y <= 17 && dx <= 17 - y) c = 0xFFF0C040;  // arrow head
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
    image.bmp = Ico_Bmp32(Pixels(), kSize, kSize);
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
