// The double-byte aware path scanners. The bytes 0x95 0x5C are one double-byte character whose
// trail byte equals a backslash; 0x83 0x41 one whose trail byte equals 'A'. Natively the lead
// bytes are the code page 932 ranges; under Wine they come from the system with code page 932.
#include "platform/util/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kHyo[] = "\x95\x5C";  // double-byte, trail byte 0x5C

std::string S(const char* a, const char* b = "", const char* c = "") { return std::string(a) + b + c; }

TEST(StrIsLeadByte, CodePage932Ranges)
{
    const struct {
        unsigned char c;
        int lead;
    } cases[] = {
        {0x00, 0}, {0x5C, 0}, {0x7F, 0}, {0x80, 0}, {0x81, 1}, {0x95, 1}, {0x9F, 1},
        {0xA0, 0}, {0xA1, 0}, {0xDF, 0}, {0xE0, 1}, {0xFC, 1}, {0xFD, 0}, {0xFF, 0},
    };
    for (const auto& t : cases) EXPECT_EQ(Str_IsLeadByte(t.c) != 0, t.lead != 0) << "byte " << int(t.c);
}

// One step over a character: the text and where it ends (bytes from the start, -1 for the
// terminator only), the step from `at`.
TEST(StrCharBytes, StepsOneCharacterAndStopsAtTheEnd)
{
    const struct {
        const char* what;
        std::string text;
        int at;
        int end;
        size_t bytes;
    } cases[] = {
        {"terminator", std::string("", 1), 0, -1, 0},
        {"single byte", "A", 0, -1, 1},
        {"half-width kana", "\xB1", 0, -1, 1},
        {"double byte", S(kHyo), 0, -1, 2},
        {"double byte, trail 'A'", "\x83\x41", 0, -1, 2},
        {"lead before terminator", "A\x95", 1, -1, 1},
        {"after a lone lead", "A\x95", 2, -1, 0},
        {"lead at the end", S(kHyo), 0, 1, 1},
        {"at the end", "AB", 1, 1, 0},
        {"past the end", "AB", 2, 1, 0},
        {"end after the character", S(kHyo, "A"), 0, 2, 2},
        {"terminator before the end", std::string("A\0B", 3), 1, 3, 0},
        {"lead, then terminator before the end", std::string("\x95\0B", 3), 0, 3, 1},
    };
    for (const auto& t : cases) {
        const char* p = t.text.c_str();
        EXPECT_EQ(Str_CharBytes(p + t.at, t.end < 0 ? nullptr : p + t.end), t.bytes) << t.what;
    }
}

// One table for the four splitting scanners: what each gives for a text, and its result.
struct SplitCase {
    std::string text;
    std::string directory;
    int dirResult;
    std::string fileName;
    int nameResult;
    std::string stripped;
    int stripResult;  // Path_StripExtension, fileNameOnly 0
    std::string strippedName;
    int stripNameResult;  // fileNameOnly 1
};

TEST(PathScanners, SplitTable)
{
    const SplitCase cases[] = {
        {"a\\b\\c.txt", "a\\b\\", 0, "c.txt", 0, "a\\b\\c", 0, "c", 0},
        {"c.txt", "", 1, "", 1, "c", 0, "", 1},
        {"a.tar.gz", "", 1, "", 1, "a.tar", 0, "", 1},
        {"noext", "", 1, "", 1, "", 1, "", 1},
        {"dir.d\\file", "dir.d\\", 0, "file", 0, "dir", 0, "", 1},
        {"dir\\", "dir\\", 0, "", 0, "", 1, "", 1},
        // The trail byte 0x5C is no folder separator.
        {S(kHyo, "a.bmp"), "", 1, "", 1, S(kHyo, "a"), 0, "", 1},
        {S("x\\", kHyo), "x\\", 0, kHyo, 0, "", 1, "", 1},
        {S("x\\", kHyo, ".sav"), "x\\", 0, S(kHyo, ".sav"), 0, S("x\\", kHyo), 0, kHyo, 0},
        {S("x\\", kHyo, "\\y"), S("x\\", kHyo, "\\"), 0, "y", 0, "", 1, "", 1},
        // A lead byte directly before the terminator ends the text there.
        {"a\\b\x95", "a\\", 0, "b", 0, "", 1, "", 1},
    };
    for (const SplitCase& t : cases) {
        char out[PATH_MAX_BYTES];
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Path_GetDirectory(out, t.text.c_str()), t.dirResult);
        EXPECT_EQ(std::string(out), t.directory);
        EXPECT_EQ(Path_GetFileName(out, t.text.c_str()), t.nameResult);
        EXPECT_EQ(std::string(out), t.fileName);
        EXPECT_EQ(Path_StripExtension(out, t.text.c_str(), 0), t.stripResult);
        EXPECT_EQ(std::string(out), t.stripped);
        EXPECT_EQ(Path_StripExtension(out, t.text.c_str(), 1), t.stripNameResult);
        EXPECT_EQ(std::string(out), t.strippedName);
    }
}

TEST(PathScanners, NeverReadPastTheTerminator)
{
    // A dangling lead byte, then the terminator, then bytes that must stay unseen.
    const char text[] = {'a', '.', 'b', '\x95', 0, '\\', '.', 'x', 0};
    char out[PATH_MAX_BYTES];
    EXPECT_EQ(Path_GetDirectory(out, text), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Path_GetExtension(out, text, 1), 2);
    EXPECT_STREQ(out, ".b");
    EXPECT_EQ(Path_StripExtension(out, text, 0), 0);
    EXPECT_STREQ(out, "a");

    char lower[] = {'A', '\x95', 0, 'Q', 0};
    Str_ToLowerAscii(lower);
    EXPECT_EQ(lower[0], 'a');
    EXPECT_EQ(lower[3], 'Q');
}

TEST(PathScanners, ExtensionAndLowerCase)
{
    const struct {
        std::string text;
        int lower;
        std::string out;
        int length;
    } cases[] = {
        {"GAME_001.SAV", 1, ".sav", 4},
        {"GAME_001.SAV", 0, ".SAV", 4},
        {"noext", 1, "", 0},
        {"a.b\\c", 0, ".b\\c", 4},
        {S("x", kHyo, ".DAT"), 1, ".dat", 4},
        // The trail byte 0x41 ('A') of a double-byte character is not lower-cased.
        {"f.X\x83\x41", 1, ".x\x83\x41", 4},
    };
    for (const auto& t : cases) {
        char out[PATH_MAX_BYTES];
        EXPECT_EQ(Path_GetExtension(out, t.text.c_str(), t.lower), t.length) << t.text;
        EXPECT_EQ(std::string(out), t.out) << t.text;
    }
}

TEST(PathScanners, AddBackslash)
{
    const struct {
        std::string text;
        std::string out;
        int result;
    } cases[] = {
        {"a", "a\\", 0},
        {"a\\", "a\\", 0},
        {"", "", 1},
        {kHyo, S(kHyo, "\\"), 0},  // the trail byte 0x5C is not a backslash
        {S("d\\", kHyo), S("d\\", kHyo, "\\"), 0},
        {"a\x95", "a\x95", 1},  // a dangling lead byte would swallow it
        {std::string(258, 'x'), std::string(258, 'x') + "\\", 0},
        {std::string(259, 'x'), std::string(259, 'x'), 1},  // no room in a path buffer
    };
    for (const auto& t : cases) {
        char buf[PATH_MAX_BYTES + 8] = {};
        std::memcpy(buf, t.text.c_str(), t.text.size() + 1);
        EXPECT_EQ(Path_AddBackslash(buf), t.result) << t.text.size();
        EXPECT_EQ(std::string(buf), t.out);
    }
}

TEST(PathScanners, LongResultsAreRefusedNotTruncated)
{
    const std::string longDir = std::string(300, 'd') + "\\f.txt";
    char out[PATH_MAX_BYTES];
    EXPECT_EQ(Path_GetDirectory(out, longDir.c_str()), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Path_GetFileName(out, longDir.c_str()), 0);
    EXPECT_STREQ(out, "f.txt");
    const std::string longExt = "a." + std::string(300, 'e');
    EXPECT_EQ(Path_GetExtension(out, longExt.c_str(), 0), 0);
    EXPECT_STREQ(out, "");
}

TEST(StrHash37, KnownValues)
{
    EXPECT_EQ(Str_Hash37("abc"), 136518u);
    EXPECT_EQ(Str_Hash37(""), 0u);
    EXPECT_EQ(Str_Hash37("\xFF"), 1u);  // bytes count as signed: -1, then the absolute value
    EXPECT_EQ(Str_Hash37("\x80"), 128u);
    EXPECT_EQ(Str_Hash37("C:\\Games\\save\\game_001.sav"), 356966067u);  // wraps at 32 bits
    EXPECT_EQ(Str_Hash37("\x95\x5C\x8E\xA6"), 5298231u);
}

}  // namespace
