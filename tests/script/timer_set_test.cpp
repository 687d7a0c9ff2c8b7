// The script timer set over a fake millisecond clock: counting, the running and paused states
// of the whole set, and the clock's wrap.
#include <gtest/gtest.h>

#include <cstring>

#include "savedata/gamedata.h"
#include "script/timer.h"

namespace {

uint32_t g_now = 0;
uint32_t FakeClock() { return g_now; }

class TimerSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5000;
        memset(records, 0, sizeof records);
    }
    SCRIPT_TIMER records[SCRIPT_TIMER_COUNT];
};

TEST_F(TimerSetTest, CountsFromItsSetValue)
{
    CTIMER_SET set(records, SCRIPT_TIMER_COUNT, FakeClock);
    set.Set(3, 250);
    EXPECT_EQ(records[3].base, 250u);
    EXPECT_EQ(records[3].start, 5000u);
    g_now += 400;
    EXPECT_EQ(set.Get(3), 650u);
    // Numbers outside the set neither write nor read a record.
    set.Set(-1, 7);
    set.Set(16, 7);
    EXPECT_EQ(set.Get(16), 0u);
    EXPECT_EQ(set.Get(-1), 0u);
    for (int i = 0; i < SCRIPT_TIMER_COUNT; i++) {
        if (i != 3) {
            EXPECT_EQ(records[i].base, 0u) << i;
        }
    }
}

TEST_F(TimerSetTest, ClockWrapKeepsTheCount)
{
    CTIMER_SET set(records, SCRIPT_TIMER_COUNT, FakeClock);
    g_now = 0xFFFFFF00u;
    set.Set(0, 0);
    g_now = 0x100;  // 0x200 ms later, past the wrap
    EXPECT_EQ(set.Get(0), 0x200u);
}

TEST_F(TimerSetTest, PauseAndResumeExcludeThePausedTimeForEveryTimer)
{
    CTIMER_SET set(records, SCRIPT_TIMER_COUNT, FakeClock);
    for (int i = 0; i < SCRIPT_TIMER_COUNT; i++) set.Set(i, static_cast<uint32_t>(i * 10));
    g_now += 100;
    set.Control(TIMER_PAUSE);
    EXPECT_TRUE(set.IsPaused());
    g_now += 5000;             // paused time
    set.Control(TIMER_PAUSE);  // a second pause changes nothing
    set.Control(TIMER_RESUME);
    EXPECT_FALSE(set.IsPaused());
    g_now += 50;
    for (int i = 0; i < SCRIPT_TIMER_COUNT; i++) EXPECT_EQ(set.Get(i), static_cast<uint32_t>(i * 10 + 150)) << i;
}

// Stop and pause overlap: the time is folded in once, and only the last of the two
// releases starts the count again.
TEST_F(TimerSetTest, StopAndPauseOverlap)
{
    struct Step {
        int control;
        uint32_t advance;  // ms that pass after the step
        uint32_t running, paused;
    };
    const Step steps[] = {
        {TIMER_STOP, 1000, 0, 0},   // stopped: not counting
        {TIMER_STOP, 1000, 0, 0},   // again: nothing
        {TIMER_PAUSE, 1000, 0, 1},  // paused while stopped
        {TIMER_START, 1000, 1, 1},  // running but still paused: not counting
        {TIMER_RESUME, 30, 1, 0},   // counts again
        {TIMER_PAUSE, 1000, 1, 1},
        {TIMER_STOP, 1000, 0, 1},
        {TIMER_RESUME, 1000, 0, 0},  // still stopped
        {TIMER_START, 20, 1, 0},     // counts again
        {7, 5, 1, 0},                // no such control: nothing
    };
    CTIMER_SET set(records, SCRIPT_TIMER_COUNT, FakeClock);
    EXPECT_EQ(set.IsRunning(), 1u);
    EXPECT_EQ(set.IsPaused(), 0u);
    set.Set(0, 0);
    g_now += 10;  // counted before the first stop
    for (const Step& s : steps) {
        set.Control(s.control);
        EXPECT_EQ(set.IsRunning(), s.running) << s.control;
        EXPECT_EQ(set.IsPaused(), s.paused) << s.control;
        g_now += s.advance;
    }
    EXPECT_EQ(set.Get(0), 10u + 30u + 20u + 5u);
}

TEST_F(TimerSetTest, SetDuringAPauseRunsTheSetAgain)
{
    CTIMER_SET set(records, SCRIPT_TIMER_COUNT, FakeClock);
    set.Control(TIMER_PAUSE);
    set.Control(TIMER_STOP);
    set.Set(2, 0);
    EXPECT_EQ(set.IsRunning(), 1u);
    EXPECT_EQ(set.IsPaused(), 0u);
    g_now += 70;
    EXPECT_EQ(set.Get(2), 70u);
}

// The records live in the game data: a game saved in another run comes back as stored, and
// its start readings belong to that run's clock; a load does not touch the set's flags.
TEST_F(TimerSetTest, RecordsInTheGameDataComeBackAsStored)
{
    ASSERT_EQ(ScriptTimer_Create(g_GameData.scriptTimers, SCRIPT_TIMER_COUNT, FakeClock), 0);
    g_ScriptTimers->Set(1, 100);
    g_now += 40;
    ScriptTimer_SetStateAll(TIMER_PAUSE);
    SCRIPT_TIMER saved[SCRIPT_TIMER_COUNT];
    memcpy(saved, g_GameData.scriptTimers, sizeof saved);
    EXPECT_EQ(saved[1].base, 140u);

    g_now = 90000;  // the clock of a later run
    memset(g_GameData.scriptTimers, 0, sizeof g_GameData.scriptTimers);
    memcpy(g_GameData.scriptTimers, saved, sizeof saved);
    EXPECT_EQ(g_ScriptTimers->IsPaused(), 1u);
    EXPECT_EQ(g_GameData.scriptTimers[1].start, 5000u);
    ScriptTimer_SetStateAll(TIMER_RESUME);
    g_now += 10;
    EXPECT_EQ(g_ScriptTimers->Get(1), 150u);
    ScriptTimer_Destroy();
    EXPECT_EQ(g_ScriptTimers, nullptr);
    ScriptTimer_SetStateAll(TIMER_STOP);  // no set: nothing
    memset(g_GameData.scriptTimers, 0, sizeof g_GameData.scriptTimers);
}

TEST_F(TimerSetTest, CreateRefusesBadCounts)
{
    EXPECT_EQ(ScriptTimer_Create(nullptr, 16, FakeClock), 1);
    EXPECT_EQ(ScriptTimer_Create(records, 0, FakeClock), 1);
    EXPECT_EQ(ScriptTimer_Create(records, 17, FakeClock), 1);
    EXPECT_EQ(g_ScriptTimers, nullptr);
    ASSERT_EQ(ScriptTimer_Create(records, 16, FakeClock), 0);
    EXPECT_EQ(g_ScriptTimerCount, 16);
    ScriptTimer_Destroy();
}

}  // namespace
