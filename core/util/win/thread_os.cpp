/*
 * Sets the calling thread's priority; a failure is traced and otherwise ignored.
 */
#include "core/util/thread_os.h"

#include <windows.h>

#include "core/util/debug.h"

void Thread_SetCurrentPriority(int priority)
{
    if (!SetThreadPriority(GetCurrentThread(), priority))
        Debug_Printf("[error] thread: priority %d - failed.\n", priority);
}
