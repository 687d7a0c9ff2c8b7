// The save and load screen (mode 3): one page of save slots with thumbnail, number and
// captions, ten page buttons and a back button. The caller chooses the purpose with
// SaveData_SetMode (0 save, 1 load) before it switches here; a save asks through the dialog box
// before it overwrites a slot, a load hands the loaded game to the game mode. Runs on the screen
// skeleton.
#pragma once
#include <cstdint>

#include "core/step.h"

class CMODE_MANAGER;

enum : uint32_t {
    // graphic.dat entries 83 to 110 become surfaces 630 to 657.
    SAVEDATA_FIRST_ENTRY = 83,
    SAVEDATA_END_ENTRY = 111,
    SAVEDATA_SURFACE_BASE = 547,
    SURF_SAVEDATA_BACK_SAVE = 630,
    SURF_SAVEDATA_BACK_LOAD = 631,
    SURF_SAVEDATA_FRAME = 632,        // 633 hovered
    SURF_SAVEDATA_PAGE_BUTTON = 636,  // + 2i normal, + 2i + 1 hovered
    SURF_SAVEDATA_BACK_BUTTON = 656,  // 657 hovered
    SAVEDATA_SLIDE_FRAMES = 20,
};

extern const STEP_KEY SAVEDATA_FADE_KEYS[2];
extern const STEP_KEY SAVEDATA_PAGE_KEY;

// Parser of config.dat block 3: copies the block and applies the screen-size rules.
int SaveData_LoadConfig(const uint8_t* entry, uint32_t entrySize);

// 0 save, otherwise load.
void SaveData_SetMode(int32_t mode);
// The first word of the block: save files are read and written at all.
int SaveData_IsEnabled();
// The menu state of quick save and quick load (shown greyed in a replay when non-zero).
int SaveData_QuickButtons();
// The script's sounds play on while this screen is shown.
int SaveData_KeepsSounds();

int SaveData_Init(CMODE_MANAGER* manager, int32_t id);
int SaveData_Main(CMODE_MANAGER* manager, int32_t id);
int SaveData_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t SaveData_LoadJob(void* arg);

// The dialog's redraw: the screen with no button hovered.
void SaveData_DrawForDialog();
// Shows page n (cut to the pages there are): its slots' information and the slide.
void SaveData_ShowPage(uint32_t page);

// The slots on a page, and the page now shown (kept in the system data).
uint32_t SaveData_SlotsPerPage();
uint32_t SaveData_CurrentPage();
// The mode the screen hands over to at the end of its fade out.
int32_t SaveData_GetNext();
