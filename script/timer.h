// The script timers: 16 millisecond counters kept in the game data (so a save carries them) that
// share one running and one paused state. A timer reads base + (now - start); stopping or
// pausing the set folds the time counted so far into every base, starting or resuming it moves
// every start reading to now. Main thread only.
#pragma once
#include <cstdint>

#include "savedata/records/timer_record.h"

enum TIMER_CONTROL : int32_t {
    TIMER_STOP = 0,
    TIMER_START = 1,
    TIMER_PAUSE = 2,
    TIMER_RESUME = 3,
};

class CTIMER_SET {
public:
    // records: count timers, not owned. clock: the millisecond clock (null: the system's).
    CTIMER_SET(SCRIPT_TIMER* records, int32_t count, uint32_t (*clock)() = nullptr);

    // Timer i := {ms, now}; the set runs and is no longer paused. A number outside the set
    // does nothing.
    void Set(int32_t i, uint32_t ms);
    // base + (now - start) in wrapping 32-bit arithmetic, whatever the flags; 0 for a number
    // outside the set.
    uint32_t Get(int32_t i) const;
    // One transition of the whole set; other values do nothing.
    void Control(int32_t control);

    uint32_t IsRunning() const { return m_running; }
    uint32_t IsPaused() const { return m_paused; }
    int32_t GetCount() const { return m_count; }

private:
    void FoldElapsed(uint32_t now);
    void Restart(uint32_t now);

    SCRIPT_TIMER* m_records;
    int32_t m_count;
    uint32_t m_running;
    uint32_t m_paused;
    uint32_t (*m_clock)();
};

extern CTIMER_SET* g_ScriptTimers;
extern int32_t g_ScriptTimerCount;

// Makes g_ScriptTimers over records (running, not paused); a set made before is deleted first.
// 1 when records is null or count is not 1 to 16.
int ScriptTimer_Create(SCRIPT_TIMER* records, int32_t count, uint32_t (*clock)() = nullptr);
void ScriptTimer_Destroy();
// Applies control to the set, when it exists.
void ScriptTimer_SetStateAll(int32_t control);
