// Kernels of the scaled copies: the stretch dispatcher with its nearest-neighbour filter, the
// bilinear filter, and the radial bicubic and Lanczos filters.
//
// The bilinear filter has a reference walk, one target pixel at a time, and the fast form the
// kernel uses, which filters each source row across once and mixes target rows from the kept
// rows; both give the same bytes. The fast form's rows run in an SSE2 and an AVX2 form, chosen
// as the alpha row's is (graphics/ops_alpha_avx2.h).
//
// The radial filters have three forms that give the same bytes: a reference that evaluates the
// weight function per neighbour and per target pixel; the earlier table form, which evaluates
// it once per distinct pair of sampling fractions; and the fast form the kernels use, which
// keeps those weights per class of rows, walks the rows in order and spreads each source row
// once into 16-bit pixel pairs, with an SSE2 path and a wider AVX2 path.
#pragma once
#include "graphics/g2d.h"

void G2D_BltStretch(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltStretchBilinear(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltStretchBicubic(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltStretchLanczos2(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltStretchLanczos3(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);

// The bilinear scaled copy of (sx, sy, w, h) to p0 x p1 pixels at (dx, dy).
void G2D_StretchBilinearRef(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_StretchBilinearFast(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
// The fast form's samples of the target rows j0 <= j < j1 (target rows, 0 at the top) that lie
// in the destination, handed over a row at a time instead of written: sink gets the row j, the
// first visible target column i0 and the n samples of the visible columns. The bilinear scaled
// alpha draw samples the same pixels and draws them with the alpha row.
typedef void (*G2D_ROW_SINK)(void* context, int64_t j, int64_t i0, const uint32_t* px, size_t n);
void G2D_SampleBilinearRows(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t j0, int64_t j1,
                            G2D_ROW_SINK sink, void* context);

enum G2D_RADIAL_FILTER : int {
    G2D_RADIAL_BICUBIC = 0,   // Keys cubic, a = -0.75, reach 2
    G2D_RADIAL_LANCZOS2 = 1,  // sinc(r) sinc(r / 2), reach 2
    G2D_RADIAL_LANCZOS3 = 2,  // sinc(r) sinc(r / 3), reach 3
};

// The weight of a neighbour at distance r, in 1/4096; 0 beyond the filter's reach.
int32_t G2D_RadialWeight(int filter, double r);

// The radial scaled copy of (sx, sy, w, h) to p0 x p1 pixels at (dx, dy).
void G2D_StretchRadialRef(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter);
void G2D_StretchRadialFast(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter);
// The fast form with its wide path (two target pixels per 256-bit step, AVX2) on or off; the
// kernels turn it on when the processor has AVX2 (G2D_CpuHasAvx2).
void G2D_StretchRadialFastPath(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter, bool wide);
// The earlier table form of the radial copy (weights per class of fractions, taps unpacked as
// read): the same bytes, kept as the measure of the fast form's speed.
void G2D_StretchRadialTable(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter);
