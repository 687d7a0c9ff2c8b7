/*
 * Creates and deletes the one script machine in g_Script and starts runs on it.
 */
#include "app/system_script.h"

#include "core/env.h"
#include "script/command.h"
#include "script/msg.h"
#include "script/script.h"

int System_InitScript()
{
    // Registration sits inside the check, so a repeated start-up does not enter the commands
    // twice.
    if (!g_Script) {
        g_Script = new CSCRIPT(g_Env.rootPath);
        Cmd_RegisterAll(g_Script);
    }
    return 0;
}

int System_ReleaseScript()
{
    delete g_Script;
    g_Script = nullptr;
    return 0;
}

int System_RunScript(int32_t slot, const char* name, int32_t entry)
{
    if (g_Msg) g_Msg->ClearText();
    if (!g_Script) return 1;
    g_Script->SetMainTask(slot);
    return g_Script->Load(slot, name, entry, 1);
}
