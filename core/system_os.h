// The few operating-system services that the start-up, the frame tick, the quit confirmation
// and the shutdown need, behind one table of functions so that their logic runs and is tested
// without Windows. The Windows build fills g_SystemOs in core/win/system_os.cpp; the native
// build has plain stand-ins in core/native/system_os.cpp; tests replace single entries.
#pragma once
#include <cstdint>

enum SYSTEM_BOX : uint32_t {
    BOX_WARNING_OK = 0,      // MB_ICONWARNING, OK
    BOX_INFO_OK = 1,         // MB_ICONINFORMATION, OK
    BOX_WARNING_YESNO = 2,   // MB_ICONWARNING, Yes and No, No pre-selected
    BOX_QUESTION_YESNO = 3,  // MB_ICONQUESTION, Yes and No, No pre-selected
};

struct SYSTEM_RECT {
    int32_t left, top, right, bottom;
};

struct SYSTEM_OS {
    // Shows a message box; owned: 1 for a box owned by the main window. 1 for OK or Yes, 0 for No.
    int (*messageBox)(const char* text, const char* caption, uint32_t box, int owned);
    // The desktop window's size.
    void (*getDesktopSize)(int32_t* width, int32_t* height);
    // 1 on the NT family of Windows.
    int (*isWindowsNT)();
    // The user's Documents folder, ending in a backslash, into a buffer of 260 bytes; 1 when none.
    int (*getDocumentsFolder)(char* out);
    // The installed DirectX version, major version from bit 16 up.
    uint32_t (*getDxVersion)();
    // Starts a program without waiting; 1 when it cannot start.
    int (*runProgram)(const char* path);
    // The main window's rectangle in screen coordinates; 1 when there is no window.
    int (*getWindowRect)(SYSTEM_RECT* rect);
    // The virtual screen's width and height (SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN).
    void (*getVirtualScreenSize)(int32_t* width, int32_t* height);
    // Sends the main window its close request (runs the close handler before returning).
    void (*sendClose)();
    // The main window's device context and its release.
    void* (*getWindowDC)();
    void (*releaseWindowDC)(void* dc);
    // The millisecond clock.
    uint32_t (*getTime)();
};

extern SYSTEM_OS g_SystemOs;
