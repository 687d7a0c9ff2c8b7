// The display manager's arithmetic and its switching logic over a fake OS.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/util/list.h"

namespace {

// Checks the frame placement and the mode search against tables of worked cases, and drives
// CDISPLAY through sequences of SetMode calls over FakeOs. The fake keeps a simulated screen,
// window rectangle and style, and logs the calls whose order matters. After each switch a test
// compares the geometry read by Get, the fake's state and the tail of its log. State carries over
// from one SetMode to the next within a test, so the steps cannot be reordered freely. Tests steer
// the outcome by changing the fake's mode list and failure switches between calls.
struct ViewCase {
    uint32_t mode;
    // The client area is cw by ch and the frame to be placed in it is w by h.
    int32_t cw, ch, w, h;
    DISPLAY_RECT out;
};

TEST(DisplayViewRect, FitsOrCentresTheFrame)
{
    // Scaling uses the smaller of the two ratios and halves what is left over: 1280x720 in
    // 1920x1200 takes 1.5, giving 1920x1080 and a margin of (1200 - 1080) / 2 = 60. Full screen
    // skips the scaling, so a frame too wide for the client gets a negative left edge: (1024 -
    // 1280) / 2 = -128. Odd remainders are cut to whole pixels, which is why 801x601 gives 0, 0.
    const ViewCase cases[] = {
        // The window: the client area has the logical size.
        {DISPLAY_MODE_WINDOW, 1280, 720, 1280, 720, {0, 0, 1280, 720}},
        {DISPLAY_MODE_WINDOW, 640, 480, 640, 480, {0, 0, 640, 480}},
        // Borderless, fitted with the aspect kept.
        {DISPLAY_MODE_SCALING, 1920, 1080, 1280, 720, {0, 0, 1920, 1080}},
        {DISPLAY_MODE_SCALING, 1920, 1200, 1280, 720, {0, 60, 1920, 1140}},  // 1080 in single precision
        {DISPLAY_MODE_SCALING, 2560, 1080, 1280, 720, {320, 0, 2240, 1080}},
        {DISPLAY_MODE_SCALING, 1280, 1024, 1280, 720, {0, 152, 1280, 872}},
        {DISPLAY_MODE_SCALING, 1920, 1080, 800, 600, {240, 0, 1680, 1080}},
        {DISPLAY_MODE_SCALING, 1024, 768, 800, 600, {0, 0, 1024, 768}},
        {DISPLAY_MODE_SCALING, 1366, 768, 1280, 720, {0, 0, 1365, 768}},  // the client is a hair wider
        {DISPLAY_MODE_SCALING, 0, 0, 1280, 720, {0, 0, 0, 0}},            // empty client: no fault
        // Full screen: centred unscaled, also when the frame overflows.
        {DISPLAY_MODE_FULLSCREEN, 1280, 960, 1280, 720, {0, 120, 1280, 840}},
        {DISPLAY_MODE_FULLSCREEN, 1920, 1080, 1280, 720, {320, 180, 1600, 900}},
        {DISPLAY_MODE_FULLSCREEN, 1024, 768, 1280, 720, {-128, 24, 1152, 744}},
        {DISPLAY_MODE_FULLSCREEN, 801, 601, 800, 600, {0, 0, 800, 600}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ": " << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch);
        // The rectangle goes in as the frame size at the origin and comes back as the placed
        // frame.
        DISPLAY_RECT r = {0, 0, c.w, c.h};
        Display_CalcViewRect(c.cw, c.ch, &r, c.mode);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

// A display with a list of modes. ChangeMode switches the current mode (and so the screen
// size); RestoreMode goes back to the desktop's mode. Calls are logged in order.
class FakeOs : public CDISPLAY_OS {
public:
    std::vector<DISPLAY_SETTINGS> modes;
    DISPLAY_SETTINGS desktop = {1920, 1080, 32, 60};
    // Copied from desktop at construction, so a test that wants another screen has to set both:
    // RestoreMode goes back to desktop.
    DISPLAY_SETTINGS current = desktop;
    // Starts as 1280x720 at 100,50. PlaceWindow overwrites it, so later size queries see the new
    // window.
    DISPLAY_RECT rect = {100, 50, 1380, 770};  // the game window; client = whole rectangle
    uint32_t style = 0x00CA0000u;
    // Each switch makes its call fail after it was logged and before any state changes.
    bool failChange = false, failRestore = false;
    // Here changes counts successful resolution changes, while saves and restores count the calls
    // that handle other windows' placements, not RestoreMode.
    int changes = 0, saves = 0, restores = 0;
    std::vector<std::string> log;

    void GetClientSize(DISPLAY_WINDOW, int32_t* w, int32_t* h) override
    {
        *w = rect.right - rect.left;
        *h = rect.bottom - rect.top;
    }
    void GetScreenSize(int32_t* w, int32_t* h) override
    {
        *w = static_cast<int32_t>(current.width);
        *h = static_cast<int32_t>(current.height);
    }
    int EnumMode(uint32_t i, DISPLAY_SETTINGS* out) override
    {
        // The end of the list is reported by 0 and a filled entry by 1, the reverse of the other
        // calls here, where 0 means success.
        if (i >= modes.size()) return 0;
        *out = modes[i];
        return 1;
    }
    int GetCurrentMode(DISPLAY_SETTINGS* out) override
    {
        *out = current;
        return 0;
    }
    int ChangeMode(const DISPLAY_SETTINGS& m) override
    {
        // Logged before the failure test, so a refused attempt is visible in the log but not in
        // changes.
        log.push_back("change " + std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                      std::to_string(m.bitsPerPixel) + "@" + std::to_string(m.frequency));
        if (failChange) return 1;
        ++changes;
        current = m;
        return 0;
    }
    int RestoreMode() override
    {
        log.push_back("restore mode");
        if (failRestore) return 1;
        current = desktop;
        return 0;
    }
    // Returns at once, which keeps the tests from spending real time on waits.
    void Wait(uint32_t) override {}
    void SetImeOpen(DISPLAY_WINDOW, int open) override { log.push_back(open ? "ime on" : "ime off"); }
    void SetStyle(DISPLAY_WINDOW, uint32_t s) override { style = s; }
    void GetWindowRect(DISPLAY_WINDOW, DISPLAY_RECT* r) override { *r = rect; }
    void PlaceWindow(DISPLAY_WINDOW, int32_t x, int32_t y, int32_t w, int32_t h, DISPLAY_ORDER order) override
    {
        rect = {x, y, x + w, y + h};
        log.push_back("place " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                      std::to_string(h) + " order " + std::to_string(order));
    }
    void InvalidateAll() override {}
    void SavePlacements(DISPLAY_SWITCH_STATE* s) override
    {
        ++saves;
        // Saving has to happen while the restore mark is still 0 and with the list already
        // created.
        EXPECT_EQ(s->restore, 0u);
        ASSERT_NE(s->places, nullptr);
        // Two other windows are listed.
        s->places->Append(calloc(1, sizeof(WINDOW_PLACE_ENTRY)));
        s->places->Append(calloc(1, sizeof(WINDOW_PLACE_ENTRY)));
    }
    void RestorePlacements(DISPLAY_SWITCH_STATE* s) override
    {
        ++restores;
        // At restore time the mark is still set and the list still holds both entries, so the
        // state may be cleared only afterwards.
        EXPECT_EQ(s->restore, 1u);
        ASSERT_NE(s->places, nullptr);
        EXPECT_EQ(s->places->GetCount(), 2u);
    }
};

// An arbitrary non-null value. FakeOs ignores the window it is given, so the handle is just
// compared, never used to reach a window.
DISPLAY_WINDOW const kWindow = reinterpret_cast<DISPLAY_WINDOW>(0x1234);

struct Geometry {
    int32_t ox, oy;
    float sx, sy;
    int32_t dw, dh;
};

Geometry Get(const CDISPLAY& d)
{
    Geometry g;
    d.GetOffset(&g.ox, &g.oy);
    d.GetScale(&g.sx, &g.sy);
    d.GetDisplaySize(&g.dw, &g.dh);
    return g;
}

// The fake is declared before the display, so it is destroyed after it and the pointer given to
// SetOs stays valid for the display's whole life.
class DisplaySwitch : public testing::Test {
protected:
    void SetUp() override
    {
        // The OS is set before Init, so the display is already on the fake when the window and its
        // 1280x720 frame are handed over.
        display.SetOs(&os);
        display.Init(kWindow, 1280, 720, DISPLAY_MODE_WINDOW);
    }
    FakeOs os;
    CDISPLAY display;
};

TEST_F(DisplaySwitch, BorderlessFitsTheScreenAndReturnsToTheWindow)
{
    os.current = os.desktop = {1920, 1200, 32, 60};
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_SCALING, 0, 0, 0, 1, 1), 0);
    // The width ratio 1920 / 1280 = 1.5 is the smaller one, so the frame becomes 1920x1080 and the
    // 120 spare rows are split into 60 above and 60 below.
    Geometry g = Get(display);
    EXPECT_EQ(g.ox, 0);
    EXPECT_EQ(g.oy, 60);
    EXPECT_FLOAT_EQ(g.sx, 1.5f);
    EXPECT_FLOAT_EQ(g.sy, 1.5f);
    EXPECT_EQ(g.dw, 1920);
    EXPECT_EQ(g.dh, 1200);
    EXPECT_EQ(os.style, 0x80000000u);
    EXPECT_EQ(os.log.back(), "place 0,0 1920x1200 order 1");
    EXPECT_EQ(display.GetSavedRect().left, 100);  // the window's rectangle is kept
    EXPECT_EQ(os.changes, 0);                     // no resolution change
    EXPECT_EQ(os.saves, 0);

    ASSERT_EQ(display.SetMode(DISPLAY_MODE_WINDOW, 0, 0, 0, 1, 1), 0);
    g = Get(display);
    EXPECT_EQ(g.ox, 0);
    EXPECT_EQ(g.oy, 0);
    EXPECT_FLOAT_EQ(g.sx, 1.0f);
    EXPECT_EQ(g.dw, 1280);
    EXPECT_EQ(g.dh, 720);
    EXPECT_EQ(os.style, 0x00CA0000u);
    // The position comes from the rectangle saved on leaving the window mode, since the window
    // itself had been moved to 0,0.
    EXPECT_EQ(os.log.back(), "place 100,50 1280x720 order 0");
    EXPECT_EQ(display.GetMode(), DISPLAY_MODE_WINDOW);
}

TEST_F(DisplaySwitch, FullScreenChangesTheModeAndRestoresEverything)
{
    // A 4:3 screen: the wide 1280 x 768 never qualifies for the wide frame.
    os.current = os.desktop = {1600, 1200, 32, 60};
    os.modes = {{1280, 768, 32, 75}, {1600, 1200, 32, 60}, {1280, 1024, 32, 60}, {1280, 960, 32, 60},
                {1280, 960, 32, 85}, {1280, 960, 16, 100}, {1024, 768, 32, 60}};
    // Among the 32-bit modes 1280 wide, 768 is ruled out by shape, 960 beats 1024 by height, and
    // 85 Hz beats 60. The 100 Hz mode loses because it has 16 bits.
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(os.changes, 1);
    EXPECT_EQ(os.current.width, 1280u);
    EXPECT_EQ(os.current.height, 960u);
    EXPECT_EQ(os.current.frequency, 85u);
    Geometry g = Get(display);
    EXPECT_EQ(g.ox, 0);
    // The frame is not scaled, so the 960 - 720 spare rows are halved to 120.
    EXPECT_EQ(g.oy, 120);
    EXPECT_FLOAT_EQ(g.sx, 1.0f);
    EXPECT_FLOAT_EQ(g.sy, 1.0f);
    EXPECT_EQ(g.dw, 1280);  // the back buffer takes the size of the mode set
    EXPECT_EQ(g.dh, 960);
    EXPECT_EQ(os.log.back(), "place 0,0 1280x960 order 2");
    // The input method is closed just before the window is placed over the screen.
    EXPECT_EQ(os.log[os.log.size() - 2], "ime off");
    EXPECT_EQ(os.saves, 1);
    EXPECT_EQ(display.GetSwitchState().restore, 1u);
    EXPECT_EQ(display.GetSwitchState().gameWindow, kWindow);

    // Switching to the mode already set changes nothing.
    os.log.clear();
    EXPECT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 0);
    EXPECT_TRUE(os.log.empty());

    ASSERT_EQ(display.SetMode(DISPLAY_MODE_WINDOW, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(os.current.width, 1600u);
    EXPECT_EQ(os.restores, 1);
    // The log was cleared above, so this is the complete sequence: the resolution comes back
    // first, and the window is placed last, when the screen has its old size again.
    const std::vector<std::string> tail = {"restore mode", "ime on", "place 100,50 1280x720 order 0"};
    EXPECT_EQ(os.log, tail);
    EXPECT_EQ(display.GetSwitchState().restore, 0u);
    EXPECT_EQ(display.GetSwitchState().places, nullptr);
    EXPECT_EQ(display.GetSwitchState().gameWindow, nullptr);
    g = Get(display);
    EXPECT_EQ(g.oy, 0);
    EXPECT_EQ(g.dw, 1280);
    EXPECT_EQ(g.dh, 720);
}

TEST_F(DisplaySwitch, FullScreenAtTheCurrentSizeChangesNoResolution)
{
    os.current = os.desktop = {1280, 720, 32, 60};
    // The last two arguments are 0 here, unlike in the other tests, and the placement then gets
    // order 1 instead of 2 and no "ime off" is logged.
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(os.changes, 0);
    EXPECT_EQ(os.log.back(), "place 0,0 1280x720 order 1");  // not topmost when not asked
    EXPECT_EQ(std::count(os.log.begin(), os.log.end(), "ime off"), 0);
    Geometry g = Get(display);
    EXPECT_EQ(g.ox, 0);
    EXPECT_EQ(g.oy, 0);
    EXPECT_EQ(g.dw, 1280);
}

TEST_F(DisplaySwitch, FullScreenFallsBackTo24BitsOrFailsCleanly)
{
    // No 32-bit mode is listed, so the search has to be repeated at 24 bits; the 16-bit mode must
    // not be taken.
    os.modes = {{1280, 720, 24, 60}, {1920, 1080, 16, 60}};
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(os.current.bitsPerPixel, 24u);
    EXPECT_EQ(display.SetMode(DISPLAY_MODE_WINDOW, 0, 0, 0, 1, 1), 0);

    // No mode at either depth: full screen fails, the window stays as it was.
    os.modes = {{1920, 1080, 16, 60}};
    os.log.clear();
    EXPECT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(display.GetMode(), DISPLAY_MODE_WINDOW);
    // An empty log shows that the mode search comes before any change to the window, the input
    // method or the resolution.
    EXPECT_TRUE(os.log.empty());
    EXPECT_EQ(display.GetSwitchState().places, nullptr);

    // The resolution change itself fails.
    os.modes = {{1280, 720, 32, 60}};
    // Now the search succeeds and the change itself is refused, a later point of failure than the
    // case before. Mode, resolution and style must still be those of the window.
    os.failChange = true;
    EXPECT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(display.GetMode(), DISPLAY_MODE_WINDOW);
    EXPECT_EQ(os.current.width, 1920u);
    EXPECT_EQ(os.style, 0x00CA0000u);
}

TEST_F(DisplaySwitch, FailuresKeepTheCurrentModeAndGeometry)
{
    // From the borderless mode, a failed full screen leaves the borderless geometry in place.
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_SCALING, 0, 0, 0, 1, 1), 0);
    const Geometry before = Get(display);
    EXPECT_EQ(before.dw, 1920);
    // The mode list is empty, so the search fails after the borderless geometry was already in
    // use; the snapshot taken above must still hold.
    EXPECT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 1);  // no modes listed
    Geometry g = Get(display);
    EXPECT_EQ(display.GetMode(), DISPLAY_MODE_SCALING);
    EXPECT_EQ(g.dw, before.dw);
    EXPECT_EQ(g.dh, before.dh);
    EXPECT_EQ(g.sx, before.sx);

    EXPECT_EQ(display.SetMode(3, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(display.SetMode(0xFFFFFFFFu, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(display.GetMode(), DISPLAY_MODE_SCALING);

    // Full screen from the borderless mode keeps the window mode's rectangle, and leaving it
    // for the borderless mode puts the window back over the screen.
    os.modes = {{1280, 720, 32, 60}};
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_FULLSCREEN, 0, 0, 0, 1, 1), 0);
    // The window covers the screen from 0,0 at this point, so a left edge of 100 shows that
    // entering full screen from borderless did not save over it.
    EXPECT_EQ(display.GetSavedRect().left, 100);
    // If the desktop resolution cannot be restored, the switch is refused and full screen stays
    // current; once the failure is lifted the same call succeeds.
    os.failRestore = true;
    EXPECT_EQ(display.SetMode(DISPLAY_MODE_SCALING, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(display.GetMode(), DISPLAY_MODE_FULLSCREEN);
    os.failRestore = false;
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_SCALING, 0, 0, 0, 1, 1), 0);
    // The size is that of the restored 1920x1080 desktop, not of the 1280x720 mode just left, so
    // the screen is measured after the restore.
    EXPECT_EQ(os.log.back(), "place 0,0 1920x1080 order 1");
    g = Get(display);
    EXPECT_EQ(g.dw, 1920);
    EXPECT_FLOAT_EQ(g.sx, 1.5f);
    ASSERT_EQ(display.SetMode(DISPLAY_MODE_WINDOW, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(os.log.back(), "place 100,50 1280x720 order 0");
}

// The first three numbers are the requested width, height and depth, and screen is the current
// mode whose shape matters. A zero rc means a mode was found; ow, oh and of are then its width,
// height and frequency.
struct FindCase {
    const char* what;
    uint32_t w, h, b;
    DISPLAY_SETTINGS screen;
    std::vector<DISPLAY_SETTINGS> modes;
    int rc;
    uint32_t ow, oh, of;
};

TEST(DisplayFindMode, ChoosesTheSmallestFittingModeOfTheRightShape)
{
    const std::vector<DISPLAY_SETTINGS> fourThree = {
        {1280, 768, 32, 75}, {1600, 1200, 32, 60}, {1280, 1024, 32, 60}, {1280, 960, 32, 60}, {1280, 960, 32, 85}};
    // Width is compared first, then height, then the higher frequency. That is why 800x1280 beats
    // 854x600 for an 800x600 frame: it is narrower, although much taller. A wide frame also needs
    // a suitable shape: the same list gives 1280x960 on a 4:3 screen and 1280x768 on a wide one.
    const FindCase cases[] = {
        {"wide frame, 4:3 screen", 1280, 720, 32, {1600, 1200, 32, 60}, fourThree, 0, 1280, 960, 85},
        {"wide frame, wide screen", 1280, 720, 32, {1920, 1080, 32, 60}, fourThree, 0, 1280, 768, 75},
        {"4:3 frame takes any shape",
         800,
         600,
         32,
         {1920, 1080, 32, 60},
         {{1024, 768, 32, 60}, {800, 1280, 32, 60}, {800, 600, 16, 60}, {854, 600, 32, 60}},
         0,
         800,
         1280,
         60},
        {"smallest height among the narrowest",
         800,
         600,
         32,
         {1920, 1080, 32, 60},
         {{800, 800, 32, 60}, {800, 600, 32, 50}, {800, 600, 32, 72}, {800, 640, 32, 90}},
         0,
         800,
         600,
         72},
        {"depth must match", 640, 480, 24, {1920, 1080, 32, 60}, {{640, 480, 32, 60}}, 1, 0, 0, 0},
        {"too small", 1280, 720, 32, {1920, 1080, 32, 60}, {{1024, 768, 32, 60}, {1280, 600, 32, 60}}, 1, 0, 0, 0},
        {"no modes at all", 1280, 720, 32, {1920, 1080, 32, 60}, {}, 1, 0, 0, 0},
        {"zero-height mode is skipped",
         1280,
         0,
         32,
         {1920, 1080, 32, 60},
         {{1280, 0, 32, 60}, {1280, 720, 32, 60}},
         0,
         1280,
         720,
         60},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOs os;
        os.current = c.screen;
        os.modes = c.modes;
        // The frequency starts with a junk value, so a found mode has to overwrite it.
        uint32_t w = c.w, h = c.h, b = c.b, f = 12345;
        EXPECT_EQ(Display_FindMode(&os, &w, &h, &b, &f), c.rc);
        // The depth must come back unchanged on success and on failure, while the other results
        // are checked for success alone.
        EXPECT_EQ(b, c.b);
        if (c.rc == 0) {
            EXPECT_EQ(w, c.ow);
            EXPECT_EQ(h, c.oh);
            EXPECT_EQ(f, c.of);
        }
    }
}

TEST(Display, ConstructionAndNullOutPointers)
{
    // Neither SetOs nor Init is called, so these values come from the constructor: no offset, a
    // scale of 1 and the window mode.
    CDISPLAY d;
    int32_t x = -1, y = -1;
    float sx = 0, sy = 0;
    d.GetOffset(&x, &y);
    d.GetScale(&sx, &sy);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    // Either out pointer may be null while the other is still given; the call must simply skip it.
    d.GetOffset(nullptr, &y);
    d.GetScale(&sx, nullptr);
    EXPECT_EQ(d.GetMode(), DISPLAY_MODE_WINDOW);
    EXPECT_EQ(d.GetWindow(), nullptr);
}

}  // namespace
