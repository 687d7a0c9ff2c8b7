// The engine command table. Command modules add their registration calls here.
#include "script/command.h"

#include "script/script.h"

void Cmd_RegisterAll(CSCRIPT* script)
{
    (void)script;
}
