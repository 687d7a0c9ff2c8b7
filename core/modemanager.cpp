// The mode manager.
#include "core/modemanager.h"

#include "core/util/debug.h"

CMODE_MANAGER* g_ModeManager = nullptr;

CMODE_MANAGER::CMODE_MANAGER(int32_t n)
    : quitRequested(0),
      quitCode(0),
      prevMode(MODE_NONE),
      currentMode(MODE_NONE),
      nextMode(MODE_NONE),
      stackDepth(0),
      stack{-1, -1, -1, -1},
      slots(n > 0 ? n : 0)
{
    // The trailing parentheses zero the arrays, so a row that was not registered holds null
    // functions, which Call skips and IsBuilt reports as not built.
    init = new MODE_FUNC[slots]();
    main = new MODE_FUNC[slots]();
    uninit = new MODE_FUNC[slots]();
    phase = new uint32_t[slots]();
}

CMODE_MANAGER::~CMODE_MANAGER()
{
    // Releases every mode still open, the topmost first.
    while (stackDepth > 0) {
        // currentMode still names the mode being closed during its uninit; only then does the
        // entry below it become current.
        Call(uninit, currentMode);
        currentMode = stack[stackDepth - 1];
        stackDepth--;
    }
    if (currentMode != MODE_NONE) Call(uninit, currentMode);
    delete[] init;
    delete[] main;
    delete[] uninit;
    delete[] phase;
}

int CMODE_MANAGER::Call(MODE_FUNC* table, int32_t id)
{
    if (!Valid(id) || !table[id]) return 0;
    return table[id](this, id);
}

void CMODE_MANAGER::Register(int32_t id, MODE_FUNC i, MODE_FUNC m, MODE_FUNC u)
{
    if (!Valid(id)) return;
    init[id] = i;
    main[id] = m;
    uninit[id] = u;
}

void CMODE_MANAGER::RequestQuit(uint32_t code)
{
    quitRequested = 1;
    quitCode = code;
}

int CMODE_MANAGER::ChangeNow(int32_t id)
{
    // The mode is current before its init runs, so GetMode and SetPhase inside init already refer
    // to the new mode.
    prevMode = currentMode;
    currentMode = id;
    return Call(init, id);
}

bool CMODE_MANAGER::IsBuilt(int32_t id) const { return Valid(id) && (init[id] || main[id] || uninit[id]); }

void CMODE_MANAGER::SetNext(int32_t id)
{
    if (id != MODE_NONE && !IsBuilt(id)) {
        Debug_Printf("[error] mode: next - mode %d is not built.\n", id);
        return;
    }
    nextMode = id;
}

int CMODE_MANAGER::Push(int32_t id)
{
    if (!IsBuilt(id)) {
        Debug_Printf("[error] mode: push - mode %d is not built.\n", id);
        return 1;
    }
    if (stackDepth >= MODE_STACK_DEPTH) {
        Debug_Printf("[error] mode: push - stack full (mode = %d).\n", id);
        return 1;
    }
    stack[stackDepth++] = currentMode;
    currentMode = id;
    Call(init, id);
    return 0;
}

void CMODE_MANAGER::Pop()
{
    if (stackDepth <= 0) {
        Debug_Printf("[error] mode: pop - stack empty.\n");
        return;
    }
    // The order mirrors Push: uninit runs while the pushed mode is still current and can reach its
    // own phase word.
    Call(uninit, currentMode);
    stackDepth--;
    currentMode = stack[stackDepth];
}

uint32_t CMODE_MANAGER::GetPhase() const { return GetPhaseOf(currentMode); }

uint32_t CMODE_MANAGER::GetPhaseOf(int32_t id) const { return Valid(id) ? phase[id] : 0; }

// Returns the old phase. The manager does not reset a phase word when a mode opens or closes, so
// it keeps its value until the next SetPhase.
uint32_t CMODE_MANAGER::SetPhase(uint32_t value)
{
    if (!Valid(currentMode)) return 0;
    uint32_t old = phase[currentMode];
    phase[currentMode] = value;
    return old;
}

uint32_t CMODE_MANAGER::FrameMove()
{
    // Both requests are cleared before main runs, so only those made during this call count. A
    // SetNext from the init below is lost at the next frame, while a quit requested there is still
    // returned.
    quitRequested = 0;
    nextMode = MODE_NONE;
    Call(main, currentMode);
    if (nextMode != MODE_NONE) {
        int32_t next = nextMode;
        // With modes on the stack this replaces only the topmost one; the entries below stay.
        // Naming the current mode again closes and reopens it.
        Call(uninit, currentMode);
        prevMode = currentMode;
        currentMode = next;
        Call(init, currentMode);
    }
    return quitRequested;
}
