// The game data files: slot names, save and load round trips through the links to the message
// engine, refusal of a damaged file before the running game is touched, play time and
// captions, the thumbnail area, and the record of a new game.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/front.h"
#include "graphics/surf.h"
#include "savedata/flags.h"
#include "tests/savedata/save_fixture.h"

namespace {

using GameDataTest = SaveTest;

// The fakes below leave their traces here. The backlog value starts at -1 so that a call with 0 or
// 1 can be told from no call at all.
int s_msgSaves = 0, s_msgLoads = 0, s_backlog = -1, s_overlayResets = 0;
uint8_t s_loadedFirstByte = 0;

void MsgSave(void* block)
{
    ++s_msgSaves;
    // Fills the engine's whole block with a known byte, which MsgLoad looks for again after the
    // trip through the file.
    std::memset(block, 0x6D, 23836);
}
void MsgLoad(const void* block)
{
    ++s_msgLoads;
    s_loadedFirstByte = *static_cast<const uint8_t*>(block);
}
void Backlog(int on) { s_backlog = on; }
void OverlayReset() { ++s_overlayResets; }

// The counters are statics and survive from one test to the next, so a test that reads them calls
// this first. It must also come before GameData_Clear, which already calls the save link.
void LinkFakes()
{
    s_msgSaves = s_msgLoads = s_overlayResets = 0;
    s_backlog = -1;
    s_loadedFirstByte = 0;
    g_SaveLinks.msgSaveState = MsgSave;
    g_SaveLinks.msgLoadState = MsgLoad;
    g_SaveLinks.backlogSetEnabled = Backlog;
    g_SaveLinks.textOverlayReset = OverlayReset;
}

// The words are addressed by byte offset, so each is copied out rather than read through a cast
// pointer that might be misaligned.
uint32_t ModeWord(int i)
{
    uint32_t v;
    std::memcpy(&v, g_GameData.modeWords + 4 * i, 4);
    return v;
}

}  // namespace

TEST_F(GameDataTest, SlotNumbersNameTheirFiles)
{
    // The file number is the slot plus one: slot 41 is game_042.sav, and the quick slot -1 is
    // game_000.sav. Slots -1 to 99 are valid; a null name marks a number that path, save and load
    // must all refuse.
    struct Row {
        int32_t slot;
        const char* name;
    } rows[] = {
        {-1, "game_000.sav"}, {0, "game_001.sav"}, {41, "game_042.sav"},
        {99, "game_100.sav"}, {-2, nullptr},       {100, nullptr},
    };
    for (const Row& r : rows) {
        char path[ENV_PATH_BYTES] = "";
        const int result = GameData_GetSlotPath(r.slot, path);
        if (!r.name) {
            EXPECT_EQ(result, 1) << r.slot;
            EXPECT_EQ(GameData_Save(r.slot), 1) << r.slot;
            EXPECT_EQ(GameData_Load(r.slot), 1) << r.slot;
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(std::string(path), folder.Path(r.name));
        ASSERT_EQ(GameData_Save(r.slot), 0);
        EXPECT_EQ(folder.Read(r.name).size(), SAVEW_GAME_FILE);
    }
}

TEST_F(GameDataTest, SaveAndLoadRoundTrip)
{
    LinkFakes();
    // The clear comes before the values are set, as it would wipe them. Several of them sit at the
    // far end of their arrays (flag 2047, variable 511, the last log entry), where a record cut
    // short would lose them.
    GameData_Clear();
    GameFlag_Set(2047, 1);
    GameVar_Set(511, 123456);
    std::strcpy(g_GameData.captionText1, "第一章");
    std::strcpy(g_GameData.stringVars[15], "name");
    g_GameData.msgLog.entries[MSGLOG_ENTRY_MAX - 1].textOffset = 0x42000000u;
    g_GameData.thumbnail[43253] = 0x24;
    ASSERT_EQ(GameData_Save(4), 0);
    EXPECT_EQ(s_msgSaves, 2);  // the clear and the save each capture the engine's state

    // The file: the record under a sum over all its bytes, zeros after it.
    SAVE_IMAGE file{folder.Read("game_005.sav"), SAVEW_GAME_RECORD, 0};
    ASSERT_EQ(file.bytes.size(), SAVEW_GAME_FILE);
    EXPECT_EQ(file.U32(4), 1u);
    // The sum occupies the last four bytes of the record, just before the zero padding.
    EXPECT_EQ(file.U32(SAVEW_GAME_RECORD - 4), file.ComputeSum());
    for (size_t i = SAVEW_GAME_RECORD; i < file.bytes.size(); ++i) ASSERT_EQ(file.bytes[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file.bytes[0x20])), "第一章");

    // Taken after the save, because saving itself writes into the record, the engine's block among
    // other things.
    const std::vector<uint8_t> saved = Snapshot(g_GameData);
    // With the memory wiped, the comparison can succeed only through what the load brings back
    // from the file.
    std::memset(&g_GameData, 0, sizeof g_GameData);
    ASSERT_EQ(GameData_Load(4), 0);
    EXPECT_TRUE(SameAs(g_GameData, saved));
    EXPECT_EQ(s_msgLoads, 1);
    EXPECT_EQ(s_loadedFirstByte, 0x6D);
    EXPECT_EQ(GameFlag_Get(2047), 1);
    EXPECT_EQ(GameVar_Get(511), 123456);
}

TEST_F(GameDataTest, DamagedFileIsRefusedBeforeTheGameIsReleased)
{
    LinkFakes();
    // Each row spoils one thing in a valid image. Rows that edit a header field seal the image
    // again, so the sum is right and only the check of that field can refuse it; the two sum rows
    // leave out the sealing. A null function means that no file is written.
    struct Row {
        const char* name;
        std::function<void(SAVE_IMAGE&)> damage;
    } rows[] = {
        {"short", [](SAVE_IMAGE& f) { f.bytes.resize(SAVEW_GAME_RECORD); }},
        {"long", [](SAVE_IMAGE& f) { f.bytes.push_back(0); }},
        {"system kind",
         [](SAVE_IMAGE& f) {
             f.SetU32(4, 0);
             f.Seal();
         }},
        {"newer",
         [](SAVE_IMAGE& f) {
             // One above the version 22700 that a new game writes. The row with 22699 is one
             // below, and both are refused.
             f.SetU32(12, 22701);
             f.Seal();
         }},
        {"bad sum in the header", [](SAVE_IMAGE& f) { f.bytes[16] = 1; }},
        {"bad sum at the end", [](SAVE_IMAGE& f) { f.bytes[SAVEW_GAME_RECORD - 5] ^= 1; }},
        {"older",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22699);
             f.Seal();
         }},
        {"missing", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Removes the file of the previous row, without which the missing row would find one.
        std::filesystem::remove(folder.Host("game_000.sav"));
        if (r.damage) {
            SAVE_IMAGE f = SaveImage_Game();
            r.damage(f);
            ASSERT_TRUE(folder.Write("game_000.sav", f.bytes));
        }
        // A pattern stands in for the running game. A load that copied even part of the file
        // before refusing it would disturb these bytes.
        std::memset(&g_GameData, 0x5C, sizeof g_GameData);
        const std::vector<uint8_t> before = Snapshot(g_GameData);
        EXPECT_EQ(GameData_CheckSlot(SAVE_SLOT_QUICK), 1);
        EXPECT_EQ(GameData_Load(SAVE_SLOT_QUICK), 1);
        EXPECT_TRUE(SameAs(g_GameData, before));
        // The count is not reset between rows, so it must still be 0 after each one: the message
        // engine is not told of a load that was refused.
        EXPECT_EQ(s_msgLoads, 0);
    }
    // Bytes after the record are not under the sum.
    SAVE_IMAGE f = SaveImage_Game();
    // The first and last bytes of the padding are changed and the image is not sealed again, yet
    // the file is still accepted.
    f.bytes[SAVEW_GAME_RECORD] = 0xFF;
    f.bytes.back() = 0xFF;
    ASSERT_TRUE(folder.Write("game_000.sav", f.bytes));
    std::memset(&g_GameData, 0x5C, sizeof g_GameData);
    const std::vector<uint8_t> before = Snapshot(g_GameData);
    EXPECT_EQ(GameData_CheckSlot(SAVE_SLOT_QUICK), 0);
    EXPECT_TRUE(SameAs(g_GameData, before));  // the check loads nothing
    EXPECT_EQ(GameData_Load(SAVE_SLOT_QUICK), 0);
}

TEST_F(GameDataTest, PlayTimeCountsWholeSecondsOnce)
{
    s_now = 5000;
    GameData_Clear();
    EXPECT_EQ(g_GameData.playTime, 0u);
    std::strcpy(g_GameData.captionText1, "chapter");
    // The copy into the caption line has to stop by itself: the line takes 31 characters and a
    // terminator.
    std::memset(g_GameData.captionText2, 'x', sizeof g_GameData.captionText2);  // not terminated

    // 11220 whole seconds and 999 ms; the fraction is not rounded up.
    s_now += (3 * 3600 + 7 * 60) * 1000 + 999;
    GameData_CaptureState();
    EXPECT_EQ(g_GameData.playTime, 3u * 3600 + 7 * 60);
    EXPECT_STREQ(g_GameData.captionLines[0], "chapter");
    EXPECT_EQ(std::string(g_GameData.captionLines[1]), std::string(31, 'x'));
    EXPECT_STREQ(g_GameData.captionLines[2], "Play Time: 3:07");
    EXPECT_STREQ(g_GameData.captionLines[3], "Date: 2026/12/18 09:05");

    // Within a second of the last count nothing is added, and that part-second is gone.
    s_now += 500;
    GameData_CaptureState();
    // Together the two steps make 1100 ms, which would be a second if the first 500 ms had been
    // carried over. Each capture restarts the count, so 600 ms on its own adds nothing.
    s_now += 600;
    GameData_CaptureState();
    EXPECT_EQ(g_GameData.playTime, 3u * 3600 + 7 * 60);
    // A clock behind the start adds nothing.
    s_now -= 10000;
    // Read as an unsigned difference, 10 seconds backwards would be over four million seconds
    // forwards; the unchanged total rules that out.
    GameData_CaptureState();
    EXPECT_EQ(g_GameData.playTime, 3u * 3600 + 7 * 60);

    // The clock stands still here, so the capture adds nothing and only formats. Hours run past
    // two digits without turning into days, and the odd 59 seconds are dropped.
    g_GameData.playTime = 100 * 3600 + 59 * 60 + 59;
    GameData_CaptureState();
    EXPECT_STREQ(g_GameData.captionLines[2], "Play Time: 100:59");
}

TEST_F(GameDataTest, PlayTimeCountsAcrossTheClockWrap)
{
    s_now = 0xFFFFF000u;  // 4096 ms before the millisecond clock wraps to 0
    GameData_Clear();
    // The addition wraps the 32-bit clock to 11215904, a smaller number than the start. The
    // unsigned difference is still 11220000 ms, so the wrap must not be taken for a clock that
    // went backwards.
    s_now += (3 * 3600 + 7 * 60) * 1000;
    GameData_CaptureState();
    EXPECT_EQ(g_GameData.playTime, 3u * 3600 + 7 * 60);
    EXPECT_STREQ(g_GameData.captionLines[2], "Play Time: 3:07");
    // The start has moved past the wrap with the last capture, so ordinary counting goes on from
    // there.
    s_now += 2000;
    GameData_CaptureState();
    EXPECT_EQ(g_GameData.playTime, 3u * 3600 + 7 * 60 + 2);
}

TEST_F(GameDataTest, ThumbnailIsABmpImageWithTheRestZero)
{
    g_CfgSystem.engineKind = ENGINE_G2D;
    ASSERT_EQ(G2D_Create(nullptr, 0, 160, 90, 32, nullptr, 4), 0);
    // The size is the 54 header bytes plus three bytes a pixel: 160 * 90 * 3 + 54 = 43254 and 96 *
    // 72 * 3 + 54 = 20790. Both row lengths, 480 and 288 bytes, are multiples of 4, so BMP adds no
    // row padding.
    struct Row {
        int32_t w, h;
        uint32_t bytes;
    } rows[] = {{160, 90, 43254}, {96, 72, 20790}};
    for (const Row& r : rows) {
        ASSERT_EQ(G2D_CreateSurface(SURF_THUMBNAIL, r.w, r.h, 0), 0);
        G2D_Fill(SURF_THUMBNAIL, 200, 100, 50, 255);
        // Non-zero filler, so that bytes the capture fails to clear behind the smaller image show
        // up in the loop below.
        std::memset(g_GameData.thumbnail, 0xCC, sizeof g_GameData.thumbnail);
        GameData_CaptureState();
        const uint8_t* t = g_GameData.thumbnail;
        EXPECT_EQ(t[0], 'B');
        EXPECT_EQ(t[1], 'M');
        // In a BMP file the total size stands at offset 2, the bits per pixel at 28, and with the
        // plain 40-byte info header the pixels begin at 54.
        uint32_t size, bpp = t[28];
        std::memcpy(&size, t + 2, 4);
        EXPECT_EQ(size, r.bytes);
        EXPECT_EQ(bpp, 24u);
        // Bottom-up rows of blue, green, red.
        EXPECT_EQ(t[54], 50);
        EXPECT_EQ(t[55], 100);
        EXPECT_EQ(t[56], 200);
        for (uint32_t i = r.bytes; i < GAME_THUMBNAIL_BYTES; ++i) ASSERT_EQ(t[i], 0) << i;
        G2D_ReleaseSurface(SURF_THUMBNAIL);
    }
    G2D_Destroy();
}

TEST_F(GameDataTest, NewGameKeepsSystemChannelsAndSystemFlags)
{
    LinkFakes();
    const uint32_t quick = 2;
    std::memcpy(g_CfgSaveData.bytes + 8, &quick, 4);
    // All channels are filled alike except for the entry number and the kind, so the kind alone
    // decides which survive: the first ten keep name and entry, the others are emptied but still
    // count as game channels.
    for (int ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch) {
        SOUND_CHANNEL& c = g_GameData.soundChannels[ch];
        std::snprintf(c.name, sizeof c.name, "sound.dat");
        c.entry = ch;
        c.volume = 50;
        c.kind = ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME;
    }
    // The same numbers are set on the game side and the system side, so the checks below show that
    // only the game's own are cleared.
    GameFlag_Set(7, 1);
    GameVar_Set(0, 9);
    SysFlag_Set(7, 1);
    SysVar_Set(0, 9);
    g_GameData.playTime = 999;
    // A wrong kind and an old play time are planted to prove that the clear writes the header and
    // the time afresh.
    g_GameData.header.kind = 0;

    GameData_Clear();
    for (int ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch) {
        const SOUND_CHANNEL& c = g_GameData.soundChannels[ch];
        EXPECT_EQ(c.kind, ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME) << ch;
        EXPECT_EQ(c.entry, ch < 10 ? ch : 0) << ch;
        EXPECT_EQ(c.name[0], ch < 10 ? 's' : 0) << ch;
    }
    EXPECT_EQ(GameFlag_Get(7), 0);
    EXPECT_EQ(GameVar_Get(0), 0);
    EXPECT_EQ(SysFlag_Get(7), 1);
    EXPECT_EQ(SysVar_Get(0), 9);
    // Not every variable starts at 0; this one must begin at -1.
    EXPECT_EQ(GameVar_Get(503), -1);
    EXPECT_EQ(g_GameData.playTime, 0u);
    EXPECT_EQ(g_GameData.header.magic, SAVE_MAGIC);
    EXPECT_EQ(g_GameData.header.kind, 1u);
    EXPECT_EQ(g_GameData.header.format, 29u);
    EXPECT_EQ(g_GameData.header.version, 22700u);
    const uint32_t modeWords[13] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 2, 2};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(ModeWord(i), modeWords[i]) << i;
    for (int32_t c : g_GameData.backColor) EXPECT_EQ(c, -1);
    EXPECT_EQ(s_backlog, 1);
    EXPECT_EQ(s_overlayResets, 1);
    // The clear captures the engine's state once by itself, which is why the round-trip test
    // counts two saves.
    EXPECT_EQ(s_msgSaves, 1);
}
