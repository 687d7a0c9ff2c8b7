// The replay screen over frames: the page's phases, locking from the system flags, paging and
// tabs, the character selection, the hand-over of a scene through REPLAY_STATE and the return
// to the same page; the completion display, the exit-help texts and the bounds of hostile
// blocks.
#include <gtest/gtest.h>

#include <string>

#include "core/util/thread.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/gallery.h"
#include "screens/helpbar.h"
#include "screens/replay.h"
#include "tests/screens/gallery_fixture.h"

namespace {

enum : uint32_t {
    S_THUMB = 600,
    S_LOCKED = 614,
    S_DIGITS = 615,
    S_PERCENT = 616,
    S_CHAR = 617,
    S_PAGE = 649,
};
const int32_t kFlag = 1536;

REPLAY_CONFIG Block(uint32_t charMode, std::initializer_list<uint32_t> counts, uint32_t perPage)
{
    REPLAY_CONFIG c = {};
    c.charMode = charMode;
    Gallery_LayRows(c.buttons, REPLAY_ROW_COUNT);
    c.thumbBase = 400;
    c.backBase = 0xFFFFFFFFu;
    c.perPage = perPage;
    int i = 0;
    for (uint32_t n : counts) c.sceneCount[i++] = n;
    for (uint32_t k = 0; k < REPLAY_MAX_SCENES; k++) c.scriptEntry[k] = 100 + k;
    c.help = 1;
    c.music = 7;
    return c;
}

class ReplayTest : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        Register(MODE_REPLAY, Replay_Init, Replay_Main, Replay_Uninit);
        g_Replay = {MODE_TITLE, 0, 0, 0, 0};
        Replay_SetState(-1, -1, -1);
    }
    void Use(const REPLAY_CONFIG& c)
    {
        ASSERT_EQ(Gallery_Parse(Replay_LoadConfig, c), 0);
        rows = g_CfgReplay.buttons;
    }
    // Enters from `from` with every job done at its first poll, up to the page itself.
    void EnterPage(int32_t from)
    {
        fake.jobResults.insert(fake.jobResults.end(), {JOB_OK, JOB_OK});
        Enter(from, MODE_REPLAY);
        ASSERT_LT(RunTo(REPLAY_PHASE_PAGE), 60);
    }
    // The sources drawn at the thumbnail slots, in slot order.
    std::vector<uint32_t> SlotDraws() const
    {
        std::vector<uint32_t> v;
        for (const FakeBlit& b : fake.blits)
            if (b.src == S_LOCKED || (b.src >= S_THUMB && b.src < S_THUMB + 12)) v.push_back(b.src);
        return v;
    }
};

TEST_F(ReplayTest, PageLocksByFlagsPagesAndHandsASceneToTheGame)
{
    // Two characters of 6 and 2 scenes, 4 a page; scenes 1, 3 and 5 unlocked.
    Use(Block(0, {6, 2}, 4));
    Gallery_SetFlags({kFlag + 1, kFlag + 3, kFlag + 5});
    fake.jobResults = {JOB_OK, JOB_BUSY, JOB_OK};
    Enter(MODE_TITLE, MODE_REPLAY);
    EXPECT_EQ(g_ReplayState.scene, -1);

    // Loaded: the page fades in with its music, without thumbnails; then they load.
    Frame();
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_PAGE_IN);
    EXPECT_TRUE(fake.Logged("music:7"));
    EXPECT_TRUE(SlotDraws().empty());
    EXPECT_EQ(RunTo(REPLAY_PHASE_THUMBS), 15);
    EXPECT_TRUE(fake.Logged("loading:begin"));
    Frame();  // busy: the page without thumbnails, and the indicator
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_THUMBS);
    EXPECT_TRUE(SlotDraws().empty());
    EXPECT_TRUE(fake.Logged("loading:draw"));
    EXPECT_TRUE(Enabled().empty());
    Frame();
    ASSERT_EQ(manager.GetPhase(), REPLAY_PHASE_PAGE);

    // The other character's tab, the other page, the unlocked slots and back.
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{2, 18, 26, 28, 41}));
    EXPECT_EQ(SlotDraws(), (std::vector<uint32_t>{S_LOCKED, 601, S_LOCKED, 603}));
    EXPECT_EQ(BlitOf(S_CHAR)->p0, -96);                // the current tab, dimmed
    EXPECT_EQ(BlitOf(S_PAGE)->p0, -96);                // the current page, dimmed
    EXPECT_EQ(BlitOf(S_LOCKED)->p0, -255 + 255 / 15);  // the thumbnail fade's first frame

    // A locked slot does not react; the second page holds scenes 4 and 5.
    Hover(25);
    Press(ACTION_DECIDE);
    Frame();
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_PAGE);
    EXPECT_FALSE(fake.Logged("se:decide"));
    Hover(18);
    Press(ACTION_DECIDE);
    fake.jobResults.push_back(JOB_OK);
    Frame();
    EXPECT_TRUE(fake.Logged("se:select"));
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_THUMBS);
    Frame();
    EXPECT_EQ(g_Replay.page, 1);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{2, 17, 26, 41}));
    EXPECT_EQ(SlotDraws(), (std::vector<uint32_t>{S_LOCKED, 601}));

    // Scene 5 chosen: the state names it, the music fades, the game comes next.
    Hover(26);
    Press(ACTION_DECIDE);
    Frame();
    EXPECT_TRUE(fake.Logged("se:decide"));
    EXPECT_TRUE(fake.Logged("musicfade:15"));
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_PAGE_OUT);
    EXPECT_EQ(g_ReplayState.scene, 5);
    EXPECT_EQ(g_ReplayState.entry, 105);
    EXPECT_EQ(g_ReplayState.returnMode, MODE_REPLAY);
    EXPECT_EQ(GameVar_Get(GVAR_REPLAY_SCENE), 5);
    int32_t scene = 0, entry = 0, back = 0;
    Replay_GetStateWords(&scene, &entry, &back);
    EXPECT_EQ(back, MODE_REPLAY);
    EXPECT_EQ(RunToMode(MODE_GAME), 15);
    EXPECT_TRUE(fake.Logged("release:673"));
    EXPECT_TRUE(fake.Logged("music:release"));

    // Back from the game: the same character and page, the state cleared.
    EnterPage(MODE_GAME);
    EXPECT_EQ(g_ReplayState.scene, -1);
    EXPECT_EQ(GameVar_Get(GVAR_REPLAY_SCENE), -1);
    Replay_GetStateWords(&scene, &entry, &back);
    EXPECT_EQ(back, -1);
    EXPECT_EQ(g_Replay.current, 0);
    EXPECT_EQ(g_Replay.page, 1);

    // Cancel leaves to the mode remembered before the scene: the title.
    Press(ACTION_CANCEL);
    Frame();
    EXPECT_TRUE(fake.Logged("se:cancel"));
    EXPECT_EQ(RunToMode(MODE_TITLE), 15);
}

TEST_F(ReplayTest, CharacterSelectionComesFirstExceptFromAReplayedScene)
{
    Use(Block(1, {3, 3}, 3));
    Gallery_SetFlags({kFlag + 4});

    // From the home menu: selection with the two characters and its back button; cancel
    // returns home.
    fake.jobResults = {JOB_OK};
    Enter(MODE_HOME, MODE_REPLAY);
    Frame();
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_SELECT_IN);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{1, 2, 40}));
    RunTo(REPLAY_PHASE_SELECT);
    Press(ACTION_CANCEL);
    Frame();
    EXPECT_EQ(g_Replay.current, -1);
    EXPECT_EQ(RunToMode(MODE_HOME), 15);

    // The second character chosen: its page with the arrows and no tabs.
    fake.jobResults.insert(fake.jobResults.end(), {JOB_OK, JOB_OK, JOB_OK, JOB_OK});
    Enter(MODE_HOME, MODE_REPLAY);
    RunTo(REPLAY_PHASE_SELECT);
    Hover(2);
    Press(ACTION_DECIDE);
    Frame();
    EXPECT_TRUE(fake.Logged("se:decide"));
    EXPECT_EQ(g_Replay.current, 1);
    RunTo(REPLAY_PHASE_PAGE);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{26, 38, 39, 41}));
    EXPECT_FALSE(Blitted(S_CHAR));

    // The arrows wrap round: next from the last is the first, previous from the first the last.
    const struct {
        int32_t row, expect;
    } arrows[] = {{39, 0}, {38, 1}, {38, 0}, {38, 1}};
    for (const auto& a : arrows) {
        Hover(a.row);
        Press(ACTION_DECIDE);
        fake.jobResults.push_back(JOB_OK);
        Frame();
        EXPECT_EQ(g_Replay.current, a.expect) << a.row;
        EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_THUMBS);
        Frame();
    }

    // Back from the page returns to the selection, not to the home menu.
    Hover(41);
    Press(ACTION_DECIDE);
    Frame();
    RunTo(REPLAY_PHASE_SELECT_IN, 16);
    EXPECT_EQ(manager.GetMode(), MODE_REPLAY);
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{1, 2, 40}));

    // Coming back from a replayed scene skips the selection.
    Replay_SetState(4, 104, MODE_REPLAY);
    fake.jobResults.push_back(JOB_OK);
    Enter(MODE_GAME, MODE_REPLAY);
    Frame();
    EXPECT_EQ(manager.GetPhase(), REPLAY_PHASE_PAGE_IN);
}

TEST_F(ReplayTest, PageVoiceNeverIndexesPastTheVoiceTable)
{
    // One voice for two characters: the second character has none.
    REPLAY_CONFIG c = Block(1, {1, 1}, 1);
    c.voiceCount = 1;
    c.voices[0] = 33;
    Use(c);
    const struct {
        int32_t row;
        bool voiced;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& t : cases) {
        fake.jobResults.insert(fake.jobResults.end(), {JOB_OK, JOB_OK});
        Enter(MODE_TITLE, MODE_REPLAY);
        RunTo(REPLAY_PHASE_SELECT);
        Hover(t.row);
        Press(ACTION_DECIDE);
        Frame();
        bool voiced = false;
        while (manager.GetPhase() != REPLAY_PHASE_PAGE) {
            Frame();
            voiced = voiced || fake.Logged("voice:33");
        }
        EXPECT_EQ(voiced, t.voiced) << t.row;
    }
}

TEST_F(ReplayTest, PagesAndSlotsOfACharacter)
{
    const struct {
        std::vector<uint32_t> counts;
        uint32_t perPage;
        int32_t current, page;
        int32_t pages;
        std::vector<int32_t> slots;  // scene of slots 0, 1, ...
    } cases[] = {
        {{5}, 4, 0, 1, 2, {4, -1, -1, -1}},
        {{3, 7}, 3, 1, 2, 3, {9, -1, -1}},
        {{12}, 12, 0, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{100}, 1, 0, 7, 8, {7, -1}},     // 100 pages: the 8 page buttons reach the first 8
        {{2, 2}, 2, -1, 0, 0, {-1, -1}},  // no character chosen
    };
    for (const auto& t : cases) {
        REPLAY_CONFIG c = Block(0, {}, t.perPage);
        for (size_t i = 0; i < t.counts.size(); i++) c.sceneCount[i] = t.counts[i];
        Use(c);
        g_Replay.current = t.current;
        g_Replay.page = t.page;
        const uint32_t scenes = t.current >= 0 ? t.counts[static_cast<size_t>(t.current)] : 0;
        EXPECT_EQ(Gallery_PageCount(scenes, t.perPage, REPLAY_MAX_PAGES), t.pages);
        for (size_t s = 0; s < t.slots.size(); s++)
            EXPECT_EQ(Replay_SceneOfSlot(static_cast<int32_t>(s)), t.slots[s]) << "slot " << s;
        EXPECT_EQ(Replay_SceneOfSlot(static_cast<int32_t>(t.perPage)), -1);
    }
}

TEST_F(ReplayTest, CompletionDisplayDigits)
{
    fake.surfW[S_DIGITS] = 20;
    fake.surfH[S_DIGITS] = 300;  // cells of 30 rows
    fake.surfW[S_PERCENT] = 16;
    fake.surfH[S_PERCENT] = 21;  // (30 - 21) / 2 rounds down to 4
    const struct {
        uint32_t total;
        int32_t seen;
        std::vector<std::pair<int32_t, int32_t>> digits;  // x offset, digit
        int32_t signX;
    } cases[] = {
        {10, 0, {{20, 0}}, 40},        {20, 1, {{20, 5}}, 40},
        {7, 5, {{0, 7}, {20, 1}}, 40}, {10, 10, {{0, 1}, {20, 0}, {40, 0}}, 60},
        {0, 0, {{20, 0}}, 40},
    };
    for (const auto& t : cases) {
        Gallery_SetFlagRange(kFlag, t.seen);
        fake.NewFrame();
        Gallery_DrawCompletion(0, 100, 50, Gallery_Percent(kFlag, t.total), S_DIGITS, S_PERCENT);
        std::vector<std::pair<int32_t, int32_t>> drawn;
        const FakeBlit* sign = nullptr;
        for (const FakeBlit& b : fake.blits) {
            if (b.src == S_DIGITS) {
                drawn.push_back({b.dx - 100, b.sy / 30});
                EXPECT_EQ(b.h, 30);
                EXPECT_EQ(b.dy, 50);
            }
            if (b.src == S_PERCENT) sign = &b;
        }
        EXPECT_EQ(drawn, t.digits) << t.total << " " << t.seen;
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->dx, 100 + t.signX);
        EXPECT_EQ(sign->dy, 54);
    }
}

TEST_F(ReplayTest, ExitHelpByTheReplayedEntry)
{
    REPLAY_CONFIG c = Block(0, {1}, 1);
    c.rangeCount = 2;
    c.ranges[0] = {10, 20};
    c.ranges[1] = {15, 30};
    std::strcpy(c.exitHelp[0][0], "A0");
    std::strcpy(c.exitHelp[0][1], "A1");
    std::strcpy(c.exitHelp[1][0], "B0");
    std::strcpy(c.exitHelp[1][1], "B1");
    Use(c);
    const struct {
        int32_t entry, which;
        const char* text;
    } cases[] = {
        {12, 0, "A0"},
        {20, 1, "A1"},
        {15, 0, "A0"},
        {25, 1, "B1"},
        {10, 0, "A0"},
        {31, 0, "シーン鑑賞を終了する"},
        {9, 1, "シーン鑑賞に戻る"},
        {12, 2, nullptr},
    };
    for (const auto& t : cases) {
        Replay_SetState(0, t.entry, MODE_REPLAY);
        HelpBar_SetPos(0, 0);
        fake.NewFrame();
        Replay_ShowExitHelp(6, t.which);
        if (!t.text) {
            EXPECT_EQ(g_HelpBar.shownId, -1);
            continue;
        }
        EXPECT_EQ(g_HelpBar.shownId, 6);
        ASSERT_FALSE(fake.log.empty());
        const std::string& last = fake.log.back();
        EXPECT_EQ(last.substr(last.rfind(':') + 1), t.text) << t.entry << " " << t.which;
    }
}

TEST_F(ReplayTest, HostileBlocksAreBoundedAtLoad)
{
    const struct {
        const char* what;
        void (*edit)(REPLAY_CONFIG&);
        int result;
        void (*check)(const REPLAY_CONFIG&);
    } cases[] = {
        {"no thumbnails a page", [](REPLAY_CONFIG& c) { c.perPage = 0; }, 0,
         [](const REPLAY_CONFIG& c) { EXPECT_EQ(c.perPage, 1u); }},
        {"too many a page", [](REPLAY_CONFIG& c) { c.perPage = 0xFFFFFFFFu; }, 0,
         [](const REPLAY_CONFIG& c) { EXPECT_EQ(c.perPage, 12u); }},
        {"counts past the flags",
         [](REPLAY_CONFIG& c) {
             c.sceneCount[0] = 0xFFFFFFFFu;
             c.sceneCount[1] = 5;
         },
         0,
         [](const REPLAY_CONFIG& c) {
             EXPECT_EQ(c.sceneCount[0], 512u);
             EXPECT_EQ(c.sceneCount[1], 0u);
         }},
        {"sum past the flags",
         [](REPLAY_CONFIG& c) {
             c.sceneCount[0] = 300;
             c.sceneCount[1] = 300;
             c.sceneCount[2] = 300;
         },
         0,
         [](const REPLAY_CONFIG& c) {
             EXPECT_EQ(c.sceneCount[1], 212u);
             EXPECT_EQ(c.sceneCount[2], 0u);
         }},
        {"ranges", [](REPLAY_CONFIG& c) { c.rangeCount = 0x80000000u; }, 0,
         [](const REPLAY_CONFIG& c) { EXPECT_EQ(c.rangeCount, 8u); }},
        {"voices", [](REPLAY_CONFIG& c) { c.voiceCount = 9; }, 0,
         [](const REPLAY_CONFIG& c) { EXPECT_EQ(c.voiceCount, 8u); }},
        {"unterminated exit help",
         [](REPLAY_CONFIG& c) {
             c.rangeCount = 1;
             std::memset(c.exitHelp[0][1], 'x', REPLAY_TEXT_BYTES);
         },
         1, nullptr},
        {"unterminated text past the ranges",
         [](REPLAY_CONFIG& c) {
             c.rangeCount = 1;
             std::memset(c.exitHelp[1][0], 'x', REPLAY_TEXT_BYTES);
         },
         0, nullptr},
    };
    for (const auto& t : cases) {
        REPLAY_CONFIG c = Block(0, {}, 4);
        t.edit(c);
        EXPECT_EQ(Gallery_Parse(Replay_LoadConfig, c), t.result) << t.what;
        if (t.check) t.check(g_CfgReplay);
    }

    // Every slot of the largest bounded block stays inside the replay flags.
    REPLAY_CONFIG c = Block(0, {0xFFFFFFFFu, 0xFFFFFFFFu}, 12);
    Use(c);
    Gallery_SetFlagRange(kFlag, 512);
    g_Replay.current = 0;
    g_Replay.page = 7;
    for (int32_t s = 0; s < 12; s++) EXPECT_LT(kFlag + Replay_SceneOfSlot(s), 2048);
}

}  // namespace
