// The game's message window, choices, script buttons and system menu over frames of the real
// game mode, with a fake clock, fake keys and pointer, and recorded sounds, draws, script
// jumps and calls: the activation guard, the function keys with their first-key rule, Ctrl
// skip, held decide, the choice layout and choosing, the time limit, script-button events,
// the end-of-text cleanup, the menu in its four styles, and quick save and load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/screens/config_snapshot.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "app/system_links.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/input.h"
#include "platform/util/file.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "screens/game.h"
#include "screens/game_window.h"
#include "screens/helpbar.h"
#include "script/cmd_message.h"
#include "script/cmd_message_types.h"
#include "script/msg.h"
#include "sound/sound.h"
#include "tests/platform/temp_folder.h"
#include "tests/screens/skeleton_fakes.h"

namespace {

// The fakes in Fakes() are lambdas without captures, so everything they answer or record sits here
// and is reached through W. A test changes these fields between frames to steer the game and reads
// log and regs afterwards.
struct WINDOW_FAKES {
    // Starts far from zero because SetUp puts the activation time at 0: 100000 ms have then
    // passed, well beyond the 500 ms during which input is ignored.
    uint32_t now = 100000;
    // Frame clears pressed and clicked after it has run, while held stays as set until the test
    // changes it.
    uint32_t held = 0, pressed = 0, clicked = 0;  // keyboard bits
    int32_t mouseX = -50, mouseY = -50;
    std::vector<std::string> log;  // script, save and sound calls in order
    // Writes are appended rather than kept as one value, so a test can tell "r15 was set to 0"
    // from "r15 was not touched".
    std::vector<uint32_t> regs;    // r15 of the main task
    int voicePlaying = 0;
    // Non-zero is returned as the save's result without writing a file; zero lets the real
    // GameData_Save run.
    int saveResult = 0;
    int openLogPushes = 0;  // the log opens only with entries
};
// Set by SetUp and null again at the end of TearDown. The fakes use it without a check, so they
// may run only in between.
WINDOW_FAKES* W = nullptr;

int Bit(uint32_t mask, int32_t bit) { return static_cast<int>((mask >> bit) & 1u); }
void Log(const std::string& s) { W->log.push_back(s); }

int Nothing(CMODE_MANAGER*, int32_t) { return 0; }

// Begins with a copy of the current services, so an entry that is not replaced here keeps what
// System_LinkModules or the defaults put there. SetUp therefore links the modules before it calls
// this.
GAME_SERVICES Fakes()
{
    GAME_SERVICES s = g_GameServices;
    s.runScript = [](int32_t, const char*, int32_t) { return 0; };
    s.scriptRun = [](float, int) { return 0; };
    s.setResultReg = [](uint32_t v) { W->regs.push_back(v); };
    s.unload = [] {};
    s.systemDataSave = [] {
        Log("sysSave");
        return 0;
    };
    s.systemDataLoad = [] { return 0; };
    s.gameDataLoad = [](int32_t) { return 0; };
    s.milliseconds = [] { return W->now; };
    s.pauseGameSounds = [] {};
    s.resumeGameSounds = [] {};
    s.timers = [](int32_t c) { Log("timers " + std::to_string(c)); };
    s.movieActive = [] { return 0; };
    s.moviePoll = [] { return 0; };
    s.stopMovie = [] {};
    s.frameDelta = [] { return 1.0f; };
    // The pointer is fake but the hit test is the real one over g_ButtonSet, so the rows'
    // rectangles and enabled flags decide what a test can click.
    s.hitTest = [] { return g_ButtonSet.HitTest(W->mouseX, W->mouseY); };
    // Runs the real per-frame work of the window: the message first, then the choice pulse, then
    // the script buttons' rectangles. Without it no text would be revealed in these tests.
    s.frameMove = [](float frames) {
        Game_UpdateMessage();
        g_ChoicePulseSeq.FrameMove(frames);
        Game_UpdateScriptButtonRects();
    };
    s.drawGame = [](int32_t hovered, int withMenu) {
        Game_DrawMessage(hovered);
        if (withMenu) Game_DrawMenu(hovered);
    };
    s.drawScene = [] {};
    s.drawFade = [](int32_t) {};
    s.keyHeld = [](int32_t b) { return Bit(W->held, b); };
    s.keyPressed = [](int32_t b) { return Bit(W->pressed, b); };
    s.keyClicked = [](int32_t b) { return Bit(W->clicked, b); };
    s.scriptJump = [](int32_t pc) {
        Log("jump " + std::to_string(pc));
        return 0;
    };
    s.scriptCall = [](int32_t pc) {
        Log("call " + std::to_string(pc));
        return 0;
    };
    s.setMainPaused = [](int on) { Log("mainPaused " + std::to_string(on)); };
    s.setTaskPaused = [](int32_t, int) {};
    s.soundPlaying = [](int32_t) { return W->voicePlaying; };
    s.soundRelease = [](int32_t ch) { Log("release " + std::to_string(ch)); };
    s.eventSound = [](int32_t ch, int32_t id) { Log("sound " + std::to_string(ch) + " " + std::to_string(id)); };
    // The call is logged before the result is chosen, so a save that is made to fail still shows
    // up in the log.
    s.gameDataSave = [](int32_t slot) {
        Log("save " + std::to_string(slot));
        return W->saveResult != 0 ? W->saveResult : GameData_Save(slot);
    };
    s.captureThumbnail = [] {
        Log("capture");
        return 0;
    };
    // The request is logged in either case, but the mode is pushed only on demand. That lets a
    // test separate "the log was asked for" from "the log opened".
    s.msgLogOpen = [] {
        Log("log");
        if (W->openLogPushes) g_ModeManager->Push(MODE_MSGLOG);
    };
    return s;
}

// The menu: the tab across the top, eleven buttons in a row below it, the panel behind them.
void LayOutRows()
{
    // Rows that are not set below stay zero: no size and not enabled. Game_LayoutChoices fills the
    // item rows later, each time Show runs.
    std::memset(&g_CfgGame, 0, sizeof g_CfgGame);
    BUTTON_ENTRY* rows = g_CfgGame.buttons;
    rows[GAME_ROW_TAB] = BUTTON_ENTRY{0, 0, 800, 8, 1, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int32_t i = 0; i < SYSMENU_BUTTON_COUNT; ++i) {
        BUTTON_ENTRY& e = rows[GAME_ROW_SYSMENU + i];
        // Buttons are 32 pixels wide at a pitch of 40, so 8 pixels lie between neighbours: button
        // 0 covers x 10 to 41, button 1 covers 50 to 81. They start at y 8, right under the tab.
        e = BUTTON_ENTRY{10 + 40 * i, 8, 32, 32, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    }
    // The panel's height of 48 gives the slide values tested further down: a top menu is closed at
    // -48, a bottom menu is open at 600 - 48 = 552.
    rows[GAME_ROW_PANEL] = BUTTON_ENTRY{0, 0, 800, 48, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    rows[GAME_ROW_SCREEN] = BUTTON_ENTRY{0, 0, 800, 600, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    // The channel shows up again in the tests as SOUND_CH_SCRIPT + 2 when the voice is released,
    // and as the result of Save_VoiceChannel.
    g_CfgGame.voiceChannel = 2;
    g_CfgGame.menuHelp = 1;
}

// Runs the real game mode in a real mode manager; the other modes do nothing. Several tests call
// TearDown and SetUp themselves to begin a case afresh, so the two must work any number of times
// in a row on the same object.
class GameWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        W = &fakes;
        System_LinkModules();
        // Taken before LayOutRows and the option writes below overwrite the configuration, so that
        // TearDown can put the old values back.
        savedConfig = ConfigSnapshot();
        savedEnv = g_Env;
        screen.Install();
        screen.surfW[SURF_SYSTEM_IMAGE + 30] = 24;  // the wait icon: two 24 x 24 frames in a column
        screen.surfH[SURF_SYSTEM_IMAGE + 30] = 48;
        LayOutRows();
        g_ScreenW = 800;
        g_ScreenH = 600;
        Button_SetGeometry(0, 0, 1.0f, 1.0f);
        // Save files go to the temporary folder. It belongs to the fixture object, so a file
        // written earlier in a test is still there after that test calls TearDown and SetUp.
        std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path().c_str());
        g_Env.windowActive = 1;
        g_Env.activateTime = 0;
        GameData_Clear();
        GameData_SetJustLoaded(0);
        for (uint32_t& st : Game_ModeWords()->menuState) st = SYSMENU_STATE_ENABLED;
        // Saving and the options are on, so that no button is hidden at init.
        const uint32_t on = 1;
        std::memcpy(g_CfgSaveData.bytes, &on, 4);
        std::memcpy(&g_Config.option, &on, 4);
        AnyTimeSave(1);
        SaveSound(-1);
        // The message object has to exist before the game mode is entered below, because Game_Init
        // applies the player's text speed to it.
        g_Msg = new CMSG();
        g_Msg->InitWaitIcon(24, 24, 2, 4.0f);
        g_GameServices = Fakes();
        manager = new CMODE_MANAGER(MODE_SLOTS);
        // Every mode first gets the empty handlers, then MODE_GAME gets its real ones. In the
        // opposite order the loop would replace Game_Init and its companions with Nothing.
        for (int32_t id = 0; id < MODE_COUNT; id++) manager->Register(id, Nothing, Nothing, Nothing);
        manager->Register(MODE_GAME, Game_Init, Game_Main, Game_Uninit);
        g_ModeManager = manager;
        // The title is entered first and the game after it. Tests that need Game_Init to run
        // again, for example after changing the menu style, repeat this pair.
        manager->ChangeNow(MODE_TITLE);
        manager->ChangeNow(MODE_GAME);
        // Drops what entering the modes logged, so the tests see only calls made by their own
        // frames.
        fakes.log.clear();
    }
    void TearDown() override
    {
        // The manager goes while g_Msg, the fake services and W are still in place, in case a
        // handler still needs them. W is cleared last because the fakes read through it.
        delete manager;
        g_ModeManager = nullptr;
        delete g_Msg;
        g_Msg = nullptr;
        Game_ResetServices();
        Screen_ResetServices();
        System_LinkModules();
        savedConfig.Restore();
        g_Env = savedEnv;
        // From here on globals that are changed by the tests or by the menu are put back by hand,
        // so that one test's open menu or pending mode does not reach the next.
        g_SystemData.settings.voiceOnAdvance = 0;
        Game_SetQuickLoadPending(0);
        Game_SetNextMode(-1);
        g_MenuOpen = 0;
        g_MenuStage = 0;
        W = nullptr;
    }

    static void AnyTimeSave(uint32_t on) { std::memcpy(g_CfgSaveData.bytes + 4, &on, 4); }
    // The word at this offset names the voice entry played after a quick save; the value 33 is
    // heard as "voice:33" in the quick-save test.
    static void SaveSound(int32_t entry) { std::memcpy(g_CfgSaveData.bytes + 1592, &entry, 4); }

    // A text as the message command lays it out (16-pixel atlas cells).
    void Show(const char* text, int32_t speed = 1)
    {
        // Speed 0 shows the text at once up to its stop. With speed 4 the reveal takes many
        // frames, which tests use when they need a text that is still incomplete.
        g_Msg->SetSpeed(speed, 0);
        // The length is in bytes, not characters; Japanese text takes several bytes per character.
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(g_Msg->Parse(nullptr, text, static_cast<int32_t>(std::strlen(text)), 16, nullptr), 0);
        // The rows of the choices come from the segments just parsed, so the layout has to follow
        // the parse. Calling Over on an item row before this would aim at an old rectangle.
        Game_LayoutChoices();
    }
    // One frame: input set for this frame only.
    void Frame(uint32_t pressedActions = 0, uint32_t keys = 0, uint32_t triggeredActions = 0)
    {
        screen.NewFrame();
        screen.pressed = pressedActions;
        // A fresh press also counts as triggered. Passing an action only in triggeredActions
        // therefore stands for the repeat of a button that is being held down.
        screen.triggered = triggeredActions | pressedActions;
        fakes.pressed = keys;
        manager->FrameMove();
        // Input lasts for one frame, otherwise the next Frame() would press the same key again.
        // The pointer and the held keys are left alone.
        fakes.pressed = 0;
        fakes.clicked = 0;
        screen.pressed = screen.triggered = 0;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Over(int32_t row)
    {
        // Aims at the centre of the row as it is laid out now. For menu button 0 that is x 10 + 16
        // = 26 and y 8 + 16 = 24.
        const BUTTON_ENTRY& e = g_CfgGame.buttons[row];
        fakes.mouseX = e.x + e.w / 2;
        fakes.mouseY = e.y + e.h / 2;
    }
    void Away()
    {
        // Far below the 48-pixel panel at the top, so the pointer is off the menu and an open
        // sliding menu starts to close.
        fakes.mouseX = 400;
        fakes.mouseY = 400;
    }
    bool Logged(const std::string& s) const
    {
        // Compares whole entries: "save" does not match "save -1". Sounds and voices played
        // through the screen services are in the FakeScreen's own log instead.
        for (const std::string& l : fakes.log)
            if (l == s) return true;
        return false;
    }
    // Glyph draws from a segment's strip this frame.
    int GlyphDraws(int32_t segment) const { return screen.CountSrc(SURF_MSG_LINE + segment); }
    int32_t AlphaOf(uint32_t src) const
    {
        // Gives the alpha of the first draw from that surface. The 999 for "not drawn" differs
        // from the values tested, which lie between -192 and 0, so a missing draw fails the
        // comparison or one of a pair of bounds.
        for (const FakeBlit& b : screen.blits)
            if (b.src == src) return b.p0;
        return 999;
    }
    void OpenMenuFully()
    {
        Over(GAME_ROW_TAB);
        Frame();
        // The slide takes 12 frames after the one that hit the tab; the 13th shows that the menu
        // stays open. It does, because the tab's centre at (400, 4) also lies on the panel.
        Frames(13);
    }

    WINDOW_FAKES fakes;
    FakeScreen screen;
    TempFolder folder;
    CMODE_MANAGER* manager = nullptr;
    ConfigSnapshot savedConfig;
    ENV_INFO savedEnv;
};

// Action masks from A go into Frame's first and third arguments; key masks from K go into its
// second and into held and clicked. The two number different things and must not be mixed.
constexpr uint32_t A(uint32_t action) { return 1u << action; }
constexpr uint32_t K(int32_t key) { return 1u << key; }

// The limit is exact: with the clock at 100000, an activation at 99501 (499 ms ago) still blocks
// F9, one at 99500 (500 ms ago) lets it through.
TEST_F(GameWindow, KeysAndClicksAreIgnoredForHalfASecondAfterActivation)
{
    Show("あいう@I@P");
    Frames(5);  // fully shown
    ASSERT_TRUE(g_Msg->TestFlags(MSG_SHOWN));
    const struct {
        uint32_t sinceActivation;
        bool acts;
    } cases[] = {{0, false}, {499, false}, {500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinceActivation);
        g_Env.activateTime = fakes.now - c.sinceActivation;
        Over(GAME_ROW_SYSMENU + SYSMENU_AUTO);
        // Auto is switched off before each case, so the flag seen afterwards can only come from
        // that case's key press.
        g_Msg->SetFlags(MSG_AUTO, 0);
        Frame(0, K(KEY_F9));
        EXPECT_EQ(g_Msg->TestFlags(MSG_AUTO) != 0, c.acts);
    }
}

// Runs each key against each row of the second table. A key needs both an enabled menu button and
// no Shift; a disabled or a hidden button blocks it alike.
TEST_F(GameWindow, FunctionKeysActOnButtonsInStateOneUnlessShiftIsHeld)
{
    Show("あいう@I@P");
    Frames(5);
    Away();
    // What each key does when its button may act; checked after one frame.
    const struct {
        int32_t key;
        int32_t button;
        // A lambda without captures converts to this plain function pointer, so the fixture is
        // passed in for the checks that need its log.
        bool (*acted)(GameWindow*);
    } keys[] = {
        {KEY_F3, SYSMENU_SAVE, [](GameWindow*) { return Game_GetNextMode() == MODE_SAVEDATA; }},
        {KEY_F4, SYSMENU_LOAD, [](GameWindow*) { return Game_GetNextMode() == MODE_SAVEDATA; }},
        {KEY_F5, SYSMENU_OPTION, [](GameWindow*) { return Game_GetNextMode() == MODE_OPTION; }},
        {KEY_F6, SYSMENU_LOG, [](GameWindow* t) { return t->Logged("log"); }},
        {KEY_F7, SYSMENU_QSAVE, [](GameWindow* t) { return t->Logged("save -1"); }},
        {KEY_F9, SYSMENU_AUTO, [](GameWindow*) { return g_Msg->TestFlags(MSG_AUTO) != 0; }},
        {KEY_SPACE, SYSMENU_HIDE, [](GameWindow*) { return g_ModeManager->GetPhase() == GAME_PHASE_PAUSE; }},
    };
    const struct {
        uint32_t state;
        bool shift;
        bool acts;
    } rows[] = {
        {SYSMENU_STATE_ENABLED, false, true},
        {SYSMENU_STATE_ENABLED, true, false},
        {SYSMENU_STATE_DISABLED, false, false},
        {SYSMENU_STATE_HIDDEN, false, false},
    };
    for (const auto& k : keys) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << "key " << k.key << " state " << r.state << " shift " << r.shift);
            // A key that acted leaves things behind, such as a next mode, a pause phase or log
            // entries. Starting over keeps them from passing for the effect of the next key.
            TearDown();
            SetUp();
            Show("あいう@I@P");
            Frames(5);
            Away();
            Game_SetMenuButtonState(k.button, r.state);
            fakes.held = r.shift ? K(KEY_LSHIFT) : 0;
            Frame(0, K(k.key));
            EXPECT_EQ(k.acted(this), r.acts);
        }
    }
}

// Only the first key in the fixed order is looked at, and it uses up the frame even if its button
// is disabled. F3 with a disabled save button therefore keeps F9 from switching auto on.
TEST_F(GameWindow, TheFirstPressedKeyDecidesEvenWhenItsButtonCannotAct)
{
    Show("あいう@I@P");
    Frames(5);
    Away();
    Game_SetMenuButtonState(SYSMENU_SAVE, SYSMENU_STATE_DISABLED);
    Frame(0, K(KEY_F3) | K(KEY_F9));  // F3 comes first in the order: nothing acts
    EXPECT_FALSE(g_Msg->TestFlags(MSG_AUTO));
    EXPECT_EQ(Game_GetNextMode(), -1);
    Frame(0, K(KEY_F6) | K(KEY_F9));  // F6 comes before F9
    EXPECT_TRUE(Logged("log"));
    EXPECT_FALSE(g_Msg->TestFlags(MSG_AUTO));
}

TEST_F(GameWindow, ClosedSlidingMenuRowsCannotBeHitButOpenOnesCan)
{
    Show("あいう@I@P");
    Frames(5);
    // Closed: the buttons in state 1 are still not hittable; the pointer over one finds nothing.
    for (int32_t i = 0; i < SYSMENU_BUTTON_COUNT; ++i)
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU + i].enabled, 0) << i;
    Over(GAME_ROW_SYSMENU + SYSMENU_OPTION);
    // Still on the button, which reaches from y 8 to 39, and below the tab, which ends at y 7. The
    // click thus tests the closed row itself and does not open the menu.
    fakes.mouseY = 30;
    Frame(A(ACTION_DECIDE));
    EXPECT_EQ(Game_GetNextMode(), -1);
    // The tab opens it; after the slide the buttons answer.
    OpenMenuFully();
    EXPECT_EQ(g_MenuOpen, 1u);
    // The stage is 1 while the menu opens, -1 while it closes and 0 at rest, so 0 alone does not
    // tell open from closed; g_MenuOpen does.
    EXPECT_EQ(g_MenuStage, 0);
    Over(GAME_ROW_SYSMENU + SYSMENU_OPTION);
    Frame(A(ACTION_DECIDE));
    EXPECT_EQ(Game_GetNextMode(), MODE_OPTION);
}

TEST_F(GameWindow, CtrlSkipsWhileHeldAndStopsWhenReleasedOverTheSameRow)
{
    Show("あいう@I@Pえお@I@P", 4);
    Away();
    // Auto is on beforehand so that the test can see Ctrl switch it off as skip begins.
    g_Msg->SetFlags(MSG_AUTO, 1);
    fakes.held = K(KEY_LCONTROL);
    Frame(0, K(KEY_LCONTROL));
    EXPECT_TRUE(g_Msg->TestFlags(MSG_SKIP));
    EXPECT_FALSE(g_Msg->TestFlags(MSG_AUTO));
    Frames(3);
    EXPECT_TRUE(g_Msg->TestFlags(MSG_SKIP)) << "held";
    // Released after the pointer moved: no click, skip goes on.
    fakes.held = 0;
    Frame();
    EXPECT_TRUE(g_Msg->TestFlags(MSG_SKIP));
    // Pressed and released over the same row: skip stops.
    fakes.held = K(KEY_RCONTROL);
    Frame();
    fakes.held = 0;
    // The clicked bit stands for a press and release over the same row. The release before this
    // one came without it, which is why skip went on.
    fakes.clicked = K(KEY_RCONTROL);
    Frame();
    EXPECT_FALSE(g_Msg->TestFlags(MSG_SKIP));
}

TEST_F(GameWindow, HeldDecideAdvancesTextButNeverChoosesOrClicksAButton)
{
    // Text: a held decide completes and advances it.
    Show("あいうえお@I@Pかき@I@P", 4);
    Away();
    Frame(0, 0, A(ACTION_DECIDE));
    EXPECT_TRUE(g_Msg->TestFlags(MSG_SHOWN));
    // The first repeat completed the text up to its stop; this one goes past the stop, so the next
    // frame has the second segment showing.
    Frame(0, 0, A(ACTION_DECIDE));
    Frame();
    EXPECT_EQ(g_Msg->GetShownSegmentCount(), 2);

    // A choice and a script button: a repeat chooses nothing and clicks nothing.
    g_GameData.scriptButtons[2].kind = SCRIPT_BUTTON_RECT;
    g_GameData.scriptButtons[2].x = 600;
    g_GameData.scriptButtons[2].y = 500;
    g_GameData.scriptButtons[2].w = 50;
    g_GameData.scriptButtons[2].h = 50;
    g_GameData.scriptButtons[2].action[0] = 1;
    g_GameData.scriptButtons[2].label[0] = 77;
    Show("はい@S@Lいいえ@S@I@P", 0);
    Frame();
    Over(GAME_ROW_ITEM);
    Frame(0, 0, A(ACTION_DECIDE));
    Over(GAME_ROW_ITEM + 2);
    Frame(0, 0, A(ACTION_DECIDE));
    EXPECT_TRUE(fakes.regs.empty());
    EXPECT_FALSE(Logged("jump 77"));
    // The same pointer position with a real press: action 1 is a jump, here to label 77. That
    // proves the button could be clicked and that only the repeat was refused.
    Frame(A(ACTION_DECIDE));
    EXPECT_TRUE(Logged("jump 77"));
}

// An item's rectangle comes from its script button if that has a width, else from its message
// window, else from its text segment. The items take rows 13 to 15, and script buttons with a kind
// follow in rows 16 and 17.
TEST_F(GameWindow, ChoiceRowsFollowSegmentsWindowsAndScriptButtons)
{
    g_Msg->SetWindowDef(1, 3, 4, -10, -6, 300, 40);
    // A width of 0 means the button gives no rectangle, so item 1 falls back to message window 1:
    // the segment's corner moved by (-10, -6), 300 by 40 in size.
    g_GameData.scriptButtons[1].w = 0;
    g_GameData.scriptButtons[2] = SCRIPT_BUTTON{SCRIPT_BUTTON_SHOWN_ONLY, 500, 400, 90, 30, 0, 0, 0, {}, {}};
    g_GameData.scriptButtons[3] = SCRIPT_BUTTON{0, 5, 6, 7, 8, 0, 0, SCRIPT_BUTTON_RECT, {}, {}};
    g_GameData.scriptButtons[4] = SCRIPT_BUTTON{0, 0, 0, 0, 0, 9, 0, SCRIPT_BUTTON_LAYER, {}, {}};
    Show("質問@Lはい@S@Lいいえ@S@B1@Lたぶん@S@I@P", 0);
    EXPECT_EQ(g_Msg->GetItemCount(), 3);
    int32_t x, y, w, h;
    const BUTTON_ENTRY* rows = g_CfgGame.buttons;
    // Segment 0 is the question and no item, so the first item is segment 1.
    g_Msg->GetSegmentRect(1, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int32_t>({rows[13].x, rows[13].y, rows[13].w, rows[13].h}),
              std::vector<int32_t>({x, y, w, h}));
    g_Msg->GetSegmentRect(2, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int32_t>({rows[14].x, rows[14].y, rows[14].w, rows[14].h}),
              std::vector<int32_t>({x - 10, y - 6, 300, 40}))
        << "inside message window 1";
    EXPECT_EQ(std::vector<int32_t>({rows[15].x, rows[15].y, rows[15].w, rows[15].h}),
              std::vector<int32_t>({500, 400, 90, 30}))
        << "the script button's rectangle";
    EXPECT_EQ(rows[13].enabled, 1);
    EXPECT_EQ(rows[15].enabled, 0) << "state 2 is shown, not selectable";
    EXPECT_EQ(std::vector<int32_t>({rows[16].x, rows[16].y, rows[16].w, rows[16].h, rows[16].enabled}),
              std::vector<int32_t>({5, 6, 7, 8, 1}))
        << "a rectangle button after the items";
    EXPECT_EQ(rows[17].enabled, 1) << "a layer button";
    EXPECT_EQ(rows[18].enabled, 0) << "no kind";
    // The result says whether the text holds a choice: 1 here, 0 for the plain text that follows.
    EXPECT_EQ(Game_LayoutChoices(), 1);
    Show("ただの文@I@P", 0);
    EXPECT_EQ(Game_LayoutChoices(), 0);
}

TEST_F(GameWindow, ChoosingSetsTheResultAndHidesTheOtherItems)
{
    // Script button 2 also governs item 2, which makes that item visible but not selectable.
    g_GameData.scriptButtons[2].state = SCRIPT_BUTTON_SHOWN_ONLY;
    const struct {
        const char* name;
        uint32_t pressed;
    } ways[] = {{"click", A(ACTION_DECIDE)}, {"wheel down", A(ACTION_PAGE_DOWN)}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fakes.regs.clear();
        Away();
        // The last segment keeps the text for a continuation, so the items stay on screen.
        Show("はい@S@Lいいえ@S@Lだめ@S@K@I@P", 0);
        Frame();
        EXPECT_EQ(GlyphDraws(0), 2);
        EXPECT_EQ(GlyphDraws(2), 2);
        EXPECT_EQ(AlphaOf(SURF_MSG_LINE + 2), -128) << "state 2 drawn greyed";
        // The hovered item pulses: its alpha falls from 0 over the frames after the pointer came.
        Over(GAME_ROW_ITEM + 1);
        Frame();
        EXPECT_EQ(AlphaOf(SURF_MSG_LINE + 0), 0);
        Frames(15);
        // The bounds are wide on purpose: they show that the hovered item's alpha has moved well
        // away from 0 without fixing the exact curve of the pulse.
        EXPECT_LT(AlphaOf(SURF_MSG_LINE + 1), -64);
        EXPECT_GT(AlphaOf(SURF_MSG_LINE + 1), -192);
        Frame(way.pressed);
        // The result is the index of the chosen item counted from 0, so the second item gives 1.
        EXPECT_EQ(fakes.regs, std::vector<uint32_t>({1u}));
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_ITEM].enabled, 0);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_ITEM + 1].enabled, 0);
        ASSERT_TRUE(g_Msg->IsTextValid());
        EXPECT_EQ(GlyphDraws(0), 0) << "unchosen items disappear";
        EXPECT_EQ(GlyphDraws(1), 0);
        EXPECT_EQ(GlyphDraws(2), 2) << "the greyed one stays";
        // A greyed item cannot be chosen.
        Show("はい@S@Lだめ@S@I@P", 0);
        Frame();
        Over(GAME_ROW_ITEM + 1);
        fakes.regs.clear();
        g_GameData.scriptButtons[1].state = SCRIPT_BUTTON_SHOWN_ONLY;
        // The state was changed after Show had laid out the rows. Without a second layout the
        // item's row would still be enabled and could be chosen.
        Game_LayoutChoices();
        Frame(way.pressed);
        EXPECT_TRUE(fakes.regs.empty());
        // The script buttons outlive a text, so the item must be selectable again before the next
        // way of choosing is tried.
        g_GameData.scriptButtons[1].state = SCRIPT_BUTTON_SELECTABLE;
    }
}

TEST_F(GameWindow, TimeLimitAtAShownChoiceAndDuringTheReveal)
{
    // Shown: the limit runs out, r15 = -1, the items are disabled; also when the millisecond
    // clock wraps to 0 while the limit runs.
    for (uint32_t start : {100000u, 0xFFFFFC00u}) {
        SCOPED_TRACE(start);
        fakes.regs.clear();
        fakes.now = start;
        Show("はい@S@Lいいえ@S@I@P", 0);
        Frame();
        g_GameData.choiceTimeLimit = 1000;
        g_GameData.choiceStartTime = fakes.now;
        // One millisecond short of the limit nothing may happen; the next one makes it 1000 and
        // the choice ends.
        fakes.now += 999;
        Frame();
        EXPECT_TRUE(fakes.regs.empty());
        fakes.now += 1;
        Frame();
        EXPECT_EQ(fakes.regs, std::vector<uint32_t>({0xFFFFFFFFu}));
        EXPECT_EQ(g_GameData.choiceTimeLimit, 0u);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_ITEM].enabled, 0);
    }

    // Running out during the reveal only completes it; the choice then waits without a limit.
    fakes.regs.clear();
    // Six glyphs at speed 4 cannot be finished by the single frame below, so the limit of 500 ms
    // is sure to run out during the reveal.
    Show("はいはいはい@S@Lいいえ@S@I@P", 4);
    g_GameData.choiceTimeLimit = 500;
    g_GameData.choiceStartTime = fakes.now;
    fakes.now += 600;
    Frame();
    EXPECT_TRUE(g_Msg->TestFlags(MSG_SHOWN));
    EXPECT_TRUE(fakes.regs.empty());
    EXPECT_EQ(g_GameData.choiceTimeLimit, 0u);
    // A limit of 0 means none. Even after another 100 seconds the choice is still open, and the
    // click below picks item 0.
    fakes.now += 100000;
    Frames(3);
    EXPECT_TRUE(g_Msg->IsTextValid());
    Over(GAME_ROW_ITEM);
    Frame(A(ACTION_DECIDE));
    EXPECT_EQ(fakes.regs, std::vector<uint32_t>({0u}));
}

TEST_F(GameWindow, ScriptButtonEventsJumpOrCall)
{
    SCRIPT_BUTTON& b = g_GameData.scriptButtons[0];
    // The three actions and labels belong, in order, to click, pointer entering and pointer
    // leaving. Action 1 jumps and 2 calls: here a click jumps to 10, entering calls 20 and leaving
    // calls 30.
    b = SCRIPT_BUTTON{0, 600, 500, 50, 50, 0, 0, SCRIPT_BUTTON_RECT, {1, 2, 2}, {10, 20, 30}};
    g_GameData.scriptButtons[1] = SCRIPT_BUTTON{0, 600, 400, 50, 50, 0, 0, SCRIPT_BUTTON_RECT, {2, 0, 3}, {40, 50, 60}};
    Show("あ@I@P", 0);
    Frame();
    // One frame with the pointer away makes sure that the first step below counts as entering the
    // button.
    Away();
    Frame();
    const struct {
        int32_t row;  // where the pointer goes (-1 away)
        uint32_t pressed;
        std::vector<std::string> want;
    } steps[] = {
        {GAME_ROW_ITEM, 0, {"call 20"}},                 // enter: call
        {GAME_ROW_ITEM, 0, {}},                          // staying is no event
        {GAME_ROW_ITEM, A(ACTION_DECIDE), {"jump 10"}},  // click: jump
        {GAME_ROW_ITEM + 1, 0, {"call 30"}},             // leave 0 (call); entering 1 has no action
        {-1, 0, {}},                                     // leaving 1: action 3 is nothing
        {GAME_ROW_ITEM + 1, A(ACTION_DECIDE), {"call 40"}},
    };
    // The steps build on each other, because entering and leaving depend on where the pointer was
    // in the step before. Their order cannot be changed.
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        if (steps[i].row < 0) Away();
        else Over(steps[i].row);
        fakes.log.clear();
        Frame(steps[i].pressed);
        std::vector<std::string> got;
        // Finding the word at position 0 is a test for a prefix; it keeps the script calls and
        // drops sounds and timers.
        for (const std::string& l : fakes.log)
            if (l.rfind("call", 0) == 0 || l.rfind("jump", 0) == 0) got.push_back(l);
        EXPECT_EQ(got, steps[i].want);
    }
}

TEST_F(GameWindow, EventsAndTheEndOfATextCleanUp)
{
    g_Msg->SetEvent(1, MSG_EVENT_CALL, 70, 0, 0);
    g_Msg->SetEvent(2, MSG_EVENT_SOUND, 0, 3, 12);
    // Colour 8 is the one that colour 0 returns to when a text ends. The different value given to
    // colour 0 shows in the first case that it was really overwritten.
    g_Msg->SetColour(8, 1, 2, 3);
    g_Msg->SetColour(0, 200, 200, 200);
    const struct {
        uint32_t voiceOnAdvance;
        bool released;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voiceOnAdvance);
        g_SystemData.settings.voiceOnAdvance = c.voiceOnAdvance;
        g_GameData.choiceTimeLimit = 5000;
        g_GameData.choiceStartTime = fakes.now;
        // Event 1 is tied to the first segment and event 2 to the second. The reveal passes the
        // first by itself, so its call comes at once, while the sound waits until the text is
        // advanced.
        Show("あ@A01@Wい@A02@I@P", 0);
        Frame();  // instant: shown to the stop, segment 0 passed
        EXPECT_TRUE(Logged("call 70"));
        fakes.log.clear();
        Away();
        Frame(A(ACTION_DECIDE));
        EXPECT_FALSE(g_Msg->IsTextValid());
        EXPECT_TRUE(Logged("sound 3 12"));
        // With voiceOnAdvance at 0 the voice channel is released as the text ends; with 1 the
        // voice may play on.
        EXPECT_EQ(Logged("release " + std::to_string(SOUND_CH_SCRIPT + 2)), c.released);
        EXPECT_TRUE(Logged("mainPaused 0"));
        EXPECT_EQ(g_GameData.choiceTimeLimit, 0u);
        int32_t r, g, b;
        g_Msg->GetColour(0, &r, &g, &b);
        EXPECT_EQ(std::vector<int32_t>({r, g, b}), std::vector<int32_t>({1, 2, 3}));
    }
}

TEST_F(GameWindow, WaitIconFollowsTheLastGlyphAndAnimates)
{
    g_Msg->SetWaitIconPlacement(1, 4, 2);
    Show("あいう@I@P", 0);
    Frame();
    ASSERT_TRUE(g_Msg->IsWaitIconShown());
    int32_t rect[4];
    // Glyph 2 is the last of the three. The icon belongs at its right edge plus 4 and its top plus
    // 2, the offsets given to SetWaitIconPlacement.
    g_Msg->GetGlyphSpan(0, 2, rect, nullptr);
    for (int f = 0; f < 6; ++f) {
        const FakeBlit* icon = nullptr;
        for (const FakeBlit& b : screen.blits)
            if (b.src == SURF_SYSTEM_IMAGE + 30) icon = &b;
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->dx, rect[0] + rect[2] + 4);
        EXPECT_EQ(icon->dy, rect[1] + 2);
        // The icon's surface is 24 by 48, so a height of 24 shows that one picture is drawn and
        // not the whole column.
        EXPECT_EQ(icon->w, 24);
        EXPECT_EQ(icon->h, 24);
        Frame();
    }
    EXPECT_EQ(GlyphDraws(0), 3);
}

TEST_F(GameWindow, SlidingMenusOpenOverTwelveFramesAndCloseWhenThePointerLeaves)
{
    const struct {
        uint32_t style;
        int32_t off, on;  // the slide value closed and open
    } styles[] = {{SYSMENU_TOP, -48, 0}, {SYSMENU_BOTTOM, 600, 552}, {SYSMENU_SIDE, 800, 0}};
    for (const auto& st : styles) {
        SCOPED_TRACE(st.style);
        TearDown();
        SetUp();
        // SetUp clears the game configuration, so the style is set after it, and the mode is then
        // entered again for Game_Init to lay the menu out in that style.
        g_CfgGame.sysMenuStyle = st.style;
        manager->ChangeNow(MODE_TITLE);
        manager->ChangeNow(MODE_GAME);
        Show("あ@I@P", 0);
        Frame();
        EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 3), 0) << "closed: nothing drawn";
        Over(GAME_ROW_TAB);
        Frame();
        EXPECT_EQ(g_MenuOpen, 1u);
        EXPECT_EQ(g_MenuStage, 1);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].enabled, 0);
        // The pointer leaves while the menu is still sliding. The menu opens fully all the same,
        // and closing begins only in the frame after it has come to rest.
        Away();
        for (int f = 0; f < 11; ++f) Frame();
        EXPECT_EQ(g_MenuStage, 1) << "still sliding after 11 frames";
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU].enabled, 0);
        Frame();
        EXPECT_EQ(g_MenuStage, 0);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU].enabled, 1);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_PANEL].enabled, 1);
        EXPECT_EQ(g_MenuSlideSeq.GetDataI(), st.on);
        Frame();
        // The pointer is off the menu: it closes, the rows go off at once.
        EXPECT_EQ(g_MenuStage, -1);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU].enabled, 0);
        Frames(12);
        EXPECT_EQ(g_MenuOpen, 0u);
        EXPECT_EQ(g_MenuStage, 0);
        EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].enabled, 1);
        EXPECT_EQ(g_MenuSlideSeq.GetDataI(), st.off);
    }
}

TEST_F(GameWindow, FixedMenuDrawsItsButtonsAlwaysAndKeepsThemOnACloseRequest)
{
    g_CfgGame.sysMenuStyle = SYSMENU_FIXED;
    manager->ChangeNow(MODE_TITLE);
    manager->ChangeNow(MODE_GAME);
    Game_SetMenuButtonState(SYSMENU_LOAD, SYSMENU_STATE_DISABLED);
    Game_SetMenuButtonState(SYSMENU_QLOAD, SYSMENU_STATE_HIDDEN);
    Show("あ@I@P", 0);
    Over(GAME_ROW_SYSMENU + SYSMENU_SAVE);
    Frame();
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_TAB].enabled, 0) << "no tab";
    EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 3), 0) << "no panel";
    // Each of these icons has its hovered picture right after the plain one: save uses 4 and 5,
    // load starts at 6.
    EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 4 + 1), 1) << "save icon hovered";
    EXPECT_EQ(AlphaOf(SURF_SYSTEM_IMAGE + 6), -192) << "load greyed";
    EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 28), 0) << "quick load hidden";
    // The close button asks to close: the fixed menu stays as it is.
    Over(GAME_ROW_SYSMENU + SYSMENU_CLOSE);
    // On a sliding menu this would start the closing, which switches the rows off at once. Here
    // the sound is played but the rows stay enabled, so the option button can be clicked right
    // after.
    Frame(A(ACTION_DECIDE));
    EXPECT_TRUE(screen.Logged("se:cancel"));
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU + SYSMENU_SAVE].enabled, 1);
    Over(GAME_ROW_SYSMENU + SYSMENU_OPTION);
    Frame(A(ACTION_DECIDE));
    EXPECT_EQ(Game_GetNextMode(), MODE_OPTION);
}

TEST_F(GameWindow, AutoAndSkipIconsAndHelpTexts)
{
    g_CfgSystem.flags |= CFG_HELPBAR;
    HelpBar_Create();
    Show("あ@I@P", 0);
    OpenMenuFully();
    Over(GAME_ROW_SYSMENU + SYSMENU_AUTO);
    Frame(A(ACTION_DECIDE));
    EXPECT_TRUE(screen.Logged("se:select"));
    EXPECT_TRUE(g_Msg->TestFlags(MSG_AUTO));
    bool help = false;
    // The text is searched for inside each entry, because an entry can hold more than the help
    // text itself.
    for (const std::string& l : screen.log) help = help || l.find("メッセージを自動で送る") != std::string::npos;
    EXPECT_TRUE(help) << "the button's help text";
    Frame();
    // The picture number is a base plus 1 when hovered plus 2 when switched on: 10 + 1 + 2 = 13
    // for auto, 14 + 1 + 2 = 17 for skip.
    EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 10 + 1 + 2), 1) << "auto on, hovered";
    Over(GAME_ROW_SYSMENU + SYSMENU_SKIP);
    Frame(A(ACTION_DECIDE));
    EXPECT_TRUE(g_Msg->TestFlags(MSG_SKIP));
    EXPECT_FALSE(g_Msg->TestFlags(MSG_AUTO)) << "skip on clears auto";
    Frame();
    EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 14 + 1 + 2), 1) << "skip on, hovered";
    EXPECT_EQ(screen.CountSrc(SURF_SYSTEM_IMAGE + 10), 1) << "auto off, not hovered";
    // A click on the text ends both.
    Away();
    // Skip is still on from the click above, so setting auto directly gives the state with both
    // flags that the click on the text has to end.
    g_Msg->SetFlags(MSG_AUTO, 1);
    Frame();  // the pointer left the menu: it closes
    Frame(A(ACTION_DECIDE));
    EXPECT_FALSE(g_Msg->TestFlags(MSG_AUTO | MSG_SKIP));
}

TEST_F(GameWindow, QuickSaveCapturesTheFrameThenWritesTheQuickSlot)
{
    ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
    // With saving at any time switched off, a quick save has to wait until the text is fully
    // shown. SetUp switches it on, which would hide this rule.
    AnyTimeSave(0);
    Away();
    // Not allowed while the text is still being revealed.
    Show("あいうえおかきくけこ@I@P", 4);
    Frame(0, K(KEY_F7));
    EXPECT_FALSE(Logged("save -1"));
    Frames(90);
    ASSERT_TRUE(g_Msg->TestFlags(MSG_SHOWN));
    SaveSound(33);
    Frame(0, K(KEY_F7));
    // The order matters: the picture is captured before the save is written, and the system data
    // is written only once the save has succeeded.
    const std::vector<std::string> want = {"capture", "save -1", "sysSave"};
    std::vector<std::string> got;
    for (const std::string& l : fakes.log)
        if (l == "capture" || l == "save -1" || l == "sysSave") got.push_back(l);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(screen.Logged("voice:33"));
    // Slot -1 is the quick slot; its file is game_000.sav.
    EXPECT_FALSE(File_IsMissing((folder.Path() + "game_000.sav").c_str()));

    // A failed write plays nothing and writes no system data.
    fakes.log.clear();
    fakes.saveResult = 1;
    Frame(0, K(KEY_F7));
    EXPECT_TRUE(Logged("save -1"));
    EXPECT_FALSE(Logged("sysSave"));
    EXPECT_FALSE(screen.Logged("voice:33"));
    g_WorkMemory.Free();
}

TEST_F(GameWindow, QuickLoadFadesOutOnlyWhenTheQuickSlotExists)
{
    Show("あ@I@P", 0);
    Frame();
    Away();
    Frame(0, K(KEY_F8));
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_MAIN) << "no file: only a trace";
    // These three bytes are no real save, yet they are enough to start the fade-out: at the key
    // press only the existence of the file counts.
    ASSERT_TRUE(folder.Write("game_000.sav", {1, 2, 3}));
    Frame(0, K(KEY_F8));
    EXPECT_EQ(manager->GetPhase(), GAME_PHASE_FADEOUT);
    EXPECT_EQ(Game_GetNextMode(), MODE_GAME);
    EXPECT_TRUE(screen.Logged("se:decide"));
}

TEST_F(GameWindow, WheelUpOpensTheLogOnlyWhenItHasEntries)
{
    Show("あ@I@P", 0);
    Frame();
    Away();
    // The log is asked for but pushes no mode, as if it were empty. The game must then notice that
    // it is still the current mode and leave the timers running.
    Frame(A(ACTION_PAGE_UP));
    EXPECT_TRUE(Logged("log"));
    EXPECT_FALSE(Logged("timers 2")) << "nothing opened: the timers run on";
    fakes.openLogPushes = 1;
    Frame(A(ACTION_PAGE_UP));
    EXPECT_EQ(manager->GetMode(), MODE_MSGLOG);
    EXPECT_TRUE(Logged("timers 2"));
}

TEST_F(GameWindow, MenuButtonCommandStoresTheStateAndIgnoresBadButtons)
{
    Game_SetMenuButtonState(SYSMENU_OPTION, SYSMENU_STATE_DISABLED);
    EXPECT_EQ(Game_ModeWords()->menuState[SYSMENU_OPTION], static_cast<uint32_t>(SYSMENU_STATE_DISABLED));
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU + SYSMENU_OPTION].value, 1);
    Game_SetMenuButtonState(SYSMENU_OPTION, 7);
    EXPECT_EQ(Game_ModeWords()->menuState[SYSMENU_OPTION], 7u);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_SYSMENU + SYSMENU_OPTION].value, 1) << "an unknown state is only stored";
    // A copy of the whole structure is compared afterwards, so a write to a neighbouring field by
    // a button number just below or above the valid range would be noticed too.
    const GAME_MODE_WORDS before = *Game_ModeWords();
    Game_SetMenuButtonState(SYSMENU_BUTTON_COUNT, 1);
    Game_SetMenuButtonState(-1, 1);
    EXPECT_EQ(std::memcmp(&before, Game_ModeWords(), sizeof before), 0);
}

}  // namespace

namespace {

TEST_F(GameWindow, TheStartUpLinksTheMessageWindowAndGameInitAppliesThePlayersSpeed)
{
    // The links are emptied first, so that the checks below can only pass if System_LinkModules
    // sets them again.
    g_CmdMessageLinks = CMD_MESSAGE_LINKS{nullptr, nullptr};
    g_SaveLinks.renderMessageLines = nullptr;
    g_SaveLinks.loadMessageFonts = nullptr;
    System_LinkModules();
    g_SystemData.settings.messageSpeed = 4;
    // The speed is applied when the game mode is entered, so the mode has to be left and entered
    // again after the setting has changed.
    manager->ChangeNow(MODE_TITLE);
    manager->ChangeNow(MODE_GAME);
    EXPECT_NE(g_CmdMessageLinks.layoutChoices, nullptr);
    EXPECT_EQ(Save_VoiceChannel(), 2);
    EXPECT_EQ(g_SaveLinks.renderMessageLines, &Game_RenderMessageLines);
    EXPECT_NE(g_SaveLinks.loadMessageFonts, nullptr);
    EXPECT_EQ(g_Msg->State().framesPerGlyph, g_MsgSpeeds[4].framesPerGlyph);
    // TearDown does not reset this setting, so the test does it itself.
    g_SystemData.settings.messageSpeed = 0;
}

}  // namespace

namespace {

// A segment inside a message window draws the frame layer's picture at the first glyph plus the
// definition's offsets, the name layer's while its item is hovered; layers that name no script
// layer (a bad script or save) draw nothing.
TEST_F(GameWindow, WindowFramesComeFromTheirLayersAndBadLayersDrawNothing)
{
    screen.surfW[SURF_LAYER + 3] = 300;
    screen.surfH[SURF_LAYER + 3] = 40;
    // A name layer of -1 means there is none, and the frame is drawn even while hovered. A name
    // layer of 64 is out of range, and then nothing is drawn, without falling back to the frame.
    const struct {
        int32_t frame, name;
        bool hover;
        uint32_t drawn;  // the surface drawn, 0 none
    } cases[] = {
        {3, 4, false, SURF_LAYER + 3},
        {3, 4, true, SURF_LAYER + 4},
        {70, 4, false, 0},
        {3, -1, true, SURF_LAYER + 3},  // no name layer: the frame stays
        {-5, 4, false, 0},
        {3, 64, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.name << " " << c.hover);
        g_Msg->SetWindowDef(0, c.frame, c.name, -10, -6, 300, 40);
        Show("はい@S@B0@I@P", 0);
        if (c.hover) Over(GAME_ROW_ITEM);
        else Away();
        Frame();
        int32_t first[4];
        g_Msg->GetGlyphSpan(0, 0, first, nullptr);
        const FakeBlit* frame = nullptr;
        // The range is wider than the valid layers, so a wrong draw from layer 64 or 70 would be
        // found here instead of slipping past the check.
        for (const FakeBlit& b : screen.blits)
            if (b.src >= SURF_LAYER && b.src < SURF_LAYER + 100) frame = &b;
        if (c.drawn == 0) {
            EXPECT_EQ(frame, nullptr);
            continue;
        }
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->src, c.drawn);
        EXPECT_EQ(std::vector<int32_t>({frame->dx, frame->dy, frame->w, frame->h}),
                  std::vector<int32_t>({first[0] - 10, first[1] - 6, 300, 40}));
    }
}

}  // namespace
