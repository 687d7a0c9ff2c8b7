// The save and load screen over frames with the real mode manager and dialog box: its phases and
// hand-overs (back to the mode it came from, into the game after a load), save into an empty
// slot, the overwrite question answered both ways, a failed save, load, damaged slot files shown
// as empty and never loaded, the page word and the screen-size rules of its block.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "tests/screens/config_snapshot.h"
#include "app/system_links.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "platform/util/file.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/savefile.h"
#include "savedata/slots.h"
#include "savedata/systemdata.h"
#include "screens/dialog.h"
#include "screens/helpbar.h"
#include "screens/savescreen.h"
#include "tests/platform/temp_folder.h"
#include "tests/screens/skeleton_fakes.h"
#include "tools/lib/save_writer.h"

namespace {

int32_t g_WantNext = MODE_NONE;
std::vector<std::string> g_Modes;
int Nothing(CMODE_MANAGER*, int32_t) { return 0; }
int StubMain(CMODE_MANAGER* m, int32_t)
{
    if (g_WantNext != MODE_NONE) m->SetNext(g_WantNext);
    g_WantNext = MODE_NONE;
    return 0;
}
int GameInit(CMODE_MANAGER*, int32_t)
{
    g_Modes.push_back("game");
    return 0;
}
int TitleInit(CMODE_MANAGER*, int32_t)
{
    g_Modes.push_back("title");
    return 0;
}
uint32_t Now() { return 5000; }
void Local(SAVE_LOCAL_TIME* t) { *t = {2026, 12, 19, 8, 30}; }

int FailWrite(CFILE*, const void*, uint32_t) { return 1; }

// Rows of the test's block: page buttons along the top, slots in two columns, back at the foot.
void LayOutRows(SAVEDATA_CONFIG& c)
{
    std::memset(c.buttons, 0, sizeof c.buttons);
    for (int i = 0; i < 10; i++) c.buttons[SAVEDATA_ROW_PAGE + i] = {10 + 40 * i, 10, 30, 20, 1};
    for (int p = 0; p < 10; p++)
        c.buttons[SAVEDATA_ROW_SLOT + p] = {20 + 380 * (p % 2), 40 + 100 * (p / 2), 360, 90, 1};
    c.buttons[SAVEDATA_ROW_BACK] = {700, 560, 80, 30, 1};
    for (BUTTON_ENTRY& b : c.buttons)
        b.up = b.down = b.left = b.right = b.upLeft = b.upRight = b.downLeft = b.downRight = -1;
}

class SaveScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedConfig.reset(new ConfigSnapshot());
        savedEnv = g_Env;
        fake.Install();
        fake.surfW[71] = 40;  // the dialog's buttons: yes at x 360, no at x 400, y 300
        fake.surfH[71] = 20;
        ConfigSnapshot::Clear();
        g_CfgSystem.engineKind = ENGINE_G2D;
        g_CfgSystem.numberFont = g_CfgSystem.captionFont = 0;
        g_ScreenW = 800;
        g_ScreenH = 600;
        std::vector<uint8_t> entry(CONFIG_ENTRY_HEAD + sizeof(SAVEDATA_CONFIG), 0);
        SAVEDATA_CONFIG c = {};
        c.enabled = 1;
        c.saveSound = -1;
        c.captionW = 200;
        c.captionH = 80;
        c.voiceCount = 2;
        c.voices[0] = c.voices[1] = 77;
        LayOutRows(c);
        std::memcpy(entry.data() + CONFIG_ENTRY_HEAD, &c, sizeof c);
        System_LinkModules();  // the start-up hands the parsers their blocks
        ASSERT_EQ(SaveData_LoadConfig(entry.data(), static_cast<uint32_t>(entry.size())), 0);

        std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path().c_str());
        g_Env.gdiScaleX = g_Env.gdiScaleY = 1.0f;
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        ASSERT_EQ(G2D_Create(nullptr, 0, 800, 600, 32, nullptr, 4), 0);
        ASSERT_EQ(G2D_CreateSurface(SURF_THUMBNAIL, 96, 72, 0), 0);
        g_SaveLinks = SAVEDATA_LINKS{};
        g_SaveLinks.milliseconds = Now;
        g_SaveLinks.localTime = Local;
        std::memset(&g_SystemData, 0, sizeof g_SystemData);
        Save_SetHeader(&g_SystemData.header, SAVE_KIND_SYSTEM);
        std::memset(&g_GameData, 0, sizeof g_GameData);
        GameData_Clear();  // the record of a new game, as at start-up
        GameData_SetJustLoaded(0);
        Dlg_SetJustClosed(0);

        manager.Register(MODE_TITLE, TitleInit, StubMain, Nothing);
        manager.Register(MODE_GAME, GameInit, StubMain, Nothing);
        manager.Register(MODE_SAVEDATA, SaveData_Init, SaveData_Main, SaveData_Uninit);
        manager.Register(MODE_DLG, Dlg_Init, Dlg_Main, Dlg_Uninit);
        g_ModeManager = &manager;
        g_Modes.clear();
        g_WantNext = MODE_NONE;
    }
    void TearDown() override
    {
        g_ModeManager = nullptr;
        g_ButtonSet.SetEntries(nullptr, 0);
        Screen_ResetServices();
        Save_ResetFileOs();
        g_SaveLinks = SAVEDATA_LINKS{};
        G2D_Destroy();
        g_WorkMemory.Free();
        savedConfig->Restore();
        g_Env = savedEnv;
    }

    // Enters the screen from `from` in save (0) or load (1) mode and runs the job as the worker
    // would; the next poll finds it done.
    void Enter(int32_t from, int32_t mode)
    {
        manager.ChangeNow(from);
        SaveData_SetMode(mode);
        g_WantNext = MODE_SAVEDATA;
        Frame();
        ASSERT_EQ(manager.GetMode(), MODE_SAVEDATA);
        ASSERT_EQ(manager.GetPhase(), PHASE_LOAD);
        fake.jobResults = {JOB_OK};
        fake.polls = 0;
        ASSERT_EQ(SaveData_LoadJob(nullptr), static_cast<uint32_t>(JOB_OK));
    }
    void Frame()
    {
        fake.NewFrame();
        manager.FrameMove();
    }
    // Frames until the phase of the current mode is `phase` (at most 60).
    void RunTo(uint32_t phase)
    {
        for (int i = 0; i < 60 && manager.GetPhase() != phase; i++) Frame();
        ASSERT_EQ(manager.GetPhase(), phase);
    }
    void PointAt(int32_t row)
    {
        const BUTTON_ENTRY& b = g_CfgSaveData.buttons[row];
        fake.mouseX = b.x + b.w / 2;
        fake.mouseY = b.y + b.h / 2;
    }
    // Decide pressed over a row for one frame; the sounds of that frame.
    std::vector<std::string> Click(int32_t row)
    {
        PointAt(row);
        Frame();  // the hover first, so that the click plays no cursor sound
        fake.pressed = 1u << ACTION_DECIDE;
        Frame();
        fake.pressed = 0;
        return Sounds();
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> out;
        for (const std::string& s : fake.log)
            if (s.rfind("se:", 0) == 0 || s.rfind("voice:", 0) == 0) out.push_back(s);
        return out;
    }
    // Answers the open dialog with its first (yes or OK) or second button and runs it closed.
    void Answer(bool yes)
    {
        ASSERT_EQ(manager.GetMode(), MODE_DLG);
        RunTo(DLG_PHASE_MAIN);
        fake.mouseX = yes ? 385 : 410;  // inside the first button of both kinds
        fake.mouseY = 305;
        Frame();
        fake.pressed = 1u << ACTION_DECIDE;
        Frame();
        fake.pressed = 0;
        answerSounds = Sounds();
        for (int i = 0; i < 30 && manager.GetMode() == MODE_DLG; i++) Frame();
        ASSERT_EQ(manager.GetMode(), MODE_SAVEDATA);
    }
    static SAVE_IMAGE GoodSlot(const char* caption)
    {
        SAVE_IMAGE f = SaveImage_Game();
        SaveImage_SetCaption(f, 0, caption);
        const std::vector<uint8_t> bmp = SaveImage_Bmp24(96, 72, 10, 20, 30);
        std::memcpy(&f.bytes[SAVEW_GAME_THUMBNAIL], bmp.data(), bmp.size());
        f.SetU32(0x2741c, 4242);  // game variable 0
        f.Seal();
        return f;
    }
    bool SlotEnabled(int32_t p) const { return g_ButtonSet.IsEnabled(SAVEDATA_ROW_SLOT + p) != 0; }

    TempFolder folder;
    FakeScreen fake;
    CMODE_MANAGER manager{MODE_SLOTS};
    std::unique_ptr<ConfigSnapshot> savedConfig;
    ENV_INFO savedEnv;
    std::vector<std::string> answerSounds;
};

}  // namespace

TEST_F(SaveScreen, BlockTakesTheScreenSizeRules)
{
    struct Row {
        int32_t w, h;
        uint32_t perPage, noPages, noThumbs;
        int32_t numberW, numberH;
    } rows[] = {
        {1280, 720, 10, 0, 0, 62, 22}, {800, 600, 10, 0, 0, 50, 18}, {799, 600, 4, 0, 0, 50, 18},
        {481, 272, 4, 0, 0, 50, 18},   {480, 272, 4, 1, 1, 50, 18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        g_ScreenW = r.w;
        g_ScreenH = r.h;
        std::vector<uint8_t> entry(CONFIG_ENTRY_HEAD + sizeof(SAVEDATA_CONFIG), 0);
        entry[CONFIG_ENTRY_HEAD + 1632] = 99;  // the stored value is replaced
        ASSERT_EQ(SaveData_LoadConfig(entry.data(), static_cast<uint32_t>(entry.size())), 0);
        EXPECT_EQ(SaveData_SlotsPerPage(), r.perPage);
        EXPECT_EQ(g_CfgSaveData.noPageButtons, r.noPages);
        EXPECT_EQ(g_CfgSaveData.noThumbnails, r.noThumbs);
        EXPECT_EQ(g_CfgSaveData.numberW, r.numberW);
        EXPECT_EQ(g_CfgSaveData.numberH, r.numberH);
    }
}

TEST_F(SaveScreen, PhasesAndHandOverBackToWhereItCameFrom)
{
    // Entered from the title or the game, cancel and the back button lead back there; the screen
    // voice plays at the end of the fade in only in load mode.
    struct Row {
        int32_t from, mode;
        bool byBackButton;
        const char* back;
    } rows[] = {
        {MODE_TITLE, 1, false, "title"},
        {MODE_GAME, 0, true, "game"},
        {MODE_GAME, 1, true, "game"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.back) + " mode " + std::to_string(r.mode));
        g_Modes.clear();
        Enter(r.from, r.mode);
        Frame();
        EXPECT_EQ(manager.GetPhase(), PHASE_IN);
        bool voiced = false;
        for (int i = 0; i < 30 && manager.GetPhase() == PHASE_IN; i++) {
            Frame();
            for (const std::string& s : Sounds()) voiced |= s == "voice:77";
        }
        EXPECT_EQ(manager.GetPhase(), PHASE_MAIN);
        EXPECT_EQ(voiced, r.mode == 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(SAVEDATA_ROW_BACK), 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(SAVEDATA_ROW_PAGE + 0), 0);  // the page shown
        EXPECT_EQ(g_ButtonSet.IsEnabled(SAVEDATA_ROW_PAGE + 9), 1);
        // Empty slots: chosen in save mode, not in load mode.
        EXPECT_EQ(SlotEnabled(0), r.mode == 0);

        if (r.byBackButton) {
            EXPECT_EQ(Click(SAVEDATA_ROW_BACK), std::vector<std::string>{"se:cancel"});
        } else {
            fake.pressed = 1u << ACTION_CANCEL;
            Frame();
            fake.pressed = 0;
        }
        EXPECT_EQ(manager.GetPhase(), PHASE_OUT);
        int frames = 0;
        while (manager.GetMode() == MODE_SAVEDATA && frames < 30) {
            Frame();
            frames++;
        }
        EXPECT_EQ(frames, 15);
        EXPECT_EQ(g_Modes.back(), r.back);
        EXPECT_EQ(GameData_GetJustLoaded(), 0u);
    }
}

TEST_F(SaveScreen, SaveIntoAnEmptySlotShowsItAndWritesTheSystemFile)
{
    Enter(MODE_GAME, 0);
    RunTo(PHASE_MAIN);
    std::strcpy(g_GameData.captionText1, "第三章");
    EXPECT_EQ(Click(SAVEDATA_ROW_SLOT + 2), std::vector<std::string>{"se:decide"});
    EXPECT_EQ(manager.GetMode(), MODE_SAVEDATA);  // no question for an empty slot
    const std::vector<uint8_t> file = folder.Read("game_003.sav");
    ASSERT_EQ(file.size(), SAVEW_GAME_FILE);
    EXPECT_EQ(g_SaveSlotExists[2], 1u);
    EXPECT_EQ(g_SlotFilled[2], 1u);
    EXPECT_STREQ(g_SlotCaptions[0][2], "第三章");
    EXPECT_EQ(g_SlotThumbSurface[2], static_cast<uint32_t>(SURF_SLOT_THUMB + 2));
    EXPECT_EQ(folder.Read("system.sav").size(), SAVEW_SYSTEM_FILE);
}

TEST_F(SaveScreen, OverwriteAsksFirstAndSavesOnlyOnYes)
{
    const SAVE_IMAGE old = GoodSlot("古い");
    ASSERT_TRUE(folder.Write("game_002.sav", old.bytes));
    Enter(MODE_GAME, 0);
    RunTo(PHASE_MAIN);
    EXPECT_EQ(g_SlotFilled[1], 1u);

    // No: only the dialog's cancel sound, the old file stays.
    Click(SAVEDATA_ROW_SLOT + 1);
    EXPECT_STREQ(Dlg_GetLine(0), "　すでにファイルが存在します。");
    EXPECT_STREQ(Dlg_GetLine(1), "　上書きしますか？");
    Answer(false);
    EXPECT_EQ(answerSounds, std::vector<std::string>{"se:cancel"});
    Frame();
    EXPECT_EQ(folder.Read("game_002.sav"), old.bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.Host("system.sav")));

    // Yes: the first button's sound is the save sound, and the slot now holds this game.
    std::strcpy(g_GameData.captionText1, "新しい");
    Click(SAVEDATA_ROW_SLOT + 1);
    Answer(true);
    EXPECT_EQ(answerSounds, std::vector<std::string>{"se:decide"});
    Frame();
    for (const std::string& s : Sounds()) EXPECT_NE(s, "se:decide");  // not played a second time
    EXPECT_STREQ(g_SlotCaptions[0][1], "新しい");
    EXPECT_NE(folder.Read("game_002.sav"), old.bytes);
    EXPECT_EQ(folder.Read("game_002.sav").size(), SAVEW_GAME_FILE);
    EXPECT_EQ(folder.Read("system.sav").size(), SAVEW_SYSTEM_FILE);
}

TEST_F(SaveScreen, FailedSaveShowsTheNoticeAndKeepsTheOldFile)
{
    const SAVE_IMAGE old = GoodSlot("古い");
    ASSERT_TRUE(folder.Write("game_001.sav", old.bytes));
    Enter(MODE_GAME, 0);
    RunTo(PHASE_MAIN);
    g_SaveFileOs.write = FailWrite;

    // Straight into an empty slot, and after a yes to the overwrite question: no success sound,
    // only the dialog's own.
    EXPECT_EQ(Click(SAVEDATA_ROW_SLOT + 3), std::vector<std::string>{"se:select"});
    ASSERT_EQ(manager.GetMode(), MODE_DLG);
    EXPECT_STREQ(Dlg_GetLine(0), "　ファイルのセーブに失敗しました。");
    Answer(true);
    Frame();
    EXPECT_FALSE(std::filesystem::exists(folder.Host("game_004.sav")));
    EXPECT_EQ(g_SlotFilled[3], 0u);

    Click(SAVEDATA_ROW_SLOT + 0);
    Answer(true);
    Frame();  // the save after the yes fails and opens the notice
    ASSERT_EQ(manager.GetMode(), MODE_DLG);
    EXPECT_STREQ(Dlg_GetLine(0), "　ファイルのセーブに失敗しました。");
    Answer(true);
    Frame();
    EXPECT_EQ(manager.GetMode(), MODE_SAVEDATA);
    EXPECT_EQ(manager.GetPhase(), PHASE_MAIN);
    EXPECT_EQ(folder.Read("game_001.sav"), old.bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.Host("system.sav")));
}

TEST_F(SaveScreen, LoadReplacesTheGameAndHandsItToTheGameMode)
{
    ASSERT_TRUE(folder.Write("game_005.sav", GoodSlot("五").bytes));
    Enter(MODE_TITLE, 1);
    RunTo(PHASE_MAIN);
    ASSERT_TRUE(SlotEnabled(4));
    EXPECT_EQ(Click(SAVEDATA_ROW_SLOT + 4), std::vector<std::string>{"se:decide"});
    EXPECT_EQ(GameVar_Get(0), 4242);  // the game is replaced at the click
    EXPECT_EQ(GameData_GetJustLoaded(), 1u);
    EXPECT_EQ(manager.GetPhase(), PHASE_OUT);
    for (int i = 0; i < 30 && manager.GetMode() == MODE_SAVEDATA; i++) Frame();
    EXPECT_EQ(g_Modes.back(), "game");
}

TEST_F(SaveScreen, DamagedSlotFilesShowAsEmptyAndAreNeverLoaded)
{
    struct Row {
        const char* name;
        std::function<void(SAVE_IMAGE&)> damage;
    } rows[] = {
        {"truncated", [](SAVE_IMAGE& f) { f.bytes.resize(SAVEW_GAME_RECORD); }},
        {"longer than the format", [](SAVE_IMAGE& f) { f.bytes.resize(SAVEW_GAME_FILE + 100, 0); }},
        {"bad sum", [](SAVE_IMAGE& f) { f.bytes[100] ^= 0x40; }},
        {"older version",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22699);
             f.Seal();
         }},
        {"newer version",
         [](SAVE_IMAGE& f) {
             f.SetU32(12, 22701);
             f.Seal();
         }},
        {"system kind",
         [](SAVE_IMAGE& f) {
             f.SetU32(4, 0);
             f.Seal();
         }},
        {"thumbnail not a picture",
         [](SAVE_IMAGE& f) {
             f.bytes[SAVEW_GAME_THUMBNAIL] = 'X';
             f.Seal();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SAVE_IMAGE f = GoodSlot("壊れた");
        r.damage(f);
        ASSERT_TRUE(folder.Write("game_001.sav", f.bytes));
        std::memset(&g_GameData, 0x5C, sizeof g_GameData);
        GameData_SetJustLoaded(0);
        const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&g_GameData),
                                          reinterpret_cast<uint8_t*>(&g_GameData) + sizeof g_GameData);
        Enter(MODE_GAME, 1);
        RunTo(PHASE_MAIN);
        EXPECT_EQ(g_SlotFilled[0], 0u);
        EXPECT_STREQ(g_SlotCaptions[0][0], "データなし");
        EXPECT_EQ(g_SlotThumbSurface[0], static_cast<uint32_t>(SURF_SLOT_NONE));
        EXPECT_FALSE(SlotEnabled(0));
        Click(SAVEDATA_ROW_SLOT + 0);
        EXPECT_EQ(manager.GetMode(), MODE_SAVEDATA);
        EXPECT_EQ(manager.GetPhase(), PHASE_MAIN);
        EXPECT_EQ(std::memcmp(&g_GameData, before.data(), before.size()), 0);
        // In save mode the same slot is offered as new and is mended by the save.
        manager.ChangeNow(MODE_GAME);
        GameData_Clear();
        Enter(MODE_GAME, 0);
        RunTo(PHASE_MAIN);
        EXPECT_STREQ(g_SlotCaptions[0][0], "新規作成");
        EXPECT_EQ(Click(SAVEDATA_ROW_SLOT + 0), std::vector<std::string>{"se:decide"});
        EXPECT_EQ(manager.GetMode(), MODE_SAVEDATA);
        EXPECT_EQ(folder.Read("game_001.sav").size(), SAVEW_GAME_FILE);
        EXPECT_EQ(g_SlotFilled[0], 1u);
        manager.ChangeNow(MODE_GAME);
    }
}

TEST_F(SaveScreen, LoadThatFailsAfterTheScanKeepsTheGameAndShowsTheNotice)
{
    // The file turns bad between the page's check and the click.
    ASSERT_TRUE(folder.Write("game_001.sav", GoodSlot("一").bytes));
    Enter(MODE_GAME, 1);
    RunTo(PHASE_MAIN);
    ASSERT_TRUE(SlotEnabled(0));
    ASSERT_TRUE(folder.Write("game_001.sav", {1, 2, 3}));
    std::memset(&g_GameData, 0x33, sizeof g_GameData);
    EXPECT_EQ(Click(SAVEDATA_ROW_SLOT + 0), std::vector<std::string>{"se:select"});
    ASSERT_EQ(manager.GetMode(), MODE_DLG);
    EXPECT_STREQ(Dlg_GetLine(0), "　ファイルのロードに失敗しました。");
    EXPECT_EQ(g_GameData.playTime, 0x33333333u);
    EXPECT_EQ(GameData_GetJustLoaded(), 0u);
    Answer(true);
    Frame();
    EXPECT_EQ(manager.GetPhase(), PHASE_MAIN);
}

TEST_F(SaveScreen, PageWordIsKeptBoundedAndWrittenOnlyWhenChanged)
{
    // The stored page is shown on entry; a page past the ten shows page 0.
    struct Row {
        uint32_t stored, shown;
    } rows[] = {{3, 3}, {9, 9}, {10, 0}, {0xFFFFFFFFu, 0}};
    ASSERT_TRUE(folder.Write("game_032.sav", GoodSlot("三十二").bytes));  // slot 31: page 3, position 1
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        g_SystemData.saveScreenPage = r.stored;
        Enter(MODE_GAME, 1);
        EXPECT_EQ(SaveData_CurrentPage(), r.shown);
        EXPECT_EQ(g_SlotFilled[1], r.shown == 3 ? 1u : 0u);
        RunTo(PHASE_MAIN);
        EXPECT_EQ(g_ButtonSet.IsEnabled(SAVEDATA_ROW_PAGE + static_cast<int32_t>(r.shown)), 0);
        manager.ChangeNow(MODE_GAME);
    }

    // Leaving on the page of the entry writes nothing.
    ASSERT_EQ(SystemData_Save(), 0);
    const std::vector<uint8_t> saved = folder.Read("system.sav");
    g_SystemData.saveScreenPage = 2;
    Enter(MODE_GAME, 0);
    RunTo(PHASE_MAIN);
    g_WantNext = MODE_NONE;
    Click(SAVEDATA_ROW_BACK);
    for (int i = 0; i < 30 && manager.GetMode() == MODE_SAVEDATA; i++) Frame();
    EXPECT_EQ(folder.Read("system.sav"), saved);

    // A page change is written back with the settings when the screen is left.
    Enter(MODE_GAME, 1);
    RunTo(PHASE_MAIN);
    EXPECT_EQ(Click(SAVEDATA_ROW_PAGE + 3), std::vector<std::string>{"se:select"});
    EXPECT_EQ(SaveData_CurrentPage(), 3u);
    EXPECT_EQ(g_SlotFilled[1], 1u);
    EXPECT_EQ(g_ButtonSet.IsEnabled(SAVEDATA_ROW_PAGE + 3), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(SAVEDATA_ROW_PAGE + 2), 1);
    Click(SAVEDATA_ROW_BACK);
    for (int i = 0; i < 30 && manager.GetMode() == MODE_SAVEDATA; i++) Frame();
    SAVE_IMAGE file{folder.Read("system.sav"), SAVEW_SYSTEM_RECORD, SAVEW_SYSTEM_SUM_FIRST};
    EXPECT_EQ(file.U32(40), 3u);
    EXPECT_EQ(file.U32(SAVEW_SYSTEM_RECORD - 4), file.ComputeSum());
}

TEST_F(SaveScreen, PageSlidesInFromTheLeft)
{
    Enter(MODE_GAME, 0);
    RunTo(PHASE_MAIN);
    Click(SAVEDATA_ROW_PAGE + 1);
    // Over the next frames the first slot's frame (the first frame drawn) moves right to its
    // place at x 20 and fades in.
    int32_t lastX = -100000, lastAlpha = -1000;
    for (int i = 0; i < static_cast<int>(SAVEDATA_SLIDE_FRAMES) + 2; i++) {
        Frame();
        for (const FakeBlit& b : fake.blits) {
            if (b.src != SURF_SAVEDATA_FRAME && b.src != SURF_SAVEDATA_FRAME + 1) continue;
            EXPECT_GE(b.dx, lastX);
            EXPECT_LE(b.dx, 20);
            EXPECT_GE(b.p0, lastAlpha);
            lastX = b.dx;
            lastAlpha = b.p0;
            break;
        }
    }
    EXPECT_EQ(lastX, 20);
    EXPECT_EQ(lastAlpha, 0);
}

TEST_F(SaveScreen, HelpTextFollowsTheRowTheModeAndWhereTheScreenCameFrom)
{
    g_CfgSystem.flags = CFG_HELPBAR;
    const uint32_t bar[6] = {10, 500, 300, 40, 8, 4};
    std::memcpy(g_HelpBarConfig, bar, sizeof bar);
    HelpBar_Create();
    g_CfgSaveData.help = 1;
    struct Row {
        int32_t from, mode, row;
        int32_t id;
        const char* text;
    } rows[] = {
        {MODE_GAME, 0, SAVEDATA_ROW_PAGE + 4, 1, "ページを切り替える"},
        {MODE_GAME, 0, SAVEDATA_ROW_SLOT + 0, 2, "セーブする"},
        {MODE_TITLE, 1, SAVEDATA_ROW_SLOT + 0, 2, "ロードする"},
        {MODE_TITLE, 1, SAVEDATA_ROW_BACK, 0, "タイトル画面に戻る"},
        {MODE_GAME, 1, SAVEDATA_ROW_BACK, 0, "ゲームに戻る"},
        {MODE_GAME, 0, -1, 3, "セーブするファイルを選択してください"},
        {MODE_TITLE, 1, -1, 3, "ロードするファイルを選択してください"},
    };
    ASSERT_TRUE(folder.Write("game_001.sav", GoodSlot("一").bytes));  // slot 1 can be chosen to load
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Enter(r.from, r.mode);
        RunTo(PHASE_MAIN);
        if (r.row >= 0) {
            PointAt(r.row);
        } else {
            fake.mouseX = 790;
            fake.mouseY = 10;
        }
        Frame();
        EXPECT_EQ(g_HelpBar.shownId, r.id);
        bool drawn = false;
        for (const std::string& s : fake.log) drawn |= s.find(std::string(":") + r.text) != std::string::npos;
        EXPECT_TRUE(drawn);
        manager.ChangeNow(MODE_GAME);
    }
    g_CfgSystem.flags = 0;
}
