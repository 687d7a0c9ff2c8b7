// Engine commands: the handlers of opcodes 63 to 200 of the script machine.
//
// Calling convention: a command takes its arguments from the calling task's stack, the first
// pushed being its first argument (CSCRIPT::PopArgs), and pops all of them before it acts; a
// string argument is the offset of the string in the calling task's string area
// (CSCRIPT::GetString); results are pushed in the order the command lists them
// (CSCRIPT::PushValues). A handler returns SCRIPT_OK, SCRIPT_STOP or SCRIPT_YIELD. A failed pop,
// push or string lookup stops the run once the handler returns, so a handler may use the
// zeroed arguments or the empty string it got without further checks.
//
// The commands, their numbers, names and argument and result counts are listed in
// script/command_table.h; each command module enters its part of that list into the machine
// from a registration function of its own, which Cmd_RegisterAll calls.
#pragma once

#include <cstdint>

class CSCRIPT;

// Enters every engine command into the machine's handler table; called once, right after the
// machine is made.
void Cmd_RegisterAll(CSCRIPT* script);

// What the engine commands reach in the screens; the start-up's wiring (app/system_links.cpp)
// fills every entry. An entry left null is skipped.
struct CMD_LINKS {
    // Enters the commands that hand over to the game mode (movie, mode calls, system-menu
    // buttons, the dialog); Cmd_RegisterAll calls it last.
    void (*registerScreenCommands)(CSCRIPT* script);
    // The game captures a save thumbnail at the end of the frame.
    void (*requestThumbnail)();
    // The album records a picture the script showed.
    void (*recordPicture)(int32_t fid);
    // The system flag that records character 0's voice as heard; character i's is this + i.
    int32_t (*voiceFlagBase)();
};
extern CMD_LINKS g_CmdLinks;
