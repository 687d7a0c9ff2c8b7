// Native stand-in for the display calls: no window, no display modes, nothing switches.
#include "platform/display.h"

namespace {

class CDISPLAY_OS_NONE : public CDISPLAY_OS {
public:
    // The outputs are written although there is no window, so a caller reads 0 by 0 and not
    // uninitialised memory; it must not divide by these sizes.
    void GetClientSize(DISPLAY_WINDOW, int32_t* w, int32_t* h) override { *w = *h = 0; }
    void GetScreenSize(int32_t* w, int32_t* h) override { *w = *h = 0; }
    int EnumMode(uint32_t, DISPLAY_SETTINGS*) override { return 0; }
    // Nothing is written to the settings, so the caller must not read them after this result.
    int GetCurrentMode(DISPLAY_SETTINGS*) override { return 1; }
    int ChangeMode(const DISPLAY_SETTINGS&) override { return 1; }
    int RestoreMode() override { return 1; }
    void Wait(uint32_t) override {}
    void SetImeOpen(DISPLAY_WINDOW, int) override {}
    void SetStyle(DISPLAY_WINDOW, uint32_t) override {}
    void GetWindowRect(DISPLAY_WINDOW, DISPLAY_RECT* r) override { *r = {}; }
    void PlaceWindow(DISPLAY_WINDOW, int32_t, int32_t, int32_t, int32_t, DISPLAY_ORDER) override {}
    void InvalidateAll() override {}
    void SavePlacements(DISPLAY_SWITCH_STATE*) override {}
    void RestorePlacements(DISPLAY_SWITCH_STATE*) override {}
};

}  // namespace

CDISPLAY_OS* Display_SystemOs()
{
    // Built on the first call and shared by all callers; it is static, so nobody may delete it.
    static CDISPLAY_OS_NONE os;
    return &os;
}
