// The map select over frames: the zoom in or the plain fade by variable 504, an area chosen and
// zoomed into, the menu that opens on hover and hands over to the save or settings screen, the
// strips' animation, and hostile map numbers, area counts and label kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screens/config_data.h"
#include "app/system_links.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "screens/game_config.h"
#include "screens/map.h"
#include "screens/mode_args.h"
#include "tests/screens/select_harness.h"

namespace {

enum { FLAG_BASE = 1900, MAP = 5 };

class Map : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&g_CfgMap, 0, sizeof g_CfgMap);
        g_CfgGame.sysMenuStyle = SYSMENU_TOP;
        g_MapState.menuOpen = g_MapState.menuSliding = 0;
        MAP_CONFIG& c = g_CfgMap;
        c.buttons[MAP_ROW_HANDLE] = {0, 0, 800, 10, 0};
        for (int32_t k = 0; k < 11; k++) c.buttons[MAP_ROW_SAVE + k] = {10 + k * 60, 20, 50, 30, 0};
        c.buttons[MAP_ROW_PANEL] = {0, 0, 800, 60, 0};
        c.buttons[MAP_ROW_TITLE] = {600, 500, 150, 50, 0};
        c.flagBase = FLAG_BASE;
        c.iconBase = 440;
        c.labelBase = 470;
        c.hoverVoice = 11;
        c.chooseVoice = 12;
        c.labelKinds[1] = {0, 500, 500, -20, 400, 430, 4, 3};
        MAP_RECORD& m = c.maps[MAP];
        m.background = 433;
        m.musicEntry = 6;
        m.areaCount = 3;
        for (int16_t a = 0; a < 3; a++) m.areas[a] = {0, static_cast<int16_t>(100 + a * 200), 300, 80, 60, 1};
        GameFlag_Set(FLAG_BASE + 0, 1);
        GameFlag_Set(FLAG_BASE + 2, 1);
    }
    void Open(int32_t from, int32_t map = MAP)
    {
        GameVar_Set(GVAR_MODE_ARG0, from);
        GameVar_Set(GVAR_MODE_ARG1, map);
        h.Push(MODE_MAP);
    }
    int CountBlits(uint32_t src) const { return h.fake.CountSrc(src); }
    SelectHarness h;
};

TEST_F(Map, EntryByZoomOrByThePlainFade)
{
    struct Case {
        int32_t from;
        uint32_t firstPhase;
        int frames;  // to phase 2
    } cases[] = {{0, MAP_PHASE_ZOOM_IN, 30}, {2, MAP_PHASE_ZOOM_IN, 30}, {-1, MAP_PHASE_FADE_IN, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Open(c.from);
        h.Frame();
        EXPECT_EQ(h.Phase(), c.firstPhase);
        EXPECT_TRUE(h.fake.Logged("music:6"));
        int n = 1;
        while (h.Phase() != MAP_PHASE_MAIN && n < 100) {
            h.Frame();
            n++;
        }
        EXPECT_EQ(n, c.frames + 1);
        // Open areas and the menu handle react; the closed area 1 does not.
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_AREA + 0), 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_AREA + 1), 0);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_AREA + 2), 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_HANDLE), 1);
        EXPECT_EQ(g_ButtonSet.GetValue(MAP_ROW_SAVE), 1);
        h.manager.Pop();
    }
}

TEST_F(Map, AChosenAreaIsZoomedIntoAndAnswered)
{
    Open(0);
    ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
    h.Frame(MAP_ROW_AREA + 2);
    EXPECT_TRUE(h.fake.Logged("voice:11"));  // the pointer entered an area
    h.Frame(MAP_ROW_AREA + 2);
    EXPECT_FALSE(h.fake.Logged("voice:11"));
    h.Decide(MAP_ROW_AREA + 2);
    EXPECT_TRUE(h.fake.Logged("voice:12"));
    EXPECT_TRUE(h.fake.Logged("musicfade:15"));
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), 2);
    EXPECT_EQ(g_MapState.chosen, 2);
    EXPECT_EQ(h.Phase(), MAP_PHASE_ZOOM_OUT);
    // The capture shows the hovered icon and no title.
    bool hoveredIcon = false;
    for (const FakeBlit& b : h.fake.blits) {
        EXPECT_FALSE(b.dst == SURF_MAP_CAPTURE && b.src == SURF_MAP_TITLE);
        hoveredIcon |= b.dst == SURF_MAP_CAPTURE && b.src == SURF_MAP_AREA + 5 * 2 + 1;
    }
    EXPECT_TRUE(hoveredIcon);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_AREA + 2), 0);

    // The zoom moves the capture toward the area's centre (540, 330) over 60 frames.
    int frames = 0;
    int32_t lastDx = 0;
    while (h.Mode() == MODE_MAP && frames < 100) {
        h.Frame();
        frames++;
        for (const FakeBlit& b : h.fake.blits)
            if (b.src == SURF_MAP_CAPTURE) {
                EXPECT_LE(b.dx, lastDx);
                lastDx = b.dx;
            }
    }
    EXPECT_EQ(frames, 60);    // the decide's frame was the first of the 60
    EXPECT_LT(lastDx, -400);  // toward (400 - 540) x 3 at the end
    EXPECT_EQ(h.Mode(), MODE_GAME);
    EXPECT_EQ(g_GameData.trailOn, 0u);  // switched on during the zoom, off in the uninit
    EXPECT_TRUE(h.fake.Logged("release:652"));
    EXPECT_TRUE(h.fake.Logged("music:release"));
}

TEST_F(Map, TheMenuOpensOnHoverAndHandsOverToItsScreen)
{
    struct Case {
        int32_t row;
        int32_t next;
    } cases[] = {{MAP_ROW_SAVE, MODE_SAVEDATA}, {MAP_ROW_LOAD, MODE_SAVEDATA}, {MAP_ROW_OPTION, MODE_OPTION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.row != MAP_ROW_SAVE) {
            // Left open by the last visit: drawn with its buttons off until the pointer moves.
            EXPECT_EQ(g_MapState.menuOpen, 1);
            Open(-1);
            ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
            h.Frame(MAP_ROW_HANDLE);
            EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_SAVE), 0);
            EXPECT_GT(CountBlits(SURF_SYSTEM_IMAGE + 3), 0);
            h.Frame(-1);
            for (int i = 0; i < 13; i++) h.Frame(-1);
            EXPECT_EQ(g_MapState.menuOpen, 0);
            h.manager.Pop();
        }
        Open(-1);
        ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
        h.Frame(MAP_ROW_HANDLE);
        EXPECT_EQ(g_MapState.menuOpen, 1);
        EXPECT_EQ(g_MapState.menuSliding, 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_HANDLE), 0);
        for (int i = 0; i < 12; i++) h.Frame(MAP_ROW_PANEL);
        EXPECT_EQ(g_MapState.menuSliding, 0);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_SAVE), 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_OPTION), 1);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_OPTION + 1), 0);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_PANEL), 1);
        // Onto a menu button: the menu stays open; then the decide hands over.
        h.Frame(c.row);
        EXPECT_EQ(g_MapState.menuSliding, 0);
        h.Decide(c.row);
        EXPECT_TRUE(h.fake.Logged("se:decide"));
        EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), -1);
        EXPECT_EQ(h.Phase(), MAP_PHASE_FADE_OUT);
        if (c.row == MAP_ROW_SAVE) EXPECT_TRUE(h.fake.Logged("create:5:96x72"));
        h.calls.clear();
        ASSERT_TRUE(h.RunUntilPopped());
        EXPECT_EQ(h.Mode(), c.next);
        EXPECT_EQ(h.manager.GetPrevMode(), MODE_GAME);
        EXPECT_EQ(h.Calls("uninit 2"), 0);  // the game below is left without its uninit
        EXPECT_EQ(h.Calls("init " + std::to_string(c.next)), 1);
        EXPECT_EQ(g_MapState.menuOpen, 1);  // still open on the next visit
    }
}

TEST_F(Map, MovingOffTheOpenMenuClosesIt)
{
    Open(-1);
    ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
    h.Frame(MAP_ROW_HANDLE);
    h.Frame(-1);  // still opening: it stays
    EXPECT_EQ(g_MapState.menuSliding, 1);
    for (int i = 0; i < 12; i++) h.Frame(MAP_ROW_PANEL);
    h.Frame(-1);
    EXPECT_EQ(g_MapState.menuSliding, -1);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_SAVE), 0);
    for (int i = 0; i < 13; i++) h.Frame(-1);
    EXPECT_EQ(g_MapState.menuOpen, 0);
    EXPECT_EQ(g_MapState.menuSliding, 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_HANDLE), 1);
}

TEST_F(Map, StripsRunHoldAndLoopForOpenAndClosedAreas)
{
    // Kind 1: 4 cells at half a cell a frame, then a hold of 3 frames; kind 2 loops at once.
    g_CfgMap.labelKinds[2] = {0, 0, 0, 0, 0, 0, 2, 0};
    g_CfgMap.maps[MAP].areas[2].labelKind = 2;
    Open(-1);
    ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
    struct Row {
        int frame;
        float cell1;  // area 1 (closed) runs like area 0
        uint32_t state1;
        float cell2;
    } rows[] = {
        {1, 0.5f, 0, 0.5f}, {2, 1.0f, 0, 1.0f},  {3, 1.5f, 0, 1.5f},  {4, 2.0f, 0, 0.0f},  {7, 3.5f, 0, 1.5f},
        {8, 3.0f, 1, 0.0f}, {10, 3.0f, 1, 1.0f}, {11, 0.0f, 0, 1.5f}, {12, 0.5f, 0, 0.0f},
    };
    MAP_AREA* areas = g_CfgMap.maps[MAP].areas;
    for (MAP_AREA* a = areas; a < areas + 3; a++) a->frame = a->holdTime = 0, a->animState = 0;
    int done = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        while (done < r.frame) {
            h.Frame();
            done++;
        }
        EXPECT_FLOAT_EQ(areas[1].frame, r.cell1);
        EXPECT_EQ(areas[1].animState, r.state1);
        EXPECT_FLOAT_EQ(areas[0].frame, areas[1].frame);
        EXPECT_FLOAT_EQ(areas[2].frame, r.cell2);
    }
}

TEST_F(Map, HostileNumbersAreCheckedAgainstTheirTables)
{
    struct Case {
        const char* what;
        int32_t map;
        int32_t areaCount;
        int16_t labelKind;
        int32_t wantAreas;
        bool strips;
    } cases[] = {
        {"a good map", MAP, 3, 1, 3, true},
        {"map -2", -2, 3, 1, 0, false},
        {"map 64", 64, 3, 1, 0, false},
        {"map far out", 0x7FFFFFFF, 3, 1, 0, false},
        {"negative area count", MAP, -1, 1, 0, false},
        {"area count 11", MAP, 11, 1, 10, true},
        {"area count far out", MAP, 100000, 1, 10, true},
        {"label kind 32", MAP, 3, 32, 3, false},
        {"label kind -5", MAP, 3, -5, 3, false},
        {"label kind 31 without frames", MAP, 3, 31, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAP_RECORD& m = g_CfgMap.maps[MAP];
        m.areaCount = c.areaCount;
        for (int16_t a = 0; a < MAP_AREA_MAX; a++) {
            m.areas[a] = {0, static_cast<int16_t>(10 + a * 70), 300, 60, 60, c.labelKind};
            m.areas[a].frame = a == 3 ? 1e30f : 0.0f;  // working fields from a damaged file
            GameFlag_Set(FLAG_BASE + a, 1);
        }
        h.fake.surfW[SURF_MAP_AREA + 2] = 32;  // area 0's strip: 4 cells of 16
        h.fake.surfH[SURF_MAP_AREA + 2] = 64;
        Open(-1, c.map);
        ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
        EXPECT_EQ(Map_AreaCount(), c.wantAreas);
        int enabled = 0;
        for (int32_t row = MAP_ROW_AREA; row < MAP_ROW_COUNT; row++) enabled += g_ButtonSet.IsEnabled(row) != 0;
        EXPECT_EQ(enabled, c.wantAreas);
        h.Frame(MAP_ROW_AREA);
        EXPECT_EQ(CountBlits(SURF_MAP_AREA + 2) > 0, c.strips);
        EXPECT_EQ(CountBlits(SURF_MAP_AREA + 3) > 0, false);  // label surfaces were never made
        if (c.wantAreas > 3) EXPECT_FLOAT_EQ(m.areas[3].frame, 0.5f);
        h.manager.Pop();
    }
}

TEST_F(Map, ParserTakesTheMenuRowsFromTheGameBlock)
{
    std::vector<uint8_t> entry(CONFIG_ENTRY_HEAD + sizeof(MAP_CONFIG), 0xEE);
    for (int32_t row = 0; row < GAME_ROW_COUNT; row++) g_CfgGame.buttons[row] = {row, row + 1, 5, 5, 1};
    System_LinkModules();  // the start-up hands the parsers their blocks
    ASSERT_EQ(Map_LoadConfig(entry.data(), static_cast<uint32_t>(entry.size())), 0);
    for (int32_t row = 0; row < MAP_ROW_COUNT; row++) {
        SCOPED_TRACE(row);
        if (row < MAP_ROWS_FROM_GAME) {
            EXPECT_EQ(g_CfgMap.buttons[row].x, row);
            EXPECT_EQ(g_CfgMap.buttons[row].y, row + 1);
        } else {
            EXPECT_EQ(static_cast<uint32_t>(g_CfgMap.buttons[row].x), 0xEEEEEEEEu);
        }
    }
    EXPECT_EQ(g_CfgMap.iconBase, 0xEEEEEEEEu);
}

TEST_F(Map, TheMenuPanelFollowsTheGameBlocksStyle)
{
    // Panel 800 x 60 at (0, 0); the screen is 800 x 600. Where the panel stands once open.
    struct Case {
        uint32_t style;
        int32_t x, y;
        bool opens;  // the always-shown style never finishes opening here
    } cases[] = {
        {SYSMENU_TOP, 0, 0, true},
        {SYSMENU_BOTTOM, 0, 540, true},
        {SYSMENU_SIDE, 0, 0, true},
        {SYSMENU_FIXED, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        g_CfgGame.sysMenuStyle = c.style;
        g_MapState.menuOpen = g_MapState.menuSliding = 0;
        Open(-1);
        ASSERT_TRUE(h.RunUntilPhase(MAP_PHASE_MAIN));
        h.Frame(MAP_ROW_HANDLE);
        for (int i = 0; i < 13; i++) h.Frame(MAP_ROW_PANEL);  // the pointer rests on the menu
        EXPECT_EQ(g_MapState.menuSliding == 0, c.opens);
        EXPECT_EQ(g_ButtonSet.IsEnabled(MAP_ROW_SAVE), c.opens ? 1 : 0);
        int panels = 0;
        for (const FakeBlit& b : h.fake.blits)
            if (b.src == SURF_SYSTEM_IMAGE + 3) {
                panels++;
                EXPECT_EQ(b.dx, c.x);
                EXPECT_EQ(b.dy, c.y);
            }
        EXPECT_EQ(panels, 1);
        h.manager.Pop();
    }
}

}  // namespace
