// The title (MODE_TITLE): the screen from which a game is started or loaded, the other screens
// are opened, or the program is quit. The built-in kind loads a background and two pictures
// per entry, fades in, cross-fades the hovered entry and fades out; the script-driven kind runs
// script.dat entry 4 and talks to it through game variables 504 to 506. Both start the idle
// demo when the pointer rests for a minute and the system block has CFG_DEMO.
#pragma once
#include <cstdint>

#include "screens/config_data.h"
#include "core/step.h"
#include "screens/mode_args.h"
#include "screens/title_config.h"

class CMODE_MANAGER;

enum TITLE_PHASE : uint32_t {
    TITLE_PHASE_LOAD = 0,
    TITLE_PHASE_IN = 1,
    TITLE_PHASE_SCRIPT = 2,  // the script-driven title has no other phase
    TITLE_PHASE_MAIN = 3,
    TITLE_PHASE_OUT = 4,
};

// Game variable 504 while the script-driven title runs (GVAR_MODE_ARG0; a skip of the intro
// jumps to the label in 505, the chosen entry's kind goes to 506, a new game's parameter to 502;
// entry i is enabled by system flag SFLAG_TITLE_ENTRY + i).
enum TITLE_SCRIPT_STATE : int32_t {
    TITLE_STATE_START = 0,
    TITLE_STATE_IN = 1,
    TITLE_STATE_MAIN_REQ = 2,
    TITLE_STATE_MAIN = 3,
    TITLE_STATE_OUT = 4,
    TITLE_STATE_EXTRA_OPEN = 5,
    TITLE_STATE_EXTRA_CLOSE = 6,
};

enum {
    TITLE_FIRST_PICTURE = 50,  // graphic.dat entries 50 to 82 into surfaces 600 to 632
    TITLE_PICTURE_END = 83,
    TITLE_SURFACE_BASE = 550,
    TITLE_SURF_BACK = 600,
    TITLE_SURF_COUNT = 33,
    TITLE_SCRIPT_ENTRY = 4,
    TITLE_ENTRY_LAYER = 10,  // script layers 10 + 2i and 11 + 2i show entry i
};

#define TITLE_IDLE_LIMIT 3600.0f

extern const STEP_KEY TITLE_FADE_KEYS[2];
extern const STEP_KEY TITLE_HOVER_KEY;

// Configuration parser of block 1: copies the block and clamps the voice counts to 8.
int Title_LoadConfig(const uint8_t* entry, uint32_t entrySize);

int Title_Init(CMODE_MANAGER* manager, int32_t id);
int Title_Main(CMODE_MANAGER* manager, int32_t id);
int Title_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t Title_LoadJob(void* arg);

// 1 when an entry of this kind can be chosen in a title of this kind: the boot mode is never
// entered again, and the extra toggle exists only in the script-driven title.
int Title_KindUsable(int32_t kind, int scriptDriven);
// Enables entry i exactly when system flag 976 + i is set and its kind is usable; with an extra
// toggle the entries of kinds 5 to 7 start closed.
void Title_EnableEntries();
// The hovered row after the pixel test of entry pictures (x, y in client pixels).
int32_t Title_FilterHover(int32_t x, int32_t y, int32_t row);
void Title_DrawEntries(uint32_t target, int32_t row);
void Title_OnInput(int32_t row);
void Title_GotoMode(int32_t kind, int32_t parameter);

// The title's state, for its tests and the hand-over.
int32_t Title_GetSelected();
float Title_GetIdle();
int32_t Title_GetExtraOpen();

// What the title reaches beyond the screen services. Entries start at the real subsystems;
// tests replace single entries and put the defaults back with Title_ResetServices.
struct TITLE_SERVICES {
    int (*runScript)(int32_t slot, const char* name, int32_t entry);
    int (*scriptRun)(float frames, int skip);  // 1 when the script has ended
    void (*jumpMainTask)(int32_t label);
    void (*unload)();
    int (*confirmQuit)();  // 1 go on with the quit
    void (*releaseGameSounds)();
    void (*startSe)();
    int (*random)();                                           // 0 to 32767
    int (*alphaTest)(uint32_t surface, int32_t x, int32_t y);  // 1 where the alpha is 0
    void (*setLayerVisible)(int32_t layer, int on);
    void (*scriptFrameMove)(float frames);
    void (*scriptDraw)();
    void (*saveDataSetMode)(int32_t mode);
    void (*setStartMode)(int32_t mode);
};
extern TITLE_SERVICES g_TitleServices;
void Title_ResetServices();
