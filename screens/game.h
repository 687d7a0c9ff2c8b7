// The game mode (MODE_GAME): the screen in which the story is played. Each frame it runs the
// script machine, moves the message, the layers and the screen effects, and draws them. It is
// the hub of the program's flow: it runs the chain of opening entries, starts new and loaded
// games and replays, fades out to the save, option and title screens, and has modes pushed
// over it by the script.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screens/config_data.h"
#include "screens/game_config.h"

class CMODE_MANAGER;

enum GAME_PHASE : uint32_t {
    GAME_PHASE_MAIN = 0,
    GAME_PHASE_DEMO = 1,
    GAME_PHASE_PAUSE = 2,
    GAME_PHASE_MOVIE = 3,
    GAME_PHASE_FADEOUT = 4,
};

enum BTN_MODE : uint32_t {
    BTN_MODE_NORMAL = 0,
    BTN_MODE_DEMO = 1,
    BTN_MODE_DEMO_SKIP = 2,
};

enum SYSMENU_BUTTON : int32_t {
    SYSMENU_SAVE = 0,
    SYSMENU_LOAD = 1,
    SYSMENU_OPTION = 2,
    SYSMENU_AUTO = 3,
    SYSMENU_SKIP = 4,
    SYSMENU_LOG = 5,
    SYSMENU_TITLE = 6,
    SYSMENU_HIDE = 7,
    SYSMENU_CLOSE = 8,
    SYSMENU_QSAVE = 9,
    SYSMENU_QLOAD = 10,
    SYSMENU_BUTTON_COUNT = 11,
};

enum SYSMENU_STATE : uint32_t {
    SYSMENU_STATE_HIDDEN = 0,
    SYSMENU_STATE_ENABLED = 1,
    SYSMENU_STATE_DISABLED = 2,
};

// The script.dat entries of the chain: 0 to 2 the opening, 3 the demo, 4 not chained, 5 the
// game proper, 6 its closing.
enum START_MODE : int32_t {
    START_MODE_OPENING = 0,
    START_MODE_DEMO = 3,
    START_MODE_GAME = 5,
    START_MODE_CLOSING = 6,
};

#pragma pack(push, 1)
// The game mode's words inside the game data, saved and loaded with a game.
struct GAME_MODE_WORDS {
    uint32_t buttonMode;                       // BTN_MODE
    uint32_t cancelHides;                      // cancel hides the message window
    uint32_t menuState[SYSMENU_BUTTON_COUNT];  // SYSMENU_STATE per SYSMENU_BUTTON
};
#pragma pack(pop)
static_assert(sizeof(GAME_MODE_WORDS) == 52, "GAME_MODE_WORDS layout");
static_assert(offsetof(GAME_MODE_WORDS, menuState) == 8, "GAME_MODE_WORDS layout");

// The game mode's block of the game data record.
GAME_MODE_WORDS* Game_ModeWords();

// Configuration parser of block 2: copies the block, then makes row 77 cover the screen.
int Game_LoadConfig(const uint8_t* entry, uint32_t entrySize);

// The mode's three functions.
int Game_Init(CMODE_MANAGER* manager, int32_t id);
int Game_Main(CMODE_MANAGER* manager, int32_t id);
int Game_Uninit(CMODE_MANAGER* manager, int32_t id);

// Hands the wait-icon frames of the configuration to the message engine (start-up, unload).
void Game_HandWaitIcon();

void Game_SetStartMode(int32_t mode);
int32_t Game_GetStartMode();
uint32_t Game_GetStartTime();
void Game_SetStartTime(uint32_t ms);

// After the script has pushed a mode over the game.
void Game_PushMode();
// A pushed screen returns to the game.
void Game_PopMode();
// which 0: the button mode; any other which: the cancel-hides word.
void Game_SetButtonMode(int32_t which, uint32_t value);
void Game_MainToPause();
void Game_PauseToMain();
void Game_MainToMovie();
void Game_MovieToMain();
void Game_RequestThumbnail();
void Game_GotoSaveDataFromScript();
// The caller has set the next mode (Game_SetNextMode).
void Game_FadeOutToNext();
void Game_OnEndOfScript();
// Redraw callback of a dialog over the game.
void Game_DrawForDialog();

// Sets a system-menu button's rows per its state and stores the state in the game data; a
// state other than 0, 1 and 2 is only stored, an index outside the buttons is ignored.
void Game_SetMenuButtonState(int32_t index, uint32_t state);

// 1 while keys and clicks are ignored: less than 500 ms since the window became active.
int Game_InputGuarded(uint32_t now);

void Game_SetNextMode(int32_t mode);
int32_t Game_GetNextMode();
void Game_SetQuickLoadPending(uint32_t pending);

// What the game mode reaches in other subsystems. Entries start at the real subsystems; tests
// replace single entries with fakes and put the defaults back with Game_ResetServices.
struct GAME_SERVICES {
    // Clears the message text, makes the slot the main task and loads the entry into it.
    int (*runScript)(int32_t slot, const char* name, int32_t entry);
    // One run of the machine: 1 when the script has ended.
    int (*scriptRun)(float frames, int skip);
    void (*setResultReg)(uint32_t value);  // r15 of the main task
    void (*unload)();
    int (*systemDataSave)();
    int (*systemDataLoad)();
    int (*gameDataLoad)(int32_t slot);
    uint32_t (*milliseconds)();
    void (*pauseGameSounds)();
    void (*resumeGameSounds)();
    void (*timers)(int32_t control);  // pause 2, resume 3
    int (*movieActive)();
    int (*moviePoll)();  // 1 while it goes on
    void (*stopMovie)();
    float (*frameDelta)();
    int32_t (*hitTest)();  // the button row under the pointer, -1 none
    // Replay state: the scene (-1 none), its entry and the mode to return to (-1 none).
    void (*replayState)(int32_t* scene, int32_t* entry, int32_t* returnMode);
    int (*dlgJustClosed)();
    int32_t (*dlgResult)();  // the button index of the closed dialog
    void (*dlgClearJustClosed)();
    int (*msgLogJustClosed)();
    void (*msgLogClearJustClosed)();
    // The frame's work of phases 0 and 1 after the script step, and the draws by kind.
    void (*frameMove)(float frames);
    void (*drawGame)(int32_t hovered, int withMenu);
    void (*drawScene)();
    void (*drawFade)(int32_t level);     // surface 4 blended over the screen at level/256
    int (*gameDataCheck)(int32_t slot);  // 0 when the slot's file would load
    // Keyboard bits (INPUT_KEY): held, pressed this frame, clicked (released over the row of
    // the press).
    int (*keyHeld)(int32_t bit);
    int (*keyPressed)(int32_t bit);
    int (*keyClicked)(int32_t bit);
    // The main script task: jump to or call a code offset (0 done), pause or run it.
    int (*scriptJump)(int32_t pc);
    int (*scriptCall)(int32_t pc);
    void (*setMainPaused)(int on);
    void (*setTaskPaused)(int32_t tid, int on);  // the task of a layer's cell animation
    int (*soundPlaying)(int32_t channel);
    void (*soundRelease)(int32_t channel);
    void (*eventSound)(int32_t scriptChannel, int32_t entry);
    int (*gameDataSave)(int32_t slot);  // 0 written
    int (*captureThumbnail)();          // the frame now on screen into the thumbnail surface
    int (*fileMissing)(const char* path);
    // Opens the message log over the game when it has something to show.
    void (*msgLogOpen)();
};
extern GAME_SERVICES g_GameServices;
void Game_ResetServices();
