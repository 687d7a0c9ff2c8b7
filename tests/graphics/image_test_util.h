// Helpers shared by the bitmap codec tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "tools/lib/bmp_palette_writer.h"

namespace image_test {

// A fixture made at build time, as a path the program can open (under Wine the Unix folder is
// reached through drive Z:).
inline std::string HostPath(std::string p)
{
#ifdef _WIN32
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
#endif
    return p;
}

inline std::string FixturePath(const std::string& name)
{
    return HostPath(std::string(ENGINE_FIXTURE_DIR) + "/graphics/" + name);
}

// A scratch file path in the test program's data folder (made when missing).
inline std::string ScratchPath(const std::string& name)
{
    std::string dir = HostPath(ENGINE_TEST_DATA_DIR);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return HostPath(std::string(ENGINE_TEST_DATA_DIR) + "/" + name);
}

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

inline std::vector<uint8_t> ReadFixture(const std::string& name) { return ReadAll(FixturePath(name)); }

// The fixtures above are written by ImageMagick; a tree configured without it has none, and the
// tests that read them skip (the build says so when it configures).
#define REQUIRE_IMAGE_FIXTURES() \
    if (!ENGINE_HAVE_IMAGE_FIXTURES) GTEST_SKIP() << "no ImageMagick in this build: no picture fixtures"

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Set16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

enum : uint32_t { GUARD = 0xA5C3E1F7u };
enum { GUARD_PIXELS = 64 };

// Loads from memory (an exactly sized copy, so a read past the end is caught by the address
// sanitizer) and decodes into a buffer with a guard region behind the picture. Returns false when
// the load is refused; *pixels gets width x height pixels; *guardIntact whether the guard stayed.
struct Decoded {
    bool loaded = false;
    bool guardIntact = true;
    IMAGE_INFO info{};
    std::vector<uint32_t> pixels;
};

inline Decoded DecodeMemory(const std::vector<uint8_t>& bytes)
{
    Decoded d;
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    CIMAGE img;
    if (img.Load(nullptr, exact.empty() ? nullptr : exact.data(), exact.size(), 0) != 0) return d;
    d.loaded = true;
    d.info = *img.GetInfo();
    size_t count = img.GetPixelCount();
    std::vector<uint32_t> buf(count + GUARD_PIXELS, GUARD);
    if (img.Decode(buf.data(), count) != 0) {
        d.loaded = false;
        return d;
    }
    for (size_t i = count; i < buf.size(); ++i)
        if (buf[i] != GUARD) d.guardIntact = false;
    buf.resize(count);
    d.pixels = buf;
    return d;
}

// An RLE8 (bpp 8) or RLE4 (bpp 4) picture of w x h with a four-colour palette, whose compressed
// bits are data and whose biSizeImage is sizeImage.
inline std::vector<uint8_t> RleBmp(uint32_t bpp, int w, int h, const std::vector<uint8_t>& data, uint32_t sizeImage)
{
    BMP_PALETTE_PICTURE p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = bpp;
    p.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    p.indexes.assign(static_cast<size_t>(w) * h, 0);
    std::vector<uint8_t> f = BmpPalette_Write(p);  // uncompressed; the bits are replaced
    uint32_t off = Get32(f, 10);
    f.resize(off);
    f.insert(f.end(), data.begin(), data.end());
    Set32(f, 30, bpp == 8 ? 1 : 2);
    Set32(f, 34, sizeImage);
    Set32(f, 2, static_cast<uint32_t>(f.size()));
    return f;
}

// A 32-bit BMP of w x h pseudo-random pixels, written by the codec.
inline std::vector<uint8_t> Bmp32(int w, int h, uint32_t seed)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (auto& p : px) p = seed = seed * 214013 + 2531011;
    std::vector<uint8_t> mem(CBMP_CODEC::GetWriteSize(w, h, IMAGE_FMT_ARGB8888));
    IMAGE_SAVE_PARAM req{};
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = IMAGE_FMT_ARGB8888;
    req.toMemory = 1;
    req.memory = mem.data();
    req.memorySize = static_cast<uint32_t>(mem.size());
    CIMAGE img;
    if (img.Save(px.data(), w, h, &req) != 0) mem.clear();
    return mem;
}

}  // namespace image_test
