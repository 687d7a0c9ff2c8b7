// The display manager: switches the game window between a captioned window, full screen with a
// change of the display resolution and a borderless window that covers the screen; keeps the
// other windows' placements across a resolution change; and computes the letterbox offset and
// scale that map the logical frame into the window's client area.
//
// The switching logic is pure and talks to the OS through CDISPLAY_OS; the Win32 side lives in
// platform/win/display.cpp.
#pragma once
#include <cstdint>

class CLIST;

typedef void* DISPLAY_WINDOW;  // the window handle

enum DISPLAY_MODE : uint32_t {
    DISPLAY_MODE_WINDOW = 0,      // captioned window whose client area has the logical size
    DISPLAY_MODE_FULLSCREEN = 1,  // changed display resolution; the frame is centred unscaled
    DISPLAY_MODE_SCALING = 2,     // borderless screen-sized window; the frame is fitted
};

struct DISPLAY_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One display mode as the OS lists it.
struct DISPLAY_SETTINGS {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t frequency;
};

// Where a placed window goes in the z-order.
enum DISPLAY_ORDER {
    DISPLAY_ORDER_NOTOPMOST = 0,  // out of the topmost band
    DISPLAY_ORDER_TOP = 1,        // top of the normal band
    DISPLAY_ORDER_TOPMOST = 2,
};

// A top-level window and its placement record (44 bytes, its length field set before it is read).
struct WINDOW_PLACE_ENTRY {
    DISPLAY_WINDOW window;
    uint8_t placement[44];
};

// The other windows' placements across a resolution change.
struct DISPLAY_SWITCH_STATE {
    DISPLAY_WINDOW gameWindow;  // left out of both passes
    CLIST* places;              // owned list of malloc'ed WINDOW_PLACE_ENTRY
    uint32_t restore;           // 1 once the placements are saved, until they are put back
};

// The OS calls the display manager makes.
class CDISPLAY_OS {
public:
    virtual ~CDISPLAY_OS() {}
    virtual void GetClientSize(DISPLAY_WINDOW window, int32_t* width, int32_t* height) = 0;
    virtual void GetScreenSize(int32_t* width, int32_t* height) = 0;  // the primary screen
    // Mode number `index` of the primary display: 1 listed, 0 past the end.
    virtual int EnumMode(uint32_t index, DISPLAY_SETTINGS* out) = 0;
    virtual int GetCurrentMode(DISPLAY_SETTINGS* out) = 0;     // 0 done, 1 failed
    virtual int ChangeMode(const DISPLAY_SETTINGS& mode) = 0;  // for full screen; 0 done
    virtual int RestoreMode() = 0;                             // the registry's mode; 0 done
    virtual void Wait(uint32_t ms) = 0;
    virtual void SetImeOpen(DISPLAY_WINDOW window, int open) = 0;
    virtual void SetStyle(DISPLAY_WINDOW window, uint32_t style) = 0;
    virtual void GetWindowRect(DISPLAY_WINDOW window, DISPLAY_RECT* rect) = 0;
    // Moves, sizes, orders and shows the window.
    virtual void PlaceWindow(DISPLAY_WINDOW window, int32_t x, int32_t y, int32_t width, int32_t height,
                             DISPLAY_ORDER order) = 0;
    virtual void InvalidateAll() = 0;  // every window, with erasing
    // The passes over the top-level windows: list the visible, titled ones other than the
    // desktop and the game window; put the listed ones back.
    virtual void SavePlacements(DISPLAY_SWITCH_STATE* state) = 0;
    virtual void RestorePlacements(DISPLAY_SWITCH_STATE* state) = 0;
};

// The system's display calls (a stand-in that can switch nothing in the native build).
CDISPLAY_OS* Display_SystemOs();

class CDISPLAY {
public:
    CDISPLAY();
    virtual ~CDISPLAY();
    CDISPLAY(const CDISPLAY&) = delete;
    CDISPLAY& operator=(const CDISPLAY&) = delete;

    // For tests: the OS calls to use (null: the system's).
    void SetOs(CDISPLAY_OS* os);

    int Init(DISPLAY_WINDOW window, int32_t logicalWidth, int32_t logicalHeight, uint32_t mode);
    // width, height 0: the logical size; bitsPerPixel 0: 32. 0 done, 1 failed or a bad mode.
    int SetMode(uint32_t mode, int32_t width, int32_t height, int32_t bitsPerPixel, int imeOff, int topmost);
    void GetOffset(int32_t* x, int32_t* y) const;
    void GetScale(float* x, float* y) const;
    void GetDisplaySize(int32_t* width, int32_t* height) const;
    uint32_t GetMode() const { return mode; }
    DISPLAY_WINDOW GetWindow() const { return window; }
    const DISPLAY_RECT& GetSavedRect() const { return savedRect; }
    const DISPLAY_SWITCH_STATE& GetSwitchState() const { return switchState; }

private:
    CDISPLAY_OS* Os();
    friend int Display_SwitchFullscreen(CDISPLAY* display, DISPLAY_RECT* rectToSave, int32_t width, int32_t height,
                                        int32_t bitsPerPixel, int imeOff, int topmost, int32_t* setWidth,
                                        int32_t* setHeight);
    int LeaveFullscreen(uint32_t style);
    void FreePlaces();

    DISPLAY_WINDOW window;
    uint32_t mode;
    int32_t logicalWidth, logicalHeight;
    int32_t offsetX, offsetY;
    float scaleX, scaleY;
    uint32_t windowStyle;
    uint32_t fullscreenStyle;
    uint32_t borderlessStyle;
    DISPLAY_RECT savedRect;
    DISPLAY_SWITCH_STATE switchState;
    int32_t displayWidth, displayHeight;
    CDISPLAY_OS* os;
};

extern CDISPLAY g_Display;

// The frame rectangle inside a client area of cw x ch: rect comes in as (0, 0, w, h) of the
// frame and goes out as its left, top, right and bottom in client pixels.
void Display_CalcViewRect(int32_t clientWidth, int32_t clientHeight, DISPLAY_RECT* rect, uint32_t mode);

// The entering half of the full-screen mode: saves the other windows' placements and the game
// window's rectangle into rectToSave, changes the resolution when the current one differs from
// the request, and covers the screen with the window. Out: the size of the mode actually set.
// 0 done, 1 failed (no fitting mode, or the change was refused; nothing is left changed).
int Display_SwitchFullscreen(CDISPLAY* display, DISPLAY_RECT* rectToSave, int32_t width, int32_t height,
                             int32_t bitsPerPixel, int imeOff, int topmost, int32_t* setWidth, int32_t* setHeight);

// Chooses a display mode for a frame of width x height at a depth (all in and out; the
// frequency passed in is not used). 0 found, 1 none.
int Display_FindMode(CDISPLAY_OS* os, uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel, uint32_t* frequency);
