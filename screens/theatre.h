// The theatre (MODE_THEATRE): pictures and event scenes on up to 16 tabs of pages of 12
// entries. A picture entry opens a viewer over its variants; an event entry hands its script
// entry to the game mode through REPLAY_STATE, and the game comes back here when it ends.
#pragma once
#include <cstdint>

class CMODE_MANAGER;

enum THEATRE_PHASE : uint32_t {
    THEATRE_PHASE_LOAD = 0,
    THEATRE_PHASE_THUMBS = 1,
    THEATRE_PHASE_PICTURE = 2,
    THEATRE_PHASE_IN = 3,
    THEATRE_PHASE_PAGE = 4,
    THEATRE_PHASE_VIEW_IN = 5,
    THEATRE_PHASE_VIEW = 6,
    THEATRE_PHASE_VIEW_OUT = 7,
    THEATRE_PHASE_OUT = 8,
};

// Configuration parser of block 8: copies the block, makes row 38 the whole screen and bounds
// the entry counts (see theatre.cpp).
int Theatre_LoadConfig(const uint8_t* entry, uint32_t entrySize);

int Theatre_Init(CMODE_MANAGER* manager, int32_t id);
int Theatre_Main(CMODE_MANAGER* manager, int32_t id);
int Theatre_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t Theatre_LoadJob(void* arg);
uint32_t Theatre_LoadThumbnailsJob(void* arg);
uint32_t Theatre_LoadImageJob(void* arg);
void Theatre_OnInput(int32_t hovered);

struct THEATRE_SCREEN {
    int32_t tab;
    int32_t pageCount;
    int32_t page;
    int32_t slot;
    int32_t variant;
};
extern THEATRE_SCREEN g_Theatre;
// The entry number of `slot` on the current page, -1 none.
int32_t Theatre_EntryOfSlot(int32_t slot);
