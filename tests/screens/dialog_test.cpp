// The dialog box pushed over an opener: its opening and closing over 12 frames, the keys and
// clicks that answer it, the hover cross-fade, the redraw of the opener, the line buffers and
// placement, the scaled hit test, and the opener's view of the closed dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "screens/dialog.h"
#include "tests/screens/skeleton_fakes.h"

namespace {

// Counted by the callbacks below and zeroed in SetUp. The tests expect one redraw per dialog
// frame, for example 13 over a whole opening.
int g_Redraws = 0;
// Stays 0 while the dialog is on top, so a count of 1 after the pop shows that the opener did not
// run underneath.
int g_OpenerMains = 0;
void Redraw() { g_Redraws++; }
int Nothing(CMODE_MANAGER*, int32_t) { return 0; }
int OpenerMain(CMODE_MANAGER*, int32_t)
{
    g_OpenerMains++;
    return 0;
}

// Fixture with a real mode manager over a faked screen: MODE_GAME is the opener, and Dlg_Open
// pushes MODE_DLG over it through g_ModeManager. Tests set the pointer and the pressed actions in
// the fake, step with Frame, then read back what was logged and drawn.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.Install();
        // A frame of 400x160 and buttons of 100x40. With the layout below, the tests expect text
        // at x 20 and two buttons that end and begin 30 to either side of x 400.
        fake.surfW[70] = 400;
        fake.surfH[70] = 160;
        fake.surfW[71] = 100;
        fake.surfH[71] = 40;
        const uint32_t layout[4] = {20, 10, 30, 50};
        std::memcpy(g_CfgSystem.dialogLayout, layout, sizeof layout);
        g_Env.gdiOffsetX = g_Env.gdiOffsetY = 0;
        g_Env.gdiScaleX = g_Env.gdiScaleY = 1.0f;
        manager.Register(MODE_GAME, Nothing, OpenerMain, Nothing);
        manager.Register(MODE_DLG, Dlg_Init, Dlg_Main, Dlg_Uninit);
        manager.ChangeNow(MODE_GAME);
        g_ModeManager = &manager;
        g_Redraws = g_OpenerMains = 0;
        // Dlg_Open sets this to 1, so starting from 0 lets a test see that a refused dialog left
        // it alone.
        Dlg_SetJustClosed(0);
    }
    void TearDown() override
    {
        // The manager is a member of the fixture and dies with it, so the global must not keep
        // pointing at it.
        g_ModeManager = nullptr;
        Screen_ResetServices();
        std::memset(&g_Env, 0, sizeof g_Env);
    }
    // The record is emptied before the manager runs, so afterwards Logged and the blits speak of
    // this one frame only.
    void Frame()
    {
        fake.NewFrame();
        manager.FrameMove();
    }
    // The level at which surface 8 dimmed the screen this frame, -1 when not drawn.
    int32_t Dim() const
    {
        for (const FakeBlit& b : fake.blits)
            if (b.src == SURF_DIALOG_DIM) return b.p0;
        return -1;
    }
    // The first blit from that surface, or null when it was not drawn. It points into the frame's
    // record, so read or copy what you need before the next Frame.
    const FakeBlit* BlitOf(uint32_t src) const
    {
        for (const FakeBlit& b : fake.blits)
            if (b.src == src) return &b;
        return nullptr;
    }
    // The pointer over a button of a yes/no dialog (row 0 of an OK dialog is centred).
    void OverRow(int32_t row, int32_t type = DLG_TYPE_YESNO)
    {
        // Button 0 of a yes/no dialog covers x 270 to 369 and button 1 covers 430 to 529, while
        // the single OK button covers 350 to 449; x 280 would miss the latter. Row -1 goes to the
        // corner, outside them all.
        fake.mouseX = row == 0 ? (type == DLG_TYPE_OK ? 360 : 280) : row == 1 ? 480 : 0;
        fake.mouseY = row < 0 ? 0 : 360;
    }
    // Opens a dialog and runs its opening; returns the frames the opening took.
    int OpenToMain(int32_t type, int32_t voice)
    {
        Dlg_Open(type, Redraw, "一行目", "second", nullptr, voice);
        int frames = 0;
        // The limit of 40 ends the loop if the opening never finishes; the caller's check of the
        // phase or the frame count then fails.
        while (manager.GetPhase() == DLG_PHASE_OPEN && frames < 40) {
            Frame();
            frames++;
        }
        return frames;
    }
    FakeScreen fake;
    CMODE_MANAGER manager{MODE_SLOTS};
};

// No frame runs here, so what is checked is the work of Dlg_Open itself, with the buttons still
// disabled.
TEST_F(Dialog, OpensWithItsTextAndButtonsPlaced)
{
    Dlg_Open(DLG_TYPE_YESNO, Redraw, "一行目", "second", nullptr, -1);
    EXPECT_EQ(manager.GetMode(), MODE_DLG);
    EXPECT_EQ(manager.GetStackDepth(), 1);
    EXPECT_EQ(Dlg_GetJustClosed(), 1);
    EXPECT_TRUE(fake.Logged("se:select"));
    EXPECT_TRUE(fake.Logged("create:9:400x160"));
    EXPECT_TRUE(fake.Logged("fill:9:0"));
    // Two lines start at 36 plus the layout's 10, which is 46, and the second follows 32 lower at
    // 78.
    EXPECT_TRUE(fake.Logged("text:9:20,46:1:255/0:一行目"));
    EXPECT_TRUE(fake.Logged("text:9:20,78:1:255/0:second"));
    int32_t x, y, w, h;
    g_DlgButtonSet.GetRect(0, &x, &y, &w, &h);
    EXPECT_EQ(x, 400 - 30 - 100);
    EXPECT_EQ(y, 350);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    g_DlgButtonSet.GetRect(1, &x, &y, &w, &h);
    EXPECT_EQ(x, 430);
    EXPECT_EQ(g_DlgButtonSet.IsEnabled(0), 0);
    EXPECT_EQ(g_DlgButtonSet.IsEnabled(1), 0);
}

TEST_F(Dialog, OpeningAndClosingTakeTwelveFramesWithoutInput)
{
    OverRow(0);
    // Held from before the opening, to show that a decide is ignored until the main phase.
    fake.pressed = 1u << ACTION_DECIDE;
    Dlg_Open(DLG_TYPE_YESNO, Redraw, "a", nullptr, nullptr, -1);
    // One above the highest level, 256, so the first frame passes the falling check whatever it
    // starts with.
    int32_t dim = 257;
    int frames = 0;
    while (manager.GetPhase() == DLG_PHASE_OPEN && frames < 40) {
        Frame();
        frames++;
        EXPECT_FALSE(fake.Logged("se:decide"));
        if (manager.GetPhase() == DLG_PHASE_OPEN) {
            EXPECT_LT(Dim(), dim);
            dim = Dim();
            EXPECT_EQ(BlitOf(70)->p0, BlitOf(71)->p0);  // frame and buttons fade together
        }
    }
    EXPECT_EQ(frames, 13);  // 12 frames of opening, the end reported on the next
    EXPECT_EQ(dim, 64);
    EXPECT_EQ(Dim(), 64);
    EXPECT_EQ(BlitOf(70)->p0, 0);
    EXPECT_EQ(g_Redraws, 13);

    Frame();  // the decide held over the first button now answers
    EXPECT_EQ(manager.GetPhase(), DLG_PHASE_CLOSE);
    // Disabled as soon as the answer is taken, while the dialog is still on screen closing.
    EXPECT_EQ(g_DlgButtonSet.IsEnabled(0), 0);
    // Closing runs the opening's levels backwards, from 64 up to 256 in the last frame drawn.
    dim = 64;
    frames = 0;
    while (manager.GetMode() == MODE_DLG && frames < 40) {
        Frame();
        frames++;
        EXPECT_FALSE(fake.Logged("se:decide"));
        if (manager.GetMode() == MODE_DLG) {
            EXPECT_GT(Dim(), dim);
            dim = Dim();
        } else {
            EXPECT_TRUE(fake.blits.empty());  // the pop frame draws nothing
            EXPECT_TRUE(fake.Logged("release:9"));
        }
    }
    EXPECT_EQ(frames, 12);  // the decide frame ran the first of the 12 closing frames
    EXPECT_EQ(dim, 256);
    EXPECT_EQ(manager.GetStackDepth(), 0);
    EXPECT_EQ(Dlg_GetResult(), 0);
    // The flag outlives the dialog and stays 1 until the opener clears it.
    EXPECT_EQ(Dlg_GetJustClosed(), 1);
    Frame();
    EXPECT_EQ(g_OpenerMains, 1);  // the opener runs again, below nothing
    Dlg_SetJustClosed(0);
    EXPECT_EQ(Dlg_GetJustClosed(), 0);
}

// Result 0 is the first button and 1 the second or cancel. A voice of -1 leaves the plain sound.
// Where closes is 0 the result of -1 is never compared.
TEST_F(Dialog, KeysAndClicksToTheAnswer)
{
    const struct {
        int32_t type, row, voice;
        uint32_t action;
        int closes;
        int32_t result;
        const char* sound;
    } cases[] = {
        {DLG_TYPE_YESNO, 0, -1, ACTION_DECIDE, 1, 0, "se:decide"},
        {DLG_TYPE_YESNO, 0, 77, ACTION_DECIDE, 1, 0, "voice:77"},
        {DLG_TYPE_YESNO, 1, -1, ACTION_DECIDE, 1, 1, "se:cancel"},
        {DLG_TYPE_YESNO, -1, -1, ACTION_CANCEL, 1, 1, "se:cancel"},
        {DLG_TYPE_YESNO, 1, -1, ACTION_CANCEL, 1, 1, "se:cancel"},
        {DLG_TYPE_YESNO, -1, -1, ACTION_DECIDE, 0, -1, nullptr},
        {DLG_TYPE_OK, 0, -1, ACTION_DECIDE, 1, 0, "se:cancel"},
        {DLG_TYPE_OK, 0, 5, ACTION_DECIDE, 1, 0, "voice:5"},
        {DLG_TYPE_OK, 0, -1, ACTION_CANCEL, 0, -1, nullptr},
        {DLG_TYPE_OK, 1, -1, ACTION_DECIDE, 0, -1, nullptr},  // no second button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " row " + std::to_string(c.row) + " action " + std::to_string(c.action) +
                     " voice " + std::to_string(c.voice));
        OverRow(c.row, c.type);
        fake.pressed = 0;
        OpenToMain(c.type, c.voice);
        ASSERT_EQ(manager.GetPhase(), DLG_PHASE_MAIN);
        // Lets a cursor sound from the hover fall in a frame of its own; otherwise it could upset
        // the check for an empty log below.
        Frame();  // settle the hover
        fake.pressed = 1u << c.action;
        Frame();
        fake.pressed = 0;
        EXPECT_EQ(manager.GetPhase() == DLG_PHASE_CLOSE, c.closes != 0);
        if (c.sound) EXPECT_TRUE(fake.Logged(c.sound));
        else EXPECT_TRUE(fake.log.empty());
        // Twenty frames are more than the closing needs. For a case that must not close, they also
        // show that the dialog stays open with nothing pressed.
        for (int i = 0; i < 20 && manager.GetMode() == MODE_DLG; i++) Frame();
        if (c.closes) {
            EXPECT_EQ(manager.GetMode(), MODE_GAME);
            EXPECT_EQ(Dlg_GetResult(), c.result);
        } else {
            EXPECT_EQ(manager.GetMode(), MODE_DLG);
            // Still open, so it is popped by hand to let the next case start over the opener
            // again.
            manager.Pop();
        }
    }
}

// With its picture, an OK dialog ignores cancel, as the table above shows. Here cancel and decide
// both close it with result 0, as there is no button to hit.
TEST_F(Dialog, OkDialogWithoutButtonPicturesClosesByDecideOrCancel)
{
    // Without the button pictures the OK button has no area and can never be hovered.
    for (uint32_t action : {ACTION_DECIDE, ACTION_CANCEL}) {
        SCOPED_TRACE(action);
        fake.surfW[71] = fake.surfH[71] = 0;
        OverRow(0, DLG_TYPE_OK);
        fake.pressed = 0;
        OpenToMain(DLG_TYPE_OK, -1);
        ASSERT_EQ(manager.GetPhase(), DLG_PHASE_MAIN);
        fake.pressed = 1u << action;
        Frame();
        fake.pressed = 0;
        EXPECT_EQ(manager.GetPhase(), DLG_PHASE_CLOSE);
        for (int i = 0; i < 20 && manager.GetMode() == MODE_DLG; i++) Frame();
        EXPECT_EQ(manager.GetMode(), MODE_GAME);
        EXPECT_EQ(Dlg_GetResult(), 0);
    }
}

TEST_F(Dialog, HoverCrossFadesToTheNewButtonAndPlaysTheCursorSound)
{
    OverRow(0);
    OpenToMain(DLG_TYPE_YESNO, -1);
    for (int i = 0; i < 25; i++) Frame();
    // Settled on button 0: normal picture gone (-255), hovered picture whole (0).
    EXPECT_EQ(BlitOf(71)->p0, -255);
    // The two pictures of a button share a total of -255: here -255 and 0, and midway a hovered
    // picture at -200 would go with a normal one at -55.
    EXPECT_EQ(BlitOf(72)->p0, 0);
    EXPECT_EQ(BlitOf(74), nullptr);
    OverRow(1);
    Frame();
    EXPECT_TRUE(fake.Logged("se:cursor"));
    EXPECT_EQ(BlitOf(71)->p0, 0);  // the old button at once normal
    EXPECT_EQ(BlitOf(72), nullptr);
    const int32_t p = BlitOf(74)->p0;
    // The fade has begun but is still near its start after one frame.
    EXPECT_GT(p, -255);
    EXPECT_LT(p, -150);
    EXPECT_EQ(BlitOf(73)->p0, -255 - p);
    Frame();
    EXPECT_FALSE(fake.Logged("se:cursor"));
    EXPECT_GT(BlitOf(74)->p0, p);
    OverRow(-1);
    Frame();
    EXPECT_FALSE(fake.Logged("se:cursor"));
    // Leaving for no button drops the hovered picture at once and makes no sound.
    EXPECT_EQ(BlitOf(74), nullptr);
}

TEST_F(Dialog, InactiveWindowTakesNoInput)
{
    OverRow(0);
    OpenToMain(DLG_TYPE_YESNO, -1);
    fake.active = 0;
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    EXPECT_EQ(manager.GetPhase(), DLG_PHASE_MAIN);
    // Thirteen frames of opening and this one: without focus the dialog ignores input but goes on
    // redrawing the opener.
    EXPECT_EQ(g_Redraws, 14);
}

// A line holds 36 bytes, cut on whole characters: 20 double-byte ones keep 18, and 35 single bytes
// followed by a double-byte one keep 35, since half a character must not remain.
TEST_F(Dialog, LinesAreCountedCutAndPlaced)
{
    std::string ascii(40, 'a');
    std::string kanji;
    for (int i = 0; i < 20; i++) kanji += "漢";      // 40 bytes
    std::string edge = std::string(35, 'b') + "字";  // the double-byte character does not fit
    Dlg_Open(DLG_TYPE_OK, Redraw, ascii.c_str(), kanji.c_str(), edge.c_str(), -1);
    EXPECT_EQ(Dlg_GetLineCount(), 3);
    EXPECT_EQ(std::string(Dlg_GetLine(0)), std::string(36, 'a'));
    EXPECT_EQ(std::string(Dlg_GetLine(1)), kanji.substr(0, 36));
    EXPECT_EQ(std::string(Dlg_GetLine(2)), std::string(35, 'b'));
    manager.Pop();

    const struct {
        int32_t height;
        int lines;
        int32_t base, pitch;
    } cases[] = {
        {600, 1, 44, 0}, {600, 2, 36, 32}, {600, 3, 20, 32}, {601, 1, 44, 0}, {720, 2, 36, 38}, {720, 3, 20, 38},
    };
    for (const auto& c : cases) {
        // Set before opening, since the placement depends on the height: a pitch of 32 at 600
        // becomes 38 at 720, which is 38.4 cut down. The base changes with the number of lines,
        // not with the height.
        fake.screenH = c.height;
        Dlg_Open(DLG_TYPE_OK, Redraw, "x", c.lines > 1 ? "y" : nullptr, c.lines > 2 ? "z" : nullptr, -1);
        int32_t base, pitch;
        Dlg_GetTextPlacement(&base, &pitch);
        EXPECT_EQ(base, c.base) << c.height << " " << c.lines;
        EXPECT_EQ(pitch, c.pitch) << c.height << " " << c.lines;
        manager.Pop();
    }
}

// A refused call leaves no trace: nothing pushed, no sound, and the flag still 0 from SetUp.
TEST_F(Dialog, NoLineOrAnUnknownTypeOpensNothing)
{
    Dlg_Open(DLG_TYPE_YESNO, Redraw, nullptr, nullptr, nullptr, -1);
    Dlg_Open(7, Redraw, "a", nullptr, nullptr, -1);
    Dlg_Open(-1, Redraw, "a", nullptr, nullptr, -1);
    EXPECT_EQ(manager.GetMode(), MODE_GAME);
    EXPECT_EQ(manager.GetStackDepth(), 0);
    EXPECT_EQ(Dlg_GetJustClosed(), 0);
    EXPECT_FALSE(fake.Logged("se:select"));
}

// The pointer arrives in window coordinates, offset plus logical position times scale: x is 100 +
// 720 = 820, and (820 - 100) / 2 gives back 360. The button's own rectangle stays logical, at x
// 350.
TEST_F(Dialog, OkButtonIsCentredAndHitThroughTheDisplayScale)
{
    g_Env.gdiOffsetX = 100;
    g_Env.gdiOffsetY = 20;
    g_Env.gdiScaleX = g_Env.gdiScaleY = 2.0f;
    fake.mouseX = 100 + 360 * 2;  // logical (360, 360): inside the centred button 350..449
    fake.mouseY = 20 + 360 * 2;
    OpenToMain(DLG_TYPE_OK, -1);
    int32_t x, y, w, h;
    g_DlgButtonSet.GetRect(0, &x, &y, &w, &h);
    EXPECT_EQ(x, 350);
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    EXPECT_EQ(manager.GetPhase(), DLG_PHASE_CLOSE);
    EXPECT_EQ(BlitOf(73), nullptr);  // an OK dialog draws one button
}

}  // namespace
