// The Windows test programs must run with the ANSI code page 932, or every double-byte rule
// that the scanners follow would be tested against the wrong table.
#include <gtest/gtest.h>
#include <windows.h>

TEST(WineCodePage, AnsiCodePageIs932)
{
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_FALSE(IsDBCSLeadByte(0x5C));
    EXPECT_FALSE(IsDBCSLeadByte(0xA1));  // half-width katakana are single bytes
}
