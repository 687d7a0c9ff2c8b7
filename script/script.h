// The script machine: up to 64 cooperative tasks, each running its own copy of one compiled
// script, and the scheduler that sweeps them once per frame.
//
// Compiled script: a 32-byte head (the u32 at offset 8 is the code length), the code, then the
// string area of NUL-terminated Shift-JIS strings. Every instruction is an opcode byte followed
// by 5-byte operands (u8 type, u32 little-endian value). Scripts and saved states are outside
// data: a script is validated when it is loaded, and every operand read, register number,
// stack access, jump target and string offset is checked when the instruction runs. A fault
// stops the run (Run returns 1) with a trace line; nothing outside the task is touched.
#pragma once
#include <cstddef>
#include <cstdint>

#include "savedata/records/script_record.h"
#include "script/opcodes.h"

class CDAT;
class CSCRIPT;
struct CSCRIPT_TASK;
struct SCRIPT_DECODED;

enum SCRIPT_RESULT : int {
    SCRIPT_OK = 0,     // go on with the task's next instruction
    SCRIPT_STOP = 1,   // the whole run ends
    SCRIPT_YIELD = 2,  // leave this task until its next visit
};

enum OPERAND_TYPE : uint8_t {
    OPND_IMM = 1,
    OPND_REG = 2,
    OPND_IMM4 = 4,
    OPND_IMM16 = 16,
};

enum SCRIPT_LIMITS : int {
    SCRIPT_OPCODE_MAX = 256,
    SCRIPT_HEADER_SIZE = 32,
    SCRIPT_OPERAND_SIZE = 5,
};

enum TASK_FLAG : uint16_t {
    TASK_WAIT_CHILD = 0x2,  // waits for a called script to end
    TASK_PAUSED = 0x4,      // paused from outside
};

enum : uint16_t { TID_NONE = 0xFFFF };
enum : int { SCRIPT_RESULT_REG = 15, MSGLOG_TASK_SLOT = 63 };
enum : uint16_t { SCRIPT_INDEX_NONE = 0xFFFF };

struct SCRIPT_HEADER {
    uint8_t reserved0[8];
    uint32_t codeLength;
    uint8_t reserved1[20];
};
static_assert(sizeof(SCRIPT_HEADER) == SCRIPT_HEADER_SIZE, "SCRIPT_HEADER is 32 bytes");

typedef int (*SCRIPT_HANDLER)(CSCRIPT* script, CSCRIPT_TASK* task);

struct CSCRIPT_TASK {
    uint8_t* block;  // owned allocation of size + 64 bytes; null while the slot is free
    uint8_t* code;   // first 64-byte aligned address in block: code, then the string area
    // The scheduler's decoded form of the code, one entry per code offset, filled as the code
    // runs; owned, null until the task first runs. The code itself stays the truth: the pc is
    // always a byte offset into it.
    SCRIPT_DECODED* decoded;
    uint16_t flags;
    uint16_t tid;
    int16_t parentSlot;
    uint16_t parentTid;
    float wait;
    uint32_t size;  // bytes of code and strings
    int32_t pc;
    uint32_t stack[SCRIPT_STACK_MAX];
    int32_t sp;
    uint32_t regs[SCRIPT_REG_COUNT];
    uint32_t codeLength;  // start of the string area
};

class CSCRIPT {
public:
    explicit CSCRIPT(const char* baseDirectory);
    ~CSCRIPT();
    CSCRIPT(const CSCRIPT&) = delete;
    CSCRIPT& operator=(const CSCRIPT&) = delete;

    void SetArchive(CDAT* archive) { m_archive = archive; }
    CDAT* GetArchive() const { return m_archive; }
    // Enters a handler for opcode id (engine commands use 63 to 200). 1 for an id outside 0-255.
    int SetCommand(int id, SCRIPT_HANDLER handler);

    int Load(int slot, const char* name, int archiveIndex, int makeMain);
    int Run(float frames, int skip);

    void ReleaseTask(int slot);
    void FreeTask(int slot) { ReleaseTask(slot); }
    void FreeAllTasks();

    int GetMainTask() const { return m_save.mainSlot; }
    void SetMainTask(int slot) { m_save.mainSlot = slot; }
    uint32_t GetTaskReg(int slot, int n) const;
    void SetTaskReg(int slot, int n, uint32_t value);
    const char* GetRegString(int slot, int n);
    void SetTaskPaused(int slot, int on);
    int JumpMainTask(int32_t pc);
    int CallMainSub(int32_t pc);
    int FindTaskByTid(uint32_t tid) const;
    int GetTaskName(int slot, char* name, int* index) const;
    int SetTaskName(int slot, const char* name, int index);

    int SaveState(void* destination);
    int RestoreState(const void* source);

    // For handlers. Each failure marks the running instruction as faulted, so that the
    // scheduler stops the run after the handler returns.
    int FetchOperand(CSCRIPT_TASK* task, uint32_t* type, uint32_t* value);
    void AddPc(CSCRIPT_TASK* task, int32_t delta);
    int PushValues(CSCRIPT_TASK* task, const uint32_t* values, int n);
    int PopArgs(CSCRIPT_TASK* task, uint32_t* args, int n);
    const char* GetString(CSCRIPT_TASK* task, uint32_t offset);
    // Stops the run with a trace line naming the task and what went wrong; returns SCRIPT_STOP.
    int Fault(CSCRIPT_TASK* task, const char* what);

    int GetCurrentSlot() const { return m_currentSlot; }
    int GetSkip() const { return m_skip; }
    int SlotOf(const CSCRIPT_TASK* task) const { return static_cast<int>(task - m_tasks); }
    CSCRIPT_TASK* GetTask(int slot) { return (slot >= 0 && slot < SCRIPT_TASK_MAX) ? &m_tasks[slot] : nullptr; }
    bool IsTaskUsed(int slot) const { return slot >= 0 && slot < SCRIPT_TASK_MAX && m_tasks[slot].block != nullptr; }

    // Test hook: the run stops (Run returns 1) once this many more backward jumps and handler
    // table calls have been made (every endless run makes them); 0 = no limit.
    void SetStepBudget(uint64_t steps) { m_stepBudget = steps ? steps : ~0ull; }
    // Test hook: false runs every task through the plain dispatch loop over the bytecode, the
    // reference that the decoded loop must match exactly.
    void SetFastPath(bool on) { m_fastPath = on; }

    // Core instructions (opcodes 1 to 60, script/opcodes.h) and the default for every other
    // opcode.
#define SCRIPT_DECLARE_OP(n, id, name, mnemonic, kinds) static int Op##name(CSCRIPT* s, CSCRIPT_TASK* t);
    SCRIPT_OPCODE_ALL(SCRIPT_DECLARE_OP)
#undef SCRIPT_DECLARE_OP
    static int OpInvalid(CSCRIPT* s, CSCRIPT_TASK* t);

private:
    int RunTask(CSCRIPT_TASK* task, float frames);
    int RunTaskPlain(CSCRIPT_TASK* task, float frames);
    int RunTaskFast(CSCRIPT_TASK* task, float frames);
    bool EnsureDecoded(CSCRIPT_TASK* task);
    void DecodeAt(CSCRIPT_TASK* task, uint32_t pc);
    void DropDecoded();
    int Install(int slot, const uint8_t* data, uint32_t dataSize);
    int FirstFreeSlot() const;
    int RestoreChecked(const void* source);
    int RefuseRestore();
    int EndTask(CSCRIPT_TASK* task);
    static void FillInlineTable(uint8_t* table);

    SCRIPT_SAVE_BLOCK m_save;
    char m_baseDirectory[260];
    CDAT* m_archive;
    SCRIPT_HANDLER m_handlers[SCRIPT_OPCODE_MAX];
    CSCRIPT_TASK m_tasks[SCRIPT_TASK_MAX];
    int32_t m_currentSlot;
    uint32_t m_rescan;
    uint32_t m_skip;
    // Opcode -> the place of the core instruction that the scheduler runs in line (0: call the
    // table entry).
    uint8_t m_inline[SCRIPT_OPCODE_MAX];
    // The scheduler's dispatch targets by opcode, made from m_inline on first use.
    const void* m_targets[SCRIPT_OPCODE_MAX];
    uint32_t m_targetsReady;
    uint32_t m_fault;
    uint64_t m_stepBudget;
    bool m_fastPath;
};

extern CSCRIPT* g_Script;

// What the save data and the layers reach in g_Script (each does nothing, or answers 1, without
// it): the save block out and in, every task freed, and register reg (0 to 15) of the running
// task with id tid into *value (0; 1 when there is no such task).
void Script_SaveGameBlock(SCRIPT_SAVE_BLOCK* block);
void Script_RestoreGameBlock(const SCRIPT_SAVE_BLOCK* block);
void Script_FreeGameTasks();
int Script_GetTaskRegister(uint32_t tid, int32_t reg, uint32_t* value);
