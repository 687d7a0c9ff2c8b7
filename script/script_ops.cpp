// The core instructions and the scheduler. The instructions that cannot pause, wait or free
// their own task are expanded in line in the scheduler's dispatch loop; all others, and every
// engine command, go through the handler table. The scheduler normally runs the decoded loop
// (RunTaskFast), which takes the common arithmetic and jump instructions from a decoded form
// of the code and hands everything else to the plain loop's bodies; the plain loop over the
// bytecode (RunTaskPlain) is the reference it is tested against.
//
// Every handler first checks that all its operands lie inside the code, so an operand is never
// read past the code length. Register numbers, stack depth, jump targets and string offsets are
// checked before use. Arithmetic is done on uint32_t, so it wraps; division and remainder by 0
// give 0, INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0.
#include "script/script.h"

#include "core/util/debug.h"
#include "graphics/random.h"
#include "platform/util/bytes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr auto ReadU32 = Bytes_GetU32;

// A register-number operand.
inline bool Reg(const uint8_t* op, uint32_t* index)
{
    *index = ReadU32(op + 1);
    return *index < SCRIPT_REG_COUNT;
}

// A value operand: a register's content for type 2, else the value itself.
inline bool Value(const CSCRIPT_TASK* t, const uint8_t* op, uint32_t* value)
{
    const uint32_t v = ReadU32(op + 1);
    if (op[0] != OPND_REG) {
        *value = v;
        return true;
    }
    if (v >= SCRIPT_REG_COUNT) return false;
    *value = t->regs[v];
    return true;
}

inline int32_t S(uint32_t v) { return static_cast<int32_t>(v); }

inline uint32_t Div(uint32_t a, uint32_t b)
{
    if (b == 0) return 0;
    if (a == 0x80000000u && b == 0xFFFFFFFFu) return a;
    return static_cast<uint32_t>(S(a) / S(b));
}

inline uint32_t Mod(uint32_t a, uint32_t b)
{
    if (b == 0 || b == 0xFFFFFFFFu) return 0;
    return static_cast<uint32_t>(S(a) % S(b));
}

const char kOperandPastCode[] = "operand past the code";
const char kBadRegister[] = "bad register number";
const char kBadTarget[] = "jump target outside the code";

#if defined(__GNUC__)
#define SCRIPT_HOT inline __attribute__((always_inline))
#else
#define SCRIPT_HOT inline
#endif

// Where an instruction reads: the task's code, its end and the next byte to read. The
// scheduler keeps one of these in registers while a task runs, so the program counter is not
// written back to the task after every instruction.
struct EXEC {
    const uint8_t* code;
    const uint8_t* end;  // code + code length
    const uint8_t* ip;   // the next byte to read
    uint64_t budget;     // backward jumps left before the run is stopped

    uint32_t Pc() const { return static_cast<uint32_t>(ip - code); }
    uint32_t Length() const { return static_cast<uint32_t>(end - code); }
    bool Fits(uint32_t bytes) const { return static_cast<size_t>(end - ip) >= bytes; }
};

const char kOutOfSteps[] = "step budget used up";

// A backward jump takes one step of the budget, so that no run can go on without end.
SCRIPT_HOT bool Backward(EXEC& e, uint32_t target)
{
    if (target >= e.Pc()) return true;
    if (e.budget == 0) return false;
    --e.budget;
    return true;
}

SCRIPT_HOT int Fail(CSCRIPT* s, CSCRIPT_TASK* t, const EXEC& e, const char* what)
{
    t->pc = static_cast<int32_t>(e.Pc());
    return s->Fault(t, what);
}

// A taken jump: the target must lie inside the code, and a backward one takes a step.
SCRIPT_HOT int GoTo(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e, uint32_t target)
{
    if (target > e.Length()) return Fail(s, t, e, kBadTarget);
    if (!Backward(e, target)) return Fail(s, t, e, kOutOfSteps);
    e.ip = e.code + target;
    return SCRIPT_OK;
}

// Runs one instruction body over the task's own program counter (the entry through the table).
template <int (*Body)(CSCRIPT*, CSCRIPT_TASK*, EXEC&)>
int Through(CSCRIPT* s, CSCRIPT_TASK* t)
{
    const uint32_t pc = static_cast<uint32_t>(t->pc);
    if (pc > t->codeLength) return s->Fault(t, kOperandPastCode);
    // A core instruction reached through the table: the table call took its step already.
    EXEC e = {t->code, t->code + t->codeLength, t->code + pc, ~0ull};
    const int r = Body(s, t, e);
    t->pc = static_cast<int32_t>(e.Pc());
    return r;
}

}  // namespace

#define SCRIPT_OPERANDS(n) \
    if (!e.Fits((n)*SCRIPT_OPERAND_SIZE)) return Fail(s, t, e, kOperandPastCode); \
    const uint8_t* op = e.ip

// Two-operand register instructions: r := f(r, v).
#define SCRIPT_BINARY(name, expr) \
    namespace { \
    SCRIPT_HOT int Do##name(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e) \
    { \
        SCRIPT_OPERANDS(2); \
        uint32_t r, v; \
        if (!Reg(op, &r) || !Value(t, op + 5, &v)) return Fail(s, t, e, kBadRegister); \
        const uint32_t a = t->regs[r]; \
        (void)a; \
        t->regs[r] = (expr); \
        e.ip += 2 * SCRIPT_OPERAND_SIZE; \
        return SCRIPT_OK; \
    } \
    } \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t) { return Through<Do##name>(s, t); }

// Three-operand register instructions: r := f(r, v), then r := g(r, w); w is read after the
// first step, so a w that names r sees its new value.
#define SCRIPT_TERNARY(name, first, second) \
    namespace { \
    SCRIPT_HOT int Do##name(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e) \
    { \
        SCRIPT_OPERANDS(3); \
        uint32_t r, v, w; \
        if (!Reg(op, &r) || !Value(t, op + 5, &v)) return Fail(s, t, e, kBadRegister); \
        uint32_t a = t->regs[r]; \
        t->regs[r] = (first); \
        if (!Value(t, op + 10, &w)) return Fail(s, t, e, kBadRegister); \
        a = t->regs[r]; \
        t->regs[r] = (second); \
        e.ip += 3 * SCRIPT_OPERAND_SIZE; \
        return SCRIPT_OK; \
    } \
    } \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t) { return Through<Do##name>(s, t); }

// Conditional jumps: if cond(r, v) then pc := t.
#define SCRIPT_JUMP(name, cond) \
    namespace { \
    SCRIPT_HOT int Do##name(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e) \
    { \
        SCRIPT_OPERANDS(3); \
        uint32_t r, v; \
        if (!Reg(op, &r) || !Value(t, op + 5, &v)) return Fail(s, t, e, kBadRegister); \
        const int32_t a = S(t->regs[r]); \
        const int32_t b = S(v); \
        if (cond) return GoTo(s, t, e, ReadU32(op + 11)); \
        e.ip += 3 * SCRIPT_OPERAND_SIZE; \
        return SCRIPT_OK; \
    } \
    } \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t) { return Through<Do##name>(s, t); }

// Other instructions that the scheduler runs in line.
#define SCRIPT_BODY(name) \
    static SCRIPT_HOT int Do##name(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e); \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t) { return Through<Do##name>(s, t); } \
    static SCRIPT_HOT int Do##name(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e)

SCRIPT_BINARY(OpMov, v)
SCRIPT_BINARY(OpAdd, a + v)
SCRIPT_BINARY(OpSub, a - v)
SCRIPT_BINARY(OpMul, a* v)
SCRIPT_BINARY(OpDiv, Div(a, v))
SCRIPT_BINARY(OpMod, Mod(a, v))
SCRIPT_BINARY(OpOr, a | v)
SCRIPT_BINARY(OpAnd, a& v)
SCRIPT_BINARY(OpXor, a ^ v)
SCRIPT_BINARY(OpNot, ~v)
SCRIPT_BINARY(OpShl, a << (v & 31))
SCRIPT_BINARY(OpSar, static_cast<uint32_t>(S(a) >> (v & 31)))

SCRIPT_TERNARY(OpSum, v, a + w)
SCRIPT_TERNARY(OpAddMin, a + v, S(a) < S(w) ? a : w)
SCRIPT_TERNARY(OpSubMax, a - v, S(a) > S(w) ? a : w)
SCRIPT_TERNARY(OpAddMod, a + v, Mod(a, w))
SCRIPT_TERNARY(OpClamp, S(a) > S(v) ? a : v, S(a) < S(w) ? a : w)

SCRIPT_JUMP(OpJumpEq, a == b)
SCRIPT_JUMP(OpJumpNe, a != b)
SCRIPT_JUMP(OpJumpLt, a < b)
SCRIPT_JUMP(OpJumpLe, a <= b)
SCRIPT_JUMP(OpJumpGt, a > b)
SCRIPT_JUMP(OpJumpGe, a >= b)

namespace {

// A register operand's number and the task-relative helpers for the table-only instructions.
inline const uint8_t* OperandsAtPc(const CSCRIPT_TASK* t, uint32_t n)
{
    const uint32_t pc = static_cast<uint32_t>(t->pc);
    if (pc > t->codeLength || t->codeLength - pc < n * SCRIPT_OPERAND_SIZE) return nullptr;
    return t->code + pc;
}

inline void Skip(CSCRIPT_TASK* t, uint32_t n)
{
    t->pc = static_cast<int32_t>(static_cast<uint32_t>(t->pc) + n * SCRIPT_OPERAND_SIZE);
}

}  // namespace

#define SCRIPT_OPERANDS_AT_PC(n) \
    const uint8_t* op = OperandsAtPc(t, (n)); \
    if (!op) return s->Fault(t, kOperandPastCode)

int CSCRIPT::OpDispatch(CSCRIPT* s, CSCRIPT_TASK* t)
{
    // A chain of dispatches is followed in a loop, so no script can deepen the native stack.
    for (;;) {
        SCRIPT_OPERANDS_AT_PC(1);
        const uint32_t n = ReadU32(op + 1);
        Skip(t, 1);
        if (n >= SCRIPT_OPCODE_MAX) return s->Fault(t, "dispatch number outside the table");
        const SCRIPT_HANDLER h = s->m_handlers[n];
        if (h != OpDispatch) return h(s, t);
    }
}

SCRIPT_BODY(OpPush16)
{
    SCRIPT_OPERANDS(1);
    e.ip += SCRIPT_OPERAND_SIZE;
    if (op[0] != OPND_IMM16) return Fail(s, t, e, "push16: operand type is not 16");
    if (t->sp < 0 || t->sp >= SCRIPT_STACK_MAX) return Fail(s, t, e, "stack overflow");
    t->stack[t->sp++] = ReadU32(op + 1);
    return SCRIPT_OK;
}

namespace {

// push1 to push4: each operand in order; a bad type stops at that operand.
SCRIPT_HOT int PushN(CSCRIPT* s, CSCRIPT_TASK* t, EXEC& e, uint32_t n)
{
    if (!e.Fits(n * SCRIPT_OPERAND_SIZE)) return Fail(s, t, e, kOperandPastCode);
    const uint8_t* op = e.ip;
    for (uint32_t i = 0; i < n; ++i, op += SCRIPT_OPERAND_SIZE) {
        e.ip += SCRIPT_OPERAND_SIZE;
        uint32_t v = ReadU32(op + 1);
        if (op[0] == OPND_REG) {
            if (v >= SCRIPT_REG_COUNT) return Fail(s, t, e, kBadRegister);
            v = t->regs[v];
        } else if (op[0] != OPND_IMM && op[0] != OPND_IMM4) {
            return Fail(s, t, e, "push: bad operand type");
        }
        if (t->sp < 0 || t->sp >= SCRIPT_STACK_MAX) return Fail(s, t, e, "stack overflow");
        t->stack[t->sp++] = v;
    }
    return SCRIPT_OK;
}

}  // namespace

SCRIPT_BODY(OpPush1) { return PushN(s, t, e, 1); }
SCRIPT_BODY(OpPush2) { return PushN(s, t, e, 2); }
SCRIPT_BODY(OpPush3) { return PushN(s, t, e, 3); }
SCRIPT_BODY(OpPush4) { return PushN(s, t, e, 4); }

SCRIPT_BODY(OpPop)
{
    SCRIPT_OPERANDS(1);
    uint32_t r;
    if (!Reg(op, &r)) return Fail(s, t, e, kBadRegister);
    if (t->sp <= 0 || t->sp > SCRIPT_STACK_MAX) return Fail(s, t, e, "pop on an empty stack");
    t->regs[r] = t->stack[--t->sp];
    e.ip += SCRIPT_OPERAND_SIZE;
    return SCRIPT_OK;
}

SCRIPT_BODY(OpNop)
{
    SCRIPT_OPERANDS(1);
    (void)op;
    e.ip += SCRIPT_OPERAND_SIZE;
    return SCRIPT_OK;
}

SCRIPT_BODY(OpLoop)
{
    SCRIPT_OPERANDS(2);
    uint32_t r;
    if (!Reg(op, &r)) return Fail(s, t, e, kBadRegister);
    const uint32_t left = t->regs[r] - 1;
    t->regs[r] = left;
    if (S(left) >= 1) return GoTo(s, t, e, ReadU32(op + 6));
    e.ip += 2 * SCRIPT_OPERAND_SIZE;
    return SCRIPT_OK;
}

SCRIPT_BODY(OpJump)
{
    SCRIPT_OPERANDS(1);
    return GoTo(s, t, e, ReadU32(op + 1));
}

SCRIPT_BODY(OpSwitch)
{
    SCRIPT_OPERANDS(5);
    uint32_t r;
    if (!Reg(op, &r)) return Fail(s, t, e, kBadRegister);
    const uint32_t i = t->regs[r];
    if (i < 4) return GoTo(s, t, e, ReadU32(op + 5 * (i + 1) + 1));
    e.ip += 5 * SCRIPT_OPERAND_SIZE;
    return SCRIPT_OK;
}

SCRIPT_BODY(OpCall)
{
    SCRIPT_OPERANDS(1);
    const uint32_t target = ReadU32(op + 1);
    if (target > e.Length()) return Fail(s, t, e, kBadTarget);
    if (t->sp < 0 || t->sp >= SCRIPT_STACK_MAX) return Fail(s, t, e, "stack overflow");
    if (!Backward(e, target)) return Fail(s, t, e, kOutOfSteps);
    t->stack[t->sp++] = e.Pc() + SCRIPT_OPERAND_SIZE;
    e.ip = e.code + target;
    return SCRIPT_OK;
}

int CSCRIPT::OpTrace(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    Skip(t, 1);
    const char* text = s->GetString(t, ReadU32(op + 1));
    if (s->m_fault) return SCRIPT_STOP;
    // The text is formatted and dropped, as the trace of a shipped script is not seen.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "trace: [%s].\n", text);
    return SCRIPT_OK;
}

namespace {

void FormatRegs(char* out, size_t size, const uint32_t* r, bool decimal, bool lines)
{
    int v[16];
    for (int i = 0; i < 16; ++i) v[i] = static_cast<int>(r[i]);
    if (lines && decimal) {
        std::snprintf(out, size,
                      "r0=%d, r1=%d, r2=%d, r3=%d, r4=%d\nr5=%d, r6=%d, r7=%d, r8=%d, r9=%d\n"
                      "r10=%d, r11=%d, r12=%d, r13=%d, r14=%d\nr15=%d",
                      v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14],
                      v[15]);
    } else if (lines) {
        std::snprintf(out, size,
                      "r0=0x%08X, r1=0x%08X, r2=0x%08X, r3=0x%08X, r4=0x%08X\n"
                      "r5=0x%08X, r6=0x%08X, r7=0x%08X, r8=0x%08X, r9=0x%08X\n"
                      "r10=0x%08X, r11=0x%08X, r12=0x%08X, r13=0x%08X, r14=0x%08X\nr15=0x%08X",
                      r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14],
                      r[15]);
    } else if (decimal) {
        std::snprintf(out, size,
                      "tracereg: [r0=%d, r1=%d, r2=%d, r3=%d, r4=%d, r5=%d, r6=%d, r7=%d, r8=%d, "
                      "r9=%d, r10=%d, r11=%d, r12=%d, r13=%d, r14=%d, r15=%d].\n",
                      v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14],
                      v[15]);
    } else {
        std::snprintf(out, size,
                      "tracereg: [r0=0x%08X, r1=0x%08X, r2=0x%08X, r3=0x%08X, r4=0x%08X, "
                      "r5=0x%08X, r6=0x%08X, r7=0x%08X, r8=0x%08X, r9=0x%08X, r10=0x%08X, "
                      "r11=0x%08X, r12=0x%08X, r13=0x%08X, r14=0x%08X, r15=0x%08X].\n",
                      r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14],
                      r[15]);
    }
}

}  // namespace

int CSCRIPT::OpTraceReg(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    char buffer[1024];
    FormatRegs(buffer, sizeof(buffer), t->regs, ReadU32(op + 1) == 10, false);
    Skip(t, 1);
    return SCRIPT_OK;
}

int CSCRIPT::OpTraceRegLines(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    char buffer[1024];
    FormatRegs(buffer, sizeof(buffer), t->regs, ReadU32(op + 1) == 10, true);
    Skip(t, 1);
    return SCRIPT_OK;
}

int CSCRIPT::EndTask(CSCRIPT_TASK* t)
{
    const int slot = SlotOf(t);
    if (t->tid != TID_NONE) {
        ReleaseTask(slot);
        return SCRIPT_YIELD;
    }
    const int parent = t->parentSlot;
    const bool wasMain = m_save.mainSlot == slot;
    ReleaseTask(slot);
    if (parent < 0 || parent >= SCRIPT_TASK_MAX) {
        if (wasMain) m_save.mainSlot = -1;
        return SCRIPT_STOP;
    }
    if (wasMain) m_save.mainSlot = parent;
    m_tasks[parent].flags &= static_cast<uint16_t>(~TASK_WAIT_CHILD);
    m_rescan = 1;
    return SCRIPT_YIELD;
}

int CSCRIPT::OpReturn(CSCRIPT* s, CSCRIPT_TASK* t)
{
    if (t->sp <= 0) return s->EndTask(t);
    if (t->sp > SCRIPT_STACK_MAX) return s->Fault(t, "bad stack depth");
    const uint32_t target = t->stack[--t->sp];
    if (target > t->codeLength) return s->Fault(t, "return address outside the code");
    t->pc = static_cast<int32_t>(target);
    return SCRIPT_OK;
}

int CSCRIPT::OpWait(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    uint32_t v;
    if (!Value(t, op, &v)) return s->Fault(t, kBadRegister);
    t->wait = static_cast<float>(S(v));
    Skip(t, 1);
    return SCRIPT_YIELD;
}

int CSCRIPT::OpWaitSkip(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    uint32_t v;
    if (!Value(t, op, &v)) return s->Fault(t, kBadRegister);
    t->wait = static_cast<float>(S(v));
    if (s->m_skip) t->wait = 0.0f;
    Skip(t, 1);
    return SCRIPT_YIELD;
}

int CSCRIPT::OpTaskLoad(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(3);
    uint32_t tid, index;
    if (!Value(t, op, &tid) || !Value(t, op + 10, &index)) return s->Fault(t, kBadRegister);
    Skip(t, 3);
    const char* name = s->GetString(t, ReadU32(op + 6));
    if (s->m_fault) return SCRIPT_STOP;
    const int caller = s->SlotOf(t);
    const int slot = s->FirstFreeSlot();
    const char* shown = name[0] ? name : "script.dat";
    if (slot < 0 || s->Load(slot, name, S(index), 0)) {
        Debug_Printf("[error] script: %02d: load [%s, %d] (parent = %d).\n", slot, shown, S(index), caller);
        return SCRIPT_STOP;
    }
    Debug_Printf("    script: %02d: load [%s, %d] (parent = %d).\n", slot, shown, S(index), caller);
    CSCRIPT_TASK* n = &s->m_tasks[slot];
    std::memcpy(n->regs, t->regs, sizeof(n->regs));
    n->tid = static_cast<uint16_t>(tid);
    n->parentSlot = static_cast<int16_t>(caller);
    n->parentTid = t->tid;
    return SCRIPT_OK;
}

int CSCRIPT::OpTaskCreate(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(2);
    uint32_t tid;
    if (!Value(t, op, &tid)) return s->Fault(t, kBadRegister);
    const uint32_t target = ReadU32(op + 6);
    Skip(t, 2);
    const int caller = s->SlotOf(t);
    const int slot = s->FirstFreeSlot();
    if (slot < 0) {
        Debug_Printf("[error] script: %02d: taskcreate: failed (TID = %03u).\n", caller, tid & 0xFFFF);
        return SCRIPT_STOP;
    }
    if (target > t->codeLength) return s->Fault(t, kBadTarget);
    uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(t->size) + 64]();
    if (!block) {
        Debug_Printf("[error] script: %02d: taskcreate: failed (TID = %03u).\n", caller, tid & 0xFFFF);
        return SCRIPT_STOP;
    }
    CSCRIPT_TASK* n = &s->m_tasks[slot];
    std::memset(n, 0, sizeof(*n));
    n->block = block;
    n->code = block + ((64 - (reinterpret_cast<uintptr_t>(block) & 63)) & 63);
    std::memcpy(n->code, t->code, t->size);
    n->flags = t->flags;
    n->wait = t->wait;
    n->size = t->size;
    n->codeLength = t->codeLength;
    std::memcpy(n->regs, t->regs, sizeof(n->regs));
    n->pc = static_cast<int32_t>(target);
    n->sp = 0;
    n->tid = static_cast<uint16_t>(tid);
    n->parentSlot = -1;
    n->parentTid = TID_NONE;
    s->m_save.names[slot] = s->m_save.names[caller];
    return SCRIPT_OK;
}

int CSCRIPT::OpTaskKill(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    uint32_t v;
    if (!Value(t, op, &v)) return s->Fault(t, kBadRegister);
    Skip(t, 1);
    const uint16_t tid = static_cast<uint16_t>(v);
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        const CSCRIPT_TASK& k = s->m_tasks[i];
        if (k.block && (k.tid == tid || k.parentTid == tid)) s->ReleaseTask(i);
    }
    return SCRIPT_OK;
}

int CSCRIPT::OpTaskCall(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(2);
    uint32_t index;
    if (!Value(t, op + 5, &index)) return s->Fault(t, kBadRegister);
    Skip(t, 2);
    const char* name = s->GetString(t, ReadU32(op + 1));
    if (s->m_fault) return SCRIPT_STOP;
    const int caller = s->SlotOf(t);
    const int slot = s->FirstFreeSlot();
    if (slot < 0) {
        Debug_Printf("[error] script: %02d: task overflow.\n", caller);
        return SCRIPT_STOP;
    }
    const bool wasMain = s->m_save.mainSlot == caller;
    const char* shown = name[0] ? name : "script.dat";
    if (s->Load(slot, name, S(index), 0)) {
        Debug_Printf("[error] script: %02d: load [%s, %d] (parent = %d).\n", slot, shown, S(index), caller);
        return SCRIPT_STOP;
    }
    t->flags |= TASK_WAIT_CHILD;
    if (wasMain) s->m_save.mainSlot = slot;
    CSCRIPT_TASK* n = &s->m_tasks[slot];
    n->parentSlot = static_cast<int16_t>(caller);
    n->parentTid = t->tid;
    Debug_Printf("    script: %02d: load [%s, %d] (parent = %d).\n", slot, shown, S(index), caller);
    return SCRIPT_OK;
}

int CSCRIPT::OpRand(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS_AT_PC(1);
    uint32_t r;
    if (!Reg(op, &r)) return s->Fault(t, kBadRegister);
    t->regs[r] = static_cast<uint32_t>(G2D_Random());
    Skip(t, 1);
    return SCRIPT_OK;
}

namespace {

// v degrees -> 4096 x sin or cos, in single precision, truncated toward zero.
inline int TrigOp(CSCRIPT* s, CSCRIPT_TASK* t, bool cosine)
{
    const uint8_t* op = OperandsAtPc(t, 2);
    if (!op) return s->Fault(t, kOperandPastCode);
    uint32_t v, r;
    if (!Value(t, op, &v) || !Reg(op + 5, &r)) return s->Fault(t, kBadRegister);
    const float radians = static_cast<float>(S(v)) * 0.017453292f;
    const float f = (cosine ? std::cos(radians) : std::sin(radians)) * 4096.0f;
    t->regs[r] = static_cast<uint32_t>(static_cast<int32_t>(f));
    Skip(t, 2);
    return SCRIPT_OK;
}

}  // namespace

int CSCRIPT::OpSin(CSCRIPT* s, CSCRIPT_TASK* t) { return TrigOp(s, t, false); }
int CSCRIPT::OpCos(CSCRIPT* s, CSCRIPT_TASK* t) { return TrigOp(s, t, true); }

int CSCRIPT::OpInvalid(CSCRIPT* s, CSCRIPT_TASK* t)
{
    const uint32_t pc = static_cast<uint32_t>(t->pc);
    const unsigned opcode = (pc >= 1 && pc <= t->codeLength) ? t->code[pc - 1] : 0;
    Debug_Printf("[error] script: %02d: no instruction %u (pc = %d).\n", s->SlotOf(t), opcode, t->pc);
    return SCRIPT_STOP;
}

// The instructions run in line, in opcode order (script/opcodes.h): X runs a body over the hot
// loop's program counter, Y one that works on the task's own (those are rare and call out).
// Each gets (number, ID, Name, mnemonic, operand kinds).
#define SCRIPT_NOT_INLINE(n, id, name, mnemonic, kinds)
#define SCRIPT_INLINE_OPS(X, Y) SCRIPT_OPCODES(X, Y, SCRIPT_NOT_INLINE)

void CSCRIPT::FillInlineTable(uint8_t* table)
{
    uint8_t place = 0;
#define SCRIPT_PLACE(n, id, name, mnemonic, kinds) table[n] = ++place;
    SCRIPT_INLINE_OPS(SCRIPT_PLACE, SCRIPT_PLACE)
#undef SCRIPT_PLACE
}

#if defined(__GNUC__) && !defined(__clang__)
// Keep one dispatch jump per instruction instead of letting them be merged into one.
__attribute__((optimize("no-crossjumping")))
#endif
int CSCRIPT::RunTaskPlain(CSCRIPT_TASK* t, float frames)
{
    for (;;) {
        if (t->flags & (TASK_WAIT_CHILD | TASK_PAUSED)) return SCRIPT_OK;
        if (t->wait > 0.0f) {
            t->wait -= frames;
            return SCRIPT_OK;
        }
        // The hot loop keeps the program counter and the step budget in locals; both go back
        // to the task and the machine before any call that may look at them.
        if (static_cast<uint32_t>(t->pc) >= t->codeLength) return SCRIPT_STOP;
        EXEC e = {t->code, t->code + t->codeLength, t->code + t->pc, m_stepBudget};
        int r;
        uint8_t opcode;

#define SCRIPT_FETCH() \
    if (e.ip >= e.end) goto end_of_code; \
    opcode = *e.ip++

#define SCRIPT_SYNC_BODY(name) \
    t->pc = static_cast<int32_t>(e.Pc()); \
    r = name(this, t); \
    e.ip = e.code + static_cast<uint32_t>(t->pc)

#if defined(__GNUC__)
        // Threaded dispatch: every instruction ends with its own fetch and an indirect jump
        // through a table by opcode, rebuilt from m_inline whenever the handler table changed.
#define SCRIPT_LABEL(n, id, name, mnemonic, kinds) &&op_##n,
        static const void* const kPlaces[] = {&&through_table, SCRIPT_INLINE_OPS(SCRIPT_LABEL, SCRIPT_LABEL)};
        if (!m_targetsReady) {
            for (int i = 0; i < SCRIPT_OPCODE_MAX; ++i) m_targets[i] = kPlaces[m_inline[i]];
            m_targetsReady = 1;
        }
        const void* const* targets = m_targets;
#define SCRIPT_NEXT() \
    do { \
        SCRIPT_FETCH(); \
        goto* targets[opcode]; \
    } while (0)
#define SCRIPT_X(n, id, name, mnemonic, kinds) \
    op_##n : r = DoOp##name(this, t, e); \
    if (r != SCRIPT_OK) goto stopped; \
    SCRIPT_NEXT();
#define SCRIPT_Y(n, id, name, mnemonic, kinds) \
    op_##n : SCRIPT_SYNC_BODY(Op##name); \
    if (r != SCRIPT_OK) goto stopped; \
    SCRIPT_NEXT();
        SCRIPT_NEXT();
        SCRIPT_INLINE_OPS(SCRIPT_X, SCRIPT_Y)
#undef SCRIPT_LABEL
#undef SCRIPT_NEXT
#else
#define SCRIPT_X(n, id, name, mnemonic, kinds) \
    case n: \
        r = DoOp##name(this, t, e); \
        break;
#define SCRIPT_Y(n, id, name, mnemonic, kinds) \
    case n: \
        SCRIPT_SYNC_BODY(Op##name); \
        break;
        for (;;) {
            SCRIPT_FETCH();
            if (!m_inline[opcode]) goto through_table;
            switch (opcode) {
                SCRIPT_INLINE_OPS(SCRIPT_X, SCRIPT_Y)
            default: goto through_table;
            }
            if (r != SCRIPT_OK) goto stopped;
        }
#endif
#undef SCRIPT_X
#undef SCRIPT_Y
#undef SCRIPT_FETCH
#undef SCRIPT_SYNC_BODY

    stopped:
        // A fault or a failed task start: the run stops (pc is set on the way here).
        t->pc = static_cast<int32_t>(e.Pc());
        m_stepBudget = e.budget;
        m_fault = 0;
        return SCRIPT_STOP;
    end_of_code:
        t->pc = static_cast<int32_t>(e.Pc());
        m_stepBudget = e.budget;
        return SCRIPT_STOP;

    through_table:
        // Everything else goes through the handler table: the instructions that may pause,
        // wait or free their own task, and the engine commands. Each such call takes a step of
        // the budget too, as a run can also go on without end through them.
        t->pc = static_cast<int32_t>(e.Pc());
        if (e.budget == 0) {
            m_stepBudget = 0;
            Fault(t, kOutOfSteps);
            m_fault = 0;
            return SCRIPT_STOP;
        }
        m_stepBudget = e.budget - 1;
        r = m_handlers[opcode](this, t);
        if (m_fault) {
            m_fault = 0;
            return SCRIPT_STOP;
        }
        if (r == SCRIPT_STOP) return SCRIPT_STOP;
        if (r == SCRIPT_YIELD || !t->block) return SCRIPT_OK;
        // Test the task's flags and wait again before its next instruction.
    }
}

// The decoded loop. Each code offset gets, on the first visit of the scheduler, a decoded entry
// of the instruction that starts there: its kind, its register numbers and values taken out of
// the 5-byte operands and the target; the next instruction follows at a fixed distance. An entry gets a fast
// kind only when every check that the instruction makes on its operands passed while it was
// decoded (operands inside the code, register numbers 0-15, target inside the code), so those
// checks are not made again when it runs. Everything else, and every check that depends on the
// running state (stack depth, the step budget), goes through the same bodies as the plain loop,
// at the same program counter. The program counter stays a byte offset into the code, so the
// task's state at any yield, fault or save is the plain loop's.
struct SCRIPT_DECODED {
    uint8_t kind;         // FAST_KIND; 0 until decoded
    uint8_t a;            // register operand
    uint8_t back;         // bit 0: the target lies before the instruction's operands (a taken jump
                          // takes a step); bit 1: the same for the fused loop's target
    uint8_t la;           // the fused loop's register
    uint32_t v;           // value operand: a register number for the _R kinds, else the value
    SCRIPT_DECODED* to;   // the entry of the jump target
    SCRIPT_DECODED* lto;  // the entry of the fused loop's target
};
static_assert(sizeof(SCRIPT_DECODED) <= 24, "decoded entry is at most 24 bytes");

namespace {

// Codes above this length run in the plain loop only, so that the decoded form (24 bytes per
// code byte, touched only where the code runs) stays within 24 MiB per task.
const uint32_t kDecodeMaxLength = 1u << 20;

#define SCRIPT_FAST_BINARY(X) X(MOV) X(ADD) X(SUB) X(MUL) X(DIV) X(MOD) X(OR) X(AND) X(XOR) X(NOT) X(SHL) X(SAR)
#define SCRIPT_FAST_JUMPS(X) X(JEQ) X(JNE) X(JLT) X(JLE) X(JGT) X(JGE)

enum FAST_KIND : uint8_t {
    FK_UNDECODED = 0,
    FK_END,   // the offset just past the code
    FK_SLOW,  // run through the plain bodies
    FK_NOP,
    FK_JMP,
    FK_LOOP,
#define SCRIPT_KIND_PAIR(n) FK_##n##_R, FK_##n##_I,
// A conditional jump also comes fused with the loop instruction at its target (_RL, _IL), the
// usual end of a loop body that a test skips to: the taken jump runs the loop at once.
#define SCRIPT_KIND_FOUR(n) FK_##n##_R, FK_##n##_I, FK_##n##_RL, FK_##n##_IL,
    SCRIPT_FAST_BINARY(SCRIPT_KIND_PAIR) SCRIPT_FAST_JUMPS(SCRIPT_KIND_FOUR)
#undef SCRIPT_KIND_PAIR
#undef SCRIPT_KIND_FOUR
        FK_COUNT
};

// Opcode -> the first of its pair of fast kinds (0: none).
uint8_t FastPair(uint8_t opcode)
{
    switch (opcode) {
    case OPC_MOV: return FK_MOV_R;
    case OPC_ADD: return FK_ADD_R;
    case OPC_SUB: return FK_SUB_R;
    case OPC_MUL: return FK_MUL_R;
    case OPC_DIV: return FK_DIV_R;
    case OPC_MOD: return FK_MOD_R;
    case OPC_OR: return FK_OR_R;
    case OPC_AND: return FK_AND_R;
    case OPC_XOR: return FK_XOR_R;
    case OPC_NOT: return FK_NOT_R;
    case OPC_SHL: return FK_SHL_R;
    case OPC_SAR: return FK_SAR_R;
    case OPC_JEQ: return FK_JEQ_R;
    case OPC_JNE: return FK_JNE_R;
    case OPC_JLT: return FK_JLT_R;
    case OPC_JLE: return FK_JLE_R;
    case OPC_JGT: return FK_JGT_R;
    case OPC_JGE: return FK_JGE_R;
    default: return 0;
    }
}

// The plain bodies by place in SCRIPT_INLINE_OPS: those over the loop's program counter, and
// those over the task's own.
typedef int (*EXEC_BODY)(CSCRIPT*, CSCRIPT_TASK*, EXEC&);

}  // namespace

bool CSCRIPT::EnsureDecoded(CSCRIPT_TASK* t)
{
    if (t->decoded) return true;
    if (t->codeLength > kDecodeMaxLength) return false;
    // Zeroed: every entry starts undecoded. Large blocks come as fresh zero pages, so only the
    // pages of code that runs are ever touched.
    t->decoded = static_cast<SCRIPT_DECODED*>(
        std::calloc(static_cast<size_t>(t->codeLength) + 1, sizeof(SCRIPT_DECODED)));
    return t->decoded != nullptr;
}

void CSCRIPT::DropDecoded()
{
    for (CSCRIPT_TASK& t : m_tasks) {
        std::free(t.decoded);
        t.decoded = nullptr;
    }
}

// The decoder takes loop, jmp and the six conditional jumps as one run of opcodes.
static_assert(OPC_JMP == OPC_LOOP + 1 && OPC_JEQ == OPC_JMP + 1 && OPC_JGE == OPC_JEQ + 5,
              "loop, jmp and the conditional jumps are consecutive opcodes");

void CSCRIPT::DecodeAt(CSCRIPT_TASK* t, uint32_t pc)
{
    SCRIPT_DECODED& d = t->decoded[pc];
    d = SCRIPT_DECODED();
    const uint32_t length = t->codeLength;
    if (pc >= length) {
        d.kind = FK_END;
        return;
    }
    d.kind = FK_SLOW;
    const uint8_t opcode = t->code[pc];
    if (!m_inline[opcode]) return;  // an engine command or an instruction without a body in line
    if (opcode != OPC_NOP && opcode != OPC_JMP && opcode != OPC_LOOP && !FastPair(opcode)) return;
    const uint32_t operands = kScriptOpcodeLookup.operands[opcode];
    const uint32_t first = pc + 1;
    if (length - first < operands * SCRIPT_OPERAND_SIZE) return;  // the plain body reports the operand past the code
    const uint8_t* op = t->code + first;
    if (opcode == OPC_NOP) {
        d.kind = FK_NOP;
        return;
    }
    // The target is the last operand of loop, jmp and the conditional jumps.
    uint32_t target = 0;
    if (opcode >= OPC_LOOP && opcode <= OPC_JGE) {
        target = ReadU32(op + (operands - 1) * SCRIPT_OPERAND_SIZE + 1);
        if (target > length) return;
        d.to = t->decoded + target;
        d.back = target < first ? 1 : 0;
    }
    if (opcode == OPC_JMP) {
        d.kind = FK_JMP;
        return;
    }
    const uint32_t r = ReadU32(op + 1);
    if (r >= SCRIPT_REG_COUNT) return;
    d.a = static_cast<uint8_t>(r);
    if (opcode == OPC_LOOP) {
        d.kind = FK_LOOP;
        return;
    }
    const uint32_t v = ReadU32(op + 6);
    if (op[5] == OPND_REG) {
        if (v >= SCRIPT_REG_COUNT) return;
        d.v = v;
        d.kind = FastPair(opcode);
    } else {
        d.v = v;
        d.kind = static_cast<uint8_t>(FastPair(opcode) + 1);
    }
    if (opcode >= OPC_JEQ && opcode <= OPC_JGE && target < length && t->code[target] == OPC_LOOP &&
        m_inline[OPC_LOOP]) {
        SCRIPT_DECODED& loop = t->decoded[target];
        if (loop.kind == FK_UNDECODED) DecodeAt(t, target);  // a loop: decoding it goes no further
        if (loop.kind == FK_LOOP) {
            d.la = loop.a;
            d.lto = loop.to;
            d.back = static_cast<uint8_t>(d.back | (loop.back << 1));
            d.kind = static_cast<uint8_t>(d.kind + 2);
        }
    }
}

int CSCRIPT::RunTask(CSCRIPT_TASK* t, float frames)
{
#if defined(__GNUC__)
    if (m_fastPath) return RunTaskFast(t, frames);
#endif
    return RunTaskPlain(t, frames);
}

#if defined(__GNUC__)
#if !defined(__clang__)
__attribute__((optimize("no-crossjumping")))
#endif
int CSCRIPT::RunTaskFast(CSCRIPT_TASK* t, float frames)
{
#define SCRIPT_BODY_X(n, id, name, mnemonic, kinds) &DoOp##name,
#define SCRIPT_BODY_NONE(n, id, name, mnemonic, kinds) nullptr,
    static const EXEC_BODY kExecBodies[] = {nullptr, SCRIPT_INLINE_OPS(SCRIPT_BODY_X, SCRIPT_BODY_NONE)};
#define SCRIPT_BODY_Y(n, id, name, mnemonic, kinds) &CSCRIPT::Op##name,
    static const SCRIPT_HANDLER kTaskBodies[] = {nullptr, SCRIPT_INLINE_OPS(SCRIPT_BODY_NONE, SCRIPT_BODY_Y)};
#undef SCRIPT_BODY_X
#undef SCRIPT_BODY_Y
#undef SCRIPT_BODY_NONE

#define SCRIPT_KIND_LABELS(n) &&fk_##n##_R, &&fk_##n##_I,
#define SCRIPT_KIND_LABELS4(n) &&fk_##n##_R, &&fk_##n##_I, &&fk_##n##_RL, &&fk_##n##_IL,
    static const void* const kKinds[FK_COUNT] = {&&fk_undecoded,
                                                 &&fk_end,
                                                 &&fk_slow,
                                                 &&fk_nop,
                                                 &&fk_jmp,
                                                 &&fk_loop,
                                                 SCRIPT_FAST_BINARY(SCRIPT_KIND_LABELS)
                                                     SCRIPT_FAST_JUMPS(SCRIPT_KIND_LABELS4)};
#undef SCRIPT_KIND_LABELS
#undef SCRIPT_KIND_LABELS4

    for (;;) {
        // A handler may have freed the task and loaded another script into its slot.
        if (!t->decoded && !EnsureDecoded(t)) return RunTaskPlain(t, frames);
        if (t->flags & (TASK_WAIT_CHILD | TASK_PAUSED)) return SCRIPT_OK;
        if (t->wait > 0.0f) {
            t->wait -= frames;
            return SCRIPT_OK;
        }
        if (static_cast<uint32_t>(t->pc) >= t->codeLength) return SCRIPT_STOP;

        // The loop keeps the program counter and the step budget in locals; both go back to
        // the task and the machine before anything else may look at them.
        SCRIPT_DECODED* const dec = t->decoded;
        uint32_t* const R = t->regs;
        const uint32_t length = t->codeLength;
        // The loop's position is the entry d; the program counter is d - dec.
        const SCRIPT_DECODED* d = dec + static_cast<uint32_t>(t->pc);
        uint64_t budget = m_stepBudget;
        uint32_t pc;
        uint8_t opcode;
        int r;

#define SCRIPT_NEXT() goto* kKinds[d->kind]
// A taken jump: a backward one takes a step of the budget; with none left the plain body runs
// the instruction and reports it.
#define SCRIPT_TAKE() \
    do { \
        if (d->back & 1) { \
            if (budget == 0) goto fk_slow; \
            --budget; \
        } \
        d = d->to; \
    } while (0)

        SCRIPT_NEXT();

    fk_undecoded:
        DecodeAt(t, static_cast<uint32_t>(d - dec));
        SCRIPT_NEXT();

    fk_nop:
        d += 1 + SCRIPT_OPERAND_SIZE;
        SCRIPT_NEXT();

    fk_jmp:
        SCRIPT_TAKE();
        SCRIPT_NEXT();

    fk_loop : {
        uint32_t* const reg = &R[d->a];
        const uint32_t left = *reg - 1;
        if (S(left) >= 1) {
            SCRIPT_TAKE();
        } else {
            d += 1 + 2 * SCRIPT_OPERAND_SIZE;
        }
        *reg = left;
        SCRIPT_NEXT();
    }

#define SCRIPT_FAST_OP(n, expr) \
    fk_##n##_R: \
    { \
        uint32_t* const reg = &R[d->a]; \
        const uint32_t a = *reg; \
        const uint32_t v = R[d->v]; \
        (void)a; \
        d += 1 + 2 * SCRIPT_OPERAND_SIZE; \
        *reg = (expr); \
        SCRIPT_NEXT(); \
    } \
    fk_##n##_I: \
    { \
        uint32_t* const reg = &R[d->a]; \
        const uint32_t a = *reg; \
        const uint32_t v = d->v; \
        (void)a; \
        d += 1 + 2 * SCRIPT_OPERAND_SIZE; \
        *reg = (expr); \
        SCRIPT_NEXT(); \
    }
        SCRIPT_FAST_OP(MOV, v)
        SCRIPT_FAST_OP(ADD, a + v)
        SCRIPT_FAST_OP(SUB, a - v)
        SCRIPT_FAST_OP(MUL, a * v)
        SCRIPT_FAST_OP(DIV, Div(a, v))
        SCRIPT_FAST_OP(MOD, Mod(a, v))
        SCRIPT_FAST_OP(OR, a | v)
        SCRIPT_FAST_OP(AND, a & v)
        SCRIPT_FAST_OP(XOR, a ^ v)
        SCRIPT_FAST_OP(NOT, ~v)
        SCRIPT_FAST_OP(SHL, a << (v & 31))
        SCRIPT_FAST_OP(SAR, static_cast<uint32_t>(S(a) >> (v & 31)))
#undef SCRIPT_FAST_OP

#define SCRIPT_FAST_JUMP(n, cond) \
    fk_##n##_R: \
    { \
        const int32_t a = S(R[d->a]); \
        const int32_t b = S(R[d->v]); \
        if (cond) SCRIPT_TAKE(); \
        else d += 1 + 3 * SCRIPT_OPERAND_SIZE; \
        SCRIPT_NEXT(); \
    } \
    fk_##n##_I: \
    { \
        const int32_t a = S(R[d->a]); \
        const int32_t b = S(d->v); \
        if (cond) SCRIPT_TAKE(); \
        else d += 1 + 3 * SCRIPT_OPERAND_SIZE; \
        SCRIPT_NEXT(); \
    } \
    fk_##n##_RL: \
    { \
        const int32_t a = S(R[d->a]); \
        const int32_t b = S(R[d->v]); \
        if (cond) goto fused_loop; \
        d += 1 + 3 * SCRIPT_OPERAND_SIZE; \
        SCRIPT_NEXT(); \
    } \
    fk_##n##_IL: \
    { \
        const int32_t a = S(R[d->a]); \
        const int32_t b = S(d->v); \
        if (cond) goto fused_loop; \
        d += 1 + 3 * SCRIPT_OPERAND_SIZE; \
        SCRIPT_NEXT(); \
    }
        SCRIPT_FAST_JUMP(JEQ, a == b)
        SCRIPT_FAST_JUMP(JNE, a != b)
        SCRIPT_FAST_JUMP(JLT, a < b)
        SCRIPT_FAST_JUMP(JLE, a <= b)
        SCRIPT_FAST_JUMP(JGT, a > b)
        SCRIPT_FAST_JUMP(JGE, a >= b)
#undef SCRIPT_FAST_JUMP
#undef SCRIPT_TAKE

    fused_loop : {
        // A taken conditional jump onto a loop instruction: the jump, then the loop from the
        // copy of its entry; a budget that runs out at either leaves that one to the plain body.
        if (d->back & 1) {
            if (budget == 0) goto fk_slow;
            --budget;
        }
        uint32_t* const reg = &R[d->la];
        const uint32_t left = *reg - 1;
        if (S(left) >= 1) {
            if (d->back & 2) {
                if (budget == 0) {
                    d = d->to;
                    goto fk_slow;
                }
                --budget;
            }
            d = d->lto;
        } else {
            d = d->to + 1 + 2 * SCRIPT_OPERAND_SIZE;
        }
        *reg = left;
        SCRIPT_NEXT();
    }

    fk_slow:
        // The instruction at pc as the plain loop runs it.
        pc = static_cast<uint32_t>(d - dec);
        opcode = t->code[pc];
        if (const EXEC_BODY body = kExecBodies[m_inline[opcode]]) {
            EXEC e = {t->code, t->code + length, t->code + pc + 1, budget};
            r = body(this, t, e);
            pc = e.Pc();
            budget = e.budget;
        } else if (const SCRIPT_HANDLER own = kTaskBodies[m_inline[opcode]]) {
            t->pc = static_cast<int32_t>(pc + 1);
            r = own(this, t);
            pc = static_cast<uint32_t>(t->pc);
        } else {
            goto through_table;
        }
        if (r != SCRIPT_OK) goto stopped;
        if (pc >= length) {
            t->pc = static_cast<int32_t>(pc);
            m_stepBudget = budget;
            return SCRIPT_STOP;
        }
        d = dec + pc;
        SCRIPT_NEXT();

    stopped:
        // A fault or a failed task start: the run stops (pc is set on the way here).
        t->pc = static_cast<int32_t>(pc);
        m_stepBudget = budget;
        m_fault = 0;
        return SCRIPT_STOP;

    fk_end:
        t->pc = static_cast<int32_t>(d - dec);
        m_stepBudget = budget;
        return SCRIPT_STOP;

    through_table:
        // As in the plain loop: a handler table call takes a step of the budget.
        t->pc = static_cast<int32_t>(pc + 1);
        if (budget == 0) {
            m_stepBudget = 0;
            Fault(t, kOutOfSteps);
            m_fault = 0;
            return SCRIPT_STOP;
        }
        m_stepBudget = budget - 1;
        r = m_handlers[opcode](this, t);
        if (m_fault) {
            m_fault = 0;
            return SCRIPT_STOP;
        }
        if (r == SCRIPT_STOP) return SCRIPT_STOP;
        if (r == SCRIPT_YIELD || !t->block) return SCRIPT_OK;
            // Test the task's flags and wait again before its next instruction.
#undef SCRIPT_NEXT
    }
}
#else
int CSCRIPT::RunTaskFast(CSCRIPT_TASK* t, float frames) { return RunTaskPlain(t, frames); }
#endif

int CSCRIPT::Run(float frames, int skip)
{
    for (;;) {
        bool alive = false;
        m_skip = skip ? 1u : 0u;
        m_rescan = 0;
        for (int slot = 0; slot < SCRIPT_TASK_MAX; ++slot) {
            m_currentSlot = slot;
            CSCRIPT_TASK* t = &m_tasks[slot];
            if (!t->block) continue;
            alive = true;
            if (RunTask(t, frames) == SCRIPT_STOP) return 1;
        }
        if (!alive) return 1;
        if (!m_rescan) return 0;
    }
}
