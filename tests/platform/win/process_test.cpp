// Program launch under Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/util/process.h"

TEST(Process, StartsAProgramWhosePathHasBlanksAndReadsItsExitCode)
{
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    std::string folder = std::string(temp) + "proc test dir\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    char sys[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(sys, MAX_PATH), 0u);
    std::string program = folder + "run me.exe";
    ASSERT_TRUE(CopyFileA((std::string(sys) + "\\cmd.exe").c_str(), program.c_str(), FALSE));
    // A decoy named by the first word must not be what starts.
    std::string decoy = std::string(temp) + "proc.exe";
    CopyFileA((std::string(sys) + "\\cmd.exe").c_str(), decoy.c_str(), FALSE);

    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    uint32_t code = 0;
    ASSERT_EQ(Process_Run(program.c_str(), "/c exit 7", 1, &code), 0);
    EXPECT_EQ(code, 7u);
    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    std::string expected = folder.substr(0, folder.size() - 1);
    EXPECT_TRUE(_stricmp(now, expected.c_str()) == 0 || _stricmp(now, folder.c_str()) == 0) << now;
    SetCurrentDirectoryA(before);

    EXPECT_EQ(Process_Run((folder + "missing.exe").c_str(), nullptr, 1, &code), 1);
    EXPECT_EQ(Process_Run("C:\\a\" \"b.exe", nullptr, 0, nullptr), 1);
    DeleteFileA(program.c_str());
    DeleteFileA(decoy.c_str());
    RemoveDirectoryA(folder.c_str());
}

// Every Windows that runs this program, Wine included, is of the NT family; the start-up's OS
// table answers through the same function.
TEST(SystemVersion, WindowsNTIsReportedAsSuch) { EXPECT_EQ(System_IsWindowsNT(), 1); }
