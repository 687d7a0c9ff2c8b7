// The game mode's flow over fakes of the script machine, the save data, sounds, timers, movie
// and drawing: the init variants, the chain of script entries, pushes and pops over the game,
// the per-frame script step with the time step, results into r15, phase changes and the fade
// out to the next mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/system_links.h"
#include "tests/screens/config_snapshot.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "platform/button.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "screens/game.h"
#include "script/msg.h"

namespace {

// Both halves of the fakes: the vectors and counters record what the game called, and the plain
// values are the answers the services give back. A test sets the answers before a frame and reads
// the records after it.
struct FAKES {
    std::vector<std::string> calls;
    std::vector<int32_t> scripts;  // entries started
    std::vector<float> runFrames;
    std::vector<int> runSkips;
    std::vector<int32_t> timers;
    std::vector<int32_t> drawHover;
    std::vector<int> drawMenu;
    std::vector<int32_t> fadeLevels;
    int runResult = 0;
    // Called inside the scriptRun fake, so a test can change phase or mode in the middle of a game
    // frame.
    void (*onRun)() = nullptr;  // what the script does during its step
    // What replayState reports. A back of -1 stands for normal play, and a mode id there makes the
    // game return to that mode.
    int32_t scene = -1, entry = 0, back = -1;
    int dlgClosed = 0;
    int32_t dlgResult = 0;
    int msgLogClosed = 0;
    std::vector<uint32_t> resultRegs;
    int loadResult = 0;
    int checkResult = 0;
    std::vector<int32_t> loadSlots;
    int movieActive = 0, moviePlaying = 0;
    int32_t hovered = -1;
    uint32_t now = 123456;
    int sceneDraws = 0, frameMoves = 0;
    std::vector<float> moveFrames;
};
// The service lambdas capture nothing, so they reach the running test's records through this
// pointer. It must be set before any fake is called.
FAKES* F = nullptr;

void Call(const char* what) { F->calls.push_back(what); }
int Count(const char* what)
{
    int n = 0;
    // Compares the text, not the pointers, and each match adds 1. Only whole entries count: "main
    // 12" is not found by "main".
    for (const auto& c : F->calls) n += c == what;
    return n;
}

GAME_SERVICES Fakes()
{
    // Starts from the current table, so a service not replaced below, such as frameDelta, keeps
    // the function it had.
    GAME_SERVICES s = g_GameServices;
    s.runScript = [](int32_t, const char*, int32_t entry) {
        F->scripts.push_back(entry);
        return 0;
    };
    s.scriptRun = [](float frames, int skip) {
        F->runFrames.push_back(frames);
        F->runSkips.push_back(skip);
        // Runs after the step is recorded and before the result is read: the step counts even when
        // the hook leaves the mode, and a hook may still change runResult for the same frame.
        if (F->onRun) F->onRun();
        return F->runResult;
    };
    s.setResultReg = [](uint32_t v) { F->resultRegs.push_back(v); };
    s.unload = [] { Call("unload"); };
    s.systemDataSave = [] {
        Call("sysSave");
        return 0;
    };
    s.systemDataLoad = [] {
        Call("sysLoad");
        return 0;
    };
    s.gameDataLoad = [](int32_t slot) {
        F->loadSlots.push_back(slot);
        return F->loadResult;
    };
    s.gameDataCheck = [](int32_t) { return F->checkResult; };
    s.milliseconds = [] { return F->now; };
    s.pauseGameSounds = [] { Call("pauseSounds"); };
    s.resumeGameSounds = [] { Call("resumeSounds"); };
    s.timers = [](int32_t c) { F->timers.push_back(c); };
    s.movieActive = [] { return F->movieActive; };
    s.moviePoll = [] { return F->moviePlaying; };
    s.stopMovie = [] { Call("stopMovie"); };
    s.hitTest = [] { return F->hovered; };
    s.replayState = [](int32_t* scene, int32_t* entry, int32_t* back) {
        *scene = F->scene;
        *entry = F->entry;
        *back = F->back;
    };
    s.dlgJustClosed = [] { return F->dlgClosed; };
    s.dlgResult = [] { return F->dlgResult; };
    // Closing is a latched flag that the game has to clear itself. If it did not, the same dialog
    // result would be delivered again in each later frame.
    s.dlgClearJustClosed = [] { F->dlgClosed = 0; };
    s.msgLogJustClosed = [] { return F->msgLogClosed; };
    s.msgLogClearJustClosed = [] { F->msgLogClosed = 0; };
    s.frameMove = [](float frames) {
        F->frameMoves++;
        F->moveFrames.push_back(frames);
    };
    s.drawGame = [](int32_t hovered, int menu) {
        F->drawHover.push_back(hovered);
        F->drawMenu.push_back(menu);
    };
    s.drawScene = [] { F->sceneDraws++; };
    s.drawFade = [](int32_t level) { F->fadeLevels.push_back(level); };
    return s;
}

// The other modes only record that they ran.
int OtherInit(CMODE_MANAGER*, int32_t id)
{
    // The log holds the mode's number, not its name, so tests look for entries such as "main 12"
    // for the pushed name entry mode.
    F->calls.push_back("init " + std::to_string(id));
    return 0;
}
int OtherMain(CMODE_MANAGER*, int32_t id)
{
    F->calls.push_back("main " + std::to_string(id));
    return 0;
}
int OtherUninit(CMODE_MANAGER*, int32_t id)
{
    F->calls.push_back("uninit " + std::to_string(id));
    return 0;
}

class GameFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        F = &fakes;
        System_LinkModules();  // the save data reads the game's play-time clock
        // Taken before the game block is zeroed below, so that TearDown can bring back the
        // configuration that was there before the test.
        savedConfig = ConfigSnapshot();
        savedEnv = g_Env;
        std::memset(&g_CfgGame, 0, sizeof g_CfgGame);
        // With every row enabled beforehand, a row found disabled after the init was disabled by
        // the game and not by the zeroed block.
        for (int i = 0; i < GAME_ROW_COUNT; i++) g_CfgGame.buttons[i].enabled = 1;
        // The tab's expected anchorDx lies 24 past one of these two x values: 100 + 24 = 124 in
        // normal play and 300 + 24 = 324 in a replay. Distinct values show which menu row the
        // layout was taken from.
        g_CfgGame.buttons[GAME_ROW_SYSMENU + SYSMENU_SAVE].x = 100;
        g_CfgGame.buttons[GAME_ROW_SYSMENU + SYSMENU_OPTION].x = 300;
        g_CfgSystem.flags &= ~static_cast<uint32_t>(CFG_DEMO);
        g_Env.windowActive = 1;
        GameData_Clear();
        GameData_SetJustLoaded(0);
        g_GameServices = Fakes();
        manager = new CMODE_MANAGER(MODE_SLOTS);
        for (int32_t id = 0; id < MODE_COUNT; id++) manager->Register(id, OtherInit, OtherMain, OtherUninit);
        // Must follow the loop, which fills this row with the recording functions as well; the
        // later registration is the one the tests run.
        manager->Register(MODE_GAME, Game_Init, Game_Main, Game_Uninit);
        g_ModeManager = manager;
    }
    void TearDown() override
    {
        delete manager;
        g_ModeManager = nullptr;
        Game_ResetServices();
        // The start mode, the pending quick load and the just-loaded flag live outside the
        // manager, so deleting it does not reset them. Left set, they would choose another init
        // variant in the next test.
        Game_SetStartMode(0);
        Game_SetQuickLoadPending(0);
        GameData_SetJustLoaded(0);
        savedConfig.Restore();
        g_Env = savedEnv;
        // Last, once the manager is gone and the services have been reset, because the fakes
        // dereference F without a check.
        F = nullptr;
    }
    // Enters the game from the mode `from`.
    void Enter(int32_t from)
    {
        // The first change makes `from` the previous mode, which the game's init uses to choose
        // its variant. Clearing the log between the two changes leaves only the calls made by
        // entering the game, so a test that enters several times can still expect a count of 1.
        manager->ChangeNow(from);
        fakes.calls.clear();
        manager->ChangeNow(MODE_GAME);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++) manager->FrameMove();
    }

    FAKES fakes;
    CMODE_MANAGER* manager = nullptr;
    ConfigSnapshot savedConfig;
    ENV_INFO savedEnv;
};

// Enters the game repeatedly without a new fixture. Values such as 99, 777 or 55 are planted
// before an entry to tell a field the init wrote from one it left alone.
TEST_F(GameFlow, InitVariants)
{
    // New game from the title: the start mode's entry runs, the play time starts at zero.
    g_GameData.playTime = 99;
    g_Env.activateTime = 777;
    // With no load and no replay the start mode is passed on as the script entry, so 5 here must
    // show up as the single entry 5.
    Game_SetStartMode(5);
    Enter(MODE_TITLE);
    EXPECT_EQ(fakes.scripts, std::vector<int32_t>({5}));
    EXPECT_EQ(g_GameData.playTime, 0u);
    EXPECT_EQ(Game_GetStartTime(), fakes.now);
    EXPECT_EQ(Save_GetGameStartTime(), fakes.now);  // the save data reads the game's clock
    EXPECT_EQ(g_Env.activateTime, 0u);
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN);
    EXPECT_EQ(Game_GetNextMode(), -1);
    EXPECT_EQ(fakes.timers.back(), 3);  // resumed
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].anchorDx, 124);
    EXPECT_EQ(g_ButtonSet.GetCount(), GAME_ROW_COUNT);
    EXPECT_EQ(g_ButtonSet.IsEnabled(GAME_ROW_PANEL), 0);
    EXPECT_NE(g_ButtonSet.IsEnabled(GAME_ROW_TAB), 0);

    // After a load: no script starts, the loaded state goes on, the flag is consumed.
    fakes.scripts.clear();
    g_GameData.playTime = 99;
    GameData_SetJustLoaded(1);
    Enter(MODE_TITLE);
    EXPECT_TRUE(fakes.scripts.empty());
    EXPECT_EQ(g_GameData.playTime, 99u);
    EXPECT_EQ(GameData_GetJustLoaded(), 0u);

    // Back from the save screen or the options: nothing is laid out again, the sounds resume.
    for (int32_t from : {MODE_SAVEDATA, MODE_OPTION}) {
        fakes.scripts.clear();
        // 5 is a value the layout would not produce from the x positions set up above; finding it
        // unchanged shows the layout step was skipped.
        g_CfgGame.buttons[GAME_ROW_TAB].anchorDx = 5;
        // Leaves the game in the phase it has when it hands over to such a screen, so the check
        // for the main phase proves that the init resets it.
        manager->SetPhase(GAME_PHASE_FADEOUT);
        Enter(from);
        EXPECT_TRUE(fakes.scripts.empty()) << from;
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].anchorDx, 5) << from;
        EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN) << from;
        EXPECT_EQ(fakes.timers.back(), 3) << from;
        EXPECT_EQ(Count("resumeSounds"), 1) << from;
    }

    // A load from the save screen is the load-game variant.
    GameData_SetJustLoaded(1);
    // Same previous mode as in the loop above, but the just-loaded flag wins: the rows are laid
    // out again, and anchorDx goes from 5 back to 124.
    Enter(MODE_SAVEDATA);
    EXPECT_EQ(GameData_GetJustLoaded(), 0u);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].anchorDx, 124);

    // A replay runs its scene's entry and keeps the play-time clock.
    fakes.scripts.clear();
    // Differs from the fake clock's 123456, which a new game would store here.
    Game_SetStartTime(55);
    fakes.scene = 2;
    fakes.entry = 42;
    fakes.back = MODE_REPLAY;
    Enter(MODE_REPLAY);
    EXPECT_EQ(fakes.scripts, std::vector<int32_t>({42}));
    EXPECT_EQ(Game_GetStartTime(), 55u);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].anchorDx, 324);
}

TEST_F(GameFlow, FixedMenuDisablesTheTab)
{
    g_CfgGame.sysMenuStyle = SYSMENU_FIXED;
    Enter(MODE_TITLE);
    EXPECT_EQ(g_ButtonSet.IsEnabled(GAME_ROW_TAB), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(GAME_ROW_PANEL), 0);
}

// Each row ends the script once from a given start mode. Without the demo the chain runs 0, 1, 2
// and then to the title with 5 stored; with it, 2 leads to 3 and only 3 goes to the title. Start 5
// leads to 6, which saves the system data and returns to the title with 5 stored again.
TEST_F(GameFlow, ChainOfScriptEntries)
{
    struct ROW {
        int32_t start;
        bool demo;
        int32_t nextStart;
        int32_t mode;  // the mode after the frame
        bool saves;
    };
    const ROW rows[] = {
        {0, false, 1, MODE_GAME, false}, {1, false, 2, MODE_GAME, false}, {2, false, 5, MODE_TITLE, false},
        {2, true, 3, MODE_GAME, false},  {3, true, 5, MODE_TITLE, false}, {5, false, 6, MODE_GAME, false},
        {6, false, 5, MODE_TITLE, true}, {4, false, 4, MODE_GAME, false}, {7, false, 7, MODE_GAME, false},
    };
    for (const ROW& r : rows) {
        SCOPED_TRACE(testing::Message() << "start mode " << r.start << (r.demo ? " with demo" : ""));
        // Set or cleared for each row, since the flag would otherwise carry over from the row
        // before.
        if (r.demo) g_CfgSystem.flags |= CFG_DEMO;
        else g_CfgSystem.flags &= ~static_cast<uint32_t>(CFG_DEMO);
        Game_SetStartMode(r.start);
        Enter(MODE_TITLE);
        // Drops the entry that Enter itself started. What is recorded from here on belongs to the
        // frame in which the script ends: for start 5 that is exactly one entry, 6.
        fakes.scripts.clear();
        fakes.drawHover.clear();
        // A result of 1 tells the game that the script has ended.
        fakes.runResult = 1;
        manager->FrameMove();
        EXPECT_EQ(Game_GetStartMode(), r.nextStart);
        EXPECT_EQ(manager->GetMode(), r.mode);
        EXPECT_EQ(Count("sysSave"), r.saves ? 1 : 0);
        EXPECT_TRUE(fakes.drawHover.empty());  // the frame that ends the script draws nothing
        // These two starts have no successor. The script keeps reporting its end, and the second
        // frame shows that the game still neither unloads nor starts an entry.
        if (r.start == 4 || r.start == 7) {
            // Nothing follows, frame after frame.
            EXPECT_EQ(Count("unload"), 0);
            manager->FrameMove();
            EXPECT_EQ(manager->GetMode(), MODE_GAME);
            EXPECT_TRUE(fakes.scripts.empty());
        } else if (r.mode == MODE_GAME) {
            // Without a fade: the uninit unloads the game, the init runs the next entry.
            EXPECT_EQ(Count("unload"), 1);
            EXPECT_EQ(fakes.scripts, std::vector<int32_t>({r.nextStart}));
            EXPECT_TRUE(fakes.fadeLevels.empty());
        } else {
            // To the title: the game is unloaded and the system data read again.
            EXPECT_EQ(Count("unload"), 1);
            EXPECT_EQ(Count("sysLoad"), 1);
        }
        fakes.runResult = 0;
        fakes.calls.clear();
    }
}

TEST_F(GameFlow, ScriptStepUsesTheFrameTimeStepAndSkip)
{
    // Static so that the lambda below can read it without a capture. It stays at 0, so no time
    // passes between frames and the steps do not depend on the machine's speed.
    static uint32_t clockMs = 0;
    static const FRAME_CLOCK clock = {[] { return clockMs; }, [] {}, [] {}};
    CFRAME_TIMER timer(60.0f, 15.0f, &clock);
    timer.SetSpeed(2.0f);
    CFRAME_TIMER* savedTimer = g_FrameTimer;
    g_FrameTimer = &timer;
    // Routes the game's time step to the local timer; the fakes leave this service as it was.
    g_GameServices.frameDelta = [] { return g_FrameTimer->GetDelta(); };
    CMSG msg;
    CMSG* savedMsg = g_Msg;
    g_Msg = &msg;

    Enter(MODE_TITLE);
    manager->FrameMove();
    // The flag stays set for the third frame too, hence the expected skips 0, 1, 1.
    msg.SetFlags(MSG_SKIP, 1);
    manager->FrameMove();
    timer.SetFixedStep(1);
    timer.SetSpeed(0.5f);
    manager->FrameMove();

    ASSERT_EQ(fakes.runFrames.size(), 3u);
    // Before the fixed step is switched on, the delta is the timer's step times the speed of 2.
    EXPECT_FLOAT_EQ(fakes.runFrames[0], timer.GetStep() * 2.0f);
    // With the fixed step a frame counts as 1 whatever the clock says, times the speed: 1 * 0.5 =
    // 0.5.
    EXPECT_FLOAT_EQ(fakes.runFrames[2], 0.5f);
    EXPECT_EQ(fakes.runSkips, std::vector<int>({0, 1, 1}));
    EXPECT_EQ(fakes.moveFrames, fakes.runFrames);  // the effects move by the same step

    g_Msg = savedMsg;
    g_FrameTimer = savedTimer;
}

TEST_F(GameFlow, FrameRunsByPhase)
{
    Enter(MODE_TITLE);
    // Row 20 is reported in every frame from here on, so a drawn -1 means the game dropped the hit
    // and not that nothing was under the mouse.
    fakes.hovered = 20;
    // Main: script, effects and the full draw with the menu and the hovered row.
    manager->FrameMove();
    EXPECT_EQ(fakes.runFrames.size(), 1u);
    EXPECT_EQ(fakes.drawHover, std::vector<int32_t>({20}));
    EXPECT_EQ(fakes.drawMenu, std::vector<int>({1}));

    // A phase change by the script during its step: no row hovered for the rest of the frame.
    fakes.onRun = [] { Game_SetButtonMode(0, BTN_MODE_DEMO_SKIP); };
    manager->FrameMove();
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_DEMO);
    EXPECT_EQ(fakes.drawHover.back(), -1);
    EXPECT_EQ(fakes.drawMenu.back(), 0);  // the demo draws no system menu
    EXPECT_EQ(fakes.frameMoves, 2);
    fakes.onRun = nullptr;

    // Pause: nothing advances, only the scene is drawn.
    Game_PauseToMain();
    // Set by hand because Game_MainToPause changes nothing unless a message text is shown, and
    // this test sets up none.
    manager->SetPhase(GAME_PHASE_PAUSE);
    // Compared with the count after the frame, so the check does not depend on how many frames ran
    // earlier.
    const size_t runs = fakes.runFrames.size();
    manager->FrameMove();
    EXPECT_EQ(fakes.runFrames.size(), runs);
    EXPECT_EQ(fakes.sceneDraws, 1);
    Game_PauseToMain();
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN);
    EXPECT_EQ(g_ButtonSet.GetCount(), GAME_ROW_COUNT);
    EXPECT_EQ(g_ButtonSet.IsEnabled(GAME_ROW_SCREEN), 0);
}

TEST_F(GameFlow, PauseOnlyWhileAMessageIsShown)
{
    CMSG msg;
    CMSG* savedMsg = g_Msg;
    g_Msg = &msg;
    Enter(MODE_TITLE);
    fakes.timers.clear();
    Game_MainToPause();  // no text: nothing changes
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN);
    EXPECT_TRUE(fakes.timers.empty());

    msg.SetFlags(MSG_TEXT_VALID, 1);
    Game_MainToPause();
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_PAUSE);
    // Only the full-screen row can be hit while paused.
    EXPECT_EQ(g_ButtonSet.GetCount(), 1);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SCREEN].enabled, 1);
    // The timers service gets 2 when the game is held and 3 when it goes on; the same pair is
    // expected around a fade, a movie and the message log.
    EXPECT_EQ(fakes.timers, std::vector<int32_t>({2}));
    Game_PauseToMain();
    EXPECT_EQ(fakes.timers.back(), 3);
    g_Msg = savedMsg;
}

TEST_F(GameFlow, ButtonModes)
{
    Enter(MODE_TITLE);
    struct ROW {
        uint32_t value;
        uint32_t phase;
        int32_t rows;
        int32_t screenRow;  // enabled word of the full-screen row
    };
    // The order matters, because the rows run on one game without a reset. The unknown value 9
    // expects the demo phase, one row and an enabled screen row only because BTN_MODE_DEMO_SKIP
    // came just before it.
    const ROW rows[] = {
        {BTN_MODE_DEMO, GAME_PHASE_DEMO, 1, 0},
        {BTN_MODE_NORMAL, GAME_PHASE_MAIN, GAME_ROW_COUNT, 0},
        {BTN_MODE_DEMO_SKIP, GAME_PHASE_DEMO, 1, 1},
        {9, GAME_PHASE_DEMO, 1, 1},  // unknown: stored, table and phase unchanged
    };
    for (const ROW& r : rows) {
        Game_SetButtonMode(0, r.value);
        EXPECT_EQ(Game_ModeWords()->buttonMode, r.value);
        EXPECT_EQ(manager->GetPhase(), r.phase) << r.value;
        EXPECT_EQ(g_ButtonSet.GetCount(), r.rows) << r.value;
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SCREEN].enabled, r.screenRow) << r.value;
    }
    // The first argument selects the word to set: 1 writes cancelHides, and the button mode must
    // still hold the 9 from the last row.
    Game_SetButtonMode(1, 1);
    EXPECT_EQ(Game_ModeWords()->cancelHides, 1u);
    EXPECT_EQ(Game_ModeWords()->buttonMode, 9u);
}

TEST_F(GameFlow, PushedModeEndsTheFrameAndPopsBackInItsPhase)
{
    CMSG msg;
    CMSG* savedMsg = g_Msg;
    g_Msg = &msg;
    Enter(MODE_TITLE);
    // A phase other than the main one, so that the check after the pop can tell a kept phase from
    // a reset one.
    Game_SetButtonMode(0, BTN_MODE_DEMO);
    msg.SetFlags(MSG_AUTO | MSG_SKIP, 1);
    // The script pushes a mode during its own step. The game has to notice this when the step
    // returns and leave the frame at once, without moving effects or drawing over the new mode.
    fakes.onRun = [] {
        g_ModeManager->Push(MODE_NAMEENTRY);
        Game_PushMode();
    };
    manager->FrameMove();
    fakes.onRun = nullptr;
    EXPECT_EQ(manager->GetMode(), MODE_NAMEENTRY);
    EXPECT_EQ(fakes.frameMoves, 0);
    EXPECT_TRUE(fakes.drawHover.empty());
    EXPECT_EQ(msg.TestFlags(MSG_AUTO | MSG_SKIP), 0u);

    // The pushed mode runs until it pops; then the game continues in its phase.
    Frames(2);
    EXPECT_EQ(Count("main 12"), 2);
    // Still the one step from the frame that pushed: the game's script does not run beneath the
    // pushed mode.
    EXPECT_EQ(fakes.runFrames.size(), 1u);
    // Opens the menu by hand, so that the 0 expected after the pop comes from the pop itself.
    g_CfgGame.buttons[GAME_ROW_SYSMENU].enabled = 1;
    Game_PopMode();
    EXPECT_EQ(Count("uninit 12"), 1);
    EXPECT_EQ(manager->GetMode(), MODE_GAME);
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_DEMO);
    // The pop installs the full table although the phase is still the demo, whose own table has
    // one row.
    EXPECT_EQ(g_ButtonSet.GetCount(), GAME_ROW_COUNT);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU].enabled, 0);  // a sliding menu is closed
    EXPECT_NE(g_CfgGame.buttons[GAME_ROW_TAB].enabled, 0);
    manager->FrameMove();
    EXPECT_EQ(fakes.runFrames.size(), 2u);
    EXPECT_EQ(fakes.frameMoves, 1);
    g_Msg = savedMsg;
}

TEST_F(GameFlow, DialogResultGoesIntoR15)
{
    Enter(MODE_TITLE);
    // Button 0 gives 0, while 1 and 2 both give 1: the script learns whether the first button was
    // chosen, not which of the others.
    const struct {
        int32_t button;
        uint32_t r15;
    } rows[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const auto& r : rows) {
        fakes.dlgClosed = 1;
        fakes.dlgResult = r.button;
        manager->FrameMove();
        EXPECT_EQ(fakes.resultRegs.back(), r.r15) << r.button;
        // The game has consumed the close, so the frame after the loop adds no fourth result.
        EXPECT_EQ(fakes.dlgClosed, 0);
    }
    manager->FrameMove();  // nothing closed: r15 untouched
    EXPECT_EQ(fakes.resultRegs.size(), 3u);

    // The message log's return resumes the script timers.
    fakes.timers.clear();
    fakes.msgLogClosed = 1;
    manager->FrameMove();
    EXPECT_EQ(fakes.timers, std::vector<int32_t>({3}));
    EXPECT_EQ(fakes.msgLogClosed, 0);
}

TEST_F(GameFlow, FadeOutToTheSaveScreen)
{
    Enter(MODE_TITLE);
    fakes.timers.clear();
    // Cleared first, so the 1 below must come from this call.
    g_Env.thumbnailRequest = 0;
    Game_GotoSaveDataFromScript();
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_FADEOUT);
    EXPECT_EQ(Game_GetNextMode(), MODE_SAVEDATA);
    EXPECT_EQ(g_Env.thumbnailRequest, 1u);
    EXPECT_EQ(fakes.timers, std::vector<int32_t>({2}));

    int frames = 0;
    // The limit ends the loop if the hand-over never comes; the mode check after it then fails
    // instead of the test hanging.
    while (manager->GetMode() == MODE_GAME && frames < 40) {
        manager->FrameMove();
        frames++;
    }
    EXPECT_EQ(manager->GetMode(), MODE_SAVEDATA);
    EXPECT_EQ(frames, 16);  // 15 frames of fade, then the frame that hands over
    ASSERT_EQ(fakes.fadeLevels.size(), 15u);
    // Strictly falling from a first level already below 256 down to 0: the first fade frame is
    // darker than the full picture and no level is repeated.
    for (size_t i = 1; i < fakes.fadeLevels.size(); i++) EXPECT_LT(fakes.fadeLevels[i], fakes.fadeLevels[i - 1]);
    EXPECT_LT(fakes.fadeLevels.front(), 256);
    EXPECT_EQ(fakes.fadeLevels.back(), 0);
    for (int32_t h : fakes.drawHover) EXPECT_EQ(h, -1);
    EXPECT_TRUE(fakes.runFrames.empty());  // the scene is frozen
    // The game is returned to from the save screen, so its sounds are only paused and its data
    // stays loaded.
    EXPECT_EQ(Count("pauseSounds"), 1);
    EXPECT_EQ(Count("unload"), 0);
}

TEST_F(GameFlow, HandOverToAScreenNotBuiltIsRefused)
{
    // A mode whose row is empty: the fade would end in phase 4 with nowhere to go.
    const struct {
        int32_t mode;
        bool fromScript;
    } cases[] = {{MODE_SAVEDATA, true}, {MODE_OPTION, false}, {MODE_TITLE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        manager->Register(c.mode, nullptr, nullptr, nullptr);
        // The boot mode is none of the three emptied modes, so entering from it works in each
        // case.
        Enter(MODE_BOOT);
        fakes.timers.clear();
        if (c.fromScript) {
            Game_GotoSaveDataFromScript();
        } else {
            Game_SetNextMode(c.mode);
            Game_FadeOutToNext();
        }
        EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN);
        // The refused target is taken back to -1, so it cannot be used by a later fade.
        EXPECT_EQ(Game_GetNextMode(), -1);
        EXPECT_TRUE(fakes.timers.empty());
        // More than the 16 frames a fade with its hand-over takes, so a fade that had started
        // after all would show.
        Frames(20);
        EXPECT_EQ(manager->GetMode(), MODE_GAME);
        // Fills the row again before the next case empties another one.
        manager->Register(c.mode, OtherInit, OtherMain, OtherUninit);
    }
}

TEST_F(GameFlow, ReplayEndsWithAFadeBackAndUnloads)
{
    fakes.scene = 1;
    fakes.entry = 30;
    fakes.back = MODE_THEATRE;
    Enter(MODE_THEATRE);
    // In a replay the end of the script does not move the chain on; it starts the fade back to the
    // mode given by replayState.
    fakes.runResult = 1;
    Frames(1);
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_FADEOUT);
    fakes.runResult = 0;
    // The fade began at the end of the previous frame, so this covers its 15 frames and the one
    // that hands over.
    Frames(16);
    EXPECT_EQ(manager->GetMode(), MODE_THEATRE);
    // Any next mode but the save and option screens counts as a replay's return.
    EXPECT_EQ(Count("unload"), 1);
    EXPECT_EQ(Count("sysLoad"), 1);
}

// Calls the uninit directly, so only the stored next mode and the replay's return mode decide. The
// save and option screens are tested first: MODE_SAVEDATA pauses the sounds even when back is 7.
// Otherwise a replay unloads and reads the system data again, while MODE_ALBUM without a replay
// does neither. A next mode of MODE_GAME or -1 unloads only.
TEST_F(GameFlow, UninitByNextMode)
{
    const struct {
        int32_t next;
        int32_t back;  // replay's mode to return to
        int unloads, sysLoads, pauses;
    } rows[] = {
        {MODE_TITLE, -1, 1, 1, 0},  {MODE_REPLAY, -1, 1, 1, 0}, {MODE_SAVEDATA, -1, 0, 0, 1},
        {MODE_OPTION, -1, 0, 0, 1}, {MODE_GAME, -1, 1, 0, 0},   {-1, -1, 1, 0, 0},
        {MODE_ALBUM, -1, 0, 0, 0},  {MODE_ALBUM, 7, 1, 1, 0},   {MODE_SAVEDATA, 7, 0, 0, 1},
    };
    for (const auto& r : rows) {
        fakes.calls.clear();
        fakes.back = r.back;
        Game_SetNextMode(r.next);
        Game_Uninit(manager, MODE_GAME);
        EXPECT_EQ(Count("unload"), r.unloads) << r.next << " " << r.back;
        EXPECT_EQ(Count("sysLoad"), r.sysLoads) << r.next << " " << r.back;
        EXPECT_EQ(Count("pauseSounds"), r.pauses) << r.next << " " << r.back;
    }
    fakes.back = -1;
}

TEST_F(GameFlow, QuickLoadAtTheEndOfTheFade)
{
    for (int fails : {0, 1}) {
        SCOPED_TRACE(fails ? "load fails" : "load succeeds");
        Game_SetStartMode(0);
        Enter(MODE_TITLE);
        fakes.scripts.clear();
        fakes.loadSlots.clear();
        fakes.loadResult = fails;
        fakes.checkResult = 0;
        // The fade leads from the game to the game itself; the pending flag set below turns that
        // hand-over into a load.
        Game_SetNextMode(MODE_GAME);
        Game_FadeOutToNext();
        Game_SetQuickLoadPending(1);
        // The load waits for the last of these frames, after the 15 that fade.
        Frames(16);
        EXPECT_EQ(fakes.loadSlots, std::vector<int32_t>({SAVE_SLOT_QUICK}));
        if (!fails) {
            EXPECT_EQ(Count("unload"), 1);
            EXPECT_EQ(manager->GetMode(), MODE_GAME);
            EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN);
            // The previous mode reads as the title although the game was left for itself, and the
            // start mode changes from 0 to 5.
            EXPECT_EQ(manager->GetPrevMode(), MODE_TITLE);
            EXPECT_EQ(Game_GetStartMode(), 5);
            EXPECT_EQ(GameData_GetJustLoaded(), 0u);  // the load-game variant consumed it
            EXPECT_TRUE(fakes.scripts.empty());
        } else {
            // The game state is gone: the way out is the title, as at any return to it.
            EXPECT_EQ(manager->GetMode(), MODE_TITLE);
            EXPECT_EQ(Count("sysLoad"), 1);
        }
    }
}

// The check comes before the unload. A file refused at that point costs nothing, unlike a load
// that fails after the check, which ends at the title.
TEST_F(GameFlow, QuickLoadOfARefusedFileKeepsTheGame)
{
    Game_SetStartMode(0);
    Enter(MODE_TITLE);
    fakes.loadSlots.clear();
    fakes.checkResult = 1;
    const int unloads = Count("unload");
    Game_SetNextMode(MODE_GAME);
    Game_FadeOutToNext();
    Game_SetQuickLoadPending(1);
    // Cleared after the fade has started, so the single 3 below is the resume made when the file
    // is refused.
    fakes.timers.clear();
    Frames(16);
    // Nothing was released or loaded; the script timers run again and the game goes on.
    EXPECT_TRUE(fakes.loadSlots.empty());
    EXPECT_EQ(Count("unload"), unloads);
    EXPECT_EQ(manager->GetMode(), MODE_GAME);
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN);
    EXPECT_EQ(fakes.timers, std::vector<int32_t>({3}));  // resume
    EXPECT_EQ(Game_GetNextMode(), -1);
}

TEST_F(GameFlow, MoviePhase)
{
    Enter(MODE_TITLE);
    // Stores a button mode other than the normal one, so that the phase after the movie shows
    // where it was taken from.
    Game_SetButtonMode(0, BTN_MODE_DEMO);
    fakes.timers.clear();
    Game_MainToMovie();
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MOVIE);
    EXPECT_EQ(g_ButtonSet.GetCount(), 1);
    EXPECT_EQ(fakes.timers, std::vector<int32_t>({2}));

    // Not open: nothing is polled, run or drawn.
    manager->FrameMove();
    // The frame above ran with both values at 0. Had the game polled a movie that was not open, it
    // would have read that as its end and left the phase.
    fakes.movieActive = 1;
    fakes.moviePlaying = 1;
    manager->FrameMove();
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MOVIE);
    EXPECT_TRUE(fakes.drawHover.empty());
    EXPECT_TRUE(fakes.runFrames.empty());

    // Its end goes back to the stored button mode and draws that phase.
    fakes.moviePlaying = 0;
    manager->FrameMove();
    EXPECT_EQ(Count("stopMovie"), 1);
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_DEMO);
    EXPECT_EQ(fakes.timers.back(), 3);
    // One draw in all: the frame that ends the movie already draws the demo phase, so no frame is
    // left blank.
    EXPECT_EQ(fakes.drawHover.size(), 1u);
}

// The guard compares the unsigned difference of the two times with 500 ms: 1499 - 1000 = 499 is
// still guarded, 500 is not. The subtraction also holds over the wrap: 0xF0 - 0xFFFFFF00 gives
// 0x1F0 = 496, guarded, and 0x200 gives 0x300 = 768, not guarded.
TEST(GameInput, KeysWaitHalfASecondAfterActivation)
{
    const uint32_t saved = g_Env.activateTime;
    const struct {
        uint32_t activated, now;
        int guarded;
    } rows[] = {
        {1000, 1000, 1},
        {1000, 1499, 1},
        {1000, 1500, 0},
        {1000, 9000, 0},
        {0xFFFFFF00u, 0x000000F0u, 1},  // across the clock's wrap
        {0xFFFFFF00u, 0x00000200u, 0},
    };
    for (const auto& r : rows) {
        g_Env.activateTime = r.activated;
        EXPECT_EQ(Game_InputGuarded(r.now), r.guarded) << r.activated << " " << r.now;
    }
    g_Env.activateTime = saved;
}

TEST(GameConfig, ParserKeepsTheBlockAndStretchesTheScreenRow)
{
    // Must come before the parser runs, which overwrites the game block in place.
    const ConfigSnapshot saved;
    std::vector<uint8_t> entry(CONFIG_ENTRY_HEAD + sizeof(GAME_CONFIG));
    GAME_CONFIG block;
    std::memset(&block, 0, sizeof block);
    block.sysMenuStyle = SYSMENU_SIDE;
    block.buttons[3].x = 17;
    // Width and height must not survive: the parser replaces 5 and 6 by the screen's size, while
    // the x of row 3 stays 17.
    block.buttons[GAME_ROW_SCREEN].w = 5;
    block.buttons[GAME_ROW_SCREEN].h = 6;
    // A negative value shows that the field keeps its sign on the way through the raw bytes.
    block.voiceChannel = -1;
    block.menuByKeys = 1;
    // The block starts behind the entry's head, which stays zero here; the parser is given the
    // size of both together.
    std::memcpy(entry.data() + CONFIG_ENTRY_HEAD, &block, sizeof block);
    System_LinkModules();  // the start-up hands the parsers their blocks
    EXPECT_EQ(Game_LoadConfig(entry.data(), static_cast<uint32_t>(entry.size())), 0);
    EXPECT_EQ(g_CfgGame.sysMenuStyle, SYSMENU_SIDE);
    EXPECT_EQ(g_CfgGame.buttons[3].x, 17);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SCREEN].w, g_ScreenW);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SCREEN].h, g_ScreenH);
    EXPECT_EQ(g_CfgGame.voiceChannel, -1);
    EXPECT_EQ(g_CfgGame.menuByKeys, 1u);
    saved.Restore();
}

}  // namespace
