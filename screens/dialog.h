// The dialog box: the game's own question box of up to three lines and one or two picture
// buttons over a dimmed picture of the screen that opened it. It runs as mode 11, pushed over
// its opener, draws the opener through a callback each frame and pops itself when a button is
// chosen; the opener then reads the answer.
#pragma once
#include <cstdint>

#include "core/step.h"

class CMODE_MANAGER;

enum DLG_TYPE : int32_t {
    DLG_TYPE_YESNO = 0,  // first button yes, second no
    DLG_TYPE_OK = 1,     // one button
    DLG_TYPE_COUNT = 2,
};

enum DLG_PHASE : uint32_t {
    DLG_PHASE_OPEN = 0,
    DLG_PHASE_MAIN = 1,
    DLG_PHASE_CLOSE = 2,
};

enum {
    DLG_LINES = 3,
    DLG_LINE_BYTES = 37,  // 36 bytes of text and the terminating zero
    DLG_ANIM_FRAMES = 12,
    DLG_HOVER_FRAMES = 20,
};

// Draws the opener's screen into surface 0.
typedef void (*DLG_REDRAW_FUNC)();

extern const int32_t DLG_BUTTON_COUNT[DLG_TYPE_COUNT];
extern const STEP_KEY DLG_ANIM_KEYS[2];
extern const STEP_KEY DLG_HOVER_KEY;

// Opens a dialog and pushes mode 11 at once. Lines are Shift-JIS texts or null, the used ones
// first; a line longer than 36 bytes is cut at the last whole character that fits. No line at
// all, or a type other than DLG_TYPE_YESNO and DLG_TYPE_OK, opens nothing.
void Dlg_Open(int32_t type, DLG_REDRAW_FUNC redraw, const char* line1, const char* line2, const char* line3,
              int32_t voice);

// 1 from the dialog's init until the opener clears it.
int Dlg_GetJustClosed();
void Dlg_SetJustClosed(uint32_t on);
void Dlg_ClearJustClosed();
// 0 the first button, 1 the second button or cancel.
int32_t Dlg_GetResult();

int Dlg_Init(CMODE_MANAGER* manager, int32_t id);
int Dlg_Main(CMODE_MANAGER* manager, int32_t id);
int Dlg_Uninit(CMODE_MANAGER* manager, int32_t id);

// For tests: the line buffers, their count and the text placement of the open dialog.
const char* Dlg_GetLine(int32_t i);
int32_t Dlg_GetLineCount();
void Dlg_GetTextPlacement(int32_t* yBase, int32_t* pitch);
int32_t Dlg_GetVoice();
