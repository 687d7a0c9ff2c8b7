// The core instructions, group by group: each program runs to the end of its code (which stops
// the run and leaves the task in place) and its registers and stack are compared.
#include "graphics/random.h"
#include "script_test_util.h"

#include <climits>

using namespace script_test;

namespace {

// One program and the state it must leave behind. Registers missing from the list are not checked,
// but the stack is compared in full, so an empty list demands an empty stack.
struct OpCase {
    const char* name;
    const char* source;
    // Signed, so that wrapped and negative results can be written as INT_MIN or -9; the task's
    // registers are cast to match before the compare.
    std::vector<std::pair<int, int32_t>> regs;  // register, expected value
    std::vector<uint32_t> stack;                // expected stack, bottom first
};

void RunCases(const std::vector<OpCase>& cases)
{
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = Start(std::string("ops_") + c.name + ".bin", c.source);
        // RunToEnd gives the number of the frame that ended the run, so 1 means the program
        // finished in its first frame.
        ASSERT_EQ(RunToEnd(vm.get()), 1);
        CSCRIPT_TASK* t = vm->GetTask(0);
        ASSERT_TRUE(vm->IsTaskUsed(0));
        // A fault ends the run in the first frame too; a pc equal to the code length tells a
        // program that got through its code from one that stopped early.
        EXPECT_EQ(static_cast<uint32_t>(t->pc), t->codeLength) << "stopped before the end";
        for (const auto& r : c.regs) EXPECT_EQ(static_cast<int32_t>(t->regs[r.first]), r.second) << "r" << r.first;
        // The stack grows upwards from index 0 and sp is its depth, so this range lists the values
        // bottom first.
        std::vector<uint32_t> stack(t->stack, t->stack + t->sp);
        EXPECT_EQ(stack, c.stack);
    }
}

}  // namespace

// Operands are pushed left to right: push_pop_order builds 7, 8, 9, 10, the pops take 10 and 9,
// and 7 and 8 stay. The last mov of nop_and_traces shows that the run got past the traces.
TEST(ScriptOps, StackAndRegisters)
{
    RunCases({
        {"push_pop_order", "push16 7\npush1 8\npush2 9, 10\npop r0\npop r1\n", {{0, 10}, {1, 9}}, {7, 8}},
        {"push_register", "mov r3, 42\npush3 r3, {4}5, -1\n", {}, {42, 5, 0xFFFFFFFFu}},
        {"push4", "push4 1, 2, 3, 4\npop r2\n", {{2, 4}}, {1, 2, 3}},
        {"mov_from_register", "mov r1, -9\nmov r15, r1\n", {{15, -9}}, {}},
        {"nop_and_traces",
         ".string \"x\"\nnop 3\ntrace \"hello\"\ntracereg 10\ntracereg 16\ntracereglines 10\n"
         "tracereglines 0\nmov r0, 1\n",
         {{0, 1}},
         {}},
    });
}

// Results keep the low 32 bits: 0x10001 squared is 0x100020001 and leaves 0x20001. Division
// truncates towards zero and the remainder takes the dividend's sign, so -7 by 2 gives -3 and -1.
// A shift count uses its low five bits, so shifting 1 left by 33 gives 2.
TEST(ScriptOps, Arithmetic)
{
    // addmin caps the sum (5 + 10 becomes 12) and submax puts a floor under the difference (5 - 10
    // becomes -2). Sines and cosines are scaled by 4096. In the dispatch case the first operand is
    // the opcode to run: 33 adds 5 to r1, and 1 dispatches once more to 32, a mov.
    RunCases({
        {"add_sub_wrap",
         "mov r0, 0x7FFFFFFF\nadd r0, 1\nmov r1, 0x80000000\nsub r1, 1\n",
         {{0, INT_MIN}, {1, INT_MAX}},
         {}},
        {"mul_low_bits", "mov r0, 0x10001\nmul r0, 0x10001\nmov r1, -3\nmul r1, 7\n", {{0, 0x20001}, {1, -21}}, {}},
        {"div_mod_signs",
         "mov r0, -7\ndiv r0, 2\nmov r1, -7\nmod r1, 2\nmov r2, 7\nmod r2, -2\n",
         {{0, -3}, {1, -1}, {2, 1}},
         {}},
        // The defined results of the cases without a quotient.
        {"div_mod_edges",
         "mov r0, 5\ndiv r0, 0\nmov r1, 5\nmod r1, 0\nmov r2, 0x80000000\ndiv r2, -1\n"
         "mov r3, 0x80000000\nmod r3, -1\nmov r4, 9\naddmod r4, 1, 0\n",
         {{0, 0}, {1, 0}, {2, INT_MIN}, {3, 0}, {4, 0}},
         {}},
        // A second value operand naming the destination sees the first step's result.
        {"sum_rereads_destination", "mov r3, 99\nsum r3, 5, r3\n", {{3, 10}}, {}},
        {"clamp_rereads_destination",
         "mov r1, -4\nclamp r1, 0, r1\nmov r2, 7\nclamp r2, 0, r2\n",
         {{1, 0}, {2, 7}},
         {}},
        {"addmin_submax",
         "mov r0, 5\naddmin r0, 10, 12\nmov r1, 5\nsubmax r1, 10, -2\nmov r2, 5\n"
         "addmin r2, -10, 0\n",
         {{0, 12}, {1, -2}, {2, -5}},
         {}},
        {"addmod_signed", "mov r0, -8\naddmod r0, 1, 3\nmov r1, 4\naddmod r1, 4, 5\n", {{0, -1}, {1, 3}}, {}},
        {"bitwise",
         "mov r0, 12\nor r0, 3\nmov r1, 12\nand r1, 10\nmov r2, 12\nxor r2, 10\n"
         "mov r3, 77\nnot r3, 5\n",
         {{0, 15}, {1, 8}, {2, 6}, {3, -6}},
         {}},
        {"shifts",
         "mov r0, 1\nshl r0, 33\nmov r1, -8\nsar r1, 1\nmov r2, 0x40000000\nshl r2, 1\n"
         "mov r3, -1\nsar r3, 31\n",
         {{0, 2}, {1, -4}, {2, INT_MIN}, {3, -1}},
         {}},
        {"trig",
         "sin 90, r0\nsin 30, r1\ncos 60, r2\ncos 1, r3\ncos 180, r4\nsin -90, r5\nsin 0, r6\n",
         {{0, 4096}, {1, 2048}, {2, 2047}, {3, 4095}, {4, -4096}, {5, -4096}, {6, 0}},
         {}},
        {"dispatch", "mov r1, 1\ndispatch 33, r1, 5\ndispatch 1, 32, r2, 8\n", {{1, 6}, {2, 8}}, {}},
    });
}

TEST(ScriptOps, JumpsAndCalls)
{
    // Registers start at 0, and r9 stays 0 unless a wrong path was taken. switch counts its
    // targets from 0, so 2 picks c, while -1 and 4 fall through. In call_keeps_args the return
    // address lies above the 5, so f lifts it into r7, takes the argument and puts it back for
    // ret.
    RunCases({
        // loop falls through once the counter drops below 1, also from 0.
        {"loop_counts",
         "mov r0, 3\nmov r1, 0\ntop:\nadd r1, 1\nloop r0, top\nmov r2, 1\nloop r2, bad\n"
         "mov r3, 0\nloop r3, bad\njmp end\nbad:\nmov r9, 1\nend:\n",
         {{0, 0}, {1, 3}, {2, 0}, {3, -1}, {9, 0}},
         {}},
        {"signed_compares",
         "mov r0, -1\njlt r0, 0, a\nmov r9, 1\na:\njgt r0, 0, bad\njle r0, -1, b\nmov r9, 2\n"
         "b:\njge r0, 0, bad\njeq r0, 0xFFFFFFFF, c\nmov r9, 3\nc:\njne r0, -1, bad\n"
         "mov r8, 1\njmp end\nbad:\nmov r9, 4\nend:\n",
         {{8, 1}, {9, 0}},
         {}},
        {"switch_targets",
         "mov r0, 2\nswitch r0, a, b, c, d\nmov r9, 1\na:\nb:\nmov r9, 2\nc:\nmov r1, 7\n"
         "mov r0, -1\nswitch r0, a, b, c, d\nmov r2, 5\nmov r0, 4\nswitch r0, a, b, c, d\n"
         "mov r3, 6\njmp end\nd:\nmov r9, 3\nend:\n",
         {{1, 7}, {2, 5}, {3, 6}, {9, 0}},
         {}},
        {"call_ret", "call f\ncall f\nmov r1, 1\njmp end\nf:\nadd r0, 10\nret\nend:\n", {{0, 20}, {1, 1}}, {}},
        // Arguments and return addresses share the stack.
        {"call_keeps_args", "push1 5\ncall f\njmp end\nf:\npop r7\npop r0\npush1 r7\nret\nend:\n", {{0, 5}}, {}},
    });
}

TEST(ScriptOps, RandDrawsFromTheProgramGenerator)
{
    G2D_SeedRandom(12345);
    const int a = G2D_Random();
    const int b = G2D_Random();
    // The two draws above moved the generator on; the same seed makes the program repeat them, as
    // long as loading and starting the machine draw nothing.
    G2D_SeedRandom(12345);
    auto vm = Start("ops_rand.bin", "rand r0\nrand r1\n");
    ASSERT_EQ(RunToEnd(vm.get()), 1);
    EXPECT_EQ(vm->GetTaskReg(0, 0), static_cast<uint32_t>(a));
    EXPECT_EQ(vm->GetTaskReg(0, 1), static_cast<uint32_t>(b));
}
