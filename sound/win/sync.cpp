// Refill-thread events and threads over Win32 (Windows build).
#include "sound/sync.h"

#include <windows.h>

// Puts events and threads on Win32 kernel objects. An event has no wrapper: the SOUND_EVENT
// pointer is the HANDLE itself under a cast, so it must not be dereferenced. A thread has a heap
// record instead, which carries the procedure and its argument into ThreadEntry and stays
// allocated until SoundThread_Close.
struct SOUND_THREAD {
    HANDLE handle;
    SOUND_THREAD_PROC proc;
    void* arg;
};

namespace {
DWORD WINAPI ThreadEntry(LPVOID p)
{
    SOUND_THREAD* t = static_cast<SOUND_THREAD*>(p);
    return t->proc(t->arg);
}
}  // namespace

SOUND_EVENT* SoundEvent_Create()
{
    // Auto-reset and initially unsignalled: a successful wait consumes the signal, so one set
    // releases one wait.
    HANDLE h = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return reinterpret_cast<SOUND_EVENT*>(h);
}

void SoundEvent_Close(SOUND_EVENT* event)
{
    if (event) CloseHandle(reinterpret_cast<HANDLE>(event));
}

void SoundEvent_Set(SOUND_EVENT* event) { SetEvent(reinterpret_cast<HANDLE>(event)); }

void SoundEvent_Pulse(SOUND_EVENT* event) { PulseEvent(reinterpret_cast<HANDLE>(event)); }

void* SoundEvent_GetHandle(SOUND_EVENT* event) { return event; }

int SoundEvent_WaitAny(SOUND_EVENT* const* events, int count)
{
    // Checked before the copy below because h has eight slots.
    if (count <= 0 || count > 8) return -1;
    HANDLE h[8];
    for (int i = 0; i < count; ++i) h[i] = reinterpret_cast<HANDLE>(events[i]);
    for (;;) {
        DWORD r = WaitForMultipleObjects((DWORD)count, h, FALSE, INFINITE);
        if (r == WAIT_FAILED) return -1;
        // The offset from WAIT_OBJECT_0 is the array index; if several events are signalled, the
        // lowest index is returned.
        if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + (DWORD)count) return (int)(r - WAIT_OBJECT_0);
    }
}

SOUND_THREAD* SoundThread_Start(SOUND_THREAD_PROC proc, void* arg)
{
    SOUND_THREAD* t = new SOUND_THREAD{nullptr, proc, arg};
    // Starts suspended so that handle is stored before proc can run.
    t->handle = CreateThread(nullptr, 0, ThreadEntry, t, CREATE_SUSPENDED, nullptr);
    if (!t->handle) {
        delete t;
        return nullptr;
    }
    ResumeThread(t->handle);
    return t;
}

bool SoundThread_IsAlive(SOUND_THREAD* thread)
{
    DWORD code = 0;
    return GetExitCodeThread(thread->handle, &code) && code == STILL_ACTIVE;
}

void SoundThread_Terminate(SOUND_THREAD* thread) { TerminateThread(thread->handle, (DWORD)-1); }

void SoundThread_Close(SOUND_THREAD* thread)
{
    CloseHandle(thread->handle);
    delete thread;
}

void Sound_SleepMs(uint32_t ms) { Sleep(ms); }
