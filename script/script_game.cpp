// What the save data and the layers' frame loop reach in the game's script machine, through
// the start-up's links; each does nothing (or answers 1) while g_Script does not exist.
#include "script/script.h"

void Script_SaveGameBlock(SCRIPT_SAVE_BLOCK* block)
{
    if (g_Script) g_Script->SaveState(block);
}

void Script_RestoreGameBlock(const SCRIPT_SAVE_BLOCK* block)
{
    if (g_Script) g_Script->RestoreState(block);
}

void Script_FreeGameTasks()
{
    if (g_Script) g_Script->FreeAllTasks();
}

int Script_GetTaskRegister(uint32_t tid, int32_t reg, uint32_t* value)
{
    if (!g_Script || reg < 0 || reg >= SCRIPT_REG_COUNT) return 1;
    const int slot = g_Script->FindTaskByTid(tid);
    if (slot < 0) return 1;
    *value = g_Script->GetTaskReg(slot, reg);
    return 0;
}
