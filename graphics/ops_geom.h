// Kernels of the geometric copies: mirror, mosaic, sine wave, rotation about a point and the
// quarter turn into a corner.
#pragma once
#include "graphics/g2d.h"

void G2D_BltMirror(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltMosaic(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltWave(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltRotate(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltRotate90(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
