// The title over frames: the built-in title's load, fades, hover and hand-overs by entry kind;
// the idle demo; the script-driven title's protocol over game variable 504; the pixel test and
// the entries' drawing; hostile blocks (kinds that name no screen, voice counts past 8).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/config_data.h"
#include "app/system_links.h"
#include "core/modemanager.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/title.h"
#include "tests/screens/skeleton_fakes.h"

namespace {

// State behind the fake title services. A test sets the fields before it runs frames; the fakes
// read them through g_T, and SetUp assigns a fresh value so nothing carries over between cases.
struct TitleFake {
    int scriptEnds = 0;  // scriptRun reports the end
    int quitAnswer = 1;
    int randomValue = 0;
    float dt = 1.0f;
    std::vector<int32_t> stateByFrame;  // what the script writes into 504, one per run; -1 nothing
    // Index into stateByFrame. It advances on every script run, also past the end of the list,
    // where the fake leaves variable 504 alone and a test may write it itself.
    size_t runs = 0;
    std::vector<std::pair<int, int>> transparent;  // points of surface 601 + 2i with alpha 0
    std::vector<std::string> modeInits;
};
// The lambdas below capture nothing, so they reach the running test's state through this pointer.
// SetUp aims it at the fixture's own tf, so it is valid only while that fixture lives.
TitleFake* g_T = nullptr;

// Title lines go into the same log as the screen fake's own lines, so one Logged call can check
// either kind. g_Fake must be set first, which is why the fixture installs the screen fake before
// a title service can run.
void Log(const std::string& s) { g_Fake->log.push_back(s); }

int OtherInit(CMODE_MANAGER* m, int32_t id)
{
    g_T->modeInits.push_back("init:" + std::to_string(id));
    (void)m;
    return 0;
}
int Nothing(CMODE_MANAGER*, int32_t) { return 0; }

// Replaces the title's services with fakes that write a line to the log or answer from TitleFake.
// Title_ResetServices in TearDown undoes it.
void InstallTitleFakes()
{
    TITLE_SERVICES& t = g_TitleServices;
    t.runScript = [](int32_t slot, const char*, int32_t entry) {
        Log("run:" + std::to_string(slot) + ":" + std::to_string(entry));
        return 0;
    };
    t.scriptRun = [](float, int) {
        Log("script");
        // The write happens inside the script's run, so the title sees the new state in the same
        // frame. With {IN, -1, -1, MAIN_REQ} the first run writes IN, the next two write nothing
        // and the fourth asks for the entries.
        if (g_T->runs < g_T->stateByFrame.size()) {
            const int32_t v = g_T->stateByFrame[g_T->runs];
            if (v >= 0) GameVar_Set(GVAR_MODE_ARG0, v);
        }
        g_T->runs++;
        return g_T->scriptEnds;
    };
    t.jumpMainTask = [](int32_t label) { Log("jump:" + std::to_string(label)); };
    t.unload = [] { Log("unload"); };
    t.confirmQuit = [] {
        Log("confirm");
        return g_T->quitAnswer;
    };
    t.releaseGameSounds = [] { Log("releaseGame"); };
    t.startSe = [] { Log("se:start"); };
    t.random = [] { return g_T->randomValue; };
    // Answers 1 for a transparent pixel and 0 for an opaque one. Only surface 601, the normal
    // picture of entry 0, can have transparent points here; any other surface counts as opaque.
    // Coordinates are relative to the picture, not the screen.
    t.alphaTest = [](uint32_t surface, int32_t x, int32_t y) {
        for (auto& p : g_T->transparent)
            if (surface == 601 && p.first == x && p.second == y) return 1;
        return 0;
    };
    t.setLayerVisible = [](int32_t layer, int on) { Log("layer:" + std::to_string(layer) + ":" + std::to_string(on)); };
    t.scriptFrameMove = [](float) { Log("frameMove"); };
    t.scriptDraw = [] { Log("scriptDraw"); };
    t.saveDataSetMode = [](int32_t mode) { Log("saveMode:" + std::to_string(mode)); };
    t.setStartMode = [](int32_t mode) { Log("startMode:" + std::to_string(mode)); };
}

// Entry i at (100, 100 + 50 i), 200 x 40.
void Row(int32_t i, int32_t kind, int32_t param = 0)
{
    // Writes straight into the global block, so it must come after SetUp, which clears that block.
    // Entry 2, for example, covers x 100 to 299 and y 200 to 239.
    BUTTON_ENTRY& b = g_CfgTitle.buttons[i];
    b = {};
    b.x = 100;
    b.y = 100 + 50 * i;
    b.w = 200;
    b.h = 40;
    // The cleared value 0 would itself be the number of a row, so the neighbours are set to -1
    // explicitly.
    b.up = b.down = b.left = b.right = -1;
    g_CfgTitle.kind[i] = kind;
    g_CfgTitle.param[i] = param;
    // The flag makes the entry available. Tests that want a locked entry clear it again after
    // calling Row.
    SysFlag_Set(SFLAG_TITLE_ENTRY + i, 1);
}

class Title : public ::testing::Test {
protected:
    // Besides gtest's own call, the table tests call this for each case, so it has to work
    // repeatedly on one fixture. The fakes, the config block and the variables start afresh, but
    // the manager is kept: a later case enters the title from whatever mode the previous one ended
    // in.
    void SetUp() override
    {
        fake = FakeScreen();
        tf = TitleFake();
        g_T = &tf;
        fake.Install();
        InstallTitleFakes();
        g_ScreenServices.frameDelta = [] { return g_T->dt; };
        std::memset(&g_CfgTitle, 0, sizeof g_CfgTitle);
        g_CfgTitle.music = -1;
        // Entries a test does not lay out are shut twice over: their flag is clear and their kind
        // is one the title refuses.
        for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++) {
            SysFlag_Set(SFLAG_TITLE_ENTRY + i, 0);
            g_CfgTitle.kind[i] = TITLE_KIND_BOOT;
        }
        // The skip row spans the whole 800 x 600 screen, so while it is enabled a pointer away
        // from the entries still lands on it.
        g_CfgTitle.buttons[TITLE_ROW_SKIP] = {0, 0, 800, 600};
        for (int32_t v : {GVAR_START_PARAM, GVAR_MODE_ARG0, GVAR_MODE_ARG1, GVAR_MODE_ARG2}) GameVar_Set(v, 0);
        g_CfgSystem.flags = 0;
        // The other modes get stubs that do nothing, so a hand-over shows in GetMode without
        // running another screen.
        for (int32_t id = 0; id < MODE_COUNT; id++)
            if (id != MODE_TITLE) manager.Register(id, OtherInit, Nothing, Nothing);
        manager.Register(MODE_TITLE, Title_Init, Title_Main, Title_Uninit);
    }
    // The services, flags and button rows are global and outlive the fixture, so they are put back
    // here for whichever test runs next.
    void TearDown() override
    {
        Screen_ResetServices();
        Title_ResetServices();
        g_CfgSystem.flags = 0;
        g_ButtonSet.SetEntries(nullptr, 0);
        for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++) SysFlag_Set(SFLAG_TITLE_ENTRY + i, 0);
    }
    // For the built-in title, whose init starts a load job: one successful result is queued. The
    // script-driven title starts no job, so its tests call ChangeNow directly.
    void Enter()
    {
        fake.jobResults = {JOB_OK};
        manager.ChangeNow(MODE_TITLE);
    }
    // Each frame starts with NewFrame, so log and blit checks after this call concern that one
    // frame. The frame's return value is dropped; tests that need the quit request call FrameMove
    // themselves.
    void Frame()
    {
        fake.NewFrame();
        manager.FrameMove();
    }
    // Runs frames until the built-in title is in its main phase.
    void ToMain()
    {
        // The limit of 40 turns a title that never reaches its main phase into a failure instead
        // of a hang; the fade needs about 16 frames. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        for (int i = 0; i < 40 && manager.GetPhase() != TITLE_PHASE_MAIN; i++) Frame();
        ASSERT_EQ(manager.GetPhase(), TITLE_PHASE_MAIN);
    }
    void PointAt(int32_t entry)
    {
        // Ten pixels inside the row's top left corner: entry 2 gives (110, 210), within the row
        // that starts at (100, 200).
        fake.mouseX = 110;
        fake.mouseY = 110 + 50 * entry;
    }
    // Blend level of the first fade blit of the last frame, or -1 when the frame drew no fade.
    int32_t FadeLevel() const
    {
        for (const FakeBlit& b : fake.blits)
            if (b.src == SURF_MODE_FADE && b.op == G2D_OP_BLEND_RGB) return b.p0;
        return -1;
    }
    FakeScreen fake;
    TitleFake tf;
    CMODE_MANAGER manager{MODE_SLOTS};
};

TEST_F(Title, BuiltInLoadsFadesInAndEnablesEntriesByFlag)
{
    Row(0, TITLE_KIND_START);
    Row(1, TITLE_KIND_LOAD);
    // Row has just set this flag; clearing it leaves entry 1 with a valid kind but locked, so the
    // flag alone decides the check below.
    SysFlag_Set(SFLAG_TITLE_ENTRY + 1, 0);
    g_CfgTitle.music = 7;
    g_CfgTitle.callVoiceCount = 2;
    g_CfgTitle.callVoices[0] = 30;
    g_CfgTitle.callVoices[1] = 31;
    tf.randomValue = 5;
    // One result per frame: the first frame finds the job busy, the second finds it done.
    fake.jobResults = {JOB_BUSY, JOB_OK};
    manager.ChangeNow(MODE_TITLE);
    EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_LOAD);
    EXPECT_TRUE(fake.Logged("fill:0:0"));  // the back buffer cleared to black, alpha 0
    EXPECT_TRUE(fake.Logged("loading:begin"));
    EXPECT_EQ(fake.started, 1);

    Frame();  // busy: the loading indicator only
    EXPECT_TRUE(fake.Logged("loading:draw"));
    EXPECT_EQ(FadeLevel(), -1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 0);

    Frame();  // loaded: entries, game sounds released, music, the first fade frame
    EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_IN);
    EXPECT_TRUE(fake.Logged("releaseGame"));
    EXPECT_TRUE(fake.Logged("music:7"));
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(1), 0);  // flag 977 clear
    // Integer division gives 17, the first of 15 steps up from black. The frame that finishes the
    // load already draws it.
    EXPECT_EQ(FadeLevel(), 256 / 15);
    EXPECT_EQ(fake.CountSrc(TITLE_SURF_BACK), 1);

    // Starts at 1 because the frame that completed the load was also the first fade frame.
    int frames = 1;
    while (manager.GetPhase() == TITLE_PHASE_IN && frames < 40) {
        Frame();
        frames++;
        // The phase is read again after the frame: the frame that moves on to the main phase is
        // the one that plays the voice, and it must not be caught by this check.
        if (manager.GetPhase() == TITLE_PHASE_IN) {
            EXPECT_FALSE(fake.Logged("voice:31")) << frames;
        }
    }
    EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_MAIN);
    EXPECT_EQ(frames, 16);                 // 15 frames and the sequence's one-frame lag
    EXPECT_TRUE(fake.Logged("voice:31"));  // 5 mod 2 picks the second call voice
    EXPECT_EQ(FadeLevel(), -1);            // the main phase draws no fade
}

TEST_F(Title, HoverCrossFadesAndPlaysTheCursorSound)
{
    Row(0, TITLE_KIND_START);
    Row(1, TITLE_KIND_OPTION);
    Enter();
    ToMain();
    PointAt(1);
    Frame();
    EXPECT_TRUE(fake.Logged("se:cursor"));
    // The hovered entry: normal picture at -255 - h, hovered at h, h rising from -255 to 0.
    int32_t lastHover = -1000;
    for (int i = 0; i < 25; i++) {
        // The value 1 stands for a missing blit. If neither picture is drawn, the check compares 1
        // with -255 - 1 = -256 and fails.
        int32_t normal = 1, hovered = 1;
        for (const FakeBlit& b : fake.blits) {
            if (b.src == 603) normal = b.p0;
            if (b.src == 604) hovered = b.p0;
        }
        // The two offsets add up to -255 at every step, so one picture gains what the other loses:
        // with the hovered one at -100 the normal one is at -155.
        EXPECT_EQ(normal, -255 - hovered);
        EXPECT_GE(hovered, lastHover);
        lastHover = hovered;
        Frame();
        EXPECT_FALSE(fake.Logged("se:cursor"));  // same row: no sound again
    }
    EXPECT_EQ(lastHover, 0);
    // The entry not hovered is drawn plainly.
    for (const FakeBlit& b : fake.blits) {
        if (b.src == 601) {
            EXPECT_EQ(b.p0, 0);
        }
    }
}

struct DecideCase {
    const char* name;
    int32_t kind;
    int quitAnswer;
    const char* sound;  // logged on the decide, "" none
    // The value -2 is also used: the title is entered again, so the mode stays MODE_TITLE and only
    // the phase shows the change.
    int32_t nextMode;   // mode initialised after the fade, -1 none
    int quit;           // a quit request with code 0 at the end of the fade
    const char* extra;  // another log line expected at the hand-over, "" none
};

TEST_F(Title, DecideOnEachKindHandsOverAfterTheFade)
{
    const DecideCase cases[] = {
        {"new game", TITLE_KIND_START, 1, "se:start", MODE_GAME, 0, ""},
        {"load", TITLE_KIND_LOAD, 1, "se:decide", MODE_SAVEDATA, 0, "saveMode:1"},
        {"options", TITLE_KIND_OPTION, 1, "se:decide", MODE_OPTION, 0, ""},
        {"title again", TITLE_KIND_TITLE, 1, "se:decide", -2, 0, ""},
        {"replay", TITLE_KIND_REPLAY, 1, "se:decide", MODE_REPLAY, 0, ""},
        {"theatre", TITLE_KIND_THEATRE, 1, "se:decide", MODE_THEATRE, 0, ""},
        {"home menu", TITLE_KIND_HOME, 1, "se:decide", MODE_HOME, 0, ""},
        {"quit yes", TITLE_KIND_QUIT, 1, "", -1, 1, ""},
    };
    for (const DecideCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Row(2, c.kind, 77);
        g_CfgTitle.music = 3;
        // With a single voice the random pick can only be that one, so voice:40 is certain.
        g_CfgTitle.voiceCount[2] = 1;
        g_CfgTitle.voices[2][0] = 40;
        tf.quitAnswer = c.quitAnswer;
        Enter();
        ToMain();
        PointAt(2);
        // A frame with the pointer on the row and no button comes first, so the row is already the
        // hovered one when the decide arrives.
        Frame();
        fake.pressed = 1u << ACTION_DECIDE;
        Frame();
        // The fake holds the button until it is cleared; left set, it would count as a decide in
        // the following frames too.
        fake.pressed = 0;
        EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_OUT);
        EXPECT_EQ(Title_GetSelected(), 2);
        EXPECT_TRUE(fake.Logged("voice:40"));
        EXPECT_TRUE(fake.Logged("musicfade:15"));
        // Checks both sounds each time: the expected one must be there and the other must not. For
        // the quit entry the expected sound is empty, so neither may be logged.
        for (const char* s : {"se:start", "se:decide"}) EXPECT_EQ(fake.Logged(s), std::string(c.sound) == s) << s;
        EXPECT_EQ(fake.Logged("confirm"), c.kind == TITLE_KIND_QUIT);
        uint32_t quit = 0;
        bool extraSeen = false;
        // Stops on the very frame of the hand-over, because the release checks below read only
        // that frame's log. The limit of 20 leaves room for the 15-frame fade and its lag.
        for (int i = 0; i < 20 && manager.GetMode() == MODE_TITLE && !quit; i++) {
            fake.NewFrame();
            quit = manager.FrameMove();
            // Collected over the frames, since a line logged before the last frame would be gone
            // by the time the loop ends.
            extraSeen = extraSeen || (c.extra[0] && fake.Logged(c.extra));
            if (manager.GetPhase() == TITLE_PHASE_LOAD) break;  // the title entered again
        }
        EXPECT_EQ(quit != 0, c.quit != 0);
        if (c.quit) {
            EXPECT_EQ(manager.GetQuitCode(), 0u);
        }
        if (c.nextMode >= 0) {
            EXPECT_EQ(manager.GetMode(), c.nextMode);
            EXPECT_TRUE(fake.Logged("release:600"));
            EXPECT_TRUE(fake.Logged("release:632"));
            EXPECT_TRUE(fake.Logged("music:release"));
        }
        if (c.nextMode == -2) {  // the title starts again from its init
            EXPECT_EQ(manager.GetMode(), MODE_TITLE);
            EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_LOAD);
        }
        if (c.extra[0]) {
            EXPECT_TRUE(extraSeen);
        }
        if (c.kind == TITLE_KIND_START) {
            EXPECT_EQ(GameVar_Get(GVAR_START_PARAM), 77);
        }
        TearDown();
    }
}

// The question is asked before the title commits to anything, so a "no" must leave no trace: still
// the main phase, no selection, no sound and no music fade.
TEST_F(Title, QuitAnsweredNoLeavesTheTitleAsItWas)
{
    Row(0, TITLE_KIND_QUIT);
    g_CfgTitle.music = 3;
    tf.quitAnswer = 0;
    Enter();
    ToMain();
    PointAt(0);
    Frame();
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    EXPECT_TRUE(fake.Logged("confirm"));
    EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_MAIN);
    EXPECT_EQ(Title_GetSelected(), -1);
    EXPECT_FALSE(fake.Logged("musicfade:15"));
    EXPECT_FALSE(fake.Logged("se:decide"));
}

struct IdleCase {
    const char* name;
    uint32_t flags;
    // Forty frames of 100 units make 4000, which is enough for the demo. Twenty on each of two
    // entries make only 2000 per entry, which is not, so the last case passes only if the change
    // of entry restarts the count.
    std::vector<int32_t> path;  // the hovered entry per frame, -1 empty space; 100 frame units each
    int demo;                   // the idle demo starts
};

TEST_F(Title, IdleDemoAfterAMinuteOfUnchangedHover)
{
    const IdleCase cases[] = {
        {"resting on an entry", CFG_DEMO, std::vector<int32_t>(40, 0), 1},
        {"resting on empty space", CFG_DEMO, std::vector<int32_t>(40, -1), 1},
        {"without CFG_DEMO", 0, std::vector<int32_t>(40, 0), 0},
        {"moving between entries resets it",
         CFG_DEMO,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         0},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Row(0, TITLE_KIND_START);
        Row(1, TITLE_KIND_LOAD);
        g_CfgSystem.flags = c.flags;
        Enter();
        ToMain();
        // Raised only once the main phase is reached, so the load and the fade-in run at the
        // normal pace.
        tf.dt = 100.0f;
        int started = 0;
        for (int32_t at : c.path) {
            if (at < 0) {
                // Above and to the right of both rows, so no entry is hit.
                fake.mouseX = 700;
                fake.mouseY = 20;
            } else {
                PointAt(at);
                fake.mouseX += static_cast<int32_t>(started % 3);  // moving within one row
            }
            Frame();
            if (manager.GetPhase() == TITLE_PHASE_OUT) {
                started = 1;
                break;
            }
        }
        EXPECT_EQ(started, c.demo);
        if (started) {
            // The demo leaves through the same fade as a decide, but with no entry selected; that
            // is what tells the two apart at the hand-over.
            EXPECT_EQ(Title_GetSelected(), -1);
            tf.dt = 1.0f;
            for (int i = 0; i < 20 && manager.GetMode() == MODE_TITLE; i++) Frame();
            EXPECT_TRUE(fake.Logged("startMode:3"));
            EXPECT_EQ(manager.GetMode(), MODE_GAME);
        }
        TearDown();
    }
}

TEST_F(Title, PixelTestDropsTheHoverOnlyOverTransparentPixels)
{
    Row(0, TITLE_KIND_START);
    g_CfgTitle.pixelTest[0] = 1;
    tf.transparent = {{10, 10}};
    Enter();
    ToMain();
    // A current row is set by hand to show that the filter clears it in the button set as well as
    // returning -1.
    g_ButtonSet.SetCurrent(0);
    EXPECT_EQ(Title_FilterHover(110, 110, 0), -1);  // (10, 10) inside the row
    EXPECT_EQ(g_ButtonSet.GetCurrent(), -1);
    EXPECT_EQ(Title_FilterHover(111, 110, 0), 0);  // opaque
    // No row, and a row that is not an entry, come back unchanged whatever the pixel says.
    EXPECT_EQ(Title_FilterHover(110, 110, -1), -1);
    EXPECT_EQ(Title_FilterHover(0, 0, TITLE_ROW_SKIP), TITLE_ROW_SKIP);
    g_CfgTitle.pixelTest[0] = 0;
    EXPECT_EQ(Title_FilterHover(110, 110, 0), 0);
    g_CfgTitle.pixelTest[0] = 1;
    g_CfgTitle.scriptDriven = 1;  // no entry pictures there
    EXPECT_EQ(Title_FilterHover(110, 110, 0), 0);
}

TEST_F(Title, DrawEntriesByStateAndDisabledLook)
{
    struct Case {
        int enabled;
        uint32_t look;
        int hovered;
        // Expected blits after the background. An offset of 0 draws the picture as it is, -255
        // makes it invisible and -192 leaves an opaque pixel at 63 of 255, about a quarter.
        std::vector<std::pair<uint32_t, int32_t>> blits;  // picture and alpha offset
    };
    const Case cases[] = {
        {1, 0, 0, {{601, 0}}},
        {1, 0, 1, {{601, -255}, {602, 0}}},  // the hover key not started: h = 0
        {0, TITLE_LOOK_DIMMED, 0, {{601, -192}}},
        {0, TITLE_LOOK_PLAIN, 0, {{601, 0}}},
        {0, 0, 0, {}},
        {0, 7, 0, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        Row(0, TITLE_KIND_START);
        // Set directly in the block rather than through the flag and kind rules, so only the
        // drawing is under test.
        g_CfgTitle.buttons[0].enabled = c.enabled;
        g_CfgTitle.disabledLook[0] = c.look;
        fake.NewFrame();
        Title_DrawEntries(SURF_BACKBUFFER, c.hovered ? 0 : -1);
        ASSERT_GE(fake.blits.size(), 1u);
        EXPECT_EQ(fake.blits[0].src, static_cast<uint32_t>(TITLE_SURF_BACK));
        EXPECT_EQ(fake.blits[0].op, G2D_OP_COPY);
        std::vector<std::pair<uint32_t, int32_t>> got;
        // Blit 0 is the background, checked above, so the entry pictures start at 1.
        for (size_t i = 1; i < fake.blits.size(); i++) {
            got.push_back({fake.blits[i].src, fake.blits[i].p0});
            EXPECT_EQ(fake.blits[i].op, G2D_OP_ALPHA);
            EXPECT_EQ(fake.blits[i].dx, 100);
            EXPECT_EQ(fake.blits[i].w, 200);
        }
        EXPECT_EQ(got, c.blits) << "enabled " << c.enabled << " look " << c.look;
        TearDown();
    }
}

// Row sets the entry's flag in each case, so the result depends on the kind and the title's
// variant alone. TITLE_KIND_EXTRA is accepted only by the script-driven title, and MODE_DLG is
// refused although it is a real mode.
TEST_F(Title, HostileKindsAreNeverEnabled)
{
    struct Case {
        int32_t kind;
        int scriptDriven;
        int enabled;
    };
    const Case cases[] = {
        {TITLE_KIND_BOOT, 0, 0},
        {TITLE_KIND_BOOT, 1, 0},
        {TITLE_KIND_THEATRE, 0, 1},
        {TITLE_KIND_HOME, 1, 1},
        {MODE_DLG, 1, 0},
        {-3, 0, 0},
        {1000, 1, 0},
        {INT32_MIN, 0, 0},
        {TITLE_KIND_EXTRA, 0, 0},
        {TITLE_KIND_EXTRA, 1, 1},
        {TITLE_KIND_QUIT, 0, 1},
        {TITLE_KIND_REPLAY, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        g_CfgTitle.scriptDriven = static_cast<uint32_t>(c.scriptDriven);
        Row(3, c.kind);
        // The button set needs its rows before Title_EnableEntries can switch them on or off.
        g_ButtonSet.SetEntries(g_CfgTitle.buttons, TITLE_ROW_COUNT);
        Title_EnableEntries();
        EXPECT_EQ(g_ButtonSet.IsEnabled(3), c.enabled) << "kind " << c.kind << " script " << c.scriptDriven;
        TearDown();
    }
    // Chosen all the same, a refused kind brings the title back instead of the boot mode.
    Title_Init(&manager, MODE_TITLE);
    Title_GotoMode(TITLE_KIND_BOOT, 0);
    EXPECT_EQ(manager.GetNext(), MODE_TITLE);
}

TEST_F(Title, ParserClampsVoiceCountsToTheirArrays)
{
    // A config entry as the parser expects it: a head, left zero here, followed by the raw block.
    std::vector<uint8_t> entry(CONFIG_ENTRY_HEAD + sizeof(TITLE_CONFIG), 0);
    TITLE_CONFIG block = {};
    block.callVoiceCount = 9;
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++)
        block.voiceCount[i] = i % 2 ? 0xFFFFFFFFu : static_cast<uint32_t>(i);
    block.kind[0] = 123;
    std::memcpy(entry.data() + CONFIG_ENTRY_HEAD, &block, sizeof block);
    System_LinkModules();  // the start-up hands the parsers their blocks
    ASSERT_EQ(Title_LoadConfig(entry.data(), static_cast<uint32_t>(entry.size())), 0);
    EXPECT_EQ(g_CfgTitle.callVoiceCount, 8u);
    // Odd entries carry the largest 32-bit count and must come out as 8. Even ones carry their own
    // index: 6 stays 6, 10 becomes 8.
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++)
        EXPECT_EQ(g_CfgTitle.voiceCount[i], i % 2 ? 8u : static_cast<uint32_t>(i > 8 ? 8 : i)) << i;
    // The parser passes kinds through unchecked; refusing unknown ones is left to the enabling
    // step.
    EXPECT_EQ(g_CfgTitle.kind[0], 123);

    // A count the parser never saw (the block changed afterwards) still picks inside the array.
    g_CfgTitle.callVoiceCount = 0x7FFFFFFF;
    for (int32_t v = 0; v < TITLE_VOICE_MAX; v++) g_CfgTitle.callVoices[v] = 50 + v;
    g_CfgTitle.voiceCount[1] = 0;  // the neighbour array must not be read
    tf.randomValue = 32767;
    Row(0, TITLE_KIND_START);
    Enter();
    ToMain();
    EXPECT_TRUE(fake.Logged("voice:57"));  // 32767 mod 8 = 7
}

// The script-driven title: states written by the script per run, input by frame.
TEST_F(Title, ScriptDrivenProtocolFromIntroToHandOver)
{
    g_CfgTitle.scriptDriven = 1;
    g_CfgTitle.music = 9;
    Row(0, TITLE_KIND_START, 12);
    Row(1, TITLE_KIND_EXTRA);
    Row(2, TITLE_KIND_ALBUM);
    Row(3, TITLE_KIND_MUSIC);
    SysFlag_Set(SFLAG_TITLE_ENTRY + 3, 0);  // the music room is not unlocked
    // The title reads the script label to jump to from this variable when the player skips the
    // intro.
    GameVar_Set(GVAR_MODE_ARG1, 321);
    manager.ChangeNow(MODE_TITLE);
    EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_SCRIPT);
    EXPECT_TRUE(fake.Logged("releaseGame"));
    EXPECT_TRUE(fake.Logged("music:9"));
    EXPECT_TRUE(fake.Logged("run:0:4"));
    EXPECT_EQ(fake.started, 0);
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_START);
    EXPECT_EQ(g_ButtonSet.IsEnabled(TITLE_ROW_SKIP), 1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 0);

    // One value per script run, so the entries are asked for in the fourth frame. After that the
    // list is used up and the test plays the script's part through GameVar_Set.
    tf.stateByFrame = {TITLE_STATE_IN, -1, -1, TITLE_STATE_MAIN_REQ};
    fake.mouseX = 700;
    fake.mouseY = 550;  // only the skip row is here
    Frame();
    EXPECT_TRUE(fake.Logged("script"));
    EXPECT_TRUE(fake.Logged("frameMove"));
    EXPECT_TRUE(fake.Logged("scriptDraw"));
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();  // state 1: the decide on the skip row jumps the script
    EXPECT_TRUE(fake.Logged("jump:321"));
    fake.pressed = 0;
    Frame();
    Frame();  // the script asks for the entries
    // The title answers the request in the same frame by moving the variable from MAIN_REQ to
    // MAIN, swapping the skip row for the unlocked entries.
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_MAIN);
    EXPECT_EQ(g_ButtonSet.IsEnabled(TITLE_ROW_SKIP), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(1), 1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(2), 0);  // extras start closed
    EXPECT_TRUE(fake.Logged("layer:10:1"));  // entry 0 not hovered: normal look shown
    EXPECT_TRUE(fake.Logged("layer:11:0"));

    PointAt(0);
    Frame();
    EXPECT_TRUE(fake.Logged("layer:10:0"));
    EXPECT_TRUE(fake.Logged("layer:11:1"));
    EXPECT_TRUE(fake.Logged("se:cursor"));

    // The extra toggle opens the unlocked extra entries and closes them again.
    PointAt(1);
    Frame();
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_EXTRA_OPEN);
    EXPECT_EQ(g_ButtonSet.IsEnabled(2), 1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(3), 0);  // its flag is clear
    EXPECT_EQ(Title_GetExtraOpen(), 1);
    // The decide button is still held down, so with the state back at MAIN the next frame counts
    // as a second decide on the toggle and closes the extras.
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_MAIN);  // the script's answer
    Frame();
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_EXTRA_CLOSE);
    EXPECT_EQ(g_ButtonSet.IsEnabled(2), 0);
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_MAIN);
    fake.pressed = 0;
    Frame();

    // New game: every row off, the music fades, the script plays its exit with the kind.
    PointAt(0);
    Frame();
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    fake.pressed = 0;
    EXPECT_TRUE(fake.Logged("se:start"));
    EXPECT_TRUE(fake.Logged("musicfade:15"));
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_OUT);
    // The script gets the chosen kind in this variable so that it can play the matching exit.
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG2), TITLE_KIND_START);
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 0);
    // The choice alone does not change the mode; the title waits until the script reports its end.
    EXPECT_EQ(manager.GetMode(), MODE_TITLE);

    tf.scriptEnds = 1;
    Frame();
    EXPECT_TRUE(fake.Logged("unload"));
    // The entry's parameter from Row, stored at the hand-over for the game to read.
    EXPECT_EQ(GameVar_Get(GVAR_START_PARAM), 12);
    EXPECT_EQ(manager.GetMode(), MODE_GAME);
}

TEST_F(Title, ScriptIdleDemoOnlyWhileTheEntriesAreUsable)
{
    g_CfgTitle.scriptDriven = 1;
    g_CfgSystem.flags = CFG_DEMO;
    Row(0, TITLE_KIND_START);
    manager.ChangeNow(MODE_TITLE);
    tf.dt = 100.0f;
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_IN);
    // This is 4000 units, as long as the rest that starts the demo in the built-in title, so the
    // intro state must be what holds it back.
    for (int i = 0; i < 40; i++) Frame();  // a long intro: no idle demo
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_IN);
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_MAIN_REQ);
    for (int i = 0; i < 40 && GameVar_Get(GVAR_MODE_ARG0) != TITLE_STATE_OUT; i++) Frame();
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), TITLE_STATE_OUT);
    EXPECT_EQ(Title_GetSelected(), -1);
    tf.scriptEnds = 1;
    Frame();
    EXPECT_TRUE(fake.Logged("startMode:3"));
    EXPECT_EQ(manager.GetMode(), MODE_GAME);
}

TEST_F(Title, ChosenEntryIsForgottenOnTheNextVisit)
{
    // First visit: entry 0 (options) is chosen and the title is left.
    g_CfgTitle.scriptDriven = 1;
    Row(0, TITLE_KIND_OPTION);
    manager.ChangeNow(MODE_TITLE);
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_MAIN_REQ);
    PointAt(0);
    Frame();
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    fake.pressed = 0;
    EXPECT_EQ(Title_GetSelected(), 0);
    tf.scriptEnds = 1;
    Frame();
    EXPECT_EQ(manager.GetMode(), MODE_OPTION);
    // Second visit: the script ends before any choice; the hand-over is the idle demo's,
    // not the options chosen last time.
    tf.scriptEnds = 0;
    // Init has to clear the selection. If it kept entry 0, the script's end would lead to the
    // options again.
    manager.ChangeNow(MODE_TITLE);
    EXPECT_EQ(Title_GetSelected(), -1);
    tf.scriptEnds = 1;
    fake.log.clear();
    Frame();
    EXPECT_TRUE(fake.Logged("startMode:3"));
    EXPECT_EQ(manager.GetMode(), MODE_GAME);
}

TEST_F(Title, FailedLoadQuitsWithCodeOneAndInactiveWindowIgnoresInput)
{
    Row(0, TITLE_KIND_START);
    fake.jobResults = {JOB_FAILED};
    manager.ChangeNow(MODE_TITLE);
    // FrameMove is called directly because its return value carries the quit request. Code 1 marks
    // the failed load, while the quit entry ends with code 0.
    EXPECT_NE(manager.FrameMove(), 0u);
    EXPECT_EQ(manager.GetQuitCode(), 1u);

    // The second half starts over on the same fixture: fresh fakes, a good load and the title
    // entered again.
    SetUp();
    Row(0, TITLE_KIND_START);
    Enter();
    ToMain();
    fake.active = 0;
    PointAt(0);
    fake.pressed = 1u << ACTION_DECIDE;
    // Two frames, as in the tests where a decide works: one would take the hover and the next the
    // decide, if input were read.
    Frame();
    Frame();
    EXPECT_EQ(manager.GetPhase(), TITLE_PHASE_MAIN);
    EXPECT_FALSE(fake.Logged("se:start"));
    EXPECT_FALSE(fake.Logged("se:cursor"));
}

}  // namespace
