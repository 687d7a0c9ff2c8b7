// Refill-thread events and threads over the standard library (native build). All events share
// one mutex and one condition variable: a waiter wakes on any change and looks at its own set.
#include "sound/sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct SOUND_EVENT {
    bool signalled = false;
    int waiters = 0;
};

struct SOUND_THREAD {
    std::thread thread;
    std::atomic<bool> done{false};
    SOUND_THREAD_PROC proc = nullptr;
    void* arg = nullptr;
};

namespace {
std::mutex& Lock()
{
    static std::mutex m;
    return m;
}
std::condition_variable& Cond()
{
    static std::condition_variable c;
    return c;
}
}  // namespace

SOUND_EVENT* SoundEvent_Create() { return new SOUND_EVENT; }

void SoundEvent_Close(SOUND_EVENT* event) { delete event; }

void SoundEvent_Set(SOUND_EVENT* event)
{
    std::lock_guard<std::mutex> g(Lock());
    event->signalled = true;
    Cond().notify_all();
}

void SoundEvent_Pulse(SOUND_EVENT* event)
{
    std::lock_guard<std::mutex> g(Lock());
    if (event->waiters > 0) {
        event->signalled = true;
        Cond().notify_all();
    }
}

void* SoundEvent_GetHandle(SOUND_EVENT* event) { return event; }

int SoundEvent_WaitAny(SOUND_EVENT* const* events, int count)
{
    if (count <= 0) return -1;
    std::unique_lock<std::mutex> g(Lock());
    for (int i = 0; i < count; ++i) events[i]->waiters++;
    int hit = -1;
    for (;;) {
        for (int i = 0; i < count; ++i) {
            if (events[i]->signalled) {
                events[i]->signalled = false;  // auto-reset: one waiter takes it
                hit = i;
                break;
            }
        }
        if (hit >= 0) break;
        Cond().wait(g);
    }
    for (int i = 0; i < count; ++i) events[i]->waiters--;
    return hit;
}

SOUND_THREAD* SoundThread_Start(SOUND_THREAD_PROC proc, void* arg)
{
    SOUND_THREAD* t = new SOUND_THREAD;
    t->proc = proc;
    t->arg = arg;
    try {
        t->thread = std::thread([t] {
            t->proc(t->arg);
            t->done = true;
        });
    } catch (...) {
        delete t;
        return nullptr;
    }
    return t;
}

bool SoundThread_IsAlive(SOUND_THREAD* thread) { return !thread->done; }

void SoundThread_Terminate(SOUND_THREAD* thread)
{
    // A standard thread cannot be ended from outside; it is left to itself.
    if (thread->thread.joinable()) thread->thread.detach();
}

void SoundThread_Close(SOUND_THREAD* thread)
{
    if (thread->thread.joinable()) {
        if (thread->done) {
            thread->thread.join();
        } else {
            thread->thread.detach();
            return;  // still running: its record must outlive it
        }
    }
    delete thread;
}

void Sound_SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
