// Scheduling: waits, task creation order, called scripts with the rescan, side tasks, task
// kills, 64 tasks at once, pauses, the main-task entry points and the engine-command hook.
#include "script_test_util.h"

#include <cstring>

using namespace script_test;

TEST(ScriptSchedule, WaitCountsDownByTheFrameStep)
{
    struct Case {
        const char* source;
        float frames;
        int skip;
        int endFrame;  // the frame in which the program reaches its end
    };
    const Case cases[] = {
        {"wait 2\nmov r0, 1\n", 1.0f, 0, 4},
        {"wait 2\nmov r0, 1\n", 1.5f, 0, 4},
        {"wait 1\nmov r0, 1\n", 1.5f, 0, 3},
        {"wait -5\nmov r0, 1\n", 1.0f, 0, 2},  // a negative wait yields once
        {"mov r1, 3\nwait r1\nmov r0, 1\n", 1.0f, 0, 5},
        {"waitskip 100\nmov r0, 1\n", 1.0f, 1, 2},
        {"waitskip 2\nmov r0, 1\n", 1.0f, 0, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto vm = Start("sched_wait" + std::to_string(n++) + ".bin", c.source);
        EXPECT_EQ(RunToEnd(vm.get(), 100, c.frames, c.skip), c.endFrame);
        EXPECT_EQ(vm->GetTaskReg(0, 0), 1u);
    }
    // The count is not reset at 0: a wait of 1 with a step of 1.5 leaves -0.5.
    auto vm = Start("sched_wait_rest.bin", "wait 1\nmov r0, 1\n");
    vm->Run(1.5f, 0);
    vm->Run(1.5f, 0);
    EXPECT_FLOAT_EQ(vm->GetTask(0)->wait, -0.5f);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 0u);
}

TEST(ScriptSchedule, CreatedTaskRunsInThisSweepOnlyFromALaterSlot)
{
    const char* source = "taskcreate 7, child\nwait 1000\nchild:\nmov r5, 1\nwait 1000\n";
    auto vm = std::unique_ptr<CSCRIPT>(new CSCRIPT(BaseDir()));
    WriteScript("sched_create.bin", source);
    // Creator in slot 20: the copy takes slot 0 and first runs in the next sweep.
    ASSERT_EQ(vm->Load(20, "sched_create.bin", -1, 1), 0);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    ASSERT_TRUE(vm->IsTaskUsed(0));
    EXPECT_EQ(vm->GetTaskReg(0, 5), 0u);
    EXPECT_EQ(vm->GetTask(0)->tid, 7);
    EXPECT_EQ(vm->GetTask(0)->parentSlot, -1);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 5), 1u);
    // Creator in slot 0: the copy in slot 1 runs at once.
    auto vm2 = Start("sched_create.bin", source);
    EXPECT_EQ(vm2->Run(1.0f, 0), 0);
    EXPECT_EQ(vm2->GetTaskReg(1, 5), 1u);
    char name[64];
    int index = 0;
    vm2->GetTaskName(1, name, &index);
    EXPECT_STREQ(name, "sched_create.bin");
    EXPECT_EQ(index, -1);
}

TEST(ScriptSchedule, CalledScriptHandsBackTheMainTaskAndRescans)
{
    WriteScript("sched_sub.bin", "mov r0, 3\nwait 1\nret\n");
    auto vm = Start("sched_caller.bin", "mov r0, 9\ntaskcall \"sched_sub.bin\", -1\nmov r1, r0\nwait 1000\n");
    WriteScript("sched_waiter.bin", "wait 5\nwait 1000\n");
    ASSERT_EQ(vm->Load(2, "sched_waiter.bin", -1, 0), 0);

    EXPECT_EQ(vm->Run(1.0f, 0), 0);  // the call: the child in slot 1 becomes the main task
    EXPECT_EQ(vm->GetMainTask(), 1);
    EXPECT_TRUE(vm->GetTask(0)->flags & TASK_WAIT_CHILD);
    EXPECT_EQ(vm->GetTaskReg(1, 0), 3u);  // the child starts with zero registers
    EXPECT_EQ(vm->GetTask(1)->parentSlot, 0);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_FLOAT_EQ(vm->GetTask(2)->wait, 4.0f);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);  // the child ends: the caller goes on in the same Run
    EXPECT_FALSE(vm->IsTaskUsed(1));
    EXPECT_EQ(vm->GetMainTask(), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 1), 9u);
    EXPECT_FALSE(vm->GetTask(0)->flags & TASK_WAIT_CHILD);
    // The waiter was visited twice in that Run.
    EXPECT_FLOAT_EQ(vm->GetTask(2)->wait, 2.0f);
}

TEST(ScriptSchedule, SideTasksAndTaskKill)
{
    WriteScript("sched_side.bin", "mov r2, r4\ntaskload 12, \"sched_leaf.bin\", -1\nwait 1000\n");
    WriteScript("sched_leaf.bin", "wait 1000\n");
    auto vm = Start("sched_loader.bin",
                    "mov r4, 44\ntaskload 9, \"sched_side.bin\", -1\nmov r1, 1\nwait 2\n"
                    "taskkill 9\nmov r3, 1\nwait 1000\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 1), 1u);  // the caller went on at once
    ASSERT_EQ(vm->FindTaskByTid(9), 1);
    EXPECT_EQ(vm->GetTaskReg(1, 2), 44u);  // registers copied from the caller
    EXPECT_EQ(vm->GetTask(1)->parentSlot, 0);
    EXPECT_EQ(vm->GetTask(1)->parentTid, TID_NONE);
    ASSERT_EQ(vm->FindTaskByTid(12), 2);
    EXPECT_EQ(vm->GetTask(2)->parentTid, 9);
    for (int i = 0; i < 3; ++i) vm->Run(1.0f, 0);
    // taskkill 9 ended the side task and, through its parent TID, the one it started.
    EXPECT_EQ(vm->GetTaskReg(0, 3), 1u);
    EXPECT_FALSE(vm->IsTaskUsed(1));
    EXPECT_FALSE(vm->IsTaskUsed(2));
    EXPECT_EQ(vm->FindTaskByTid(9), -1);
    char name[64];
    int index = 0;
    vm->GetTaskName(1, name, &index);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(index, -1);

    // A task that kills its own TID is freed; the sweep goes on with the next slot.
    auto vm2 = Start("sched_selfkill.bin", "taskcreate 3, k\nwait 1000\nk:\ntaskkill 3\nmov r9, 1\n");
    EXPECT_EQ(vm2->Run(1.0f, 0), 0);
    EXPECT_FALSE(vm2->IsTaskUsed(1));
    EXPECT_TRUE(vm2->IsTaskUsed(0));
}

TEST(ScriptSchedule, SixtyFourTasksAndOverflow)
{
    auto vm = Start("sched_64.bin",
                    "mov r0, 63\ntop:\ntaskcreate r0, child\nloop r0, top\nwait 1\n"
                    "taskcreate 100, child\nchild:\nadd r7, 1\nwait 1000\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) ASSERT_TRUE(vm->IsTaskUsed(i)) << i;
    for (int tid = 1; tid <= 63; ++tid) {
        const int slot = vm->FindTaskByTid(tid);
        ASSERT_EQ(slot, 64 - tid);
        EXPECT_EQ(vm->GetTaskReg(slot, 7), 1u);
        EXPECT_EQ(vm->GetTaskReg(slot, 0), static_cast<uint32_t>(tid));  // copied registers
    }
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->Run(1.0f, 0), 1);  // a 65th task has no slot: the run stops
}

TEST(ScriptSchedule, EndOfTasks)
{
    // ret on an empty stack in the main script without parent ends the script.
    auto vm = Start("sched_end.bin", "mov r0, 1\nret\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 1);
    EXPECT_EQ(vm->GetMainTask(), -1);
    EXPECT_FALSE(vm->IsTaskUsed(0));
    EXPECT_EQ(vm->Run(1.0f, 0), 1);  // no task at all

    // A created task ends by itself; one with TID 65535 ends like a loaded task without parent.
    auto vm2 = Start("sched_end2.bin", "taskcreate 5, c\nwait 1000\nc:\nret\n");
    EXPECT_EQ(vm2->Run(1.0f, 0), 0);
    EXPECT_FALSE(vm2->IsTaskUsed(1));
    auto vm3 = Start("sched_end3.bin", "taskcreate 65535, c\nwait 1000\nc:\nret\n");
    EXPECT_EQ(vm3->Run(1.0f, 0), 1);
    EXPECT_EQ(vm3->GetMainTask(), 0);

    // Reaching the code length without ret stops the run and leaves the task.
    auto vm4 = Start("sched_end4.bin", "mov r0, 1\n");
    EXPECT_EQ(vm4->Run(1.0f, 0), 1);
    EXPECT_TRUE(vm4->IsTaskUsed(0));
}

namespace {

// A test command: pops (a, b, c), pushes a + b and the length of string c.
int CmdSumAndLength(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t args[3];
    s->PopArgs(t, args, 3);
    const uint32_t out[2] = {args[0] * 100 + args[1], static_cast<uint32_t>(std::strlen(s->GetString(t, args[2])))};
    s->PushValues(t, out, 2);
    return SCRIPT_OK;
}

int CmdPauseSelf(CSCRIPT* s, CSCRIPT_TASK* t)
{
    s->SetTaskPaused(s->GetCurrentSlot(), 1);
    return SCRIPT_OK;
}

int CmdYield(CSCRIPT*, CSCRIPT_TASK*) { return SCRIPT_YIELD; }

}  // namespace

TEST(ScriptSchedule, EngineCommandHook)
{
    auto vm = Start("sched_cmd.bin",
                    "push3 3, 4, \"abcde\"\ncmd 150\npop r1\npop r0\ncmd 151\nmov r2, 1\ncmd 152\nmov r3, 1\n");
    ASSERT_EQ(vm->SetCommand(150, CmdSumAndLength), 0);
    ASSERT_EQ(vm->SetCommand(151, CmdPauseSelf), 0);
    ASSERT_EQ(vm->SetCommand(152, CmdYield), 0);
    EXPECT_EQ(vm->SetCommand(256, CmdYield), 1);
    EXPECT_EQ(vm->SetCommand(-1, CmdYield), 1);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 304u);  // the first pushed is the first argument
    EXPECT_EQ(vm->GetTaskReg(0, 1), 5u);
    EXPECT_EQ(vm->GetTaskReg(0, 2), 0u);  // the pause stopped the task at once
    vm->SetTaskPaused(0, 0);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);  // runs up to the yielding command
    EXPECT_EQ(vm->GetTaskReg(0, 2), 1u);
    EXPECT_EQ(vm->GetTaskReg(0, 3), 0u);
    EXPECT_EQ(vm->Run(1.0f, 0), 1);
    EXPECT_EQ(vm->GetTaskReg(0, 3), 1u);

    // A command reached through dispatch, and unregistered numbers stop the run.
    auto vm2 = Start("sched_cmd2.bin", "push3 1, 2, \"x\"\ndispatch 150\npop r0\npop r1\ncmd 199\nmov r5, 1\n");
    vm2->SetCommand(150, CmdSumAndLength);
    EXPECT_EQ(vm2->Run(1.0f, 0), 1);
    EXPECT_EQ(vm2->GetTaskReg(0, 0), 1u);
    EXPECT_EQ(vm2->GetTaskReg(0, 1), 102u);
    EXPECT_EQ(vm2->GetTaskReg(0, 5), 0u);
}

TEST(ScriptSchedule, CommandReplacesACoreInstruction)
{
    auto vm = Start("sched_override.bin", "add r0, 5\nwait 1\nadd r0, 5\nwait 1\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 5u);
    // From now on opcode 33 runs the command: it pops nothing and only yields.
    ASSERT_EQ(vm->SetCommand(33, CmdYield), 0);
    vm->Run(1.0f, 0);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 5u);
}

TEST(ScriptSchedule, MainTaskEntryPoints)
{
    // Offsets: jmp (6 bytes), then sub at 6; main waits at 'idle'.
    auto vm = Start("sched_main.bin",
                    "jmp start\nsub:\nmov r15, 5\nret\nstart:\nmov r1, 1\nidle:\nwait 1000\nmov r2, r15\n"
                    "wait 1000\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    vm->SetTaskReg(0, 15, 77);
    EXPECT_EQ(vm->GetTaskReg(0, 15), 77u);
    // A subroutine of the main script as a called task: a fresh copy starting at the label.
    EXPECT_EQ(vm->CallMainSub(6), 0);
    EXPECT_EQ(vm->GetMainTask(), 1);
    EXPECT_TRUE(vm->GetTask(0)->flags & TASK_WAIT_CHILD);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_FALSE(vm->IsTaskUsed(1));
    EXPECT_EQ(vm->GetMainTask(), 0);
    EXPECT_FALSE(vm->GetTask(0)->flags & TASK_WAIT_CHILD);
    // JumpMainTask clears the pause and the wait.
    vm->SetTaskPaused(0, 1);
    const uint32_t afterIdle = static_cast<uint32_t>(vm->GetTask(0)->pc);
    EXPECT_EQ(vm->JumpMainTask(static_cast<int32_t>(afterIdle)), 0);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 2), 77u);
    // With no main task both entry points refuse.
    vm->SetMainTask(-1);
    EXPECT_EQ(vm->JumpMainTask(0), 1);
    EXPECT_EQ(vm->CallMainSub(0), 1);
}

TEST(ScriptSchedule, FailedCallLeavesTheCallerRunnable)
{
    auto vm = Start("sched_nosub.bin", "wait 1000\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    ASSERT_EQ(vm->SetTaskName(0, "sched_missing.bin", -1), 0);  // the copy cannot be loaded
    EXPECT_EQ(vm->CallMainSub(0), 1);
    EXPECT_EQ(vm->GetMainTask(), 0);
    EXPECT_FALSE(vm->GetTask(0)->flags & TASK_WAIT_CHILD);
    EXPECT_FALSE(vm->IsTaskUsed(1));

    // With every slot taken there is no task for the call: the main task still runs.
    auto full = Start("sched_full.bin", "top:\nwait 1\nadd r3, 1\njmp top\n");
    for (int slot = 1; slot < SCRIPT_TASK_MAX; ++slot) ASSERT_EQ(full->Load(slot, "sched_full.bin", -1, 0), 0);
    EXPECT_EQ(full->CallMainSub(0), 1);
    EXPECT_EQ(full->GetMainTask(), 0);
    EXPECT_FALSE(full->GetTask(0)->flags & TASK_WAIT_CHILD);
    for (int i = 0; i < 4; ++i) full->Run(1.0f, 0);
    EXPECT_GT(full->GetTaskReg(0, 3), 0u);
}
