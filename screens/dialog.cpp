/*
 * Runs one modal question box as a mode pushed over its opener. Dlg_Open stores the request in
 * file-level state and pushes the mode; Dlg_Init then builds the buttons and draws the text once,
 * while Dlg_Main hit-tests, handles input, steps the animations and draws, and pops the mode after
 * the closing fade. That state is shared, so it describes one box at a time, and what Dlg_Init
 * reads has to be stored before the push. The answer and the just-closed flag outlive the box, so
 * the opener can read them afterwards.
 */
#include "screens/dialog.h"

#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/input.h"
#include "platform/util/path.h"
#include "screens/skeleton.h"

const int32_t DLG_BUTTON_COUNT[DLG_TYPE_COUNT] = {2, 1};
// Key 0 opens and key 1 closes. Both run on a 0 to 100 scale that Draw converts into a dimming
// level and an alpha, so a new range here needs new arithmetic there.
const STEP_KEY DLG_ANIM_KEYS[2] = {
    {0, 100, DLG_ANIM_FRAMES, STEP_SINE_OUT},
    {100, 0, DLG_ANIM_FRAMES, STEP_LINEAR},
};
const STEP_KEY DLG_HOVER_KEY = {-255, 0, DLG_HOVER_FRAMES, STEP_SINE_OUT};

namespace {

enum : uint32_t {
    SURF_DLG_FRAME = SURF_SYSTEM_IMAGE + 45,   // 70
    SURF_DLG_BUTTON = SURF_SYSTEM_IMAGE + 46,  // 71 + 2k normal, 72 + 2k hovered
};

// {y base, line pitch} by (3 above a screen height of 600, else 0) + line count; row 0 is
// never used.
const int32_t DLG_TEXT_LAYOUT[7][2] = {
    {0, 0}, {44, 0}, {36, 32}, {20, 32}, {44, 0}, {36, 38}, {20, 38},
};

int32_t g_DlgType = DLG_TYPE_YESNO;
DLG_REDRAW_FUNC g_DlgRedraw = nullptr;
char g_DlgLines[DLG_LINES][DLG_LINE_BYTES];
int32_t g_DlgLineCount = 0;
int32_t g_DlgYBase = 0, g_DlgPitch = 0;
int32_t g_DlgVoice = -1;
int32_t g_DlgResult = 1;
uint32_t g_DlgJustClosed = 0;
BUTTON_ENTRY DLG_BUTTON_ROWS[2];
CSTEP_SEQ g_DlgSeq;
CSTEP_SEQ g_DlgHoverSeq;

// Copies text into a line buffer, cut before a character that would not fit whole.
void CopyLine(char* out, const char* text)
{
    // The limit of 36 leaves room for the zero. With 35 bytes taken, a two-byte character would
    // make 37, so copying stops at 35.
    size_t n = 0;
    while (text[n] != 0) {
        const size_t len = Str_CharBytes(text + n, nullptr);
        if (n + len > DLG_LINE_BYTES - 1) break;
        n += len;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
}

int32_t ButtonCount() { return DLG_BUTTON_COUNT[g_DlgType == DLG_TYPE_OK ? 1 : 0]; }

void Dlg_EnableButtons()
{
    g_DlgButtonSet.SetEnabled(0, 1);
    g_DlgButtonSet.SetEnabled(1, g_DlgType == DLG_TYPE_YESNO ? 1 : 0);
}

void Dlg_StartAnim(int32_t kind, int32_t key)
{
    if (kind == 0) g_DlgSeq.Start(&DLG_ANIM_KEYS[key], 1, SEQ_ONCE);
    else g_DlgHoverSeq.Start(&DLG_HOVER_KEY, 1, SEQ_ONCE);
}

void Dlg_BeginOpen(CMODE_MANAGER* m)
{
    Dlg_StartAnim(0, 0);
    m->SetPhase(DLG_PHASE_OPEN);
}

void Dlg_EndOpen(CMODE_MANAGER* m)
{
    Dlg_EnableButtons();
    m->SetPhase(DLG_PHASE_MAIN);
}

// The buttons are disabled as closing starts, and Dlg_Main passes input on only in the main phase,
// so the answer cannot change during the fade.
void Dlg_BeginClose(CMODE_MANAGER* m)
{
    g_DlgButtonSet.SetAllEnabled(0);
    Dlg_StartAnim(0, 1);
    m->SetPhase(DLG_PHASE_CLOSE);
}

// Arrow keys move the pointer between the dialog's buttons.
void MoveFocus(int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    if (s.actionTriggered(ACTION_LEFT) || s.actionTriggered(ACTION_UP)) g_DlgButtonSet.FocusPrev(row);
    else if (s.actionTriggered(ACTION_RIGHT) || s.actionTriggered(ACTION_DOWN)) g_DlgButtonSet.FocusNext(row);
}

// row is the hit test from the start of the frame, so a pointer moved by MoveFocus counts from the
// next frame on. Decide goes before cancel when both are pressed, and the branches that close
// return at once, which keeps the cursor sound from playing over the answer's own.
void Dlg_OnInput(CMODE_MANAGER* m, int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    MoveFocus(row);
    const bool decide = s.actionPressed(ACTION_DECIDE) != 0;
    // An OK dialog whose button picture is missing has nothing to click: decide or cancel
    // closes it as its button would.
    const BUTTON_ENTRY& ok = DLG_BUTTON_ROWS[0];
    if (g_DlgType == DLG_TYPE_OK && (ok.w <= 0 || ok.h <= 0) && (decide || s.actionPressed(ACTION_CANCEL))) {
        s.playSe(SCREEN_SE_CANCEL);
        g_DlgResult = 0;
        Dlg_BeginClose(m);
        return;
    }
    if (decide && row == 0) {
        if (g_DlgVoice != -1) s.playVoice(g_DlgVoice);
        else s.playSe(g_DlgType == DLG_TYPE_YESNO ? SCREEN_SE_DECIDE : SCREEN_SE_CANCEL);
        g_DlgResult = 0;
        Dlg_BeginClose(m);
        return;
    }
    if (decide && row == 1) {
        s.playSe(SCREEN_SE_CANCEL);
        g_DlgResult = 1;
        Dlg_BeginClose(m);
        return;
    }
    // In a yes/no box cancel answers like the second button; an OK box that has a button picture
    // ignores it and stays open.
    if (!decide && s.actionPressed(ACTION_CANCEL)) {
        if (g_DlgType == DLG_TYPE_YESNO) {
            s.playSe(SCREEN_SE_CANCEL);
            g_DlgResult = 1;
            Dlg_BeginClose(m);
        }
        return;
    }
    if (row != g_DlgButtonSet.GetPrevious() && row != -1) s.playSe(SCREEN_SE_CURSOR);
}

void Draw(uint32_t phase, int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0, fw = 0, fh = 0;
    s.screenSize(&sw, &sh);
    s.surfaceSize(SURF_DLG_FRAME, &fw, &fh);
    const int32_t fx = (sw - fw) / 2, fy = (sh - fh) / 2;
    if (g_DlgRedraw) g_DlgRedraw();
    // In the main phase the levels rest at 64 and 0, the values the opening fade ends on. Halfway,
    // v = 50 gives dim 256 - 96 = 160 and alpha 127 - 255 = -128; v = 0 gives 256 and -255.
    int32_t dim = 64, alpha = 0;
    if (phase != DLG_PHASE_MAIN) {
        const int32_t v = g_DlgSeq.GetDataI();
        dim = 256 - v * 192 / 100;
        alpha = v * 255 / 100 - 255;
    }
    s.blit(SURF_BACKBUFFER, SURF_DIALOG_DIM, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, dim, dim, dim, 0);
    s.blit(SURF_BACKBUFFER, SURF_DLG_FRAME, fx, fy, 0, 0, fw, fh, G2D_OP_ALPHA, alpha, 0, 0, 0);
    s.blit(SURF_BACKBUFFER, SURF_DIALOG_TEXT, fx, fy, 0, 0, fw, fh, G2D_OP_ALPHA, alpha, 0, 0, 0);
    for (int32_t k = 0; k < ButtonCount(); k++) {
        const BUTTON_ENTRY& b = DLG_BUTTON_ROWS[k];
        const uint32_t normal = SURF_DLG_BUTTON + 2 * k, hover = normal + 1;
        if (phase == DLG_PHASE_MAIN && k == row) {
            // The two pictures cross-fade: p runs from -255 to 0, so p = -100 draws the normal one
            // at -155 and the hovered one at -100.
            const int32_t p = g_DlgHoverSeq.GetDataI();
            s.blit(SURF_BACKBUFFER, normal, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, -255 - p, 0, 0, 0);
            s.blit(SURF_BACKBUFFER, hover, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, p, 0, 0, 0);
        } else {
            s.blit(SURF_BACKBUFFER, normal, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, alpha, 0, 0, 0);
        }
    }
}

}  // namespace

void Dlg_Open(int32_t type, DLG_REDRAW_FUNC redraw, const char* line1, const char* line2, const char* line3,
              int32_t voice)
{
    g_DlgSeq.Stop();
    g_DlgHoverSeq.Stop();
    const char* lines[DLG_LINES] = {line1, line2, line3};
    // The count takes in empty strings but not nulls, and the lines are later drawn from index 0
    // up to it, so nulls have to come last.
    g_DlgLineCount = 0;
    for (int32_t i = 0; i < DLG_LINES; i++) {
        g_DlgLines[i][0] = 0;
        if (lines[i]) {
            CopyLine(g_DlgLines[i], lines[i]);
            g_DlgLineCount++;
        }
    }
    if (type != DLG_TYPE_YESNO && type != DLG_TYPE_OK) {
        Debug_Printf("[error] dlg: bad type.\n");
        return;
    }
    g_DlgType = type;
    g_DlgRedraw = redraw;
    if (g_DlgLineCount < 1 || g_DlgLineCount > DLG_LINES) {
        Debug_Printf("[error] dlg: bad string.\n");
        return;
    }
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    // On a screen 720 high, two lines pick row 3 + 2 = 5, {36, 38}, and are drawn 36 and 74 below
    // the configured text origin.
    const int32_t* place = DLG_TEXT_LAYOUT[(sh > 600 ? 3 : 0) + g_DlgLineCount];
    g_DlgYBase = place[0];
    g_DlgPitch = place[1];
    g_DlgVoice = voice;
    g_ScreenServices.playSe(SCREEN_SE_SELECT);
    Debug_Printf("dlg: open.\n");
    if (g_ModeManager) g_ModeManager->Push(MODE_DLG);
}

int Dlg_GetJustClosed() { return g_DlgJustClosed ? 1 : 0; }
void Dlg_SetJustClosed(uint32_t on) { g_DlgJustClosed = on; }
void Dlg_ClearJustClosed() { g_DlgJustClosed = 0; }
int32_t Dlg_GetResult() { return g_DlgResult; }

const char* Dlg_GetLine(int32_t i) { return i >= 0 && i < DLG_LINES ? g_DlgLines[i] : ""; }
int32_t Dlg_GetLineCount() { return g_DlgLineCount; }
void Dlg_GetTextPlacement(int32_t* yBase, int32_t* pitch)
{
    *yBase = g_DlgYBase;
    *pitch = g_DlgPitch;
}

int32_t Dlg_GetVoice() { return g_DlgVoice; }

int Dlg_Init(CMODE_MANAGER* manager, int32_t)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Debug_Printf("dlg: init.\n");
    g_DlgJustClosed = 1;
    g_DlgResult = 1;

    int32_t sw = 0, sh = 0, w = 0, h = 0;
    s.screenSize(&sw, &sh);
    s.surfaceSize(SURF_DLG_BUTTON, &w, &h);
    const int32_t spread = static_cast<int32_t>(g_CfgSystem.dialogLayout[2]);
    const int32_t offsetY = static_cast<int32_t>(g_CfgSystem.dialogLayout[3]);
    std::memset(DLG_BUTTON_ROWS, 0, sizeof DLG_BUTTON_ROWS);
    for (BUTTON_ENTRY& b : DLG_BUTTON_ROWS) {
        b.up = b.down = b.left = b.right = b.upLeft = b.upRight = b.downLeft = b.downRight = -1;
        b.w = w;
        b.h = h;
        b.y = sh / 2 + offsetY;
    }
    // With sw 1280, w 200 and spread 20, the yes/no buttons start at 420 and 660, leaving 20 on
    // each side of the centre; a single OK button starts at 540.
    DLG_BUTTON_ROWS[0].x = g_DlgType == DLG_TYPE_OK ? (sw - w) / 2 : sw / 2 - spread - w;
    DLG_BUTTON_ROWS[1].x = sw / 2 + spread;

    g_DlgButtonSet.Init(g_hWnd, nullptr, nullptr);
    g_DlgButtonSet.SetEntries(DLG_BUTTON_ROWS, 2);
    s.clearStamps();
    g_DlgButtonSet.SetAllEnabled(0);
    g_DlgButtonSet.SetOffset(g_Env.gdiOffsetX, g_Env.gdiOffsetY);
    g_DlgButtonSet.SetScale(g_Env.gdiScaleX > 0.0f ? g_Env.gdiScaleX : 1.0f,
                            g_Env.gdiScaleY > 0.0f ? g_Env.gdiScaleY : 1.0f);

    int32_t fw = 0, fh = 0;
    s.surfaceSize(SURF_DLG_FRAME, &fw, &fh);
    // The text gets a surface of the frame's size, so Draw can blit both with the same rectangle
    // and alpha instead of drawing the text anew each frame. If the surface cannot be created, the
    // box still opens, without its text.
    if (fw > 0 && fh > 0 && s.createSurface(SURF_DIALOG_TEXT, fw, fh) == 0) {
        s.fill(SURF_DIALOG_TEXT, 255, 255, 255, 0);
        const int32_t tx = static_cast<int32_t>(g_CfgSystem.dialogLayout[0]);
        const int32_t ty = static_cast<int32_t>(g_CfgSystem.dialogLayout[1]);
        for (int32_t k = 0; k < g_DlgLineCount; k++)
            s.drawText(SURF_DIALOG_TEXT, tx, ty + g_DlgYBase + g_DlgPitch * k, 1, g_DlgLines[k], 255, 255, 255, 0, 0,
                       0);
    }
    Dlg_BeginOpen(manager);
    return 0;
}

int Dlg_Main(CMODE_MANAGER* manager, int32_t)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t mx = 0, my = 0;
    s.getMousePos(&mx, &my);
    const int32_t row = g_DlgButtonSet.HitTest(mx, my);
    s.inputUpdate(row);
    if (s.windowActive() && manager->GetPhase() == DLG_PHASE_MAIN) Dlg_OnInput(manager, row);
    s.stampPresses(row);
    const float dt = s.frameDelta();

    // The phase is fetched again because Dlg_OnInput may just have begun closing; the closing fade
    // then takes its first step in this same frame.
    switch (manager->GetPhase()) {
    case DLG_PHASE_OPEN:
        if (g_DlgSeq.FrameMove(dt)) Dlg_EndOpen(manager);
        break;
    case DLG_PHASE_MAIN:
        if (row != g_DlgButtonSet.GetPrevious()) Dlg_StartAnim(1, 0);
        g_DlgHoverSeq.FrameMove(dt);
        break;
    case DLG_PHASE_CLOSE:
        if (g_DlgSeq.FrameMove(dt)) {
            // Returning here skips Draw, so the frame that pops the mode does not paint the box
            // again.
            manager->Pop();
            return 0;
        }
        break;
    default: break;
    }
    Draw(manager->GetPhase(), row);
    return 0;
}

int Dlg_Uninit(CMODE_MANAGER*, int32_t)
{
    Debug_Printf("dlg: uninit.\n");
    g_ScreenServices.releaseSurface(SURF_DIALOG_TEXT);
    return 0;
}
