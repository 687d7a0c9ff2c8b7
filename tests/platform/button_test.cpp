// Button sets: hit tests through the letterbox of each display mode, hover, cursor switching,
// pointer warps, linear and directional focus, focus by actions; sliders; button tables written
// by the configuration writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/config_data.h"
#include "core/device_display.h"
#include "app/system.h"
#include "app/system_links.h"
#include "platform/button.h"
#include "platform/input.h"
#include "tests/platform/input_fake.h"
#include "tools/lib/config_writer.h"

namespace {

// An enabled entry with no links, anchored at its centre.
BUTTON_ENTRY Entry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t enabled = 1)
{
    return BUTTON_ENTRY{x, y, w, h, enabled, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
}

struct Warp {
    void* window;
    int32_t x, y;
};

std::vector<Warp> g_warps;
std::vector<void*> g_cursors;

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = g_ButtonOs;
        g_ButtonOs.warpPointer = [](void* w, int32_t x, int32_t y) { g_warps.push_back({w, x, y}); };
        g_ButtonOs.showCursor = [](void* c) { g_cursors.push_back(c); };
        g_warps.clear();
        g_cursors.clear();
        set.Init(window, nullptr, nullptr);
    }
    void TearDown() override
    {
        g_ButtonOs = saved;
        g_ButtonSet.SetEntries(nullptr, 0);
        DropFakeInput();
    }
    // The index the pointer was warped onto by the last focus call, -1 when it did not move.
    int32_t Warped(const std::vector<BUTTON_ENTRY>& table)
    {
        if (g_warps.empty()) return -1;
        const Warp w = g_warps.back();
        g_warps.clear();
        for (size_t i = 0; i < table.size(); i++) {
            const BUTTON_ENTRY& e = table[i];
            if (w.x == e.x + (e.w >> 1) && w.y == e.y + (e.h >> 1)) return static_cast<int32_t>(i);
        }
        return -2;
    }

    BUTTON_OS saved;
    CBUTTON_SET set;
    void* window = reinterpret_cast<void*>(0x1234);
};

TEST_F(ButtonTest, HitTestThroughTheLetterboxOfEachMode)
{
    std::vector<BUTTON_ENTRY> table = {
        Entry(100, 100, 200, 50, 0),  // 0: disabled, on top of 1
        Entry(100, 100, 200, 50),     // 1
        Entry(150, 120, 200, 50, 2),  // 2: overlaps 1; any non-zero value enables
        Entry(0, 0, 10, 10),          // 3: the frame's top-left corner
    };
    set.SetEntries(table.data(), static_cast<int32_t>(table.size()));
    struct Case {
        const char* mode;
        int32_t offsetX, offsetY;
        float scaleX, scaleY;
        int32_t cx, cy;
        int32_t hit;
    };
    const Case cases[] = {
        // Window: client pixels are logical pixels. Right and bottom edges are outside.
        {"window", 0, 0, 1.0f, 1.0f, 100, 100, 1},
        {"window", 0, 0, 1.0f, 1.0f, 99, 100, -1},
        {"window", 0, 0, 1.0f, 1.0f, 160, 125, 1},  // in both 1 and 2: the lower index
        {"window", 0, 0, 1.0f, 1.0f, 300, 125, 2},  // past 1's right edge
        {"window", 0, 0, 1.0f, 1.0f, 349, 169, 2},
        {"window", 0, 0, 1.0f, 1.0f, 350, 169, -1},
        {"window", 0, 0, 1.0f, 1.0f, 349, 170, -1},
        {"window", 0, 0, 1.0f, 1.0f, 9, 9, 3},
        // Full screen: centred unscaled in a larger display mode.
        {"full screen", 112, 84, 1.0f, 1.0f, 112, 84, 3},
        {"full screen", 112, 84, 1.0f, 1.0f, 111, 84, -1},  // one pixel left of the frame
        {"full screen", 112, 84, 1.0f, 1.0f, 212, 184, 1},
        // Borderless: fitted with a scale and side margins.
        {"borderless", 320, 0, 1.5f, 1.5f, 320, 0, 3},
        {"borderless", 320, 0, 1.5f, 1.5f, 319, 0, 3},    // -0.67 truncates to 0
        {"borderless", 320, 0, 1.5f, 1.5f, 318, 0, -1},   // -1.33 truncates to -1
        {"borderless", 320, 0, 1.5f, 1.5f, 334, 14, 3},   // 9.33
        {"borderless", 320, 0, 1.5f, 1.5f, 335, 15, -1},  // 10
        {"borderless", 320, 0, 1.5f, 1.5f, 320 + 150, 150, 1},
        {"borderless", 240, 0, 1.8f, 1.8f, 240 + 539, 224, 1},  // (299.4, 124.4): still in 1
        {"borderless", 240, 0, 1.8f, 1.8f, 240 + 541, 224, 2},  // (300.6, 124.4): past 1
    };
    for (const Case& c : cases) {
        set.SetOffset(c.offsetX, c.offsetY);
        set.SetScale(c.scaleX, c.scaleY);
        int32_t hit = set.HitTest(c.cx, c.cy);
        EXPECT_EQ(hit, c.hit) << c.mode << " (" << c.cx << ", " << c.cy << ")";
        int32_t mx, my;
        set.GetMousePos(&mx, &my);
        EXPECT_EQ(mx, c.cx);
        EXPECT_EQ(my, c.cy);
    }
    // A zero scale hits nothing instead of failing.
    set.SetScale(0.0f, 0.0f);
    set.SetOffset(0, 0);
    EXPECT_EQ(set.HitTest(0, 0), -1);
    EXPECT_EQ(set.HitTest(5, 5), -1);
}

TEST_F(ButtonTest, HoverEnterOnlyInTheFrameThePointerEntered)
{
    std::vector<BUTTON_ENTRY> table = {Entry(0, 0, 50, 50), Entry(100, 0, 50, 50)};
    set.SetEntries(table.data(), 2);
    EXPECT_EQ(set.HitTest(10, 10), 0);
    EXPECT_EQ(set.IsHoverEnter(0, 0, 1), 1);
    EXPECT_EQ(set.HitTest(11, 10), 0);
    EXPECT_EQ(set.GetPrevious(), 0);
    EXPECT_EQ(set.IsHoverEnter(0, 0, 1), 0);
    EXPECT_EQ(set.HitTest(110, 10), 1);
    EXPECT_EQ(set.IsHoverEnter(1, 0, 1), 1);
    EXPECT_EQ(set.IsHoverEnter(1, 0, 0), 0);  // outside the range
    EXPECT_EQ(set.HitTest(70, 10), -1);
    EXPECT_EQ(set.GetPrevious(), 1);
    EXPECT_EQ(set.IsHoverEnter(-1, -1, 5), 1);
    set.SetCurrent(-1);
    EXPECT_EQ(set.GetCurrent(), -1);
    set.HitTest(10, 10);
    set.ResetHover();
    EXPECT_EQ(set.GetCurrent(), -1);
    EXPECT_EQ(set.GetPrevious(), -1);
}

TEST_F(ButtonTest, CursorSwitchingFollowsThePlainCursorWord)
{
    void* idle = reinterpret_cast<void*>(0x11);
    void* hover = reinterpret_cast<void*>(0x22);
    std::vector<BUTTON_ENTRY> table = {Entry(0, 0, 50, 50), Entry(100, 0, 50, 50)};
    table[1].plainCursor = 1;
    set.Init(window, &idle, &hover);
    set.SetEntries(table.data(), 2);
    set.HitTest(10, 10);   // enters 0: hover cursor
    set.HitTest(12, 10);   // stays: nothing shown
    set.HitTest(110, 10);  // enters 1, a plain entry: idle cursor
    set.HitTest(70, 10);   // leaves: idle cursor
    set.HitTest(71, 10);   // still nothing hovered: nothing shown
    set.ResetHover();
    EXPECT_EQ(g_cursors, (std::vector<void*>{idle, hover, idle, idle, idle}));

    // Without cursors (the game's own set) nothing is shown.
    g_cursors.clear();
    set.Init(window, nullptr, nullptr);
    set.SetEntries(table.data(), 2);
    set.HitTest(10, 10);
    set.HitTest(70, 10);
    EXPECT_TRUE(g_cursors.empty());
}

TEST_F(ButtonTest, WarpGoesToTheAnchorInClientPixels)
{
    std::vector<BUTTON_ENTRY> table = {Entry(100, 50, 41, 21), Entry(100, 50, 40, 20), Entry(10, 10, 10, 10)};
    table[0].anchorDx = 3;
    table[0].anchorDy = -2;
    table[1].anchorKind = 1;
    table[1].anchorDx = 5;
    table[1].anchorDy = 6;
    table[2].anchorKind = 7;
    set.SetEntries(table.data(), 3);

    set.WarpCursor(0);  // centre by halves: 100 + 20 + 3, 50 + 10 - 2
    set.WarpCursor(1);  // corner: 105, 56
    set.WarpCursor(2);  // a bad kind moves nothing
    set.SetOffset(320, 10);
    set.SetScale(1.5f, 1.5f);
    set.WarpCursor(1);  // 320 + 157.5, 10 + 84
    ASSERT_EQ(g_warps.size(), 3u);
    EXPECT_EQ(g_warps[0].window, window);
    EXPECT_EQ(g_warps[0].x, 123);
    EXPECT_EQ(g_warps[0].y, 58);
    EXPECT_EQ(g_warps[1].x, 105);
    EXPECT_EQ(g_warps[1].y, 56);
    EXPECT_EQ(g_warps[2].x, 477);
    EXPECT_EQ(g_warps[2].y, 94);
}

TEST_F(ButtonTest, LinearFocusSkipsDisabledEntriesAndWraps)
{
    std::vector<BUTTON_ENTRY> table;
    for (int i = 0; i < 5; i++) table.push_back(Entry(100 * i, 0, 50, 50));
    table[0].enabled = 0;
    set.SetEntries(table.data(), 5);
    struct Case {
        const char* op;
        int32_t from;
        int32_t to;  // -1: the pointer does not move
    };
    const Case cases[] = {
        {"next", 4, 1},  {"next", -1, 1}, {"next", 2, 3},   {"next", 9, 1},   {"prev", 1, 4},
        {"prev", -1, 4}, {"prev", 3, 2},  {"first", -1, 1}, {"first", 1, -1}, {"first", 3, 1},
    };
    for (const Case& c : cases) {
        if (!strcmp(c.op, "next")) set.FocusNext(c.from);
        else if (!strcmp(c.op, "prev")) set.FocusPrev(c.from);
        else set.FocusFirst(c.from);
        EXPECT_EQ(Warped(table), c.to) << c.op << " from " << c.from;
    }
    // The only enabled entry, already focused: nothing moves. None enabled: nothing moves.
    set.SetAllEnabled(0);
    set.SetEnabled(2, 1);
    set.FocusNext(2);
    set.FocusPrev(2);
    EXPECT_EQ(Warped(table), -1);
    set.SetAllEnabled(0);
    set.FocusNext(-1);
    set.FocusPrev(3);
    set.FocusFirst(-1);
    EXPECT_EQ(Warped(table), -1);
    set.SetEntries(nullptr, 0);
    set.FocusNext(-1);
    EXPECT_EQ(Warped(table), -1);
}

TEST_F(ButtonTest, DirectionalFocusFollowsLinksAndAlwaysEnds)
{
    std::vector<BUTTON_ENTRY> table;
    for (int i = 0; i < 8; i++) table.push_back(Entry(100 * i, 0, 50, 50));
    // 2 -right-> 3 (disabled) -right-> 4.
    table[2].right = 3;
    table[3].enabled = 0;
    table[3].right = 4;
    // 2 -left-> 5 (disabled) -left-> 6 (disabled) -left-> 2: a disabled cycle back to 2.
    table[2].left = 5;
    table[5].enabled = 0;
    table[5].left = 6;
    table[6].enabled = 0;
    table[6].left = 2;
    // 2 -up-> 5 -up-> 6 -up-> 5 ...: a disabled cycle that never comes back to 2.
    table[5].up = 6;
    table[6].up = 5;
    table[2].up = 5;
    // 2 -down-> outside the table.
    table[2].down = 99;
    // Diagonals: one link each.
    table[1].upLeft = 0;
    table[1].upRight = 2;
    table[1].downLeft = 4;
    table[1].downRight = 7;
    table[0].up = 1;
    table[4].left = 1;
    set.SetEntries(table.data(), 8);
    struct Case {
        int32_t from, dx, dy;
        int32_t to;
    };
    const Case cases[] = {
        {2, 1, 0, 4},    // over the disabled 3
        {2, -1, 0, -1},  // the cycle comes back to 2
        {2, 0, 1, -1},   // a cycle without 2 ends after the table's length
        {2, 0, -1, -1},  // a link outside the table is none
        {4, 1, 0, -1},   // no link
        {0, 0, 1, 1},    // dy = 1 is up
        {4, -1, 0, 1},  {1, -1, 1, 0}, {1, 1, 1, 2},
        {1, -1, -1, 4}, {1, 1, -1, 7}, {-1, 1, 0, 0},   // no focus: the first enabled entry
        {2, 0, 0, -1},  {2, 2, 0, -1}, {2, 0, -2, -1},  // no direction
    };
    for (const Case& c : cases) {
        set.FocusDirection(c.from, c.dx, c.dy);
        EXPECT_EQ(Warped(table), c.to) << "from " << c.from << " (" << c.dx << ", " << c.dy << ")";
    }
}

TEST_F(ButtonTest, FocusByTriggeredActions)
{
    FakeInputOs* os = MakeFakeInput(0);
    std::vector<BUTTON_ENTRY> table;
    for (int i = 0; i < 3; i++) table.push_back(Entry(100 * i, 0, 50, 50));
    table[1].up = 0;
    table[1].downRight = 2;
    g_ButtonSet.Init(nullptr, nullptr, nullptr);
    g_ButtonSet.SetEntries(table.data(), 3);
    auto press = [&](int32_t bit) {
        for (int32_t b = 0; b < KEY_COUNT; b++) os->Key(b, b == bit);
        os->now += 16;
        g_Input->Update(-1);
    };
    press(KEY_RIGHT);
    EXPECT_EQ(Sys_MoveFocusByKeys(1), 1);
    EXPECT_EQ(Warped(table), 2);
    press(KEY_NUM8);  // up: back
    EXPECT_EQ(Sys_MoveFocusByKeys(1), -1);
    EXPECT_EQ(Warped(table), 0);
    press(-1);
    EXPECT_EQ(Sys_MoveFocusByKeys(1), 0);
    EXPECT_EQ(Warped(table), -1);

    press(KEY_UP);
    EXPECT_EQ(Sys_MoveFocus2D(1), 0);
    EXPECT_EQ(Warped(table), 0);
    // Down and right together: the down-right link.
    for (int32_t b = 0; b < KEY_COUNT; b++) os->Key(b, b == KEY_DOWN || b == KEY_RIGHT);
    os->now += 16;
    g_Input->Update(-1);
    Sys_MoveFocus2D(1);
    EXPECT_EQ(Warped(table), 2);
}

TEST_F(ButtonTest, DisplaySwitchHookReachesTheSharedSet)
{
    const auto savedHooks = g_DeviceDisplayHooks;
    System_LinkModules();
    ASSERT_NE(g_DeviceDisplayHooks.setButtonGeometry, nullptr);
    std::vector<BUTTON_ENTRY> table = {Entry(0, 0, 10, 10)};
    g_ButtonSet.SetEntries(table.data(), 1);
    g_DeviceDisplayHooks.setButtonGeometry(320, 0, 1.5f, 1.5f);
    EXPECT_EQ(g_ButtonSet.HitTest(319, 0), 0);
    EXPECT_EQ(g_ButtonSet.HitTest(318, 0), -1);
    EXPECT_EQ(g_ButtonSet.HitTest(334, 14), 0);
    g_DeviceDisplayHooks = savedHooks;
}

TEST_F(ButtonTest, SliderPercentDragAndClamping)
{
    std::vector<BUTTON_ENTRY> table = {Entry(100, 200, 300, 20), Entry(0, 200, 20, 20)};
    set.SetEntries(table.data(), 2);
    CSLIDER slider;
    slider.Init(&set, 0, 1, 0, 50);
    EXPECT_EQ(table[1].x, 240);
    EXPECT_EQ(slider.GetPercentX(), 50);

    slider.SetPercentX(33);  // 280 pixels of run: 92 along
    EXPECT_EQ(table[1].x, 100 + 92);
    EXPECT_EQ(slider.GetPercentX(), 32);  // 92 * 100 / 280 truncates

    // Grab the knob 5 pixels right of its left edge, then drag.
    set.HitTest(197, 205);
    slider.SetDrag(1);
    EXPECT_EQ(slider.IsDragging(), 1);
    set.HitTest(-500, 205);
    EXPECT_EQ(slider.GetKnobX(), 100);
    EXPECT_EQ(slider.GetPercentX(), 0);
    set.HitTest(2000, 205);
    EXPECT_EQ(slider.GetKnobX(), 380);
    EXPECT_EQ(slider.GetPercentX(), 100);
    set.HitTest(255, 205);
    slider.Update();
    EXPECT_EQ(table[1].x, 250);
    slider.SetDrag(0);
    set.HitTest(2000, 205);
    slider.Update();
    EXPECT_EQ(slider.GetKnobX(), 250);  // no longer dragging: the knob stays

    // Through the letterbox: the pointer is converted as the hit test converts it.
    set.SetOffset(320, 0);
    set.SetScale(1.5f, 1.5f);
    slider.SetPercentX(0);
    set.HitTest(320 + 165, 300);  // logical 110: 10 past the knob's left edge
    slider.SetDrag(1);
    set.HitTest(320 + 315, 300);  // logical 210
    EXPECT_EQ(slider.GetKnobX(), 200);
    slider.SetDrag(0);

    // A knob as wide as its track has no run.
    table[1].w = 300;
    EXPECT_EQ(slider.GetPercentX(), 0);

    // Vertical.
    std::vector<BUTTON_ENTRY> column = {Entry(10, 100, 20, 200), Entry(10, 0, 20, 40)};
    CBUTTON_SET vset;
    vset.Init(nullptr, nullptr, nullptr);
    vset.SetEntries(column.data(), 2);
    CSLIDER vslider;
    vslider.Init(&vset, 0, 1, 1, 25);
    EXPECT_EQ(column[1].y, 140);
    vset.HitTest(15, 145);
    vslider.SetDrag(1);
    vset.HitTest(15, 1000);
    vslider.Update();
    EXPECT_EQ(column[1].y, 260);

    CSLIDER unset;
    EXPECT_EQ(unset.GetPercentX(), 0);
    unset.Update();
}

TEST(ButtonTableWriter, EntriesLandAsTheReaderSeesThem)
{
    const std::string text =
        "[title]\n"
        "@0x100 button 0 = 10 20 30 40 1\n"
        "@0x100 button 2 = -5 6 7 8 2 99 1 -3 4 1 0 1 2 3 4 5 6 7\n";
    CONFIG_WRITER_ENTRIES out;
    std::string error;
    ASSERT_EQ(ConfigWriter_Parse(text, &out, &error), 0) << error;
    const std::vector<uint8_t>& block = out.entry[1];
    BUTTON_ENTRY e[3];
    ASSERT_GE(block.size(), 32u + 0x100 + sizeof e);
    memcpy(e, &block[32 + 0x100], sizeof e);
    EXPECT_EQ(e[0].x, 10);
    EXPECT_EQ(e[0].h, 40);
    EXPECT_EQ(e[0].enabled, 1);
    EXPECT_EQ(e[0].value, 0);
    EXPECT_EQ(e[0].up, -1);
    EXPECT_EQ(e[0].downRight, -1);
    EXPECT_EQ(e[1].x, 0);  // not described: zero
    EXPECT_EQ(e[2].x, -5);
    EXPECT_EQ(e[2].value, 99);
    EXPECT_EQ(e[2].anchorDx, -3);
    EXPECT_EQ(e[2].plainCursor, 1);
    EXPECT_EQ(e[2].up, 0);
    EXPECT_EQ(e[2].downRight, 7);

    const char* bad[] = {
        "[title]\n@0x100 button 0 = 1 2 3 4\n",                                          // too few
        "[title]\n@0x100 button 0 = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n",  // too many
        "[title]\n@0x100 button = 1 2 3 4 5\n",                                          // no index
        "[title]\n@0x100 button 1000 = 1 2 3 4 5\n",                                     // outside the block
        "[title]\n@0x100 button 0 = 1 2 x 4 5\n",
    };
    for (const char* b : bad) EXPECT_EQ(ConfigWriter_Parse(b, &out, &error), 1) << b;
}

}  // namespace
