// Save files are replaced whole or not at all: a save over a longer file leaves exactly the new
// file, and a save whose write, flush, close or replace fails, or whose folder cannot take a file,
// reports the failure and leaves the old file byte for byte with no temporary file beside it;
// the bytes are flushed to the disk before the new file takes the name. Values read from
// system.sav are brought into their ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/util/file.h"
#include "savedata/savefile.h"
#include "tests/savedata/save_fixture.h"

namespace {

class SaveFileTest : public SaveTest {
protected:
    void TearDown() override
    {
        Save_ResetFileOs();
        SaveTest::TearDown();
    }
};

int FailWrite(CFILE* f, const void* data, uint32_t size)
{
    // Half the image reaches the disk, as on a disk that fills up.
    f->WriteAt(data, 0, size / 2);
    return 1;
}
int FailClose(CFILE* f)
{
    f->Close();
    return 1;
}
int FailReplace(const char*, const char*) { return 1; }
// A disk that takes the bytes into its cache but cannot make them stay.
int FailFlush(CFILE*) { return 1; }

// The order of the file steps of one save, each passed on to the real one.
std::string s_steps;
int StepWrite(CFILE* f, const void* data, uint32_t size)
{
    s_steps += "write ";
    return f->WriteAt(data, 0, size);
}
int StepFlush(CFILE* f)
{
    s_steps += "flush ";
    return f->Flush();
}
int StepClose(CFILE* f)
{
    s_steps += "close ";
    return f->CloseChecked();
}
int StepReplace(const char* from, const char* to)
{
    s_steps += "replace";
    return File_Replace(from, to);
}

struct Target {
    const char* name;  // the file in the storage folder
    uint32_t size;     // its size after a save
    std::function<int()> save;
};

const Target kTargets[] = {
    {"game_001.sav", SAVEW_GAME_FILE, [] { return GameData_Save(0); }},
    {"game_000.sav", SAVEW_GAME_FILE, [] { return GameData_Save(SAVE_SLOT_QUICK); }},
    {"system.sav", SAVEW_SYSTEM_FILE, [] { return SystemData_Save(); }},
    {"system.sav", SAVEW_SYSTEM_FILE, [] { return SystemData_SaveEnv(); }},
};

// The old file: a valid image of the target's kind followed by junk.
std::vector<uint8_t> LongerOldFile(const Target& t)
{
    std::vector<uint8_t> bytes = t.size == SAVEW_GAME_FILE ? SaveImage_Game().bytes : SaveImage_System().bytes;
    bytes.resize(bytes.size() + 5000, 0xA5);
    return bytes;
}

}  // namespace

TEST_F(SaveFileTest, SaveOverALongerFileLeavesExactlyTheNewFile)
{
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(folder.Write(t.name, LongerOldFile(t)));
        g_SystemData.saveScreenPage = 3;
        EXPECT_EQ(t.save(), 0);
        SAVE_IMAGE file{folder.Read(t.name), t.size == SAVEW_GAME_FILE ? SAVEW_GAME_RECORD : SAVEW_SYSTEM_RECORD,
                        t.size == SAVEW_GAME_FILE ? 0u : SAVEW_SYSTEM_SUM_FIRST};
        ASSERT_EQ(file.bytes.size(), t.size);
        EXPECT_EQ(file.U32(file.recordSize - 4), file.ComputeSum());
        EXPECT_FALSE(std::filesystem::exists(folder.Host(std::string(t.name) + SAVE_TEMP_SUFFIX)));
    }
    // The system file written that way loads again.
    EXPECT_EQ(SystemData_Load(), 0);
    EXPECT_EQ(g_SystemData.saveScreenPage, 3u);
}

TEST_F(SaveFileTest, FailedSaveKeepsTheOldFileByteForByte)
{
    struct Fault {
        const char* name;
        std::function<void()> install;
    } faults[] = {
        {"write", [] { g_SaveFileOs.write = FailWrite; }},
        {"flush", [] { g_SaveFileOs.flush = FailFlush; }},
        {"close", [] { g_SaveFileOs.close = FailClose; }},
        {"replace", [] { g_SaveFileOs.replace = FailReplace; }},
    };
    for (const Fault& f : faults) {
        for (const Target& t : kTargets) {
            SCOPED_TRACE(std::string(f.name) + " " + t.name);
            const std::vector<uint8_t> old = LongerOldFile(t);
            ASSERT_TRUE(folder.Write(t.name, old));
            f.install();
            EXPECT_EQ(t.save(), 1);
            Save_ResetFileOs();
            EXPECT_EQ(folder.Read(t.name), old);
            EXPECT_FALSE(std::filesystem::exists(folder.Host(std::string(t.name) + SAVE_TEMP_SUFFIX)));
        }
    }
}

TEST_F(SaveFileTest, BytesReachTheDiskBeforeTheNewFileTakesTheName)
{
    g_SaveFileOs = {StepWrite, StepFlush, StepClose, StepReplace};
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(folder.Write(t.name, LongerOldFile(t)));
        s_steps.clear();
        EXPECT_EQ(t.save(), 0);
        EXPECT_EQ(s_steps, "write flush close replace");
        EXPECT_EQ(folder.Read(t.name).size(), t.size);
    }
}

TEST_F(SaveFileTest, FolderThatCannotTakeAFileRefusesTheSave)
{
    // The storage folder's place is taken by a plain file, so nothing can be created in it.
    ASSERT_TRUE(folder.Write("blocked", {1, 2, 3}));
    std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path("blocked\\").c_str());
    EXPECT_EQ(GameData_Save(0), 1);
    EXPECT_EQ(SystemData_Save(), 1);
    EXPECT_EQ(folder.Read("blocked"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SaveFileTest, StaleTemporaryFileIsReplaced)
{
    // A temporary file left longer than the image by an earlier crash does not make the save long.
    ASSERT_TRUE(
        folder.Write(std::string("game_002.sav") + SAVE_TEMP_SUFFIX, std::vector<uint8_t>(SAVEW_GAME_FILE + 7, 9)));
    EXPECT_EQ(GameData_Save(1), 0);
    EXPECT_EQ(folder.Read("game_002.sav").size(), SAVEW_GAME_FILE);
    EXPECT_FALSE(std::filesystem::exists(folder.Host(std::string("game_002.sav") + SAVE_TEMP_SUFFIX)));
}

TEST_F(SaveFileTest, RefusedSaveCountsNoPlayTime)
{
    GameData_Clear();
    s_now = 1000;
    Save_SetGameStartTime(1000);
    g_GameData.playTime = 60;
    s_now = 11000;
    g_SaveFileOs.write = FailWrite;
    EXPECT_EQ(GameData_Save(0), 1);
    EXPECT_EQ(g_GameData.playTime, 60u);
    EXPECT_EQ(Save_GetGameStartTime(), 1000u);
    // The next save that succeeds counts the whole interval once.
    Save_ResetFileOs();
    EXPECT_EQ(GameData_Save(0), 0);
    EXPECT_EQ(g_GameData.playTime, 70u);
}

TEST_F(SaveFileTest, ValuesReadFromTheSystemFileAreBounded)
{
    struct Row {
        uint32_t offset, stored, loaded;
    } rows[] = {
        {40, 9, 9},   // the last page
        {40, 10, 0},  // a page past the ten
        {40, 0xFFFFFFFFu, 0},
        {44, 4, 4},  // message speed
        {44, 5, 4},
        {48, 2, 1},                     // skip mode
        {52, 7, 1},                     // voice on advance
        {56, 2, 1},                     // music switch
        {56 + 4 * 18, 0x80000000u, 1},  // last character's switch
        {132, 100, 100},                // music volume
        {132, 101, 100},
        {132 + 4 * 18, 0xFFFFFFFFu, 100},
        {208, 3, 1},  // run in background
        {212, 2, 2},  // display mode
        {212, 3, 0},
        {1496, 0xFFFFFFFFu, 0},  // read history count
        {1496, 65537, 65536},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.offset);
        SAVE_IMAGE f = SaveImage_System();
        f.SetU32(r.offset, r.stored);
        f.Seal();
        ASSERT_TRUE(folder.Write("system.sav", f.bytes));
        ASSERT_EQ(SystemData_Load(), 0);
        uint32_t got = 0;
        std::memcpy(&got, reinterpret_cast<const uint8_t*>(&g_SystemData) + r.offset, 4);
        EXPECT_EQ(got, r.loaded);
    }
}
