// Row functions of the per-frame pixel operations, each in two forms: a plain reference that
// follows the table-driven definition (MulTab, SatTab, ClampTab) and a fast SSE2 form that
// gives the same bytes. The kernels use the fast form; tests hold the two against each other.
//
// d and s may not overlap unless they are the same pointer (in-place rows).
#pragma once
#include <cstdint>

// Alpha draw: a = clamp(sA + offset), k = 255 - a, each colour c = s + MulTab[k][d - s].
// keepAlpha: the destination keeps its alpha byte, else it becomes 0. invert: the source colour
// is used inverted (s XOR 0x00FFFFFF). offset is -255..255. The fast form runs the AVX2 or the
// SSE2 form of graphics/ops_alpha_avx2.h.
void G2D_RowAlphaRef(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert);
void G2D_RowAlphaFast(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert);

// Per-channel mix: c = s + MulTab[L][d - s] with levels 0..256 for red, green, blue; alpha
// mixed with the red level when mixAlpha, else 0.
void G2D_RowBlendRgbRef(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha);
void G2D_RowBlendRgbFast(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha);
// The same mix of d's pixels written to out instead (out may be d, else it overlaps neither):
// the bytes of copying d to out and mixing there, in one pass.
void G2D_RowBlendRgbIntoFast(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha);

// The cross-fade's row: out becomes the mix of to into from at the level, alpha mixed
// (G2D_RowBlendRgbIntoFast(out, from, to, n, level, level, level, true)); with d, then the plain
// alpha draw of out onto d (G2D_RowAlphaFast(d, out, n, 0, false, false)). out overlaps none of
// the others. In the AVX2 form out bypasses the caches: run G2D_StreamFence after the rows.
void G2D_RowCrossFadeFast(uint32_t* out, const uint32_t* from, const uint32_t* to, int n, int level, uint32_t* d);
// Orders the stores made past the caches before every later store, so that another thread that
// is handed the rows afterwards reads them.
void G2D_StreamFence();

// Colours min(255, d + s) per channel, alpha (dA + sA) mod 256.
void G2D_RowAddSatRef(uint32_t* d, const uint32_t* s, int n);
void G2D_RowAddSatFast(uint32_t* d, const uint32_t* s, int n);

// Colours max(0, d - s) per channel, alpha (dA - sA) mod 256.
void G2D_RowSubSatRef(uint32_t* d, const uint32_t* s, int n);
void G2D_RowSubSatFast(uint32_t* d, const uint32_t* s, int n);

// Mode 0: half d plus half s; mode 1: a quarter of each plus half d; alpha 0.
void G2D_RowAverageRef(uint32_t* d, const uint32_t* s, int n, int mode);
void G2D_RowAverageFast(uint32_t* d, const uint32_t* s, int n, int mode);

// In place: c = t + MulTab[level][d - t] with the colour (r, g, b) 0..255, level 0..256; alpha 0.
void G2D_RowTintRef(uint32_t* d, int n, int r, int g, int b, int level);
void G2D_RowTintFast(uint32_t* d, int n, int r, int g, int b, int level);
