#include <chrono>

#include "graphics/g2d.h"

// Milliseconds of a monotonic clock, wrapping at 2^32 like the Windows counter.
uint32_t G2D_GetMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
