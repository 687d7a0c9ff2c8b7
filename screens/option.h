// The option screen (MODE_OPTION): message speed, skip mode, voice on advance, the switches and
// volumes of music, effects and voice with their sliders and previews on channels 7 to 9, the
// per-character voice switches on a second page, the display mode, running in the background,
// and a reset to the configured defaults through the dialog box. Built on the screen skeleton;
// it returns to the mode it came from.
#pragma once
#include <cstdint>

#include "core/step.h"
#include "platform/button.h"
#include "screens/option_config.h"
#include "screens/option_settings.h"

class CMODE_MANAGER;

enum OPTION_PHASE : uint32_t {
    OPTION_PHASE_LOAD = 0,
    OPTION_PHASE_IN = 1,
    OPTION_PHASE_MAIN = 2,
    OPTION_PHASE_OUT = 3,
    OPTION_PHASE_VOICE = 4,
};

// Rows of the main table. Sound group g (0 music, 1 SE, 2 voice) owns the six rows
// OPTION_BTN_GROUP + 6g + OPTION_GROUP_*.
enum OPTION_BUTTON : int32_t {
    OPTION_BTN_SPEED = 0,          // 0 to 4
    OPTION_BTN_SKIP = 5,           // 5, 6
    OPTION_BTN_VOICE_ADVANCE = 7,  // 7, 8
    OPTION_BTN_GROUP = 9,
    OPTION_BTN_VOICE_PAGE = 27,
    OPTION_BTN_DISPLAY = 28,     // 28 to 30
    OPTION_BTN_BACKGROUND = 31,  // 31, 32
    OPTION_BTN_RESET = 33,
    OPTION_BTN_BACK = 34,
};

enum OPTION_GROUP_ROW : int32_t {
    OPTION_GROUP_SWITCH = 0,
    OPTION_GROUP_TRACK_PICTURE = 1,  // never clickable
    OPTION_GROUP_TRACK = 2,          // never clickable
    OPTION_GROUP_KNOB = 3,
    OPTION_GROUP_VALUE = 4,  // never clickable
    OPTION_GROUP_PREVIEW = 5,
    OPTION_GROUP_ROWS = 6,
};

enum { OPTION_VOICE_BACK = 16, OPTION_SOUND_GROUPS = 3 };

// Surfaces: 601 to 603 the volume values, 604 to 669 the voice page, 670 to 715 the main page.
enum OPTION_SURFACE : uint32_t {
    OPTION_SURF_VALUE = 601,
    OPTION_SURF_VOICE_BACK = 604,
    OPTION_SURF_CHARACTER = 605,  // + 4i: off, off hovered, on, on hovered
    OPTION_SURF_NO_CHARACTER = 669,
    OPTION_SURF_MAIN = 670,     // graphic.dat 111 to 156
    OPTION_SURF_PREVIEW = 671,  // idle plain, hovered, playing plain, hovered
    OPTION_SURF_VOICE_BUTTON = 675,
    OPTION_SURF_RESET = 677,
    OPTION_SURF_SPEED = 679,  // + 2i plain, lit
    OPTION_SURF_SKIP = 689,
    OPTION_SURF_ADVANCE = 693,
    OPTION_SURF_SWITCH_OFF = 697,
    OPTION_SURF_SWITCH_ON = 699,
    OPTION_SURF_DISPLAY = 701,
    OPTION_SURF_BACKGROUND = 707,
    OPTION_SURF_TRACK = 711,
    OPTION_SURF_KNOB = 712,
    OPTION_SURF_BACK = 714,
    OPTION_PICTURE_FIRST = 111,  // graphic.dat entries of the main page
    OPTION_PICTURE_END = 157,
    OPTION_VOICE_PICTURES = 66,
};

// What the screen reaches beyond the skeleton's services. Entries start at the real
// subsystems; tests replace single entries and put the defaults back with
// Option_ResetServices.
struct OPTION_SERVICES {
    int (*leftHeld)();                     // the left mouse button is down
    int (*setDisplayMode)(uint32_t mode);  // 0 switched
    // A number in white with black as second colour into a surface, in the number font.
    void (*drawNumber)(uint32_t surface, const char* text);
    int (*random)();  // 0 to 32767
};
extern OPTION_SERVICES g_OptionServices;
void Option_ResetServices();

extern CSLIDER g_OptionSliders[OPTION_SOUND_GROUPS];
extern CSTEP_SEQ g_OptionFade;

int Option_Init(CMODE_MANAGER* manager, int32_t id);
int Option_Main(CMODE_MANAGER* manager, int32_t id);
int Option_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t Option_LoadJob(void* arg);

void Option_UpdateButtons();
void Option_OnInput(int32_t hovered);
void Option_OnVoicePageInput(int32_t hovered);
void Option_ShowHelp(int32_t hovered);
void Option_ShowVoicePageHelp(int32_t hovered);
void Option_DrawMainPage(int32_t hovered);
void Option_DrawVoicePage(int32_t hovered);
void Option_DrawForDialog();
void Option_RenderVolumeText(int32_t group, int32_t value);
void Option_TogglePreview(int32_t k, int32_t group);
void Option_StopPreview(int32_t k);
void Option_StopAllPreviews();
void Option_PlayRandomVoice(int32_t list);
void Option_ShowMainPage();
void Option_ShowVoicePage();
void Option_ResetDefaults();
void Option_StartFade(int32_t key);
void Option_BeginFadeIn();
void Option_Leave();
// Phase 2 of the current mode; the home, music room and save screens use it too.
void Option_SetMainPhase();
