/*
 * Packs BMP images into an icon or cursor file, and can build a 32-bit BMP from raw pixels to feed
 * it. Each BMP is checked and rewrapped first, since the directory at the front needs every size
 * and offset before any image data is written. Failure is reported as an empty result, and one bad
 * image rejects the whole set.
 */
#include "tools/lib/ico_writer.h"

#include <cstddef>

#include "platform/util/bytes.h"

namespace {

// An image as it goes into the file (header, palette, colour rows, mask), with the values its
// directory entry needs.
struct Piece {
    std::vector<uint8_t> data;
    uint32_t width, height, bpp;
};

bool Wrap(const std::vector<uint8_t>& bmp, Piece* out)
{
    // 54 bytes are the file header (14) and the info header (40), which covers the fixed-offset
    // reads below.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    uint32_t bitsAt = Bytes_GetU32(&bmp[10]);
    uint32_t headerSize = Bytes_GetU32(&bmp[14]);
    int32_t width = static_cast<int32_t>(Bytes_GetU32(&bmp[18]));
    int32_t height = static_cast<int32_t>(Bytes_GetU32(&bmp[22]));
    uint32_t bpp = Bytes_GetU16(&bmp[28]);
    uint32_t compression = Bytes_GetU32(&bmp[30]);
    // A negative height, meaning rows stored top down, is refused here, as are compressed pixels
    // and sides above 256.
    if (headerSize < 40 || 14 + static_cast<uint64_t>(headerSize) > bitsAt || compression != 0 || width < 1 ||
        height < 1 || width > 256 || height > 256)
        return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits and take 16 bytes.
    uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    uint64_t bitsEnd = bitsAt + stride * height;
    if (bitsEnd > bmp.size()) return false;

    std::vector<uint8_t>& d = out->data;
    // The 40-byte info header with the doubled height (colour rows plus AND mask rows).
    d.assign(bmp.begin() + 14, bmp.begin() + 54);
    // A longer source header is cut to its first 40 bytes, so its size field must say 40.
    d[0] = 40;
    d[1] = d[2] = d[3] = 0;
    uint32_t doubled = static_cast<uint32_t>(height) * 2;
    Bytes_PutU32(&d[8], doubled);
    // Palette (whatever lies between the header and the bits) and colour rows.
    d.insert(d.end(), bmp.begin() + 14 + headerSize, bmp.begin() + bitsEnd);
    // One bit per pixel, again padded to 4 bytes: 48 pixels take 8. Zero mask bits leave the
    // colour pixels showing.
    uint64_t maskStride = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    d.insert(d.end(), maskStride * height, 0);
    out->width = static_cast<uint32_t>(width);
    out->height = static_cast<uint32_t>(height);
    out->bpp = bpp;
    return true;
}

}  // namespace

std::vector<uint8_t> Ico_Write(uint32_t kind, const std::vector<ICO_IMAGE>& images)
{
    if ((kind != ICO_KIND_ICON && kind != ICO_KIND_CURSOR) || images.empty() || images.size() > 0xFFFF) return {};
    std::vector<Piece> pieces(images.size());
    for (size_t i = 0; i < images.size(); ++i)
        if (!Wrap(images[i].bmp, &pieces[i])) return {};

    std::vector<uint8_t> o;
    Bytes_AppendU16(o, 0);
    Bytes_AppendU16(o, kind);
    Bytes_AppendU16(o, static_cast<uint32_t>(images.size()));
    // Image data starts after the 6-byte header and the 16-byte entries, at 38 for two images.
    uint32_t at = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        o.push_back(static_cast<uint8_t>(p.width & 0xFF));  // 256 is stored as 0
        o.push_back(static_cast<uint8_t>(p.height & 0xFF));
        // Palette size: 16 for 4 bits; from 8 bits up it is 0, as 256 does not fit a byte.
        o.push_back(static_cast<uint8_t>(p.bpp < 8 ? 1u << p.bpp : 0));
        o.push_back(0);
        // The same two fields hold planes and bit depth for an icon, but the hotspot for a cursor.
        if (kind == ICO_KIND_ICON) {
            Bytes_AppendU16(o, 1);
            Bytes_AppendU16(o, p.bpp);
        } else {
            Bytes_AppendU16(o, images[i].hotX);
            Bytes_AppendU16(o, images[i].hotY);
        }
        Bytes_AppendU32(o, static_cast<uint32_t>(p.data.size()));
        Bytes_AppendU32(o, at);
        at += static_cast<uint32_t>(p.data.size());
    }
    for (const Piece& p : pieces) o.insert(o.end(), p.data.begin(), p.data.end());
    return o;
}

std::vector<uint8_t> Ico_Bmp32(const std::vector<uint32_t>& argbTopDown, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> o;
    // A pixel count that does not match the size gives an empty result, which Ico_Write then
    // rejects.
    if (width == 0 || height == 0 || argbTopDown.size() != size_t(width) * height) return o;
    const uint32_t pixels = width * height * 4;
    o.push_back('B');
    o.push_back('M');
    Bytes_AppendU32(o, 54 + pixels);
    Bytes_AppendU32(o, 0);
    Bytes_AppendU32(o, 54);
    Bytes_AppendU32(o, 40);
    Bytes_AppendU32(o, width);
    Bytes_AppendU32(o, height);
    Bytes_AppendU16(o, 1);
    Bytes_AppendU16(o, 32);
    Bytes_AppendU32(o, 0);
    Bytes_AppendU32(o, pixels);
    Bytes_AppendU32(o, 2835);
    Bytes_AppendU32(o, 2835);
    Bytes_AppendU32(o, 0);
    Bytes_AppendU32(o, 0);
    // BMP rows run bottom to top. The test comes before the decrement, so the unsigned counter
    // ends after row 0, and 4-byte pixels need no row padding.
    for (uint32_t y = height; y-- > 0;)
        for (uint32_t x = 0; x < width; x++) Bytes_AppendU32(o, argbTopDown[size_t(y) * width + x]);
    return o;
}
