// The file object and the file operations on a temporary tree: natively over the POSIX
// stand-in, and under Wine over the ANSI Windows functions with code page 932.
#include "platform/util/file.h"
#include "platform/util/list.h"
#include "platform/util/path.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const FIND_ENTRY* EntryAt(const CLIST& list, uint32_t key) { return static_cast<const FIND_ENTRY*>(list.Get(key)); }

// Paths relative to the root, in key order from firstKey.
std::vector<std::string> Relative(const CLIST& list, const TempFolder& tmp, uint32_t firstKey = 0)
{
    std::vector<std::string> out;
    const std::string root = tmp.Path();
    for (uint32_t k = firstKey; k < list.GetCount(); ++k) {
        const FIND_ENTRY* e = EntryAt(list, k);
        if (!e) return {"missing key " + std::to_string(k)};
        std::string p = e->path;
        out.push_back(p.compare(0, root.size(), root) == 0 ? p.substr(root.size()) : "outside:" + p);
    }
    return out;
}

size_t IndexOf(const std::vector<std::string>& v, const std::string& s)
{
    return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

TEST(FileObject, OpenReadWriteSize)
{
    TempFolder tmp;
    const std::string path = tmp.Path("data.bin");
    {
        CFILE f(path.c_str());
        EXPECT_EQ(f.Open(FILE_ACCESS_READ), 1);  // read access opens existing files only
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(File_IsMissing(path.c_str()), 1);
        ASSERT_EQ(f.Open(FILE_ACCESS_READ | FILE_ACCESS_WRITE), 0);  // creates
        EXPECT_EQ(f.GetSize(), 0u);
        EXPECT_EQ(f.WriteAt("hello", 0, 5), 0);
        EXPECT_EQ(f.WriteAt("XY", 10, 2), 0);  // past the end: the gap reads as zeros
        EXPECT_EQ(f.GetSize(), 12u);
        char buf[32];
        uint32_t got = 99;
        EXPECT_EQ(f.ReadAt(buf, 3, 20, &got), 0);  // a short read is success
        EXPECT_EQ(got, 9u);
        EXPECT_EQ(std::string(buf, 9), std::string("lo\0\0\0\0\0XY", 9));
        EXPECT_EQ(f.ReadAt(buf, 100, 4, &got), 0);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(f.CloseChecked(), 0);
        EXPECT_EQ(f.CloseChecked(), 1);  // nothing open
        f.Close();                       // harmless when closed
    }
    {
        // Write access opens without truncating.
        CFILE f(path.c_str());
        ASSERT_EQ(f.Open(FILE_ACCESS_WRITE), 0);
        EXPECT_EQ(f.WriteAt("J", 0, 1), 0);
        f.Close();
        EXPECT_EQ(tmp.Read("data.bin"), Bytes(std::string("Jello\0\0\0\0\0XY", 12)));
    }
    {
        // A read-only handle refuses writes; the destructor closes.
        CFILE f(path.c_str());
        ASSERT_EQ(f.Open(FILE_ACCESS_READ), 0);
        EXPECT_EQ(f.Open(FILE_ACCESS_READ), 0);  // a second open replaces the handle
        EXPECT_EQ(f.WriteAt("zz", 0, 2), 1);
        EXPECT_EQ(f.GetSize(), 12u);
    }
    {
        CFILE none;
        EXPECT_EQ(none.Open(FILE_ACCESS_READ | FILE_ACCESS_WRITE), 1);
        uint32_t got = 7;
        char c;
        EXPECT_EQ(none.ReadAt(&c, 0, 1, &got), 1);
        EXPECT_EQ(none.GetSize(), 0u);
        // A path longer than the object holds is not cut to a shorter one.
        const std::string longPath = tmp.Path(std::string(300, 'n'));
        CFILE tooLong(longPath.c_str());
        EXPECT_EQ(tooLong.Open(FILE_ACCESS_READ | FILE_ACCESS_WRITE), 1);
    }
}

#ifndef _WIN32
TEST(FileObject, FailedWriteIsReported)
{
    // Every write to this device fails for want of space.
    CFILE full("/dev/full");
    if (full.Open(FILE_ACCESS_WRITE) != 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(full.WriteAt("data", 0, 4), 1);
    EXPECT_EQ(full.GetSize(), 0u);  // not a disk file
}
#endif

TEST(FileOperations, CreateNewAndDelete)
{
    TempFolder tmp;
    const std::string fresh = tmp.Path("fresh.sav");
    EXPECT_EQ(File_CreateNew(fresh.c_str()), 0);
    EXPECT_EQ(File_IsMissing(fresh.c_str()), 0);
    EXPECT_TRUE(tmp.Read("fresh.sav").empty());

    // An existing file: 1, and its contents stay.
    ASSERT_TRUE(tmp.Write("old.sav", Bytes("keep")));
    EXPECT_EQ(File_CreateNew(tmp.Path("old.sav").c_str()), 1);
    EXPECT_EQ(tmp.Read("old.sav"), Bytes("keep"));

    // Missing folders are made before the second attempt.
    const std::string nested = tmp.Path("a\\b\\c\\new.sav");
    EXPECT_EQ(File_CreateNew(nested.c_str()), 0);
    EXPECT_EQ(File_IsMissing(nested.c_str()), 0);

    EXPECT_EQ(File_Delete(nested.c_str(), 0), 0);
    EXPECT_EQ(File_IsMissing(nested.c_str()), 1);
    EXPECT_EQ(File_Delete(nested.c_str(), 0), 1);
}

TEST(FileOperations, CreateDirectoryTree)
{
    TempFolder tmp;
    const std::string deep = tmp.Path("x\\y\\z\\");
    EXPECT_EQ(File_CreateDirectoryTree(deep.c_str()), 0);
    EXPECT_EQ(File_IsMissing(tmp.Path("x\\y\\z").c_str()), 0);
    EXPECT_EQ(File_CreateDirectoryTree(deep.c_str()), 1);  // exists: advisory failure
    EXPECT_EQ(File_CreateDirectoryTree(""), 1);

    // The trail byte 0x5C of a double-byte name is no separator: one folder "\x95\x5C".
    ASSERT_EQ(File_CreateDirectoryTree(tmp.Path("\x95\x5C").c_str()), 0);
    const std::string dbcs = tmp.Path(
        "\x95\x5C"
        "\\sub");
    EXPECT_EQ(File_CreateDirectoryTree(dbcs.c_str()), 0);
    EXPECT_EQ(File_IsMissing(dbcs.c_str()), 0);
#ifndef _WIN32
    EXPECT_EQ(File_IsMissing(tmp.Path("\x95").c_str()), 1);  // no folder named by the lead byte
#endif
}

class FileWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"b.sav", "a.sav", "c.sav", "x.txt", "sub\\a.sav", "sub\\deep\\z.SAV", "sub\\noext"}) {
            const std::string p = tmp.Path(f);
            ASSERT_EQ(File_CreateNew(p.c_str()), 0) << f;
        }
    }
    TempFolder tmp;
};

TEST_F(FileWalk, SortedListingContinuesTheKeys)
{
    CLIST out;
    char* first = static_cast<char*>(std::malloc(sizeof(FIND_ENTRY)));
    std::memset(first, 0, sizeof(FIND_ENTRY));
    out.Append(first);  // what the list held before keeps key 0
    EXPECT_EQ(File_ListFiles(tmp.Path().c_str(), ".sav", nullptr, &out, FIND_FILES | FIND_SORT), 0);
    ASSERT_EQ(out.GetCount(), 4u);
    EXPECT_EQ(Relative(out, tmp, 1), (std::vector<std::string>{"a.sav", "b.sav", "c.sav"}));
    for (uint32_t k = 1; k < 4; ++k) {
        const FIND_ENTRY* e = EntryAt(out, k);
        EXPECT_EQ(e->hash, Str_Hash37(e->path));
        EXPECT_EQ(e->isDirectory, 0u);
        EXPECT_EQ(std::string(e->name), std::string(1, char('a' + k - 1)));
    }
}

TEST_F(FileWalk, RecursiveWalkIsDepthFirstAndGapFree)
{
    CLIST out;
    const int added = File_FindFiles(tmp.Path().c_str(), "*", nullptr, nullptr, &out, 5,
                                     FIND_DIRS | FIND_FILES | FIND_RECURSE);
    EXPECT_EQ(added, 9);
    std::vector<std::string> order;
    for (uint32_t k = 5; k < 5 + 9; ++k) {
        const FIND_ENTRY* e = EntryAt(out, k);
        ASSERT_NE(e, nullptr) << k;
        order.push_back(std::string(e->path).substr(tmp.Path().size()));
        const bool dir = order.back() == "sub" || order.back() == "sub\\deep";
        EXPECT_EQ(e->isDirectory, dir ? 1u : 0u) << order.back();
        if (dir) EXPECT_STREQ(e->name, "");  // no dot in the name
    }
    // Each directory comes before what lies in it, and its contents follow it directly.
    const size_t sub = IndexOf(order, "sub"), deep = IndexOf(order, "sub\\deep");
    ASSERT_LT(sub, order.size());
    ASSERT_LT(deep, order.size());
    EXPECT_LT(sub, IndexOf(order, "sub\\a.sav"));
    EXPECT_LT(deep, IndexOf(order, "sub\\deep\\z.SAV"));
    EXPECT_EQ(IndexOf(order, "sub\\deep\\z.SAV"), deep + 1);

    // Directories only, one level.
    CLIST dirs;
    EXPECT_EQ(File_FindFiles(tmp.Path().c_str(), "*", nullptr, nullptr, &dirs, 0, FIND_DIRS), 1);
    EXPECT_EQ(Relative(dirs, tmp), (std::vector<std::string>{"sub"}));
    // A folder that does not exist gives nothing.
    EXPECT_EQ(File_FindFiles(tmp.Path("none\\").c_str(), "*", nullptr, nullptr, &dirs, 0, FIND_FILES), 0);
}

TEST_F(FileWalk, FilterListMatchesLowerCasedExtensions)
{
    auto text = [](const char* s) {
        char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
        std::strcpy(p, s);
        return p;
    };
    CLIST filter;
    filter.Append(text(".txt"));
    filter.Append(text(".sav"));
    CLIST out;
    EXPECT_EQ(File_ListFiles(tmp.Path().c_str(), nullptr, &filter, &out, FIND_FILES | FIND_RECURSE), 0);
    std::vector<std::string> got = Relative(out, tmp);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a.sav", "b.sav", "c.sav", "sub\\a.sav", "sub\\deep\\z.SAV", "x.txt"}));

    // A filter with no strings admits no file; directories still pass.
    CLIST none, out2;
    EXPECT_EQ(File_FindFiles(tmp.Path().c_str(), "*", nullptr, &none, &out2, 0, FIND_FILES | FIND_DIRS), 1);
    EXPECT_EQ(Relative(out2, tmp), (std::vector<std::string>{"sub"}));
}

TEST_F(FileWalk, SortKeepsTheWalkOrderOfEqualNames)
{
    CLIST walk;
    File_ListFiles(tmp.Path().c_str(), ".sav", nullptr, &walk, FIND_FILES | FIND_RECURSE);
    const std::vector<std::string> found = Relative(walk, tmp);
    const bool rootFirst = IndexOf(found, "a.sav") < IndexOf(found, "sub\\a.sav");

    CLIST sorted;
    File_ListFiles(tmp.Path().c_str(), ".sav", nullptr, &sorted, FIND_FILES | FIND_RECURSE | FIND_SORT);
    const std::vector<std::string> expect = rootFirst ? std::vector<std::string>{"a.sav", "sub\\a.sav", "b.sav",
                                                                                 "c.sav", "sub\\deep\\z.SAV"}
                                                      : std::vector<std::string>{"sub\\a.sav", "a.sav", "b.sav",
                                                                                 "c.sav", "sub\\deep\\z.SAV"};
    EXPECT_EQ(Relative(sorted, tmp), expect);
}

TEST(FileWalkLimits, EntriesWhosePathDoesNotFitAreSkipped)
{
    TempFolder tmp;
    // A folder whose path leaves room for short names only.
    const size_t room = PATH_MAX_BYTES - 1 - tmp.Path().size();
    ASSERT_GT(room, 60u);
    const std::string folder = std::string(room - 40, 'f') + "\\";
    std::filesystem::create_directories(tmp.Host(folder));
    const std::string longName(45, 'L');
    ASSERT_TRUE(tmp.Write(folder + "short.sav", {}));
    if (!tmp.Write(folder + longName, {})) GTEST_SKIP() << "the file system refuses the long path";
    CLIST out;
    EXPECT_EQ(File_FindFiles(tmp.Path(folder).c_str(), "*", nullptr, nullptr, &out, 0, FIND_FILES), 1);
    ASSERT_NE(EntryAt(out, 0), nullptr);
    EXPECT_EQ(std::string(EntryAt(out, 0)->path), tmp.Path(folder + "short.sav"));
}

}  // namespace
