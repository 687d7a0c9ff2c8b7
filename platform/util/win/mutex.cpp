/*
 * Tries to take a named mutex without waiting; the handle stays open even when that fails, until
 * the next Acquire or destruction.
 */
#include "platform/util/mutex.h"

#include <windows.h>

void CMUTEX::Release()
{
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
        handle = nullptr;
    }
}

CMUTEX::~CMUTEX() { Release(); }

int CMUTEX::Acquire(const char* name)
{
    Release();
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex) return 0;
    handle = mutex;
    return WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 ? 1 : 0;
}
