// The DirectInput engine and the button set's pointer warp with the real Windows calls.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/button.h"
#include "platform/input.h"

namespace {

HWND MakeWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "INPUT_TEST";
    RegisterClassA(&wc);  // fails harmlessly when already registered
    HWND w = CreateWindowA("INPUT_TEST", "input test", WS_POPUP | WS_VISIBLE, 60, 40, 400, 300, nullptr, nullptr,
                           wc.hInstance, nullptr);
    if (w) {
        SetForegroundWindow(w);  // the devices are acquired for the foreground window
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    return w;
}

TEST(DirectInput, CreatesKeyboardAndMouseAndPollsThem)
{
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    CINPUT input(INPUT_ENGINE_DINPUT);
    ASSERT_EQ(input.Init(wnd, GetModuleHandleA(nullptr)), 0);
    EXPECT_STREQ(input.GetName(), "DirectInput");
    EXPECT_EQ(input.CreateDevice(INPUT_KEYBOARD, INPUT_KIND_KEYBOARD, 0), 0);
    EXPECT_EQ(input.CreateDevice(INPUT_MOUSE, INPUT_KIND_MOUSE, 0), 0);
    // An instance past the attached devices cannot be created and leaves its slot free.
    EXPECT_EQ(input.CreateDevice(3, INPUT_KIND_KEYBOARD, 50), 1);
    EXPECT_EQ(input.GetButtons(3), nullptr);
    // Whether a pad exists depends on the machine; either way the slot is consistent.
    const int pad = input.CreateDevice(INPUT_PAD, INPUT_KIND_PAD, 0);
    EXPECT_EQ(input.GetButtons(INPUT_PAD) != nullptr, pad == 0);

    ASSERT_NE(input.GetButtons(INPUT_MOUSE), nullptr);
    EXPECT_EQ(input.GetButtons(INPUT_MOUSE)->bitCount, 14);
    for (int i = 0; i < 3; i++) {
        input.Update(2);
        Sleep(5);
    }
    // Nobody touches the keyboard: no key is held.
    input.SetButtonCount(INPUT_KEYBOARD, KEY_COUNT);
    for (int32_t b = 0; b < KEY_COUNT; b++) input.MapButton(INPUT_KEYBOARD, b, g_InputKeyCodes[b]);
    input.Update(-1);
    EXPECT_EQ(input.GetButtons(INPUT_KEYBOARD)->held, 0u);

    // The pointer position is in client pixels.
    POINT origin = {0, 0};
    ClientToScreen(wnd, &origin);
    ASSERT_TRUE(SetCursorPos(origin.x + 37, origin.y + 21));
    int32_t x = 0, y = 0;
    input.GetMousePos(&x, &y);
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 21);

    input.Release();
    EXPECT_EQ(input.GetButtons(INPUT_KEYBOARD), nullptr);
    DestroyWindow(wnd);
}

TEST(ButtonSetWarp, PutsThePointerOnTheAnchorThroughTheLetterbox)
{
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    BUTTON_ENTRY entries[1] = {{20, 10, 40, 30, 1, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1}};
    CBUTTON_SET set;
    set.Init(wnd, nullptr, nullptr);
    set.SetEntries(entries, 1);
    set.SetOffset(50, 8);
    set.SetScale(1.5f, 1.5f);
    set.FocusNext(-1);  // centre (40, 25): client (50 + 60, 8 + 37)
    POINT origin = {0, 0};
    ClientToScreen(wnd, &origin);
    POINT pt;
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt.x - origin.x, 110);
    EXPECT_EQ(pt.y - origin.y, 45);
    // The hit test of the next frame sees the entry under the pointer.
    ScreenToClient(wnd, &pt);
    EXPECT_EQ(set.HitTest(pt.x, pt.y), 0);
    DestroyWindow(wnd);
}

}  // namespace
