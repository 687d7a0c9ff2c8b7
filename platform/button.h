// Clickable rectangles of a screen in logical pixels: the hit test through the letterbox offset
// and scale, the hovered entry of this and the previous frame, keyboard focus moved by warping
// the mouse pointer onto another entry (in table order or along neighbour links), and a drag
// slider over a track entry and a knob entry.
//
// The logic is pure; moving the pointer and showing a cursor go through g_ButtonOs
// (platform/win/button_os.cpp, with do-nothing stand-ins in the native build).
#pragma once
#include <cstddef>
#include <cstdint>

// One clickable entry: eighteen signed 32-bit little-endian numbers. Screens keep arrays of them
// in their configuration blocks, so this layout is part of that file format.
struct BUTTON_ENTRY {
    int32_t x, y, w, h;  // logical pixels
    int32_t enabled;     // 0 off, any other value on
    int32_t value;       // for the screen's own use
    int32_t anchorKind;  // where focus puts the pointer: 0 the centre, 1 the top-left corner
    int32_t anchorDx, anchorDy;
    int32_t plainCursor;            // the idle cursor over this entry when cursor switching is on
    int32_t up, down, left, right;  // neighbour indices, -1 none
    int32_t upLeft, upRight, downLeft, downRight;
};
static_assert(sizeof(BUTTON_ENTRY) == 72, "BUTTON_ENTRY layout");
static_assert(offsetof(BUTTON_ENTRY, enabled) == 16, "BUTTON_ENTRY layout");
static_assert(offsetof(BUTTON_ENTRY, anchorKind) == 24, "BUTTON_ENTRY layout");
static_assert(offsetof(BUTTON_ENTRY, plainCursor) == 36, "BUTTON_ENTRY layout");
static_assert(offsetof(BUTTON_ENTRY, up) == 40, "BUTTON_ENTRY layout");
static_assert(offsetof(BUTTON_ENTRY, right) == 52, "BUTTON_ENTRY layout");
static_assert(offsetof(BUTTON_ENTRY, downRight) == 68, "BUTTON_ENTRY layout");

// The OS calls of a button set.
struct BUTTON_OS {
    // Puts the mouse pointer at a client position of the window.
    void (*warpPointer)(void* window, int32_t clientX, int32_t clientY);
    // Shows a cursor (HCURSOR).
    void (*showCursor)(void* cursor);
};
extern BUTTON_OS g_ButtonOs;

class CBUTTON_SET {
public:
    CBUTTON_SET();

    // idleCursor and hoverCursor point at cursor handles; switching is on only when both are given.
    void Init(void* window, void* const* idleCursor, void* const* hoverCursor);
    void SetEntries(BUTTON_ENTRY* entries, int32_t count);
    void ResetHover();
    int32_t HitTest(int32_t clientX, int32_t clientY);
    void GetMousePos(int32_t* x, int32_t* y) const;
    void SetOffset(int32_t x, int32_t y);
    void SetScale(float x, float y);

    int32_t GetCurrent() const { return current; }
    int32_t GetPrevious() const { return previous; }
    void SetCurrent(int32_t index) { current = index; }
    int IsHoverEnter(int32_t index, int32_t low, int32_t high) const;

    // Entry accessors; the index must be below the count.
    void GetRect(int32_t index, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    void SetRect(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h);
    void SetRect16(int32_t index, int16_t x, int16_t y, int16_t w, int16_t h);
    int32_t IsEnabled(int32_t index) const;
    void SetEnabled(int32_t index, int32_t value);
    void SetAllEnabled(int32_t value);
    int32_t GetValue(int32_t index) const;
    void SetValue(int32_t index, int32_t value);
    int32_t GetCount() const { return count; }

    void WarpCursor(int32_t index);
    void FocusFirst(int32_t current);
    void FocusPrev(int32_t current);
    void FocusNext(int32_t current);
    void FocusDirection(int32_t current, int32_t dx, int32_t dy);

    // A client position converted to logical pixels as the hit test converts it.
    int32_t ToLogicalX(int32_t clientX) const;
    int32_t ToLogicalY(int32_t clientY) const;

private:
    bool Switching() const { return idleCursor && hoverCursor; }
    bool Enabled(int32_t i) const { return entries[i].enabled != 0; }
    int32_t FirstEnabled() const;

    BUTTON_ENTRY* entries;  // not owned
    int32_t count;
    int32_t previous;
    int32_t current;
    void* window;
    void* const* idleCursor;
    void* const* hoverCursor;
    int32_t mouseX, mouseY;
    int32_t offsetX, offsetY;
    float scaleX, scaleY;
};

// The button set of every screen, and the dialog box's own.
extern CBUTTON_SET g_ButtonSet;
extern CBUTTON_SET g_DlgButtonSet;

// The display-mode switch hands the new letterbox offset and scale to g_ButtonSet through this.
void Button_SetGeometry(int32_t offsetX, int32_t offsetY, float scaleX, float scaleY);

// Focus moved by the triggered actions of g_Input over g_ButtonSet. The first moves in table
// order (left or up: back, result -1; right or down: on, result 1; else 0); the second follows
// the entries' neighbour links (up is dy = 1) and answers 0.
int32_t Sys_MoveFocusByKeys(int32_t current);
int32_t Sys_MoveFocus2D(int32_t current);

class CSLIDER {
public:
    CSLIDER();
    void Init(CBUTTON_SET* set, int32_t track, int32_t knob, int32_t vertical, int32_t percent);
    void SetDrag(int on);
    int IsDragging() const { return dragging; }
    int32_t GetKnobX() const;
    int32_t GetKnobY() const;
    void SetPercentX(int32_t percent);
    void SetPercentY(int32_t percent);
    int32_t GetPercentX() const;
    void Update();

private:
    CBUTTON_SET* set;
    int32_t track, knob;
    int32_t vertical;
    int32_t dragging;
    int32_t grabX, grabY;
};
