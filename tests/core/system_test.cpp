// Start-up and shutdown: the order of the steps against recording stand-ins, a failed step and
// a second shutdown; the boot's paths, window position and DirectX check; the quit
// confirmation; the activation flags; and the window-position rules of the shutdown.
#include "app/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "screens/config_data.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "core/util/thread.h"
#include "platform/dat.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "tests/core/core_fixture.h"

using namespace core_test;

namespace {

// --- order of the steps ---

std::vector<std::string> g_calls;
std::vector<bool> g_made;  // per init step: the stand-in "object" exists
int g_failAt = -1;         // init step that fails

// Which init step's object each shutdown step releases (-1: none of the init steps).
const struct {
    const char* shutdownStep;
    const char* initStep;
} kOwner[] = {
    {"frame timer", "frame timer"},
    {"worker", "worker"},
    {"script timers", "script"},
    {"script", "script"},
    {"message", "message"},
    {"movie", "movie"},
    {"sound", "sound"},
    {"fonts", "fonts"},
    {"layers", "layers"},
    {"graphics", "graphics"},
    {"input", "input"},
    {"work memory", "work memory"},
    {"icon", "icon"},
};

// Looks a step up by its name, so the tests need no fixed positions. A name that is not in the
// table gives -1, and RecordRelease then takes the object as absent and records nothing.
int InitIndex(const char* name)
{
    for (int i = 0; i < SYSTEM_INIT_STEPS; i++)
        if (strcmp(g_InitSteps[i].name, name) == 0) return i;
    return -1;
}

template <int I>
int RecordInit()
{
    g_calls.push_back(std::string("init ") + g_InitSteps[I].name);
    if (I == g_failAt) {
        snprintf(g_Env.message, sizeof g_Env.message, "failed %s", g_InitSteps[I].name);
        return 1;
    }
    g_made[I] = true;
    return 0;
}

// Records a shutdown step if the object it releases exists. A step without a row in kOwner, such
// as "modes" or "archives", leaves the loop without a match and is recorded on each run.
template <int I>
int RecordRelease()
{
    const char* name = g_ShutdownSteps[I].name;
    for (const auto& o : kOwner) {
        if (strcmp(o.shutdownStep, name) != 0) continue;
        int owner = InitIndex(o.initStep);
        // A stand-in releases only what exists, once, like the real steps' null checks.
        if (owner < 0 || !g_made[owner]) return 0;
        // "script timers" and "script" both belong to the init step "script", and the timers go
        // first. If the timers cleared the mark, the following "script" step would find nothing
        // and be missing from the record.
        if (strcmp(name, "script timers") != 0) g_made[owner] = false;
        break;
    }
    g_calls.push_back(std::string("release ") + name);
    return 0;
}

// The fold over the comma operator expands to one assignment per index, which puts RecordInit<0>,
// RecordInit<1> and so on into the table. A step added to the table is covered as soon as
// SYSTEM_INIT_STEPS grows.
template <int... I>
void InstallInit(std::integer_sequence<int, I...>)
{
    ((g_InitSteps[I].run = RecordInit<I>), ...);
}
template <int... I>
void InstallRelease(std::integer_sequence<int, I...>)
{
    ((g_ShutdownSteps[I].run = RecordRelease<I>), ...);
}

// Swaps the run functions in the program's global step tables for recording ones and keeps the
// names, so the real order is tested without devices. The tables are shared with the other tests
// of this program, which need the real functions back afterwards.
class StepOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memcpy(savedInit, g_InitSteps, sizeof savedInit);
        memcpy(savedShutdown, g_ShutdownSteps, sizeof savedShutdown);
        InstallInit(std::make_integer_sequence<int, SYSTEM_INIT_STEPS>());
        InstallRelease(std::make_integer_sequence<int, SYSTEM_SHUTDOWN_STEPS>());
        g_calls.clear();
        // One entry per init step, all absent. This also clears what an earlier test made, since
        // the recording state is global.
        g_made.assign(SYSTEM_INIT_STEPS, false);
        g_failAt = -1;
    }
    void TearDown() override
    {
        memcpy(g_InitSteps, savedInit, sizeof savedInit);
        memcpy(g_ShutdownSteps, savedShutdown, sizeof savedShutdown);
    }
    SYSTEM_STEP savedInit[SYSTEM_INIT_STEPS];
    SYSTEM_STEP savedShutdown[SYSTEM_SHUTDOWN_STEPS];
};

// Takes the names by value, so the list can be changed in place and handed back.
std::vector<std::string> Prefixed(const char* prefix, std::vector<std::string> names)
{
    for (std::string& n : names) n = prefix + n;
    return names;
}

TEST_F(StepOrderTest, FullStartThenShutdownTwice)
{
    ASSERT_EQ(System_InitDevices(), 0);
    // The whole list is compared, so a step that is added, removed or moved in the table has to be
    // changed here too.
    EXPECT_EQ(g_calls, Prefixed("init ", {"icon", "work memory", "frame timer", "button set", "input", "graphics",
                                          "layers", "fixed surfaces", "screen state", "fonts", "sound", "movie",
                                          "script", "message", "worker", "system data", "boot mode"}));
    g_calls.clear();
    System_Shutdown();
    EXPECT_EQ(g_calls, Prefixed("release ", {"modes",          "frame timer",   "worker",
                                             "archives",       "script timers", "script",
                                             "script archive", "message",       "message-log pages",
                                             "movie",          "sound",         "fonts",
                                             "display",        "layers",        "graphics",
                                             "input",          "cursor",        "dx info",
                                             "work memory",    "icon"}));
    g_calls.clear();
    System_Shutdown();
    // Only the steps that own nothing of the initialisation run again, and they find nothing.
    for (const std::string& c : g_calls)
        for (const auto& o : kOwner) EXPECT_NE(c, std::string("release ") + o.shutdownStep);
}

// "fonts" is the tenth init step, so nine steps have succeeded before it. Six of them have an
// owner row and must be released. "button set", "fixed surfaces" and "screen state" have none and
// do not show up in the expected list.
TEST_F(StepOrderTest, FailedStepStopsTheStartAndShutdownReleasesWhatWasMade)
{
    g_failAt = InitIndex("fonts");
    ASSERT_EQ(System_InitDevices(), 1);
    EXPECT_STREQ(g_Env.message, "failed fonts");
    EXPECT_EQ(g_calls.back(), "init fonts");
    g_calls.clear();
    System_Shutdown();
    // Steps without an owner are recorded here as well, so the record is filtered down to the
    // names in kOwner before the comparison. The order of the calls is kept.
    std::vector<std::string> released;
    for (const std::string& c : g_calls)
        for (const auto& o : kOwner)
            if (c == std::string("release ") + o.shutdownStep) released.push_back(o.shutdownStep);
    EXPECT_EQ(released,
              (std::vector<std::string>{"frame timer", "layers", "graphics", "input", "work memory", "icon"}));
}

// --- the real boot, initialisation and shutdown of what exists ---

class BootTest : public ::testing::Test {
protected:
    void SetUp() override { folder = PrepareStart("boot", os); }
    // Runs after a test that stopped at a failed assertion too, so the global objects of one boot
    // do not reach the next test. After a test that has already shut down it is one more harmless
    // call, as the double shutdown below checks.
    void TearDown() override { System_Shutdown(); }
    std::string folder;
    FakeOs os;
};

TEST_F(BootTest, PathsModesAndDefaults)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
    ASSERT_EQ(System_Boot(), 0) << g_Env.message;
    EXPECT_EQ(std::string(g_Env.rootPath), folder + "base\\");
    EXPECT_EQ(std::string(g_Env.storagePath), folder + "docs\\My Games\\TestFolder\\savedata\\");
    EXPECT_EQ(g_Env.windowX, INT32_MIN);
    EXPECT_EQ(g_Env.windowY, INT32_MIN);
    EXPECT_EQ(g_Env.windowActive, 1u);
    EXPECT_EQ(g_Env.appActive, 1u);
    EXPECT_EQ(g_Env.speedIndex, 4);
    EXPECT_EQ(g_Env.gdiScaleX, 1.0f);
    ASSERT_NE(g_ModeManager, nullptr);
    EXPECT_EQ(g_ModeManager->GetMode(), MODE_NONE);

    // Boots again with the same configuration and without a shutdown in between. The storage
    // folder now moves from the documents folder to the base folder.
    os.isNT = 0;
    ASSERT_EQ(System_Boot(), 0);
    EXPECT_EQ(std::string(g_Env.storagePath), folder + "base\\savedata\\");
}

TEST_F(BootTest, InitialisesAndShutsDownTwice)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
    ASSERT_EQ(System_Boot(), 0);
    ASSERT_EQ(System_InitDevices(), 0) << g_Env.message;
    EXPECT_NE(g_FrameTimer, nullptr);
    EXPECT_NE(g_Worker, nullptr);
    EXPECT_EQ(g_WorkMemory.GetSizeMB(), 1u);
    EXPECT_EQ(g_ModeManager->GetMode(), MODE_BOOT);
    // The speed animator works directly on the record inside the game data and not on one of its
    // own.
    EXPECT_EQ(g_SpeedStep.GetRecord(), &g_GameData.speedStep);
    EXPECT_EQ(g_FrameTimer->GetSpeed(), 1.0f);
    // The boot mode's job reads the archive table on the worker: only after it the test may
    // change that table, as only the main thread after the job does in the program.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The limit of 30 seconds turns a hanging job into a failed assertion below instead of a test
    // run that never ends.
    while (g_Worker->GetState() == THREAD_RUN && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(g_Worker->GetState(), static_cast<uint32_t>(THREAD_RUN));
    // Fills a slot of the archive table so that the shutdown has an open archive to release. The
    // table owns the object from here on, and the test must not delete it.
    g_Archives[3] = new CDAT;
    ASSERT_EQ(g_Archives[3]->Open((folder + "base\\config.dat").c_str()), 0);
    EXPECT_EQ(Dat_FindOpen((folder + "base\\config.dat").c_str()), g_Archives[3]);
    // The same path in another letter case is not found: the search compares the names exactly,
    // although the file system on Windows would treat both as one file.
    EXPECT_EQ(Dat_FindOpen((folder + "base\\CONFIG.dat").c_str()), nullptr);

    System_Shutdown();
    EXPECT_EQ(g_ModeManager, nullptr);
    EXPECT_EQ(g_FrameTimer, nullptr);
    EXPECT_EQ(g_Worker, nullptr);
    EXPECT_EQ(g_Archives[3], nullptr);
    EXPECT_EQ(g_WorkMemory.GetBuffer(), nullptr);
    System_Shutdown();  // nothing left: must not crash or free twice
    EXPECT_EQ(g_ModeManager, nullptr);
}

// The extra line is appended to the base text, so the other values stay valid. In the second case
// the width is still 800, which is why the message shows 800x0.
TEST_F(BootTest, ZeroSizesAreRefusedWithTheirText)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText() + "workMemoryMB = 0\n"));
    EXPECT_EQ(System_Boot(), 1);
    EXPECT_STREQ(g_Env.message, "[error]\n　システム設定ファイルの作業用メモリのサイズが 0 です。");
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText() + "screenHeight = 0\n"));
    EXPECT_EQ(System_Boot(), 1);
    EXPECT_STREQ(g_Env.message, "[error]\n　システム設定ファイルの画面サイズ (800x0) が不正です。");
}

TEST_F(BootTest, WorkMemoryThatCannotBeHadFailsWithItsText)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on an allocation of this size";
#endif
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText() + "workMemoryMB = 0xFFFFFFFF\n"));
    // The boot refuses a size of 0 but not one that is too large. That shows up when the init step
    // tries to allocate the memory.
    ASSERT_EQ(System_Boot(), 0);
    EXPECT_EQ(System_InitDevices(), 1);
    EXPECT_NE(strstr(g_Env.message, "[error]\n"), nullptr);
    EXPECT_EQ(g_FrameTimer, nullptr);  // the start stopped at the work memory
}

TEST_F(BootTest, MissingConfigurationAndDeclinedDesktop)
{
    EXPECT_EQ(System_Boot(), 1);
    EXPECT_STREQ(g_Env.message, "システム設定ファイルのロードに失敗しました。");
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
    os.desktopW = 640;
    os.answer = 0;
    EXPECT_EQ(System_Boot(), 1);
    EXPECT_STREQ(g_Env.message, "必須環境を満たした環境にて、再度、実行してください。");
}

// The folder name alone has 250 characters. With "My Games\" (9) and "\savedata\" (10) that makes
// 269, more than the 259 that fit, before the documents folder is even counted.
TEST_F(BootTest, StoragePathThatDoesNotFitIsRefused)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText() + "myGamesFolder = " + std::string(250, 'f') + "\n"));
    EXPECT_EQ(System_Boot(), 1);
    EXPECT_NE(strstr(g_Env.message, "[error]\n"), nullptr);
}

// The position is stored as two 32-bit values at offsets 32 and 36, so a file needs at least 40
// bytes to hold both. The sizes 39 and 40 test exactly this border.
TEST_F(BootTest, WindowPositionFromSystemData)
{
    ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
    os.isNT = 0;  // storage under base\savedata\ of the scratch folder
    std::string sav = folder + "base\\savedata\\system.sav";
    std::filesystem::create_directories(HostPath(folder + "base\\savedata"));
    struct Case {
        size_t size;
        int32_t x, y;
        int32_t wantX, wantY;
    } cases[] = {
        {40, -300, 5000, -300, 5000},  // used as stored, even off screen
        {4096, 12, 34, 12, 34},
        {40, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {39, 12, 34, INT32_MIN, INT32_MIN},  // too short: the system chooses
    };
    for (const Case& c : cases) {
        // The filler matters for the short file: a boot that read it all the same would get a
        // value made of 0xAA bytes and not the expected INT32_MIN.
        std::vector<uint8_t> bytes(c.size, 0xAA);
        if (c.size >= 40) {
            memcpy(&bytes[32], &c.x, 4);
            memcpy(&bytes[36], &c.y, 4);
        }
        WriteFile(sav, bytes);
        ASSERT_EQ(System_Boot(), 0);
        EXPECT_EQ(g_Env.windowX, c.wantX) << c.size;
        EXPECT_EQ(g_Env.windowY, c.wantY) << c.size;
    }
}

// The rows go from no complaint to an offered setup. An old version passes with flags 0, is
// refused with a text under 0x1000000, and under 0x3000000 brings up a question first. Yes runs
// the setup program, and the boot still returns 1, but with an empty message since there is no
// error to show.
TEST_F(BootTest, DirectXCheck)
{
    struct Case {
        const char* flags;
        uint32_t version;
        int answer;
        int result;
        const char* message;  // nullptr: empty
        size_t boxes, ran;
    } cases[] = {
        {"0x1000000", 0x90000, 0, 0, nullptr, 0, 0},
        {"0", 0x80000, 0, 0, nullptr, 0, 0},
        {"0x1000000", 0x80000, 0, 1,
         "DirectX 9.0 がインストールされていません。\n最新版の DirectX をインストールしてから再度、実行してください。",
         0, 0},
        {"0x3000000", 0x80000, 0, 1, "最新版の DirectX をインストールしてから再度、実行してください。", 1, 0},
        {"0x3000000", 0x80000, 1, 1, nullptr, 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            WriteConfig(folder, BaseConfigText() + "flags = " + c.flags + "\ndxSetupProgram = dx\\setup.exe\n"));
        os.dxVersion = c.version;
        os.answer = c.answer;
        os.boxes.clear();
        os.ran.clear();
        EXPECT_EQ(System_Boot(), c.result) << c.flags << " " << c.version;
        EXPECT_STREQ(g_Env.message, c.message ? c.message : "");
        EXPECT_EQ(os.boxes.size(), c.boxes);
        ASSERT_EQ(os.ran.size(), c.ran);
        if (c.ran) {
            EXPECT_EQ(os.ran[0], folder + "dx\\setup.exe");
        }
    }
}

TEST(SystemInfo, CountsExactInfoTokens)
{
    EXPECT_EQ(System_CountInfoRequests("/i"), 1);
    EXPECT_EQ(System_CountInfoRequests("/i /i"), 2);
    // None of these is the exact token: the letter case, the leading character and the length all
    // count, so "/ii" is not taken as "/i".
    EXPECT_EQ(System_CountInfoRequests("/I -i i /ii"), 0);
    EXPECT_EQ(System_CountInfoRequests(""), 0);
    EXPECT_STREQ(System_InfoText(), "model : QEV_ADV_TWL\nsoftware version : V2.27.11");
}

// --- quit confirmation and close ---

int QuitNow(CMODE_MANAGER* m, int32_t)
{
    m->RequestQuit(m->GetPhase());  // the phase word carries the code to use
    return 0;
}

TEST(SystemQuit, ConfirmationByCodeAndSetting)
{
    FakeOs os;
    struct Case {
        uint32_t confirm, code;
        int answer;
        int result;
        bool asked;
        uint32_t confirmAfter;
        uint32_t quitAfter;
    } cases[] = {
        {1, 0, 0, 0, true, 1, 0},   // No: the quit is cancelled and the question stays on
        {1, 0, 1, 1, true, 0, 1},   // Yes: asked once, not again
        {1, 1, 0, 1, false, 0, 1},  // a failed job's quit is never confirmed
        {0, 0, 0, 1, false, 0, 1},
    };
    for (const Case& c : cases) {
        // Each row gets a new manager, because a quit request of the row before would still be
        // pending in the old one.
        g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
        g_ModeManager->Register(MODE_TITLE, nullptr, QuitNow, nullptr);
        g_ModeManager->ChangeNow(MODE_TITLE);
        g_ModeManager->SetPhase(c.code);
        // The frame runs QuitNow, and the result 1 reports the quit request that
        // System_ConfirmQuit then has to decide on.
        ASSERT_EQ(g_ModeManager->FrameMove(), 1u);
        g_CfgSystem.confirmQuit = c.confirm;
        os.answer = c.answer;
        os.boxes.clear();
        EXPECT_EQ(System_ConfirmQuit(), c.result);
        ASSERT_EQ(os.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(os.boxes[0], "ゲームを終了します。\nよろしいですか？");
        }
        EXPECT_EQ(g_CfgSystem.confirmQuit, c.confirmAfter);
        EXPECT_EQ(g_ModeManager->IsQuitRequested(), c.quitAfter);
        delete g_ModeManager;
        g_ModeManager = nullptr;
    }
}

// The quit takes two steps: the frame only asks the window to close, and the question comes in
// Window_OnClose. After No the setting stays on, so the second close asks again, which makes two
// boxes. The shutdown after Yes releases the manager, so the test does not delete it.
TEST(SystemQuit, FrameSendsCloseAndCloseShutsDownOnce)
{
    FakeOs os;
    memset(&g_Env, 0, sizeof g_Env);
    g_Env.running = 1;
    g_CfgSystem.confirmQuit = 1;
    g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
    g_ModeManager->Register(MODE_TITLE, nullptr, QuitNow, nullptr);
    g_ModeManager->ChangeNow(MODE_TITLE);
    System_Frame();
    EXPECT_EQ(os.closeRequests, 1);
    os.answer = 0;
    EXPECT_EQ(Window_OnClose(), 0);  // No keeps the window
    EXPECT_NE(g_ModeManager, nullptr);
    os.answer = 1;
    EXPECT_EQ(Window_OnClose(), 1);
    EXPECT_EQ(g_ModeManager, nullptr);
    EXPECT_EQ(g_Env.running, 0u);
    EXPECT_EQ(os.boxes.size(), 2u);
    EXPECT_EQ(Window_OnClose(), 1);  // not running: no question, nothing more to release
    EXPECT_EQ(os.boxes.size(), 2u);
}

TEST(SystemActivation, FlagsFollowTheWholeWParam)
{
    FakeOs os;
    memset(&g_Env, 0, sizeof g_Env);
    g_Env.running = 1;
    g_Env.appActive = 1;
    struct Case {
        uintptr_t wParam;
        uint32_t windowActive, appActive;
    } cases[] = {
        {0, 0, 0},        // WA_INACTIVE
        {1, 1, 1},        // WA_ACTIVE
        {0x10002, 0, 0},  // click-activated while minimised: not active
        {2, 1, 1},        // WA_CLICKACTIVE
    };
    for (const Case& c : cases) {
        // The clock moves on for each row, so an activation time left over from an earlier row
        // cannot pass as the new one.
        os.now += 100;
        Window_OnActivate(c.wParam);
        EXPECT_EQ(g_Env.windowActive, c.windowActive) << c.wParam;
        EXPECT_EQ(g_Env.appActive, c.appActive) << c.wParam;
        if (c.appActive) {
            EXPECT_EQ(g_Env.activateTime, os.now);
        }
    }
    // Running in the background: frames go on while another window has the focus.
    g_SystemData.settings.runInBackground = 1;
    Window_OnActivate(0);
    EXPECT_EQ(g_Env.windowActive, 0u);
    EXPECT_EQ(g_Env.appActive, 1u);
    // The setting is global and would change later tests. It also has to be off for the check
    // below: with it on, appActive would stay 1 for another reason.
    g_SystemData.settings.runInBackground = 0;
    // Before the loop runs, nothing but the window flag changes.
    g_Env.running = 0;
    Window_OnActivate(0);
    EXPECT_EQ(g_Env.windowActive, 0u);
    EXPECT_EQ(g_Env.appActive, 1u);
}

// --- window position at shutdown ---

TEST(SystemWindowPosition, SavedOnlyOnTheVirtualScreen)
{
    std::string folder = MakeScratchFolder("winpos");
    std::string sav = folder + "system.sav";
    struct Case {
        int32_t l, t, r, b;
        bool saved;
    } cases[] = {
        {100, 50, 900, 680, true},    {-400, 10, 400, 640, true},    // centre exactly at the origin
        {-401, 10, 400, 640, false},                                 // centre left of the origin
        {1919, 10, 2700, 640, true},  {1920, 10, 2700, 640, false},  // left edge at the virtual width
        {10, -700, 800, 699, false},                                 // centre above the origin
        {10, 1080, 800, 1700, false}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, false},
    };
    // The border rows are one unit apart. For -401 and 400 the sum is -1, and an integer division
    // by 2 would round that to 0, which looks like a centre on the screen, yet the row must be
    // refused. The sum of two INT32_MIN does not fit in 32 bits, and that row must be refused too.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(64, 0x55);
        WriteFile(sav, bytes);
        EXPECT_EQ(System_SaveWindowPosition(folder.c_str(), c.l, c.t, c.r, c.b, 1920, 1080), c.saved ? 1 : 0)
            << c.l << "," << c.t;
        std::vector<uint8_t> after = ReadFile(sav);
        ASSERT_EQ(after.size(), 64u);  // not truncated
        int32_t x, y;
        memcpy(&x, &after[32], 4);
        memcpy(&y, &after[36], 4);
        if (c.saved) {
            EXPECT_EQ(x, c.l);
            EXPECT_EQ(y, c.t);
        } else {
            EXPECT_EQ(after, bytes);
        }
        // The eight bytes of the position are the only ones that may differ. The rest of the file
        // belongs to the stored system data and has to survive the write.
        for (size_t i = 0; i < 64; i++) {
            if (i >= 32 && i < 40) continue;
            EXPECT_EQ(after[i], 0x55) << i;
        }
    }
}

// Three shutdowns run in a row on the same state. The first has running at 0, the second is in
// full screen and puts the setting back to 0, and so the third meets both conditions and saves.
// The running flag is set once, since the shutdown itself leaves it alone.
TEST(SystemWindowPosition, ShutdownSavesOnlyWhenRunningInWindowMode)
{
    FakeOs os;
    std::string folder = MakeScratchFolder("winpos2");
    memset(&g_Env, 0, sizeof g_Env);
    snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.c_str());
    os.hasWindow = true;
    os.rect = {30, 40, 830, 670};
    System_Shutdown();  // after a failed start-up: running is 0
    EXPECT_TRUE(ReadFile(folder + "system.sav").empty());
    System_SetDisplayModeSetting(1);
    g_Env.running = 1;
    System_Shutdown();  // full screen: back to the window, nothing saved
    EXPECT_TRUE(ReadFile(folder + "system.sav").empty());
    EXPECT_EQ(System_GetDisplayModeSetting(), 0u);
    System_Shutdown();
    std::vector<uint8_t> after = ReadFile(folder + "system.sav");
    // No file existed, so the write creates one that ends right after the position: 32 bytes in
    // front and 8 for the two values.
    ASSERT_EQ(after.size(), 40u);
    int32_t x;
    memcpy(&x, &after[32], 4);
    EXPECT_EQ(x, 30);
    g_Env.running = 0;
}

// The parts add up to 200 + 9 + 40 + 10 = 259 characters, which with the terminator fills the 260
// bytes exactly. One more character in the folder name is refused, and the buffer keeps the
// earlier path instead of a cut one.
TEST(SystemStoragePath, Bounded)
{
    char out[260];
    std::string docs(200, 'd');
    EXPECT_EQ(System_BuildStoragePath(out, 1, docs.c_str(), std::string(40, 'f').c_str(), ""), 0);
    EXPECT_EQ(strlen(out), 259u);
    EXPECT_EQ(System_BuildStoragePath(out, 1, docs.c_str(), std::string(41, 'f').c_str(), ""), 1);
    EXPECT_EQ(strlen(out), 259u);  // unchanged
}

// Without a usable documents folder, whether empty, null or not asked for, the path falls back to
// the base folder. An empty string joined as it is would give a relative path that depends on the
// current directory.
TEST(SystemStoragePath, AlwaysUnderAnAbsoluteFolder)
{
    struct Row {
        int isNT;
        const char* documents;
        const char* expected;
    } rows[] = {
        {1, "C:\\Users\\p\\Documents\\", "C:\\Users\\p\\Documents\\My Games\\game\\savedata\\"},
        {1, "", "C:\\play\\base\\savedata\\"},  // no Documents folder found
        {1, nullptr, "C:\\play\\base\\savedata\\"},
        {0, "C:\\Users\\p\\Documents\\", "C:\\play\\base\\savedata\\"},
    };
    for (const Row& r : rows) {
        // Emptied for each row, so a path from the row before cannot satisfy the comparison.
        char out[260] = "";
        ASSERT_EQ(System_BuildStoragePath(out, r.isNT, r.documents, "game", "C:\\play\\base\\"), 0);
        EXPECT_STREQ(out, r.expected) << r.isNT << " " << (r.documents ? r.documents : "null");
    }
}

}  // namespace
