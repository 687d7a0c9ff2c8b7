// The skeleton that every menu screen runs on: init, a loading job on the worker thread, a
// 15-frame fade in from black, the main phase with its buttons and help bar, a 15-frame fade out
// and the hand-over. A screen describes itself in a SCREEN_DESC and calls these functions from
// its own init, main and uninit.
//
// Everything the skeleton, the help bar and the dialog box reach in other subsystems goes
// through g_ScreenServices, whose entries start at the real subsystems; tests replace single
// entries and put the defaults back with Screen_ResetServices.
#pragma once
#include <cstdint>

#include "core/step.h"
#include "core/util/thread.h"
#include "platform/button.h"

class CMODE_MANAGER;

enum SCREEN_PHASE : uint32_t {
    PHASE_LOAD = 0,
    PHASE_IN = 1,
    PHASE_MAIN = 2,
    PHASE_OUT = 3,
};

enum { SCREEN_FADE_FRAMES = 15 };

// Fade in (key 0) and fade out (key 1), each played alone once.
extern const STEP_KEY SCREEN_FADE_KEYS[2];

// The sounds a screen plays.
enum SCREEN_SE : int32_t {
    SCREEN_SE_DECIDE = 0,
    SCREEN_SE_CANCEL = 1,
    SCREEN_SE_SELECT = 2,
    SCREEN_SE_CURSOR = 3,
};

struct SCREEN_SERVICES {
    void (*getMousePos)(int32_t* x, int32_t* y);  // client pixels
    void (*inputUpdate)(int32_t hovered);
    void (*stampPresses)(int32_t hovered);
    void (*clearStamps)();
    int (*actionPressed)(uint32_t action);
    int (*actionTriggered)(uint32_t action);
    int (*windowActive)();
    float (*frameDelta)();
    int (*workerStart)(THREAD_JOB job, void* arg);  // 0 started
    uint32_t (*workerSync)();                       // JOB_RESULT
    void (*loadingBegin)();
    void (*loadingUpdate)();
    void (*loadingDraw)();
    void (*playSe)(int32_t which);     // SCREEN_SE
    void (*playVoice)(int32_t entry);  // sound.dat entry
    // Channel 0: load a sound.dat entry streamed and play it looping; fade it out; release it.
    void (*musicStart)(int32_t entry);
    void (*musicFadeOut)(int32_t frames);
    void (*musicRelease)();
    uint32_t (*blit)(uint32_t dst, uint32_t src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3);
    int (*createSurface)(uint32_t id, int32_t w, int32_t h);  // 0 made
    void (*fill)(uint32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void (*releaseSurface)(uint32_t id);
    int (*surfaceSize)(uint32_t id, int32_t* w, int32_t* h);  // 0 when the surface exists
    void (*screenSize)(int32_t* w, int32_t* h);               // logical screen
    // Text with the system block's textFont (GDI font 3 on the window's device context when it
    // is -1), no effects and no extra spacing; keep 1 draws over the existing pixels.
    void (*drawText)(uint32_t surface, int32_t x, int32_t y, int keep, const char* text, uint8_t r, uint8_t g,
                     uint8_t b, uint8_t r2, uint8_t g2, uint8_t b2);
};
extern SCREEN_SERVICES g_ScreenServices;
void Screen_ResetServices();

// Text in the font-atlas slot, or with slot -1 in the GDI glyphs of g_Fonts[gdiFont] selected
// into the window's device context for the call; no effects, no extra spacing.
void Screen_DrawText(int32_t slot, int32_t gdiFont, uint32_t surface, int32_t x, int32_t y, int keep, const char* text,
                     uint8_t r, uint8_t g, uint8_t b, uint8_t r2, uint8_t g2, uint8_t b2);

// What a screen tells the skeleton about itself.
struct SCREEN_DESC {
    const char* name;       // in trace lines: "home"
    BUTTON_ENTRY* buttons;  // the block's button table
    int32_t buttonCount;
    CSTEP_SEQ* seqs;  // seqs[0] is the fade; the rest the screen's own
    int32_t seqCount;
    int32_t helpX, helpY;  // the block's help position
    THREAD_JOB job;        // the loading job
    int32_t musicEntry;    // sound.dat entry of the music, -1 none
    // After the job: enable the buttons the screen allows.
    void (*onLoaded)();
    // Phase 2 only, window active: input, then help, with the hovered button (-1 none).
    void (*onInput)(int32_t hovered);
    void (*showHelp)(int32_t hovered);
    // Phase 2 animations, by the frame delta.
    void (*animate)(float frames);
    // The screen's picture into surface 0 with the hovered button (-1 during the fades).
    void (*draw)(int32_t hovered);
    // The end of the fade out: SetNext or Game_PopMode.
    void (*handOver)();
    // The end of the fade in, as phase 2 begins (may be null).
    void (*onShown)();
};

// Init steps 1 to 8; the screen's own preparations run in `prepare` (may be null) between the
// help position and the phase reset. Returns 0.
int Screen_Init(const SCREEN_DESC& d, CMODE_MANAGER* manager, void (*prepare)());
// Main steps 2 to 4: the hit test and input update, then in phase 2 with the window active the
// input and help handlers, then the press stamps. Returns the hovered button; *left is set when
// the input handler pushed another mode, which then owns the rest of the frame.
int32_t Screen_FrameInput(const SCREEN_DESC& d, CMODE_MANAGER* manager, int* left);
// One frame of the plain skeleton. Returns 0.
int Screen_Main(const SCREEN_DESC& d, CMODE_MANAGER* manager);
// The way out after the screen played its sound: the music fades, the fade out starts, phase 3.
void Screen_BeginOut(const SCREEN_DESC& d, CMODE_MANAGER* manager);
// Uninit: releases surfaces first .. first + count - 1 and the music channel when there is music.
int Screen_Uninit(const SCREEN_DESC& d, uint32_t firstSurface, uint32_t count);

// The loading job's common part: graphic.dat entries first .. end - 1 into surfaces entry +
// surfaceBase, then surface 4 filled with opaque black when fillFade is set. Always JOB_OK.
uint32_t Screen_LoadPictures(uint32_t first, uint32_t end, int32_t surfaceBase, int fillFade);

// The cursor sound when the hovered button changed to another button (input form, step 4).
void Screen_CursorSound(int32_t hovered, int32_t previous);
