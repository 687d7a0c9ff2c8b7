// Kernels of the neighbourhood filters (edges, 3 x 3 blur, smoothing), the coloured frame and
// the red-key tint.
#pragma once
#include "graphics/g2d.h"

void G2D_BltEdge(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltBlur3x3(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltSmooth(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltFrame(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltRedKey(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
