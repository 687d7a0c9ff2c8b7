// Save file images for tests.
#include "tools/lib/save_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/util/bytes.h"

namespace {

// Builds an image in a fixed order: the whole file is zero-filled, the header is written, and Seal
// comes last because the sum of a game image also covers the header. SaveImage_System and
// SaveImage_Game differ only in sizes, sum start and kind. After changing bytes under the sum, a
// caller has to seal again to keep the image valid.
SAVE_IMAGE Make(uint32_t fileSize, uint32_t recordSize, uint32_t sumFirst, uint32_t kind)
{
    SAVE_IMAGE image;
    image.bytes.assign(fileSize, 0);
    image.recordSize = recordSize;
    image.sumFirst = sumFirst;
    image.bytes[0] = 'Q';
    image.bytes[1] = 'E';
    image.bytes[2] = 'V';
    image.bytes[3] = 0;
    image.SetU32(4, kind);
    image.SetU32(8, 29);
    image.SetU32(12, 22700);
    image.Seal();
    return image;
}

}  // namespace

uint32_t SAVE_IMAGE::U32(uint32_t offset) const
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return v;
}

void SAVE_IMAGE::SetU32(uint32_t offset, uint32_t value) { Bytes_PutU32(&bytes[offset], value); }

// Adds single bytes, wrapping at 32 bits, and inverts the total. In a fresh game image the header
// bytes add to 526 and the rest is zero, so the sum is 0xFFFFFDF1.
uint32_t SAVE_IMAGE::ComputeSum() const
{
    uint32_t sum = 0;
    const uint32_t field = recordSize - 4;
    for (uint32_t i = sumFirst; i < field; ++i) sum += bytes[i];
    return ~sum;
}

SAVE_IMAGE& SAVE_IMAGE::Seal()
{
    // The field lies outside the summed range, so sealing twice gives the same bytes.
    SetU32(recordSize - 4, ComputeSum());
    return *this;
}

SAVE_IMAGE SaveImage_System() { return Make(SAVEW_SYSTEM_FILE, SAVEW_SYSTEM_RECORD, SAVEW_SYSTEM_SUM_FIRST, 0); }

SAVE_IMAGE SaveImage_Game() { return Make(SAVEW_GAME_FILE, SAVEW_GAME_RECORD, 0, 1); }

void SaveImage_SetCaption(SAVE_IMAGE& image, int line, const std::string& text)
{
    uint8_t* at = &image.bytes[0x20 + 32 * line];
    // Clearing all 32 bytes removes a longer earlier caption; copying at most 31 keeps a final
    // zero.
    std::memset(at, 0, 32);
    std::memcpy(at, text.data(), text.size() < 31 ? text.size() : 31);
}

std::vector<uint8_t> SaveImage_Bmp24(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b)
{
    // Rows are padded to a multiple of 4 bytes: w = 5 gives 15 colour bytes and a stride of 16.
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t bits = stride * static_cast<uint32_t>(h);
    std::vector<uint8_t> out(54 + bits, 0);
    out[0] = 'B';
    out[1] = 'M';
    Bytes_PutU32(&out[2], 54 + bits);
    Bytes_PutU32(&out[10], 54);
    Bytes_PutU32(&out[14], 40);
    Bytes_PutU32(&out[18], static_cast<uint32_t>(w));
    Bytes_PutU32(&out[22], static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    Bytes_PutU32(&out[34], bits);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = &out[54 + y * stride + x * 3];
            px[0] = b;
            px[1] = g;
            px[2] = r;
        }
    return out;
}

bool SaveImage_WriteFile(const std::string& hostPath, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its own failure counts too.
    return std::fclose(f) == 0 && ok;
}
