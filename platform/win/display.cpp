// The display manager's Win32 side: display settings, window styles and placement, the input
// method switch, and the passes over the other top-level windows.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "platform/util/list.h"

// The entry keeps the placement as raw storage, and the callback copies sizeof wp bytes in and
// out; a size mismatch would overrun it or leave part of it unset.
static_assert(sizeof(WINDOWPLACEMENT) == sizeof(((WINDOW_PLACE_ENTRY*)nullptr)->placement),
              "WINDOW_PLACE_ENTRY holds a WINDOWPLACEMENT");

// The callback of both passes over the top-level windows; always asks for the next window.
BOOL CALLBACK Display_EnumWindowsProc(HWND hwnd, LPARAM param)
{
    DISPLAY_SWITCH_STATE* state = reinterpret_cast<DISPLAY_SWITCH_STATE*>(param);
    // The game's own window is left out of both passes, and without a list there is nothing to
    // record or look up.
    if (!state || hwnd == static_cast<HWND>(state->gameWindow) || !state->places) return TRUE;
    if (!state->restore) {
        // When recording, only visible windows with a title are taken.
        if (!IsWindowVisible(hwnd) || GetWindowTextLengthA(hwnd) < 1) return TRUE;
        char cls[32] = {};
        GetClassNameA(hwnd, cls, sizeof cls);
        if (std::strcmp(cls, "Progman") == 0) return TRUE;  // the desktop
        // The list releases its data with free, so the entry must come from calloc and not from
        // new.
        WINDOW_PLACE_ENTRY* e = static_cast<WINDOW_PLACE_ENTRY*>(std::calloc(1, sizeof(WINDOW_PLACE_ENTRY)));
        if (!e) return TRUE;
        WINDOWPLACEMENT wp = {};
        // GetWindowPlacement needs the length filled in beforehand.
        wp.length = sizeof wp;
        if (!GetWindowPlacement(hwnd, &wp)) {
            std::free(e);
            return TRUE;
        }
        e->window = hwnd;
        std::memcpy(e->placement, &wp, sizeof wp);
        // On success the list owns the entry; on failure it is still ours to free.
        if (state->places->Append(e) != 0) std::free(e);
        return TRUE;
    }
    // Entries are found by window handle, not by list key. A window opened since the recording has
    // no entry and stays where it is.
    for (LIST_NODE* n = state->places->GetFirst(); n; n = n->next) {
        const WINDOW_PLACE_ENTRY* e = static_cast<const WINDOW_PLACE_ENTRY*>(n->data);
        if (e && e->window == hwnd) {
            WINDOWPLACEMENT wp;
            std::memcpy(&wp, e->placement, sizeof wp);
            if (!SetWindowPlacement(hwnd, &wp) && wp.showCmd == SW_SHOWNORMAL) {
                // Some systems refuse the placement of another process's window; a window in
                // its normal state is then moved back to its normal rectangle.
                const RECT& r = wp.rcNormalPosition;
                SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        }
    }
    return TRUE;
}

namespace {

class CDISPLAY_OS_WIN : public CDISPLAY_OS {
public:
    void GetClientSize(DISPLAY_WINDOW window, int32_t* w, int32_t* h) override
    {
        // If the call fails, the zeroed rectangle gives a size of 0 by 0.
        RECT r = {};
        GetClientRect(static_cast<HWND>(window), &r);
        *w = r.right - r.left;
        *h = r.bottom - r.top;
    }
    void GetScreenSize(int32_t* w, int32_t* h) override
    {
        *w = GetSystemMetrics(SM_CXSCREEN);
        *h = GetSystemMetrics(SM_CYSCREEN);
    }
    // Gives 1 for a mode and 0 once the index is past the last one, so a caller can count up from
    // 0 until it gets 0. GetCurrentMode and ChangeMode use the opposite sense, with 0 for success.
    int EnumMode(uint32_t index, DISPLAY_SETTINGS* out) override
    {
        DEVMODEA dm = {};
        // The system reads dmSize to learn which version of the structure it was given.
        dm.dmSize = sizeof dm;
        if (!EnumDisplaySettingsA(nullptr, index, &dm)) return 0;
        *out = {dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency};
        return 1;
    }
    int GetCurrentMode(DISPLAY_SETTINGS* out) override
    {
        DEVMODEA dm = {};
        dm.dmSize = sizeof dm;
        if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm)) return 1;
        *out = {dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency};
        return 0;
    }
    int ChangeMode(const DISPLAY_SETTINGS& m) override
    {
        DEVMODEA dm = {};
        dm.dmSize = sizeof dm;
        // Starts from the current settings, then overwrites the four values that are to change.
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm);
        dm.dmSize = sizeof dm;
        dm.dmPelsWidth = m.width;
        dm.dmPelsHeight = m.height;
        dm.dmBitsPerPel = m.bitsPerPixel;
        dm.dmDisplayFrequency = m.frequency;
        // Only the members flagged here take effect: 0x40000 + 0x80000 + 0x100000 + 0x400000.
        dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;  // 0x5C0000
        // CDS_FULLSCREEN makes the change temporary and leaves the stored settings alone.
        // RestoreMode relies on that: its null argument returns to the stored mode.
        return ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
    }
    int RestoreMode() override { return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL ? 0 : 1; }
    void Wait(uint32_t ms) override { Sleep(ms); }
    void SetImeOpen(DISPLAY_WINDOW window, int open) override
    {
        // The input method calls come from imm32, looked up when first needed.
        typedef HANDLE(WINAPI * GetContextFn)(HWND);
        typedef BOOL(WINAPI * SetOpenFn)(HANDLE, BOOL);
        typedef BOOL(WINAPI * ReleaseFn)(HWND, HANDLE);
        // The static runs the load once, at the first call. A failure is remembered as well, and
        // later calls then return at once.
        static HMODULE imm = LoadLibraryA("imm32.dll");
        if (!imm) return;
        GetContextFn getContext = reinterpret_cast<GetContextFn>(
            reinterpret_cast<void*>(GetProcAddress(imm, "ImmGetContext")));
        SetOpenFn setOpen = reinterpret_cast<SetOpenFn>(
            reinterpret_cast<void*>(GetProcAddress(imm, "ImmSetOpenStatus")));
        ReleaseFn release = reinterpret_cast<ReleaseFn>(
            reinterpret_cast<void*>(GetProcAddress(imm, "ImmReleaseContext")));
        // All three are required before anything is touched, since a context that was obtained
        // must also be released.
        if (!getContext || !setOpen || !release) return;
        HWND hwnd = static_cast<HWND>(window);
        HANDLE ctx = getContext(hwnd);
        // A window without an input context has nothing to switch.
        if (!ctx) return;
        setOpen(ctx, open ? TRUE : FALSE);
        release(hwnd, ctx);
    }
    void SetStyle(DISPLAY_WINDOW window, uint32_t style) override
    {
        // The frame is not redrawn by this alone: PlaceWindow must follow, whose SWP_FRAMECHANGED
        // makes the new style show.
        SetWindowLongA(static_cast<HWND>(window), GWL_STYLE, static_cast<LONG>(style));
    }
    void GetWindowRect(DISPLAY_WINDOW window, DISPLAY_RECT* rect) override
    {
        // The member hides the Win32 function of the same name, hence the :: in the call below.
        RECT r = {};
        ::GetWindowRect(static_cast<HWND>(window), &r);
        *rect = {r.left, r.top, r.right, r.bottom};
    }
    void PlaceWindow(DISPLAY_WINDOW window, int32_t x, int32_t y, int32_t w, int32_t h, DISPLAY_ORDER order) override
    {
        // Any order other than the two named ones gives HWND_NOTOPMOST, which also takes the
        // window out of the topmost group.
        HWND after = order == DISPLAY_ORDER_TOPMOST ? HWND_TOPMOST
                     : order == DISPLAY_ORDER_TOP   ? HWND_TOP
                                                    : HWND_NOTOPMOST;
        SetWindowPos(static_cast<HWND>(window), after, x, y, w, h, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    }
    // A null window stands for all windows, so the whole screen is repainted.
    void InvalidateAll() override { InvalidateRect(nullptr, nullptr, TRUE); }
    // The same callback serves saving and restoring, and neither method sets the direction:
    // state->restore must be 0 before this call and nonzero before RestorePlacements. The list in
    // state->places has to survive from one to the other.
    void SavePlacements(DISPLAY_SWITCH_STATE* state) override
    {
        EnumWindows(Display_EnumWindowsProc, reinterpret_cast<LPARAM>(state));
    }
    void RestorePlacements(DISPLAY_SWITCH_STATE* state) override
    {
        EnumWindows(Display_EnumWindowsProc, reinterpret_cast<LPARAM>(state));
    }
};

}  // namespace

CDISPLAY_OS* Display_SystemOs()
{
    // Built at the first call and shared by all callers, who must not delete it.
    static CDISPLAY_OS_WIN os;
    return &os;
}
