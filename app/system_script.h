// The script machine in the start-up and the shutdown, and the start of a script run.
#pragma once
#include <cstdint>

// Makes g_Script over the game's root folder and enters the engine commands.
int System_InitScript();
// Deletes g_Script; safe to run twice.
int System_ReleaseScript();
// Clears the message text, makes the slot the main task and loads the entry into it as the
// main task. 1 when there is no machine or the load fails.
int System_RunScript(int32_t slot, const char* name, int32_t entry);
