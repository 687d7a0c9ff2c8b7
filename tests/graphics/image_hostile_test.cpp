// Damaged and hostile pictures: each is refused by the memory and the file loader, without a
// read past its end (the inputs are exactly sized, so the address sanitizer sees any) and without
// anything decoded.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/image.h"
#include "tests/graphics/image_test_util.h"
#include "tools/lib/bmp_palette_writer.h"
#include "tools/lib/ico_writer.h"

using namespace image_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Saves a w x h picture of one colour to memory and returns the file bytes. The buffer has exactly
// the size GetWriteSize gives, so a cut or an enlarged field has no spare bytes to hide in. For 3
// x 2 a row is 9 bytes padded to 12, so the two rows take 24 bytes after the 54 bytes of headers.
Bytes Rgb24(int w, int h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF336699u);
    Bytes mem(CBMP_CODEC::GetWriteSize(w, h, IMAGE_FMT_RGB888));
    IMAGE_SAVE_PARAM req;
    std::memset(&req, 0, sizeof(req));
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = IMAGE_FMT_RGB888;
    req.toMemory = 1;
    req.memory = mem.data();
    req.memorySize = static_cast<uint32_t>(mem.size());
    CIMAGE img;
    EXPECT_EQ(img.Save(px.data(), w, h, &req), 0);
    return mem;
}

// The pixels all have index 1, so colours must be at least 2 for the intact picture to stay within
// its palette.
Bytes Pal8(int w, int h, size_t colours)
{
    BMP_PALETTE_PICTURE p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 8;
    for (size_t i = 0; i < colours; ++i) p.palette.push_back(static_cast<uint32_t>(i) * 0x111111u);
    p.indexes.assign(static_cast<size_t>(w) * h, 1);
    return BmpPalette_Write(p);
}

// 4 x 2 RLE8: each row one run of 4, then end of line; end of bitmap.
const Bytes kRle8 = {4, 1, 0, 0, 4, 2, 0, 0, 0, 1};
// 5 x 2 RLE4 (stride 4 bytes = 8 pixels).
const Bytes kRle4 = {5, 0x12, 0, 0, 0, 3, 0x12, 0x30, 0, 0, 0, 1};

// Height is fixed at 2 rows, and the stored size matches the data exactly. A case therefore fails
// through its run codes alone unless it also edits the size field.
Bytes Rle(uint32_t bpp, const Bytes& data, int w = 4)
{
    return RleBmp(bpp, w, 2, data, static_cast<uint32_t>(data.size()));
}
Bytes Rle8(const Bytes& data) { return Rle(8, data); }

// One image only, so its info header starts at byte 22: a 6-byte directory header plus one 16-byte
// entry. The icon cases below rely on that offset.
Bytes Icon() { return Ico_Write(ICO_KIND_ICON, {{Bmp32(4, 3, 5), 0, 0}}); }

// Writes the bytes to a scratch file and loads them through the path form of Load. The name keeps
// the files of different cases apart.
bool LoadsFromFile(const Bytes& b, const std::string& name)
{
    std::string path = ScratchPath("image_hostile_" + name + ".bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    CIMAGE img;
    return img.Load(path.c_str(), nullptr, 0, 0) == 0;
}

struct Hostile {
    const char* name;
    // A function rather than stored bytes, so that fixtures are read when the test runs, after
    // REQUIRE_IMAGE_FIXTURES, and not during static initialisation.
    std::function<Bytes()> make;
};

const Hostile kHostile[] = {
    // Containers and signatures.
    {"signature_BA",
     [] {
         Bytes b = Rgb24(3, 2);
         b[1] = 'A';
         return b;
     }},
    {"icon_type_3",
     [] {
         Bytes b = Icon();
         Set16(b, 2, 3);
         return b;
     }},
    {"icon_reserved_1",
     [] {
         Bytes b = Icon();
         Set16(b, 0, 1);
         return b;
     }},
    {"icon_count_0",
     [] {
         Bytes b = Icon();
         Set16(b, 4, 0);
         return b;
     }},
    {"icon_directory_past_end",
     [] {
         Bytes b = Icon();
         // 65535 entries of 16 bytes would need over a million bytes of directory.
         Set16(b, 4, 0xFFFF);
         return b;
     }},
    {"icon_width_256",
     [] {
         Bytes b = Icon();
         // Byte 6 is the width in the first directory entry, where 0 stands for 256. Byte 7 is the
         // height in the same way.
         b[6] = 0;
         return b;
     }},
    {"icon_height_256",
     [] {
         Bytes b = Icon();
         b[7] = 0;
         return b;
     }},
    {"icon_header_size_12",
     [] {
         Bytes b = Icon();
         Set32(b, 22, 12);
         return b;
     }},
    {"icon_header_size_huge",
     [] {
         Bytes b = Icon();
         // Added to the header's offset in 32 bits this wraps: 22 + 0xFFFFFFF0 gives 6, which
         // looks like a position inside the file.
         Set32(b, 22, 0xFFFFFFF0u);
         return b;
     }},
    {"icon_compressed",
     [] {
         Bytes b = Icon();
         Set32(b, 22 + 16, IMAGE_BI_BITFIELDS);
         return b;
     }},
    {"icon_bigger_than_its_bits",
     [] {
         Bytes b = Icon();
         // At 40 x 3 the 32-bit rows need 480 bytes, while the image stores 48 bytes of colour and
         // 12 of mask. The info header still says 4 pixels wide.
         b[6] = 40;
         return b;
     }},
    // Header fields.
    {"core_header", [] { return ReadFixture("rgb24_core.bmp"); }},
    {"header_size_0",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 14, 0);
         return b;
     }},
    {"bits_offset_past_end",
     [] {
         Bytes b = Rgb24(3, 2);
         // Leaves 4 bytes after the offset where the two rows need 24.
         Set32(b, 10, static_cast<uint32_t>(b.size()) - 4);
         return b;
     }},
    {"bits_offset_huge",
     [] {
         Bytes b = Rgb24(3, 2);
         // The offset plus the 24 bytes of rows wraps to 8 in 32 bits, so an end computed that way
         // would seem to fit.
         Set32(b, 10, 0xFFFFFFF0u);
         return b;
     }},
    {"width_0",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 18, 0);
         return b;
     }},
    {"width_negative",
     [] {
         Bytes b = Rgb24(3, 2);
         // Only the sign is wrong, as 3 is the true width. A negative height is valid and means
         // top-down rows, but a negative width has no such meaning.
         Set32(b, 18, static_cast<uint32_t>(-3));
         return b;
     }},
    {"width_32768",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 18, 32768);
         return b;
     }},
    {"width_int_max",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 18, 0x7FFFFFFF);
         return b;
     }},
    {"height_0",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 22, 0);
         return b;
     }},
    {"height_int_min",
     [] {
         Bytes b = Rgb24(3, 2);
         // The one negative height whose magnitude does not fit in an int32_t, so negating it as
         // for a top-down picture would overflow.
         Set32(b, 22, 0x80000000u);
         return b;
     }},
    {"height_minus_32768",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 22, static_cast<uint32_t>(-32768));
         return b;
     }},
    {"height_larger_than_bits",
     [] {
         Bytes b = Rgb24(3, 2);
         // Three rows need 36 bytes and 24 are stored.
         Set32(b, 22, 3);
         return b;
     }},
    {"size_huge_for_its_bits",
     [] {
         Bytes b = Rgb24(3, 2);
         // A row is 98301 bytes padded to 98304, and 32767 of them make 3221127168 bytes. That is
         // too much for a signed 32-bit size but still fits an unsigned one.
         Set32(b, 18, 32767);
         Set32(b, 22, 32767);
         return b;
     }},
    {"depth_0",
     [] {
         Bytes b = Rgb24(3, 2);
         // At depth 0 or 2 the rows come out smaller than the stored ones, so a length check alone
         // would accept them and the depth itself has to be refused.
         Set16(b, 28, 0);
         return b;
     }},
    {"depth_2",
     [] {
         Bytes b = Rgb24(3, 2);
         Set16(b, 28, 2);
         return b;
     }},
    {"depth_64",
     [] {
         Bytes b = Rgb24(3, 2);
         Set16(b, 28, 64);
         return b;
     }},
    {"compression_jpeg",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 30, 4);
         return b;
     }},
    {"compression_png",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 30, 5);
         return b;
     }},
    {"rle8_on_24_bits",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 30, IMAGE_BI_RLE8);
         return b;
     }},
    {"bitfields_on_24_bits",
     [] {
         Bytes b = Rgb24(3, 2);
         Set32(b, 30, IMAGE_BI_BITFIELDS);
         return b;
     }},
    {"rle4_on_8_bits",
     [] {
         Bytes b = Rle8(kRle8);
         Set32(b, 30, IMAGE_BI_RLE4);
         return b;
     }},
    {"bitfields_masks_missing",
     [] {
         Bytes b = Rgb24(3, 2);
         // The bits start at byte 54, directly after the 40-byte info header, which leaves no room
         // for the three masks that should follow it.
         Set16(b, 28, 16);
         Set32(b, 30, IMAGE_BI_BITFIELDS);
         return b;
     }},
    {"bitfields_32_other_order",
     [] {
         Bytes b = ReadFixture("argb32_v5.bmp");
         // Bytes 54 and 62 hold the red and blue masks, which are exchanged here while green stays
         // as it was.
         Set32(b, 54, 0xFF);
         Set32(b, 62, 0xFF0000);
         return b;
     }},
    // Palettes.
    {"palette_past_end_colours_used",
     [] {
         Bytes b = Pal8(4, 1, 2);
         // Byte 46 is the number of colours used. 256 entries take 1024 bytes, but the file has
         // two entries and one row of 4 pixels.
         Set32(b, 46, 256);
         return b;
     }},
    {"palette_past_end_full",
     [] {
         Bytes b = Pal8(4, 1, 2);
         // Zero means the full 2^8 entries, so this claims the same 256 colours by the other
         // route.
         Set32(b, 46, 0);
         return b;
     }},
    // RLE.
    {"rle_size_larger_than_file",
     [] {
         Bytes b = Rle8(kRle8);
         Set32(b, 34, Get32(b, 34) + 1);
         return b;
     }},
    {"rle_size_cuts_end_of_bitmap",
     [] {
         Bytes b = Rle8(kRle8);
         // Drops the closing 0, 1 from the stated data. The bytes are still in the file, so the
         // reader must stop at the size field and not at the end of the file.
         Set32(b, 34, Get32(b, 34) - 2);
         return b;
     }},
    {"rle_size_zero",
     [] {
         Bytes b = Rle8(kRle8);
         Set32(b, 34, 0);
         return b;
     }},
    {"rle_end_of_bitmap_missing",
     [] {
         return Rle8({4, 1, 0, 0, 4, 2, 0, 0});
     }},
    {"rle_run_past_row",
     [] {
         return Rle8({5, 1, 0, 0, 0, 1});
     }},
    {"rle_run_past_row_in_two",
     [] {
         // Neither run is too long alone; 3 + 2 = 5 passes the width of 4.
         return Rle8({3, 1, 2, 1, 0, 1});
     }},
    {"rle_run_after_last_row",
     [] {
         // Both rows are complete, so the last run would write one pixel into a third row.
         return Rle8({4, 1, 0, 0, 4, 2, 0, 0, 1, 1, 0, 1});
     }},
    {"rle_end_of_line_after_last_row",
     [] {
         // Two ends of line are valid for two rows, as in kRle8; the third is one too many.
         return Rle8({0, 0, 0, 0, 0, 0, 0, 1});
     }},
    {"rle_delta_past_row",
     [] {
         // The run leaves x at 2 and the delta adds 3, giving 5 in a row of 4.
         return Rle8({2, 1, 0, 2, 3, 0, 0, 1});
     }},
    {"rle_delta_past_picture",
     [] {
         // A delta of 2 rows from stored row 0 lands on row 2, just past the last.
         return Rle8({0, 2, 0, 2, 0, 1});
     }},
    {"rle_delta_cut",
     [] {
         return Rle8({0, 2, 1});
     }},
    {"rle_absolute_past_row",
     [] {
         // Five pixels in a row of 4. The filler byte after the odd count is present, so the row
         // length is the only fault.
         return Rle8({0, 5, 1, 2, 3, 4, 5, 0, 0, 1});
     }},
    {"rle_absolute_past_data",
     [] {
         return Rle8({0, 4, 1, 2});
     }},
    {"rle_absolute_padding_missing",
     [] {
         // Absolute runs are padded to an even number of bytes, so 3 pixels need a fourth byte
         // that is not there.
         return Rle8({0, 3, 1, 2, 3});
     }},
    {"rle4_run_past_row",
     [] {
         // Nine pixels exceed even the padded row, whose 4 bytes have room for 8.
         return Rle(4, {9, 0x12, 0, 1}, 5);
     }},
    {"rle4_absolute_past_row",
     [] {
         return Rle(4, {0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 1}, 5);
     }},
    {"rle4_absolute_past_data",
     [] {
         // Five 4-bit pixels take 3 bytes and only 2 follow.
         return Rle(4, {0, 5, 0x12, 0x34}, 5);
     }},
};

TEST(ImageHostile, ControlsLoad)
{
    REQUIRE_IMAGE_FIXTURES();
    // The pictures the table damages load when intact, so each refusal below is the damage's.
    for (const Bytes& b :
         {Rgb24(3, 2), Pal8(4, 1, 2), Rle8(kRle8), Rle(4, kRle4, 5), Icon(), ReadFixture("argb32_v5.bmp")}) {
        Decoded d = DecodeMemory(b);
        EXPECT_TRUE(d.loaded);
        EXPECT_TRUE(d.guardIntact);
    }
    Decoded d = DecodeMemory(Rle(4, kRle4, 5));
    ASSERT_TRUE(d.loaded);
    const uint32_t k0 = 0xFF102030, k1 = 0xFF405060, k2 = 0xFF708090, k3 = 0xFFA0B0C0;
    // The top row is the second one stored: the absolute run 1 2 3, then two pixels left at index
    // 0 by the early end of line. Below it the run of 5 alternates the two nibbles of 0x12, giving
    // 1 2 1 2 1.
    EXPECT_EQ(d.pixels, (std::vector<uint32_t>{k1, k2, k3, k0, k0, k1, k2, k1, k2, k1}));
}

TEST(ImageHostile, DamagedPicturesAreRefused)
{
    REQUIRE_IMAGE_FIXTURES();
    for (const Hostile& h : kHostile) {
        Bytes b = h.make();
        // An empty buffer would be refused whatever the case meant to damage, and would hide a
        // fixture that could not be read.
        ASSERT_FALSE(b.empty()) << h.name;
        Decoded d = DecodeMemory(b);
        EXPECT_FALSE(d.loaded) << h.name << " (memory)";
        EXPECT_FALSE(LoadsFromFile(b, h.name)) << h.name << " (file)";
    }
}

// Every truncation of a valid picture is refused, by both loaders. (An icon's AND mask, which
// follows its colour rows, is not read, so only cuts into the colour rows count.)
TEST(ImageHostile, EveryTruncationIsRefused)
{
    REQUIRE_IMAGE_FIXTURES();
    struct Picture {
        const char* first;
        Bytes second;
        size_t unread;  // bytes at the end that the reader does not need
    } pictures[] = {
        {"rgb24", Rgb24(3, 2), 0},     {"pal8", Pal8(4, 1, 2), 0}, {"rle8", Rle8(kRle8), 0},
        {"rle4", Rle(4, kRle4, 5), 0}, {"icon", Icon(), 3 * 4},    {"v5_bitfields", ReadFixture("argb4444_v5.bmp"), 0},
    };
    for (const auto& pic : pictures) {
        ASSERT_TRUE(DecodeMemory(pic.second).loaded) << pic.first;
        // Proves the unread count: the picture still loads without those bytes, so the loop below
        // stops at the longest cut that must fail.
        ASSERT_TRUE(DecodeMemory(Bytes(pic.second.begin(), pic.second.end() - pic.unread)).loaded) << pic.first;
        for (size_t n = 0; n < pic.second.size() - pic.unread; ++n) {
            Bytes cut(pic.second.begin(), pic.second.begin() + n);
            CIMAGE img;
            EXPECT_EQ(img.Load(nullptr, cut.empty() ? nullptr : cut.data(), cut.size(), 0), 1)
                << pic.first << " cut to " << n;
            // A refused load leaves no picture information behind.
            EXPECT_EQ(img.GetInfo(), nullptr);
        }
        // The file loader, for a few lengths (each needs a file of its own).
        for (size_t n : {size_t{0}, size_t{20}, size_t{47}, size_t{60}, pic.second.size() - pic.unread - 1}) {
            Bytes cut(pic.second.begin(), pic.second.begin() + n);
            EXPECT_FALSE(LoadsFromFile(cut, std::string(pic.first) + "_cut")) << pic.first << " cut to " << n;
        }
    }
}

// A file load at an offset at or past the end, or whose picture runs past the end of the file.
TEST(ImageHostile, FileOffsetsOutsideTheFile)
{
    Bytes b = Rgb24(3, 2);
    std::string path = ScratchPath("image_hostile_offset.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    // Offset 1 misses the signature, size - 48 leaves fewer bytes than the 54 of headers, size
    // leaves none, and the largest value wraps if anything is added to it in 32 bits.
    for (uint32_t off : {1u, static_cast<uint32_t>(b.size()) - 48, static_cast<uint32_t>(b.size()), 0xFFFFFFFFu}) {
        CIMAGE img;
        EXPECT_EQ(img.Load(path.c_str(), nullptr, 0, off), 1) << off;
    }
    CIMAGE img;
    EXPECT_EQ(img.Load(path.c_str(), nullptr, 0, 0), 0);
    // Uses the object that has just loaded a picture, so the check that follows shows that a
    // failed load also drops the earlier picture.
    EXPECT_EQ(img.Load((path + ".missing").c_str(), nullptr, 0, 0), 1);
    EXPECT_EQ(img.GetInfo(), nullptr);
    // With neither a path nor memory the stated size of 100 must not lead to a read through the
    // null pointer.
    EXPECT_EQ(img.Load(nullptr, nullptr, 100, 0), 1);
}

}  // namespace
