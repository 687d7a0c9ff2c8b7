// Bit states, auto-repeat, click stamps and logical actions of the input devices, and the front
// object that forwards to the DirectInput engine.
#include "platform/input.h"

#include <cstring>

#include "core/util/debug.h"

// Each update turns one raw reading per created device into a mask of bits that are down, then
// compares it with the previous held mask to derive presses, releases and repeats. The records
// live in the DirectInput engine object; the state object only points at them and treats a record
// as live while its id equals its slot number. Devices must be created before maps, repeats and
// actions are set, because creation wipes the record and settings for a free slot are dropped. In
// each frame the update comes first, then click queries, then the stamping of presses, which
// erases the stamps of released bits.
CINPUT* g_Input = nullptr;
// Called once per CINPUT::Init for the DirectInput kind, so a replacement must be in place before
// that. The object it returns is owned and deleted by the engine.
CINPUT_OS* (*g_InputOsFactory)() = Input_CreateOs;

// Input_SetDefaultMap pairs entry b with keyboard bit b, so the order must follow INPUT_KEY
// exactly: entry 8 is 28 and lands on KEY_RETURN, which is 8. A code moved here moves its repeat
// timing and action as well.
const uint8_t g_InputKeyCodes[KEY_COUNT] = {
    200, 208, 203, 205,                  // arrows: up, down, left, right
    72,  80,  75,  77,                   // numpad 8, 2, 4, 6
    28,  156, 1,   57,  14,              // return, numpad enter, escape, space, backspace
    201, 209,                            // page up, page down
    29,  157,                            // left and right control
    60,  61,  62,  63,  64, 65, 66, 67,  // F2 to F9
    87,  88,                             // F11, F12
    41,  197,                            // grave, pause
    42,  54,                             // left and right shift
};

namespace {

// The bit number wraps at 32, which keeps the shift defined for a number out of range: 33 gives
// the mask of bit 1, and -1 that of bit 31.
uint32_t Bit(int32_t b) { return 1u << (static_cast<uint32_t>(b) & 31u); }

// The bits below a record's count (a count outside 0 to 32 is clamped).
int32_t Count(const INPUT_BUTTONS& r)
{
    if (r.bitCount < 0) return 0;
    return r.bitCount > INPUT_BITS ? INPUT_BITS : r.bitCount;
}

uint32_t CountMask(const INPUT_BUTTONS& r)
{
    const int32_t n = Count(r);
    // A shift by 32 is undefined in C++, so a full record gets its mask directly. A count of 14
    // gives 0x3FFF and a count of 0 gives 0.
    return n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u);
}

// One poll of a record. down: the bits whose source is down. silent: bits that leave the held
// mask without a release (the opposite direction of an axis, the wheel outside the window).
// pressSetsLast: bits whose press also restarts the repeat interval. atLeast: bits whose repeat
// interval test is "at least" rather than "more than".
void Apply(INPUT_BUTTONS& r, uint32_t down, uint32_t silent, uint32_t pressSetsLast, uint32_t atLeast, uint32_t now)
{
    // The old held mask is the only memory of the previous poll and must be saved before the masks
    // are cleared. Bits at or above the count are dropped from down and from the release, so
    // lowering the count ends a held bit without a release.
    const uint32_t prev = r.held;
    const uint32_t live = CountMask(r);
    down &= live;
    r.held = r.pressed = r.released = r.trigger = 0;
    for (int32_t b = 0; b < Count(r); b++) {
        const uint32_t m = 1u << b;
        if (!(down & m)) continue;
        r.held |= m;
        if (!(prev & m)) {
            r.pressed |= m;
            r.trigger |= m;
            r.pressTime[b] = now;
            if (pressSetsLast & m) r.lastTrigger[b] = now;
            continue;
        }
        // Unsigned differences stay right when the millisecond clock wraps past 32 bits.
        const uint32_t sincePress = now - r.pressTime[b];
        const uint32_t sinceTrigger = now - r.lastTrigger[b];
        const bool intervalDone = (atLeast & m) ? sinceTrigger >= r.interval[b] : sinceTrigger > r.interval[b];
        // Both tests must pass. With delay 300 and interval 100, a key pressed at 1000 does not
        // repeat at 1300 but can at 1301; the next repeat needs 1402, or 1401 for a bit in
        // atLeast. With both values 0 the bit triggers on each later poll whose clock has moved
        // on.
        if (sincePress > r.delay[b] && intervalDone) {
            r.trigger |= m;
            r.lastTrigger[b] = now;
        }
    }
    // The release is worked out from what was held before, so a bit never seen down cannot be
    // released.
    r.released = prev & ~down & ~silent & live;
}

// An axis read as two direction bits: at most one is down; when the axis is 0 the held one is
// released, when it points the other way the held one just stops being held.
void Axis(int32_t value, int32_t negBit, int32_t posBit, uint32_t* down, uint32_t* silent)
{
    if (value < 0) {
        *down |= Bit(negBit);
        *silent |= Bit(posBit);
    } else if (value > 0) {
        *down |= Bit(posBit);
        *silent |= Bit(negBit);
    }
}

}  // namespace

// --- CINPUT_STATE ---

INPUT_BUTTONS* CINPUT_STATE::LiveRecord(int32_t device) const
{
    if (!buttons || device < 0 || device >= INPUT_SLOTS) return nullptr;
    INPUT_BUTTONS* r = &buttons[device];
    // A freed slot has id -1 and fails this test, so pollers, setters and queries all ignore it
    // through the null result, though its old contents are still in memory.
    return r->id == device ? r : nullptr;
}

const INPUT_BUTTONS* CINPUT_STATE::Live(int32_t device) const { return LiveRecord(device); }

void CINPUT_STATE::PollKeyboard(int32_t slot, const uint8_t keys[256], uint32_t now)
{
    INPUT_BUTTONS* r = LiveRecord(slot);
    if (!r) return;
    uint32_t down = 0;
    for (int32_t b = 0; b < Count(*r); b++) {
        const uint32_t code = r->code[b];
        // The top bit of a key's byte means down. A code of 256 or more would index past the
        // table, so it leaves its bit up. Two bits may share one code and then go down together.
        if (code < 256 && (keys[code] & 0x80)) down |= 1u << b;
    }
    Apply(*r, down, 0, 0xFFFFFFFFu, 0, now);
}

void CINPUT_STATE::PollMouse(int32_t slot, const INPUT_MOUSE_RAW& raw, uint32_t now)
{
    INPUT_BUTTONS* r = LiveRecord(slot);
    if (!r) return;
    uint32_t down = 0, silent = 0;
    Axis(raw.y, MOUSE_MOVE_UP, MOUSE_MOVE_DOWN, &down, &silent);
    Axis(raw.x, MOUSE_MOVE_LEFT, MOUSE_MOVE_RIGHT, &down, &silent);
    if (raw.inWindow) {
        // Axis sets its first bit for a negative value, hence the sign change: z = 120 becomes
        // -120 and sets MOUSE_WHEEL_UP.
        Axis(-raw.z, MOUSE_WHEEL_UP, MOUSE_WHEEL_DOWN, &down, &silent);  // z > 0: away from the user
    } else {
        silent |= Bit(MOUSE_WHEEL_UP) | Bit(MOUSE_WHEEL_DOWN);
    }
    // Buttons have fixed bits, without the code table that the pad uses. Their mask is passed
    // twice: a button press restarts its repeat interval, and that interval is met at equality.
    // Motion and wheel bits have neither property.
    uint32_t buttonBits = 0;
    for (int32_t i = 0; i < INPUT_MOUSE_BUTTONS; i++) {
        buttonBits |= Bit(MOUSE_BUTTON0 + i);
        if (raw.buttons[i] & 0x80) down |= Bit(MOUSE_BUTTON0 + i);
    }
    Apply(*r, down, silent, buttonBits, buttonBits, now);
}

void CINPUT_STATE::PollPad(int32_t slot, const INPUT_PAD_RAW& raw, uint32_t now)
{
    INPUT_BUTTONS* r = LiveRecord(slot);
    if (!r) return;
    uint32_t down = 0, silent = 0;
    Axis(raw.y, PAD_UP, PAD_DOWN, &down, &silent);
    Axis(raw.x, PAD_LEFT, PAD_RIGHT, &down, &silent);
    for (int32_t i = 0; i < INPUT_PAD_BUTTONS; i++) {
        if (!(raw.buttons[i] & 0x80)) continue;
        // The code table redirects pad buttons: with code[4] set to 5, the first button sets bit 5
        // and takes that bit's timing and action. A target from 0 to 3 makes a button act as a
        // stick direction.
        const uint32_t target = r->code[PAD_BUTTON0 + i];
        if (target < INPUT_BITS) down |= 1u << target;  // a code past the 32 bits sets nothing
    }
    // A pad press leaves lastTrigger alone, so when the delay is at least as long as the interval,
    // the delay alone decides the first repeat.
    Apply(*r, down, silent & ~down, 0, 0xFFFFFFFFu, now);
}

void CINPUT_STATE::PollIdle(int32_t slot)
{
    INPUT_BUTTONS* r = LiveRecord(slot);
    if (!r) return;
    // Since held is cleared too, a key that stays down through a failed read counts as a new press
    // at the next good poll, with its delay starting afresh.
    r->held = r->pressed = r->released = r->trigger = 0;
}

void CINPUT_STATE::StampPresses(int32_t hovered)
{
    // Works on the masks of the latest poll, so it belongs after Update. A release resets its
    // stamp to -1 here, so IsClicked must be asked before this call in the same frame.
    for (int32_t d = 0; d < INPUT_SLOTS; d++) {
        INPUT_BUTTONS* r = LiveRecord(d);
        if (!r) continue;
        for (int32_t b = 0; b < Count(*r); b++) {
            const uint32_t m = 1u << b;
            if (r->pressed & m) r->stamp[b] = hovered;
            else if (r->released & m) r->stamp[b] = -1;
        }
    }
}

void CINPUT_STATE::ClearStamps()
{
    // Forgets which button each press began on, so a release that follows is no click on a button
    // with an index of 0 or more. All 32 stamps are reset, whatever the bit count.
    for (int32_t d = 0; d < INPUT_SLOTS; d++) {
        INPUT_BUTTONS* r = LiveRecord(d);
        if (!r) continue;
        for (int32_t& s : r->stamp) s = -1;
    }
}

void CINPUT_STATE::MapButton(int32_t device, int32_t bit, uint32_t code)
{
    INPUT_BUTTONS* r = LiveRecord(device);
    if (r && bit >= 0 && bit < INPUT_BITS) r->code[bit] = code;
}

void CINPUT_STATE::SetButtonCount(int32_t device, int32_t count)
{
    INPUT_BUTTONS* r = LiveRecord(device);
    // The count is stored as given and clamped where it is used. A new keyboard record has count 0
    // and reports nothing until this is set, while mouse and pad records start at 14.
    if (r) r->bitCount = count;
}

void CINPUT_STATE::SetRepeat(int32_t device, int32_t bit, uint32_t delay, uint32_t interval)
{
    INPUT_BUTTONS* r = LiveRecord(device);
    if (!r || bit < 0 || bit >= INPUT_BITS) return;
    r->delay[bit] = delay;
    r->interval[bit] = interval;
    // The clocks restart from 0, so for a bit held during this call the time since its press is
    // the whole clock value, and it may repeat at the next poll without waiting out the new delay.
    r->pressTime[bit] = 0;
    r->lastTrigger[bit] = 0;
}

void CINPUT_STATE::MapAction(int32_t device, int32_t bit, uint32_t action)
{
    INPUT_BUTTONS* r = LiveRecord(device);
    if (r && bit >= 0 && bit < INPUT_BITS) r->action[bit] = action;
}

int CINPUT_STATE::IsHeld(int32_t device, int32_t bit) const
{
    const INPUT_BUTTONS* r = LiveRecord(device);
    return r && (r->held & Bit(bit)) ? 1 : 0;
}

int CINPUT_STATE::IsPressed(int32_t device, int32_t bit) const
{
    const INPUT_BUTTONS* r = LiveRecord(device);
    return r && (r->pressed & Bit(bit)) ? 1 : 0;
}

int CINPUT_STATE::IsClicked(int32_t device, int32_t bit) const
{
    const INPUT_BUTTONS* r = LiveRecord(device);
    if (!r || !(r->released & Bit(bit))) return 0;
    // Compares the index stored at the press with the one given to the last Update. Pressed over 3
    // and released over 3 gives 1; released over 5 gives 0. Two values of -1 also match, so
    // callers should ask about a click only when a button is under the pointer.
    return r->stamp[static_cast<uint32_t>(bit) & 31u] == stamp ? 1 : 0;
}

int CINPUT_STATE::AnyAction(uint32_t action, uint32_t INPUT_BUTTONS::*mask) const
{
    // The member pointer selects which mask is tested, and several bits may carry the same action.
    // Asking for ACTION_NONE matches bits that have no action assigned.
    for (int32_t d = 0; d < INPUT_SLOTS; d++) {
        const INPUT_BUTTONS* r = LiveRecord(d);
        if (!r) continue;
        for (int32_t b = 0; b < Count(*r); b++)
            if (r->action[b] == action && ((r->*mask) & (1u << b))) return 1;
    }
    return 0;
}

int CINPUT_STATE::IsActionPressed(uint32_t action) const { return AnyAction(action, &INPUT_BUTTONS::pressed); }
// Unlike the pressed query, this one also answers 1 on auto-repeats, which suits moving through a
// list while a key is held.
int CINPUT_STATE::IsActionTriggered(uint32_t action) const { return AnyAction(action, &INPUT_BUTTONS::trigger); }

// --- CINPUT_IF_DINPUT ---

CINPUT_IF_DINPUT::CINPUT_IF_DINPUT(CINPUT_OS* os_) : os(os_), window(nullptr), opened(false)
{
    for (int32_t s = 0; s < INPUT_SLOTS; s++) ClearSlot(s);
    state.Attach(buttons);
}

CINPUT_IF_DINPUT::~CINPUT_IF_DINPUT()
{
    Release();
    delete os;
}

void CINPUT_IF_DINPUT::ClearSlot(int32_t s)
{
    devices[s].slot = -1;
    devices[s].kind = 0;
    devices[s].instance = 0;
    devices[s].device = nullptr;
    memset(&buttons[s], 0, sizeof buttons[s]);
    // Zero is a valid slot number, so after the memset slot 0 would pass for live if its id were
    // not set to -1.
    buttons[s].id = -1;
    // No press has been seen yet, so no release may count as a click on button 0.
    for (int32_t& st : buttons[s].stamp) st = -1;
}

int CINPUT_IF_DINPUT::Init(void* window_, void* instance)
{
    window = window_;
    if (!os || os->Open(window, instance) != 0) {
        Debug_Printf("[error] CINPUT_IF_DINPUT::Init (1).\n");
        return 1;
    }
    opened = true;
    state.Attach(buttons);
    return 0;
}

int CINPUT_IF_DINPUT::CreateDevice(int32_t slot, int32_t kind, int32_t instance)
{
    if (slot < 0 || slot >= INPUT_SLOTS) return 1;
    // The old device has to be released first, because ClearSlot overwrites its pointer without
    // releasing it.
    ReleaseDevice(slot);
    ClearSlot(slot);
    devices[slot].slot = slot;
    buttons[slot].id = slot;
    devices[slot].kind = kind;
    devices[slot].instance = instance;
    if (kind == INPUT_KIND_MOUSE || kind == INPUT_KIND_PAD) buttons[slot].bitCount = 14;
    void* dev = nullptr;
    int r = 1;
    if (opened && (kind == INPUT_KIND_KEYBOARD || kind == INPUT_KIND_MOUSE || kind == INPUT_KIND_PAD))
        r = os->CreateDevice(kind, instance, &dev);
    if (r != 0 || !dev) {
        // A failed creation leaves the slot free, so later settings for it are ignored and queries
        // answer 0.
        ClearSlot(slot);
        return 1;
    }
    devices[slot].device = dev;
    return 0;
}

void CINPUT_IF_DINPUT::Update(int32_t stamp)
{
    if (opened) {
        for (int32_t s = 0; s < INPUT_SLOTS; s++) {
            INPUT_DEVICE& d = devices[s];
            if (d.slot != s || !d.device) continue;
            switch (d.kind) {
            case INPUT_KIND_KEYBOARD: {
                uint8_t keys[256] = {};
                const uint32_t now = os->Now();
                if (os->ReadKeyboard(d.device, keys) == 0) state.PollKeyboard(s, keys, now);
                else state.PollIdle(s);
                break;
            }
            case INPUT_KIND_MOUSE: {
                INPUT_MOUSE_RAW raw = {};
                const uint32_t now = os->Now();
                if (os->ReadMouse(d.device, &raw) == 0) state.PollMouse(s, raw, now);
                else state.PollIdle(s);
                break;
            }
            case INPUT_KIND_PAD: {
                INPUT_PAD_RAW raw = {};
                const uint32_t now = os->Now();
                if (os->ReadPad(d.device, &raw) == 0) state.PollPad(s, raw, now);
                else state.PollIdle(s);
                break;
            }
            default: break;
            }
        }
    }
    // Set even when the engine is not open, and after the polls, so that releases found in this
    // update are compared with this frame's index.
    state.SetStamp(stamp);
}

void CINPUT_IF_DINPUT::ReleaseDevice(int32_t slot)
{
    if (slot < 0 || slot >= INPUT_SLOTS) return;
    if (devices[slot].device && os) os->ReleaseDevice(devices[slot].device);
    devices[slot].device = nullptr;
    devices[slot].slot = -1;
    buttons[slot].id = -1;
}

void CINPUT_IF_DINPUT::Release()
{
    // Devices go before the DirectInput object that made them. Null device pointers and the
    // cleared opened flag make a second call, such as the destructor's, do nothing.
    for (int32_t s = 0; s < INPUT_SLOTS; s++) ReleaseDevice(s);
    if (opened && os) os->Close();
    opened = false;
}

void CINPUT_IF_DINPUT::GetMousePos(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    if (os) os->GetMousePos(x, y);
}

// --- CINPUT ---

CINPUT::CINPUT(uint32_t kind_) : kind(kind_), dinput(nullptr) { name[0] = 0; }

CINPUT::~CINPUT() { Release(); }

int CINPUT::Init(void* window, void* instance)
{
    if (kind == INPUT_ENGINE_DINPUT) {
        strcpy(name, "DirectInput");
        // Deleting the old engine releases its devices, so a second Init loses all maps and
        // timings. The new engine is kept even when its Init fails, but then creates no devices.
        delete dinput;
        dinput = new CINPUT_IF_DINPUT(g_InputOsFactory ? g_InputOsFactory() : nullptr);
        return dinput->Init(window, instance);
    }
    if (kind == INPUT_ENGINE_WIN32) strcpy(name, "Win32");
    return 1;
}

int CINPUT::CreateDevice(int32_t slot, int32_t devKind, int32_t instance)
{
    // Without an engine, creation fails with 1, the setters do nothing and the queries return 0 or
    // null, so callers need no check of their own.
    return dinput ? dinput->CreateDevice(slot, devKind, instance) : 1;
}

void CINPUT::MapButton(int32_t device, int32_t bit, uint32_t code)
{
    if (dinput) dinput->State().MapButton(device, bit, code);
}

void CINPUT::SetButtonCount(int32_t device, int32_t count)
{
    if (dinput) dinput->State().SetButtonCount(device, count);
}

void CINPUT::SetRepeat(int32_t device, int32_t bit, uint32_t delay, uint32_t interval)
{
    if (dinput) dinput->State().SetRepeat(device, bit, delay, interval);
}

void CINPUT::MapAction(int32_t device, int32_t bit, uint32_t action)
{
    if (dinput) dinput->State().MapAction(device, bit, action);
}

void CINPUT::Update(int32_t hovered)
{
    if (dinput) dinput->Update(hovered);
}

void CINPUT::StampPresses(int32_t hovered)
{
    if (dinput) dinput->State().StampPresses(hovered);
}

void CINPUT::ClearStamps()
{
    if (dinput) dinput->State().ClearStamps();
}

int CINPUT::IsHeld(int32_t device, int32_t bit) const { return dinput ? dinput->State().IsHeld(device, bit) : 0; }
int CINPUT::IsPressed(int32_t device, int32_t bit) const { return dinput ? dinput->State().IsPressed(device, bit) : 0; }
int CINPUT::IsClicked(int32_t device, int32_t bit) const { return dinput ? dinput->State().IsClicked(device, bit) : 0; }
int CINPUT::IsActionPressed(uint32_t action) const { return dinput ? dinput->State().IsActionPressed(action) : 0; }
int CINPUT::IsActionTriggered(uint32_t action) const { return dinput ? dinput->State().IsActionTriggered(action) : 0; }

void CINPUT::GetMousePos(int32_t* x, int32_t* y)
{
    if (dinput) {
        dinput->GetMousePos(x, y);
        return;
    }
    *x = 0;
    *y = 0;
}

const INPUT_BUTTONS* CINPUT::GetButtons(int32_t device) const
{
    return dinput ? dinput->State().Live(device) : nullptr;
}

void CINPUT::Release()
{
    if (!dinput) return;
    dinput->Release();
    delete dinput;
    dinput = nullptr;
}

// --- defaults ---

namespace {

// One row feeds both the repeat and the action defaults, and names its bit, so the order of rows
// does not matter.
struct REPEAT_ROW {
    int32_t bit;
    uint32_t delay, interval, action;
};

// Needs a row for each key: a missing one would be filled with zeros, which means KEY_UP, and
// would wipe that key's timing and action.
const REPEAT_ROW kKeyboardDefaults[KEY_COUNT] = {
    {KEY_UP, 300, 100, ACTION_UP},         {KEY_DOWN, 300, 100, ACTION_DOWN},    {KEY_LEFT, 300, 100, ACTION_LEFT},
    {KEY_RIGHT, 300, 100, ACTION_RIGHT},   {KEY_NUM8, 300, 100, ACTION_UP},      {KEY_NUM2, 300, 100, ACTION_DOWN},
    {KEY_NUM4, 300, 100, ACTION_LEFT},     {KEY_NUM6, 300, 100, ACTION_RIGHT},   {KEY_RETURN, 600, 0, ACTION_DECIDE},
    {KEY_NUMENTER, 600, 0, ACTION_DECIDE}, {KEY_ESCAPE, 0, 0, ACTION_CANCEL},    {KEY_SPACE, 600, 0, ACTION_NONE},
    {KEY_BACK, 300, 33, ACTION_NONE},      {KEY_PRIOR, 300, 33, ACTION_PAGE_UP}, {KEY_NEXT, 300, 33, ACTION_PAGE_DOWN},
    {KEY_LCONTROL, 0, 0, ACTION_NONE},     {KEY_RCONTROL, 0, 0, ACTION_NONE},    {KEY_F2, 0, 0, ACTION_NONE},
    {KEY_F3, 0, 0, ACTION_NONE},           {KEY_F4, 0, 0, ACTION_NONE},          {KEY_F5, 0, 0, ACTION_NONE},
    {KEY_F6, 0, 0, ACTION_NONE},           {KEY_F7, 0, 0, ACTION_NONE},          {KEY_F8, 0, 0, ACTION_NONE},
    {KEY_F9, 0, 0, ACTION_NONE},           {KEY_F11, 0, 0, ACTION_NONE},         {KEY_F12, 0, 0, ACTION_NONE},
    {KEY_GRAVE, 0, 0, ACTION_NONE},        {KEY_PAUSE, 0, 0, ACTION_NONE},       {KEY_LSHIFT, 0, 0, ACTION_NONE},
    {KEY_RSHIFT, 0, 0, ACTION_NONE},
};

const REPEAT_ROW kMouseDefaults[] = {
    {MOUSE_MOVE_UP, 0, 0, ACTION_NONE},     {MOUSE_MOVE_DOWN, 0, 0, ACTION_NONE},
    {MOUSE_MOVE_LEFT, 0, 0, ACTION_NONE},   {MOUSE_MOVE_RIGHT, 0, 0, ACTION_NONE},
    {MOUSE_WHEEL_UP, 0, 0, ACTION_PAGE_UP}, {MOUSE_WHEEL_DOWN, 0, 0, ACTION_PAGE_DOWN},
    {MOUSE_BUTTON0, 600, 0, ACTION_DECIDE}, {MOUSE_BUTTON0 + 1, 0, 0, ACTION_CANCEL},
    {MOUSE_BUTTON0 + 2, 0, 0, ACTION_NONE}, {MOUSE_BUTTON0 + 3, 0, 0, ACTION_NONE},
    {MOUSE_BUTTON0 + 4, 0, 0, ACTION_NONE}, {MOUSE_BUTTON0 + 5, 0, 0, ACTION_NONE},
    {MOUSE_BUTTON0 + 6, 0, 0, ACTION_NONE}, {MOUSE_BUTTON0 + 7, 0, 0, ACTION_NONE},
};

// Rows name bits after the code table has been applied, so remapping a pad button changes which
// physical button decides or cancels.
const REPEAT_ROW kPadDefaults[] = {
    {PAD_UP, 300, 100, ACTION_UP},
    {PAD_DOWN, 300, 100, ACTION_DOWN},
    {PAD_LEFT, 300, 100, ACTION_LEFT},
    {PAD_RIGHT, 300, 100, ACTION_RIGHT},
    {PAD_BUTTON0, 0, 0, ACTION_NONE},
    {PAD_BUTTON0 + 1, 600, 0, ACTION_DECIDE},
    {PAD_BUTTON0 + 2, 0, 0, ACTION_CANCEL},
    {PAD_BUTTON0 + 3, 0, 0, ACTION_NONE},
    {PAD_BUTTON0 + 4, 0, 0, ACTION_NONE},
    {PAD_BUTTON0 + 5, 0, 0, ACTION_NONE},
    {PAD_BUTTON0 + 6, 300, 33, ACTION_PAGE_UP},
    {PAD_BUTTON0 + 7, 300, 33, ACTION_PAGE_DOWN},
    {PAD_BUTTON0 + 8, 0, 0, ACTION_NONE},
    {PAD_BUTTON0 + 9, 0, 0, ACTION_NONE},
};

// Uses g_Input unchecked; the callers return early when it is null.
template <size_t N>
void ForRows(const REPEAT_ROW (&rows)[N], int32_t device, bool repeat)
{
    for (const REPEAT_ROW& r : rows) {
        if (repeat) g_Input->SetRepeat(device, r.bit, r.delay, r.interval);
        else g_Input->MapAction(device, r.bit, r.action);
    }
}

// Whether the defaults cover a game pad; the start-up sets it from the configuration.
int s_padEnabled = 0;

}  // namespace

// Affects only later calls of the default setters, so it has to come before them.
void Input_SetPadEnabled(int on) { s_padEnabled = on ? 1 : 0; }
int Input_PadEnabled() { return s_padEnabled; }

void Input_SetDefaultRepeat()
{
    if (!g_Input) return;
    Debug_Printf("    input: key-wait = default.\n");
    ForRows(kKeyboardDefaults, INPUT_KEYBOARD, true);
    ForRows(kMouseDefaults, INPUT_MOUSE, true);
    if (s_padEnabled) ForRows(kPadDefaults, INPUT_PAD, true);
}

void Input_SetDefaultActions()
{
    if (!g_Input) return;
    ForRows(kKeyboardDefaults, INPUT_KEYBOARD, false);
    ForRows(kMouseDefaults, INPUT_MOUSE, false);
    if (s_padEnabled) ForRows(kPadDefaults, INPUT_PAD, false);
}

void Input_SetDefaultMap()
{
    if (!g_Input) return;
    // The mouse is left out because its bits are fixed and its count is set at creation.
    for (int32_t b = 0; b < KEY_COUNT; b++) g_Input->MapButton(INPUT_KEYBOARD, b, g_InputKeyCodes[b]);
    g_Input->SetButtonCount(INPUT_KEYBOARD, KEY_COUNT);
    if (s_padEnabled) {
        // Maps each pad button to its own bit: the second button, bit 5, gets code 5. Codes 0 to 3
        // are not read by the pad poll, as those bits come from the stick.
        for (int32_t b = 0; b < PAD_BIT_COUNT; b++) g_Input->MapButton(INPUT_PAD, b, static_cast<uint32_t>(b));
        g_Input->SetButtonCount(INPUT_PAD, PAD_BIT_COUNT);
    }
}
