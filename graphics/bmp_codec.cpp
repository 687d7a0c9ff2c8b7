// BMP, ICO and CUR reader and BMP writer. Pure code: files go through CFILE.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/image.h"
#include "platform/util/bytes.h"
#include "platform/util/file.h"

namespace {

// Widens 4, 5 and 6-bit colour parts to 8 bits. Scaling by 255 over the largest value maps 0 to 0
// and the maximum to 255, which a plain shift would not; the division truncates, so e5[16] = 4080
// / 31 = 131.
struct ExpandTables {
    uint8_t e4[16];
    uint8_t e5[32];
    uint8_t e6[64];
    ExpandTables()
    {
        for (int v = 0; v < 16; ++v) e4[v] = static_cast<uint8_t>(v * 255 / 15);
        for (int v = 0; v < 32; ++v) e5[v] = static_cast<uint8_t>(v * 255 / 31);
        for (int v = 0; v < 64; ++v) e6[v] = static_cast<uint8_t>(v * 255 / 63);
    }
};

const ExpandTables& Tables()
{
    // Built on the first call, so the getters also work when another file's static initialiser
    // calls them.
    static const ExpandTables tables;
    return tables;
}

enum { PARSE_OK = 0, PARSE_FAIL = 1, PARSE_NEED = 2 };
// Keeps the row size small enough for the 32-bit stride: 32767 pixels of 32 bits are 131068 bytes.
enum : int32_t { MAX_SIDE = 32767 };
// Less than the headers of any accepted picture (14 + 40 = 54 bytes for a BMP, 6 + 16 + 40 = 62
// for an icon with one entry), so a good file takes at least one more read.
enum : uint32_t { FILE_HEAD_BYTES = 48 };

}  // namespace

const uint8_t* Image_GetExpand4Table() { return Tables().e4; }
const uint8_t* Image_GetExpand5Table() { return Tables().e5; }
const uint8_t* Image_GetExpand6Table() { return Tables().e6; }

// Both owned pointers must be null before Reset runs, because Reset frees them through Release.
CBMP_CODEC::CBMP_CODEC(IMAGE_INFO* infoOut) : fileImage(nullptr), expanded(nullptr), info(infoOut) { Reset(); }

CBMP_CODEC::~CBMP_CODEC() { Release(); }

void CBMP_CODEC::Release()
{
    // Only fileImage and expanded are owned. The image, bits and palette pointers look into
    // fileImage or the caller's memory, so they are cleared and not freed.
    std::free(fileImage);
    fileImage = nullptr;
    std::free(expanded);
    expanded = nullptr;
    image = nullptr;
    bits = nullptr;
    palette = nullptr;
}

void CBMP_CODEC::Reset()
{
    Release();
    imageLength = 0;
    paletteEntries = 0;
    stride = 0;
    paletteOffset = 0;
    bitsOffset = 0;
    compression = 0;
    compressedSize = 0;
    topDown = 0;
    container = 0;
    layout16 = 0;
    infoOffset = 0;
    if (info) {
        std::memset(info, 0, sizeof(*info));
        // Stays -1 until Open has succeeded and sets 1; DecodeTo32 refuses any other status.
        info->status = -1;
        info->pixelFormat = IMAGE_FMT_PALETTE;
    }
}

// Reads the headers of the picture at image[0, length). PARSE_NEED with *needed set when the
// picture reaches past length (the file reader then reads that much and parses again; the memory
// reader refuses it). Nothing is read before it is known to lie inside length.
int CBMP_CODEC::Parse(const uint8_t* img, size_t length, size_t* needed)
{
    // Takes 64-bit sizes because the offsets come from 32-bit header fields: their sums would wrap
    // in a 32-bit size_t and pass the check.
    auto need = [&](uint64_t n) {
        if (n <= length) return false;
        *needed = n > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(n);
        return true;
    };

    int64_t width = 0;
    int64_t height = 0;
    uint32_t count = 0;
    uint64_t infoAt = 0;
    uint64_t bitsAt = 0;
    if (need(2)) return PARSE_NEED;
    if (img[0] == 'B' && img[1] == 'M') {
        if (need(14)) return PARSE_NEED;
        container = IMAGE_CONTAINER_BMP;
        bitsAt = Bytes_GetU32(img + 10);
        infoAt = 14;
    } else {
        if (need(6)) return PARSE_NEED;
        if (Bytes_GetU16(img) != 0) return PARSE_FAIL;
        uint32_t type = Bytes_GetU16(img + 2);
        if (type != 1 && type != 2) return PARSE_FAIL;
        container = type == 1 ? IMAGE_CONTAINER_ICO : IMAGE_CONTAINER_CUR;
        count = Bytes_GetU16(img + 4);
        if (count == 0) return PARSE_FAIL;
        // The info header is taken to follow the directory directly: with 2 entries it starts at 6
        // + 32 = 38.
        infoAt = 6 + 16ull * count;
        if (need(infoAt)) return PARSE_NEED;
        // The size comes from the first directory entry, as the height in an icon's info header
        // counts the colour rows and the mask rows together.
        width = img[6];
        height = img[7];
    }

    if (need(infoAt + 40)) return PARSE_NEED;
    const uint8_t* ih = img + infoAt;
    uint32_t headerSize = Bytes_GetU32(ih);
    // Headers shorter than BITMAPINFOHEADER lay their fields out differently.
    if (headerSize < 40) return PARSE_FAIL;
    if (container == IMAGE_CONTAINER_BMP) {
        width = static_cast<int32_t>(Bytes_GetU32(ih + 4));
        height = static_cast<int32_t>(Bytes_GetU32(ih + 8));
    }
    uint32_t bpp = Bytes_GetU16(ih + 14);
    uint32_t comp = Bytes_GetU32(ih + 16);
    uint32_t sizeImage = Bytes_GetU32(ih + 20);
    uint32_t colorsUsed = Bytes_GetU32(ih + 32);

    // Format check.
    uint32_t isTopDown = 0;
    // A negative height marks rows stored from the top down. In 64 bits even the lowest 32-bit
    // value can be negated without overflow.
    if (height < 0) {
        height = -height;
        isTopDown = 1;
    }
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE) return PARSE_FAIL;

    int32_t fmt = IMAGE_FMT_PALETTE;
    uint32_t model = IMAGE_MODEL_INDEXED;
    uint32_t channels = 1;
    uint32_t alpha = 0;
    bool compOk = false;
    // Each depth accepts only the compressions that the decoder can unpack for it; any other pair
    // is refused before sizes are worked out.
    switch (bpp) {
    case 1: compOk = comp == IMAGE_BI_RGB; break;
    case 4: compOk = comp == IMAGE_BI_RGB || comp == IMAGE_BI_RLE4; break;
    case 8: compOk = comp == IMAGE_BI_RGB || comp == IMAGE_BI_RLE8; break;
    case 16:
        model = IMAGE_MODEL_DIRECT;
        channels = 3;
        fmt = IMAGE_FMT_RGB555;
        compOk = comp == IMAGE_BI_RGB || comp == IMAGE_BI_BITFIELDS;
        break;
    case 24:
        model = IMAGE_MODEL_DIRECT;
        channels = 3;
        fmt = IMAGE_FMT_RGB888;
        compOk = comp == IMAGE_BI_RGB;
        break;
    case 32:
        model = IMAGE_MODEL_DIRECT;
        channels = 4;
        alpha = 1;
        fmt = IMAGE_FMT_ARGB8888;
        compOk = comp == IMAGE_BI_RGB || comp == IMAGE_BI_BITFIELDS;
        break;
    default: return PARSE_FAIL;
    }
    if (!compOk) return PARSE_FAIL;
    // Icons hold uncompressed colour bits only.
    if (container != IMAGE_CONTAINER_BMP && comp != IMAGE_BI_RGB) return PARSE_FAIL;

    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    uint64_t rowBytes = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;

    // Palette: after the info header, with biClrUsed entries when that is a usable count.
    uint64_t palAt = 0;
    uint32_t entries = 0;
    if (bpp <= 8) {
        uint32_t full = 1u << bpp;
        // A 4-bit picture with a count of 10 has 10 entries; a count of 0 or 300 means the full
        // 16.
        entries = (colorsUsed >= 1 && colorsUsed <= full) ? colorsUsed : full;
        palAt = infoAt + headerSize;
        if (need(palAt + 4ull * entries)) return PARSE_NEED;
    }
    // An icon has no bits offset of its own, so the bits start right after the palette. Entries is
    // 0 for the direct-colour depths.
    if (container != IMAGE_CONTAINER_BMP) bitsAt = infoAt + headerSize + 4ull * entries;

    uint32_t layout = 0;
    if (comp == IMAGE_BI_BITFIELDS) {
        // The masks follow the 40-byte part of the header: inside a larger header, or between
        // the header and the bits. The alpha mask is there only when it fits before the bits.
        uint64_t maskAt = infoAt + 40;
        if (headerSize < 52 && bitsAt < maskAt + 12) return PARSE_FAIL;
        // With a 40-byte header in a BMP the masks start at 54: bits at 66 leave room for three
        // masks, bits at 70 for the alpha mask too.
        bool hasAlphaMask = headerSize >= 56 || bitsAt >= maskAt + 16;
        if (need(maskAt + (hasAlphaMask ? 16 : 12))) return PARSE_NEED;
        uint32_t red = Bytes_GetU32(img + maskAt);
        uint32_t alphaMask = hasAlphaMask ? Bytes_GetU32(img + maskAt + 12) : 0;
        // The red mask alone picks the 16-bit layout. DecodeTo32 unpacks by that number, so the
        // values here and its branches must change together.
        if (bpp == 16) {
            if (red == 0x7C00) {
                layout = 0;
                fmt = alphaMask ? IMAGE_FMT_ARGB1555 : IMAGE_FMT_RGB555;
            } else if (red == 0xF800) {
                layout = 1;
                fmt = IMAGE_FMT_RGB565;
            } else {
                layout = 2;
                fmt = alphaMask ? IMAGE_FMT_ARGB4444 : IMAGE_FMT_RGB444;
            }
            if (alphaMask) {
                channels = 4;
                alpha = 1;
            }
        } else {
            // 32-bit rows are copied as they are, so only the byte order B, G, R, A is read.
            uint32_t green = Bytes_GetU32(img + maskAt + 4);
            uint32_t blue = Bytes_GetU32(img + maskAt + 8);
            if (red != 0xFF0000 || green != 0xFF00 || blue != 0xFF || (alphaMask != 0 && alphaMask != 0xFF000000u))
                return PARSE_FAIL;
        }
    }

    bool rle = comp == IMAGE_BI_RLE8 || comp == IMAGE_BI_RLE4;
    // RLE rows have no fixed length, so the stored size counts. A stored size of 0 passes here and
    // fails in ExpandRle, where the end escape is missing.
    uint64_t bitsSize = rle ? sizeImage : rowBytes * static_cast<uint64_t>(height);
    if (need(bitsAt + bitsSize)) return PARSE_NEED;
    // width x height x 4 of the decoded picture must be addressable.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > SIZE_MAX / 4) return PARSE_FAIL;

    // The pointers are stored only after the last check. A round that ends in PARSE_NEED therefore
    // leaves none of them pointing into the buffer that ReadFile is about to replace.
    image = img;
    imageLength = length;
    stride = static_cast<uint32_t>(rowBytes);
    paletteOffset = static_cast<uint32_t>(palAt);
    paletteEntries = entries;
    bitsOffset = static_cast<uint32_t>(bitsAt);
    compression = comp;
    compressedSize = rle ? sizeImage : 0;
    topDown = isTopDown;
    layout16 = layout;
    infoOffset = static_cast<uint32_t>(infoAt);
    palette = bpp <= 8 ? img + palAt : nullptr;
    // For a picture opened from memory this points into the caller's block, which must stay valid
    // until the last DecodeTo32 unless the bits were expanded from RLE.
    bits = img + bitsAt;

    info->pixelFormat = fmt;
    info->colorModel = model;
    info->width = static_cast<int32_t>(width);
    info->height = static_cast<int32_t>(height);
    info->bitsPerPixel = bpp;
    info->channels = channels;
    info->hasAlpha = alpha;
    info->imageCount = count;
    return PARSE_OK;
}

int CBMP_CODEC::ReadFile(const char* path, uint32_t fileOffset)
{
    CFILE file(path);
    if (file.Open(FILE_ACCESS_READ) != 0) return 1;
    uint32_t fileSize = file.GetSize();
    // The size is tested first, so the subtraction cannot wrap for a file shorter than the head.
    if (fileSize < FILE_HEAD_BYTES || fileOffset > fileSize - FILE_HEAD_BYTES) return 1;
    size_t available = fileSize - fileOffset;

    // Read the head, then as much more as the headers ask for, until the picture is whole.
    size_t want = FILE_HEAD_BYTES;
    // A 1 x 1 picture of 24 bits takes three rounds: 48 bytes, then 54 for the headers, then 58
    // with its one padded row.
    for (int round = 0; round < 8; ++round) {
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(want));
        if (!buffer) return 1;
        uint32_t got = 0;
        if (file.ReadAt(buffer, fileOffset, static_cast<uint32_t>(want), &got) != 0 || got != want) {
            std::free(buffer);
            return 1;
        }
        // Each round reads again from fileOffset into a new buffer, so the bytes Parse sees are
        // always one whole block.
        std::free(fileImage);
        fileImage = buffer;
        size_t needed = 0;
        int r = Parse(fileImage, want, &needed);
        if (r == PARSE_OK) return 0;
        // More than the file holds means a truncated picture, refused before anything that large
        // is allocated. A need that does not grow would repeat the same round.
        if (r == PARSE_FAIL || needed > available || needed <= want) return 1;
        want = needed;
    }
    return 1;
}

// Expands RLE8 or RLE4 bits into a zeroed bitmap of stride x height, rows in stored order.
// Every run, absolute run and delta must stay inside its stored row (the stride, as encoders pad
// rows to it) and inside the picture, and the data must end with the end-of-bitmap escape
// inside biSizeImage. Pixels past the width land in the row's padding and are not shown.
int CBMP_CODEC::ExpandRle()
{
    // A 4-bit row of width 5 has a stride of 4 bytes and so holds 8 pixels.
    const uint32_t w = stride * 8 / info->bitsPerPixel;  // pixels a stored row holds
    const uint32_t h = static_cast<uint32_t>(info->height);
    const bool four = compression == IMAGE_BI_RLE4;
    // Zeroed, so pixels that a delta or an early end of line skips show palette entry 0. Release
    // frees the block, also after a failed expansion.
    expanded = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * h, 1));
    if (!expanded) return 1;

    // In 4-bit rows an even x is the high half of the byte and an odd x the low half; the
    // neighbour's half is kept.
    auto put = [&](uint32_t x, uint32_t y, uint32_t v) {
        uint8_t* row = expanded + static_cast<size_t>(y) * stride;
        if (!four) {
            row[x] = static_cast<uint8_t>(v);
        } else if (x & 1) {
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F));
        } else {
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
        }
    };

    const uint8_t* src = bits;
    const size_t n = compressedSize;
    size_t p = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    for (;;) {
        // Every step of p is checked against the bytes left before it is taken, so p never passes
        // n and n - p cannot wrap.
        if (n - p < 2) return 1;  // the end-of-bitmap escape is missing
        uint32_t c = src[p];
        uint32_t v = src[p + 1];
        p += 2;
        if (c > 0) {
            // x never exceeds w, so w - x cannot wrap. y may reach h after the last end of line;
            // from then on only the end-of-bitmap escape is accepted.
            if (y >= h || c > w - x) return 1;
            for (uint32_t i = 0; i < c; ++i) {
                // A 4-bit run alternates the two halves of v: c = 5 with v = 0x12 gives 1, 2, 1,
                // 2, 1.
                uint32_t value = four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v;
                put(x + i, y, value);
            }
            x += c;
            continue;
        }
        switch (v) {
        case 0:  // end of line
            if (y >= h) return 1;
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            return 0;
        case 2: {  // delta
            if (n - p < 2) return 1;
            uint32_t dx = src[p];
            uint32_t dy = src[p + 1];
            p += 2;
            // x may land on the row's end, but y must stay on an existing row, hence >= for dy.
            if (y >= h || dx > w - x || dy >= h - y) return 1;
            x += dx;
            y += dy;
            break;
        }
        default: {  // absolute run of v pixels, padded to an even number of bytes
            if (y >= h || v > w - x) return 1;
            // v is at least 3 here, as 0 to 2 are escapes. Five 4-bit pixels take 3 bytes and are
            // padded to 4.
            size_t bytes = four ? (v + 1) / 2 : v;
            size_t padded = bytes + (bytes & 1);
            if (n - p < padded) return 1;
            for (uint32_t i = 0; i < v; ++i) {
                uint32_t value = four ? ((i & 1) ? (src[p + i / 2] & 0x0F) : (src[p + i / 2] >> 4)) : src[p + i];
                put(x + i, y, value);
            }
            p += padded;
            x += v;
            break;
        }
        }
    }
}

int CBMP_CODEC::Open(const char* path, const void* memory, size_t memorySize, uint32_t fileOffset)
{
    // Drops the previous picture first, so one codec can open several in turn.
    Reset();
    if (!info) return 1;
    int failed;
    // A path wins over memory, and fileOffset counts only for files.
    if (path) {
        failed = ReadFile(path, fileOffset);
    } else {
        size_t needed = 0;
        // Memory cannot be extended, so PARSE_NEED is a failure here just like PARSE_FAIL.
        failed = !memory || Parse(static_cast<const uint8_t*>(memory), memorySize, &needed) != PARSE_OK;
    }
    if (!failed && (compression == IMAGE_BI_RLE8 || compression == IMAGE_BI_RLE4)) failed = ExpandRle();
    if (failed) {
        // Frees what was read so far and puts the status back to -1, so a failed Open leaves no
        // half-filled picture.
        Reset();
        return 1;
    }
    info->status = 1;
    return 0;
}

int CBMP_CODEC::DecodeTo32(uint32_t* dst, size_t dstPixels)
{
    if (!info || info->status != 1 || !bits || !dst) return 1;
    const size_t w = static_cast<size_t>(info->width);
    const size_t h = static_cast<size_t>(info->height);
    // The capacity is in pixels, not bytes. Output rows are packed without padding, top row first.
    if (dstPixels < w * h) return 1;
    const ExpandTables& t = Tables();

    // Palette as ready pixels; indexes past the stored entries give opaque black.
    uint32_t pal[256];
    if (palette) {
        // All 256 slots are filled because an 8-bit pixel can hold any index, whatever the stored
        // palette's length.
        for (uint32_t i = 0; i < 256; ++i) {
            if (i < paletteEntries) {
                // Entries are stored as blue, green, red and a fourth byte that is ignored.
                const uint8_t* e = palette + 4 * i;
                pal[i] = 0xFF000000u | (e[2] << 16) | (e[1] << 8) | e[0];
            } else {
                pal[i] = 0xFF000000u;
            }
        }
    }
    const uint8_t* base = expanded ? expanded : bits;

    for (size_t r = 0; r < h; ++r) {
        // Bottom-up rows are flipped: with h = 3, output row 0 comes from stored row 2.
        const uint8_t* s = base + (topDown ? r : h - 1 - r) * stride;
        uint32_t* d = dst + r * w;
        switch (info->bitsPerPixel) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
            for (size_t x = 0; x < w; ++x) d[x] = pal[(s[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (size_t x = 0; x < w; ++x) d[x] = pal[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
            break;
        case 8:
            for (size_t x = 0; x < w; ++x) d[x] = pal[s[x]];
            break;
        case 16:
            for (size_t x = 0; x < w; ++x) {
                uint32_t p = Bytes_GetU16(s + 2 * x);
                uint32_t a, rr, g, b;
                if (layout16 == 0) {
                    a = (p & 0x8000) ? 255 : 0;
                    rr = t.e5[(p >> 10) & 31];
                    g = t.e5[(p >> 5) & 31];
                    b = t.e5[p & 31];
                } else if (layout16 == 1) {
                    // No alpha bits in 5-6-5, so pixels are opaque: 0xF800 has red 31 and becomes
                    // 0xFFFF0000.
                    a = 255;
                    rr = t.e5[(p >> 11) & 31];
                    g = t.e6[(p >> 5) & 63];
                    b = t.e5[p & 31];
                } else {
                    a = t.e4[(p >> 12) & 15];
                    rr = t.e4[(p >> 8) & 15];
                    g = t.e4[(p >> 4) & 15];
                    b = t.e4[p & 15];
                }
                d[x] = (a << 24) | (rr << 16) | (g << 8) | b;
            }
            break;
        case 24: {
            // Four bytes at a time, the fourth (the next pixel's blue) replaced by the alpha;
            // the row's last pixel is read byte by byte so as not to pass the row.
            size_t x = 0;
            for (; x + 1 < w; ++x) {
                uint32_t v;
                std::memcpy(&v, s + 3 * x, 4);
                d[x] = 0xFF000000u | (v & 0xFFFFFFu);
            }
            const uint8_t* q = s + 3 * x;
            d[x] = 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
            break;
        }
        // The stored order B, G, R, A equals 0xAARRGGBB only on a little-endian machine. The alpha
        // byte passes through as stored.
        case 32: std::memcpy(d, s, w * 4); break;
        default: return 1;
        }
    }
    return 0;
}

// Gives the exact file size, or 0 for a format or size that cannot be written. Formats 0 to 4 take
// 2 bytes a pixel, 5 takes 3 and 6 takes 4; a 3 x 2 picture in format 5 has rows of 9 bytes padded
// to 12, so 54 + 24 = 78.
uint32_t CBMP_CODEC::GetWriteSize(int width, int height, uint32_t pixelFormat)
{
    if (pixelFormat > 6 || width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return 0;
    uint32_t bytesPerPixel = pixelFormat <= 4 ? 2 : pixelFormat == 5 ? 3 : 4;
    uint64_t rowBytes = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~3ull;
    // Formats 1 to 4 carry four 4-byte masks after the 54 header bytes. Write repeats this choice
    // and the row rounding, so both must stay equal or its rows would overrun the buffer.
    uint64_t head = (pixelFormat >= 1 && pixelFormat <= 4) ? 70 : 54;
    uint64_t total = head + rowBytes * static_cast<uint64_t>(height);
    return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

int CBMP_CODEC::Write(const uint32_t* pixels, int width, int height, IMAGE_SAVE_PARAM* request)
{
    if (!request || request->container != IMAGE_SAVE_BMP || request->pixelFormat > 6) return 1;
    const uint32_t fmt = request->pixelFormat;
    const uint32_t total = GetWriteSize(width, height, fmt);
    if (!pixels || total == 0) return 1;
    // Checked before any work, so a buffer that is too small is left untouched.
    if (request->toMemory && (!request->memory || request->memorySize < total)) return 1;

    // Indexed by the pixel format, in the order red, green, blue, alpha. Row 0 is only a filler,
    // as format 0 is written without masks.
    static const uint32_t kMasks[5][4] = {
        {0, 0, 0, 0},          {0x7C00, 0x3E0, 0x1F, 0x8000}, {0xF800, 0x7E0, 0x1F, 0},
        {0xF00, 0xF0, 0xF, 0}, {0xF00, 0xF0, 0xF, 0xF000},
    };
    const bool fields = fmt >= 1 && fmt <= 4;
    const uint32_t bpp = fmt <= 4 ? 16 : fmt == 5 ? 24 : 32;
    const uint32_t head = fields ? 70 : 54;
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    const size_t rowBytes = (w * (bpp / 8) + 3) & ~static_cast<size_t>(3);

    // The zero fill supplies the row padding and the header fields that are not set below.
    std::vector<uint8_t> out(total, 0);
    uint8_t* o = out.data();
    o[0] = 'B';
    o[1] = 'M';
    Bytes_PutU32(o + 2, total);
    Bytes_PutU32(o + 10, head);
    Bytes_PutU32(o + 14, 40);
    Bytes_PutU32(o + 18, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which is why the loop below takes the source rows
    // from the last to the first.
    Bytes_PutU32(o + 22, static_cast<uint32_t>(height));
    Bytes_PutU16(o + 26, 1);
    Bytes_PutU16(o + 28, bpp);
    Bytes_PutU32(o + 30, fields ? IMAGE_BI_BITFIELDS : IMAGE_BI_RGB);
    Bytes_PutU32(o + 34, fields ? static_cast<uint32_t>(rowBytes * h) : 0);
    if (fields)
        for (int i = 0; i < 4; ++i) Bytes_PutU32(o + 54 + 4 * i, kMasks[fmt][i]);

    for (size_t r = 0; r < h; ++r) {
        const uint32_t* s = pixels + (h - 1 - r) * w;
        uint8_t* d = o + head + r * rowBytes;
        for (size_t x = 0; x < w; ++x) {
            uint32_t px = s[x];
            uint32_t b = px & 0xFF, g = (px >> 8) & 0xFF, rr = (px >> 16) & 0xFF, a = px >> 24;
            switch (fmt) {
            // Low bits are cut off, not rounded: red 255, green 128, blue 0 gives 0x7C00 | 0x200 =
            // 0x7E00.
            case 0: Bytes_PutU16(d + 2 * x, b >> 3 | (g & 0xF8) << 2 | (rr & 0xF8) << 7); break;
            // One bit of alpha: any value other than 0 counts as opaque.
            case 1: Bytes_PutU16(d + 2 * x, b >> 3 | (g & 0xF8) << 2 | (rr & 0xF8) << 7 | (a ? 0x8000 : 0)); break;
            case 2: Bytes_PutU16(d + 2 * x, b >> 3 | (g & 0xFC) << 3 | (rr & 0xF8) << 8); break;
            case 3: Bytes_PutU16(d + 2 * x, b >> 4 | (g & 0xF0) | (rr & 0xF0) << 4); break;
            case 4: Bytes_PutU16(d + 2 * x, b >> 4 | (g & 0xF0) | (rr & 0xF0) << 4 | (a & 0xF0) << 8); break;
            case 5:
                d[3 * x] = static_cast<uint8_t>(b);
                d[3 * x + 1] = static_cast<uint8_t>(g);
                d[3 * x + 2] = static_cast<uint8_t>(rr);
                break;
            default: Bytes_PutU32(d + 4 * x, px); break;
            }
        }
    }

    if (request->toMemory) {
        std::memcpy(request->memory, o, total);
    } else {
        char path[sizeof(request->path)];
        std::memcpy(path, request->path, sizeof(path));
        // Ends the copy even when the request's path fills its whole array without a terminator.
        path[sizeof(path) - 1] = '\0';
        // An empty path is refused before the delete below can act on it.
        if (path[0] == '\0') return 1;
        // A fresh file (its folders made when missing); an old file of the path is replaced.
        File_Delete(path, 0);
        File_CreateNew(path);
        CFILE file(path);
        if (file.Open(FILE_ACCESS_WRITE) != 0) return 1;
        if (file.WriteAt(o, 0, total) != 0) {
            file.Close();
            return 1;
        }
        // A failed close counts as a failed write.
        if (file.CloseChecked() != 0) return 1;
    }
    // Set only on success; the failing returns leave the request's value as it was.
    request->written = total;
    return 0;
}
