// The message, setting, variable, overlay, button, auto-free and time-limit commands run by the
// script machine over a real message engine (glyphs measured by a fixed fake), real layers and a
// renderer: the engine's state, the game data records, the backlog and read history, pauses and
// hostile arguments.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/config_data.h"
#include "app/system_links.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "script/backlog.h"
#include "screens/game_window.h"
#include "script/cmd_message.h"
#include "script/msg.h"
#include "tools/lib/font_atlas_writer.h"
#include "graphics/font_cache.h"
#include "tests/graphics/font_test_util.h"
#include "tests/graphics/layer_test_util.h"
#include "tests/script/script_test_util.h"

using namespace layertest;

namespace {

// Every single-byte glyph 8 x 16.
class FixedMeasure : public CMSG_MEASURE {
public:
    // The width depends on the byte count alone, so a two-byte character measures 16 wide and two
    // of them 32. The atlas tests rely on this: a size that doesn't fit these numbers must have
    // come from the atlas cell.
    int TextExtent(void*, const char*, int32_t bytes, int32_t* w, int32_t* h) override
    {
        *w = 8 * bytes;
        *h = 16;
        return 0;
    }
};

// Totals the redraws since SetUp. Run does not clear it, so a test with several runs has to count
// the draws of the earlier ones too.
int g_Renders = 0;
void CountRender() { ++g_Renders; }
// SetUp leaves this alone; a test that checks a stored time must set it before the run.
uint32_t g_Clock = 0;
uint32_t FakeClock() { return g_Clock; }

// The message engine, game data and layers last for the whole test, while each Run builds a new
// script machine. A second Run in the same test therefore meets the settings, backlog and read
// history the first one left, and several tests depend on that.
class CmdMessageTest : public LayerScreen {
protected:
    void SetUp() override
    {
        LayerScreen::SetUp();
        g_CfgSystem.engineKind = ENGINE_G2D;
        g_G2D = &g;
        // Empties the read history and puts the player's settings at zero, so text read in one
        // test does not count as read in the next.
        std::memset(&g_SystemData, 0, sizeof(g_SystemData));
        msg.reset(new CMSG(&measure));
        g_Msg = msg.get();
        // The link tables are copied before System_LinkModules fills them in, so that TearDown can
        // put back what was there before the test.
        links = g_SaveLinks;
        messageLinks = g_CmdMessageLinks;
        voiceChannel = g_CfgGame.voiceChannel;
        // The program's own wiring, then recording fakes for the redraw and the clock.
        System_LinkModules();
        // Set after System_LinkModules, because the wiring could otherwise replace the fakes. The
        // remaining links stay real, and the overlay test calls one of them, textOverlayRender.
        g_SaveLinks.renderMessageLines = CountRender;
        g_SaveLinks.milliseconds = FakeClock;
        g_Renders = 0;
        TextOverlay_Reset();
        AutoFreeLayers_Reset();
        // Script button 63 lands in entry 76, so the table has to reach beyond that index; 80
        // entries do.
        buttons.assign(80, BUTTON_ENTRY{});
        g_ButtonSet.SetEntries(buttons.data(), static_cast<int32_t>(buttons.size()));
    }

    void TearDown() override
    {
        // The button set holds a pointer into the fixture's vector, so it must let go before the
        // vector is destroyed with the fixture. The same goes for g_Msg, which points at the
        // engine owned by msg.
        g_ButtonSet.SetEntries(nullptr, 0);
        g_SaveLinks = links;
        g_CmdMessageLinks = messageLinks;
        g_CfgGame.voiceChannel = voiceChannel;
        g_Msg = nullptr;
        g_G2D = nullptr;
        // The atlas tests point this at a cache local to the test body. That cache is already
        // destroyed when TearDown runs, so the pointer must not be left behind or used here.
        g_FontCache[0] = nullptr;
        LayerScreen::TearDown();
    }

    // Loads a program as the main task under the given script name and runs one frame.
    // ended: the program ran through its last instruction.
    bool Run(const std::string& source, const char* name = nullptr, int index = 7,
             const std::function<void()>& before = nullptr)
    {
        // A new machine starts with fresh tasks, so the end mark in r14 cannot be left over from
        // an earlier run.
        vm.reset(new CSCRIPT(script_test::BaseDir()));
        Cmd_RegisterMessageCommands(vm.get());
        const std::string file = "cmd_message_" + std::to_string(++counter) + ".bin";
        // The appended instruction writes the end mark that Ended looks for. Its leading newline
        // closes a source whose last command has no newline of its own.
        script_test::WriteScript(file, source + "\nmov r14, 12345\n");
        if (vm->Load(0, file.c_str(), -1, 1) != 0) {
            ADD_FAILURE() << "load failed";
            return false;
        }
        // The name must be in place before the frame runs, since msg uses it to decide on logging
        // and read history. The before hook also comes after the load, so it can work on the new
        // machine and add tasks to it.
        if (name) vm->SetTaskName(0, name, index);
        if (before) before();
        // Records only that Run returned nonzero. To tell a refused command from a finished
        // program, the tests check it together with Ended, which is false when the end mark was
        // not reached.
        stopped = vm->Run(1.0f, 0) != 0;
        return Ended();
    }
    // The task slot is checked first, so the register is read only while slot 0 is in use.
    bool Ended() { return vm->IsTaskUsed(0) && vm->GetTaskReg(0, 14) == 12345u; }
    bool Paused() { return (vm->GetTask(0)->flags & TASK_PAUSED) != 0; }

    // Declared before msg so that it is destroyed after it: the engine is built with a pointer to
    // this object.
    FixedMeasure measure;
    std::unique_ptr<CMSG> msg;
    std::unique_ptr<CSCRIPT> vm;
    SAVEDATA_LINKS links;
    CMD_MESSAGE_LINKS messageLinks;
    int32_t voiceChannel = -1;
    std::vector<BUTTON_ENTRY> buttons;
    bool stopped = false;
    int counter = 0;
};

// One @N is enough to keep the whole message from pausing, even when an earlier segment lacks it.
// In "one@Ltwo@N@L" only the second segment has it, and the program still runs to its end.
TEST_F(CmdMessageTest, MessagePausesTheTaskUnlessASegmentHasNoWait)
{
    EXPECT_FALSE(Run("msg \"hello@L\""));
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(Paused());
    EXPECT_EQ(msg->GetSegmentCount(), 1);
    EXPECT_EQ(g_Renders, 1);
    // The paused task stays where it is on the next frame; unpaused it goes on.
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_FALSE(Ended());
    vm->SetTaskPaused(0, 0);
    vm->Run(1.0f, 0);
    EXPECT_TRUE(Ended());

    EXPECT_TRUE(Run("msg \"one@Ltwo@N@L\""));
    EXPECT_FALSE(Paused());
    // The engine is the same one that held "hello", so a count of 2 and not 3 shows that a new
    // message replaces the old segments.
    EXPECT_EQ(msg->GetSegmentCount(), 2);
}

TEST_F(CmdMessageTest, MessageExpandsVariablesAndStopsOnATextError)
{
    // The two digits after @Vs and @Vi pick the variable: 03 is the string slot set to "Taro" and
    // 02 the integer slot set to 1234567. The segment holds the expanded text, not the codes.
    EXPECT_TRUE(Run("push2 3, \"Taro\"\nstrVarSet\npush2 2, 1234567\nintVarSet\nmsg \"@Vs03/@Vi02@N@L\""));
    char text[MSG_SEGMENT_TEXT_BYTES];
    int32_t len = 0;
    msg->GetSegmentText(0, text, &len);
    EXPECT_STREQ(text, "Taro/1234567");

    // The first segment is well formed and the error comes only in the second, at @Cx1, yet the
    // whole message is refused. The one draw counted below belongs to the successful message
    // above.
    EXPECT_FALSE(Run("msg \"ok@Lab@Cx1@L\""));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(Paused());
    EXPECT_EQ(g_Renders, 1);  // nothing drawn for the failed text
}

// Skip permission, read flag, backlog and read history across script names and skip modes.
TEST_F(CmdMessageTest, SkipAndReadHistoryFollowTheScriptAndTheSkipMode)
{
    // Each case shows the same message twice. Mode 0 allows skipping at once; mode 1 allows it
    // only for text already read. Under script.dat both showings are logged, but the history gains
    // one entry, because the second showing finds the first. Under other.dat nothing is logged or
    // remembered, so the text stays unread and mode 1 still forbids skipping the second time.
    struct Case {
        const char* name;
        uint32_t skipMode;
        int skipFirst, readFirst, skipAgain, readAgain;
        int32_t logged, history;
    } cases[] = {
        {"script.dat", 1, 0, 0, 1, 1, 2, 1},
        {"script.dat", 0, 1, 0, 1, 1, 2, 1},
        {"other.dat", 1, 0, 0, 0, 0, 0, 0},
        {"other.dat", 0, 1, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.skipMode));
        // Without this the entry left by the previous case would make the first showing count as
        // read.
        std::memset(&g_SystemData, 0, sizeof(g_SystemData));
        std::memset(&g_GameData.msgLog, 0, sizeof(g_GameData.msgLog));
        // Clearing the log record also clears its enabled word, so logging has to be switched on
        // again after it.
        Backlog_SetEnabled(1);
        g_SystemData.settings.skipMode = c.skipMode;
        Run("msg \"hi@N@L\"", c.name, 9);
        EXPECT_EQ(msg->GetSkipAllowed(), c.skipFirst);
        EXPECT_EQ(msg->GetAlreadyRead(), c.readFirst);
        Run("msg \"hi@N@L\"", c.name, 9);  // the same text: same entry, same offset
        EXPECT_EQ(msg->GetSkipAllowed(), c.skipAgain);
        EXPECT_EQ(msg->GetAlreadyRead(), c.readAgain);
        EXPECT_EQ(Backlog_Count(), c.logged);
        EXPECT_EQ(g_SystemData.readHistory.count, c.history);
        if (c.logged) {
            EXPECT_EQ(Backlog_Get(0)->scriptIndex, 9);
            EXPECT_EQ(Backlog_Get(0)->voiceId, -1);
        }
    }
}

TEST_F(CmdMessageTest, BacklogTakesTheVoiceOfALoadedVoiceChannelAndAFullHistoryStops)
{
    Backlog_SetEnabled(1);
    g_CfgGame.voiceChannel = 2;
    // Voice channel 2 of the configuration is sound channel 12, ten places further on. The entry
    // gets its voice only if that channel holds the expected file.
    std::strcpy(g_SoundChannels[12].name, "sound.dat");
    msg->SetVoice(3, 42, 5);
    Run("msg \"hi@N@L\"", "script.dat", 1);
    ASSERT_EQ(Backlog_Count(), 1);
    EXPECT_EQ(Backlog_Get(0)->voiceKind, 3);
    EXPECT_EQ(Backlog_Get(0)->voiceId, 42);
    EXPECT_EQ(Backlog_Get(0)->character, 5);
    int32_t k, id, ch;
    msg->GetVoice(&k, &id, &ch);
    // The message has used up the pending voice: the id is back at -1, so the next message would
    // not log it again.
    EXPECT_EQ(id, -1);

    // A channel holding another file gives the entry no voice.
    std::strcpy(g_SoundChannels[12].name, "bgm.ogg");
    msg->SetVoice(3, 43, 5);
    Run("msg \"ho@N@L\"", "script.dat", 1);
    EXPECT_EQ(Backlog_Get(1)->voiceId, -1);

    // Only the count is pushed to its limit; no entries are written to match. The msg command must
    // then stop the run before the end mark.
    g_SystemData.readHistory.count = MSG_HISTORY_MAX;
    EXPECT_FALSE(Run("msg \"hi@N@L\"", "script.dat", 1));
    EXPECT_TRUE(stopped);
}

TEST_F(CmdMessageTest, MessageRestartsCellAnimationsBoundToMessages)
{
    uint16_t tid = 0;
    // The hook is needed because slot 1 can be filled only once Run has made the machine, and it
    // must be filled before the msg command executes.
    Run("msg \"x@N@L\"", nullptr, 0, [&] {
        // A paused task in slot 1 drives the cell animations of layers 3 (mode 1) and 4 (mode 0).
        script_test::WriteScript("cmd_message_child.bin", "wait 100\n");
        ASSERT_EQ(vm->Load(1, "cmd_message_child.bin", -1, 0), 0);
        // The animations find their task by this number and not by its slot, so the task and both
        // layers must be given the same value.
        tid = 77;
        vm->GetTask(1)->tid = tid;
        vm->SetTaskPaused(1, 1);
        g_Layers[3]->SetAnim(LAYER_ANIM{4, static_cast<int16_t>(tid), 1, 0});
        g_Layers[4]->SetAnim(LAYER_ANIM{4, static_cast<int16_t>(tid), 0, 0});
    });
    LAYER_ANIM got;
    g_Layers[3]->GetAnim(&got);
    EXPECT_EQ(got.active, 1);
    g_Layers[4]->GetAnim(&got);
    EXPECT_EQ(got.active, 0);
    // The hook paused this task, so a cleared flag means the message set it going again.
    EXPECT_FALSE(vm->GetTask(1)->flags & TASK_PAUSED);
}

TEST_F(CmdMessageTest, SettingsReachTheMessageEngine)
{
    Picture(5, 40, 20, 0xFF000000u);
    Picture(6, 8, 8, 0xFF000000u);
    g_Layers[5]->SetVisible(1);
    g_Layers[6]->SetVisible(1);
    EXPECT_TRUE(
        Run("push4 2, 0, 1, 0\nmsgStyle\n"  // border, fade
            "push4 10, 20, 2, 4\nmsgLayout\n"
            "push3 0, 30, 40\nmsgWaitIcon\n"
            "push4 7, 1, 2, 3\nmsgColor\n"
            "push3 1, -2, 5\nmsgRubyLayout\n"
            "push2 31, \"ruby\"\nmsgRuby\n"
            "push3 4, \"\\x81\\x42\", 3\nmsgPauseChar\n"
            "push1 31\npush4 1, 100, 2, 3\nmsgEvent\n"
            "push1 2\npush4 5, 6, 11, 12\nmsgWindow\n"
            "push1 0\nmsgActive\n"
            "push1 0\nlogClear\npush1 0\nlogEnable\n"));
    // The mask also covers bits that must stay clear. The first argument, 2, gives 0x2 and the
    // third, 1, gives 0x10; the two zeros must add nothing.
    EXPECT_EQ(msg->GetTextStyle() & 0x1017u, 0x2u | 0x10u);
    const MSG_SAVE_BLOCK& s = msg->State();
    EXPECT_EQ(s.originX, 10);
    EXPECT_EQ(s.lineSpacing, 4);
    EXPECT_EQ(s.waitIconMode, 0);
    EXPECT_EQ(s.waitIconY, 40);
    int32_t r, gg, b;
    msg->GetColour(7, &r, &gg, &b);
    // Packs the three components into one number, 1 * 100 + 2 * 10 + 3 = 123, so a swapped pair
    // would show as well.
    EXPECT_EQ(r * 100 + gg * 10 + b, 123);
    EXPECT_EQ(s.rubyDy, -2);
    EXPECT_STREQ(s.rubyStrings[31], "ruby");
    EXPECT_EQ(s.pauseMultipliers[4], 3);
    EXPECT_EQ(std::memcmp(s.pauseChars[4], "\x81\x42", 2), 0);
    EXPECT_EQ(msg->GetEvent(31)->a, 100u);
    EXPECT_EQ(msg->GetEvent(31)->c, 3u);
    EXPECT_EQ(s.windows[2].frameLayer, 5);
    // The size is not among the command's arguments: 40 x 20 is the picture loaded into layer 5,
    // the frame layer. The command also hides both layers, which were made visible above so that
    // the change can be seen.
    EXPECT_EQ(s.windows[2].width, 40);
    EXPECT_EQ(s.windows[2].height, 20);
    EXPECT_FALSE(g_Layers[5]->GetFlags() & LAYER_FLAG_VISIBLE);
    EXPECT_FALSE(g_Layers[6]->GetFlags() & LAYER_FLAG_VISIBLE);
    EXPECT_TRUE(msg->TestFlags(MSG_FROZEN));
    EXPECT_EQ(g_GameData.msgLog.enabled, 0u);

    // msgVisible needs a text; msgActive 1 thaws.
    EXPECT_TRUE(Run("push1 1\nmsgVisible\npush1 1\nmsgActive\n"));
    // With no message shown, msgVisible 1 does nothing, but it does not stop the script either.
    EXPECT_FALSE(msg->IsTextValid());
    EXPECT_FALSE(msg->TestFlags(MSG_FROZEN));
    EXPECT_TRUE(Run("msg \"x@N@L\"\npush1 0\nmsgVisible\npush1 1\nmsgVisible\n"));
    EXPECT_TRUE(msg->IsTextValid());
}

TEST_F(CmdMessageTest, FontThatCannotBeMadeStopsTheScript)
{
    // Atlas entries 3 and 4 of a font archive that is not open.
    EXPECT_FALSE(Run("push4 5, 3, 400, 4\npush1 400\nmsgFont\n"));
    EXPECT_TRUE(stopped);
    int32_t face, size, weight, rubySize, rubyWeight;
    msg->GetFontParams(&face, &size, &weight, &rubySize, &rubyWeight);
    // The parameters are stored even though the font fails: face 5 and size 3 give 5 * 10 + 3 =
    // 53.
    EXPECT_EQ(face * 10 + size, 53);
}

TEST_F(CmdMessageTest, ForcedSpeedSetsThePageDelayAndAppliesTheSettings)
{
    // Static because the link is a plain function pointer, so the lambda cannot capture a local.
    // It keeps its value between calls and is therefore set to 0 by hand.
    static int applied;
    applied = 0;
    g_SaveLinks.optionApplySettings = [] {
        Msg_ApplySpeed();
        ++applied;
    };
    // The player's speed 4 (8 frames a glyph); a forced speed 3 takes table row 2 (2 frames)
    // and keeps the script's page delay, and lifting it goes back to the player's row.
    g_SystemData.settings.messageSpeed = 4;
    EXPECT_TRUE(Run("push2 3, 90\nmsgSpeed\n"));
    EXPECT_EQ(msg->State().forcedSpeed, 3);
    EXPECT_EQ(msg->State().pageEndDelay, 90.0f);
    EXPECT_EQ(msg->State().framesPerGlyph, 2);
    EXPECT_TRUE(Run("push2 0, 10\nmsgSpeed\n"));
    EXPECT_EQ(msg->State().forcedSpeed, 0);
    // Lifting the forced speed ignores the command's own delay of 10 and takes the delay from the
    // player's row.
    EXPECT_EQ(msg->State().pageEndDelay, static_cast<float>(g_MsgSpeeds[4].pageEndDelay));
    EXPECT_EQ(msg->State().framesPerGlyph, 8);
    EXPECT_EQ(applied, 2);
    g_SystemData.settings.messageSpeed = 0;
}

TEST_F(CmdMessageTest, VariablesAreStoredInTheGameData)
{
    // The longest text that fits: 63 characters and the terminator fill 64 bytes. Slot 15 is
    // likewise the last one; the hostile cases refuse 64 characters and slot 16.
    const std::string s63(63, 'a');
    EXPECT_TRUE(Run("push2 15, \"" + s63 + "\"\nstrVarSet\npush2 0, -5\nintVarSet\npush2 4, \"\"\nstrVarSet\n"));
    EXPECT_EQ(std::string(g_GameData.stringVars[15]), s63);
    EXPECT_EQ(g_GameData.intVars[0], -5);
    EXPECT_STREQ(g_GameData.stringVars[4], "");
}

TEST_F(CmdMessageTest, OverlayAttachesSurface299ToItsLayerAndIsRemovedByAnEmptyText)
{
    Picture(2, 30, 12, 0xFF102030u);
    Picture(3, 16, 8, 0xFF102030u);
    msg->SetColour(0, 1, 2, 3);
    msg->SetColour(1, 4, 5, 6);
    msg->SetTextStyle(1, 0, 0, 0);

    // An empty text with no overlay shown changes nothing.
    EXPECT_TRUE(Run("push1 \"\"\ntxtOverlay\n"));
    EXPECT_EQ(g_GameData.textOverlay.targetLayer, -1);

    EXPECT_TRUE(Run("push2 1, \"Ken\"\nstrVarSet\npush3 2, 4, -3\ntxtOverlayTarget\npush1 \"hi @Vs01\"\ntxtOverlay\n"));
    const TEXT_OVERLAY& o = g_GameData.textOverlay.overlay;
    EXPECT_EQ(o.active, 1u);
    EXPECT_EQ(o.width, 30);
    EXPECT_EQ(o.height, 12);
    // The record keeps the expanded text, so a later change to string variable 1 would not alter
    // it. The size comes from the target's 30 x 12 picture, not from the text.
    EXPECT_STREQ(o.text, "hi Ken");
    EXPECT_EQ(o.colour0[2], 3);
    EXPECT_EQ(o.colour1[0], 4);
    EXPECT_EQ(o.style, msg->GetTextStyle());
    EXPECT_EQ(g_LayerRecords[2].overlaySurface, SURF_TEXT_OVERLAY);
    EXPECT_EQ(g_LayerRecords[2].overlayY, -3);
    EXPECT_EQ(g_Layers[2]->GetState()->overlayX, 4);
    int32_t w = 0, h = 0;
    EXPECT_EQ(g.GetSurfaceSize(SURF_TEXT_OVERLAY, &w, &h), 0);
    EXPECT_EQ(w * 100 + h, 3012);

    // A new overlay on another layer takes the surface from the first.
    EXPECT_TRUE(Run("push3 3, 0, 0\ntxtOverlayTarget\npush1 \"x\"\ntxtOverlay\n"));
    // The detachment must reach both the saved layer record and the live layer, or the two would
    // disagree about who shows the surface.
    EXPECT_EQ(g_LayerRecords[2].overlaySurface, -1);
    EXPECT_EQ(g_Layers[2]->GetState()->overlaySurface, -1);
    EXPECT_EQ(g_LayerRecords[3].overlaySurface, SURF_TEXT_OVERLAY);
    EXPECT_EQ(g.GetSurfaceSize(SURF_TEXT_OVERLAY, &w, &h), 0);
    EXPECT_EQ(w, 16);

    EXPECT_TRUE(Run("push1 \"\"\ntxtOverlay\n"));
    EXPECT_EQ(o.active, 0u);
    EXPECT_EQ(g_LayerRecords[3].overlaySurface, -1);
    EXPECT_NE(g.GetSurfaceSize(SURF_TEXT_OVERLAY, &w, &h), 0);

    // A game load redraws a saved active record through the save data's link, but only when
    // the record's size is its target layer's picture size.
    g_GameData.textOverlay.overlay.active = 1;
    ASSERT_TRUE(g_SaveLinks.textOverlayRender);
    g_SaveLinks.textOverlayRender();
    EXPECT_EQ(g.GetSurfaceSize(SURF_TEXT_OVERLAY, &w, &h), 0);
    EXPECT_EQ(w, 16);
    // Removes the good result, so that a surface found in the loop below could only come from a
    // damaged record.
    g.DeleteSurface(SURF_TEXT_OVERLAY);
    // In order: a size far too large, a height one pixel over the picture's 8, a layer number past
    // the last, and a layer with no picture.
    const struct {
        int32_t layer;
        int16_t w, h;
    } damaged[] = {{3, 32767, 32767}, {3, 16, 9}, {64, 16, 8}, {5, 16, 8}};
    for (const auto& d : damaged) {
        g_GameData.textOverlay.targetLayer = d.layer;
        g_GameData.textOverlay.overlay.width = d.w;
        g_GameData.textOverlay.overlay.height = d.h;
        g_SaveLinks.textOverlayRender();
        EXPECT_NE(g.GetSurfaceSize(SURF_TEXT_OVERLAY, &w, &h), 0) << d.layer << " " << d.w << "x" << d.h;
    }
}

// With an atlas face the message is laid out by the atlas cell and the overlay is drawn from
// atlas slot 3 in colour slot 0 on a clear surface.
TEST_F(CmdMessageTest, AtlasFaceLaysOutTheMessageAndDrawsTheOverlay)
{
    CFONT_CACHE cache(&g, FONT_WORK_SIDE);
    g_FontCache[0] = &cache;
    const std::vector<uint8_t> atlas = FontAtlas_Write(fonttest::SolidAtlas(0x08, 8, 8, 64));  // kanji
    ASSERT_EQ(cache.LoadFontMemory(FONT_SLOT_MESSAGE, atlas.data(), atlas.size()), 0);
    msg->SetFontParams(5, 0, 400, 0, 400);
    msg->SetColour(0, 200, 10, 20);
    Picture(2, 24, 10, 0xFF000000u);

    EXPECT_TRUE(
        Run("msg \"\\x88\\x9F\\x88\\x9F@N@L\"\npush3 2, 0, 0\ntxtOverlayTarget\n"
            "push1 \"\\x88\\x9F\"\ntxtOverlay\n"));
    int32_t x, y, w, h;
    msg->GetSegmentRect(0, &x, &y, &w, &h);
    // The fake measure would make these four bytes 32 x 16 before the edge, so 20 x 12 shows that
    // the 8 x 8 atlas cell was used.
    EXPECT_EQ(w * 100 + h, 2012);  // two 8-pixel cells and the segment's 4-pixel edge
    EXPECT_EQ(g_GameData.textOverlay.overlay.fontKind, 5u);
    EXPECT_EQ(Pixel(SURF_TEXT_OVERLAY, 3, 3), Px(200, 10, 20));
    EXPECT_EQ(Pixel(SURF_TEXT_OVERLAY, 20, 3) >> 24, 0u);  // beyond the glyph: clear
}

// The message lines: each segment's text is drawn from empty into its strip, 100 + i, in the
// segment's colour slot, from the message atlas.
TEST_F(CmdMessageTest, AtlasFaceDrawsEachSegmentIntoItsStripFromEmpty)
{
    CFONT_CACHE cache(&g, FONT_WORK_SIDE);
    g_FontCache[0] = &cache;
    const std::vector<uint8_t> atlas = FontAtlas_Write(fonttest::SolidAtlas(0x08, 8, 8, 64));
    ASSERT_EQ(cache.LoadFontMemory(FONT_SLOT_MESSAGE, atlas.data(), atlas.size()), 0);
    msg->SetFontParams(5, 0, 400, 0, 400);
    msg->SetColour(0, 200, 10, 20);
    msg->SetColour(2, 30, 40, 250);
    for (uint32_t k = 0; k < 2; ++k) {
        ASSERT_EQ(g.CreateSurface(SURF_MSG_LINE + k, 64, 16), 0);
        G2D_Fill(SURF_MSG_LINE + k, 90, 90, 90, 255);  // an old line that must go
    }
    EXPECT_TRUE(Run("msg \"\\x88\\x9F@W\\x88\\x9F\\x88\\x9F@Ct2@N@L\"\n"));
    ASSERT_EQ(msg->GetSegmentCount(), 2);
    // Called directly because the fixture replaced the redraw link with a counter, so the msg
    // command itself drew nothing.
    Game_RenderMessageLines();
    // Each strip is made anew at its segment's size, so nothing of the old line is left.
    for (int32_t k = 0; k < 2; ++k) {
        int32_t w = 0, h = 0;
        ASSERT_EQ(G2D_GetSurfaceSize(SURF_MSG_LINE + k, &w, &h), 0);
        EXPECT_EQ(w, msg->GetSegment(k)->rect[2]);
        EXPECT_EQ(h, msg->GetSegment(k)->rect[3]);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) ASSERT_NE(Pixel(SURF_MSG_LINE + k, x, y), Px(90, 90, 90));
    }
    EXPECT_EQ(Pixel(SURF_MSG_LINE, 3, 3), Px(200, 10, 20));
    // Column 11 is inside the second 8-pixel glyph, so this also checks that the pen moved on. The
    // colour is slot 2, chosen by @Ct2.
    EXPECT_EQ(Pixel(SURF_MSG_LINE + 1, 11, 3), Px(30, 40, 250));
}

TEST_F(CmdMessageTest, ButtonsAutoFreeLayersAndTheTimeLimit)
{
    EXPECT_TRUE(
        Run("push2 0, 0\nbtnState\npush2 1, 1\nbtnState\npush2 2, 2\nbtnState\n"
            "push1 63\npush4 10, 20, 30, 40\nbtnRect\n"));
    EXPECT_EQ(g_GameData.scriptButtons[0].state, SCRIPT_BUTTON_HIDDEN);
    EXPECT_EQ(g_GameData.scriptButtons[1].state, SCRIPT_BUTTON_SELECTABLE);
    EXPECT_EQ(g_GameData.scriptButtons[2].state, SCRIPT_BUTTON_SHOWN_ONLY);
    EXPECT_EQ(g_GameData.scriptButtons[63].h, 40);
    EXPECT_EQ(g_GameData.scriptButtons[63].kind, SCRIPT_BUTTON_NONE);
    EXPECT_EQ(buttons[76].x, 10);
    EXPECT_EQ(buttons[76].h, 40);

    EXPECT_FALSE(Run("push2 4, 0\nbtnState\npush2 4, 3\nbtnState\n"));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(g_GameData.scriptButtons[4].state, SCRIPT_BUTTON_HIDDEN);  // the first call only

    // Milliseconds are frames * 1000 / 60 rounded down, so 1 frame gives 16 and 90 give 1500.
    // 2147483 is the largest count whose product, 2147483000, still fits a signed 32-bit integer;
    // the hostile cases refuse 2147484.
    struct {
        int32_t frames;
        uint32_t ms;
    } limits[] = {{60, 1000}, {1, 16}, {0, 0}, {90, 1500}, {2147483, 35791383}};
    for (const auto& c : limits) {
        // A different time for each case, so a start time left by the previous case cannot pass.
        g_Clock = 5000u + static_cast<uint32_t>(c.frames);
        EXPECT_TRUE(Run("push1 " + std::to_string(c.frames) + "\nselectTimeLimit\n"));
        EXPECT_EQ(g_GameData.choiceTimeLimit, c.ms) << c.frames;
        EXPECT_EQ(g_GameData.choiceStartTime, g_Clock);
    }

    Picture(7, 4, 4, 0xFF000000u);
    Picture(9, 4, 4, 0xFF000000u);
    // Slot 1 is set to layer 9 and then emptied with -1, so the release must free layer 7 and
    // leave layer 9 loaded. The release does not clear slot 0, which still names layer 7
    // afterwards.
    EXPECT_TRUE(Run("push2 0, 7\nautoFreeLayer\npush2 1, 9\nautoFreeLayer\npush2 1, -1\nautoFreeLayer\n"));
    EXPECT_EQ(g_GameData.textOverlay.autoFreeLayers[0], 7);
    EXPECT_EQ(g_GameData.textOverlay.autoFreeLayers[1], -1);
    AutoFreeLayers_Release();
    EXPECT_FALSE(g_Layers[7]->IsLoaded());
    EXPECT_TRUE(g_Layers[9]->IsLoaded());
    EXPECT_EQ(g_GameData.textOverlay.autoFreeLayers[0], 7);
}

// Each program must stop the run in its last command and leave the records as they were.
TEST_F(CmdMessageTest, HostileArgumentsStopCleanly)
{
    Picture(2, 8, 8, 0xFF000000u);
    const int16_t overlayBefore = g_LayerRecords[2].overlaySurface;
    const MSG_SAVE_BLOCK before = msg->State();
    const std::string s64(64, 'b'), s16(16, 'r'), s32(32, 'o');
    // Many cases sit just past a limit: slot 16 of 16, a 64-character string, ruby event 32. In
    // the expansion case the typed text has 15 characters, but 10 digits plus the 25-character
    // variable make 35, too long for an overlay that already refuses 32.
    const std::string cases[] = {
        "push2 16, \"x\"\nstrVarSet",
        "push2 -1, \"x\"\nstrVarSet",
        "push2 0, \"" + s64 + "\"\nstrVarSet",
        "push2 0, 100000\nstrVarSet",  // string offset outside the area
        "push2 16, 1\nintVarSet",
        "push4 10, 1, 2, 3\nmsgColor",
        "push4 0, 256, 0, 0\nmsgColor",
        "push4 0, 0, -1, 0\nmsgColor",
        "push2 32, \"x\"\nmsgRuby",
        "push2 0, \"" + s16 + "\"\nmsgRuby",
        "push3 32, \"x\", 1\nmsgPauseChar",
        "push3 0, \"x\", -2\nmsgPauseChar",
        "push1 32\npush4 1, 0, 0, 0\nmsgEvent",
        "push1 4\npush4 0, 0, 0, 0\nmsgWindow",
        "push1 0\npush4 64, 0, 0, 0\nmsgWindow",
        "push2 6, 0\nmsgSpeed",
        "push2 1, -1\nmsgSpeed",
        "push3 2, 0, 0\nmsgWaitIcon",
        "push4 70000, 0, 0, 0\nmsgLayout",
        "push4 0, 0, 0, -1\nmsgFont",
        "push2 64, 0\nbtnState",
        "push1 64\npush4 0, 0, 1, 1\nbtnRect",
        "push1 0\npush4 0, 0, 40000, 1\nbtnRect",
        "push2 2, 0\nautoFreeLayer",
        "push2 0, 64\nautoFreeLayer",
        "push3 64, 0, 0\ntxtOverlayTarget",
        "push3 2, 32768, 0\ntxtOverlayTarget",
        "push1 \"x\"\ntxtOverlay",                                   // no target layer
        "push3 5, 0, 0\ntxtOverlayTarget\npush1 \"x\"\ntxtOverlay",  // target without a picture
        "push3 2, 0, 0\ntxtOverlayTarget\npush1 \"" + s32 + "\"\ntxtOverlay",
        "push2 0, \"" + std::string(25, 'v') +
            "\"\nstrVarSet\npush3 2, 0, 0\ntxtOverlayTarget\n"
            "push1 \"0123456789@Vs00\"\ntxtOverlay",  // too long once expanded
        "push1 -1\nselectTimeLimit",
        "push1 2147484\nselectTimeLimit",
        "msg 100000",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        // Some programs run valid commands before the bad one, such as setting a variable or a
        // target layer, so the records are reset for each case.
        TextOverlay_Reset();
        std::memset(g_GameData.scriptButtons, 0, sizeof(g_GameData.scriptButtons));
        std::memset(g_GameData.stringVars, 0, sizeof(g_GameData.stringVars));
        EXPECT_FALSE(Run(c));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(g_GameData.textOverlay.overlay.active, 0u);
        EXPECT_EQ(g_GameData.choiceTimeLimit, 0u);
        EXPECT_EQ(g_LayerRecords[2].overlaySurface, overlayBefore);
        EXPECT_EQ(g_GameData.scriptButtons[0].h, 0);
        EXPECT_EQ(g_GameData.textOverlay.autoFreeLayers[0], -1);
    }
    // Compared once after all the cases, so any change to the engine's saved state shows here,
    // though not which program made it.
    EXPECT_EQ(std::memcmp(&before, &msg->State(), sizeof(before)), 0) << "the engine changed";
}

TEST_F(CmdMessageTest, CommandsNeedingTheEngineStopWithoutIt)
{
    // Only the global pointer is cleared; the fixture still owns the engine and frees it as usual.
    g_Msg = nullptr;
    EXPECT_FALSE(Run("msg \"x@L\""));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(Run("push4 0, 0, 0, 0\nmsgStyle"));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(Run("push2 0, 5\nintVarSet"));  // the variables need no engine
}

}  // namespace
