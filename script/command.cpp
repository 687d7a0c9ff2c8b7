// The engine command table. Command modules add their registration calls here.
#include "script/command.h"

#include "script/cmd_layer.h"
#include "script/cmd_message.h"
#include "script/cmd_system.h"
#include "script/script.h"

CMD_LINKS g_CmdLinks = {};

void Cmd_RegisterAll(CSCRIPT* script)
{
    Cmd_RegisterLayerCommands(script);
    Cmd_RegisterMessageCommands(script);
    Cmd_RegisterSystemCommands(script);
    if (g_CmdLinks.registerScreenCommands) g_CmdLinks.registerScreenCommands(script);
}
