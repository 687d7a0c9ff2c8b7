// The program's narrow texts are compiled to Shift-JIS from UTF-8 sources.
#include <gtest/gtest.h>
#include <cstring>

TEST(Charset, NarrowLiteralsAreShiftJis)
{
    // "ソ" and "表" end in the trail byte 0x5C, the case every path scanner must respect.
    const char* so = "ソ";
    const char* hyo = "表";
    ASSERT_EQ(std::strlen(so), 2u);
    EXPECT_EQ(static_cast<unsigned char>(so[0]), 0x83);
    EXPECT_EQ(static_cast<unsigned char>(so[1]), 0x5C);
    EXPECT_EQ(static_cast<unsigned char>(hyo[0]), 0x95);
    EXPECT_EQ(static_cast<unsigned char>(hyo[1]), 0x5C);
}
