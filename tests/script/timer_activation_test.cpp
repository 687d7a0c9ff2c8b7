// Losing the activation stops the script timer set and regaining it starts it again; during a
// display-mode switch the activation changes leave the set alone.
#include <gtest/gtest.h>

#include <cstring>

#include "core/env.h"
#include "app/system.h"
#include "script/timer.h"

namespace {

uint32_t g_now = 0;
uint32_t FakeClock() { return g_now; }

TEST(TimerActivation, StopsAndStartsWithTheWindow)
{
    SCRIPT_TIMER records[SCRIPT_TIMER_COUNT];
    memset(records, 0, sizeof records);
    g_now = 100;
    ASSERT_EQ(ScriptTimer_Create(records, SCRIPT_TIMER_COUNT, FakeClock), 0);
    g_ScriptTimers->Set(0, 0);
    g_Env.displayChanging = 0;
    g_now = 150;
    Window_Activate(0);
    EXPECT_EQ(g_ScriptTimers->IsRunning(), 0u);
    g_now = 950;
    g_Env.displayChanging = 1;
    Window_Activate(1);  // a switch of the display mode: nothing resumes
    EXPECT_EQ(g_ScriptTimers->IsRunning(), 0u);
    g_Env.displayChanging = 0;
    Window_Activate(1);
    EXPECT_EQ(g_ScriptTimers->IsRunning(), 1u);
    g_now = 1000;
    EXPECT_EQ(g_ScriptTimers->Get(0), 100u);  // 50 ms before, 50 ms after the inactive time
    ScriptTimer_Destroy();
    Window_Activate(0);  // without a set
    Window_Activate(1);
}

}  // namespace
