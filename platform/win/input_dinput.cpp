// The DirectInput 8 side of the input engine: the DirectInput object, device creation by
// enumeration, and the reading of keyboard, mouse and game pad, re-acquiring a device whose
// state cannot be read.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>

#include <dinput.h>
#include <mmsystem.h>

#include <cstring>

#include "core/util/debug.h"
#include "platform/input.h"

namespace {

// Carries one search through EnumDevices: Enumerate fills in the DirectInput object and the wanted
// index, EnumDevice counts the devices and leaves the one it created here. The Create methods then
// set that device up and acquire it, and the Read methods poll it through the opaque pointer that
// CreateDevice handed out. Open must come before any of this, since both the DirectInput object
// and the window are taken from there.
struct ENUM_CONTEXT {
    IDirectInput8A* input;
    IDirectInputDevice8A* created;
    int32_t counter;  // attached devices seen so far
    int32_t wanted;   // the instance to take
};

BOOL CALLBACK EnumDevice(LPCDIDEVICEINSTANCEA info, LPVOID context)
{
    ENUM_CONTEXT* c = static_cast<ENUM_CONTEXT*>(context);
    // With wanted 1 the first device compares 0 < 1 and is passed over, the second compares 1 < 1
    // and is taken. The count goes on after a failed creation, so each later device is tried as
    // well.
    if (c->counter++ < c->wanted) return DIENUM_CONTINUE;
    IDirectInputDevice8A* dev = nullptr;
    if (FAILED(c->input->CreateDevice(info->guidInstance, &dev, nullptr)) || !dev)
        return DIENUM_CONTINUE;  // try the next device of the class
    c->created = dev;
    return DIENUM_STOP;
}

// Gives one axis the range -1000 to 1000, so that pad readings do not depend on the device's own
// scale. The axis is addressed by the id that the enumeration reports.
BOOL CALLBACK EnumAxis(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context)
{
    IDirectInputDevice8A* dev = static_cast<IDirectInputDevice8A*>(context);
    DIPROPRANGE range;
    memset(&range, 0, sizeof range);
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -1000;
    range.lMax = 1000;
    if (FAILED(dev->SetProperty(DIPROP_RANGE, &range.diph))) return DIENUM_STOP;
    return DIENUM_CONTINUE;
}

// The offset refers to the data format, so SetDataFormat must have run on the device before.
int SetDeadZone(IDirectInputDevice8A* dev, DWORD offset)
{
    DIPROPDWORD zone;
    memset(&zone, 0, sizeof zone);
    zone.diph.dwSize = sizeof zone;
    zone.diph.dwHeaderSize = sizeof zone.diph;
    zone.diph.dwHow = DIPH_BYOFFSET;
    zone.diph.dwObj = offset;
    // The unit is 1/10000 of the way from the centre to the end: with the range of 1000 set by
    // EnumAxis, a deflection within 500 reads as centred.
    zone.dwData = 5000;  // half of the axis
    return FAILED(dev->SetProperty(DIPROP_DEADZONE, &zone.diph)) ? 1 : 0;
}

class CINPUT_OS_DINPUT : public CINPUT_OS {
public:
    // Without an instance handle the module of the running program is used. The window is kept for
    // the cooperative levels and the mouse position.
    int Open(void* window_, void* instance) override
    {
        window = static_cast<HWND>(window_);
        HINSTANCE inst = instance ? static_cast<HINSTANCE>(instance) : GetModuleHandleA(nullptr);
        void* obj = nullptr;
        if (FAILED(DirectInput8Create(inst, 0x0800, IID_IDirectInput8A, &obj, nullptr)) || !obj) return 1;
        input = static_cast<IDirectInput8A*>(obj);
        return 0;
    }

    int CreateDevice(int32_t kind, int32_t instance, void** device) override
    {
        *device = nullptr;
        if (!input) return 1;
        IDirectInputDevice8A* dev = nullptr;
        // Stays 1 for an unknown kind, which so fails like a device that cannot be created.
        int r = 1;
        switch (kind) {
        case INPUT_KIND_KEYBOARD: r = CreateKeyboard(instance, &dev); break;
        case INPUT_KIND_MOUSE: r = CreateMouse(instance, &dev); break;
        case INPUT_KIND_PAD: r = CreateJoystick(instance, &dev); break;
        default: break;
        }
        if (r != 0) return 1;
        *device = dev;
        return 0;
    }

    // The device must not be null. It is given up before its reference is dropped, and the pointer
    // is dead afterwards.
    void ReleaseDevice(void* device) override
    {
        IDirectInputDevice8A* dev = static_cast<IDirectInputDevice8A*>(device);
        dev->Unacquire();
        dev->Release();
    }

    // Drops only the DirectInput object; devices go through ReleaseDevice. A second call does
    // nothing.
    void Close() override
    {
        if (input) input->Release();
        input = nullptr;
    }

    // The 256 bytes are the layout of c_dfDIKeyboard, one per key, with the high bit set while the
    // key is down. After a failure the device is acquired again for the next call, and this call's
    // keys are not valid.
    int ReadKeyboard(void* device, uint8_t keys[256]) override
    {
        IDirectInputDevice8A* dev = static_cast<IDirectInputDevice8A*>(device);
        if (FAILED(dev->GetDeviceState(256, keys))) {
            Debug_Printf("[error] CINPUT_IF_DINPUT::GetKeyboardState (1).\n");
            dev->Acquire();
            return 1;
        }
        return 0;
    }

    int ReadMouse(void* device, INPUT_MOUSE_RAW* raw) override
    {
        IDirectInputDevice8A* dev = static_cast<IDirectInputDevice8A*>(device);
        DIMOUSESTATE2 st;
        memset(&st, 0, sizeof st);
        if (FAILED(dev->GetDeviceState(sizeof st, &st))) {
            Debug_Printf("[error] CINPUT_IF_DINPUT::GetMouseState (1).\n");
            dev->Acquire();
            return 1;
        }
        // The axes of a mouse are relative by default: these are movements since the last read,
        // not positions.
        raw->x = st.lX;
        raw->y = st.lY;
        raw->z = st.lZ;
        for (int i = 0; i < INPUT_MOUSE_BUTTONS; i++) raw->buttons[i] = st.rgbButtons[i];
        POINT pt;
        RECT wr;
        // Stays 0 when the cursor or the window rectangle cannot be had. Both are in screen
        // coordinates, and the rectangle includes the window's frame.
        raw->inWindow = 0;
        if (GetCursorPos(&pt) && GetWindowRect(window, &wr))
            raw->inWindow = pt.x >= wr.left && pt.x <= wr.right && pt.y >= wr.top && pt.y <= wr.bottom;
        return 0;
    }

    int ReadPad(void* device, INPUT_PAD_RAW* raw) override
    {
        IDirectInputDevice8A* dev = static_cast<IDirectInputDevice8A*>(device);
        HRESULT hr = dev->Poll();
        // DI_NOEFFECT is a success too: the device needs no polling.
        if (hr != DI_OK && hr != DI_NOEFFECT) {
            Debug_Printf("[error] CINPUT_IF_DINPUT::GetJoystickState (1).\n");
            dev->Acquire();
            return 1;
        }
        DIJOYSTATE2 st;
        memset(&st, 0, sizeof st);
        if (FAILED(dev->GetDeviceState(sizeof st, &st))) {
            Debug_Printf("[error] CINPUT_IF_DINPUT::GetJoystickState (2).\n");
            return 1;
        }
        raw->x = st.lX;
        raw->y = st.lY;
        for (int i = 0; i < INPUT_PAD_BUTTONS; i++) raw->buttons[i] = st.rgbButtons[i];
        return 0;
    }

    // Milliseconds in 32 bits, wrapping to 0 after about 49.7 days; unsigned differences stay
    // right across the wrap.
    uint32_t Now() override { return timeGetTime(); }

    void GetMousePos(int32_t* x, int32_t* y) override
    {
        POINT pt = {0, 0};
        GetCursorPos(&pt);
        // Without a window the position stays in screen coordinates.
        if (window) ScreenToClient(window, &pt);
        *x = pt.x;
        *y = pt.y;
    }

private:
    // Instance 0 is the first attached device of the class. The result is null when none could be
    // created, and otherwise carries a reference that the caller must release.
    IDirectInputDevice8A* Enumerate(DWORD devClass, int32_t instance)
    {
        ENUM_CONTEXT c = {input, nullptr, 0, instance};
        input->EnumDevices(devClass, EnumDevice, &c, DIEDFL_ATTACHEDONLY);
        return c.created;
    }

    // Common way out of a failed creation: the step number in the log tells which call failed, and
    // a half set up device is released. Null is allowed for when none was found.
    static int Fail(IDirectInputDevice8A* dev, const char* what, int step)
    {
        Debug_Printf("[error] CINPUT_IF_DINPUT::%s (%d).\n", what, step);
        if (dev) dev->Release();
        return 1;
    }

    int CreateKeyboard(int32_t instance, IDirectInputDevice8A** out)
    {
        IDirectInputDevice8A* dev = Enumerate(DI8DEVCLASS_KEYBOARD, instance);
        if (!dev) return Fail(nullptr, "CreateKeyboard", 1);
        if (FAILED(dev->SetDataFormat(&c_dfDIKeyboard))) return Fail(dev, "CreateKeyboard", 2);
        // In the foreground level Windows takes the device away when the window loses the
        // foreground, which is why the Read methods acquire again.
        if (FAILED(dev->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
            return Fail(dev, "CreateKeyboard", 3);
        if (FAILED(dev->Acquire())) return Fail(dev, "CreateKeyboard", 4);
        *out = dev;
        return 0;
    }

    int CreateMouse(int32_t instance, IDirectInputDevice8A** out)
    {
        IDirectInputDevice8A* dev = Enumerate(DI8DEVCLASS_POINTER, instance);
        if (!dev) return Fail(nullptr, "CreateMouse", 1);
        // This format fills a DIMOUSESTATE2, the structure ReadMouse passes; the two must change
        // together.
        if (FAILED(dev->SetDataFormat(&c_dfDIMouse2))) return Fail(dev, "CreateMouse", 2);
        if (FAILED(dev->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
            return Fail(dev, "CreateMouse", 3);
        if (FAILED(dev->Acquire())) return Fail(dev, "CreateMouse", 4);
        *out = dev;
        return 0;
    }

    int CreateJoystick(int32_t instance, IDirectInputDevice8A** out)
    {
        IDirectInputDevice8A* dev = Enumerate(DI8DEVCLASS_GAMECTRL, instance);
        if (!dev) return Fail(nullptr, "CreateJoystick", 1);
        if (FAILED(dev->SetDataFormat(&c_dfDIJoystick2))) return Fail(dev, "CreateJoystick", 2);
        if (FAILED(dev->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
            return Fail(dev, "CreateJoystick", 3);
        // Properties cannot be changed on an acquired device, so ranges and dead zones are set
        // before Acquire.
        if (FAILED(dev->EnumObjects(EnumAxis, dev, DIDFT_AXIS)) || SetDeadZone(dev, DIJOFS_X) != 0 ||
            SetDeadZone(dev, DIJOFS_Y) != 0)
            return Fail(dev, "CreateJoystick", 4);
        if (FAILED(dev->Acquire())) return Fail(dev, "CreateJoystick", 5);
        *out = dev;
        return 0;
    }

    HWND window = nullptr;
    // Owned reference, null until Open succeeds and after Close; CreateDevice refuses to work
    // without it.
    IDirectInput8A* input = nullptr;
};

}  // namespace

// The caller owns the new object; it has no DirectInput behind it until Open.
CINPUT_OS* Input_CreateOs() { return new CINPUT_OS_DINPUT; }
