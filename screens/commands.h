// The engine commands that hand over to the game mode and its screens, entered into the script
// machine through the command registration's link.
#pragma once

class CSCRIPT;

// The movie, mode-call and system-menu commands.
void Cmd_RegisterGameCommands(CSCRIPT* script);
// The dialog command.
void Cmd_RegisterDialogCommand(CSCRIPT* script);
// Both of the above, in that order.
void Screen_RegisterCommands(CSCRIPT* script);
