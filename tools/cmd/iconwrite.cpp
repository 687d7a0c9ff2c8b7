// Writes the game program's icon and cursor resources, drawn here since no original pictures
// exist: a 32x32 icon (a dark tile with a light ring) and a 32x32 arrow cursor.
//   iconwrite OUT.ico OUT.cur
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/lib/ico_writer.h"

namespace {

const int kSize = 32;

std::vector<uint32_t> IconPixels()
{
    std::vector<uint32_t> p(kSize * kSize);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            int dx = 2 * x - 31, dy = 2 * y - 31;
            int d2 = dx * dx + dy * dy;
            uint32_t c = 0xFF202840;                             // tile
            if (d2 >= 18 * 18 && d2 <= 24 * 24) c = 0xFFE8D8A0;  // ring
            if (d2 <= 8 * 8) c = 0xFFC04050;                     // centre
            p[y * kSize + x] = c;
        }
    return p;
}

std::vector<uint32_t> CursorPixels()
{
    std::vector<uint32_t> p(kSize * kSize, 0);
    // An arrow with its tip at (0, 0): the wedge x <= y / 2 above row 20, with an outline.
    for (int y = 0; y < 22; y++)
        for (int x = 0; x <= y / 2 + 1 && x < kSize; x++) {
            bool edge = x == 0 || x >= y / 2 || y == 21;
            p[y * kSize + x] = edge ? 0xFF000000 : 0xFFFFFFFF;
        }
    return p;
}

bool Save(const char* path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) return false;
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (fclose(f) == 0) && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: iconwrite OUT.ico OUT.cur\n");
        return 2;
    }
    ICO_IMAGE icon;
    icon.bmp = Ico_Bmp32(IconPixels(), kSize, kSize);
    ICO_IMAGE cursor;
    cursor.bmp = Ico_Bmp32(CursorPixels(), kSize, kSize);
    cursor.hotX = 0;
    cursor.hotY = 0;
    if (!Save(argv[1], Ico_Write(ICO_KIND_ICON, {icon})) || !Save(argv[2], Ico_Write(ICO_KIND_CURSOR, {cursor}))) {
        fprintf(stderr, "iconwrite: cannot write the files\n");
        return 1;
    }
    return 0;
}
