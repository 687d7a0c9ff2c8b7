#include "platform/util/process.h"

// The native build runs no other programs.
int Process_Run(const char* program, const char* arguments, int wait, uint32_t* exitCode)
{
    (void)program;
    (void)arguments;
    (void)wait;
    (void)exitCode;
    return 1;
}

int System_IsWindowsNT() { return 1; }
