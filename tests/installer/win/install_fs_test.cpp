// The copy job over the real Windows file system: replacing read-only files, creating missing
// folders, and a target that stays locked, which must keep its old content.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/util/thread.h"
#include "installer/install_job.h"
#include "installer/texttable.h"
#include "installer/win/install_fs.h"
#include "tools/lib/table_writer.h"

namespace {

std::string Read(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<none>";
    // One read of at most 256 bytes: enough for the few bytes these tests write, but longer
    // content would come back cut.
    char buffer[256];
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    return std::string(buffer, got);
}

void Write(const std::string& path, const std::string& text)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(TextTable_WriteFile(path.c_str(), text), 0) << path;
}

// Records what the dialog would show; the pauses take no time.
class QuietView : public INSTALL_VIEW {
public:
    std::vector<std::string> messages;
    // Stays -1 until End is called, so a job that never ends its view differs from one ending with
    // 0 or 1.
    int ended = -1;
    int retryPauses = 0;
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void SetStatusText(const char*) override {}
    void SetPercentText(const char*) override {}
    void ShowMessage(const char* text, int) override { messages.push_back(text); }
    void End(int code) override { ended = code; }
    // Adds 1 only for a pause of exactly the retry length; other pauses are not counted.
    void Sleep(uint32_t ms) override { retryPauses += ms == INSTALL_RETRY_PAUSE_MS; }
};

class InstallFsTest : public testing::Test {
protected:
    std::string root, tool, dest;
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps concurrent runs apart, but every test in one process shares this
        // root. The closing backslash lets names be appended directly.
        root = std::string(temp) + "install_fs_test_" + std::to_string(GetCurrentProcessId()) + "\\";
        tool = root + "tool\\";
        dest = root + "game\\";
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA(tool.c_str(), nullptr);
        // CreateDirectoryA makes one level at a time, so parents come first. The target side gets
        // no "sub" folder: the job has to make it.
        CreateDirectoryA((tool + "Program\\").c_str(), nullptr);
        CreateDirectoryA((tool + "Program\\sub\\").c_str(), nullptr);
        CreateDirectoryA(dest.c_str(), nullptr);
    }
    void TearDown() override
    {
        std::string command = "cmd /c rmdir /s /q \"" + root.substr(0, root.size() - 1) + "\"";
        STARTUPINFOA si = {sizeof si};
        PROCESS_INFORMATION pi;
        // CreateProcessA takes a non-const command line, hence the writable copy; the iterators
        // leave out the terminator, so it is added by hand.
        std::vector<char> line(command.begin(), command.end());
        line.push_back(0);
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                           &pi)) {
            // The next test reuses the same root, so the removal should finish before its SetUp;
            // the limit of 10 seconds keeps a stuck command from hanging the run.
            WaitForSingleObject(pi.hProcess, 10000);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    uint32_t Run(const std::vector<std::string>& files, int installed, QuietView* view)
    {
        INSTALL_TABLE_SPEC spec;
        spec.files = files;
        std::string text = InstallTable_Build(spec);
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(table.Load(text.data(), uint32_t(text.size()), 3), 0);
        INSTALL_JOB job{&table, dest.c_str(), tool.c_str(), installed, &cancel, &fs, view};
        return Install_UpdateJob(&job);
    }
    CTEXT_TABLE table{'\t'};
    WIN_INSTALL_FS fs;
    std::atomic<int> cancel{0};
};

}  // namespace

TEST_F(InstallFsTest, ReplacesReadOnlyFilesAndMakesMissingFolders)
{
    Write(tool + "Program\\a.dat", "new a");
    Write(tool + "Program\\sub\\b.dat", "new b");
    Write(dest + "a.dat", "old a");
    // Windows refuses to overwrite a file with this attribute, so a plain replace would fail here.
    ASSERT_TRUE(SetFileAttributesA((dest + "a.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    QuietView view;
    ASSERT_EQ(Run({"a.dat", "sub\\b.dat"}, 1, &view), uint32_t(JOB_OK));
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(Read(dest + "a.dat"), "new a");
    EXPECT_EQ(Read(dest + "sub\\b.dat"), "new b");
    // With installed set to 1 the replaced content must survive under "old", a folder SetUp does
    // not create.
    EXPECT_EQ(Read(dest + "old\\a.dat"), "old a");
    EXPECT_EQ(GetFileAttributesA((dest + "a.dat").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // INVALID_FILE_ATTRIBUTES means the path does not exist: no temporary file stays behind.
    EXPECT_EQ(GetFileAttributesA((dest + "a.dat.new~").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(view.retryPauses, 0);
}

TEST_F(InstallFsTest, ALockedTargetKeepsItsOldContentAndIsReported)
{
    Write(tool + "Program\\a.dat", "new a");
    Write(dest + "a.dat", "old a");
    // Held open without sharing: the new file cannot take its place.
    HANDLE lock = CreateFileA((dest + "a.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    QuietView view;
    EXPECT_EQ(Run({"a.dat"}, 0, &view), uint32_t(JOB_FAILED));
    CloseHandle(lock);
    EXPECT_EQ(view.retryPauses, INSTALL_RETRIES);
    EXPECT_EQ(view.ended, 0);
    // One message for the file, not one for each attempt.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], "a.dat のコピーに失敗しました。");
    EXPECT_EQ(Read(dest + "a.dat"), "old a");
    EXPECT_EQ(GetFileAttributesA((dest + "a.dat.new~").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(InstallFsTest, AMissingSourceIsReportedAfterItsRetries)
{
    QuietView view;
    EXPECT_EQ(Run({"missing.dat"}, 0, &view), uint32_t(JOB_FAILED));
    EXPECT_EQ(view.retryPauses, INSTALL_RETRIES);
    // The failed copy must not leave an empty or partial target.
    EXPECT_EQ(GetFileAttributesA((dest + "missing.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}
