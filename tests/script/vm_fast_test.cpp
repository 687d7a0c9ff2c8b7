// The decoded dispatch loop against the plain loop over the bytecode: random programs (valid
// and broken instructions, jumps into the middle of instructions, side tasks, engine commands,
// a step budget) run frame by frame on two machines, one of each kind, and after every frame
// both must give the same result and the same saved block: every task's pc, stack, sp,
// registers, flags and wait, the names and the main slot.
#include "graphics/random.h"
#include "script_test_util.h"

#include <cstring>
#include <random>

using namespace script_test;

namespace {

// Pops one value and pushes it twice; stops the run on an empty stack like every command.
int CmdDup(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t v;
    if (s->PopArgs(t, &v, 1)) return SCRIPT_OK;
    const uint32_t out[2] = {v, v + 1};
    s->PushValues(t, out, 2);
    return SCRIPT_OK;
}

int CmdYield(CSCRIPT*, CSCRIPT_TASK*) { return SCRIPT_YIELD; }

// Moves the pc by the value it pops (a command that reads its own operands does this).
int CmdSkip(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t v;
    if (s->PopArgs(t, &v, 1)) return SCRIPT_OK;
    s->AddPc(t, static_cast<int32_t>(v & 15));
    return SCRIPT_OK;
}

// Replaces the running task with a fresh copy of the second program in the same slot.
int CmdReload(CSCRIPT* s, CSCRIPT_TASK* t)
{
    const int slot = s->SlotOf(t);
    s->ReleaseTask(slot);
    s->Load(slot, "fast_other.bin", -1, 0);
    return SCRIPT_OK;
}

// Replaces add: r := r + 2 x v, reading its operands like the core instruction.
int CmdAddTwice(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t type, r, v;
    if (s->FetchOperand(t, nullptr, &r) || s->FetchOperand(t, &type, &v)) return SCRIPT_STOP;
    if (r >= SCRIPT_REG_COUNT || (type == OPND_REG && v >= SCRIPT_REG_COUNT)) return s->Fault(t, "bad register");
    t->regs[r] += 2 * (type == OPND_REG ? t->regs[v] : v);
    return SCRIPT_OK;
}

struct GEN {
    std::mt19937 rng;
    explicit GEN(uint32_t seed) : rng(seed) {}
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng() % n); }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
};

void Operand(std::vector<uint8_t>* out, uint8_t type, uint32_t value)
{
    out->push_back(type);
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A compiled script of about `size` code bytes. Register numbers are mostly valid, targets
// mostly instruction starts already placed, values mostly small. A clean script has only valid
// register numbers and opcodes and few pops and returns, so that it runs long before it stops.
std::vector<uint8_t> RandomScript(GEN& g, uint32_t size, bool clean)
{
    static const uint8_t kClean[] = {
        32, 32, 33, 33, 34, 35, 36, 37, 37, 48, 49, 49, 50, 51, 52, 53, 38, 39,  40,  41,
        42, 16, 16, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 11, 3,  4,  7,  150, 151, 13,
    };
    static const uint8_t kOps[] = {
        32, 32, 33, 33,  34,  35,  36,  37, 37, 48, 49,  49, 50, 51, 52, 53,  // arithmetic
        38, 39, 40, 41,  42,                                                  // three operands
        16, 16, 17, 18,  19,  19,  20,  21, 22, 23, 24,  25, 13,              // jumps, calls, ret
        2,  3,  4,  5,   6,   7,   7,   9,  10, 11, 12,  14, 15, 59, 60,      // stack, trace, wait
        28, 29, 1,  150, 151, 152, 153, 0,  8,  26, 200,                      // tasks, commands
    };
    std::vector<uint8_t> code;
    std::vector<uint32_t> starts;
    auto reg = [&]() -> uint32_t { return (!clean && g.Chance(3)) ? 16 + g.Below(4) : g.Below(SCRIPT_REG_COUNT); };
    auto value = [&](bool asTarget) -> std::pair<uint8_t, uint32_t> {
        if (asTarget) {
            if (g.Chance(8))  // the jump itself, or its first operand byte
                return {OPND_IMM, starts.back() + g.Below(2)};
            if (g.Chance(85) && !starts.empty())
                return {OPND_IMM, starts[g.Below(static_cast<uint32_t>(starts.size()))]};
            return {OPND_IMM, g.Below(size + 24)};  // forward, mid-instruction or past the end
        }
        const uint32_t k = g.Below(10);
        if (k < 4) return {OPND_REG, reg()};
        if (k < 8) return {g.Chance(80) ? OPND_IMM : OPND_IMM4, g.Below(20) - 5};
        if (k < 9 || clean) return {clean ? OPND_IMM : OPND_IMM16, g.Below(7)};
        return {static_cast<uint8_t>(g.Below(256)), static_cast<uint32_t>(g.rng())};
    };
    std::vector<std::pair<uint32_t, uint32_t>> open;  // counted loops: register, body start
    while (code.size() < size) {
        if (clean && g.Chance(6)) {
            // A counted loop: mov rX, k here, loop rX back to the next instruction later.
            const uint32_t r = g.Below(SCRIPT_REG_COUNT);
            code.push_back(32);
            Operand(&code, OPND_IMM, r);
            Operand(&code, OPND_IMM, g.Below(6));
            open.push_back({r, static_cast<uint32_t>(code.size())});
            continue;
        }
        if (!open.empty() && g.Chance(15)) {
            starts.push_back(static_cast<uint32_t>(code.size()));  // later jumps may skip here
            code.push_back(16);
            Operand(&code, OPND_IMM, open.back().first);
            Operand(&code, OPND_IMM, open.back().second);
            open.pop_back();
            continue;
        }
        starts.push_back(static_cast<uint32_t>(code.size()));
        const uint8_t op = clean ? kClean[g.Below(sizeof(kClean))] : kOps[g.Below(sizeof(kOps))];
        code.push_back(op);
        int n;
        switch (op) {
        case 13:
        case 0:
        case 8:
        case 26:
        case 152:
        case 153:
        case 200: n = 0; break;
        case 1: n = 1; break;
        case 150:
        case 151: n = 0; break;
        case 2:
        case 3:
        case 7:
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
        case 15:
        case 17:
        case 25:
        case 29: n = 1; break;
        case 4:
        case 16:
        case 28:
        case 59:
        case 60: n = 2; break;
        case 5:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23: n = 3; break;
        case 6: n = 4; break;
        case 24: n = 5; break;
        default: n = (op >= 38 && op <= 42) ? 3 : 2; break;
        }
        for (int i = 0; i < n; ++i) {
            const bool target = (op >= 16 && op <= 25 && i == n - 1) || (op == 24 && i > 0) || (op == 28 && i == 1);
            const bool isReg = (i == 0 && ((op >= 16 && op <= 24) || op >= 32 || op == 7)) ||
                               ((op == 59 || op == 60) && i == 1);
            std::pair<uint8_t, uint32_t> o = value(target);
            if (isReg) o = {static_cast<uint8_t>(g.Below(3)), reg()};
            if (op == 1) o.second = g.Chance(50) ? 33 + g.Below(3) : kOps[g.Below(sizeof(kOps))];
            if (op == 9) o.second = g.Below(12);
            if (op == 28 || op == 29)
                if (i == 0) o = {OPND_IMM, g.Below(3)};
            Operand(&code, o.first, o.second);
        }
    }
    // Sometimes the last instruction's operands run past the code.
    const uint32_t codeLength = g.Chance(20) ? static_cast<uint32_t>(code.size()) - g.Below(4)
                                             : static_cast<uint32_t>(code.size());
    code.resize(codeLength);
    std::vector<uint8_t> file(SCRIPT_HEADER_SIZE, 0);
    std::memcpy(&file[8], &codeLength, 4);
    file.insert(file.end(), code.begin(), code.end());
    const char strings[] = "abc\0de\0\0fgh";
    file.insert(file.end(), strings, strings + sizeof(strings));
    return file;
}

void Prepare(CSCRIPT& vm, bool fast, uint64_t budget)
{
    vm.SetFastPath(fast);
    vm.SetStepBudget(budget);
    vm.SetCommand(150, CmdDup);
    vm.SetCommand(151, CmdSkip);
    vm.SetCommand(152, CmdYield);
    vm.SetCommand(153, CmdReload);
}

struct SAVED {
    SCRIPT_SAVE_BLOCK block;
};

}  // namespace

TEST(ScriptFastPath, MatchesThePlainLoopOverRandomPrograms)
{
    int decodedRuns = 0;
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        SCOPED_TRACE(seed);
        GEN g(seed);
        const uint32_t size = 20 + g.Below(300);
        const bool clean = seed % 2 == 0;
        ASSERT_TRUE(WriteFile("fast_main.bin", RandomScript(g, size, clean)));
        ASSERT_TRUE(WriteFile("fast_other.bin", RandomScript(g, 20 + g.Below(100), clean)));
        // Small budgets run out often, so that a step counted wrongly shows in where a run stops.
        const uint64_t budget = seed % 3 == 0 ? 1 + g.Below(40) : 20 + g.Below(3000);
        CSCRIPT fast(BaseDir()), plain(BaseDir());
        Prepare(fast, true, budget);
        Prepare(plain, false, budget);
        ASSERT_EQ(fast.Load(0, "fast_main.bin", -1, 1), 0);
        ASSERT_EQ(plain.Load(0, "fast_main.bin", -1, 1), 0);
        std::unique_ptr<SAVED> a(new SAVED()), b(new SAVED());
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(frame);
            if (frame == 6) {
                // A command replaces a core instruction after its code has been decoded.
                fast.SetCommand(33, CmdAddTwice);
                plain.SetCommand(33, CmdAddTwice);
            }
            const float step = (frame % 4 == 3) ? 1.5f : 1.0f;
            const int skip = frame % 5 == 4;
            G2D_SeedRandom(seed);
            const int ra = fast.Run(step, skip);
            G2D_SeedRandom(seed);
            const int rb = plain.Run(step, skip);
            ASSERT_EQ(ra, rb);
            fast.SaveState(&a->block);
            plain.SaveState(&b->block);
            for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
                const SCRIPT_TASK_IMAGE& x = a->block.images[i];
                const SCRIPT_TASK_IMAGE& y = b->block.images[i];
                ASSERT_EQ(x.pc, y.pc) << "slot " << i;
                ASSERT_EQ(x.sp, y.sp) << "slot " << i;
                ASSERT_EQ(0, std::memcmp(x.regs, y.regs, sizeof(x.regs))) << "slot " << i;
                ASSERT_EQ(0, std::memcmp(x.stack, y.stack, sizeof(x.stack))) << "slot " << i;
                ASSERT_EQ(x.flags, y.flags) << "slot " << i;
                ASSERT_EQ(0, std::memcmp(&x.wait, &y.wait, sizeof(x.wait))) << "slot " << i;
            }
            ASSERT_EQ(0, std::memcmp(&a->block, &b->block, sizeof(a->block)));
            if (fast.IsTaskUsed(0) && fast.GetTask(0)->decoded) ++decodedRuns;
            EXPECT_EQ(plain.GetTask(0)->decoded, nullptr);
            if (ra) break;
        }
    }
    // The comparison must have been between the two loops, not the plain loop twice.
    EXPECT_GT(decodedRuns, 300);
}

// A loop that takes 19999 backward jumps, its last rounds and its first ones through a test
// that skips to the loop instruction: a smaller budget runs out at the same instruction on
// both, and without a budget both reach the same sums.
TEST(ScriptFastPath, LongLoopsAndTheStepBudget)
{
    const char* source =
        "    mov r0, 20000\n    mov r1, 0\n    mov r3, 0\ntop:\n    mov r2, r0\n    mod r2, 3\n"
        "    jne r2, 0, skip\n    add r1, r0\n    sub r3, r0\nskip:\n    xor r3, r1\n"
        "    jlt r0, 10, over\n    jge r0, 19990, over\n    shl r3, 1\nover:\n    loop r0, top\n";
    WriteScript("fast_loop.bin", source);
    for (uint64_t budget : {0ull, 1ull, 7ull, 12345ull, 19998ull, 19999ull}) {
        SCOPED_TRACE(budget);
        CSCRIPT fast(BaseDir()), plain(BaseDir());
        fast.SetStepBudget(budget);
        plain.SetStepBudget(budget);
        plain.SetFastPath(false);
        ASSERT_EQ(fast.Load(0, "fast_loop.bin", -1, 1), 0);
        ASSERT_EQ(plain.Load(0, "fast_loop.bin", -1, 1), 0);
        EXPECT_EQ(fast.Run(1.0f, 0), plain.Run(1.0f, 0));
        const CSCRIPT_TASK* x = fast.GetTask(0);
        const CSCRIPT_TASK* y = plain.GetTask(0);
        EXPECT_EQ(x->pc, y->pc);
        EXPECT_EQ(0, std::memcmp(x->regs, y->regs, sizeof(x->regs)));
        if (budget == 0 || budget == 19999) {                        // 19999 backward jumps are enough
            EXPECT_EQ(static_cast<uint32_t>(x->pc), x->codeLength);  // ran to the end
            uint32_t sum = 0;
            for (uint32_t i = 3; i <= 20000; i += 3) sum += i;
            EXPECT_EQ(x->regs[1], sum);
        } else {
            EXPECT_LT(static_cast<uint32_t>(x->pc), x->codeLength);  // stopped at the loop
        }
    }
}

// A jump to its own first operand byte goes forward and takes no step; one to itself goes back
// and takes one. With a budget of two steps, the loop takes one and the counting loop at the
// end the other, so r6 counts two rounds.
TEST(ScriptFastPath, JumpsIntoTheirOwnOperands)
{
    const std::vector<uint8_t> code = {
        32, 1,  0,  0, 0, 0, 1, 2,  0, 0, 0,  // 0:  mov r0, 2
        16, 1,  0,  0, 0, 0, 1, 11, 0, 0, 0,  // 11: loop r0, 11 (one backward jump)
        17, 11, 23, 0, 0, 0,                  // 22: jmp 23; its type byte 11 runs as nop
        0,                                    // 28: the nop's last operand byte
        32, 1,  5,  0, 0, 0, 1, 77, 0, 0, 0,  // 29: mov r5, 77
        33, 1,  6,  0, 0, 0, 1, 1,  0, 0, 0,  // 40: add r6, 1
        17, 1,  40, 0, 0, 0,                  // 51: jmp 40
    };
    std::vector<uint8_t> file(SCRIPT_HEADER_SIZE, 0);
    const uint32_t length = static_cast<uint32_t>(code.size());
    std::memcpy(&file[8], &length, 4);
    file.insert(file.end(), code.begin(), code.end());
    ASSERT_TRUE(WriteFile("fast_own_operand.bin", file));
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        CSCRIPT vm(BaseDir());
        vm.SetFastPath(fast);
        vm.SetStepBudget(2);
        ASSERT_EQ(vm.Load(0, "fast_own_operand.bin", -1, 1), 0);
        EXPECT_EQ(vm.Run(1.0f, 0), 1);
        EXPECT_EQ(vm.GetTaskReg(0, 5), 77u);
        EXPECT_EQ(vm.GetTaskReg(0, 6), 2u);
        EXPECT_EQ(vm.GetTask(0)->pc, 52);  // stopped at the backward jump, after its opcode
    }
}
