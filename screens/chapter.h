// The chapter select (MODE_CHAPTER): up to 16 chapters that the current game has opened (game
// flags 2022 + i), pushed over the game by the script. It answers in variable 504: the chosen
// chapter + 1, or 0 when the player left without choosing. Direct mode starts a chapter when it
// is chosen; preview mode shows its picture first and the start button confirms.
#pragma once
#include <cstdint>

#include "core/step.h"
#include "screens/chapter_config.h"

class CMODE_MANAGER;

enum : uint32_t {
    SURF_CHAPTER_PREVIEW = 600,
    SURF_CHAPTER_START = 601,       // 601 normal, 602 hovered
    SURF_CHAPTER_BACKGROUND = 603,  // 603 to 637: graphic.dat entries 397 to 431
};

// The chapter whose preview is shown, kept between visits and reset by every loading job.
extern int32_t g_ChapterCurrent;

int Chapter_LoadConfig(const uint8_t* entry, uint32_t entrySize);
uint32_t Chapter_LoadJob(void* arg);
int Chapter_Init(CMODE_MANAGER* manager, int32_t id);
int Chapter_Main(CMODE_MANAGER* manager, int32_t id);
int Chapter_Uninit(CMODE_MANAGER* manager, int32_t id);
void Chapter_OnInput(int32_t hovered);
void Chapter_ShowHelp(int32_t hovered);
// The step sequences: 0 the fade, 1 the preview fade.
CSTEP_SEQ* Chapter_Seq(int32_t i);
