// The script machine's instruction set, one list that every other table follows: the
// machine's handler table, the bodies the scheduler runs in line, the decoder, and the
// assembler and disassembler (tools/lib/script_asm).
//
// Each entry is (number, ID, Name, "mnemonic", "operand kinds"): OPC_<ID> is the opcode,
// CSCRIPT::Op<Name> its handler. Operand kinds, one letter per 5-byte operand: v value,
// r register number, t code target, s string offset, n number, p push operand, q push16
// operand, d dispatch (the opcode number, then that opcode's operands).
//
// SCRIPT_OPCODES(PC, TASK, TABLE) calls one of its three arguments per entry, by how the
// scheduler runs the instruction: PC in line over the loop's own program counter, TASK in line
// over the task's (rare ones that call out), TABLE through the handler table (those that may
// pause, wait or free their own task). The list is in opcode order.
#pragma once
#include <cstdint>

#define SCRIPT_OPCODES(PC, TASK, TABLE) \
    TABLE(1, DISPATCH, Dispatch, "dispatch", "d") \
    PC(2, PUSH16, Push16, "push16", "q") \
    PC(3, PUSH1, Push1, "push1", "p") \
    PC(4, PUSH2, Push2, "push2", "pp") \
    PC(5, PUSH3, Push3, "push3", "ppp") \
    PC(6, PUSH4, Push4, "push4", "pppp") \
    PC(7, POP, Pop, "pop", "r") \
    TASK(9, TRACE, Trace, "trace", "s") \
    TASK(10, TRACEREG, TraceReg, "tracereg", "n") \
    PC(11, NOP, Nop, "nop", "n") \
    TASK(12, TRACEREGLINES, TraceRegLines, "tracereglines", "n") \
    TABLE(13, RET, Return, "ret", "") \
    TABLE(14, WAIT, Wait, "wait", "v") \
    TABLE(15, WAITSKIP, WaitSkip, "waitskip", "v") \
    PC(16, LOOP, Loop, "loop", "rt") \
    PC(17, JMP, Jump, "jmp", "t") \
    PC(18, JEQ, JumpEq, "jeq", "rvt") \
    PC(19, JNE, JumpNe, "jne", "rvt") \
    PC(20, JLT, JumpLt, "jlt", "rvt") \
    PC(21, JLE, JumpLe, "jle", "rvt") \
    PC(22, JGT, JumpGt, "jgt", "rvt") \
    PC(23, JGE, JumpGe, "jge", "rvt") \
    PC(24, SWITCH, Switch, "switch", "rtttt") \
    PC(25, CALL, Call, "call", "t") \
    TASK(27, TASKLOAD, TaskLoad, "taskload", "vsv") \
    TASK(28, TASKCREATE, TaskCreate, "taskcreate", "vt") \
    TABLE(29, TASKKILL, TaskKill, "taskkill", "v") \
    TABLE(30, TASKCALL, TaskCall, "taskcall", "sv") \
    PC(32, MOV, Mov, "mov", "rv") \
    PC(33, ADD, Add, "add", "rv") \
    PC(34, SUB, Sub, "sub", "rv") \
    PC(35, MUL, Mul, "mul", "rv") \
    PC(36, DIV, Div, "div", "rv") \
    PC(37, MOD, Mod, "mod", "rv") \
    PC(38, SUM, Sum, "sum", "rvv") \
    PC(39, ADDMIN, AddMin, "addmin", "rvv") \
    PC(40, SUBMAX, SubMax, "submax", "rvv") \
    PC(41, ADDMOD, AddMod, "addmod", "rvv") \
    PC(42, CLAMP, Clamp, "clamp", "rvv") \
    PC(48, OR, Or, "or", "rv") \
    PC(49, AND, And, "and", "rv") \
    PC(50, XOR, Xor, "xor", "rv") \
    PC(51, NOT, Not, "not", "rv") \
    PC(52, SHL, Shl, "shl", "rv") \
    PC(53, SAR, Sar, "sar", "rv") \
    TASK(58, RAND, Rand, "rand", "r") \
    TASK(59, SIN, Sin, "sin", "vr") \
    TASK(60, COS, Cos, "cos", "vr")

// Every entry through one macro, whatever the way it runs.
#define SCRIPT_OPCODE_ALL(X) SCRIPT_OPCODES(X, X, X)

#define SCRIPT_OPCODE_ENUM(n, id, name, mnemonic, kinds) OPC_##id = n,
enum SCRIPT_OPCODE : uint8_t { SCRIPT_OPCODE_ALL(SCRIPT_OPCODE_ENUM) };
#undef SCRIPT_OPCODE_ENUM

struct SCRIPT_OPCODE_INFO {
    uint8_t opcode;
    const char* name;
    const char* operands;  // operand kinds, one letter per operand
};

#define SCRIPT_OPCODE_INFO_ROW(n, id, name, mnemonic, kinds) {n, mnemonic, kinds},
inline constexpr SCRIPT_OPCODE_INFO kScriptOpcodes[] = {SCRIPT_OPCODE_ALL(SCRIPT_OPCODE_INFO_ROW)};
#undef SCRIPT_OPCODE_INFO_ROW

// Engine commands take the numbers from here up (script/command.h).
enum : int { SCRIPT_COMMAND_FIRST = 63 };

// The list by opcode number: whether the number is a core instruction, and its operand count.
struct SCRIPT_OPCODE_LOOKUP {
    bool core[256];
    uint8_t operands[256];
};
constexpr SCRIPT_OPCODE_LOOKUP Script_MakeOpcodeLookup()
{
    SCRIPT_OPCODE_LOOKUP l = {};
    for (const SCRIPT_OPCODE_INFO& o : kScriptOpcodes) {
        uint8_t k = 0;
        while (o.operands[k]) ++k;
        l.core[o.opcode] = true;
        l.operands[o.opcode] = k;
    }
    return l;
}
inline constexpr SCRIPT_OPCODE_LOOKUP kScriptOpcodeLookup = Script_MakeOpcodeLookup();

constexpr bool Script_OpcodesInOrder()
{
    int last = 0;
    for (const SCRIPT_OPCODE_INFO& o : kScriptOpcodes) {
        if (o.opcode <= last) return false;
        last = o.opcode;
    }
    return true;
}
static_assert(Script_OpcodesInOrder(), "the opcode list is in opcode order");
static_assert(static_cast<int>(OPC_COS) < SCRIPT_COMMAND_FIRST, "core opcodes lie below the engine commands");
