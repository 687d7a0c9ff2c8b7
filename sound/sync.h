// Events and threads of the streaming buffers' refill threads: Win32 objects in the Windows
// build (sound/win/sync.cpp), standard-library ones natively (sound/native/sync.cpp), so the
// same ring code runs in both.
#pragma once
#include <cstdint>

struct SOUND_EVENT;
struct SOUND_THREAD;

// Unnamed, auto-reset, initially not signalled. Null on failure.
SOUND_EVENT* SoundEvent_Create();
void SoundEvent_Close(SOUND_EVENT* event);
void SoundEvent_Set(SOUND_EVENT* event);
// Releases a thread that is waiting on the event, if there is one; leaves it not signalled.
void SoundEvent_Pulse(SOUND_EVENT* event);
// The OS handle (a Win32 event handle in the Windows build), for the output's notifications.
void* SoundEvent_GetHandle(SOUND_EVENT* event);
// Waits without time-out until one of the events is signalled and returns its index; -1 when
// the wait fails.
int SoundEvent_WaitAny(SOUND_EVENT* const* events, int count);

typedef uint32_t (*SOUND_THREAD_PROC)(void* arg);
// Starts a thread running proc(arg). Null on failure.
SOUND_THREAD* SoundThread_Start(SOUND_THREAD_PROC proc, void* arg);
bool SoundThread_IsAlive(SOUND_THREAD* thread);
// Ends a thread that does not end by itself (natively it is only left to itself).
void SoundThread_Terminate(SOUND_THREAD* thread);
// Releases the handle; a thread that has ended is joined.
void SoundThread_Close(SOUND_THREAD* thread);

void Sound_SleepMs(uint32_t ms);
