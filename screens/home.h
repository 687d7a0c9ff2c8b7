// The home menu (MODE_HOME): a hub of up to 16 picture buttons, each leading to the mode its
// block names, and a back button to the title.
#pragma once
#include <cstdint>

class CMODE_MANAGER;

// Configuration parser of block 9: copies the block, bounds the button count to 0 to 16 and
// turns off targets that cannot be entered by a switch (see home.cpp).
int Home_LoadConfig(const uint8_t* entry, uint32_t entrySize);

int Home_Init(CMODE_MANAGER* manager, int32_t id);
int Home_Main(CMODE_MANAGER* manager, int32_t id);
int Home_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t Home_LoadJob(void* arg);
void Home_OnInput(int32_t hovered);

// The chosen target, -1 back to the title; kept between visits.
extern int32_t g_HomeTarget;
