// Flag and variable accessors over the two save records.
#include "savedata/flags.h"

#include "savedata/gamedata.h"
#include "savedata/systemdata.h"

// Reads and writes flags and variables directly in g_SystemData and g_GameData, so a change is in
// the record at once and goes out with its next save. The just-loaded mark lies outside both
// records, so copying a loaded game over g_GameData leaves it alone.
uint32_t g_SaveJustLoaded = 0;

namespace {

int32_t GetBit(const uint32_t* words, int32_t count, int32_t i)
{
    // Checked before the division, as a negative number would index ahead of the array. Flag 70 is
    // bit 6 of word 2.
    if (i < 0 || i >= count) return 0;
    return (words[i / 32] >> (i % 32)) & 1u;
}

void SetBit(uint32_t* words, int32_t count, int32_t i, int32_t on)
{
    if (i < 0 || i >= count) return;
    const uint32_t bit = 1u << (i % 32);
    if (on) words[i / 32] |= bit;
    else words[i / 32] &= ~bit;
}

}  // namespace

// Tie the limits used in the range checks to the real arrays: 2048 flags need 256 bytes, or 64
// words.
static_assert(sizeof(g_SystemData.systemFlags) * 8 == SYSTEM_FLAG_COUNT, "system flags");
static_assert(sizeof(g_SystemData.systemVars) / 4 == SYSTEM_VAR_COUNT, "system variables");
static_assert(sizeof(g_GameData.gameFlags) * 8 == GAME_FLAG_COUNT, "game flags");
static_assert(sizeof(g_GameData.gameVars) / 4 == GAME_VAR_COUNT, "game variables");

int32_t SysFlag_Get(int32_t i) { return GetBit(g_SystemData.systemFlags, SYSTEM_FLAG_COUNT, i); }
void SysFlag_Set(int32_t i, int32_t on) { SetBit(g_SystemData.systemFlags, SYSTEM_FLAG_COUNT, i, on); }
int32_t GameFlag_Get(int32_t i) { return GetBit(g_GameData.gameFlags, GAME_FLAG_COUNT, i); }
void GameFlag_Set(int32_t i, int32_t on) { SetBit(g_GameData.gameFlags, GAME_FLAG_COUNT, i, on); }

int32_t SysVar_Get(int32_t i)
{
    // Stored unsigned and cast back, so -1 is kept as 0xFFFFFFFF and reads as -1 again.
    return (i >= 0 && i < SYSTEM_VAR_COUNT) ? static_cast<int32_t>(g_SystemData.systemVars[i]) : 0;
}

void SysVar_Set(int32_t i, int32_t value)
{
    if (i >= 0 && i < SYSTEM_VAR_COUNT) g_SystemData.systemVars[i] = static_cast<uint32_t>(value);
}

int32_t GameVar_Get(int32_t i)
{
    return (i >= 0 && i < GAME_VAR_COUNT) ? static_cast<int32_t>(g_GameData.gameVars[i]) : 0;
}

void GameVar_Set(int32_t i, int32_t value)
{
    if (i >= 0 && i < GAME_VAR_COUNT) g_GameData.gameVars[i] = static_cast<uint32_t>(value);
}

uint32_t GameData_GetJustLoaded() { return g_SaveJustLoaded; }
void GameData_SetJustLoaded(uint32_t flag) { g_SaveJustLoaded = flag; }
