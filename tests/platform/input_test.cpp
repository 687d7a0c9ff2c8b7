// Input bits over a fake device side: repeat timing per device, edges, click stamps, actions,
// the pad switch, the start-up step and the activation reset.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "screens/config_data.h"
#include "core/env.h"
#include "app/system.h"
#include "platform/button.h"
#include "platform/input.h"
#include "tests/platform/input_fake.h"

namespace {

// Base fixture for tests that build g_Input over a fake device side. The tests call MakeFakeInput
// themselves, because the pad setting differs between them and some need a fresh input for every
// table row.
class InputTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT has left the body early, so the next test starts with no
    // g_Input and with the real factory back. Tests that already called DropFakeInput lose
    // nothing, since deleting a null pointer does nothing.
    void TearDown() override { DropFakeInput(); }
};

// One step of a scripted press: the clock value and raw state set before Update, and whether the
// trigger bit must be set after it.
struct Poll {
    uint32_t time;
    bool down;
    bool trigger;
};

// A script for one input. bit is the position in the device's 32-bit masks, while source sets the
// raw state that should lead to that bit.
struct RepeatCase {
    const char* name;
    int32_t device;
    int32_t bit;
    std::function<void(FakeInputOs&, bool)> source;
    std::vector<Poll> polls;
};

// Plays each script against the fake clock. The first poll of every row is the press, which
// triggers at once; later polls sit on both sides of a limit to tell "more than" from "at least".
TEST_F(InputTest, RepeatTimingPerDevice)
{
    // Backspace shows the strict test with 300/33: after the repeat at 1301, 1334 is exactly 33 ms
    // later and stays quiet, while 1335 triggers. The stick at 300/100 repeats at 1301 and again
    // at 1401, exactly 100 ms later, because its interval test is "at least". In the wrap row the
    // press is 256 ms before zero, so clock 44 is 300 ms after it and 45 is 301; this works only
    // with unsigned subtraction.
    const std::vector<RepeatCase> cases = {
        // 300/100: first repeat more than 300 ms after the press, then more than 100 ms apart.
        {"arrow key",
         INPUT_KEYBOARD,
         KEY_UP,
         [](FakeInputOs& o, bool d) { o.Key(KEY_UP, d); },
         {{1000, true, true},
          {1016, true, false},
          {1300, true, false},
          {1301, true, true},
          {1401, true, false},
          {1402, true, true},
          {1502, true, false},
          {1503, true, true}}},
        {"arrow key across the clock's wrap",
         INPUT_KEYBOARD,
         KEY_RIGHT,
         [](FakeInputOs& o, bool d) { o.Key(KEY_RIGHT, d); },
         {{0xFFFFFF00u, true, true}, {44, true, false}, {45, true, true}}},
        // 0/0: every poll in which the clock moved since the last trigger.
        {"escape",
         INPUT_KEYBOARD,
         KEY_ESCAPE,
         [](FakeInputOs& o, bool d) { o.Key(KEY_ESCAPE, d); },
         {{1000, true, true}, {1000, true, false}, {1001, true, true}, {1001, true, false}, {1002, true, true}}},
        // 600/0 on a key: the interval test is "more than", so not twice at one clock value.
        {"return",
         INPUT_KEYBOARD,
         KEY_RETURN,
         [](FakeInputOs& o, bool d) { o.Key(KEY_RETURN, d); },
         {{1000, true, true}, {1600, true, false}, {1601, true, true}, {1601, true, false}, {1602, true, true}}},
        {"backspace",
         INPUT_KEYBOARD,
         KEY_BACK,
         [](FakeInputOs& o, bool d) { o.Key(KEY_BACK, d); },
         {{1000, true, true}, {1301, true, true}, {1334, true, false}, {1335, true, true}}},
        // 600/0 on a mouse button: "at least", so again at the same clock value.
        {"left button",
         INPUT_MOUSE,
         MOUSE_BUTTON0,
         [](FakeInputOs& o, bool d) { o.mouse.buttons[0] = d ? 0x80 : 0; },
         {{1000, true, true},
          {1600, true, false},
          {1601, true, true},
          {1601, true, true},
          {1601, false, false},
          {1700, true, true}}},
        {"right button",
         INPUT_MOUSE,
         MOUSE_BUTTON0 + 1,
         [](FakeInputOs& o, bool d) { o.mouse.buttons[1] = d ? 0x80 : 0; },
         {{1000, true, true}, {1000, true, false}, {1001, true, true}, {1001, true, true}}},
        {"pointer moving right",
         INPUT_MOUSE,
         MOUSE_MOVE_RIGHT,
         [](FakeInputOs& o, bool d) { o.mouse.x = d ? 7 : 0; },
         {{1000, true, true}, {1001, true, true}, {1001, true, false}}},
        // Pad bits keep the time of their last repeat across a press and test "at least".
        {"stick up",
         INPUT_PAD,
         PAD_UP,
         [](FakeInputOs& o, bool d) { o.pad.y = d ? -1000 : 0; },
         {{1000, true, true}, {1300, true, false}, {1301, true, true}, {1400, true, false}, {1401, true, true}}},
        {"pad button 1",
         INPUT_PAD,
         PAD_BUTTON0 + 1,
         [](FakeInputOs& o, bool d) { o.pad.buttons[1] = d ? 0x80 : 0; },
         {{1000, true, true}, {1601, true, true}, {1601, true, true}}},
    };
    for (const RepeatCase& c : cases) {
        // Every row gets a new input, since repeat times left by one row would shift the next. The
        // pad is switched on throughout so the same setup serves all three devices.
        FakeInputOs* os = MakeFakeInput(1);
        for (size_t i = 0; i < c.polls.size(); i++) {
            const Poll& p = c.polls[i];
            // Clock and raw state have to be in place before Update, which samples them.
            os->now = p.time;
            c.source(*os, p.down);
            g_Input->Update(-1);
            const INPUT_BUTTONS* r = g_Input->GetButtons(c.device);
            ASSERT_NE(r, nullptr) << c.name;
            const uint32_t m = 1u << c.bit;
            // held is checked on every poll as well, so a quiet trigger is known to come from the
            // timing and not from a lost key state.
            EXPECT_EQ((r->held & m) != 0, p.down) << c.name << ", poll " << i;
            EXPECT_EQ((r->trigger & m) != 0, p.trigger) << c.name << ", poll " << i;
        }
        DropFakeInput();
    }
}

// Follows held, pressed and released from poll to poll. pressed and released are edges against the
// previous poll, so the order of the steps matters: each expectation depends on the state the step
// before left behind.
TEST_F(InputTest, EdgesOfKeysPointerWheelAndUnreadableDevices)
{
    FakeInputOs* os = MakeFakeInput(0);
    auto poll = [&] {
        os->now += 16;
        g_Input->Update(-1);
    };
    // Returns held, pressed and released in that order. Whole masks are compared, so a stray bit
    // fails the test too.
    auto masks = [&](int32_t device) {
        const INPUT_BUTTONS* r = g_Input->GetButtons(device);
        return std::vector<uint32_t>{r->held, r->pressed, r->released};
    };
    const uint32_t ret = 1u << KEY_RETURN;

    os->Key(KEY_RETURN, true);
    poll();
    EXPECT_EQ(masks(INPUT_KEYBOARD), (std::vector<uint32_t>{ret, ret, 0}));
    poll();
    EXPECT_EQ(masks(INPUT_KEYBOARD), (std::vector<uint32_t>{ret, 0, 0}));
    EXPECT_EQ(g_Input->IsPressed(INPUT_KEYBOARD, KEY_RETURN), 0);
    EXPECT_EQ(g_Input->IsHeld(INPUT_KEYBOARD, KEY_RETURN + 32), 1);  // bits are taken modulo 32
    // A device that cannot be read is idle for that poll: nothing held, nothing released; the
    // key still down afterwards is a new press.
    os->failRead[INPUT_KIND_KEYBOARD] = true;
    poll();
    EXPECT_EQ(masks(INPUT_KEYBOARD), (std::vector<uint32_t>{0, 0, 0}));
    os->failRead[INPUT_KIND_KEYBOARD] = false;
    poll();
    EXPECT_EQ(masks(INPUT_KEYBOARD), (std::vector<uint32_t>{ret, ret, 0}));
    os->Key(KEY_RETURN, false);
    poll();
    EXPECT_EQ(masks(INPUT_KEYBOARD), (std::vector<uint32_t>{0, 0, ret}));
    poll();
    EXPECT_EQ(masks(INPUT_KEYBOARD), (std::vector<uint32_t>{0, 0, 0}));

    // Pointer: right, then left: left is pressed and right simply stops being held.
    const uint32_t left = 1u << MOUSE_MOVE_LEFT, right = 1u << MOUSE_MOVE_RIGHT;
    os->mouse.x = 4;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{right, right, 0}));
    os->mouse.x = -4;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{left, left, 0}));
    // Only coming to rest reports a release. The direct change from right to left above gave none
    // for right.
    os->mouse.x = 0;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{0, 0, left}));
    os->mouse.y = -1;
    poll();
    EXPECT_EQ(g_Input->IsPressed(INPUT_MOUSE, MOUSE_MOVE_UP), 1);
    os->mouse.y = 0;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{0, 0, 1u << MOUSE_MOVE_UP}));

    // Wheel: counted only with the pointer inside the window; outside, a held wheel bit is
    // neither held nor released, and turning sets nothing.
    const uint32_t wheelUp = 1u << MOUSE_WHEEL_UP, wheelDown = 1u << MOUSE_WHEEL_DOWN;
    os->mouse.z = 120;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{wheelUp, wheelUp, 0}));
    // The wheel stops in the same poll in which the pointer leaves. Inside the window this would
    // report wheelUp as released, as the last step below does for wheelDown.
    os->mouse.inWindow = 0;
    os->mouse.z = 0;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{0, 0, 0}));
    os->mouse.z = -120;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{0, 0, 0}));
    // The raw wheel value is still -120 here. Since the polls outside left no wheel bit held,
    // coming back inside makes it a new press.
    os->mouse.inWindow = 1;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{wheelDown, wheelDown, 0}));
    os->mouse.z = 0;
    poll();
    EXPECT_EQ(masks(INPUT_MOUSE), (std::vector<uint32_t>{0, 0, wheelDown}));
}

TEST_F(InputTest, ClicksNeedTheReleaseOverThePressedButton)
{
    // pressOver and releaseOver are the indices of the screen button under the pointer, with -1
    // for none. A press and release both over nothing still count as a click, because the two
    // indices agree.
    struct Case {
        int32_t pressOver, releaseOver;
        bool clearBetween;
        bool clicked;
    };
    const Case cases[] = {
        {3, 5, false, false},  {3, 3, false, true}, {-1, -1, false, true},
        {-1, 2, false, false}, {3, 3, true, false},  // the screen started, or the window was activated, in between
    };
    for (const Case& c : cases) {
        FakeInputOs* os = MakeFakeInput(0);
        // Plays one frame in a fixed order: Update finds the edges, IsClicked compares a release
        // with the stamp of the earlier press, and StampPresses then records the index for presses
        // found in this frame.
        auto frame = [&](bool down, int32_t over) {
            os->now += 16;
            os->mouse.buttons[0] = down ? 0x80 : 0;
            g_Input->Update(over);
            const int clicked = g_Input->IsClicked(INPUT_MOUSE, MOUSE_BUTTON0);
            g_Input->StampPresses(over);
            return clicked;
        };
        EXPECT_EQ(frame(true, c.pressOver), 0);
        // The button stays down while the pointer moves to releaseOver, and StampPresses runs
        // again with that index. The 3 to 5 row expects no click, so a held button must keep the
        // stamp from the frame of its press.
        EXPECT_EQ(frame(true, c.releaseOver), 0);
        // Cleared between press and release, so a release over the same button 3 finds no stamp to
        // match.
        if (c.clearBetween) g_Input->ClearStamps();
        EXPECT_EQ(frame(false, c.releaseOver), c.clicked ? 1 : 0) << c.pressOver << " -> " << c.releaseOver;
        EXPECT_EQ(frame(false, c.releaseOver), 0);  // a release is a click in its own frame only
        DropFakeInput();
    }
}

// Presses a key over button 0, activates the window, then releases the key over the same button.
// Without the reset the two indices would agree and the release would count as a click.
TEST_F(InputTest, ActivationDropsTheHoverAndThePressStamps)
{
    FakeInputOs* os = MakeFakeInput(0);
    BUTTON_ENTRY entries[1] = {{0, 0, 100, 100, 1, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1}};
    g_ButtonSet.Init(nullptr, nullptr, nullptr);
    g_ButtonSet.SetEntries(entries, 1);
    ASSERT_EQ(g_ButtonSet.HitTest(10, 10), 0);
    os->Key(KEY_LCONTROL, true);
    g_Input->Update(0);
    g_Input->StampPresses(0);

    g_Env.displayChanging = 0;
    Window_Activate(1);
    EXPECT_EQ(g_ButtonSet.GetCurrent(), -1);
    EXPECT_EQ(g_ButtonSet.GetPrevious(), -1);
    os->Key(KEY_LCONTROL, false);
    os->now += 16;
    // HitTest finds button 0 again, the index the press was stamped with, so only the dropped
    // stamp can keep IsClicked at 0.
    g_Input->Update(g_ButtonSet.HitTest(10, 10));
    EXPECT_EQ(g_Input->IsClicked(INPUT_KEYBOARD, KEY_LCONTROL), 0);
    // entries is a local array, so the global button set is emptied before the array goes out of
    // scope.
    g_ButtonSet.SetEntries(nullptr, 0);
}

// Feeds raw input from each device and asks only for the action, which is looked up across the
// devices. The rows expecting false show that an unmapped key and a switched-off pad give none.
TEST_F(InputTest, ActionsPerDeviceAndThePadSwitch)
{
    struct Case {
        const char* name;
        uint32_t gamePad;
        std::function<void(FakeInputOs&, bool)> source;
        uint32_t action;
        bool expected;
    };
    // The returned source captures its argument by value, because it is called long after this
    // helper has returned.
    auto key = [](int32_t bit) { return [bit](FakeInputOs& o, bool d) { o.Key(bit, d); }; };
    auto padButton = [](int i) { return [i](FakeInputOs& o, bool d) { o.pad.buttons[i] = d ? 0x80 : 0; }; };
    const Case cases[] = {
        {"return", 0, key(KEY_RETURN), ACTION_DECIDE, true},
        {"numpad enter", 0, key(KEY_NUMENTER), ACTION_DECIDE, true},
        {"left button", 0, [](FakeInputOs& o, bool d) { o.mouse.buttons[0] = d ? 0x80 : 0; }, ACTION_DECIDE, true},
        {"pad button 1", 1, padButton(1), ACTION_DECIDE, true},
        {"pad button 1, pad off", 0, padButton(1), ACTION_DECIDE, false},
        {"space", 0, key(KEY_SPACE), ACTION_DECIDE, false},
        {"escape", 0, key(KEY_ESCAPE), ACTION_CANCEL, true},
        {"right button", 0, [](FakeInputOs& o, bool d) { o.mouse.buttons[1] = d ? 0x80 : 0; }, ACTION_CANCEL, true},
        {"pad button 2", 1, padButton(2), ACTION_CANCEL, true},
        {"numpad 8", 0, key(KEY_NUM8), ACTION_UP, true},
        {"page down key", 0, key(KEY_NEXT), ACTION_PAGE_DOWN, true},
        {"wheel toward the user", 0, [](FakeInputOs& o, bool d) { o.mouse.z = d ? -120 : 0; }, ACTION_PAGE_DOWN, true},
        {"pad button 6", 1, padButton(6), ACTION_PAGE_UP, true},
        {"stick right", 1, [](FakeInputOs& o, bool d) { o.pad.x = d ? 1000 : 0; }, ACTION_RIGHT, true},
    };
    for (const Case& c : cases) {
        FakeInputOs* os = MakeFakeInput(c.gamePad);
        // With the pad switched off the pad may still exist; its bits carry no action then.
        if (!c.gamePad) g_Input->CreateDevice(INPUT_PAD, INPUT_KIND_PAD, 0);
        c.source(*os, true);
        g_Input->Update(-1);
        EXPECT_EQ(g_Input->IsActionPressed(c.action), c.expected ? 1 : 0) << c.name;
        EXPECT_EQ(g_Input->IsActionTriggered(c.action), c.expected ? 1 : 0) << c.name;
        // The input is still down one millisecond later, so the press edge must be gone. The
        // trigger is not checked here: inputs with 0/0 timing, such as Escape, rightly trigger
        // again once the clock has moved.
        os->now += 1;
        g_Input->Update(-1);
        EXPECT_EQ(g_Input->IsActionPressed(c.action), 0) << c.name;
        DropFakeInput();
    }
}

TEST_F(InputTest, PadButtonsFollowTheirCodesAndAnAbsentPadAnswersNothing)
{
    FakeInputOs* os = MakeFakeInput(1);
    g_Input->MapButton(INPUT_PAD, PAD_BUTTON0 + 0, PAD_BUTTON0 + 1);  // button 0 now sets bit 5
    g_Input->MapButton(INPUT_PAD, PAD_BUTTON0 + 3, 40);               // past the 32 bits: nothing
    os->pad.buttons[0] = 0x80;
    os->pad.buttons[3] = 0x80;
    g_Input->Update(-1);
    EXPECT_EQ(g_Input->IsHeld(INPUT_PAD, PAD_BUTTON0 + 1), 1);
    EXPECT_EQ(g_Input->IsHeld(INPUT_PAD, PAD_BUTTON0), 0);
    // Comparing the whole mask shows that button 3 set no bit at all. Code 40 is dropped and not
    // taken modulo 32, which would have set bit 8.
    EXPECT_EQ(g_Input->GetButtons(INPUT_PAD)->held, 1u << (PAD_BUTTON0 + 1));
    // The action belongs to the bit, not to the physical button: button 0 now sets the bit of pad
    // button 1, which carries ACTION_DECIDE.
    EXPECT_EQ(g_Input->IsActionPressed(ACTION_DECIDE), 1);
    DropFakeInput();

    // The raw pad state is set although no pad device is created, so the zeros below come from the
    // empty slot and not from an idle pad.
    os = MakeFakeInput(0);
    os->pad.buttons[1] = 0x80;
    os->pad.y = -1000;
    g_Input->Update(-1);
    EXPECT_EQ(g_Input->GetButtons(INPUT_PAD), nullptr);
    EXPECT_EQ(g_Input->IsHeld(INPUT_PAD, PAD_BUTTON0 + 1), 0);
    EXPECT_EQ(g_Input->IsPressed(INPUT_PAD, PAD_UP), 0);
    EXPECT_EQ(g_Input->IsClicked(INPUT_PAD, PAD_UP), 0);
    EXPECT_EQ(g_Input->IsHeld(7, 0), 0);
    EXPECT_EQ(g_Input->IsHeld(-1, 0), 0);
}

// An engine whose Init fails must still accept the other calls: Update does nothing visible,
// actions stay 0 and the pointer reads as 0.
TEST_F(InputTest, OnlyTheDirectInputEngineWorks)
{
    CINPUT win32(INPUT_ENGINE_WIN32);
    EXPECT_EQ(win32.Init(nullptr, nullptr), 1);
    EXPECT_STREQ(win32.GetName(), "Win32");
    EXPECT_EQ(win32.CreateDevice(INPUT_KEYBOARD, INPUT_KIND_KEYBOARD, 0), 1);
    win32.Update(3);
    EXPECT_EQ(win32.IsActionTriggered(ACTION_DECIDE), 0);
    // Starts at a nonzero value so that the 0 below proves GetMousePos wrote to it.
    int32_t x = 5, y = 5;
    win32.GetMousePos(&x, &y);
    EXPECT_EQ(x, 0);

    CINPUT other(7);
    EXPECT_EQ(other.Init(nullptr, nullptr), 1);

    // An unknown device kind and a slot outside the four are refused and leave the slot free.
    FakeInputOs* os = MakeFakeInput(0);
    // Slot 3 is valid but kind 9 is not; slot 4 below is one past the last slot, with a valid
    // kind.
    EXPECT_EQ(g_Input->CreateDevice(3, 9, 0), 1);
    EXPECT_EQ(g_Input->GetButtons(3), nullptr);
    EXPECT_EQ(g_Input->CreateDevice(4, INPUT_KIND_KEYBOARD, 0), 1);
    os->pointerX = 12;
    os->pointerY = 34;
    g_Input->GetMousePos(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
}

// Runs the "input" entries of the start-up and shutdown tables instead of MakeFakeInput, so maps,
// timings and pad handling come from the program's own step.
class InputStartupTest : public InputTest {
protected:
    // Finds a step by name, so the tests do not depend on its position in the table. An unknown
    // name gives a step with a null run, which a caller can assert on.
    static SYSTEM_STEP Step(SYSTEM_STEP* table, int n, const char* name)
    {
        for (int i = 0; i < n; i++)
            if (strcmp(table[i].name, name) == 0) return table[i];
        return SYSTEM_STEP{name, nullptr};
    }
    void SetUp() override
    {
        // Clears the shared environment so that a message left by an earlier test cannot satisfy a
        // check here.
        memset(&g_Env, 0, sizeof g_Env);
        g_InputOsFactory = []() -> CINPUT_OS* { return FakeInputOs::last = new FakeInputOs; };
    }
};

TEST_F(InputStartupTest, StepMapsTheDevicesAndTurnsAMissingPadOff)
{
    SYSTEM_STEP init = Step(g_InitSteps, SYSTEM_INIT_STEPS, "input");
    SYSTEM_STEP release = Step(g_ShutdownSteps, SYSTEM_SHUTDOWN_STEPS, "input");
    ASSERT_NE(init.run, nullptr);
    ASSERT_NE(release.run, nullptr);

    g_CfgSystem.gamePad = 1;
    // Replaces the factory from SetUp with one whose pad cannot be created; it must be in place
    // before the step runs, since the step makes the device side.
    g_InputOsFactory = []() -> CINPUT_OS* {
        FakeInputOs::last = new FakeInputOs;
        FakeInputOs::last->padAttached = false;
        return FakeInputOs::last;
    };
    // A missing pad is no start-up failure: the step returns 0 and clears the gamePad setting
    // instead.
    ASSERT_EQ(init.run(), 0);
    ASSERT_NE(g_Input, nullptr);
    EXPECT_STREQ(g_Input->GetName(), "DirectInput");
    EXPECT_EQ(g_CfgSystem.gamePad, 0u);
    EXPECT_EQ(g_Input->GetButtons(INPUT_PAD), nullptr);
    const INPUT_BUTTONS* kb = g_Input->GetButtons(INPUT_KEYBOARD);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->bitCount, 31);
    EXPECT_EQ(kb->code[KEY_F9], 67u);
    EXPECT_EQ(kb->code[KEY_RSHIFT], 54u);
    EXPECT_EQ(g_Input->GetButtons(INPUT_MOUSE)->bitCount, 14);
    EXPECT_EQ(g_Input->GetButtons(INPUT_MOUSE)->delay[MOUSE_BUTTON0], 600u);

    release.run();
    EXPECT_EQ(g_Input, nullptr);
    release.run();  // twice: nothing left to release
}

TEST_F(InputStartupTest, PadPresentGetsItsMapAndTimings)
{
    SYSTEM_STEP init = Step(g_InitSteps, SYSTEM_INIT_STEPS, "input");
    g_CfgSystem.gamePad = 1;
    ASSERT_EQ(init.run(), 0);
    EXPECT_EQ(g_CfgSystem.gamePad, 1u);
    const INPUT_BUTTONS* pad = g_Input->GetButtons(INPUT_PAD);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->bitCount, 14);
    // Bit 13 is the last of the pad's 14 bits and maps to its own number.
    EXPECT_EQ(pad->code[13], 13u);
    // The paging buttons repeat at 300/33, the same timing as backspace, not the 600/0 of the
    // decide button.
    EXPECT_EQ(pad->delay[PAD_BUTTON0 + 6], 300u);
    EXPECT_EQ(pad->interval[PAD_BUTTON0 + 6], 33u);
    EXPECT_EQ(pad->action[PAD_BUTTON0 + 7], static_cast<uint32_t>(ACTION_PAGE_DOWN));
}

TEST_F(InputStartupTest, EngineThatDoesNotOpenStopsTheStartWithItsName)
{
    SYSTEM_STEP init = Step(g_InitSteps, SYSTEM_INIT_STEPS, "input");
    g_InputOsFactory = []() -> CINPUT_OS* {
        FakeInputOs::last = new FakeInputOs;
        FakeInputOs::last->failOpen = true;
        return FakeInputOs::last;
    };
    // A failed Open, unlike a missing pad, makes the step return 1 and leave a message naming the
    // engine.
    ASSERT_EQ(init.run(), 1);
    EXPECT_NE(strstr(g_Env.message, "DirectInput の初期化に失敗しました。"), nullptr) << g_Env.message;
    // The prefix is compared over exactly 8 characters, seven for the tag and one for the line
    // break, so the message must begin with it.
    EXPECT_EQ(strncmp(g_Env.message, "[error]\n", 8), 0);
}

}  // namespace
