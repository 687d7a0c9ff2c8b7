// The replay screen (MODE_REPLAY): the unlocked story scenes by character, page by page; a
// chosen scene is handed to the game mode through REPLAY_STATE and the game comes back here,
// to the same page, when the scene ends. REPLAY_STATE is also how the theatre hands over its
// event scenes and how the game, option and save screens know that a scene is being replayed.
#pragma once
#include "screens/mode_args.h"
#include <cstdint>

class CMODE_MANAGER;

struct REPLAY_STATE {
    int32_t scene;       // -1: no scene is being replayed
    int32_t entry;       // script.dat entry the game runs
    int32_t returnMode;  // MODE_REPLAY or MODE_THEATRE
};
extern REPLAY_STATE g_ReplayState;

enum REPLAY_PHASE : uint32_t {
    REPLAY_PHASE_LOAD = 0,
    REPLAY_PHASE_SELECT_IN = 1,
    REPLAY_PHASE_SELECT = 2,
    REPLAY_PHASE_SELECT_OUT = 3,
    REPLAY_PHASE_THUMBS = 4,
    REPLAY_PHASE_PAGE_IN = 5,
    REPLAY_PHASE_PAGE = 6,
    REPLAY_PHASE_PAGE_OUT = 7,
};

void Replay_GetState(REPLAY_STATE* out);
void Replay_SetState(int32_t scene, int32_t entry, int32_t returnMode);
// The state as three words, for the game mode's services.
void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode);
// The exit-help text `which` (0 the game's title button, 1 the back buttons of the option and
// save screens) of the first range that holds the replayed entry, on the help bar with `id`.
void Replay_ShowExitHelp(int32_t id, int32_t which);

// Configuration parser of block 7: copies the block and bounds what it counts (see replay.cpp).
int Replay_LoadConfig(const uint8_t* entry, uint32_t entrySize);

int Replay_Init(CMODE_MANAGER* manager, int32_t id);
int Replay_Main(CMODE_MANAGER* manager, int32_t id);
int Replay_Uninit(CMODE_MANAGER* manager, int32_t id);

uint32_t Replay_LoadJob(void* arg);
uint32_t Replay_LoadThumbnailsJob(void* arg);

// The screen's globals that outlive a visit, for tests and the game's hand-back.
struct REPLAY_SCREEN {
    int32_t backMode;
    int32_t charCount;
    int32_t current;  // current character, -1 none
    int32_t pageCount;
    int32_t page;
};
extern REPLAY_SCREEN g_Replay;
// Index of scene `slot` of the current page, or -1 when the slot holds no scene.
int32_t Replay_SceneOfSlot(int32_t slot);
