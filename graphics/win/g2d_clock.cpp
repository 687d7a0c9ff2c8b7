/*
 * Supplies milliseconds from the multimedia timer; the 32-bit count wraps after about 49.7 days.
 */
#include <windows.h>
#include <mmsystem.h>

#include "graphics/g2d.h"

uint32_t G2D_GetMilliseconds() { return static_cast<uint32_t>(timeGetTime()); }
