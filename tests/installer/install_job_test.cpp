// The install tool's copy job against an in-memory file system and a recording progress view:
// the plan for installed and new games, backups, retries, cancel, progress texts, and tables
// that must not touch anything.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/util/thread.h"
#include "installer/install_job.h"
#include "installer/texttable.h"
#include "tools/lib/table_writer.h"

namespace {

// Runs the install job against fakes that hold files, folders and read-only marks in maps and sets
// and log what the job reports. A Rig lays the source files under the tool's Program folder,
// builds the text table, and hands the job pointers to the table, the cancel flag and both fakes.
// The tests seed old files, injected failures or a cancel before running the job, then read the
// resulting files, the change log and the view's records. Nothing touches the disk or really
// waits, so long retry sequences finish at once.
const char kDest[] = "C:\\Games\\Corvasse\\";
const char kTool[] = "D:\\Setup\\";

// Files by full path; a copy needs its destination's folder to exist, as on Windows.
class FakeFs : public INSTALL_FS {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders;  // with trailing backslash
    std::set<std::string> readOnly;
    // Counts down by one for each failed copy. The key is the final name, so a copy to the
    // temporary name beside it draws on the same count.
    std::map<std::string, int> copyFailures;  // destination (without the temporary suffix) -> failures left
    std::set<std::string> failMove;           // move targets that always fail
    std::vector<std::string> changes;         // every operation that changed something

    void AddFolderTree(const std::string& folder)
    {
        // Adds each prefix that ends in a backslash: "C:\Games\Corvasse\" gives "C:\", "C:\Games\"
        // and the whole path. Text after the last backslash is ignored, so the argument needs its
        // trailing one.
        for (size_t i = folder.find('\\'); i != std::string::npos; i = folder.find('\\', i + 1))
            folders.insert(folder.substr(0, i + 1));
    }
    static std::string Parent(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }
    // Maps a temporary name to the file it will become, "b.dat.new~" to "b.dat"; other paths come
    // back unchanged.
    static std::string Plain(const std::string& path)
    {
        const std::string suffix = ".new~";
        if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return path.substr(0, path.size() - suffix.size());
        return path;
    }

    // A folder is found only when asked for without its trailing backslash, because one is
    // appended before the lookup.
    int Exists(const char* path) override { return files.count(path) || folders.count(std::string(path) + "\\"); }
    int Copy(const char* destination, const char* source) override
    {
        // Injected failures come before the real checks, so an attempt uses one up even when the
        // copy could not have worked anyway.
        auto fail = copyFailures.find(Plain(destination));
        if (fail != copyFailures.end() && fail->second > 0) {
            fail->second--;
            return 1;
        }
        if (!files.count(source) || !folders.count(Parent(destination)) || readOnly.count(destination)) return 1;
        files[destination] = files[source];
        // The read-only mark travels with the copy, as CopyFile does on Windows, so a backup of a
        // read-only file is read-only too.
        if (readOnly.count(source)) readOnly.insert(destination);
        changes.push_back(std::string("copy ") + destination);
        return 0;
    }
    int CreateDirectoryTree(const char* path) override
    {
        std::string folder = path;
        if (folder.back() != '\\') folder += '\\';
        // An existing folder returns 1, the same value as a failure, and leaves no entry in the
        // change log.
        if (folders.count(folder)) return 1;
        AddFolderTree(folder);
        changes.push_back("mkdir " + folder);
        return 0;
    }
    int Move(const char* from, const char* to, int replace) override
    {
        // An existing target is replaced only if the caller asks for it and the target is not
        // read-only. A refused move leaves both files as they were.
        if (!files.count(from) || failMove.count(to) || (files.count(to) && (!replace || readOnly.count(to)))) return 1;
        files[to] = files[from];
        files.erase(from);
        // The target takes over the mark of the moved file: its own is dropped first, then the
        // source's is carried across.
        readOnly.erase(to);
        if (readOnly.count(from)) {
            readOnly.erase(from);
            readOnly.insert(to);
        }
        changes.push_back(std::string("move ") + to);
        return 0;
    }
    int Delete(const char* path) override
    {
        // The mark is dropped first, so a read-only file can be deleted here; a missing file
        // returns 1 and is not logged.
        readOnly.erase(path);
        if (!files.erase(path)) return 1;
        changes.push_back(std::string("delete ") + path);
        return 0;
    }
    // Works only on an existing file and adds nothing to the change log.
    int SetReadOnly(const char* path, int on) override
    {
        if (!files.count(path)) return 1;
        if (on) readOnly.insert(path);
        else readOnly.erase(path);
        return 0;
    }
};

class FakeView : public INSTALL_VIEW {
public:
    std::vector<std::string> events;
    std::vector<std::string> percents;
    std::vector<uint32_t> sleeps;
    std::vector<std::string> messages;
    // -1 means that End was not called, which keeps a job that never reports apart from one that
    // reports failure with 0. The count beside it catches a second call.
    int ended = -1;
    int endCount = 0;
    // Runs inside the job's own progress call, which lets a test step in at an exact position.
    std::function<void(int)> onPosition;

    void SetProgressRange(int maximum) override { events.push_back("range " + std::to_string(maximum)); }
    void SetProgressPos(int position) override
    {
        events.push_back("pos " + std::to_string(position));
        if (onPosition) onPosition(position);
    }
    void SetStatusText(const char* text) override { events.push_back(std::string("status ") + text); }
    void SetPercentText(const char* text) override { percents.push_back(text); }
    void ShowMessage(const char* text, int icon) override
    {
        messages.push_back((icon == INSTALL_ICON_WARNING ? "W:" : "I:") + std::string(text));
    }
    void End(int code) override
    {
        ended = code;
        endCount++;
    }
    // Records the pause instead of taking it. The length tells the pauses apart: 100 ms for an
    // animation step, 1000 ms before a copy is tried again.
    void Sleep(uint32_t ms) override { sleeps.push_back(ms); }
    int CountSleeps(uint32_t ms) const
    {
        int n = 0;
        for (uint32_t s : sleeps) n += s == ms;
        return n;
    }
};

// The job receives pointers into this object, so it has to outlive the run.
struct Rig {
    INSTALL_TABLE_SPEC spec;
    CTEXT_TABLE table{'\t'};
    FakeFs fs;
    FakeView view;
    std::atomic<int> cancel{0};
    int installed = 0;

    Rig(std::vector<std::string> files, std::vector<std::string> folders = {})
    {
        spec.title = "Corvasse";
        spec.folders = folders;
        spec.files = files;
        spec.status = {"Copying", "please wait"};
        fs.AddFolderTree(kDest);
        fs.AddFolderTree(std::string(kTool) + "Program\\");
        for (const std::string& f : files) {
            std::string source = std::string(kTool) + "Program\\" + f;
            fs.AddFolderTree(FakeFs::Parent(source));
            // The content names its origin, so a check can tell a newly installed file from an old
            // one or a backup.
            fs.files[source] = "new:" + f;
        }
    }
    // An empty text means the table built from the spec, so a test of a table without content has
    // to pass at least a line break. The job runs on the calling thread and is finished on return.
    uint32_t Run(const std::string& text = "")
    {
        std::string t = text.empty() ? InstallTable_Build(spec) : text;
        EXPECT_EQ(table.Load(t.data(), uint32_t(t.size()), 3), 0);
        INSTALL_JOB job{&table, kDest, kTool, installed, &cancel, &fs, &view};
        return Install_UpdateJob(&job);
    }
    std::string At(const std::string& relative) const
    {
        auto it = fs.files.find(kDest + relative);
        return it == fs.files.end() ? "<none>" : it->second;
    }
};

}  // namespace

TEST(InstallJob, FreshInstallCreatesFoldersCopiesFilesAndReportsProgress)
{
    // In "\x95\x5C" the second byte equals a backslash but belongs to a double-byte character;
    // only the backslash after it separates folder and file. That folder is left out of the folder
    // list on purpose, so the first copy into it fails.
    Rig rig({"game.exe", "data\\base.dat", "\x95\x5C\\a.txt"}, {"data", "save\\slots"});
    ASSERT_EQ(rig.Run(), uint32_t(JOB_OK));
    EXPECT_EQ(rig.At("game.exe"), "new:game.exe");
    EXPECT_EQ(rig.At("data\\base.dat"), "new:data\\base.dat");
    EXPECT_EQ(rig.At("\x95\x5C\\a.txt"), "new:\x95\x5C\\a.txt");  // folder made by the copy's retry
    EXPECT_TRUE(rig.fs.folders.count(std::string(kDest) + "save\\slots\\"));
    for (const auto& f : rig.fs.files)
        EXPECT_EQ(f.first.find(".new~"), std::string::npos) << f.first;  // no temporary left
    EXPECT_EQ(rig.fs.folders.count(std::string(kDest) + "old\\"), 0u);   // not installed: no backup

    // Progress: range 10 per file; each file starts at 1 + 10 (i - 1) and walks to 10 i with a
    // pause of 100 ms per step.
    ASSERT_GE(rig.view.events.size(), 4u);
    EXPECT_EQ(rig.view.events[0], "range 30");
    EXPECT_EQ(rig.view.events[1], "status Copying\nplease wait\n");
    EXPECT_EQ(rig.view.events[2], "pos 1");
    EXPECT_EQ(rig.view.events[3], "pos 1");
    EXPECT_EQ(rig.view.events.back(), "pos 30");
    // 3 files with 10 steps each. No one-second pause appears, so the copy repeated after making
    // the folder does not count as a retry with a wait.
    EXPECT_EQ(rig.view.CountSleeps(100), 30);
    EXPECT_EQ(rig.view.CountSleeps(1000), 0);
    // One text before the first file and one after each file, rounded down: 2 of 3 is 66, not 67.
    EXPECT_EQ(rig.view.percents,
              (std::vector<std::string>{"0% (0 / 3)", "33% (1 / 3)", "66% (2 / 3)", "100% (3 / 3)"}));
    ASSERT_EQ(rig.view.messages.size(), 1u);
    EXPECT_EQ(rig.view.messages[0], "I:『Corvasse』 の\nアップデートが完了しました。\n");
    EXPECT_EQ(rig.view.ended, 1);
    EXPECT_EQ(rig.view.endCount, 1);
}

// Backups go to "old" inside the install folder and keep their relative path.
TEST(InstallJob, UpdateBacksUpReplacedFilesOnceAndClearsReadOnly)
{
    Rig rig({"a.dat", "sub\\b.dat", "c.dat"});
    rig.installed = 1;
    rig.fs.AddFolderTree(std::string(kDest) + "sub\\");
    rig.fs.files[std::string(kDest) + "a.dat"] = "old a";
    rig.fs.files[std::string(kDest) + "sub\\b.dat"] = "old b";
    // The fake refuses to move a file over a read-only one, so the update of b.dat can only
    // succeed if the job clears the mark first.
    rig.fs.readOnly.insert(std::string(kDest) + "sub\\b.dat");
    // c.dat is not there yet: nothing to back up. a.dat has a backup from an earlier run.
    rig.fs.AddFolderTree(std::string(kDest) + "old\\");
    rig.fs.files[std::string(kDest) + "old\\a.dat"] = "first a";

    ASSERT_EQ(rig.Run(), uint32_t(JOB_OK));
    EXPECT_EQ(rig.At("old\\a.dat"), "first a");  // an earlier backup is never overwritten
    EXPECT_EQ(rig.At("old\\sub\\b.dat"), "old b");
    EXPECT_EQ(rig.At("old\\c.dat"), "<none>");
    EXPECT_EQ(rig.At("a.dat"), "new:a.dat");
    EXPECT_EQ(rig.At("sub\\b.dat"), "new:sub\\b.dat");
    EXPECT_EQ(rig.At("c.dat"), "new:c.dat");
    EXPECT_EQ(rig.fs.readOnly.count(std::string(kDest) + "sub\\b.dat"), 0u);
    EXPECT_EQ(rig.view.ended, 1);
}

TEST(InstallJob, RetriesAFailedCopyAndSucceedsOnTheSecondRetry)
{
    Rig rig({"a.dat", "b.dat", "c.dat"});
    // The first attempt and the first retry fail, each with its second copy after making the
    // folders: four failed copies.
    rig.fs.copyFailures[std::string(kDest) + "b.dat"] = 4;
    ASSERT_EQ(rig.Run(), uint32_t(JOB_OK));
    // One wait for each failed attempt: the first attempt and the first retry use up two failures
    // each, and the second retry finds none left.
    EXPECT_EQ(rig.view.CountSleeps(1000), 2);
    EXPECT_EQ(rig.At("b.dat"), "new:b.dat");
    EXPECT_EQ(rig.At("c.dat"), "new:c.dat");
    EXPECT_EQ(rig.view.ended, 1);
}

// Covers both halves of a replacement, the copy to the temporary name and the move over the old
// file. Either failure has to end the same way, with the old file intact and no temporary left
// behind.
TEST(InstallJob, AFileThatKeepsFailingStopsTheJobAndLeavesTheOldFileAndLaterFiles)
{
    for (int failMove = 0; failMove < 2; failMove++) {
        Rig rig({"a.dat", "b.dat", "c.dat"});
        rig.installed = 1;
        rig.fs.files[std::string(kDest) + "b.dat"] = "old b";
        rig.fs.files[std::string(kDest) + "c.dat"] = "old c";
        if (failMove) rig.fs.failMove.insert(std::string(kDest) + "b.dat");  // the copy works, the swap does not
        else rig.fs.copyFailures[std::string(kDest) + "b.dat"] = 1000;
        EXPECT_EQ(rig.Run(), uint32_t(JOB_FAILED));
        // The job gives up after ten one-second waits; the 1000 injected failures are far more
        // than it can use up.
        EXPECT_EQ(rig.view.CountSleeps(1000), 10);
        ASSERT_EQ(rig.view.messages.size(), 1u);
        EXPECT_EQ(rig.view.messages[0], "W:b.dat のコピーに失敗しました。");
        EXPECT_EQ(rig.view.ended, 0);
        EXPECT_EQ(rig.At("a.dat"), "new:a.dat");
        EXPECT_EQ(rig.At("b.dat"), "old b");  // still the old file, never deleted
        EXPECT_EQ(rig.At("c.dat"), "old c");
        EXPECT_EQ(rig.At("b.dat.new~"), "<none>");
        // Only a.dat was completed, so the text stays at 1 of 3.
        EXPECT_EQ(rig.view.percents.back(), "33% (1 / 3)");
    }
}

// Only the second file's backup fails, yet a.dat is still the old one. That holds only if all
// backups are made before the first file is replaced.
TEST(InstallJob, AFailedBackupStopsBeforeAnythingIsReplaced)
{
    Rig rig({"a.dat", "b.dat"});
    rig.installed = 1;
    rig.fs.files[std::string(kDest) + "a.dat"] = "old a";
    rig.fs.files[std::string(kDest) + "b.dat"] = "old b";
    rig.fs.copyFailures[std::string(kDest) + "old\\b.dat"] = 1000;
    EXPECT_EQ(rig.Run(), uint32_t(JOB_FAILED));
    EXPECT_EQ(rig.At("a.dat"), "old a");
    EXPECT_EQ(rig.At("b.dat"), "old b");
    ASSERT_EQ(rig.view.messages.size(), 1u);
    EXPECT_EQ(rig.view.messages[0], "W:b.dat のバックアップに失敗しました。");
    EXPECT_EQ(rig.view.ended, 0);
}

TEST(InstallJob, CancelDuringTheThirdOfFiveFilesStopsBeforeTheFourth)
{
    Rig rig({"1.dat", "2.dat", "3.dat", "4.dat", "5.dat"});
    rig.view.onPosition = [&](int position) {
        // The third file's steps run from 21 to 30, so 25 falls in the middle. The flag takes
        // effect between files: this one is finished and counted, 3 of 5 being 60%.
        if (position == 25)  // the third file's animation
            rig.cancel = 1;
    };
    EXPECT_EQ(rig.Run(), uint32_t(JOB_FAILED));
    EXPECT_EQ(rig.At("3.dat"), "new:3.dat");
    EXPECT_EQ(rig.At("4.dat"), "<none>");
    EXPECT_EQ(rig.At("5.dat"), "<none>");
    EXPECT_EQ(rig.view.events.back(), "pos 30");  // the third file's animation ran out
    EXPECT_EQ(rig.view.percents.back(), "60% (3 / 5)");
    EXPECT_TRUE(rig.view.messages.empty());  // the flow shows the interruption message
    EXPECT_EQ(rig.view.ended, 0);
    EXPECT_EQ(rig.view.endCount, 1);
}

// With a total of zero the percentage must not divide by it. The range is still set and the job
// ends as a success, without a status text.
TEST(InstallJob, NoFilesCompletesAtOnce)
{
    Rig rig({});
    ASSERT_EQ(rig.Run(), uint32_t(JOB_OK));
    EXPECT_EQ(rig.view.events, (std::vector<std::string>{"range 0"}));
    EXPECT_EQ(rig.view.percents, (std::vector<std::string>{"0% (0 / 0)"}));
    EXPECT_EQ(rig.view.ended, 1);
    EXPECT_TRUE(rig.fs.changes.empty());
}

TEST(InstallJob, HostileTablesChangeNothing)
{
    // The tool's layout with the given counts and entry lines.
    auto layout = [](std::string d, std::string n, std::vector<std::string> entries) {
        std::vector<std::vector<std::string>> lines = {{"cap"}, {"t", "f", "k"}, {"q"}, {"1"}, {"s"}, {d}, {n}};
        for (const std::string& e : entries) lines.push_back({e});
        return TextTable_Build(lines);
    };
    // Announces no folders and exactly as many files as are given, which leaves the entry text as
    // the only thing to refuse.
    auto files = [&](std::vector<std::string> entries) { return layout("0", std::to_string(entries.size()), entries); };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"parent folder", files({"..\\evil.dll"})},
        {"parent deeper", files({"data\\..\\..\\evil.dll"})},
        {"parent with forward slash", files({"data/../../evil.dll"})},
        {"dots and blanks", files({"data\\. .\\x"})},
        {"three dots", files({"...\\x"})},
        {"folder climbs out", layout("1", "1", {"..\\outside", "a.dat"})},
        {"rooted", files({"\\Windows\\evil.dll"})},
        {"network", files({"\\\\server\\share\\x"})},
        {"drive", files({"C:\\Windows\\evil.dll"})},
        {"stream", files({"a.dat:hidden"})},
        {"empty entry", layout("0", "3", {"a.dat", "\t", "b.dat"})},
        {"blank entry", files({"a.dat", "   "})},
        {"files past the end", layout("0", "2", {"a.dat"})},
        {"folders past the end", layout("3", "1", {"x", "a.dat"})},
        {"negative files", layout("0", "-1", {"a.dat"})},
        {"negative folders", layout("-1", "1", {"x", "a.dat"})},
        {"huge count", layout("0", "2147483647", {"a.dat"})},
        {"too few lines", "caption\r\nt\tf\tk\r\nq\r\n"},
        {"product line short", "caption\r\nt\tf\r\nq\r\n1\r\ns\r\n0\r\n0\r\n"},
        {"empty", "\r\n"},
    };
    // Each case starts as an update with an old a.dat in place, so a job that got as far as a
    // backup or a copy would show up in the change log. Checking the table directly must give the
    // same refusal as the whole job.
    for (const auto& c : cases) {
        Rig rig({"a.dat", "b.dat"});
        rig.installed = 1;
        rig.fs.files[std::string(kDest) + "a.dat"] = "old a";
        EXPECT_EQ(rig.Run(c.text), uint32_t(JOB_FAILED)) << c.name;
        char why[256] = "";
        EXPECT_EQ(Install_CheckTable(rig.table, why), 1) << c.name;
        EXPECT_TRUE(rig.fs.changes.empty()) << c.name;
        EXPECT_EQ(rig.view.ended, 0) << c.name;
        EXPECT_EQ(rig.view.messages.size(), 1u) << c.name;
    }
    // The same layout with safe entries is accepted, double-byte names with 0x5C included.
    Rig good({"a.dat", "\x83\x5C\\b.dat", "x..y\\.\\c.dat"});
    EXPECT_EQ(good.Run(), uint32_t(JOB_OK));
}

TEST(InstallJob, AnInstallFolderThatIsNotAFullPathOrTooLongChangesNothing)
{
    std::string longName(250, 'n');
    // No path, a path without a root, and a root without a drive or a folder.
    for (const char* dest : {"", "relative\\", "\\"}) {
        Rig rig({"a.dat"});
        std::string t = InstallTable_Build(rig.spec);
        rig.table.Load(t.data(), uint32_t(t.size()), 3);
        INSTALL_JOB job{&rig.table, dest, kTool, 0, &rig.cancel, &rig.fs, &rig.view};
        EXPECT_EQ(Install_UpdateJob(&job), uint32_t(JOB_FAILED)) << dest;
        EXPECT_TRUE(rig.fs.changes.empty());
        EXPECT_EQ(rig.view.ended, 0);
    }
    // The install folder has 18 characters, so this name makes a path of 268, above the 260 of
    // MAX_PATH. The valid a.dat stands first and still is not copied: the lengths are checked
    // before any work starts.
    Rig rig({"a.dat", longName});
    EXPECT_EQ(rig.Run(), uint32_t(JOB_FAILED));
    EXPECT_TRUE(rig.fs.changes.empty());
}

// The job and the fakes are shared with the worker without a lock, so the files are read only
// after Sync has stopped reporting busy.
TEST(InstallJob, RunsOnTheWorkerThread)
{
    Rig rig({"a.dat", "b.dat"});
    std::string t = InstallTable_Build(rig.spec);
    ASSERT_EQ(rig.table.Load(t.data(), uint32_t(t.size()), 3), 0);
    INSTALL_JOB job{&rig.table, kDest, kTool, 0, &rig.cancel, &rig.fs, &rig.view};
    CTHREAD worker;
    ASSERT_EQ(worker.Create(0), 0);
    ASSERT_EQ(worker.Start(Install_UpdateJob, &job), 0);
    uint32_t r = JOB_BUSY;
    // Polls up to 5000 times with a pause of at least 1 ms. A worker that never finishes leaves r
    // at JOB_BUSY, so the result check fails instead of the loop running forever.
    for (int i = 0; i < 5000 && (r = worker.Sync()) == JOB_BUSY; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(r, uint32_t(JOB_OK));
    EXPECT_EQ(rig.At("b.dat"), "new:b.dat");
}

TEST(InstallTexts, PercentagesSpaceAndUninstallFolders)
{
    char text[64];
    // Whole percentages, rounded down. 29 of 100 is a telling row: in doubles 0.29 * 100 falls
    // just below 29 and would be cut to 28. 0 of 0 has to give 0.
    const struct {
        int i, n;
        const char* want;
    } percents[] = {
        {0, 3, "0% (0 / 3)"},  {1, 3, "33% (1 / 3)"},  {2, 3, "66% (2 / 3)"},       {3, 3, "100% (3 / 3)"},
        {1, 7, "14% (1 / 7)"}, {7, 7, "100% (7 / 7)"}, {29, 100, "29% (29 / 100)"}, {0, 0, "0% (0 / 0)"},
    };
    for (const auto& p : percents) {
        Install_FormatPercent(text, sizeof text, p.i, p.n);
        EXPECT_STREQ(text, p.want);
    }
    Install_FormatMB(text, sizeof text, 2048);
    EXPECT_STREQ(text, "2048 MB");
    Install_FormatGB(text, sizeof text, 2048);
    EXPECT_STREQ(text, "(2.0 GB)");
    // 1500 / 1024 is about 1.46, shown as 1.5 with one decimal.
    Install_FormatGB(text, sizeof text, 1500);
    EXPECT_STREQ(text, "(1.5 GB)");
    Install_FormatGB(text, sizeof text, 0);
    EXPECT_STREQ(text, "(0.0 GB)");

    // Space that is exactly enough passes; one less does not.
    EXPECT_EQ(Install_SpaceSuffices(2048, 2048), 1);
    EXPECT_EQ(Install_SpaceSuffices(2047, 2048), 0);
    EXPECT_EQ(Install_SpaceSuffices(0, 0), 1);
    EXPECT_EQ(Install_SpaceSuffices(4000000, -1), 0);  // a negative requirement never passes

    // A quoted command ends at its closing quote, or at the end of the text if there is none. An
    // unquoted one may contain blanks, and the backslashes in its arguments must not count, as the
    // /log row shows. The folder keeps its trailing backslash, a bare file name gives an empty
    // one, and a 0x5C inside a double-byte character does not split the path.
    const struct {
        const char* command;
        const char* folder;
    } folders[] = {
        {"C:\\Games\\X\\uninst.exe", "C:\\Games\\X\\"},
        {"\"C:\\Program Files\\X\\uninst.exe\" /S", "C:\\Program Files\\X\\"},
        {"  \"C:\\A B\\u.exe\"", "C:\\A B\\"},
        {"C:\\Program Files\\X\\uninst.EXE /log=C:\\tmp\\u.log", "C:\\Program Files\\X\\"},
        {"C:\\\x95\x5C\\u.exe", "C:\\\x95\x5C\\"},
        {"\"C:\\\x95\x5C\"", "C:\\"},
        {"uninst.exe", ""},
        {"\"unterminated\\x", "unterminated\\"},
        {"", ""},
    };
    char out[260];
    for (const auto& f : folders) {
        Install_FolderFromUninstallCommand(f.command, out);
        EXPECT_STREQ(out, f.folder) << f.command;
    }
}
