// File operations that exist only over the Windows functions: the read-only attribute on
// delete, the module folder and the shell's special folders.
#include "platform/util/file.h"
#include "platform/util/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace {

// The process id in the name keeps two runs on one machine from sharing a file. GetTempPathA ends
// its result with a backslash, so the name is appended directly.
std::string TempPath(const char* name)
{
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    return std::string(base) + "found_win_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

TEST(FileWin, DeleteClearsReadOnlyFirst)
{
    const std::string path = TempPath("ro.sav");
    ASSERT_EQ(File_CreateNew(path.c_str()), 0);
    // Windows refuses to delete a file that carries this attribute, so the delete below can return
    // 0 only if File_Delete takes the attribute off first.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(File_Delete(path.c_str(), 0), 0);
    EXPECT_EQ(File_IsMissing(path.c_str()), 1);
}

TEST(FileWin, ModuleDirectory)
{
    char out[PATH_MAX_BYTES];
    ASSERT_EQ(File_GetModuleDirectory(nullptr, out), 0);
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const size_t n = std::strlen(out);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(out[n - 1], '\\');
    // The result must be a literal prefix of the program's path with no backslash after it, which
    // pins it to the last folder: C:\t\a.exe gives C:\t\.
    EXPECT_EQ(std::string(exe).compare(0, n, out), 0);
    EXPECT_EQ(std::strchr(exe + n, '\\'), nullptr);

    ASSERT_EQ(File_GetModuleDirectory("kernel32.dll", out), 0);
    EXPECT_EQ(out[std::strlen(out) - 1], '\\');
    // The buffer still holds the folder of kernel32.dll here; a failed lookup must empty it rather
    // than leave the earlier answer.
    EXPECT_EQ(File_GetModuleDirectory("no_such_module.dll", out), 1);
    EXPECT_STREQ(out, "");
}

TEST(FileWin, SpecialFolders)
{
    for (int id : {5, 0x26}) {  // Documents, Program Files
        char out[PATH_MAX_BYTES];
        ASSERT_EQ(File_GetSpecialFolder(nullptr, id, out), 0) << id;
        const size_t n = std::strlen(out);
        ASSERT_GT(n, 3u);
        EXPECT_EQ(out[n - 1], '\\');
        EXPECT_NE(out[n - 2], '\\');
        EXPECT_EQ(GetFileAttributesA(out) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    }
}

}  // namespace
