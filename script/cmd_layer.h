// The picture and layer commands, the screen-transform commands, the commands without an
// effect and the cursor commands of the script machine.
//
// Every number a script passes (layer, slot, index, step, duration, curve, string offset) is
// checked before it is used; one outside its range stops the run with a trace line.
#pragma once

class CSCRIPT;

// Enters the handlers of these commands into the machine's table.
void Cmd_RegisterLayerCommands(CSCRIPT* script);
