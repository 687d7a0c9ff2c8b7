// Engine commands for the script's persistent state (system and game flags and variables,
// saves, caption texts, variable rankings), its sounds on the 16 script channels, game speed and
// frame timing, system queries, the work memory and the 16 script timers.
#pragma once
#include <cstdint>

class CSCRIPT;

// Enters the commands of this module into the machine's handler table.
void Cmd_RegisterSystemCommands(CSCRIPT* script);

// Plays "sound.dat" entry id once on script channel channel (0 to 15) as a whole sound at
// volume 100 in the sound-effect group; the game mode's message events use it.
void MsgEvent_PlaySound(int32_t channel, int32_t id);

// 1 when name may name a file under the data folder: not absolute, no drive, no ".." part.
int Cmd_IsDataName(const char* name);
