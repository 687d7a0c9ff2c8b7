// Kernels of the alpha draws (plain, additive, subtractive, alpha-gated copy, cross-fade,
// inverted, wave, rotation, scaling) and the in-place tint.
#pragma once
#include "graphics/g2d.h"

void G2D_BltAlpha(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaAdd(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaSub(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaTestCopy(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltCrossFade(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaNegate(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaWave(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaRotate(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAlphaStretch(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltTint(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);

// The rows of the scaled alpha draw and of the cross-fade whose destination rows lie in
// [y0, y1), for the strip drawing (INT64_MIN and INT64_MAX leave a side open); the kernels above
// are these over all rows. Row y of the cross-fade's work picture belongs to destination row
// dy + y. A cross-fade onto one of its own three pictures is drawn whole in the band open above.
void G2D_BltAlphaStretchRows(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0, int64_t y1);
void G2D_BltCrossFadeRows(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0,
                          int64_t y1);

// The scaled alpha draw pixel by pixel as defined, which the kernel above (sampled a row at a
// time and drawn with the fast alpha row) must equal; kept for the tests.
void G2D_BltAlphaStretchRef(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
// The cross-fade as its three whole steps (copy, mix, alpha draw), which the kernel above (the
// steps row by row) must equal; also the kernel's way when the destination is one of the
// three pictures.
void G2D_BltCrossFadeRef(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
