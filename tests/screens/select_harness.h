// A mode manager with the game as a recording stand-in below the screens that the script pushes
// over it (name entry, chapter, map), the real dialog box, recording save and option modes and
// the fake screen services; one Frame() is one main of the current mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/modemanager.h"
#include "platform/button.h"
#include "tests/screens/skeleton_fakes.h"

class SelectHarness {
public:
    SelectHarness();
    ~SelectHarness();
    // The game runs; then `mode` is pushed over it, its loading job run at once
    // and collected by the first poll.
    void Push(int32_t mode);
    // One frame with the pointer on row `row` of the current button table (-1: off every
    // button) and the actions pressed.
    void Frame(int32_t row = -1, uint32_t pressed = 0);
    // Frames until the phase is `phase` or the pushed mode is gone; false after `limit` frames.
    bool RunUntilPhase(uint32_t phase, int limit = 200);
    bool RunUntilPopped(int limit = 200);
    void Decide(int32_t row) { Frame(row, 1u << 1); }  // ACTION_DECIDE
    uint32_t Phase() const { return manager.GetPhase(); }
    int32_t Mode() const { return manager.GetMode(); }
    int Calls(const std::string& what) const;

    FakeScreen fake;
    CMODE_MANAGER manager{MODE_SLOTS};
    std::vector<std::string> calls;  // the stand-in modes' init, main and uninit
    int32_t pushed = -1;
    int32_t hoverRow = -1;   // where Frame last put the pointer
    uint32_t jobResult = 2;  // the job runs at once when started; JOB_BUSY after the poll
};
