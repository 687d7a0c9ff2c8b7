// The one OS call of the worker thread: its scheduling priority (Windows values; 0 is normal).
#pragma once

void Thread_SetCurrentPriority(int priority);
