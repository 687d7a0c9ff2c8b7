// Input devices reduced to bits. Every device has up to 32 bits (keys, pointer directions, wheel,
// buttons, stick directions); once per frame each bit is known to be held, pressed, released or
// triggered (a press or an auto-repeat). Bits may carry a logical action, and each bit remembers
// the button of the screen's button set that was under the pointer when it was pressed, so that a
// release counts as a click only over the same button.
//
// CINPUT (g_Input) is the front object; CINPUT_IF_DINPUT is the DirectInput engine, whose device
// creation and reading go through CINPUT_OS (platform/win/input_dinput.cpp, with a stand-in in the
// native build); CINPUT_STATE keeps the mapping, repeat timing and stamps and answers the queries.
// Everything in this header computes on raw device states and a millisecond clock alone.
#pragma once
#include <cstdint>

// <windows.h> defines INPUT_MOUSE and INPUT_KEYBOARD as SendInput's record types; here they are
// the device numbers. Windows files include <windows.h> before this header.
#ifdef INPUT_MOUSE
#undef INPUT_MOUSE
#endif
#ifdef INPUT_KEYBOARD
#undef INPUT_KEYBOARD
#endif

enum INPUT_DEVICE_ID : int32_t {
    INPUT_KEYBOARD = 0,
    INPUT_MOUSE = 1,
    INPUT_PAD = 2,
    INPUT_SLOTS = 4,  // slot 3 exists and stays free
};

// Creation kinds.
enum INPUT_DEVICE_KIND : int32_t {
    INPUT_KIND_KEYBOARD = 1,
    INPUT_KIND_MOUSE = 2,
    INPUT_KIND_PAD = 3,
};

enum INPUT_ACTION : uint32_t {
    ACTION_NONE = 0,
    ACTION_DECIDE = 1,
    ACTION_CANCEL = 2,
    ACTION_PAGE_DOWN = 3,
    ACTION_PAGE_UP = 4,
    ACTION_UP = 5,
    ACTION_DOWN = 6,
    ACTION_LEFT = 7,
    ACTION_RIGHT = 8,
};

// Keyboard bits.
enum INPUT_KEY : int32_t {
    KEY_UP = 0,
    KEY_DOWN,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_NUM8,
    KEY_NUM2,
    KEY_NUM4,
    KEY_NUM6,
    KEY_RETURN,
    KEY_NUMENTER,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_BACK,
    KEY_PRIOR,
    KEY_NEXT,
    KEY_LCONTROL,
    KEY_RCONTROL,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F11,
    KEY_F12,
    KEY_GRAVE,
    KEY_PAUSE,
    KEY_LSHIFT,
    KEY_RSHIFT,
    KEY_COUNT = 31,
};

// Mouse bits.
enum INPUT_MOUSE_BIT : int32_t {
    MOUSE_MOVE_UP = 0,
    MOUSE_MOVE_DOWN = 1,
    MOUSE_MOVE_LEFT = 2,
    MOUSE_MOVE_RIGHT = 3,
    MOUSE_WHEEL_UP = 4,    // turned away from the user
    MOUSE_WHEEL_DOWN = 5,  // turned toward the user
    MOUSE_BUTTON0 = 6,     // left; buttons 1 to 7 follow
    MOUSE_BIT_COUNT = 14,
};

// Game-pad bits.
enum INPUT_PAD_BIT : int32_t {
    PAD_UP = 0,
    PAD_DOWN = 1,
    PAD_LEFT = 2,
    PAD_RIGHT = 3,
    PAD_BUTTON0 = 4,  // buttons 1 to 9 follow
    PAD_BIT_COUNT = 14,
};

enum { INPUT_BITS = 32, INPUT_PAD_BUTTONS = 10, INPUT_MOUSE_BUTTONS = 8 };

// The DirectInput key codes of the keyboard bits, in bit order.
extern const uint8_t g_InputKeyCodes[KEY_COUNT];

// The bit state of one device slot.
struct INPUT_BUTTONS {
    int32_t id;                        // the slot number while the device lives, -1 otherwise
    int32_t bitCount;                  // bits polled and queried
    uint32_t action[INPUT_BITS];       // INPUT_ACTION of each bit
    uint32_t code[INPUT_BITS];         // keyboard: key code; pad 4 to 13: the bit that pad button (bit - 4) sets
    uint32_t delay[INPUT_BITS];        // repeat delay, ms
    uint32_t pressTime[INPUT_BITS];    // clock of the last press
    uint32_t interval[INPUT_BITS];     // repeat interval, ms
    uint32_t lastTrigger[INPUT_BITS];  // clock of the last trigger
    int32_t stamp[INPUT_BITS];         // button index under the pointer at the press, -1 none
    uint32_t held, pressed, released, trigger;
};

// One reading of the mouse: relative motion, wheel, buttons (top bit = down), and whether the
// pointer's screen position lay inside the game window's rectangle (edges included).
struct INPUT_MOUSE_RAW {
    int32_t x, y, z;
    uint8_t buttons[INPUT_MOUSE_BUTTONS];
    int32_t inWindow;
};

// One reading of the game pad: stick position (0 inside the dead zone) and buttons.
struct INPUT_PAD_RAW {
    int32_t x, y;
    uint8_t buttons[INPUT_PAD_BUTTONS];
};

// The mapping, repeat timing, stamps and queries over the four records.
class CINPUT_STATE {
public:
    CINPUT_STATE() : buttons(nullptr), stamp(-1) {}
    void Attach(INPUT_BUTTONS* records) { buttons = records; }

    // One poll of a device; now is the millisecond clock. A device that could not be read
    // polls as idle: every mask cleared, nothing held, nothing released.
    void PollKeyboard(int32_t slot, const uint8_t keys[256], uint32_t now);
    void PollMouse(int32_t slot, const INPUT_MOUSE_RAW& raw, uint32_t now);
    void PollPad(int32_t slot, const INPUT_PAD_RAW& raw, uint32_t now);
    void PollIdle(int32_t slot);

    void SetStamp(int32_t index) { stamp = index; }
    int32_t GetStamp() const { return stamp; }
    void StampPresses(int32_t hovered);
    void ClearStamps();

    void MapButton(int32_t device, int32_t bit, uint32_t code);
    void SetButtonCount(int32_t device, int32_t count);
    void SetRepeat(int32_t device, int32_t bit, uint32_t delay, uint32_t interval);
    void MapAction(int32_t device, int32_t bit, uint32_t action);

    int IsHeld(int32_t device, int32_t bit) const;
    int IsPressed(int32_t device, int32_t bit) const;
    int IsClicked(int32_t device, int32_t bit) const;
    int IsActionPressed(uint32_t action) const;
    int IsActionTriggered(uint32_t action) const;

    // The live record of a device, null for a free slot or a number outside 0 to 3.
    const INPUT_BUTTONS* Live(int32_t device) const;

private:
    INPUT_BUTTONS* LiveRecord(int32_t device) const;
    int AnyAction(uint32_t action, uint32_t INPUT_BUTTONS::*mask) const;

    INPUT_BUTTONS* buttons;  // the engine's four records
    int32_t stamp;           // button index under the pointer in this frame
};

// The OS half of the DirectInput engine: the DirectInput object, the devices and their reading.
// A failed read has already traced and re-acquired the device.
class CINPUT_OS {
public:
    virtual ~CINPUT_OS() {}
    virtual int Open(void* window, void* instance) = 0;  // 0 done
    // Creates the wanted instance of a kind, sets its format and cooperative level and
    // acquires it; 0 done with the device in *device.
    virtual int CreateDevice(int32_t kind, int32_t instance, void** device) = 0;
    virtual void ReleaseDevice(void* device) = 0;                   // unacquire, release
    virtual void Close() = 0;                                       // the DirectInput object
    virtual int ReadKeyboard(void* device, uint8_t keys[256]) = 0;  // 0 read
    virtual int ReadMouse(void* device, INPUT_MOUSE_RAW* raw) = 0;
    virtual int ReadPad(void* device, INPUT_PAD_RAW* raw) = 0;
    virtual uint32_t Now() = 0;                            // timeGetTime
    virtual void GetMousePos(int32_t* x, int32_t* y) = 0;  // client pixels
};

// Makes the OS half: DirectInput in the Windows build, a stand-in without devices natively.
// Tests replace the factory.
CINPUT_OS* Input_CreateOs();
extern CINPUT_OS* (*g_InputOsFactory)();

// One device slot of the DirectInput engine.
struct INPUT_DEVICE {
    int32_t slot;      // the slot number while a device lives in it, -1 when free
    int32_t kind;      // INPUT_DEVICE_KIND
    int32_t instance;  // which attached device of the kind, from 0
    void* device;      // the acquired device
};

class CINPUT_IF_DINPUT {
public:
    explicit CINPUT_IF_DINPUT(CINPUT_OS* os);  // takes ownership of os
    ~CINPUT_IF_DINPUT();
    CINPUT_IF_DINPUT(const CINPUT_IF_DINPUT&) = delete;
    CINPUT_IF_DINPUT& operator=(const CINPUT_IF_DINPUT&) = delete;

    int Init(void* window, void* instance);
    int CreateDevice(int32_t slot, int32_t kind, int32_t instance);
    void Update(int32_t stamp);
    void ReleaseDevice(int32_t slot);
    void Release();
    void GetMousePos(int32_t* x, int32_t* y);

    CINPUT_STATE& State() { return state; }
    const CINPUT_STATE& State() const { return state; }

private:
    void ClearSlot(int32_t slot);

    CINPUT_OS* os;
    INPUT_DEVICE devices[INPUT_SLOTS];
    INPUT_BUTTONS buttons[INPUT_SLOTS];
    CINPUT_STATE state;
    void* window;
    bool opened;
};

enum INPUT_ENGINE_KIND : uint32_t {
    INPUT_ENGINE_DINPUT = 0,
    INPUT_ENGINE_WIN32 = 2,  // named, not implemented
};

class CINPUT {
public:
    explicit CINPUT(uint32_t kind);
    ~CINPUT();
    CINPUT(const CINPUT&) = delete;
    CINPUT& operator=(const CINPUT&) = delete;

    int Init(void* window, void* instance);
    const char* GetName() const { return name; }

    int CreateDevice(int32_t slot, int32_t kind, int32_t instance);
    void MapButton(int32_t device, int32_t bit, uint32_t code);
    void SetButtonCount(int32_t device, int32_t count);
    void SetRepeat(int32_t device, int32_t bit, uint32_t delay, uint32_t interval);
    void MapAction(int32_t device, int32_t bit, uint32_t action);

    void Update(int32_t hovered);
    void StampPresses(int32_t hovered);
    void ClearStamps();

    int IsHeld(int32_t device, int32_t bit) const;
    int IsPressed(int32_t device, int32_t bit) const;
    int IsClicked(int32_t device, int32_t bit) const;
    int IsActionPressed(uint32_t action) const;
    int IsActionTriggered(uint32_t action) const;
    void GetMousePos(int32_t* x, int32_t* y);
    // The live record of a device (its masks and timings), null for a free slot.
    const INPUT_BUTTONS* GetButtons(int32_t device) const;

    void Release();

private:
    uint32_t kind;
    char name[64];
    CINPUT_IF_DINPUT* dinput;  // owned; only for kind 0
};

extern CINPUT* g_Input;

// Whether the default maps, repeats and actions include the game pad (off until set; the
// start-up sets it from the system configuration).
void Input_SetPadEnabled(int on);
int Input_PadEnabled();
// The default repeat timings and actions of the keyboard, mouse and (when enabled) the game
// pad. Screens that change single timings call the first again to restore them.
void Input_SetDefaultRepeat();
void Input_SetDefaultActions();
// The default keyboard map (31 bits) and, with the pad enabled, the pad map (14 bits).
void Input_SetDefaultMap();
