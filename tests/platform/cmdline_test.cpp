// Command-line splitting in blank and quoted form, with double-byte characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/util/cmdline.h"
#include "platform/util/list.h"

namespace {

std::vector<std::string> Split(const char* line, int* count)
{
    CLIST list;
    *count = CommandLine_Parse(line, &list);
    std::vector<std::string> out;
    for (uint32_t k = 0; k < list.GetCount(); k++) {
        const char* s = static_cast<const char*>(list.Get(k));
        out.push_back(s ? s : "<missing>");
    }
    return out;
}

}  // namespace

TEST(CommandLine, SplitsBlankAndQuotedForms)
{
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", {}},
        {"/i", {"/i"}},
        {"a b c", {"a", "b", "c"}},
        {"a  b", {"a", "b"}},  // a run of blanks gives no empty token
        {" a", {"", "a"}},     // a leading blank gives an empty first one
        {"a ", {"a"}},
        {"a   ", {"a"}},
        {"\"a\" \"b c\"", {"a", "b c"}},
        {"\"a\"  \"\"", {"a", ""}},
        {"\"a\"\"b\"", {"a", "b"}},
        {"\"a\" b", {"a"}},         // an unquoted argument stops the split
        {"\"a\" \x95\x5C", {"a"}},  // so does a double-byte one
        {"\"abc", {}},              // unterminated: dropped
        {"\"a\" \"bc", {"a"}},
        // Double-byte characters are never split: trail bytes 0x20 and 0x22 do not count.
        {"\x81\x20x y", {"\x81\x20x", "y"}},
        {"\"\x81\x22\" z", {"\x81\x22"}},
        {"\x95\x5C\x95\x5C \x83\x5C", {"\x95\x5C\x95\x5C", "\x83\x5C"}},
        // A lead byte just before the end ends the scan without stepping past the terminator.
        {"ab\x81", {"ab\x81"}},
        {"a \x81", {"a", "\x81"}},
        {"\"a\x81", {}},
    };
    for (const Case& c : cases) {
        int count = -1;
        std::vector<std::string> got = Split(c.line, &count);
        EXPECT_EQ(got, c.args) << "line: " << c.line;
        EXPECT_EQ(count, int(c.args.size())) << "line: " << c.line;
    }
}

TEST(CommandLine, NullLineAndAppendingToAFilledList)
{
    CLIST list;
    EXPECT_EQ(CommandLine_Parse(nullptr, &list), 0);
    EXPECT_EQ(CommandLine_Parse("x y", &list), 2);
    EXPECT_EQ(CommandLine_Parse("z", &list), 3);  // the list's count, not the new arguments
    EXPECT_STREQ(static_cast<const char*>(list.Get(2)), "z");
}
