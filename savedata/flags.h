// System flags and variables (in the system data) and game flags and variables (in the game
// data). Flag i is bit i mod 32 of the 32-bit word i / 32. A number outside the array (2048
// flags, 256 system and 512 game variables; negative numbers included) reads 0 and is not
// written, so a script's stray number never reaches a neighbouring block.
#pragma once
#include <cstdint>

enum : int32_t {
    SYSTEM_FLAG_COUNT = 2048,
    SYSTEM_VAR_COUNT = 256,
    GAME_FLAG_COUNT = 2048,
    GAME_VAR_COUNT = 512,
};

int32_t SysFlag_Get(int32_t i);
void SysFlag_Set(int32_t i, int32_t on);
int32_t SysVar_Get(int32_t i);
void SysVar_Set(int32_t i, int32_t value);
int32_t GameFlag_Get(int32_t i);
void GameFlag_Set(int32_t i, int32_t on);
int32_t GameVar_Get(int32_t i);
void GameVar_Set(int32_t i, int32_t value);

// Set by the save and load screen after a game was loaded; read and cleared by the game.
extern uint32_t g_SaveJustLoaded;
uint32_t GameData_GetJustLoaded();
void GameData_SetJustLoaded(uint32_t flag);
