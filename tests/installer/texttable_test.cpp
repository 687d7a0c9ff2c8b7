// The tab-separated table reader: line cutting, comments, trimming, fields and numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/texttable.h"
#include "tools/lib/table_writer.h"

namespace {

const std::vector<std::string> kEmpty = {"<empty>"};

// Every kept line as its fields; an empty-line record as {"<empty>"}.
std::vector<std::vector<std::string>> Read(const std::string& text, uint32_t flags)
{
    CTEXT_TABLE table('\t');
    // Loaded from a copy in its own buffer, so a read past the given length shows under ASan.
    std::vector<char> bytes(text.begin(), text.end());
    if (bytes.empty()) {
        EXPECT_EQ(table.Load("", 0, flags), 1);  // length 0 means a path, and "" opens nothing
        return {};
    }
    EXPECT_EQ(table.Load(bytes.data(), uint32_t(bytes.size()), flags), 0);
    std::vector<std::vector<std::string>> out;
    for (uint32_t line = 0; line < table.GetLineCount(); line++) {
        uint32_t n = table.GetFieldCount(line);
        if (n == 0) {
            out.push_back(kEmpty);
            continue;
        }
        std::vector<std::string> fields;
        for (uint32_t f = 0; f < n; f++) fields.push_back(table.GetString(line, f));
        out.push_back(fields);
    }
    return out;
}

}  // namespace

TEST(TextTable, CutsLinesAndFields)
{
    using Lines = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::string text;
        uint32_t flags;
        Lines lines;
    };
    const std::string longField(1500, 'L');
    const Case cases[] = {
        {"crlf and lf, flags 3", "A\tB\r\nC\n", 3, {{"A", "B"}, {"C"}}},
        {"crlf and lf, flags 0", "A\tB\r\nC\n", 0, {{"A", "B"}, {"C"}, kEmpty}},
        {"lone cr is data", "A\rB\n", 3, {{"A\rB"}}},
        {"cr at the very end is data", "A\r", 3, {{"A\r"}}},
        {"blanks trimmed, tabs kept", "  x  \t y \n", 3, {{"x  ", " y"}}},
        {"blank-only line", "   \nz", 3, {{""}, {"z"}}},
        {"comments dropped with flag 2", "//a\n //b\n/\nx", 3, {{"//b"}, {"/"}, {"x"}}},
        {"comments kept without flag 2", "//a\r\n\r\nx", 1, {{"//a"}, {"x"}}},
        {"empty lines kept with flag 2 only", "a\n\n//c\nb", 2, {{"a"}, kEmpty, {"b"}}},
        {"empty separators", "a\t\tb\t\n", 3, {{"a", "", "b", ""}}},
        // A double-byte character is never split: 0x5C and even a tab as its second byte.
        {"trail byte 0x5c", "\x95\x5C\t\x83\x5C\\\n", 3, {{"\x95\x5C", "\x83\x5C\\"}}},
        {"trail byte is a tab", "\x81\tx\ty", 3, {{"\x81\tx", "y"}}},
        {"lead byte before the end of a line", "a\tb\x81\nc", 3, {{"a", "b"}, {"c"}}},
        {"lead byte at the end of the text", "a\t\x81", 3, {{"a", ""}}},
        {"lead byte before a trimmed blank", "a\x81 ", 3, {{"a"}}},
        {"long line", "k\t" + longField + "\n", 3, {{"k", longField}}},
        {"only terminators, flags 0", "\n\r\n", 0, {kEmpty, kEmpty, kEmpty}},
        {"only terminators, flags 1", "\n\r\n", 1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text, c.flags), c.lines) << c.name;
}

TEST(TextTable, LooksUpStringsAndNumbers)
{
    CTEXT_TABLE table('\t');
    EXPECT_EQ(table.GetFieldCount(0), 0u);  // nothing loaded yet
    EXPECT_EQ(table.GetString(0, 0), nullptr);
    EXPECT_EQ(table.GetInt(0, 0), 0);

    const std::string text = TextTable_Build(
        {{"  42MB", "-7", "", "abc"}, {" \t y", "99999999999", "-99999999999", "+12"}});
    ASSERT_EQ(table.Load(text.data(), uint32_t(text.size()), 3), 0);
    // Leading blanks of a line are trimmed; those of a later field stay.
    EXPECT_STREQ(table.GetString(0, 0), "42MB");
    EXPECT_EQ(table.GetInt(0, 0), 42);
    EXPECT_EQ(table.GetInt(0, 1), -7);
    EXPECT_EQ(table.GetInt(0, 2), 0);
    EXPECT_EQ(table.GetInt(0, 3), 0);
    EXPECT_EQ(table.GetInt(0, 4), 0);  // missing field
    EXPECT_EQ(table.GetInt(9, 0), 0);  // missing line
    EXPECT_EQ(table.GetInt(1, 2), INT32_MAX);
    EXPECT_EQ(table.GetInt(1, 3), INT32_MIN);
    EXPECT_EQ(table.GetInt(1, 4), 12);
    // Line 1 starts with a tab (after the trimmed blank), so field 0 is empty.
    EXPECT_STREQ(table.GetString(1, 0), "");
    EXPECT_EQ(table.GetFieldCount(1), 5u);
    EXPECT_STREQ(table.GetString(1, 1), " y");
    EXPECT_STREQ(table.GetString(1, 1, TEXT_SKIP_BLANKS), "y");

    const std::string mixed = "a\t \t \tz";
    CTEXT_TABLE spaces(' ');  // blank separator: the tabs stay in the fields
    ASSERT_EQ(spaces.Load(mixed.data(), uint32_t(mixed.size()), 3), 0);
    EXPECT_STREQ(spaces.GetString(0, 1, TEXT_SKIP_TABS), "");
    EXPECT_STREQ(spaces.GetString(0, 2, TEXT_SKIP_TABS | TEXT_SKIP_BLANKS), "z");
    EXPECT_EQ(spaces.GetFieldCount(3), 0u);
}

TEST(TextTable, LoadsFilesAndKeepsItsLinesWhenAFileIsMissing)
{
    std::string path = testing::TempDir() + "texttable_test.ini";
    ASSERT_EQ(TextTable_WriteFile(path.c_str(), "// head\r\nA\tB\r\n\r\nC\r\n"), 0);
    CTEXT_TABLE table('\t');
    ASSERT_EQ(table.Load(path.c_str(), 0, 3), 0);
    ASSERT_EQ(table.GetLineCount(), 2u);
    EXPECT_STREQ(table.GetString(0, 1), "B");
    EXPECT_STREQ(table.GetString(1, 0), "C");

    EXPECT_EQ(table.Load((path + ".missing").c_str(), 0, 3), 1);
    EXPECT_EQ(table.GetLineCount(), 2u);
    EXPECT_STREQ(table.GetString(1, 0), "C");

    // A reload replaces the lines; an empty file gives one empty-line record without flag 1.
    ASSERT_EQ(TextTable_WriteFile(path.c_str(), ""), 0);
    ASSERT_EQ(table.Load(path.c_str(), 0, 0), 0);
    EXPECT_EQ(table.GetLineCount(), 1u);
    EXPECT_EQ(table.GetFieldCount(0), 0u);
    std::remove(path.c_str());
}
