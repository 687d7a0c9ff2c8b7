// The BMP writer: every pixel format written and read back with its quantisation, the file
// form, and the requests it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/image.h"
#include "tests/graphics/image_test_util.h"

using namespace image_test;

namespace {

// Builds fixed pixel data, sends it through CIMAGE::Save and checks the result in three ways:
// header fields against a table, decoded pixels against Quantised, and return codes for requests
// that must fail. TestPixels starts from a constant seed, so equal sizes give equal pixels in each
// run. The round-trip and refusal tests fill their requests through MemoryRequest, while the file
// test builds its own around a path.
std::vector<uint32_t> TestPixels(int w, int h)
{
    std::vector<uint32_t> px;
    uint32_t s = 99;
    for (int i = 0; i < w * h; ++i) {
        s = s * 214013 + 2531011;
        // The low bits of this kind of generator repeat after few steps, so higher bits are mixed
        // into them.
        px.push_back(s ^ (s >> 15));
    }
    // Edge values: alpha 0, 1 and 255; channels 0, 7, 8 and 255.
    if (px.size() >= 4) {
        px[0] = 0x00000000;
        // 7 and 8 lie on either side of a 5-bit step: 7 >> 3 is 0 and 8 >> 3 is 1. Alpha 1 is the
        // smallest value that a one-bit alpha must still keep as set.
        px[1] = 0x01070707;
        px[2] = 0xFF080808;
        px[3] = 0xFFFFFFFF;
    }
    return px;
}

// What the pixel becomes after a write in format fmt and a read.
uint32_t Quantised(uint32_t px, uint32_t fmt)
{
    const uint8_t* e4 = Image_GetExpand4Table();
    const uint8_t* e5 = Image_GetExpand5Table();
    const uint8_t* e6 = Image_GetExpand6Table();
    uint32_t b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF, a = px >> 24;
    // The case numbers are the pixel format numbers and match the row order of kExpect. Format 6
    // takes the default branch, since 32 bits keep the pixel unchanged.
    switch (fmt) {
    case 0:
        b = e5[b >> 3];
        g = e5[g >> 3];
        r = e5[r >> 3];
        a = 0;
        break;  // bit 15 stays clear
    case 1:
        b = e5[b >> 3];
        g = e5[g >> 3];
        r = e5[r >> 3];
        // One bit of alpha: any non-zero value reads back as 255, so 0x01070707 becomes opaque
        // although its alpha is only 1.
        a = a ? 255 : 0;
        break;
    case 2:
        b = e5[b >> 3];
        // Green has six bits here, so it drops two and not three: 7 >> 2 is 1, where red and blue
        // give 7 >> 3 = 0.
        g = e6[g >> 2];
        r = e5[r >> 3];
        a = 255;
        break;
    case 3:
        b = e4[b >> 4];
        g = e4[g >> 4];
        r = e4[r >> 4];
        a = 0;
        break;  // alpha nibble 0
    case 4:
        b = e4[b >> 4];
        g = e4[g >> 4];
        r = e4[r >> 4];
        a = e4[a >> 4];
        break;
    // Three bytes per pixel leave no room for alpha, so the reader supplies 255.
    case 5: a = 255; break;
    default: break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

IMAGE_SAVE_PARAM MemoryRequest(uint32_t fmt, void* target, uint32_t size)
{
    IMAGE_SAVE_PARAM req;
    // Clears the path and the written count too; RefusedRequests relies on both, for its empty
    // path case and its check that written is 0.
    std::memset(&req, 0, sizeof(req));
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = fmt;
    req.toMemory = 1;
    req.memory = target;
    req.memorySize = size;
    return req;
}

TEST(ImageWrite, EveryFormatRoundTrips)
{
    struct Expect {
        uint32_t bpp, bitsOffset, compression, hasAlpha;
        uint32_t masks[4];
    };
    // Indexed by format number. The pixels start at 54 = 14 + 40 bytes of headers, or at 70 when
    // four 4-byte masks follow them (compression 3). Formats 3 and 4 differ only in the alpha mask
    // and hasAlpha.
    const Expect kExpect[7] = {
        {16, 54, 0, 0, {}},
        {16, 70, 3, 1, {0x7C00, 0x3E0, 0x1F, 0x8000}},
        {16, 70, 3, 0, {0xF800, 0x7E0, 0x1F, 0}},
        {16, 70, 3, 0, {0xF00, 0xF0, 0xF, 0}},
        {16, 70, 3, 1, {0xF00, 0xF0, 0xF, 0xF000}},
        {24, 54, 0, 0, {}},
        {32, 54, 0, 1, {}},
    };
    // Odd widths make the 16-bit and 24-bit rows need filler: at width 17 they hold 34 and 51
    // bytes and are padded to 36 and 52.
    for (int w : {3, 17}) {
        const int h = w == 3 ? 2 : 5;
        std::vector<uint32_t> px = TestPixels(w, h);
        for (uint32_t fmt = 0; fmt <= 6; ++fmt) {
            SCOPED_TRACE(testing::Message() << "format " << fmt << " width " << w);
            const Expect& e = kExpect[fmt];
            // Rounds the row up to a multiple of 4. Format 1 at width 17 gives (34 + 3) & ~3 = 36,
            // so with 5 rows the file is 70 + 36 * 5 = 250 bytes.
            uint32_t stride = (w * e.bpp / 8 + 3) & ~3u;
            uint32_t size = CBMP_CODEC::GetWriteSize(w, h, fmt);
            ASSERT_EQ(size, e.bitsOffset + stride * h);
            if (fmt == 5 && w == 3) {
                EXPECT_EQ(stride, 12u);  // 9 bytes of pixels, 3 of filler
            }
            // The 16 extra bytes are not part of the size given to Save, so a change in them shows
            // a write past the target.
            std::vector<uint8_t> mem(size + 16, 0xEE);
            IMAGE_SAVE_PARAM req = MemoryRequest(fmt, mem.data(), size);
            CIMAGE writer;
            ASSERT_EQ(writer.Save(px.data(), w, h, &req), 0);
            EXPECT_EQ(req.written, size);
            for (size_t i = size; i < mem.size(); ++i) ASSERT_EQ(mem[i], 0xEE) << "written past the target";
            mem.resize(size);

            EXPECT_EQ(Get32(mem, 2), size);
            EXPECT_EQ(Get32(mem, 10), e.bitsOffset);
            EXPECT_EQ(Get32(mem, 14), 40u);
            EXPECT_EQ(static_cast<int32_t>(Get32(mem, 22)), h);  // bottom-up
            EXPECT_EQ(Get32(mem, 30), e.compression);
            // The image size field is filled in only for the formats with masks; the others store
            // 0.
            EXPECT_EQ(Get32(mem, 34), e.compression ? stride * h : 0u);
            if (e.compression) {
                for (int i = 0; i < 4; ++i) EXPECT_EQ(Get32(mem, 54 + 4 * i), e.masks[i]);
            }

            Decoded d = DecodeMemory(mem);
            // Must stop the test on failure: DecodeMemory then leaves pixels empty, and the loop
            // below indexes it.
            ASSERT_TRUE(d.loaded);
            EXPECT_EQ(d.info.pixelFormat, static_cast<int32_t>(fmt));
            EXPECT_EQ(d.info.bitsPerPixel, e.bpp);
            EXPECT_EQ(d.info.hasAlpha, e.hasAlpha);
            EXPECT_EQ(d.info.width, w);
            EXPECT_EQ(d.info.height, h);
            for (size_t i = 0; i < px.size(); ++i)
                ASSERT_EQ(d.pixels[i], Quantised(px[i], fmt)) << "pixel " << i << " of " << std::hex << px[i];
        }
    }
}

// The file form makes missing folders, replaces an older and longer file whole, and reads back
// as the memory form does.
TEST(ImageWrite, FileReplacesOldFileAndReadsBack)
{
    const int w = 5, h = 4;
    std::vector<uint32_t> px = TestPixels(w, h);
    std::string dir = ScratchPath("image_write_dir");
    // The program's own paths use backslashes (the native file layer maps them to slashes).
    std::string path = dir + "\\sub\\pic.bmp";
    // Save and Load get the backslash path, while the C file calls in this test need the host's
    // spelling of the same file.
    std::string hostPath = path;
#ifndef _WIN32
    for (char& c : hostPath)
        if (c == '\\') c = '/';
#endif
    std::error_code ec;
    // Starts with no folder, so round 0 has to create both levels. Round 1 keeps them and puts an
    // old file in the way.
    std::filesystem::remove_all(dir, ec);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            FILE* f = std::fopen(hostPath.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // Far longer than the new picture, which is 54 + 16 * 4 = 118 bytes; leftover old data
            // would fail the size check below.
            std::vector<uint8_t> junk(5000, 0x77);
            std::fwrite(junk.data(), 1, junk.size(), f);
            std::fclose(f);
        }
        IMAGE_SAVE_PARAM req;
        // Leaves toMemory at 0, which selects the file form.
        std::memset(&req, 0, sizeof(req));
        std::snprintf(req.path, sizeof(req.path), "%s", path.c_str());
        req.container = IMAGE_SAVE_BMP;
        req.pixelFormat = IMAGE_FMT_RGB888;
        CIMAGE writer;
        ASSERT_EQ(writer.Save(px.data(), w, h, &req), 0) << path;
        std::vector<uint8_t> file = ReadAll(hostPath);
        ASSERT_EQ(file.size(), CBMP_CODEC::GetWriteSize(w, h, IMAGE_FMT_RGB888));

        CIMAGE img;
        ASSERT_EQ(img.Load(path.c_str(), nullptr, 0, 0), 0);
        std::vector<uint32_t> out(img.GetPixelCount());
        ASSERT_EQ(img.Decode(out.data(), out.size()), 0);
        // 24-bit colour loses nothing but alpha: 0x01070707 reads back as 0xFF070707.
        for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(out[i], px[i] | 0xFF000000u);
    }
}

TEST(ImageWrite, RefusedRequests)
{
    std::vector<uint32_t> px = TestPixels(4, 4);
    uint32_t need = CBMP_CODEC::GetWriteSize(4, 4, IMAGE_FMT_ARGB8888);
    std::vector<uint8_t> mem(need, 0xEE);
    // Each row spoils one part of a request that is otherwise valid, so a refusal can be traced to
    // that part.
    struct Case {
        const char* what;
        int w, h;
        bool nullPixels;
        uint32_t container, fmt, toMemory, size;
        bool nullMemory;
    } cases[] = {
        {"container 0", 4, 4, false, 0, 6, 1, need, false},
        {"container 2", 4, 4, false, 2, 6, 1, need, false},
        {"format 7", 4, 4, false, 1, 7, 1, need, false},
        {"format -1", 4, 4, false, 1, 0xFFFFFFFFu, 1, need, false},
        {"target one byte short", 4, 4, false, 1, 6, 1, need - 1, false},
        {"target size not given", 4, 4, false, 1, 6, 1, 0, false},
        {"no target", 4, 4, false, 1, 6, 1, need, true},
        {"width 0", 0, 4, false, 1, 6, 1, need, false},
        {"negative height", 4, -4, false, 1, 6, 1, need, false},
        {"no pixels", 4, 4, true, 1, 6, 1, need, false},
        {"empty path", 4, 4, false, 1, 6, 0, 0, false},
    };
    for (const Case& c : cases) {
        IMAGE_SAVE_PARAM req = MemoryRequest(c.fmt, c.nullMemory ? nullptr : mem.data(), c.size);
        req.container = c.container;
        req.toMemory = c.toMemory;
        CIMAGE writer;
        EXPECT_EQ(writer.Save(c.nullPixels ? nullptr : px.data(), c.w, c.h, &req), 1) << c.what;
        EXPECT_EQ(req.written, 0u) << c.what;
        // The buffer is shared by the cases and not refilled, so a refused request must leave it
        // untouched for the next one too.
        EXPECT_EQ(mem, std::vector<uint8_t>(need, 0xEE)) << c.what;
    }
    CIMAGE writer;
    EXPECT_EQ(writer.Save(px.data(), 4, 4, nullptr), 1);

    // A path that cannot be opened for writing: an existing folder.
    IMAGE_SAVE_PARAM req;
    std::memset(&req, 0, sizeof(req));
    std::string dir = ScratchPath("image_write_folder");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::snprintf(req.path, sizeof(req.path), "%s", dir.c_str());
    // Container, format and pixels are valid here, which leaves the path as the only reason to
    // refuse.
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = IMAGE_FMT_RGB888;
    EXPECT_EQ(writer.Save(px.data(), 4, 4, &req), 1);
}

}  // namespace
