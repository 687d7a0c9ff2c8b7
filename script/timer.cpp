// The script timer set.
#include "script/timer.h"

#include "core/frametimer.h"

// Keeps counters by storing a base and a start reading per record, so nothing has to be updated
// each frame. The records belong to the caller and must outlive the set built over them. Control
// reads the clock once, then uses both flags to decide whether to fold elapsed time or move the
// starts. The free functions own the single global set.
CTIMER_SET* g_ScriptTimers = nullptr;
int32_t g_ScriptTimerCount = 0;

namespace {
uint32_t SystemClock() { return FrameClock_System()->Now(); }
}  // namespace

CTIMER_SET::CTIMER_SET(SCRIPT_TIMER* records, int32_t count, uint32_t (*clock)())
    : m_records(records),
      m_count(records ? (count < 0 ? 0 : (count > SCRIPT_TIMER_COUNT ? SCRIPT_TIMER_COUNT : count)) : 0),
      m_running(1),
      m_paused(0),
      m_clock(clock ? clock : SystemClock)
{
}

void CTIMER_SET::Set(int32_t i, uint32_t ms)
{
    if (i < 0 || i >= m_count) return;
    m_records[i].base = ms;
    m_records[i].start = m_clock();
    m_running = 1;
    m_paused = 0;
}

uint32_t CTIMER_SET::Get(int32_t i) const
{
    if (i < 0 || i >= m_count) return 0;
    return m_records[i].base + (m_clock() - m_records[i].start);
}

void CTIMER_SET::FoldElapsed(uint32_t now)
{
    // Unsigned subtraction survives a wrap of the clock: start 0xFFFFFFF0 and now 0x10 add 32 ms.
    for (int32_t i = 0; i < m_count; i++) m_records[i].base += now - m_records[i].start;
}

void CTIMER_SET::Restart(uint32_t now)
{
    for (int32_t i = 0; i < m_count; i++) m_records[i].start = now;
}

void CTIMER_SET::Control(int32_t control)
{
    const uint32_t now = m_clock();
    switch (control) {
    case TIMER_STOP:
        if (m_running) {
            // A paused set was already folded when the pause began, and folding again would count
            // that span twice.
            if (!m_paused) FoldElapsed(now);
            m_running = 0;
        }
        break;
    case TIMER_START:
        if (!m_running) {
            m_running = 1;
            // While the set is still paused the starts stay old; TIMER_RESUME moves them later.
            if (!m_paused) Restart(now);
        }
        break;
    case TIMER_PAUSE:
        if (!m_paused) {
            if (m_running) FoldElapsed(now);
            m_paused = 1;
        }
        break;
    case TIMER_RESUME:
        if (m_paused) {
            m_paused = 0;
            if (m_running) Restart(now);
        }
        break;
    default: break;
    }
}

int ScriptTimer_Create(SCRIPT_TIMER* records, int32_t count, uint32_t (*clock)())
{
    ScriptTimer_Destroy();
    // The old set is already gone here, so a refused call leaves none.
    if (!records || count < 1 || count > SCRIPT_TIMER_COUNT) return 1;
    g_ScriptTimers = new CTIMER_SET(records, count, clock);
    g_ScriptTimerCount = count;
    return 0;
}

void ScriptTimer_Destroy()
{
    delete g_ScriptTimers;
    g_ScriptTimers = nullptr;
    g_ScriptTimerCount = 0;
}

void ScriptTimer_SetStateAll(int32_t control)
{
    if (g_ScriptTimers) g_ScriptTimers->Control(control);
}
