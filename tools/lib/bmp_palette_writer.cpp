#include "tools/lib/bmp_palette_writer.h"

#include <cstddef>

namespace {

void Put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    Put16(o, v);
    Put16(o, v >> 16);
}
void Set32(std::vector<uint8_t>& o, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) o[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> BmpPalette_EncodeRleRow(const uint8_t* row, int width, bool fourBits) {
    std::vector<uint8_t> out;
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(run));
            uint8_t v = row[x];
            out.push_back(fourBits ? static_cast<uint8_t>((v & 15) << 4 | (v & 15)) : v);
            x += run;
            continue;
        }
        // Literals up to the next pair of equal values.
        int lit = 1;
        while (x + lit < width && lit < 255 &&
               !(x + lit + 1 < width && row[x + lit] == row[x + lit + 1]))
            ++lit;
        if (lit < 3) {
            for (int i = 0; i < lit; ++i) {
                uint8_t v = row[x + i];
                out.push_back(1);
                out.push_back(fourBits ? static_cast<uint8_t>((v & 15) << 4) : v);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(lit));
            size_t bytes = 0;
            if (fourBits) {
                for (int i = 0; i < lit; i += 2) {
                    uint8_t hi = row[x + i] & 15;
                    uint8_t lo = i + 1 < lit ? row[x + i + 1] & 15 : 0;
                    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
                    ++bytes;
                }
            } else {
                for (int i = 0; i < lit; ++i) out.push_back(row[x + i]);
                bytes = lit;
            }
            if (bytes & 1) out.push_back(0);
        }
        x += lit;
    }
    return out;
}

std::vector<uint8_t> BmpPalette_Write(const BMP_PALETTE_PICTURE& p) {
    const uint32_t bpp = p.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8) return {};
    if (p.compression == 1 && bpp != 8) return {};
    if (p.compression == 2 && bpp != 4) return {};
    if (p.compression > 2) return {};
    if (p.width < 1 || p.height < 1) return {};
    if (p.indexes.size() != static_cast<size_t>(p.width) * p.height) return {};
    if (p.palette.empty() || p.palette.size() > (1u << bpp)) return {};

    const size_t w = p.width, h = p.height;
    const size_t stride = (w * bpp + 31) / 32 * 4;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < h; ++i) {
        // Stored order: bottom row first unless top-down.
        size_t src = p.topDown ? i : h - 1 - i;
        const uint8_t* row = p.indexes.data() + src * w;
        if (p.compression == 0) {
            std::vector<uint8_t> r(stride, 0);
            for (size_t x = 0; x < w; ++x) {
                uint8_t v = row[x];
                if (bpp == 8) r[x] = v;
                else if (bpp == 4) r[x / 2] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
                else r[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7)));
            }
            data.insert(data.end(), r.begin(), r.end());
        } else {
            std::vector<uint8_t> r = BmpPalette_EncodeRleRow(row, p.width, p.compression == 2);
            data.insert(data.end(), r.begin(), r.end());
            data.push_back(0);
            data.push_back(0);   // end of line
        }
    }
    if (p.compression != 0) {
        data.push_back(0);
        data.push_back(1);   // end of bitmap
    }

    const uint32_t palBytes = static_cast<uint32_t>(p.palette.size() * 4);
    const uint32_t bitsAt = 54 + palBytes;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    Put32(o, 0);   // file size, set below
    Put32(o, 0);
    Put32(o, bitsAt);
    Put32(o, 40);
    Put32(o, static_cast<uint32_t>(p.width));
    Put32(o, static_cast<uint32_t>(p.topDown ? -p.height : p.height));
    Put16(o, 1);
    Put16(o, bpp);
    Put32(o, p.compression);
    Put32(o, p.compression ? static_cast<uint32_t>(data.size()) : 0);
    Put32(o, 2835);
    Put32(o, 2835);
    Put32(o, static_cast<uint32_t>(p.palette.size()));
    Put32(o, 0);
    for (uint32_t c : p.palette) Put32(o, c & 0xFFFFFF);
    o.insert(o.end(), data.begin(), data.end());
    Set32(o, 2, static_cast<uint32_t>(o.size()));
    return o;
}
