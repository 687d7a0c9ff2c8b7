// The core instructions and the scheduler. The instructions that cannot pause, wait or free
// their own task are expanded in line in the scheduler's dispatch switch; all others, and every
// engine command, go through the handler table.
//
// Every handler first checks that all its operands lie inside the code, so an operand is never
// read past the code length. Register numbers, stack depth, jump targets and string offsets are
// checked before use. Arithmetic is done on uint32_t, so it wraps; division and remainder by 0
// give 0, INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0.
#include "script/script.h"

#include "core/util/debug.h"
#include "graphics/random.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

inline uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The operands of the instruction at the task's pc, or null when n operands do not fit.
inline const uint8_t* Operands(const CSCRIPT_TASK* t, uint32_t n)
{
    const uint32_t pc = static_cast<uint32_t>(t->pc);
    if (pc > t->codeLength || t->codeLength - pc < n * SCRIPT_OPERAND_SIZE)
        return nullptr;
    return t->code + pc;
}

inline void Skip(CSCRIPT_TASK* t, uint32_t n)
{
    t->pc = static_cast<int32_t>(static_cast<uint32_t>(t->pc) + n * SCRIPT_OPERAND_SIZE);
}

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
    if (v >= SCRIPT_REG_COUNT)
        return false;
    *value = t->regs[v];
    return true;
}

inline int32_t S(uint32_t v) { return static_cast<int32_t>(v); }

inline uint32_t Div(uint32_t a, uint32_t b)
{
    if (b == 0)
        return 0;
    if (a == 0x80000000u && b == 0xFFFFFFFFu)
        return a;
    return static_cast<uint32_t>(S(a) / S(b));
}

inline uint32_t Mod(uint32_t a, uint32_t b)
{
    if (b == 0 || b == 0xFFFFFFFFu)
        return 0;
    return static_cast<uint32_t>(S(a) % S(b));
}

const char kOperandPastCode[] = "operand past the code";
const char kBadRegister[] = "bad register number";
const char kBadTarget[] = "jump target outside the code";

}  // namespace

#define SCRIPT_OPERANDS(n)                                \
    const uint8_t* op = Operands(t, (n));                 \
    if (!op)                                              \
        return s->Fault(t, kOperandPastCode)

// Two-operand register instructions: r := f(r, v).
#define SCRIPT_BINARY(name, expr)                         \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t)        \
    {                                                     \
        SCRIPT_OPERANDS(2);                               \
        uint32_t r, v;                                    \
        if (!Reg(op, &r) || !Value(t, op + 5, &v))        \
            return s->Fault(t, kBadRegister);             \
        const uint32_t a = t->regs[r];                    \
        (void)a;                                          \
        t->regs[r] = (expr);                              \
        Skip(t, 2);                                       \
        return SCRIPT_OK;                                 \
    }

// Three-operand register instructions: r := f(r, v), then r := g(r, w); w is read after the
// first step, so a w that names r sees its new value.
#define SCRIPT_TERNARY(name, first, second)               \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t)        \
    {                                                     \
        SCRIPT_OPERANDS(3);                               \
        uint32_t r, v, w;                                 \
        if (!Reg(op, &r) || !Value(t, op + 5, &v))        \
            return s->Fault(t, kBadRegister);             \
        uint32_t a = t->regs[r];                          \
        (void)a;                                          \
        t->regs[r] = (first);                             \
        if (!Value(t, op + 10, &w))                       \
            return s->Fault(t, kBadRegister);             \
        a = t->regs[r];                                   \
        t->regs[r] = (second);                            \
        Skip(t, 3);                                       \
        return SCRIPT_OK;                                 \
    }

// Conditional jumps: if cond(r, v) then pc := t.
#define SCRIPT_JUMP(name, cond)                           \
    int CSCRIPT::name(CSCRIPT* s, CSCRIPT_TASK* t)        \
    {                                                     \
        SCRIPT_OPERANDS(3);                               \
        uint32_t r, v;                                    \
        if (!Reg(op, &r) || !Value(t, op + 5, &v))        \
            return s->Fault(t, kBadRegister);             \
        const int32_t a = S(t->regs[r]);                  \
        const int32_t b = S(v);                           \
        if (cond) {                                       \
            const uint32_t target = ReadU32(op + 11);     \
            if (target > t->codeLength)                   \
                return s->Fault(t, kBadTarget);           \
            t->pc = static_cast<int32_t>(target);         \
        } else {                                          \
            Skip(t, 3);                                   \
        }                                                 \
        return SCRIPT_OK;                                 \
    }

SCRIPT_BINARY(OpMov, v)
SCRIPT_BINARY(OpAdd, a + v)
SCRIPT_BINARY(OpSub, a - v)
SCRIPT_BINARY(OpMul, a * v)
SCRIPT_BINARY(OpDiv, Div(a, v))
SCRIPT_BINARY(OpMod, Mod(a, v))
SCRIPT_BINARY(OpOr, a | v)
SCRIPT_BINARY(OpAnd, a & v)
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

int CSCRIPT::OpDispatch(CSCRIPT* s, CSCRIPT_TASK* t)
{
    // A chain of dispatches is followed in a loop, so no script can deepen the native stack.
    for (;;) {
        SCRIPT_OPERANDS(1);
        const uint32_t n = ReadU32(op + 1);
        Skip(t, 1);
        if (n >= SCRIPT_OPCODE_MAX)
            return s->Fault(t, "dispatch number outside the table");
        const SCRIPT_HANDLER h = s->m_handlers[n];
        if (h != OpDispatch)
            return h(s, t);
    }
}

int CSCRIPT::OpPush16(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    Skip(t, 1);
    if (op[0] != OPND_IMM16)
        return s->Fault(t, "push16: operand type is not 16");
    if (t->sp >= SCRIPT_STACK_MAX)
        return s->Fault(t, "stack overflow");
    t->stack[t->sp++] = ReadU32(op + 1);
    return SCRIPT_OK;
}

namespace {

// push1 to push4: each operand in order; a bad type stops at that operand.
inline int PushN(CSCRIPT* s, CSCRIPT_TASK* t, uint32_t n)
{
    const uint8_t* op = Operands(t, n);
    if (!op)
        return s->Fault(t, kOperandPastCode);
    for (uint32_t i = 0; i < n; ++i, op += SCRIPT_OPERAND_SIZE) {
        Skip(t, 1);
        uint32_t v = ReadU32(op + 1);
        if (op[0] == OPND_REG) {
            if (v >= SCRIPT_REG_COUNT)
                return s->Fault(t, kBadRegister);
            v = t->regs[v];
        } else if (op[0] != OPND_IMM && op[0] != OPND_IMM4) {
            return s->Fault(t, "push: bad operand type");
        }
        if (t->sp >= SCRIPT_STACK_MAX)
            return s->Fault(t, "stack overflow");
        t->stack[t->sp++] = v;
    }
    return SCRIPT_OK;
}

}  // namespace

int CSCRIPT::OpPush1(CSCRIPT* s, CSCRIPT_TASK* t) { return PushN(s, t, 1); }
int CSCRIPT::OpPush2(CSCRIPT* s, CSCRIPT_TASK* t) { return PushN(s, t, 2); }
int CSCRIPT::OpPush3(CSCRIPT* s, CSCRIPT_TASK* t) { return PushN(s, t, 3); }
int CSCRIPT::OpPush4(CSCRIPT* s, CSCRIPT_TASK* t) { return PushN(s, t, 4); }

int CSCRIPT::OpPop(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    uint32_t r;
    if (!Reg(op, &r))
        return s->Fault(t, kBadRegister);
    if (t->sp <= 0 || t->sp > SCRIPT_STACK_MAX)
        return s->Fault(t, "pop on an empty stack");
    t->regs[r] = t->stack[--t->sp];
    Skip(t, 1);
    return SCRIPT_OK;
}

int CSCRIPT::OpTrace(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    Skip(t, 1);
    const char* text = s->GetString(t, ReadU32(op + 1));
    if (s->m_fault)
        return SCRIPT_STOP;
    // The text is formatted and dropped, as the trace of a shipped script is not seen.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "trace: [%s].\n", text);
    return SCRIPT_OK;
}

namespace {

void FormatRegs(char* out, size_t size, const uint32_t* r, bool decimal, bool lines)
{
    int v[16];
    for (int i = 0; i < 16; ++i)
        v[i] = static_cast<int>(r[i]);
    if (lines && decimal) {
        std::snprintf(out, size,
                      "r0=%d, r1=%d, r2=%d, r3=%d, r4=%d\nr5=%d, r6=%d, r7=%d, r8=%d, r9=%d\n"
                      "r10=%d, r11=%d, r12=%d, r13=%d, r14=%d\nr15=%d",
                      v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                      v[13], v[14], v[15]);
    } else if (lines) {
        std::snprintf(out, size,
                      "r0=0x%08X, r1=0x%08X, r2=0x%08X, r3=0x%08X, r4=0x%08X\n"
                      "r5=0x%08X, r6=0x%08X, r7=0x%08X, r8=0x%08X, r9=0x%08X\n"
                      "r10=0x%08X, r11=0x%08X, r12=0x%08X, r13=0x%08X, r14=0x%08X\nr15=0x%08X",
                      r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12],
                      r[13], r[14], r[15]);
    } else if (decimal) {
        std::snprintf(out, size,
                      "tracereg: [r0=%d, r1=%d, r2=%d, r3=%d, r4=%d, r5=%d, r6=%d, r7=%d, r8=%d, "
                      "r9=%d, r10=%d, r11=%d, r12=%d, r13=%d, r14=%d, r15=%d].\n",
                      v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                      v[13], v[14], v[15]);
    } else {
        std::snprintf(out, size,
                      "tracereg: [r0=0x%08X, r1=0x%08X, r2=0x%08X, r3=0x%08X, r4=0x%08X, "
                      "r5=0x%08X, r6=0x%08X, r7=0x%08X, r8=0x%08X, r9=0x%08X, r10=0x%08X, "
                      "r11=0x%08X, r12=0x%08X, r13=0x%08X, r14=0x%08X, r15=0x%08X].\n",
                      r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12],
                      r[13], r[14], r[15]);
    }
}

}  // namespace

int CSCRIPT::OpTraceReg(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    char buffer[1024];
    FormatRegs(buffer, sizeof(buffer), t->regs, ReadU32(op + 1) == 10, false);
    Skip(t, 1);
    return SCRIPT_OK;
}

int CSCRIPT::OpTraceRegLines(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    char buffer[1024];
    FormatRegs(buffer, sizeof(buffer), t->regs, ReadU32(op + 1) == 10, true);
    Skip(t, 1);
    return SCRIPT_OK;
}

int CSCRIPT::OpNop(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    (void)op;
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
        if (wasMain)
            m_save.mainSlot = -1;
        return SCRIPT_STOP;
    }
    if (wasMain)
        m_save.mainSlot = parent;
    m_tasks[parent].flags &= static_cast<uint16_t>(~TASK_WAIT_CHILD);
    m_rescan = 1;
    return SCRIPT_YIELD;
}

int CSCRIPT::OpReturn(CSCRIPT* s, CSCRIPT_TASK* t)
{
    if (t->sp <= 0)
        return s->EndTask(t);
    if (t->sp > SCRIPT_STACK_MAX)
        return s->Fault(t, "bad stack depth");
    const uint32_t target = t->stack[--t->sp];
    if (target > t->codeLength)
        return s->Fault(t, "return address outside the code");
    t->pc = static_cast<int32_t>(target);
    return SCRIPT_OK;
}

int CSCRIPT::OpWait(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    uint32_t v;
    if (!Value(t, op, &v))
        return s->Fault(t, kBadRegister);
    t->wait = static_cast<float>(S(v));
    Skip(t, 1);
    return SCRIPT_YIELD;
}

int CSCRIPT::OpWaitSkip(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    uint32_t v;
    if (!Value(t, op, &v))
        return s->Fault(t, kBadRegister);
    t->wait = static_cast<float>(S(v));
    if (s->m_skip)
        t->wait = 0.0f;
    Skip(t, 1);
    return SCRIPT_YIELD;
}

int CSCRIPT::OpLoop(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(2);
    uint32_t r;
    if (!Reg(op, &r))
        return s->Fault(t, kBadRegister);
    t->regs[r] -= 1;
    if (S(t->regs[r]) >= 1) {
        const uint32_t target = ReadU32(op + 6);
        if (target > t->codeLength)
            return s->Fault(t, kBadTarget);
        t->pc = static_cast<int32_t>(target);
    } else {
        Skip(t, 2);
    }
    return SCRIPT_OK;
}

int CSCRIPT::OpJump(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    const uint32_t target = ReadU32(op + 1);
    if (target > t->codeLength)
        return s->Fault(t, kBadTarget);
    t->pc = static_cast<int32_t>(target);
    return SCRIPT_OK;
}

int CSCRIPT::OpSwitch(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(5);
    uint32_t r;
    if (!Reg(op, &r))
        return s->Fault(t, kBadRegister);
    const uint32_t i = t->regs[r];
    if (i < 4) {
        const uint32_t target = ReadU32(op + 5 * (i + 1) + 1);
        if (target > t->codeLength)
            return s->Fault(t, kBadTarget);
        t->pc = static_cast<int32_t>(target);
    } else {
        Skip(t, 5);
    }
    return SCRIPT_OK;
}

int CSCRIPT::OpCall(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    const uint32_t target = ReadU32(op + 1);
    if (target > t->codeLength)
        return s->Fault(t, kBadTarget);
    if (t->sp < 0 || t->sp >= SCRIPT_STACK_MAX)
        return s->Fault(t, "stack overflow");
    t->stack[t->sp++] = static_cast<uint32_t>(t->pc) + SCRIPT_OPERAND_SIZE;
    t->pc = static_cast<int32_t>(target);
    return SCRIPT_OK;
}

int CSCRIPT::OpTaskLoad(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(3);
    uint32_t tid, index;
    if (!Value(t, op, &tid) || !Value(t, op + 10, &index))
        return s->Fault(t, kBadRegister);
    Skip(t, 3);
    const char* name = s->GetString(t, ReadU32(op + 6));
    if (s->m_fault)
        return SCRIPT_STOP;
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
    SCRIPT_OPERANDS(2);
    uint32_t tid;
    if (!Value(t, op, &tid))
        return s->Fault(t, kBadRegister);
    const uint32_t target = ReadU32(op + 6);
    Skip(t, 2);
    const int caller = s->SlotOf(t);
    const int slot = s->FirstFreeSlot();
    if (slot < 0) {
        Debug_Printf("[error] script: %02d: taskcreate: failed (TID = %03u).\n", caller, tid & 0xFFFF);
        return SCRIPT_STOP;
    }
    if (target > t->codeLength)
        return s->Fault(t, kBadTarget);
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
    SCRIPT_OPERANDS(1);
    uint32_t v;
    if (!Value(t, op, &v))
        return s->Fault(t, kBadRegister);
    Skip(t, 1);
    const uint16_t tid = static_cast<uint16_t>(v);
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        const CSCRIPT_TASK& k = s->m_tasks[i];
        if (k.block && (k.tid == tid || k.parentTid == tid))
            s->ReleaseTask(i);
    }
    return SCRIPT_OK;
}

int CSCRIPT::OpTaskCall(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(2);
    uint32_t index;
    if (!Value(t, op + 5, &index))
        return s->Fault(t, kBadRegister);
    Skip(t, 2);
    const char* name = s->GetString(t, ReadU32(op + 1));
    if (s->m_fault)
        return SCRIPT_STOP;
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
    if (wasMain)
        s->m_save.mainSlot = slot;
    CSCRIPT_TASK* n = &s->m_tasks[slot];
    n->parentSlot = static_cast<int16_t>(caller);
    n->parentTid = t->tid;
    Debug_Printf("    script: %02d: load [%s, %d] (parent = %d).\n", slot, shown, S(index), caller);
    return SCRIPT_OK;
}

int CSCRIPT::OpRand(CSCRIPT* s, CSCRIPT_TASK* t)
{
    SCRIPT_OPERANDS(1);
    uint32_t r;
    if (!Reg(op, &r))
        return s->Fault(t, kBadRegister);
    t->regs[r] = static_cast<uint32_t>(G2D_Random());
    Skip(t, 1);
    return SCRIPT_OK;
}

namespace {

// v degrees -> 4096 x sin or cos, in single precision, truncated toward zero.
inline int TrigOp(CSCRIPT* s, CSCRIPT_TASK* t, bool cosine)
{
    const uint8_t* op = Operands(t, 2);
    if (!op)
        return s->Fault(t, kOperandPastCode);
    uint32_t v, r;
    if (!Value(t, op, &v) || !Reg(op + 5, &r))
        return s->Fault(t, kBadRegister);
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

int CSCRIPT::RunTask(CSCRIPT_TASK* t, float frames)
{
    for (;;) {
        if (t->flags & (TASK_WAIT_CHILD | TASK_PAUSED))
            return SCRIPT_OK;
        if (t->wait > 0.0f) {
            t->wait -= frames;
            return SCRIPT_OK;
        }
        for (;;) {
            const uint32_t pc = static_cast<uint32_t>(t->pc);
            if (pc >= t->codeLength)
                return SCRIPT_STOP;
            if (m_stepBudget == 0) {
                Debug_Printf("[error] script: %02d: step budget used up.\n", SlotOf(t));
                return SCRIPT_STOP;
            }
            --m_stepBudget;
            const uint8_t opcode = t->code[pc];
            t->pc = static_cast<int32_t>(pc + 1);
            int r;
            switch (m_inline[opcode]) {
            case 2: r = OpPush16(this, t); break;
            case 3: r = OpPush1(this, t); break;
            case 4: r = OpPush2(this, t); break;
            case 5: r = OpPush3(this, t); break;
            case 6: r = OpPush4(this, t); break;
            case 7: r = OpPop(this, t); break;
            case 9: r = OpTrace(this, t); break;
            case 10: r = OpTraceReg(this, t); break;
            case 11: r = OpNop(this, t); break;
            case 12: r = OpTraceRegLines(this, t); break;
            case 16: r = OpLoop(this, t); break;
            case 17: r = OpJump(this, t); break;
            case 18: r = OpJumpEq(this, t); break;
            case 19: r = OpJumpNe(this, t); break;
            case 20: r = OpJumpLt(this, t); break;
            case 21: r = OpJumpLe(this, t); break;
            case 22: r = OpJumpGt(this, t); break;
            case 23: r = OpJumpGe(this, t); break;
            case 24: r = OpSwitch(this, t); break;
            case 25: r = OpCall(this, t); break;
            case 27: r = OpTaskLoad(this, t); break;
            case 28: r = OpTaskCreate(this, t); break;
            case 32: r = OpMov(this, t); break;
            case 33: r = OpAdd(this, t); break;
            case 34: r = OpSub(this, t); break;
            case 35: r = OpMul(this, t); break;
            case 36: r = OpDiv(this, t); break;
            case 37: r = OpMod(this, t); break;
            case 38: r = OpSum(this, t); break;
            case 39: r = OpAddMin(this, t); break;
            case 40: r = OpSubMax(this, t); break;
            case 41: r = OpAddMod(this, t); break;
            case 42: r = OpClamp(this, t); break;
            case 48: r = OpOr(this, t); break;
            case 49: r = OpAnd(this, t); break;
            case 50: r = OpXor(this, t); break;
            case 51: r = OpNot(this, t); break;
            case 52: r = OpShl(this, t); break;
            case 53: r = OpSar(this, t); break;
            case 58: r = OpRand(this, t); break;
            case 59: r = OpSin(this, t); break;
            case 60: r = OpCos(this, t); break;
            default: goto table;
            }
            if (r != SCRIPT_OK) {
                m_fault = 0;
                return SCRIPT_STOP;
            }
            continue;
        table:
            r = m_handlers[opcode](this, t);
            if (m_fault) {
                m_fault = 0;
                return SCRIPT_STOP;
            }
            if (r == SCRIPT_STOP)
                return SCRIPT_STOP;
            if (r == SCRIPT_YIELD || !t->block)
                return SCRIPT_OK;
            break;   // test the task's flags and wait again before its next instruction
        }
    }
}

int CSCRIPT::Run(float frames, int skip)
{
    for (;;) {
        bool alive = false;
        m_skip = skip ? 1u : 0u;
        m_rescan = 0;
        for (int slot = 0; slot < SCRIPT_TASK_MAX; ++slot) {
            m_currentSlot = slot;
            CSCRIPT_TASK* t = &m_tasks[slot];
            if (!t->block)
                continue;
            alive = true;
            if (RunTask(t, frames) == SCRIPT_STOP)
                return 1;
        }
        if (!alive)
            return 1;
        if (!m_rescan)
            return 0;
    }
}
