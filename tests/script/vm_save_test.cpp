// The saved state: saving mid-run and restoring into a new machine continues exactly as the
// uninterrupted run does (the per-frame traces of all tasks are compared), and the block has
// its fixed byte layout.
#include "platform/dat.h"
#include "tools/lib/dat_writer.h"
#include "script_test_util.h"

#include <cstring>
#include <sstream>

using namespace script_test;

namespace {

// Entry 0 of the archive. It mixes a created task, a side task with TID 5 and a called script in
// each of 12 loop passes, so a save can fall among several live tasks. The and keeps r2 within 16
// bits. In blink the pops reverse the pushes, so r5 takes r2, r6 takes r1 and the stack stays
// balanced.
const char kMain[] = R"(
    taskcreate 7, blink
    taskload 5, "", 1
    mov r1, 0
top:
    add r1, 1
    call step
    taskcall "", 2
    wait 2
    jlt r1, 12, top
    taskkill 5
    mov r14, 1
    wait 3
    ret
step:
    mul r2, 3
    add r2, r1
    and r2, 0xFFFF
    ret
blink:
    push1 r1
    push1 r2
    pop r5
    pop r6
    wait 3
    jmp blink
)";

// Entry 1, the side task. BlockLayout also runs it alone and counts on exactly one add before the
// wait, which leaves r3 at 7.
const char kSide[] = R"(
t:
    add r3, 7
    sin r3, r4
    wait 1
    jmp t
)";

const char kSub[] = R"(
    mov r15, 9
    mov r8, r15
    wait 1
    ret
)";

// Renders the observable state as text, so that a mismatch prints readably. The run result and
// main slot stay on the first line because the restore check cuts that line off.
std::string Snapshot(CSCRIPT* vm, int result)
{
    std::ostringstream o;
    o << "result " << result << " main " << vm->GetMainTask() << "\n";
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        if (!vm->IsTaskUsed(i)) continue;
        const CSCRIPT_TASK* t = vm->GetTask(i);
        char name[64];
        int index = 0;
        vm->GetTaskName(i, name, &index);
        o << i << ": " << name << "/" << index << " f" << t->flags << " tid" << t->tid << " p" << t->parentSlot << "/"
          << t->parentTid << " w" << t->wait << " pc" << t->pc << " [";
        // Only entries below sp are live; anything above is left out of the comparison.
        for (int k = 0; k < t->sp; ++k) o << t->stack[k] << " ";
        o << "] r";
        for (uint32_t r : t->regs) o << " " << r;
        o << "\n";
    }
    return o.str();
}

class ScriptSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDAT_WRITER w;
        // The order of the Add calls fixes the indexes 0, 1 and 2 that the scripts and Load use.
        w.Add(Assemble(kMain), DAT_STORE_RAW);
        w.Add(Assemble(kSide), DAT_STORE_RAW);
        w.Add(Assemble(kSub), DAT_STORE_RAW);
        ASSERT_TRUE(w.WriteTo("save_script.dat"));
        ASSERT_EQ(dat.Open(".\\save_script.dat"), 0);
        ASSERT_EQ(dat.LoadRange(0, dat.GetCount()), 0);
    }

    std::unique_ptr<CSCRIPT> NewMachine()
    {
        std::unique_ptr<CSCRIPT> vm(new CSCRIPT(BaseDir()));
        vm->SetArchive(&dat);
        return vm;
    }

    // Frame steps vary so that fractional waits are saved too.
    static float Step(int frame) { return (frame % 3 == 0) ? 1.5f : 1.0f; }

    // Machines receive a pointer to this archive, so it has to outlive them; the tests keep their
    // machines in locals, which go first.
    CDAT dat;
};

}  // namespace

TEST_F(ScriptSave, RestoredRunContinuesIdentically)
{
    std::vector<std::string> reference;
    {
        auto vm = NewMachine();
        ASSERT_EQ(vm->Load(0, "", 0, 1), 0);
        // The cap of 200 frames turns a script that never ends into a failure instead of a hang.
        for (int f = 0; f < 200; ++f) {
            const int r = vm->Run(Step(f), f % 5 == 0);
            reference.push_back(Snapshot(vm.get(), r));
            if (r) break;
        }
    }
    ASSERT_LT(reference.size(), 200u) << "the script did not end";
    // More than 30 frames keeps the fixed cuts, up to 16, inside the run and puts the last cut at
    // 29 or later.
    ASSERT_GT(reference.size(), 30u);

    for (size_t cut : {size_t(1), size_t(2), size_t(5), size_t(9), size_t(16), reference.size() - 2}) {
        SCOPED_TRACE(cut);
        // The 0xCC filling shows a write just outside the block: bytes 307 and 308 + block size
        // are checked after the save.
        std::vector<uint8_t> gameData(308 + sizeof(SCRIPT_SAVE_BLOCK) + 16, 0xCC);
        {
            auto vm = NewMachine();
            ASSERT_EQ(vm->Load(0, "", 0, 1), 0);
            for (size_t f = 0; f < cut; ++f) vm->Run(Step(static_cast<int>(f)), f % 5 == 0);
            ASSERT_EQ(vm->SaveState(&gameData[308]), 0);
        }
        EXPECT_EQ(gameData[307], 0xCC);
        EXPECT_EQ(gameData[308 + sizeof(SCRIPT_SAVE_BLOCK)], 0xCC);
        auto vm = NewMachine();
        ASSERT_EQ(vm->RestoreState(&gameData[308]), 0);
        // No frame has run since the restore, so the 0 is only a filler and the first line is
        // dropped. After cut frames the matching entry is cut - 1.
        EXPECT_EQ(Snapshot(vm.get(), 0).substr(Snapshot(vm.get(), 0).find('\n')),
                  reference[cut - 1].substr(reference[cut - 1].find('\n')));
        // Frame numbers go on from cut, so each step and skip flag equals the one used for the
        // reference.
        for (size_t f = cut; f < reference.size(); ++f) {
            const int r = vm->Run(Step(static_cast<int>(f)), f % 5 == 0);
            ASSERT_EQ(Snapshot(vm.get(), r), reference[f]) << "frame " << f;
        }
    }
}

TEST_F(ScriptSave, BlockLayout)
{
    auto vm = NewMachine();
    ASSERT_EQ(vm->Load(2, "", 1, 1), 0);
    vm->Run(1.0f, 0);
    std::vector<uint8_t> b(sizeof(SCRIPT_SAVE_BLOCK));
    ASSERT_EQ(vm->SaveState(b.data()), 0);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &b[at], 4);
        return v;
    };
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
    EXPECT_EQ(u32(0), 2u);  // main slot
    // Name records start at 4 and take 66 bytes, 64 for the name and 2 for the index, so slot 2
    // begins at 136 and its index at 200.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4 + 2 * 66])), "script.dat");
    EXPECT_EQ(u16(4 + 2 * 66 + 64), 1u);       // archive index
    EXPECT_EQ(u16(4 + 0 * 66 + 64), 0xFFFFu);  // a free slot
    // The 64 name records end at 4 + 64 * 66 = 4228. Task images of 220 bytes follow, which puts
    // slot 2 at 4668.
    const size_t image = 4228 + 2 * 220;
    EXPECT_EQ(u16(image + 2), 0xFFFFu);  // TID
    EXPECT_EQ(u32(image + 16), static_cast<uint32_t>(vm->GetTask(2)->pc));
    EXPECT_EQ(u32(image + 152 + 3 * 4), 7u);  // r3 after one add
    EXPECT_EQ(u32(image + 216), vm->GetTask(2)->codeLength);
    EXPECT_EQ(u32(image + 12), vm->GetTask(2)->size);
    for (size_t i = 4228; i < 4228 + 2 * 220; ++i) ASSERT_EQ(b[i], 0) << "free slots save zero images";
}
