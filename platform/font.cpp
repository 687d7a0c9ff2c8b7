// Font size arithmetic shared by both builds.
#include "platform/font.h"

#include <cstdint>

int32_t Font_PointsToPixels(int32_t points, int32_t dpi)
{
    int64_t n = static_cast<int64_t>(points) * dpi;
    int64_t half = 36;
    return static_cast<int32_t>(n >= 0 ? (n + half) / 72 : -((-n + half) / 72));
}

CFONT* g_Fonts[FONT_SLOTS] = {};
