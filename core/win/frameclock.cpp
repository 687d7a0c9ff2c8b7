// The frame timer's clock: timeGetTime with a 1 ms timer resolution.
#include <windows.h>
#include <mmsystem.h>

#include "core/frametimer.h"

namespace {
uint32_t Now() { return timeGetTime(); }
void Begin() { timeBeginPeriod(1); }
void End() { timeEndPeriod(1); }
const FRAME_CLOCK kClock = {Now, Begin, End};
}  // namespace

const FRAME_CLOCK* FrameClock_System() { return &kClock; }
