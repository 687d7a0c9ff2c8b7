// The picture and layer commands, the screen-transform commands, the commands without an
// effect, the cursor commands and the script-button commands of the script machine.
//
// Every number a script passes (layer, slot, index, step, duration, curve, string offset) is
// checked before it is used; one outside its range stops the run with a trace line.
#pragma once
#include <cstdint>

class CSCRIPT;
struct BUTTON_ENTRY;

// What the button-mode command reaches in the game mode; filled by the start-up. Null: the
// command does nothing but trace.
struct CMD_BUTTON_LINKS {
    // which 0: the game's button mode; any other which: the word that lets cancel hide the
    // message window.
    void (*setButtonMode)(int32_t which, uint32_t value);
    // The game's live button table, whichever table the button set holds now; script button n
    // is its row 13 + n.
    BUTTON_ENTRY* (*gameButtons)();
};
extern CMD_BUTTON_LINKS g_CmdButtonLinks;

// Enters the handlers of these commands into the machine's table.
void Cmd_RegisterLayerCommands(CSCRIPT* script);
