// Native stand-ins for the exec and movie commands: no window, and programs are not started.
#include "platform/util/process.h"
#include "script/cmd_system_os.h"

namespace {
void Nothing() {}
int RunAndWait(const char* program, const char* arguments, uint32_t* exitCode)
{
    return Process_Run(program, arguments, 1, exitCode);
}
}  // namespace

CMD_SYSTEM_OS g_CmdSystemOs = {Nothing, Nothing, RunAndWait, Nothing};
