// The map select (MODE_MAP): one of 64 configured maps with up to 10 areas, pushed over the game
// by the script with the map number in variable 505 and the area to start from in variable 504
// (-1 back from the map's own menu). It zooms into the chosen area and answers with its number
// in variable 504, or -1 when its copy of the game's system menu handed over to the save, load
// or settings screen, which it then starts at once.
#pragma once
#include <cstdint>

#include "core/step.h"
#include "screens/map_config.h"

class CMODE_MANAGER;

enum MAP_PHASE : uint32_t {
    MAP_PHASE_LOAD = 0,
    MAP_PHASE_ZOOM_IN = 1,
    MAP_PHASE_MAIN = 2,
    MAP_PHASE_ZOOM_OUT = 3,  // into the chosen area
    MAP_PHASE_FADE_IN = 4,   // through black, back from the menu
    MAP_PHASE_FADE_OUT = 5,  // through black, to the menu's screen
};

enum : uint32_t {
    SURF_MAP_CAPTURE = 600,
    SURF_MAP_BACKGROUND = 601,
    SURF_MAP_AREA = 602,   // + 5a: icon, hovered icon, strip, label 1, label 2
    SURF_MAP_TITLE = 652,  // graphic.dat entry 432
};

struct MAP_STATE {
    int32_t chosen;       // the chosen area, -1 none
    int32_t map;          // the record in use, -1 none
    int32_t next;         // MODE_SAVEDATA or MODE_OPTION after the menu
    int32_t menuOpen;     // kept between visits
    int32_t menuSliding;  // 1 opening, -1 closing, 0 still
    int32_t trailStarted;
};
extern MAP_STATE g_MapState;

// The record in use, or null when the map number named none.
MAP_RECORD* Map_Record();
// The areas of the record in use that the screen shows: its count held to 0 to 10.
int32_t Map_AreaCount();

int Map_LoadConfig(const uint8_t* entry, uint32_t entrySize);
uint32_t Map_LoadJob(void* arg);
int Map_Init(CMODE_MANAGER* manager, int32_t id);
int Map_Main(CMODE_MANAGER* manager, int32_t id);
int Map_Uninit(CMODE_MANAGER* manager, int32_t id);
void Map_OnInput(int32_t hovered);
void Map_ShowHelp(int32_t hovered);
// The step sequences: 0 fade, 1 zoom, 2 title, 3 hover zoom, 4 labels, 5 delay, 6 menu.
CSTEP_SEQ* Map_Seq(int32_t i);
