// The little-endian field reads and writes every format reader and writer shares.
#include "platform/util/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each value against its bytes, with the high bit of every byte set somewhere so that a reader
// which widens a byte through a signed int shows up.
TEST(Bytes, FieldsRoundTripLittleEndian)
{
    const struct {
        uint32_t value;
        uint8_t b[4];
    } cases32[] = {
        {0x00000000u, {0x00, 0x00, 0x00, 0x00}}, {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0x80000001u, {0x01, 0x00, 0x00, 0x80}}, {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x00FF80FEu, {0xFE, 0x80, 0xFF, 0x00}},
    };
    for (const auto& t : cases32) {
        EXPECT_EQ(Bytes_GetU32(t.b), t.value) << std::hex << t.value;
        EXPECT_EQ(Bytes_GetI32(t.b), static_cast<int32_t>(t.value)) << std::hex << t.value;
        uint8_t put[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        Bytes_PutU32(put + 1, t.value);
        EXPECT_EQ(std::vector<uint8_t>(put, put + 6),
                  (std::vector<uint8_t>{0xAA, t.b[0], t.b[1], t.b[2], t.b[3], 0xAA}));
        Bytes_PutI32(put + 1, static_cast<int32_t>(t.value));
        EXPECT_EQ(Bytes_GetU32(put + 1), t.value);
        std::vector<uint8_t> out{0x55};
        Bytes_AppendU32(out, t.value);
        EXPECT_EQ(out, (std::vector<uint8_t>{0x55, t.b[0], t.b[1], t.b[2], t.b[3]}));
    }

    // 16-bit writes take the low half of a wider value and leave the bytes around them alone.
    const struct {
        uint32_t value;
        uint16_t read;
        uint8_t b[2];
    } cases16[] = {
        {0x0000, 0x0000, {0x00, 0x00}},
        {0x1234, 0x1234, {0x34, 0x12}},
        {0x80FF, 0x80FF, {0xFF, 0x80}},
        {0xABCD1234u, 0x1234, {0x34, 0x12}},
    };
    for (const auto& t : cases16) {
        EXPECT_EQ(Bytes_GetU16(t.b), t.read) << std::hex << t.value;
        uint8_t put[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        Bytes_PutU16(put + 1, t.value);
        EXPECT_EQ(std::vector<uint8_t>(put, put + 4), (std::vector<uint8_t>{0xAA, t.b[0], t.b[1], 0xAA}));
        std::vector<uint8_t> out;
        Bytes_AppendU16(out, t.value);
        EXPECT_EQ(out, (std::vector<uint8_t>{t.b[0], t.b[1]}));
    }
}

}  // namespace
