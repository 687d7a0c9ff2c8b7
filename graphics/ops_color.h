// Kernels of the colour corrections: threshold, gamma, contrast, levels, offsets, greyscale,
// sepia, hue-saturation-lightness, noise, posterisation and tone curves.
#pragma once
#include "graphics/g2d.h"

void G2D_BltThreshold(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltGamma(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltContrast(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltAutoLevel(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltOffset(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltGammaFine(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltGray(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltHsl(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltNoise(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltPosterize(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltSepia(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltToneCurve(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);

// The colour model conversions of the HSL operation (hue in degrees, saturation and lightness
// in percent), single precision.
void G2D_RgbToHsl(int r, int g, int b, int* h, int* s, int* l);
void G2D_HslToRgb(int h, int s, int l, int* r, int* g, int* b);
