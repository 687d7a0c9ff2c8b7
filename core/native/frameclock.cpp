// Native stand-in for the frame timer's clock: a steady millisecond count.
#include <chrono>

#include "core/frametimer.h"

namespace {
uint32_t Now()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
void Nothing() {}
const FRAME_CLOCK kClock = {Now, Nothing, Nothing};
}  // namespace

const FRAME_CLOCK* FrameClock_System() { return &kClock; }
