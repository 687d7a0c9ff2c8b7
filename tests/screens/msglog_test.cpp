// The message log pushed over an opener: its opening and closing slide, its pages read back from
// the scripts through task slot 63 and laid out with a fixed cell width, paging by keys, wheel,
// arrows and knob drag as tables over frames, voice replay, and its recovery from entries whose
// script is missing or whose offset lies past the strings, also while 64 tasks run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/dat.h"
#include "platform/input.h"
#include "savedata/gamedata.h"
#include "screens/msglog.h"
#include "script/backlog.h"
#include "script/script.h"
#include "tests/screens/skeleton_fakes.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/script_asm.h"

namespace {

// Texts of the two scripts of the test archive; a line is 24 pixels high with a cell of 16.
const char* const kTexts0[] = {"one@P", "two@P", "three@P", "L1@LL2@LL3@P", "kept@K@P", "name @Vs00 end@P"};
const char* const kTexts1[] = {"other@P"};
enum { TEXT_ONE = 0, TEXT_TWO, TEXT_THREE, TEXT_TALL, TEXT_KEEP, TEXT_VAR };

struct FakeLog {
    int leftPressed = 0, leftHeld = 0, voiceChannel = 1, messageShown = 0;
    std::vector<std::string> calls;  // strips, repeats, voices
    int scenes = 0;
};
FakeLog* g_Log = nullptr;

std::vector<uint8_t> Script(const char* const* texts, size_t n)
{
    std::string source;
    for (size_t i = 0; i < n; i++) source += std::string("trace \"") + texts[i] + "\"\n";
    source += "ret\n";
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Sasm_Assemble(source, &bytes, &error)) << error;
    return bytes;
}

// The offset of text in the string area of an assembled script.
uint32_t OffsetOf(const std::vector<uint8_t>& script, const char* text)
{
    uint32_t codeLength = 0;
    if (script.size() < 32) return 0;
    std::memcpy(&codeLength, &script[8], 4);
    const size_t strings = 32 + codeLength;
    const std::string area(script.begin() + static_cast<long>(strings), script.end());
    const size_t at = area.find(std::string(text) + '\0');
    EXPECT_NE(at, std::string::npos) << text;
    return static_cast<uint32_t>(at);
}

int Nothing(CMODE_MANAGER*, int32_t) { return 0; }

class MsgLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.Install();
        fake.screenW = 640;
        fake.screenH = 480;
        for (uint32_t id = 56; id <= 69; id++) fake.surfW[id] = fake.surfH[id] = 16;
        g_Log = &log;
        MSGLOG_SERVICES& s = g_MsgLogServices;
        s.leftPressed = [] { return g_Log->leftPressed; };
        s.leftHeld = [] { return g_Log->leftHeld; };
        s.setScrollRepeat = [] { g_Log->calls.push_back("repeat:scroll"); };
        s.defaultRepeat = [] { g_Log->calls.push_back("repeat:default"); };
        s.cellWidth = [] { return 16; };
        s.openText = []() -> void* { return nullptr; };
        s.closeText = [](void*) {};
        s.drawStrip = [](uint32_t surface, void*, const char* text, uint32_t, uint8_t r, uint8_t, uint8_t, int32_t) {
            g_Log->calls.push_back("strip:" + std::to_string(surface) + ":" + std::to_string(r) + ":" + text);
        };
        s.setClip = [](int32_t, int32_t, int32_t, int32_t) {};
        s.drawScene = [] { g_Log->scenes++; };
        s.playVoice = [](int32_t id, int32_t c) {
            g_Log->calls.push_back("voice:" + std::to_string(id) + ":" + std::to_string(c));
        };
        s.releaseVoice = [] { g_Log->calls.push_back("voice:release"); };
        s.hasVoiceChannel = [] { return g_Log->voiceChannel; };
        s.messageShown = [] { return g_Log->messageShown; };

        scripts[0] = Script(kTexts0, sizeof kTexts0 / sizeof kTexts0[0]);
        scripts[1] = Script(kTexts1, 1);
        CDAT_WRITER w;
        w.Add(scripts[0], DAT_STORE_RAW);
        w.Add(scripts[1], DAT_STORE_RAW);
        ASSERT_TRUE(w.WriteTo("msglog_script.dat"));
        ASSERT_EQ(dat.Open(".\\msglog_script.dat"), 0);
        ASSERT_EQ(dat.LoadRange(0, dat.GetCount()), 0);
        vm.SetArchive(&dat);
        savedScript = g_Script;
        g_Script = &vm;
        savedGame = g_CfgGame;
        g_CfgGame.msgLogColor[0] = 200;

        GameData_Clear();
        Backlog_Clear();
        g_ButtonSet.SetOffset(0, 0);
        g_ButtonSet.SetScale(1.0f, 1.0f);
        manager.Register(MODE_GAME, Nothing, Nothing, Nothing);
        manager.Register(MODE_MSGLOG, MsgLog_Init, MsgLog_Main, MsgLog_Uninit);
        manager.ChangeNow(MODE_GAME);
        g_ModeManager = &manager;
        MsgLog_SetJustClosed(0);
    }
    void TearDown() override
    {
        while (manager.GetStackDepth() > 0) manager.Pop();
        g_ModeManager = nullptr;
        g_Script = savedScript;
        g_CfgGame = savedGame;
        MsgLog_ResetServices();
        Screen_ResetServices();
        g_Log = nullptr;
    }

    void Add(int32_t script, int32_t text, int16_t voice = -1, int16_t chara = -1, uint32_t offset = ~0u)
    {
        const char* t = script == 0 ? kTexts0[text] : kTexts1[text];
        if (offset == ~0u) offset = OffsetOf(scripts[script == 0 ? 0 : 1], t);
        Backlog_Add(static_cast<uint16_t>(script), offset, voice == -1 ? -1 : 3, voice, chara);
    }

    void Frame(uint32_t pressed = 0, uint32_t triggered = 0)
    {
        fake.NewFrame();
        log.calls.clear();
        fake.pressed = pressed;
        fake.triggered = triggered;
        manager.FrameMove();
        fake.pressed = fake.triggered = 0;
    }
    // Opens the log and runs its 12-frame slide; the frames it took.
    int OpenToMain()
    {
        MsgLog_Open();
        int frames = 0;
        while (manager.GetMode() == MODE_MSGLOG && manager.GetPhase() == MSGLOG_PHASE_OPEN && frames < 40) {
            Frame();
            frames++;
        }
        return frames;
    }
    const FakeBlit* BlitOf(uint32_t src) const
    {
        for (const FakeBlit& b : fake.blits)
            if (b.src == src) return &b;
        return nullptr;
    }
    void PointAt(int32_t row)
    {
        int32_t x = 0, y = 0, w = 0, h = 0;
        g_ButtonSet.GetRect(row, &x, &y, &w, &h);
        fake.mouseX = x + w / 2;
        fake.mouseY = y + h / 2;
    }

    FakeScreen fake;
    FakeLog log;
    CDAT dat;
    CSCRIPT vm{".\\"};
    CSCRIPT* savedScript = nullptr;
    GAME_CONFIG savedGame;
    std::vector<uint8_t> scripts[2];
    CMODE_MANAGER manager{MODE_SLOTS};
};

TEST_F(MsgLog, OpensOnlyWithSomethingToList)
{
    const struct {
        int entries, messageShown, opens;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {2, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " shown " + std::to_string(c.messageShown));
        Backlog_Clear();
        for (int i = 0; i < c.entries; i++) Add(0, TEXT_ONE);
        log.messageShown = c.messageShown;
        fake.NewFrame();
        MsgLog_Open();
        EXPECT_EQ(manager.GetMode(), c.opens ? MODE_MSGLOG : MODE_GAME);
        EXPECT_EQ(fake.Logged("se:select"), c.opens != 0);
        // The text still on the game screen is not listed.
        if (c.opens) {
            EXPECT_EQ(MsgLog_GetView().count, c.entries - c.messageShown);
        }
        while (manager.GetStackDepth() > 0) manager.Pop();
    }
}

TEST_F(MsgLog, PushedByTheScriptsModeCallItCountsItsEntriesItself)
{
    Add(0, TEXT_ONE);
    Add(0, TEXT_TWO);
    Add(0, TEXT_THREE);
    log.messageShown = 1;
    ASSERT_EQ(manager.Push(MODE_MSGLOG), 0);  // as the mode-call command does
    const MSGLOG_VIEW v = MsgLog_GetView();
    EXPECT_EQ(v.count, 2);
    EXPECT_EQ(v.built, 2);
    EXPECT_EQ(v.heights[1], 24);
}

TEST_F(MsgLog, ShortLogSlidesOpenWithoutScrollbarAndPageDownCloses)
{
    Add(0, TEXT_ONE);
    Add(0, TEXT_TWO);
    Add(0, TEXT_THREE);
    EXPECT_EQ(OpenToMain(), 13);  // 12 frames of slide, the end reported on the next
    EXPECT_EQ(MsgLog_GetJustClosed(), 1);
    const MSGLOG_VIEW v = MsgLog_GetView();
    EXPECT_EQ(v.scrollbar, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.built, 3);
    EXPECT_EQ(v.heights[0], 24);
    Frame();
    // Open: panel at (24, 24), half-dark scene, no scrollbar pictures.
    ASSERT_NE(BlitOf(56), nullptr);
    EXPECT_EQ(BlitOf(56)->dy, 24);
    EXPECT_EQ(BlitOf(SURF_MODE_FADE)->p0, 128);
    EXPECT_EQ(BlitOf(58), nullptr);
    EXPECT_EQ(BlitOf(65), nullptr);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_UP), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_DOWN), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_CLOSE), 1);
    // Entries from y 54, one below the other, a separator under each.
    int strips = 0;
    for (const FakeBlit& b : fake.blits) {
        if (b.src >= SURF_MSGLOG_LINE && b.src < SURF_MSGLOG_LINE + 32) {
            EXPECT_EQ(b.dx, 82);
            EXPECT_EQ(b.dy, 54 + 24 * strips);
            strips++;
        }
    }
    EXPECT_EQ(strips, 3);
    EXPECT_EQ(fake.CountSrc(57), 3);

    Frame(0, 1u << ACTION_PAGE_DOWN);
    EXPECT_EQ(manager.GetPhase(), MSGLOG_PHASE_CLOSE);
    EXPECT_TRUE(fake.Logged("se:cancel"));
    int frames = 1;
    while (manager.GetMode() == MODE_MSGLOG && frames < 40) {
        Frame();
        frames++;
    }
    EXPECT_EQ(frames, 13);
    EXPECT_EQ(manager.GetMode(), MODE_GAME);
    MsgLog_ClearJustClosed();
    EXPECT_EQ(MsgLog_GetJustClosed(), 0);
}

TEST_F(MsgLog, PagingByKeysWheelAndArrowsOverFrames)
{
    // Eight three-line entries of 72 pixels: five fit above the page limit of 396.
    for (int i = 0; i < 8; i++) Add(0, TEXT_TALL);
    OpenToMain();
    MSGLOG_VIEW v = MsgLog_GetView();
    EXPECT_EQ(v.scrollbar, 1);
    EXPECT_EQ(v.lastPage, 5);
    EXPECT_EQ(v.maxTop, 3);
    EXPECT_EQ(v.top, 3);  // the newest page

    enum { NONE = -1 };
    const struct {
        uint32_t pressed, triggered;
        int32_t row;  // pointed at
        int32_t top;
        uint32_t phase;
    } steps[] = {
        {0, 1u << ACTION_PAGE_UP, NONE, 2, MSGLOG_PHASE_MAIN},  // page up (key or wheel): one entry
        {0, 1u << ACTION_PAGE_UP, NONE, 1, MSGLOG_PHASE_MAIN},
        {0, 1u << ACTION_DECIDE, MSGLOG_ROW_UP, 0, MSGLOG_PHASE_MAIN},  // the up arrow, decide or repeat
        {0, 1u << ACTION_PAGE_UP, NONE, 0, MSGLOG_PHASE_MAIN},          // at the top nothing moves
        {0, 1u << ACTION_DECIDE, MSGLOG_ROW_UP, 0, MSGLOG_PHASE_MAIN},
        {0, 1u << ACTION_PAGE_DOWN, NONE, 1, MSGLOG_PHASE_MAIN},
        {0, 1u << ACTION_DECIDE, MSGLOG_ROW_DOWN, 2, MSGLOG_PHASE_MAIN},
        {0, 1u << ACTION_DECIDE, MSGLOG_ROW_DOWN, 3, MSGLOG_PHASE_MAIN},
        {0, 1u << ACTION_DECIDE, MSGLOG_ROW_DOWN, 3, MSGLOG_PHASE_MAIN},  // the arrow never closes
        {0, 1u << ACTION_PAGE_DOWN, NONE, 3, MSGLOG_PHASE_CLOSE},         // page down at the end does
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(i);
        if (steps[i].row == NONE) {
            fake.mouseX = fake.mouseY = -100;
        } else {
            PointAt(steps[i].row);
        }
        Frame(steps[i].pressed, steps[i].triggered);
        v = MsgLog_GetView();
        EXPECT_EQ(v.top, steps[i].top);
        EXPECT_EQ(manager.GetPhase(), steps[i].phase);
        if (manager.GetPhase() == MSGLOG_PHASE_MAIN) {
            EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_UP), v.top != 0);
            EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_DOWN), v.top != v.maxTop);
            // The knob moves with the top index between the arrows (span 480 - 46 - 66 - 16).
            int32_t x, y, w, h;
            g_ButtonSet.GetRect(MSGLOG_ROW_KNOB, &x, &y, &w, &h);
            EXPECT_EQ(y, 66 + static_cast<int32_t>(352.0f * (static_cast<float>(v.top) / 3.0f)));
        }
    }
}

TEST_F(MsgLog, CancelAndTheCloseButtonClose)
{
    Add(0, TEXT_ONE);
    Add(0, TEXT_TWO);
    const struct {
        int32_t row;
        uint32_t pressed;
    } cases[] = {{-1, 1u << ACTION_CANCEL}, {MSGLOG_ROW_CLOSE, 1u << ACTION_DECIDE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        OpenToMain();
        if (c.row < 0) {
            fake.mouseX = fake.mouseY = -100;
        } else {
            PointAt(c.row);
        }
        Frame(c.pressed, c.pressed);
        EXPECT_EQ(manager.GetPhase(), MSGLOG_PHASE_CLOSE);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_CLOSE), 0);
        for (int i = 0; i < 20 && manager.GetMode() == MODE_MSGLOG; i++) Frame();
        EXPECT_EQ(manager.GetMode(), MODE_GAME);
    }
}

TEST_F(MsgLog, KnobDragAndTrackJumpStopAtTheEnds)
{
    for (int i = 0; i < 8; i++) Add(0, TEXT_TALL);
    OpenToMain();
    int32_t kx, ky, kw, kh;
    g_ButtonSet.GetRect(MSGLOG_ROW_KNOB, &kx, &ky, &kw, &kh);
    ASSERT_EQ(ky, 66 + 352);  // at the bottom with the newest page
    // Grab the knob 5 pixels below its top edge, then drag it; the pointer y of each frame.
    fake.mouseX = kx + 8;
    fake.mouseY = ky + 5;
    log.leftPressed = log.leftHeld = 1;
    Frame();
    log.leftPressed = 0;
    EXPECT_EQ(MsgLog_GetView().dragging, 1);
    const struct {
        int32_t pointerY, held, top, dragging;
    } steps[] = {
        {66 + 5, 1, 0, 1},        // knob top at the up end: the first entry
        {0, 1, 0, 1},             // above the up arrow: held at the end
        {66 + 176 + 5, 1, 1, 1},  // half way: 0.5 x 3
        {470, 1, 3, 1},           // below the down arrow: held at the end
        {66 + 5, 0, 0, 0},        // released: the drag is updated once more, then ends
        {470, 0, 0, 0},           // no longer dragging
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(i);
        fake.mouseY = steps[i].pointerY;
        log.leftHeld = steps[i].held;
        Frame();
        EXPECT_EQ(MsgLog_GetView().top, steps[i].top);
        EXPECT_EQ(MsgLog_GetView().dragging, steps[i].dragging);
    }
    // A press on the track puts the knob's top edge at the pointer.
    int32_t tx, ty, tw, th;
    g_ButtonSet.GetRect(MSGLOG_ROW_TRACK, &tx, &ty, &tw, &th);
    fake.mouseX = tx + 8;
    fake.mouseY = 66 + 352;
    log.leftPressed = 1;
    log.leftHeld = 0;
    Frame();
    EXPECT_EQ(MsgLog_GetView().top, 3);
    EXPECT_EQ(MsgLog_GetView().dragging, 0);
}

TEST_F(MsgLog, PagesAreReadBackFromTheScriptsAndSlot63IsReleased)
{
    std::strcpy(g_GameData.stringVars[0], "ABC");
    Add(0, TEXT_VAR);
    Add(1, 0);
    Add(0, TEXT_ONE);
    OpenToMain();
    EXPECT_EQ(MsgLog_GetView().script, 0);
    EXPECT_TRUE(vm.IsTaskUsed(MSGLOG_TASK_SLOT));
    // The reader's copy never runs: a sweep of the machine (a mode call opens the log in the
    // middle of one) leaves it at its start.
    vm.Run(1.0f, 0);
    ASSERT_TRUE(vm.IsTaskUsed(MSGLOG_TASK_SLOT));
    EXPECT_EQ(vm.GetTask(MSGLOG_TASK_SLOT)->pc, 0);
    Frame(0, 1u << ACTION_PAGE_DOWN);  // closes (one page)
    for (int i = 0; i < 20 && manager.GetMode() == MODE_MSGLOG; i++) Frame();
    EXPECT_FALSE(vm.IsTaskUsed(MSGLOG_TASK_SLOT));
    char name[64];
    int index = 0;
    vm.GetTaskName(MSGLOG_TASK_SLOT, name, &index);
    EXPECT_STREQ(name, "");

    log.calls.clear();
    MsgLog_Open();
    std::vector<std::string> strips;
    for (const std::string& c : log.calls)
        if (c.rfind("strip:", 0) == 0) strips.push_back(c);
    EXPECT_EQ(strips,
              (std::vector<std::string>{"strip:400:200:name ABC end", "strip:401:200:other", "strip:402:200:one"}));
}

TEST_F(MsgLog, EntriesWithoutReadableTextShowEmpty)
{
    // A script entry that is not in the archive, an offset past the strings, then good entries.
    Backlog_Add(7, 0, -1, -1, -1);
    Add(0, TEXT_ONE, -1, -1, 100000);
    Add(0, TEXT_TWO);
    Add(0, TEXT_THREE);
    OpenToMain();
    const MSGLOG_VIEW v = MsgLog_GetView();
    EXPECT_EQ(v.count, 4);
    EXPECT_EQ(v.heights[0], 0);
    EXPECT_EQ(v.heights[1], 0);
    EXPECT_EQ(v.heights[2], 24);
    char text[MSGLOG_TEXT_BYTES];
    uint32_t voice = 0;
    int32_t chara = 0;
    MsgLog_GetEntryText(0, text, &voice, &chara);
    EXPECT_STREQ(text, "");
    MsgLog_GetEntryText(1, text, &voice, &chara);
    EXPECT_STREQ(text, "");
    MsgLog_GetEntryText(3, text, &voice, &chara);
    EXPECT_STREQ(text, "three@P");
    MsgLog_GetEntryText(9, text, &voice, &chara);  // past the backlog
    EXPECT_STREQ(text, "");
    EXPECT_EQ(voice, static_cast<uint32_t>(MSGLOG_VOICE_NONE));
}

TEST_F(MsgLog, OpenWhileAllTasksRunLeavesTheTaskInSlot63Alone)
{
    for (int slot = 0; slot < SCRIPT_TASK_MAX; slot++) ASSERT_EQ(vm.Load(slot, "script.dat", 1, slot == 0), 0);
    vm.SetTaskReg(MSGLOG_TASK_SLOT, 0, 4242);
    const int32_t pc = vm.GetTask(MSGLOG_TASK_SLOT)->pc;
    Add(0, TEXT_ONE);
    Add(0, TEXT_TWO);
    OpenToMain();
    EXPECT_EQ(MsgLog_GetView().heights[0], 0);  // nothing readable, nothing taken
    Frame(1u << ACTION_CANCEL, 0);
    for (int i = 0; i < 20 && manager.GetMode() == MODE_MSGLOG; i++) Frame();
    ASSERT_EQ(manager.GetMode(), MODE_GAME);
    ASSERT_TRUE(vm.IsTaskUsed(MSGLOG_TASK_SLOT));
    EXPECT_EQ(vm.GetTaskReg(MSGLOG_TASK_SLOT, 0), 4242u);
    EXPECT_EQ(vm.GetTask(MSGLOG_TASK_SLOT)->pc, pc);
    char name[64];
    int index = 0;
    vm.GetTaskName(MSGLOG_TASK_SLOT, name, &index);
    EXPECT_STREQ(name, "script.dat");
    EXPECT_EQ(index, 1);
}

TEST_F(MsgLog, VoiceReplayAndKeyRepeatsRestoredOnPop)
{
    Add(0, TEXT_ONE, 5, 2);
    Add(0, TEXT_TWO);
    MsgLog_Open();
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "repeat:scroll"), 1);
    while (manager.GetPhase() == MSGLOG_PHASE_OPEN) Frame();
    EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_VOICE + 0), 1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MSGLOG_ROW_VOICE + 1), 0);
    int32_t x, y, w, h;
    g_ButtonSet.GetRect(MSGLOG_ROW_VOICE, &x, &y, &w, &h);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 54);
    EXPECT_EQ(w, 640 - 48 - 12);
    EXPECT_EQ(h, 24);
    Frame();
    EXPECT_NE(BlitOf(67), nullptr);  // the voice icon of the first entry
    EXPECT_EQ(BlitOf(67)->dy, 53);

    const struct {
        int channel;
        int32_t row;
        std::vector<std::string> calls;
    } cases[] = {
        {1, MSGLOG_ROW_VOICE, {"voice:5:2"}},
        {1, MSGLOG_ROW_VOICE + 1, {}},  // no voice, no row
        {0, MSGLOG_ROW_VOICE, {}},      // no voice channel configured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        log.voiceChannel = c.channel;
        PointAt(c.row);
        Frame(1u << ACTION_DECIDE, 1u << ACTION_DECIDE);
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(manager.GetPhase(), MSGLOG_PHASE_MAIN);
    }
    log.voiceChannel = 1;
    Frame(1u << ACTION_CANCEL, 0);
    std::vector<std::string> all;
    for (int i = 0; i < 20 && manager.GetMode() == MODE_MSGLOG; i++) {
        Frame();
        all.insert(all.end(), log.calls.begin(), log.calls.end());
    }
    EXPECT_EQ(all, (std::vector<std::string>{"repeat:default", "voice:release"}));
}

TEST_F(MsgLog, EntryThatContinuesHasNoSeparator)
{
    Add(0, TEXT_KEEP);
    Add(0, TEXT_ONE);
    OpenToMain();
    Frame();
    ASSERT_EQ(fake.CountSrc(57), 1);
    EXPECT_EQ(BlitOf(57)->dy, 54 + 24 + 24 - 4);  // only under the second entry
}

TEST_F(MsgLog, ManyShortEntriesStillReachTheOldest)
{
    // Entries of no height: a page holds 16 of them, so the top index must reach the oldest.
    for (int i = 0; i < 40; i++) Backlog_Add(7, 0, -1, -1, -1);
    OpenToMain();
    const MSGLOG_VIEW v = MsgLog_GetView();
    EXPECT_EQ(v.lastPage, MSGLOG_PAGE_MAX);
    EXPECT_EQ(v.scrollbar, 1);
    EXPECT_EQ(v.maxTop, 40 - MSGLOG_PAGE_MAX);
}

}  // namespace
