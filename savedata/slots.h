// The slot list of the save and load screen: which slot files exist, and for the ten positions
// of the page shown their captions, picture, number and flags.
#pragma once
#include <cstdint>

#include "savedata/gamedata.h"

enum : int32_t {
    SAVE_PAGE_POSITIONS = 10,
    SAVE_CAPTION_LINES = 4,
    // Surfaces of a page position p: the thumbnail, the number, the captions.
    SURF_SLOT_THUMB = 600,
    SURF_SLOT_NUMBER = 610,
    SURF_SLOT_CAPTION = 620,
    // The save screen's pictures of a new and of a missing slot.
    SURF_SLOT_NEW = 634,
    SURF_SLOT_NONE = 635,
};

// 1 for a slot whose file the scan found and that has not failed a check since.
extern uint32_t g_SaveSlotExists[SAVE_SLOT_COUNT];
extern char g_SlotCaptions[SAVE_CAPTION_LINES][SAVE_PAGE_POSITIONS][GAME_CAPTION_BYTES];
extern uint32_t g_SlotThumbSurface[SAVE_PAGE_POSITIONS];
extern uint32_t g_SlotEnabled[SAVE_PAGE_POSITIONS];
extern uint32_t g_SlotFilled[SAVE_PAGE_POSITIONS];
// 0: the save and load screen saves; otherwise it loads.
extern uint32_t g_SaveDataMode;

// Refills g_SaveSlotExists from the names of the ".sav" files in the storage folder.
void SaveData_ScanFiles();
// Checks slot s's file and fills page position p (0 to 9) from it, or as an empty position.
// Positions and slots outside their ranges are ignored.
void SaveData_LoadSlotInfo(int32_t position, int32_t slot);
