// Native stand-ins for the button sets' pointer warp and cursor change: there is no pointer.
#include "platform/button.h"

namespace {

void WarpPointer(void*, int32_t, int32_t) {}
void ShowCursorHandle(void*) {}

}  // namespace

BUTTON_OS g_ButtonOs = {WarpPointer, ShowCursorHandle};
