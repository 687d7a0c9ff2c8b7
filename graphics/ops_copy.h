// Kernels of the copies, blends, packed additions and subtractions, channel copies, format
// conversion, colour key, fill and negative. Each follows the G2D_KERNEL signature and trims
// its rectangles to its surfaces before it touches a pixel.
#pragma once
#include "graphics/g2d.h"

void G2D_BltCopy(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltBlendRgb(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAverage(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAddScaled(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAddSat(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltSubScaled(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltSubSat(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltConvertFormat(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltChannelCopy(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltColorKey(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltFillRect(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltNegate(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
