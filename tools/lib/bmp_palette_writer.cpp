/*
 * Builds palette BMP files in memory from indexes held top row first. BmpPalette_Write checks the
 * picture, encodes the rows in stored order, either as packed pixels or through
 * BmpPalette_EncodeRleRow, and then puts the headers and palette in front. The rows come first
 * because the header of a compressed picture holds their size. A refused picture gives an empty
 * vector.
 */
#include "tools/lib/bmp_palette_writer.h"

#include <cstddef>

#include "platform/util/bytes.h"

// Works greedily from left to right, with counts in pixels for both depths. In 8 bits the row 5 5
// 5 7 8 9 becomes 3 5 (a run), then 0 3 7 8 9 0 (three literals and a padding byte).
std::vector<uint8_t> BmpPalette_EncodeRleRow(const uint8_t* row, int width, bool fourBits)
{
    std::vector<uint8_t> out;
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(run));
            uint8_t v = row[x];
            // An RLE4 run alternates between the two halves of its byte, so both hold the value: 5
            // becomes 0x55.
            out.push_back(fourBits ? static_cast<uint8_t>((v & 15) << 4 | (v & 15)) : v);
            x += run;
            continue;
        }
        // Literals up to the next pair of equal values.
        int lit = 1;
        while (x + lit < width && lit < 255 && !(x + lit + 1 < width && row[x + lit] == row[x + lit + 1])) ++lit;
        // After a 0 byte, the values 0, 1 and 2 mean end of line, end of bitmap and a position
        // change, so one or two literals must be written as runs of length 1.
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
            // A literal block must fill whole 16-bit words: five 4-bit pixels take 3 bytes and get
            // one more.
            if (bytes & 1) out.push_back(0);
        }
        x += lit;
    }
    return out;
}

std::vector<uint8_t> BmpPalette_Write(const BMP_PALETTE_PICTURE& p)
{
    const uint32_t bpp = p.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8) return {};
    if (p.compression == 1 && bpp != 8) return {};
    if (p.compression == 2 && bpp != 4) return {};
    if (p.compression > 2) return {};
    if (p.width < 1 || p.height < 1) return {};
    if (p.indexes.size() != static_cast<size_t>(p.width) * p.height) return {};
    if (p.palette.empty() || p.palette.size() > (1u << bpp)) return {};

    const size_t w = p.width, h = p.height;
    // Uncompressed rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, which gives 8
    // bytes.
    const size_t stride = (w * bpp + 31) / 32 * 4;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < h; ++i) {
        // Stored order: bottom row first unless top-down.
        size_t src = p.topDown ? i : h - 1 - i;
        const uint8_t* row = p.indexes.data() + src * w;
        if (p.compression == 0) {
            std::vector<uint8_t> r(stride, 0);
            // The leftmost pixel goes into the highest bits: at 4 bits pixel 0 takes the upper
            // half of byte 0, at 1 bit it takes bit 7.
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
            data.push_back(0);  // end of line
        }
    }
    if (p.compression != 0) {
        data.push_back(0);
        data.push_back(1);  // end of bitmap
    }

    const uint32_t palBytes = static_cast<uint32_t>(p.palette.size() * 4);
    // The file header takes 14 bytes and the info header 40; with 16 colours the pixels start at
    // 54 + 64 = 118.
    const uint32_t bitsAt = 54 + palBytes;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    Bytes_AppendU32(o, 0);  // file size, set below
    Bytes_AppendU32(o, 0);
    Bytes_AppendU32(o, bitsAt);
    Bytes_AppendU32(o, 40);
    Bytes_AppendU32(o, static_cast<uint32_t>(p.width));
    Bytes_AppendU32(o, static_cast<uint32_t>(p.topDown ? -p.height : p.height));
    Bytes_AppendU16(o, 1);
    Bytes_AppendU16(o, bpp);
    Bytes_AppendU32(o, p.compression);
    Bytes_AppendU32(o, p.compression ? static_cast<uint32_t>(data.size()) : 0);
    Bytes_AppendU32(o, 2835);
    Bytes_AppendU32(o, 2835);
    Bytes_AppendU32(o, static_cast<uint32_t>(p.palette.size()));
    Bytes_AppendU32(o, 0);
    // The mask clears the reserved fourth byte of each palette entry.
    for (uint32_t c : p.palette) Bytes_AppendU32(o, c & 0xFFFFFF);
    o.insert(o.end(), data.begin(), data.end());
    // The size field at offset 2 can only be filled in once everything has been appended.
    Bytes_PutU32(&o[2], static_cast<uint32_t>(o.size()));
    return o;
}
