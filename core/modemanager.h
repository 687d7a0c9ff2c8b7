// The mode manager: per mode id its init, main and uninit functions and one phase word; the
// current, previous and next mode; a short stack for modes that run over another one; and the
// quit request that the modes hand to the frame tick.
#pragma once
#include <cstdint>

enum MODE_ID : int32_t {
    MODE_NONE = -1,
    MODE_BOOT = 0,
    MODE_TITLE = 1,
    MODE_GAME = 2,
    MODE_SAVEDATA = 3,
    MODE_OPTION = 4,
    MODE_ALBUM = 5,
    MODE_MUSIC = 6,
    MODE_REPLAY = 7,
    MODE_THEATRE = 8,
    MODE_HOME = 9,
    MODE_MSGLOG = 10,
    MODE_DLG = 11,
    MODE_NAMEENTRY = 12,
    MODE_CHAPTER = 13,
    MODE_MAP = 14,
    MODE_COUNT = 15,
};

enum { MODE_SLOTS = 16, MODE_STACK_DEPTH = 4 };

class CMODE_MANAGER;
typedef int (*MODE_FUNC)(CMODE_MANAGER* manager, int32_t id);

class CMODE_MANAGER {
public:
    explicit CMODE_MANAGER(int32_t slots);
    ~CMODE_MANAGER();
    CMODE_MANAGER(const CMODE_MANAGER&) = delete;
    CMODE_MANAGER& operator=(const CMODE_MANAGER&) = delete;

    void Register(int32_t id, MODE_FUNC init, MODE_FUNC main, MODE_FUNC uninit);

    void RequestQuit(uint32_t code);
    uint32_t GetQuitCode() const { return quitCode; }
    void CancelQuit() { quitRequested = 0; }
    uint32_t IsQuitRequested() const { return quitRequested; }

    int32_t GetPrevMode() const { return prevMode; }
    void SetPrevMode(int32_t id) { prevMode = id; }
    int32_t GetMode() const { return currentMode; }
    int32_t GetNext() const { return nextMode; }
    int32_t GetStackDepth() const { return stackDepth; }

    // Immediate switch: the current mode is not uninitialised. Returns what init returns.
    int ChangeNow(int32_t id);
    // A switch that FrameMove carries out once the current main has returned. A mode whose row
    // has no function is refused with a trace line (the next mode stays as it was).
    void SetNext(int32_t id);
    // Runs mode id over the current one. 1 when the stack is full or the mode's row has no
    // function (nothing changes).
    int Push(int32_t id);
    // True when the mode's row has at least one function.
    bool IsBuilt(int32_t id) const;
    // Ends the pushed mode and resumes the one below without initialising it again.
    // Does nothing when no mode is pushed.
    void Pop();

    uint32_t GetPhase() const;
    uint32_t SetPhase(uint32_t value);
    // The phase word of any slot (for inspection).
    uint32_t GetPhaseOf(int32_t id) const;

    // One frame of the current mode, then a pending switch. Returns quitRequested.
    uint32_t FrameMove();

private:
    int Call(MODE_FUNC* table, int32_t id);
    bool Valid(int32_t id) const { return id >= 0 && id < slots; }

    MODE_FUNC* init;
    MODE_FUNC* main;
    MODE_FUNC* uninit;
    uint32_t quitRequested;
    uint32_t quitCode;
    int32_t prevMode;
    int32_t currentMode;
    int32_t nextMode;
    int32_t stackDepth;
    int32_t stack[MODE_STACK_DEPTH];
    uint32_t* phase;
    int32_t slots;
};

extern CMODE_MANAGER* g_ModeManager;
