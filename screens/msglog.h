// The message log (MODE_MSGLOG): a panel that slides up over the darkened game scene and lists
// the texts read in the current game, newest at the bottom, with a scrollbar, and replays the
// voice of a listed text. The game pushes it; it pops itself. Its texts are read again from the
// scripts that hold them (the backlog stores only the script entry and the text's offset) and
// laid out by a message-text engine per listed entry.
#pragma once
#include <cstdint>

#include "core/step.h"
#include "platform/button.h"

class CMODE_MANAGER;
class CMSG;

enum MSGLOG_ROW : int32_t {
    MSGLOG_ROW_KNOB = 0,
    MSGLOG_ROW_TRACK = 1,
    MSGLOG_ROW_UP = 2,
    MSGLOG_ROW_VOICE = 3,  // + page entry
    MSGLOG_ROW_DOWN = 35,
    MSGLOG_ROW_CLOSE = 36,
    MSGLOG_ROWS = 37,
};

enum MSGLOG_PHASE : uint32_t {
    MSGLOG_PHASE_OPEN = 0,
    MSGLOG_PHASE_MAIN = 1,
    MSGLOG_PHASE_CLOSE = 2,
};

enum {
    MSGLOG_PAGE_MAX = 16,
    MSGLOG_TEXT_BYTES = 4096,
    MSGLOG_ANIM_FRAMES = 12,
    MSGLOG_VOICE_NONE = 0xFFFF,
};

extern const STEP_KEY MSGLOG_ANIM_KEYS[2];
extern BUTTON_ENTRY MSGLOG_BUTTON_ROWS[MSGLOG_ROWS];

// Called by the game: pushes the log when there is something to list.
void MsgLog_Open();
// 1 from the log's init until the game clears it.
int MsgLog_GetJustClosed();
void MsgLog_SetJustClosed(uint32_t on);
void MsgLog_ClearJustClosed();

int MsgLog_Init(CMODE_MANAGER* manager, int32_t id);
int MsgLog_Main(CMODE_MANAGER* manager, int32_t id);
int MsgLog_Uninit(CMODE_MANAGER* manager, int32_t id);

// Start-up and shutdown: the page engines start empty; the shutdown frees what is left.
void MsgLog_ClearPages();
void MsgLog_FreePages();

// Reads backlog entry i: its text (variables not yet expanded) into a buffer of
// MSGLOG_TEXT_BYTES, its voice id (MSGLOG_VOICE_NONE none) and character. An entry whose
// script cannot be read, or whose offset lies outside its string area, gives the empty text.
void MsgLog_GetEntryText(int32_t i, char* text, uint32_t* voice, int32_t* character);

// For tests: the log's state.
struct MSGLOG_VIEW {
    int32_t count, top, lastPage, maxTop, scrollbar, built, dragging, script;
    int32_t heights[MSGLOG_PAGE_MAX];
    uint32_t voices[MSGLOG_PAGE_MAX];
};
MSGLOG_VIEW MsgLog_GetView();

// What the log reaches beyond the screen services; entries start at the real subsystems, tests
// replace single entries and put the defaults back with MsgLog_ResetServices.
struct MSGLOG_SERVICES {
    int (*leftPressed)();
    int (*leftHeld)();
    // The log's key repeats: decide keys and the left button scroll when held.
    void (*setScrollRepeat)();
    void (*defaultRepeat)();
    // Cell width of the text font: -1 measures with GDI on the device context.
    int32_t (*cellWidth)();
    // The device context with the text font selected (null when the font is an atlas), and its
    // release.
    void* (*openText)();
    void (*closeText)(void* dc);
    // A segment's text into its strip surface at (0, 0) from empty.
    void (*drawStrip)(uint32_t surface, void* dc, const char* text, uint32_t style, uint8_t r, uint8_t g, uint8_t b,
                      int32_t charSpacing);
    void (*setClip)(int32_t x, int32_t y, int32_t w, int32_t h);
    // The game's scene as its pause phase draws it.
    void (*drawScene)();
    // A sound.dat voice on preview channel 9 with the volume of the character's group; and its
    // release.
    void (*playVoice)(int32_t id, int32_t character);
    void (*releaseVoice)();
    int (*hasVoiceChannel)();
    // 1 while the game shows a message text (its newest backlog entry).
    int (*messageShown)();
};
extern MSGLOG_SERVICES g_MsgLogServices;
void MsgLog_ResetServices();
