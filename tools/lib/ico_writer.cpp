#include "tools/lib/ico_writer.h"

#include <cstddef>

namespace {

uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }
void Put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    Put16(o, v);
    Put16(o, v >> 16);
}

struct Piece {
    std::vector<uint8_t> data;
    uint32_t width, height, bpp;
};

bool Wrap(const std::vector<uint8_t>& bmp, Piece* out) {
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    uint32_t bitsAt = Get32(bmp, 10);
    uint32_t headerSize = Get32(bmp, 14);
    int32_t width = static_cast<int32_t>(Get32(bmp, 18));
    int32_t height = static_cast<int32_t>(Get32(bmp, 22));
    uint32_t bpp = Get16(bmp, 28);
    uint32_t compression = Get32(bmp, 30);
    if (headerSize < 40 || 14 + static_cast<uint64_t>(headerSize) > bitsAt || compression != 0 ||
        width < 1 || height < 1 || width > 256 || height > 256)
        return false;
    uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    uint64_t bitsEnd = bitsAt + stride * height;
    if (bitsEnd > bmp.size()) return false;

    std::vector<uint8_t>& d = out->data;
    // The 40-byte info header with the doubled height (colour rows plus AND mask rows).
    d.assign(bmp.begin() + 14, bmp.begin() + 54);
    d[0] = 40;
    d[1] = d[2] = d[3] = 0;
    uint32_t doubled = static_cast<uint32_t>(height) * 2;
    for (int i = 0; i < 4; ++i) d[8 + i] = static_cast<uint8_t>(doubled >> (8 * i));
    // Palette (whatever lies between the header and the bits) and colour rows.
    d.insert(d.end(), bmp.begin() + 14 + headerSize, bmp.begin() + bitsEnd);
    uint64_t maskStride = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    d.insert(d.end(), maskStride * height, 0);
    out->width = static_cast<uint32_t>(width);
    out->height = static_cast<uint32_t>(height);
    out->bpp = bpp;
    return true;
}

}  // namespace

std::vector<uint8_t> Ico_Write(uint32_t kind, const std::vector<ICO_IMAGE>& images) {
    if ((kind != ICO_KIND_ICON && kind != ICO_KIND_CURSOR) || images.empty() || images.size() > 0xFFFF)
        return {};
    std::vector<Piece> pieces(images.size());
    for (size_t i = 0; i < images.size(); ++i)
        if (!Wrap(images[i].bmp, &pieces[i])) return {};

    std::vector<uint8_t> o;
    Put16(o, 0);
    Put16(o, kind);
    Put16(o, static_cast<uint32_t>(images.size()));
    uint32_t at = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        o.push_back(static_cast<uint8_t>(p.width & 0xFF));   // 256 is stored as 0
        o.push_back(static_cast<uint8_t>(p.height & 0xFF));
        o.push_back(static_cast<uint8_t>(p.bpp < 8 ? 1u << p.bpp : 0));
        o.push_back(0);
        if (kind == ICO_KIND_ICON) {
            Put16(o, 1);
            Put16(o, p.bpp);
        } else {
            Put16(o, images[i].hotX);
            Put16(o, images[i].hotY);
        }
        Put32(o, static_cast<uint32_t>(p.data.size()));
        Put32(o, at);
        at += static_cast<uint32_t>(p.data.size());
    }
    for (const Piece& p : pieces) o.insert(o.end(), p.data.begin(), p.data.end());
    return o;
}

std::vector<uint8_t> Ico_Bmp32(const std::vector<uint32_t>& argbTopDown, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> o;
    if (width == 0 || height == 0 || argbTopDown.size() != size_t(width) * height) return o;
    const uint32_t pixels = width * height * 4;
    o.push_back('B');
    o.push_back('M');
    Put32(o, 54 + pixels);
    Put32(o, 0);
    Put32(o, 54);
    Put32(o, 40);
    Put32(o, width);
    Put32(o, height);
    Put16(o, 1);
    Put16(o, 32);
    Put32(o, 0);
    Put32(o, pixels);
    Put32(o, 2835);
    Put32(o, 2835);
    Put32(o, 0);
    Put32(o, 0);
    for (uint32_t y = height; y-- > 0;)
        for (uint32_t x = 0; x < width; x++) Put32(o, argbTopDown[size_t(y) * width + x]);
    return o;
}
