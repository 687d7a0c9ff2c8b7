#include "core/util/thread_os.h"

// The native build keeps the default scheduling.
void Thread_SetCurrentPriority(int priority) { (void)priority; }
