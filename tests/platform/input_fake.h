// A stand-in for the DirectInput side: raw device states and the clock are set by the test, and
// g_Input is built over it with the start-up's maps and defaults.
#pragma once
#include <cstring>

#include "screens/config_data.h"
#include "platform/input.h"

struct FakeInputOs : CINPUT_OS {
    static inline FakeInputOs* last = nullptr;  // the one the factory made most recently

    uint32_t now = 10000;
    uint8_t keys[256] = {};
    INPUT_MOUSE_RAW mouse = {};
    INPUT_PAD_RAW pad = {};
    int32_t pointerX = 0, pointerY = 0;
    bool failOpen = false;
    bool padAttached = true;
    bool failRead[4] = {};  // by creation kind
    int released = 0;
    int closed = 0;

    FakeInputOs() { mouse.inWindow = 1; }

    int Open(void*, void*) override { return failOpen ? 1 : 0; }
    int CreateDevice(int32_t kind, int32_t, void** device) override
    {
        *device = nullptr;
        if (kind == INPUT_KIND_PAD && !padAttached) return 1;
        *device = reinterpret_cast<void*>(static_cast<uintptr_t>(0x100 + kind));
        return 0;
    }
    void ReleaseDevice(void*) override { released++; }
    void Close() override { closed++; }
    int ReadKeyboard(void*, uint8_t* out) override
    {
        if (failRead[INPUT_KIND_KEYBOARD]) return 1;
        memcpy(out, keys, 256);
        return 0;
    }
    int ReadMouse(void*, INPUT_MOUSE_RAW* raw) override
    {
        if (failRead[INPUT_KIND_MOUSE]) return 1;
        *raw = mouse;
        return 0;
    }
    int ReadPad(void*, INPUT_PAD_RAW* raw) override
    {
        if (failRead[INPUT_KIND_PAD]) return 1;
        *raw = pad;
        return 0;
    }
    uint32_t Now() override { return now; }
    void GetMousePos(int32_t* x, int32_t* y) override
    {
        *x = pointerX;
        *y = pointerY;
    }

    void Key(int32_t bit, bool down) { keys[g_InputKeyCodes[bit]] = down ? 0x80 : 0; }
};

// Makes g_Input over a fresh FakeInputOs as the start-up does: keyboard, mouse and, when
// gamePad is set, the pad; the default maps, repeats and actions.
inline FakeInputOs* MakeFakeInput(uint32_t gamePad)
{
    g_InputOsFactory = []() -> CINPUT_OS* { return FakeInputOs::last = new FakeInputOs; };
    delete g_Input;
    g_Input = new CINPUT(INPUT_ENGINE_DINPUT);
    g_Input->Init(nullptr, nullptr);
    g_CfgSystem.gamePad = gamePad;
    Input_SetPadEnabled(gamePad != 0);
    g_Input->CreateDevice(INPUT_KEYBOARD, INPUT_KIND_KEYBOARD, 0);
    g_Input->CreateDevice(INPUT_MOUSE, INPUT_KIND_MOUSE, 0);
    if (gamePad) g_Input->CreateDevice(INPUT_PAD, INPUT_KIND_PAD, 0);
    Input_SetDefaultMap();
    Input_SetDefaultRepeat();
    Input_SetDefaultActions();
    return FakeInputOs::last;
}

inline void DropFakeInput()
{
    delete g_Input;
    g_Input = nullptr;
    g_InputOsFactory = Input_CreateOs;
    g_CfgSystem.gamePad = 0;
    Input_SetPadEnabled(0);
}
