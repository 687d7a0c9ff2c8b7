// Malformed scripts, faulting instructions and damaged saved states: each must fail cleanly
// (a load or restore returns 1, a run stops with 1) without touching memory outside the task.
#include "platform/dat.h"
#include "tools/lib/dat_writer.h"
#include "script_test_util.h"

#include <cstring>

using namespace script_test;

namespace {

// Builds a zero-filled script image whose stated code length need not agree with its real size.
std::vector<uint8_t> RawScript(uint32_t codeLength, size_t totalSize)
{
    std::vector<uint8_t> b(totalSize, 0);
    // The length field takes bytes 8 to 11, so an image under 12 bytes goes without it rather than
    // being written past its end.
    if (totalSize >= 12) std::memcpy(&b[8], &codeLength, 4);
    return b;
}

// Ignores the result of PopArgs and reports success, so the stop on a short stack has to come from
// PopArgs itself. The test program pushes one value for the three popped here.
int CmdPopThree(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    s->PopArgs(t, a, 3);
    return SCRIPT_OK;
}

// Drops the result of GetString in the same way: a bad string offset must stop the run even when
// the command goes on as if nothing had happened.
int CmdString(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a;
    s->PopArgs(t, &a, 1);
    s->GetString(t, a);
    return SCRIPT_OK;
}

}  // namespace

TEST(ScriptSafety, MalformedScriptsDoNotLoad)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The second file has 20 bytes after its 32-byte head but claims 100. The huge length would
    // wrap if the head size were added in 32 bits: 0xFFFFFFF0 + 32 gives 16, which fits in 40
    // bytes. The last length turns negative when read as a signed number.
    const Case files[] = {
        {"bad_short.bin", std::vector<uint8_t>(10, 0)},
        {"bad_codelen.bin", RawScript(100, 52)},
        {"bad_codelen_huge.bin", RawScript(0xFFFFFFF0u, 40)},
        {"bad_codelen_sign.bin", RawScript(0x80000000u, 40)},
    };
    // One machine takes all the files in the same slot, so a failed load must leave that slot free
    // for the next one.
    CSCRIPT vm(BaseDir());
    for (const Case& c : files) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(c.name, c.bytes));
        EXPECT_EQ(vm.Load(3, c.name, -1, 0), 1);
        EXPECT_FALSE(vm.IsTaskUsed(3));
    }
    // An empty script (head only) is valid; it stops at once.
    ASSERT_TRUE(WriteFile("ok_empty.bin", RawScript(0, 32)));
    EXPECT_EQ(vm.Load(3, "ok_empty.bin", -1, 0), 0);
    vm.ReleaseTask(3);

    // Longer than the 64 bytes that a saved task name can hold.
    const std::string longName(70, 'a');
    const char* names[] = {"missing_script.bin", "..\\escape.bin", "sub\\..\\..\\x.bin", "C:\\x.bin",
                           "\\root.bin",         "/root.bin",      longName.c_str()};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(vm.Load(4, n, -1, 0), 1);
        EXPECT_FALSE(vm.IsTaskUsed(4));
        char got[64];
        int index = 0;
        vm.GetTaskName(4, got, &index);
        // The refused name must not stay in the slot, or a later save would record it.
        EXPECT_STREQ(got, "");
    }
    // The slots just outside the table on either side, 0 to 63 being valid.
    EXPECT_EQ(vm.Load(64, "ok_empty.bin", -1, 0), 1);
    EXPECT_EQ(vm.Load(-1, "ok_empty.bin", -1, 0), 1);

    // A slot in use is left as it is.
    WriteScript("ok_running.bin", "wait 1000\n");
    ASSERT_EQ(vm.Load(5, "ok_running.bin", -1, 1), 0);
    // The long wait keeps the task in its slot after this frame, so the next load meets a slot in
    // use.
    vm.Run(1.0f, 0);
    const int32_t pc = vm.GetTask(5)->pc;
    EXPECT_EQ(vm.Load(5, "ok_empty.bin", -1, 0), 1);
    EXPECT_EQ(vm.GetTask(5)->pc, pc);
    char got[64];
    int index = 0;
    vm.GetTaskName(5, got, &index);
    EXPECT_STREQ(got, "ok_running.bin");
}

// Entry 0 is a good script. Entry 2 claims 500 code bytes but has only 32 after its head.
TEST(ScriptSafety, ArchiveEntriesAreChecked)
{
    CDAT_WRITER w;
    w.Add(Assemble("mov r0, 1\n"), DAT_STORE_RAW);
    w.Add(std::vector<uint8_t>(20, 0), DAT_STORE_RAW);  // shorter than a head
    w.Add(RawScript(500, 64), DAT_STORE_RAW);           // code length past the entry
    ASSERT_TRUE(w.WriteTo("safety_script.dat"));
    // Declared before the machine that is given its address, so it is destroyed after it.
    CDAT dat;
    ASSERT_EQ(dat.Open(".\\safety_script.dat"), 0);
    ASSERT_EQ(dat.LoadRange(0, dat.GetCount()), 0);

    CSCRIPT vm(BaseDir());
    vm.SetArchive(&dat);
    EXPECT_EQ(vm.Load(0, "", 0, 1), 0);
    // Entries 1 and 2 have bad contents, 3 is the first index past the end, and 1000 and -2 lie
    // further out. -1 is left out because loads of loose files pass it.
    for (int index : {1, 2, 3, 1000, -2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(vm.Load(1, "", index, 0), 1);
        EXPECT_FALSE(vm.IsTaskUsed(1));
    }
    // Without an archive set the file is opened for the one entry.
    CSCRIPT vm2(BaseDir());
    EXPECT_EQ(vm2.Load(0, "safety_script.dat", 0, 1), 0);
    // The archive holds three entries, so index 7 does not exist.
    EXPECT_EQ(vm2.Load(1, "safety_script.dat", 7, 0), 1);
    EXPECT_EQ(vm2.Load(1, "ok_not_an_archive.dat", 0, 0), 1);
}

TEST(ScriptSafety, FaultingInstructionsStopTheRun)
{
    struct Case {
        const char* name;
        const char* source;
    };
    // A number in braces sets the operand's type byte, which lets a case name register 16, one
    // past r15, or give a type the instruction does not take. The stack holds 32 values: push1
    // overflows in round 33 of its loop and push4 in round 9. The string area of "ab" is three
    // bytes with its terminator, so offset 3 is the first one outside. truncated_operand ends
    // after two of the four value bytes.
    const Case cases[] = {
        {"reg_out_of_range", "mov {2}16, 1\n"},
        {"value_reg_out_of_range", "mov r0, {2}20\n"},
        {"jump_reg_out_of_range", "jeq {2}99, 0, 0\n"},
        {"pop_empty", "pop r0\n"},
        {"push_overflow", "mov r0, 40\ntop:\npush1 1\nloop r0, top\n"},
        {"push4_overflow", "mov r0, 10\ntop:\npush4 1, 2, 3, 4\nloop r0, top\n"},
        {"call_overflow", "f:\ncall f\n"},
        {"jump_past_end", "jmp 1000\n"},
        {"jump_negative", "jmp -1\n"},
        {"ret_bad_address", "push1 5000\nret\n"},
        {"switch_bad_target", "mov r0, 1\nswitch r0, 0, 9999, 0, 0\n"},
        {"loop_bad_target", "mov r0, 5\nloop r0, 7777\n"},
        {"cond_bad_target", "jeq r0, 0, 123456\n"},
        {"taskcreate_bad_target", "taskcreate 1, 99999\n"},
        {"trace_bad_string", "trace 100\n"},
        {"trace_string_at_area_end", ".string \"ab\"\ntrace 3\n"},
        {"taskload_bad_string", "taskload 1, 50, -1\n"},
        {"taskcall_bad_string", "taskcall 0x7FFFFFFF, -1\n"},
        {"truncated_operand", "mov r0, 1\n.byte 33, 2, 0, 0\n"},
        {"truncated_dispatch", ".byte 1, 1, 33\n"},
        {"dispatch_out_of_table", "dispatch 300\n"},
        {"push_bad_type", "push1 {3}5\n"},
        {"push2_bad_second", "push2 1, {16}5\n"},
        {"push16_bad_type", "push16 {1}5\n"},
        {"no_instruction", ".byte 8\n"},
        {"no_instruction_zero", ".byte 0\n"},
        {"taskload_missing", "taskload 1, \"no_such_script.bin\", -1\n"},
        {"command_pop_underflow", "push1 1\ncmd 150\n"},
        {"command_bad_string", "push1 999\ncmd 151\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = Start(std::string("fault_") + c.name + ".bin", c.source);
        // Start only loads the program, so the commands are in place before its first instruction
        // runs.
        vm->SetCommand(150, CmdPopThree);
        vm->SetCommand(151, CmdString);
        EXPECT_EQ(vm->Run(1.0f, 0), 1);
    }
}

TEST(ScriptSafety, StepBudgetBoundsEndlessRuns)
{
    // In the last program g pops the return address that call pushed, so the stack never fills up
    // and only the budget can end the run.
    const char* endless[] = {
        "top:\njmp top\n",
        "mov r0, 1\ntop:\njeq r0, 1, top\n",
        "top:\ndispatch 17, top\n",  // a jump reached through the handler table
        "f:\ncall g\ng:\npop r1\njmp f\n",
    };
    int n = 0;
    for (const char* source : endless) {
        SCOPED_TRACE(source);
        auto vm = Start("fault_endless" + std::to_string(n++) + ".bin", source);
        // Needed before Run: these programs never wait or finish, so without a limit the call
        // would not return.
        vm->SetStepBudget(1000);
        EXPECT_EQ(vm->Run(1.0f, 0), 1);
        // Running out of steps stops the run but does not release the task.
        EXPECT_TRUE(vm->IsTaskUsed(0));
    }
    // A finite loop within the budget is not disturbed.
    auto vm = Start("fault_finite.bin", "mov r0, 500\ntop:\nloop r0, top\nwait 1\n");
    vm->SetStepBudget(1000);
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 0u);
}

TEST(ScriptSafety, FailedCallsDoNotLeaveTheCallerWaiting)
{
    auto vm = Start("fault_taskcall_missing.bin", "taskcall \"no_such_script.bin\", -1\n");
    EXPECT_EQ(vm->Run(1.0f, 0), 1);
    // With the flag left set, the caller would wait for a child that was never loaded.
    EXPECT_FALSE(vm->GetTask(0)->flags & TASK_WAIT_CHILD);
    EXPECT_EQ(vm->GetMainTask(), 0);
    // A main task sent outside its code stops the next run.
    auto vm2 = Start("fault_jump_main.bin", "wait 1000\n");
    vm2->Run(1.0f, 0);
    // The jump itself is accepted; the bad pc is caught when the task next runs.
    EXPECT_EQ(vm2->JumpMainTask(-5), 0);
    EXPECT_EQ(vm2->Run(1.0f, 0), 1);
}

TEST(ScriptSafety, DamagedSavedStatesAreRefused)
{
    // Each task calls f and waits inside it, so the saved state has a pc within the code and a
    // return address on the stack.
    WriteScript("state_a.bin", "mov r0, 1\ncall f\nwait 1000\nf:\nwait 3\nret\n");
    CSCRIPT vm(BaseDir());
    ASSERT_EQ(vm.Load(0, "state_a.bin", -1, 1), 0);
    ASSERT_EQ(vm.Load(1, "state_a.bin", -1, 0), 0);
    vm.Run(1.0f, 0);
    SCRIPT_SAVE_BLOCK good;
    ASSERT_EQ(vm.SaveState(&good), 0);
    {
        // The undamaged block must restore first; otherwise the refusals below would prove nothing
        // about the damage.
        CSCRIPT fresh(BaseDir());
        ASSERT_EQ(fresh.RestoreState(&good), 0);
        EXPECT_EQ(fresh.GetTask(1)->pc, good.images[1].pc);
    }

    struct Case {
        const char* name;
        void (*damage)(SCRIPT_SAVE_BLOCK&);
    };
    // Most values are one step past the limit: a pc equal to the code length is still valid, so
    // the case uses one more, and sp 33 exceeds a full stack of 32. The size and code length must
    // match the script that is loaded again by name. Where only slot 1 is damaged, slot 0 is still
    // good, so a restore that had already loaded it must undo that.
    const Case cases[] = {
        {"pc_past_code",
         [](SCRIPT_SAVE_BLOCK& b) { b.images[1].pc = static_cast<int32_t>(b.images[1].codeLength) + 1; }},
        {"pc_negative", [](SCRIPT_SAVE_BLOCK& b) { b.images[0].pc = -1; }},
        {"sp_too_deep", [](SCRIPT_SAVE_BLOCK& b) { b.images[0].sp = 33; }},
        {"sp_negative", [](SCRIPT_SAVE_BLOCK& b) { b.images[1].sp = -1; }},
        {"size_mismatch", [](SCRIPT_SAVE_BLOCK& b) { b.images[1].size += 1; }},
        {"code_length_mismatch", [](SCRIPT_SAVE_BLOCK& b) { b.images[0].codeLength -= 1; }},
        {"parent_out_of_range", [](SCRIPT_SAVE_BLOCK& b) { b.images[0].parentSlot = 64; }},
        {"main_slot_out_of_range", [](SCRIPT_SAVE_BLOCK& b) { b.mainSlot = 64; }},
        {"main_slot_negative", [](SCRIPT_SAVE_BLOCK& b) { b.mainSlot = -2; }},
        {"name_not_terminated", [](SCRIPT_SAVE_BLOCK& b) { std::memset(b.names[1].name, 'a', 64); }},
        {"script_gone", [](SCRIPT_SAVE_BLOCK& b) { std::strcpy(b.names[1].name, "state_gone.bin"); }},
        {"name_escapes", [](SCRIPT_SAVE_BLOCK& b) { std::strcpy(b.names[0].name, "..\\state_a.bin"); }},
        {"archive_index_without_archive", [](SCRIPT_SAVE_BLOCK& b) { b.names[1].index = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one damage does not carry over into the next.
        SCRIPT_SAVE_BLOCK bad = good;
        c.damage(bad);
        CSCRIPT fresh(BaseDir());
        EXPECT_EQ(fresh.RestoreState(&bad), 1);
        // Nothing of the refused block stays: no task, no name, so a later save names nothing.
        SCRIPT_SAVE_BLOCK after;
        ASSERT_EQ(fresh.SaveState(&after), 0);
        EXPECT_EQ(after.mainSlot, 0);
        for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
            EXPECT_FALSE(fresh.IsTaskUsed(i)) << i;
            EXPECT_EQ(after.names[i].name[0], 0) << i;
            EXPECT_EQ(after.names[i].index, SCRIPT_INDEX_NONE) << i;
        }
        fresh.Run(1.0f, 0);  // and runs safely
    }
}
