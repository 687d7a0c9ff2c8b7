// The script machine: construction, loading of compiled scripts, task bookkeeping and the saved
// state. The instructions and the scheduler are in script_ops.cpp.
#include "script/script.h"

#include "core/util/debug.h"
#include "platform/dat.h"
#include "platform/util/bytes.h"
#include "platform/util/file.h"
#include "platform/util/path.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Compiled scripts are loaded into task slots here, and those tasks are saved and restored. A
// script comes from a loose file or an archive entry and is checked in full before its slot counts
// as used, which a non-null block marks. The name table in m_save runs parallel to the slots,
// because a saved state holds no script bytes: a restore loads each script again by name and
// index, then lays the saved registers, stack and pc over it. The operand, stack and string
// helpers at the end serve instruction handlers and report bad input through m_fault, which the
// scheduler turns into a stop.
CSCRIPT* g_Script = nullptr;

namespace {

// A script name is joined to the data folder, so it must stay inside it: no drive, no leading
// separator and no ".." component. Double-byte characters are stepped over whole.
bool NameStaysInFolder(const char* name)
{
    if (name[0] == '\\' || name[0] == '/') return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || c == '\\' || c == '/') {
            // Tested at each separator and at the final NUL, so "a\.." is refused while "a..b"
            // passes: only a component of exactly two dots counts.
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
            if (c == 0) return true;
            component = p + 1;
        } else if (c == ':') {
            return false;
        } else if (Str_CharBytes(p, nullptr) == 2) {
            // The second byte of a Shift-JIS pair can be 0x5C, the code of a backslash, and must
            // not be taken for a separator.
            ++p;
        }
    }
}

// An entry of the cached range may still reach past the cache when entries overlap.
bool EntryInsideCache(const CDAT* archive, uint32_t index)
{
    const int32_t first = archive->GetFirstCached();
    const uint32_t end = archive->GetCachedEnd();
    // The test for end == 0 also keeps end - 1 below from wrapping.
    if (first < 0 || end == 0 || index < static_cast<uint32_t>(first) || index >= end) return false;
    const uint64_t base = archive->GetEntryOffset(static_cast<uint32_t>(first));
    const uint64_t cached = archive->GetEntryOffset(end - 1) - base + archive->GetEntrySize(end - 1);
    // Positions are taken relative to the first cached entry. With the first at 1000 and the last
    // at 1800 of 200 bytes, the cache holds 1000 bytes; an entry at 1700 of 400 bytes would end at
    // 1100 and is refused.
    const uint64_t start = archive->GetEntryOffset(index) - base;
    return start + archive->GetEntrySize(index) <= cached;
}

}  // namespace

CSCRIPT::CSCRIPT(const char* baseDirectory)
    : m_archive(nullptr),
      m_currentSlot(0),
      m_rescan(0),
      m_skip(0),
      m_targetsReady(0),
      m_fault(0),
      m_stepBudget(~0ull),
      m_fastPath(true)
{
    std::memset(&m_save, 0, sizeof(m_save));
    m_save.mainSlot = 0;
    // The zero left by memset would name archive entry 0; SCRIPT_INDEX_NONE reads back as -1,
    // which Load takes as a loose file.
    for (SCRIPT_TASK_NAME& n : m_save.names) n.index = SCRIPT_INDEX_NONE;
    m_baseDirectory[0] = 0;
    if (baseDirectory && std::strlen(baseDirectory) < sizeof(m_baseDirectory))
        std::strcpy(m_baseDirectory, baseDirectory);
    std::memset(m_tasks, 0, sizeof(m_tasks));
    for (int i = 0; i < SCRIPT_OPCODE_MAX; ++i) {
        // No table entry is ever null, so the scheduler calls through the table without a test;
        // SetCommand keeps this up.
        m_handlers[i] = OpInvalid;
        m_inline[i] = 0;
    }
    static const struct {
        uint8_t opcode;
        SCRIPT_HANDLER handler;
    } kCore[] = {
#define SCRIPT_CORE_HANDLER(n, id, name, mnemonic, kinds) {n, Op##name},
        SCRIPT_OPCODE_ALL(SCRIPT_CORE_HANDLER)
#undef SCRIPT_CORE_HANDLER
    };
    for (const auto& c : kCore) m_handlers[c.opcode] = c.handler;
    // Instructions that never pause, wait or free their own task run in line in the scheduler.
    FillInlineTable(m_inline);
}

CSCRIPT::~CSCRIPT() { FreeAllTasks(); }

// A null handler sends the opcode to OpInvalid; it does not bring a replaced core instruction
// back.
int CSCRIPT::SetCommand(int id, SCRIPT_HANDLER handler)
{
    if (id < 0 || id >= SCRIPT_OPCODE_MAX) return 1;
    m_handlers[id] = handler ? handler : OpInvalid;
    m_inline[id] = 0;  // the table entry decides from now on
    // m_targets holds jump addresses made from m_inline, so the plain loop must rebuild them
    // before its next dispatch.
    m_targetsReady = 0;
    DropDecoded();  // decoded instructions may name the old entry
    return 0;
}

// Takes the lowest free slot but reserves nothing: the slot stays free until its block is set. As
// Run sweeps upward, a task placed above the running slot is still visited in the same sweep, one
// placed below it is not.
int CSCRIPT::FirstFreeSlot() const
{
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        if (!m_tasks[i].block) return i;
    }
    return -1;
}

// Reads and checks everything through locals and fills the slot only at the end, so a failed load
// leaves it free. An archiveIndex of -1 reads a loose file, other values name an archive entry.
// The new task starts at pc 0 with zeroed registers and an empty stack; callers set its id, parent
// or start address afterwards.
int CSCRIPT::Load(int slot, const char* name, int archiveIndex, int makeMain)
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX) {
        Debug_Printf("[error] script: load into slot %d: no such slot.\n", slot);
        return 1;
    }
    const char* used = (name && name[0]) ? name : "script.dat";
    const size_t nameLength = std::strlen(used);
    // A longer name would be cut in the name table, and a later restore would then look for
    // another script.
    if (nameLength >= sizeof(m_save.names[0].name) || !NameStaysInFolder(used)) {
        Debug_Printf("[error] script: %02d: bad script name.\n", slot);
        return 1;
    }
    char path[260];
    const size_t baseLength = std::strlen(m_baseDirectory);
    if (baseLength + nameLength >= sizeof(path)) {
        Debug_Printf("[error] script: %02d: path too long.\n", slot);
        return 1;
    }
    // No separator is put in between, so the base folder has to end with its own.
    std::memcpy(path, m_baseDirectory, baseLength);
    std::memcpy(path + baseLength, used, nameLength + 1);

    CSCRIPT_TASK* task = &m_tasks[slot];
    // The slot must be released first; overwriting it would lose the only pointer to its block.
    if (task->block) {
        Debug_Printf("[error] script: タスク %d の多重生成は行えません。\n", slot);
        return 1;
    }
    std::memset(task, 0, sizeof(*task));

    uint8_t head[SCRIPT_HEADER_SIZE];
    const uint8_t* body = nullptr;  // the bytes after the head, when they are in memory
    uint32_t size = 0;
    CFILE* file = nullptr;
    CDAT* ownArchive = nullptr;
    int failed = 0;

    if (archiveIndex == -1) {
        file = new CFILE(path);
        uint32_t got = 0;
        if (file->Open(FILE_ACCESS_READ)) {
            Debug_Printf("[error] CSCRIPT::Load (1)\n");
            failed = 1;
        } else {
            const uint32_t fileSize = file->GetSize();
            if (fileSize < SCRIPT_HEADER_SIZE || file->ReadAt(head, 0, SCRIPT_HEADER_SIZE, &got) ||
                got != SCRIPT_HEADER_SIZE) {
                Debug_Printf("[error] script: %02d: %s: no script head.\n", slot, used);
                failed = 1;
            } else {
                size = fileSize - SCRIPT_HEADER_SIZE;
            }
        }
    } else {
        // When an archive is set, the entry comes from it whatever the name says; the path is used
        // only to open one for this load.
        CDAT* archive = m_archive;
        // A negative index other than -1 becomes a huge number here and fails the count tests
        // below.
        const uint32_t index = static_cast<uint32_t>(archiveIndex);
        if (!archive) {
            Debug_Printf("[warning] script: %02d: cache not hit.\n", slot);
            ownArchive = new CDAT();
            if (ownArchive->Open(path)) {
                Debug_Printf("[error] CSCRIPT::Load (3)\n");
                failed = 1;
            } else if (index >= ownArchive->GetCount() || ownArchive->LoadRange(index, index + 1)) {
                Debug_Printf("[error] script: %02d: entry %d not read.\n", slot, archiveIndex);
                failed = 1;
            }
            archive = ownArchive;
        }
        if (!failed) {
            const uint8_t* entry = index < archive->GetCount() ? archive->GetCachedEntry(index) : nullptr;
            const uint32_t entrySize = entry ? archive->GetEntrySize(index) : 0;
            if (entry && !EntryInsideCache(archive, index)) {
                Debug_Printf("[error] script: %02d: entry %d lies past the archive cache.\n", slot, archiveIndex);
                failed = 1;
            } else if (!entry || entrySize < SCRIPT_HEADER_SIZE) {
                Debug_Printf("[error] script: %02d: entry %d is not a script.\n", slot, archiveIndex);
                failed = 1;
            } else {
                std::memcpy(head, entry, SCRIPT_HEADER_SIZE);
                body = entry + SCRIPT_HEADER_SIZE;
                size = entrySize - SCRIPT_HEADER_SIZE;
            }
        }
    }

    uint32_t codeLength = 0;
    if (!failed) {
        codeLength = Bytes_GetU32(head + 8);
        // This keeps size - codeLength from wrapping wherever the string area is measured, and
        // lets the int32_t pc reach the whole code. With 1000 bytes after the head, a code length
        // of 900 leaves 100 bytes of strings and 1001 is refused.
        if (codeLength > size || codeLength > 0x7FFFFFFFu) {
            Debug_Printf("[error] script: %02d: %s: code length %u beyond the script (%u bytes).\n", slot, used,
                         codeLength, size);
            failed = 1;
        }
    }
    uint8_t* block = nullptr;
    if (!failed) {
        // Zeroed, so the string area is always followed by at least one NUL.
        block = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 64]();
        if (!block) {
            Debug_Printf("[error] script: %02d: out of memory.\n", slot);
            failed = 1;
        }
    }
    uint8_t* code = nullptr;
    if (!failed) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(block);
        // Rounds up to a 64-byte boundary: an address with remainder 16 moves by 48, one with
        // remainder 0 stays. At most 63 of the 64 spare bytes go here, which leaves the closing
        // NUL.
        code = block + ((64 - (a & 63)) & 63);
        if (body) {
            std::memcpy(code, body, size);
        } else {
            uint32_t got = 0;
            if (size && (file->ReadAt(code, SCRIPT_HEADER_SIZE, size, &got) || got != size)) {
                Debug_Printf("[error] script: %02d: %s: read failed.\n", slot, used);
                failed = 1;
            }
        }
    }
    delete file;
    // body may point into this archive's cache, so it can go only after the copy above.
    delete ownArchive;
    if (failed) {
        delete[] block;
        return 1;
    }

    task->block = block;
    task->code = code;
    task->size = size;
    task->codeLength = codeLength;
    // Without an id the task counts as part of the main or call chain: when it ends, EndTask wakes
    // its parent, or stops the run if it has none. A task with an id just disappears.
    task->tid = TID_NONE;
    task->parentSlot = -1;
    task->parentTid = TID_NONE;
    SetTaskName(slot, used, archiveIndex);
    if (makeMain) m_save.mainSlot = slot;
    return 0;
}

// Does nothing for a free slot. It neither moves the main slot nor wakes a waiting parent; EndTask
// does that and must read parentSlot before calling this. A task may release itself, and the
// scheduler then finds its block null.
void CSCRIPT::ReleaseTask(int slot)
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX || !m_tasks[slot].block) return;
    delete[] m_tasks[slot].block;
    // The decoded form comes from calloc, the block from new[], so each needs its own way of
    // freeing.
    std::free(m_tasks[slot].decoded);
    std::memset(&m_tasks[slot], 0, sizeof(m_tasks[slot]));
    std::memset(m_save.names[slot].name, 0, sizeof(m_save.names[slot].name));
    m_save.names[slot].index = SCRIPT_INDEX_NONE;
}

void CSCRIPT::FreeAllTasks()
{
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) ReleaseTask(i);
}

uint32_t CSCRIPT::GetTaskReg(int slot, int n) const
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX || n < 0 || n >= SCRIPT_REG_COUNT) return 0;
    return m_tasks[slot].regs[n];
}

void CSCRIPT::SetTaskReg(int slot, int n, uint32_t value)
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX || n < 0 || n >= SCRIPT_REG_COUNT) return;
    m_tasks[slot].regs[n] = value;
}

// The register holds an offset into the string area, not into the code: with 900 bytes of code, 20
// gives byte 920. A bad offset gives an empty string without a fault, unlike GetString. The
// pointer lasts only as long as the task's block.
const char* CSCRIPT::GetRegString(int slot, int n)
{
    if (!IsTaskUsed(slot) || n < 0 || n >= SCRIPT_REG_COUNT) return "";
    const CSCRIPT_TASK& t = m_tasks[slot];
    const uint32_t offset = t.regs[n];
    if (offset >= t.size - t.codeLength) return "";
    return reinterpret_cast<const char*>(t.code + t.codeLength + offset);
}

// The scheduler tests this flag before the wait time, so a paused task's wait does not count down.
void CSCRIPT::SetTaskPaused(int slot, int on)
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX) return;
    if (on) m_tasks[slot].flags |= TASK_PAUSED;
    else m_tasks[slot].flags &= static_cast<uint16_t>(~TASK_PAUSED);
}

// Registers, stack and TASK_WAIT_CHILD are kept: return addresses already pushed stay there, and a
// main task waiting for a child still waits for it.
int CSCRIPT::JumpMainTask(int32_t pc)
{
    const int m = m_save.mainSlot;
    if (!IsTaskUsed(m)) return 1;
    // The target is checked when the task next runs: a pc outside the code stops the run.
    m_tasks[m].pc = pc;
    m_tasks[m].flags &= static_cast<uint16_t>(~TASK_PAUSED);
    m_tasks[m].wait = 0.0f;
    return 0;
}

// Starts a second copy of the main task's script at pc and makes it the main task, while the old
// one waits. When the copy ends, EndTask clears the wait and hands the main role back. The copy
// gets zeroed registers, not those of its parent.
int CSCRIPT::CallMainSub(int32_t pc)
{
    const int m = m_save.mainSlot;
    if (!IsTaskUsed(m)) return 1;
    CSCRIPT_TASK* parent = &m_tasks[m];
    char name[64];
    int index = -1;
    GetTaskName(m, name, &index);
    const int slot = FirstFreeSlot();
    if (slot < 0) {
        Debug_Printf("[error] script: %02d: task overflow.\n", m);
        return 1;
    }
    parent->flags |= TASK_WAIT_CHILD;
    m_save.mainSlot = slot;
    if (Load(slot, name, index, 1)) {
        Debug_Printf("[error] script: %02d: load [%s, %d] (parent = %d).\n", slot, name, index, m);
        // The call did not happen: the main task goes on as before instead of waiting forever.
        parent->flags &= static_cast<uint16_t>(~TASK_WAIT_CHILD);
        m_save.mainSlot = m;
        return 1;
    }
    m_tasks[slot].parentSlot = static_cast<int16_t>(m);
    Debug_Printf("    script: %02d: load [%s, %d] (parent = %d).\n", slot, name, index, m);
    // Not checked here; a pc outside the code stops the run at the copy's first visit.
    m_tasks[slot].pc = pc;
    return 0;
}

int CSCRIPT::FindTaskByTid(uint32_t tid) const
{
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        // Only the low 16 bits of tid count, so 0x10005 finds task 5. With duplicate ids the
        // lowest slot wins.
        if (m_tasks[i].block && m_tasks[i].tid == static_cast<uint16_t>(tid)) return i;
    }
    return -1;
}

int CSCRIPT::GetTaskName(int slot, char* name, int* index) const
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX) return 1;
    const SCRIPT_TASK_NAME& n = m_save.names[slot];
    if (name) {
        // The whole field is copied, not just the text, so the caller's buffer must be as large as
        // the field.
        std::memcpy(name, n.name, sizeof(n.name));
        name[sizeof(n.name) - 1] = 0;
    }
    // The sign extension turns SCRIPT_INDEX_NONE back into -1, the form Load expects for a loose
    // file.
    if (index) *index = static_cast<int16_t>(n.index);
    return 0;
}

int CSCRIPT::SetTaskName(int slot, const char* name, int index)
{
    if (slot < 0 || slot >= SCRIPT_TASK_MAX) return 1;
    SCRIPT_TASK_NAME& n = m_save.names[slot];
    std::memset(n.name, 0, sizeof(n.name));
    if (name) std::strncpy(n.name, name, sizeof(n.name) - 1);
    // Stored in 16 bits and read back signed, so -1 and 0 to 32767 come back unchanged.
    n.index = static_cast<uint16_t>(index);
    return 0;
}

namespace {

// The block, code and decoded pointers stay out, as they mean nothing in a later run.
// TaskFromImage must copy the same fields, or a restored task would differ from the saved one.
void ImageFromTask(SCRIPT_TASK_IMAGE& im, const CSCRIPT_TASK& t)
{
    im.flags = t.flags;
    im.tid = t.tid;
    im.parentSlot = t.parentSlot;
    im.parentTid = t.parentTid;
    im.wait = t.wait;
    im.size = t.size;
    im.pc = t.pc;
    std::memcpy(im.stack, t.stack, sizeof(im.stack));
    im.sp = t.sp;
    std::memcpy(im.regs, t.regs, sizeof(im.regs));
    im.codeLength = t.codeLength;
}

void TaskFromImage(CSCRIPT_TASK& t, const SCRIPT_TASK_IMAGE& im)
{
    t.flags = im.flags;
    t.tid = im.tid;
    t.parentSlot = im.parentSlot;
    t.parentTid = im.parentTid;
    t.wait = im.wait;
    t.size = im.size;
    t.pc = im.pc;
    std::memcpy(t.stack, im.stack, sizeof(t.stack));
    t.sp = im.sp;
    std::memcpy(t.regs, im.regs, sizeof(t.regs));
    t.codeLength = im.codeLength;
}

}  // namespace

// The destination must hold a whole SCRIPT_SAVE_BLOCK. The names and main slot in m_save are kept
// current as tasks come and go, so only the images are refreshed; free slots are zeroed to leave
// no old task behind.
int CSCRIPT::SaveState(void* destination)
{
    if (!destination) return 1;
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        if (m_tasks[i].block) ImageFromTask(m_save.images[i], m_tasks[i]);
        else std::memset(&m_save.images[i], 0, sizeof(m_save.images[i]));
    }
    std::memcpy(destination, &m_save, sizeof(m_save));
    return 0;
}

// A refused restore leaves no task and an empty name table: names kept from the refused block
// would make the next save name scripts that no task runs.
int CSCRIPT::RefuseRestore()
{
    FreeAllTasks();
    // FreeAllTasks clears the names of used slots only, while a refused block may have named slots
    // that were never loaded.
    for (SCRIPT_TASK_NAME& n : m_save.names) {
        std::memset(n.name, 0, sizeof(n.name));
        n.index = SCRIPT_INDEX_NONE;
    }
    m_save.mainSlot = 0;
    return 1;
}

// A null source leaves the running tasks alone; any other failure empties the machine.
int CSCRIPT::RestoreState(const void* source)
{
    if (!source) return 1;
    return RestoreChecked(source) == 0 ? 0 : RefuseRestore();
}

int CSCRIPT::RestoreChecked(const void* source)
{
    // Must come before the copy: releasing a task clears its name in m_save and would wipe names
    // just brought in. Load also needs the slots free.
    FreeAllTasks();
    std::memcpy(&m_save, source, sizeof(m_save));
    // -1 is allowed, as EndTask sets it when a main task without a parent ends.
    if (m_save.mainSlot < -1 || m_save.mainSlot >= SCRIPT_TASK_MAX) {
        Debug_Printf("[error] script: restore: main slot %d.\n", m_save.mainSlot);
        m_save.mainSlot = 0;
        return 1;
    }
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        SCRIPT_TASK_NAME& n = m_save.names[i];
        if (!n.name[0]) continue;
        // Load measures the name with strlen, which would run past an unterminated field.
        if (!std::memchr(n.name, 0, sizeof(n.name))) {
            Debug_Printf("[error] script: restore: %02d: name not terminated.\n", i);
            n.name[0] = 0;
            return 1;
        }
        char name[64];
        // Load ends in SetTaskName, which zeroes the table entry before copying; given the entry
        // itself, it would erase its own source.
        std::memcpy(name, n.name, sizeof(name));
        const int index = static_cast<int16_t>(n.index);
        if (Load(i, name, index, 0)) return 1;
    }
    // The images must fit the scripts just loaded before any of them is used.
    const SCRIPT_SAVE_BLOCK* src = static_cast<const SCRIPT_SAVE_BLOCK*>(source);
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        if (!m_tasks[i].block) continue;
        SCRIPT_TASK_IMAGE im;
        std::memcpy(&im, &src->images[i], sizeof(im));
        const CSCRIPT_TASK& t = m_tasks[i];
        // A script whose lengths changed since the save is refused, as the saved pc and offsets
        // would no longer fit. A pc equal to the code length and a full stack are accepted: the
        // first just ends the run, the second is a valid depth.
        if (im.size != t.size || im.codeLength != t.codeLength || im.pc < 0 ||
            static_cast<uint32_t>(im.pc) > t.codeLength || im.sp < 0 || im.sp > SCRIPT_STACK_MAX ||
            im.parentSlot < -1 || im.parentSlot >= SCRIPT_TASK_MAX) {
            Debug_Printf("[error] script: restore: %02d: saved task does not fit its script.\n", i);
            FreeAllTasks();
            return 1;
        }
    }
    // A separate pass, so that no task takes its image until all of them have passed.
    for (int i = 0; i < SCRIPT_TASK_MAX; ++i) {
        if (m_tasks[i].block) {
            SCRIPT_TASK_IMAGE im;
            std::memcpy(&im, &src->images[i], sizeof(im));
            TaskFromImage(m_tasks[i], im);
        }
    }
    return 0;
}

// Hands out the raw type and value; for a register operand the value is the register number, and
// the caller looks it up. Either output may be null. On a fault the pc does not move.
int CSCRIPT::FetchOperand(CSCRIPT_TASK* task, uint32_t* type, uint32_t* value)
{
    const uint32_t pc = static_cast<uint32_t>(task->pc);
    // Subtracting avoids an overflow of pc + 5, and a negative pc turns into a huge number and
    // fails. With 100 bytes of code, an operand at 95 fits and one at 96 does not.
    if (pc > task->codeLength || task->codeLength - pc < SCRIPT_OPERAND_SIZE) {
        Fault(task, "operand past the code");
        if (type) *type = 0;
        if (value) *value = 0;
        return 1;
    }
    if (type) *type = task->code[pc];
    if (value) *value = Bytes_GetU32(task->code + pc + 1);
    task->pc = static_cast<int32_t>(pc + SCRIPT_OPERAND_SIZE);
    return 0;
}

void CSCRIPT::AddPc(CSCRIPT_TASK* task, int32_t delta)
{
    // Added as unsigned, so overflow wraps instead of being undefined. The result is not checked
    // here but when the pc is next used.
    task->pc = static_cast<int32_t>(static_cast<uint32_t>(task->pc) + static_cast<uint32_t>(delta));
}

int CSCRIPT::PushValues(CSCRIPT_TASK* task, const uint32_t* values, int n)
{
    // Pushes all the values or none. Comparing n with the room left avoids overflow in sp + n.
    if (n < 0 || task->sp < 0 || n > SCRIPT_STACK_MAX - task->sp) {
        Fault(task, "stack overflow");
        return 1;
    }
    for (int i = 0; i < n; ++i) task->stack[task->sp++] = values[i];
    return 0;
}

int CSCRIPT::PopArgs(CSCRIPT_TASK* task, uint32_t* args, int n)
{
    if (n < 0 || task->sp > SCRIPT_STACK_MAX || n > task->sp) {
        Fault(task, "stack underflow");
        for (int i = 0; i < n; ++i) args[i] = 0;
        return 1;
    }
    task->sp -= n;
    // Arguments come out in the order they were pushed: after pushing 7, 8 and 9, popping two
    // gives args[0] = 8 and args[1] = 9.
    for (int i = 0; i < n; ++i) args[i] = task->stack[task->sp + i];
    return 0;
}

const char* CSCRIPT::GetString(CSCRIPT_TASK* task, uint32_t offset)
{
    // Text from an accepted offset ends inside the block at the latest, thanks to the zeroed bytes
    // after the string area.
    if (offset >= task->size - task->codeLength) {
        Fault(task, "string offset outside the string area");
        return "";
    }
    return reinterpret_cast<const char*>(task->code + task->codeLength + offset);
}

int CSCRIPT::Fault(CSCRIPT_TASK* task, const char* what)
{
    // Only a mark: the handler runs on until it returns. The scheduler then stops the run whatever
    // the handler answered, and clears the mark for the next run.
    m_fault = 1;
    Debug_Printf("[error] script: %02d: %s (pc = %d).\n", SlotOf(task), what, task->pc);
    return SCRIPT_STOP;
}
