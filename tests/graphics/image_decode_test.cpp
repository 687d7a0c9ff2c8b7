// Decoding of pictures written by ImageMagick, compared pixel by pixel with ImageMagick's own
// decoding of the same file; and decoding rules that the fixtures alone do not show.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/image.h"
#include "tests/graphics/image_test_util.h"
#include "tools/lib/bmp_palette_writer.h"
#include "tools/lib/ico_writer.h"

using namespace image_test;

namespace {

// How a decoded channel relates to ImageMagick's 8-bit value.
enum Compare { EXACT, OPAQUE, Q555, Q565, Q1555, Q4444 };

struct FixtureCase {
    const char* name;
    const char* ext;
    int32_t format;
    uint32_t bpp;
    uint32_t hasAlpha;
    uint32_t container;
    Compare compare;
};

// A channel of b bits as the codec expands it, from ImageMagick's 8-bit expansion of the same
// stored value (whose top b bits are the stored value, whether it shifts or replicates bits).
uint32_t Quant(uint32_t v8, int b)
{
    const uint8_t* t = b == 4 ? Image_GetExpand4Table() : b == 5 ? Image_GetExpand5Table() : Image_GetExpand6Table();
    return t[v8 >> (8 - b)];
}

uint32_t Expected(const uint8_t* raw, Compare c)
{
    uint32_t b = raw[0], g = raw[1], r = raw[2], a = raw[3];
    switch (c) {
    case EXACT: break;
    case OPAQUE: a = 255; break;  // palette pictures are opaque
    case Q555:
        b = Quant(b, 5);
        g = Quant(g, 5);
        r = Quant(r, 5);
        a = 0;
        break;  // bit 15 clear
    case Q1555:
        b = Quant(b, 5);
        g = Quant(g, 5);
        r = Quant(r, 5);
        a = a >= 128 ? 255 : 0;
        break;
    case Q565:
        b = Quant(b, 5);
        g = Quant(g, 6);
        r = Quant(r, 5);
        a = 255;
        break;
    case Q4444:
        b = Quant(b, 4);
        g = Quant(g, 4);
        r = Quant(r, 4);
        a = Quant(a, 4);
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

const FixtureCase kFixtures[] = {
    {"rgb24", "bmp", IMAGE_FMT_RGB888, 24, 0, IMAGE_CONTAINER_BMP, EXACT},
    {"rgb24_v5", "bmp", IMAGE_FMT_RGB888, 24, 0, IMAGE_CONTAINER_BMP, EXACT},
    {"argb32_v5", "bmp", IMAGE_FMT_ARGB8888, 32, 1, IMAGE_CONTAINER_BMP, EXACT},
    {"rgb565_v5", "bmp", IMAGE_FMT_RGB565, 16, 0, IMAGE_CONTAINER_BMP, Q565},
    {"rgb555_v5", "bmp", IMAGE_FMT_RGB555, 16, 0, IMAGE_CONTAINER_BMP, Q555},
    {"argb1555_v5", "bmp", IMAGE_FMT_ARGB1555, 16, 1, IMAGE_CONTAINER_BMP, Q1555},
    {"argb4444_v5", "bmp", IMAGE_FMT_ARGB4444, 16, 1, IMAGE_CONTAINER_BMP, Q4444},
    {"pal8", "bmp", IMAGE_FMT_PALETTE, 8, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"pal8_v5", "bmp", IMAGE_FMT_PALETTE, 8, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"pal4", "bmp", IMAGE_FMT_PALETTE, 4, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"pal1", "bmp", IMAGE_FMT_PALETTE, 1, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"rle8", "bmp", IMAGE_FMT_PALETTE, 8, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"rle8_small", "bmp", IMAGE_FMT_PALETTE, 8, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"rle8_v5", "bmp", IMAGE_FMT_PALETTE, 8, 0, IMAGE_CONTAINER_BMP, OPAQUE},
    {"icon2", "ico", IMAGE_FMT_ARGB8888, 32, 1, IMAGE_CONTAINER_ICO, EXACT},
};

class ImageFixtureTest : public ::testing::TestWithParam<FixtureCase> {
protected:
    void SetUp() override { REQUIRE_IMAGE_FIXTURES(); }
};

void CheckAgainstRaw(const FixtureCase& c, const Decoded& d, const std::vector<uint8_t>& raw)
{
    ASSERT_TRUE(d.loaded);
    EXPECT_TRUE(d.guardIntact);
    EXPECT_EQ(d.info.status, 1);
    EXPECT_EQ(d.info.pixelFormat, c.format);
    EXPECT_EQ(d.info.bitsPerPixel, c.bpp);
    EXPECT_EQ(d.info.hasAlpha, c.hasAlpha);
    EXPECT_EQ(d.info.colorModel, c.bpp <= 8 ? IMAGE_MODEL_INDEXED : IMAGE_MODEL_DIRECT);
    EXPECT_EQ(d.info.channels, c.bpp <= 8 ? 1u : c.hasAlpha ? 4u : 3u);
    ASSERT_EQ(raw.size(), d.pixels.size() * 4);
    int bad = 0;
    for (size_t i = 0; i < d.pixels.size() && bad < 5; ++i) {
        uint32_t want = Expected(&raw[i * 4], c.compare);
        if (d.pixels[i] != want) {
            ++bad;
            ADD_FAILURE() << c.name << " pixel " << i << " (" << i % d.info.width << "," << i / d.info.width
                          << "): got " << std::hex << d.pixels[i] << " want " << want;
        }
    }
}

TEST_P(ImageFixtureTest, MemoryLoadMatchesImageMagick)
{
    const FixtureCase& c = GetParam();
    std::vector<uint8_t> file = ReadFixture(std::string(c.name) + "." + c.ext);
    std::vector<uint8_t> raw = ReadFixture(std::string(c.name) + ".raw");
    ASSERT_FALSE(file.empty()) << c.name;
    Decoded d = DecodeMemory(file);
    CheckAgainstRaw(c, d, raw);
    EXPECT_EQ(d.info.imageCount, c.container == IMAGE_CONTAINER_ICO ? 2u : 0u);
}

// The file form, with the picture lying at an offset inside a larger file as in an archive.
TEST_P(ImageFixtureTest, FileLoadAtOffsetMatchesImageMagick)
{
    const FixtureCase& c = GetParam();
    std::vector<uint8_t> file = ReadFixture(std::string(c.name) + "." + c.ext);
    std::vector<uint8_t> raw = ReadFixture(std::string(c.name) + ".raw");
    ASSERT_FALSE(file.empty());
    std::vector<uint8_t> packed(333 + file.size() + 17, 0x5A);
    std::memcpy(&packed[333], file.data(), file.size());
    std::string path = ScratchPath(std::string("image_offset_") + c.name + ".bin");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(packed.data(), 1, packed.size(), f);
        std::fclose(f);
    }
    CIMAGE img;
    ASSERT_EQ(img.Load(path.c_str(), nullptr, 0, 333), 0) << c.name;
    Decoded d;
    d.loaded = true;
    d.info = *img.GetInfo();
    std::vector<uint32_t> buf(img.GetPixelCount() + GUARD_PIXELS, GUARD);
    ASSERT_EQ(img.Decode(buf.data(), img.GetPixelCount()), 0);
    for (size_t i = img.GetPixelCount(); i < buf.size(); ++i) d.guardIntact &= buf[i] == GUARD;
    buf.resize(img.GetPixelCount());
    d.pixels = buf;
    img.Release();
    EXPECT_EQ(img.GetInfo(), nullptr);
    EXPECT_EQ(img.GetPixelCount(), 0u);
    CheckAgainstRaw(c, d, raw);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImageFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& i) { return std::string(i.param.name); });

// A bottom-up picture and the same picture stored top-down (negative height) decode alike.
TEST(ImageDecode, TopDownEqualsBottomUp)
{
    REQUIRE_IMAGE_FIXTURES();
    std::vector<uint8_t> up = ReadFixture("rgb24.bmp");
    ASSERT_FALSE(up.empty());
    int32_t w = static_cast<int32_t>(Get32(up, 18)), h = static_cast<int32_t>(Get32(up, 22));
    uint32_t off = Get32(up, 10), stride = (w * 3 + 3) & ~3;
    EXPECT_EQ(stride, 40u);  // 13 pixels: 39 bytes and one filler byte
    std::vector<uint8_t> down(up);
    for (int y = 0; y < h; ++y) std::memcpy(&down[off + y * stride], &up[off + (h - 1 - y) * stride], stride);
    Set32(down, 22, static_cast<uint32_t>(-h));
    Decoded a = DecodeMemory(up), b = DecodeMemory(down);
    ASSERT_TRUE(a.loaded && b.loaded);
    EXPECT_EQ(b.info.height, h);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(ImageDecode, ExpansionTables)
{
    const uint8_t* e4 = Image_GetExpand4Table();
    const uint8_t* e5 = Image_GetExpand5Table();
    const uint8_t* e6 = Image_GetExpand6Table();
    for (int v = 0; v < 16; ++v) EXPECT_EQ(e4[v], v * 17);
    EXPECT_EQ(e5[0], 0);
    EXPECT_EQ(e5[16], 131);
    EXPECT_EQ(e5[31], 255);
    EXPECT_EQ(e6[32], 129);
    EXPECT_EQ(e6[63], 255);
}

BMP_PALETTE_PICTURE Palette4x3(uint32_t bpp, uint32_t compression)
{
    BMP_PALETTE_PICTURE p;
    p.width = 5;
    p.height = 3;
    p.bitsPerPixel = bpp;
    p.compression = compression;
    uint32_t n = bpp == 1 ? 2 : bpp == 4 ? 16 : 200;
    for (uint32_t i = 0; i < n; ++i) p.palette.push_back((i * 0x1F3A7Bu) & 0xFFFFFF);
    const uint8_t idx[15] = {0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1};
    for (int i = 0; i < 15; ++i) {
        uint8_t v = idx[i];
        if (bpp > 1) v = static_cast<uint8_t>((v * 7 + i * 3) % n);
        p.indexes.push_back(v);
    }
    return p;
}

std::vector<uint32_t> ExpectedPalettePixels(const BMP_PALETTE_PICTURE& p)
{
    std::vector<uint32_t> out;
    for (uint8_t i : p.indexes) out.push_back(0xFF000000u | p.palette[i]);
    return out;
}

// Palette pictures of every depth and compression, including odd widths (the last pixel of a
// 4-bit row in a high nibble), top-down rows and palettes shorter than 2^bpp.
TEST(ImageDecode, PalettePicturesFromTheWriter)
{
    struct Case {
        uint32_t bpp, comp;
        bool topDown;
    } cases[] = {
        {1, 0, false}, {4, 0, false}, {8, 0, false}, {4, 2, false},
        {8, 1, false}, {8, 0, true},  {4, 2, true},  {8, 1, true},
    };
    for (const Case& c : cases) {
        BMP_PALETTE_PICTURE p = Palette4x3(c.bpp, c.comp);
        p.topDown = c.topDown;
        Decoded d = DecodeMemory(BmpPalette_Write(p));
        ASSERT_TRUE(d.loaded) << c.bpp << "/" << c.comp;
        EXPECT_EQ(d.pixels, ExpectedPalettePixels(p)) << c.bpp << "/" << c.comp << "/" << c.topDown;
    }
}

// Longer RLE rows: runs, absolute runs with odd lengths (padding) and single pixels mixed.
TEST(ImageDecode, RleRowsOfMixedRuns)
{
    for (uint32_t bpp : {4u, 8u}) {
        BMP_PALETTE_PICTURE p;
        p.width = 301;
        p.height = 9;
        p.bitsPerPixel = bpp;
        p.compression = bpp == 8 ? 1 : 2;
        for (uint32_t i = 0; i < (1u << bpp); ++i) p.palette.push_back(i * 0x010203u);
        uint32_t s = 12345;
        for (int i = 0; i < p.width * p.height; ++i) {
            s = s * 214013 + 2531011;
            int mode = (i / 37) % 3;
            uint8_t v = mode == 0 ? static_cast<uint8_t>((s >> 16) % (1u << bpp)) : static_cast<uint8_t>(i / 23 % 7);
            p.indexes.push_back(v);
        }
        Decoded d = DecodeMemory(BmpPalette_Write(p));
        ASSERT_TRUE(d.loaded) << bpp;
        EXPECT_EQ(d.pixels, ExpectedPalettePixels(p)) << bpp;
    }
}

// Rows that end early and pixels skipped by a delta stay at palette index 0.
TEST(ImageDecode, RleShortRowsAndDeltasLeaveIndexZero)
{
    // 4 x 3, stored bottom-up: stored row 0 = two pixels of 1 then end of line; stored row 1 =
    // delta (1, 1); stored row 2 = at x 1: one pixel of 2, absolute 3 pixels 3 2 3; end.
    std::vector<uint8_t> data = {2, 1, 0, 0, 0, 2, 1, 1, 1, 2, 0, 3, 3, 2, 3, 0, 0, 1};
    Decoded d = DecodeMemory(RleBmp(8, 5, 3, data, static_cast<uint32_t>(data.size())));
    ASSERT_TRUE(d.loaded);
    const uint32_t k0 = 0xFF102030, k1 = 0xFF405060, k2 = 0xFF708090, k3 = 0xFFA0B0C0;
    std::vector<uint32_t> want = {
        k0, k2, k3, k2, k3,  // top = stored row 2
        k0, k0, k0, k0, k0,  // stored row 1, skipped by the delta
        k1, k1, k0, k0, k0,  // bottom = stored row 0
    };
    EXPECT_EQ(d.pixels, want);
}

// A 16-bit BI_RGB picture takes its alpha from bit 15: 0 where it is clear.
TEST(ImageDecode, Rgb555AlphaFromBit15)
{
    std::vector<uint32_t> px = {0xFF000000, 0xFFFFFFFF};
    IMAGE_SAVE_PARAM req{};
    uint8_t mem[128];
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = IMAGE_FMT_RGB555;
    req.toMemory = 1;
    req.memory = mem;
    req.memorySize = sizeof(mem);
    CIMAGE w;
    ASSERT_EQ(w.Save(px.data(), 2, 1, &req), 0);
    std::vector<uint8_t> f(mem, mem + req.written);
    Set16(f, 54, 0x8000 | 16 << 10);  // bit 15 set, red 16
    Set16(f, 56, 0x7FFF);
    Decoded d = DecodeMemory(f);
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.info.pixelFormat, IMAGE_FMT_RGB555);
    EXPECT_EQ(d.pixels[0], 0xFF830000u);  // 16 -> 131
    EXPECT_EQ(d.pixels[1], 0x00FFFFFFu);
}

// The first image of an icon or a cursor; the others are not read.
TEST(ImageDecode, IconAndCursorYieldTheFirstImage)
{
    std::vector<uint8_t> first = Bmp32(7, 5, 1);
    BMP_PALETTE_PICTURE p = Palette4x3(4, 0);
    std::vector<uint8_t> second = BmpPalette_Write(p);
    Decoded want = DecodeMemory(first);
    ASSERT_TRUE(want.loaded);
    for (uint32_t kind : {ICO_KIND_ICON, ICO_KIND_CURSOR}) {
        Decoded d = DecodeMemory(Ico_Write(kind, {{first, 0, 0}, {second, 2, 3}}));
        ASSERT_TRUE(d.loaded) << kind;
        EXPECT_EQ(d.info.imageCount, 2u);
        EXPECT_EQ(d.info.width, 7);
        EXPECT_EQ(d.info.height, 5);
        EXPECT_EQ(d.pixels, want.pixels);
    }
    // A palette image as the first one: the palette follows the info header.
    Decoded d = DecodeMemory(Ico_Write(ICO_KIND_ICON, {{second, 0, 0}}));
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.pixels, ExpectedPalettePixels(p));
}

TEST(ImageDecode, DecodeRefusesAShortDestination)
{
    std::vector<uint8_t> f = Bmp32(4, 4, 7);
    CIMAGE img;
    ASSERT_EQ(img.Load(nullptr, f.data(), f.size(), 0), 0);
    std::vector<uint32_t> buf(16, GUARD);
    EXPECT_EQ(img.Decode(buf.data(), 15), 1);
    EXPECT_EQ(buf, std::vector<uint32_t>(16, GUARD));
    EXPECT_EQ(img.Decode(nullptr, 16), 1);
    img.Release();
    EXPECT_EQ(img.Decode(buf.data(), 16), 1);
}

}  // namespace
