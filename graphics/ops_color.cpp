/*
 * Recolours a rectangle of 32-bit pixels from one surface into another, or in place, by
 * thresholds, lookup tables, weighted sums and HSL shifts. Each operation copies its parameters,
 * trims the rectangle to the surfaces and leaves when the fit fails, then prepares its tables or
 * clamped levels before any pixel is touched. The pixel work mostly runs through Map, which hands
 * source pixels to a small function and stores the result; the level histogram and the grey noise
 * have loops of their own. Operations differ in what happens to alpha: some keep it, some write
 * zero, and some let a parameter decide.
 */
#include "graphics/ops_color.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/ops_copy.h"
#include "graphics/random.h"

namespace {

// Rows are packed with no padding, so the stride is the width. The product is taken in size_t so
// that a large surface cannot overflow 32 bits. Nothing is bounds-checked: coordinates must come
// from a fitted rectangle.
inline uint32_t* At(G2D_SURFACE* s, int32_t x, int32_t y)
{
    return s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->width) + x;
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Works on a copy, so trimming never alters the caller's parameters. r is only usable when this
// returns true.
inline bool Fit(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, G2D_BLTPARAM* r)
{
    if (!dst || !src) return false;
    *r = *bp;
    return G2D_FitToSurfaces(dst, src, r);
}

// The channels are not masked, so each must already be within 0..255; a larger value would spill
// into its neighbour.
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Applies fn(source pixel) -> destination pixel over the rectangle, top row first.
template <typename Fn>
void Map(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& r, Fn fn)
{
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        const uint32_t* s = At(src, r.sx, r.sy + y);
        // The source pixel is read before its destination is written, so drawing a rectangle onto
        // itself works.
        for (int32_t x = 0; x < r.w; ++x) d[x] = fn(s[x]);
    }
}

}  // namespace

void G2D_BltThreshold(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // A negative level becomes a huge unsigned number, which no lightness exceeds, so the result
    // is all black.
    const uint32_t threshold = static_cast<uint32_t>(r.p0);
    Map(dst, src, r, [&](uint32_t s) {
        const uint32_t R = (s >> 16) & 0xFF, G = (s >> 8) & 0xFF, B = s & 0xFF;
        const uint32_t mx = std::max(R, std::max(G, B)), mn = std::min(R, std::min(G, B));
        // Lightness in whole percent, from the sum of the largest and smallest channel (at most
        // 510). With a threshold of 50 a sum of 260 gives 50 and stays black, while 261 gives 51
        // and turns white. Alpha is zero either way.
        const uint32_t L = ((mx + mn) * 100) / 510;
        return threshold < L ? 0x00FFFFFFu : 0u;
    });
}

void G2D_BltGamma(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const uint8_t* table = g2d->GammaTableA();
    // The table holds one 256-byte row per level from -100 to 100, so level 0 starts at byte
    // 25600. The clamp keeps the pointer inside those 201 rows.
    const uint8_t* tr = table + (Clamp(r.p0, -100, 100) + 100) * 256;
    const uint8_t* tg = table + (Clamp(r.p1, -100, 100) + 100) * 256;
    const uint8_t* tb = table + (Clamp(r.p2, -100, 100) + 100) * 256;
    Map(dst, src, r, [&](uint32_t s) { return Pack(tr[(s >> 16) & 0xFF], tg[(s >> 8) & 0xFF], tb[s & 0xFF], 0); });
}

void G2D_BltGammaFine(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const uint8_t* table = g2d->GammaTableB();
    // Here the levels run from 1 to 1000, one row each, so level 1 is the first row; a parameter
    // of 0 is treated as 1.
    const uint8_t* tr = table + (Clamp(r.p0, 1, 1000) - 1) * 256;
    const uint8_t* tg = table + (Clamp(r.p1, 1, 1000) - 1) * 256;
    const uint8_t* tb = table + (Clamp(r.p2, 1, 1000) - 1) * 256;
    // The source alpha passes through when p3 is set and becomes zero otherwise.
    const uint32_t alphaMask = r.p3 != 0 ? 0xFF000000u : 0;
    Map(dst, src, r,
        [&](uint32_t s) { return (s & alphaMask) | Pack(tr[(s >> 16) & 0xFF], tg[(s >> 8) & 0xFF], tb[s & 0xFF], 0); });
}

void G2D_BltContrast(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // If p0 is above p1, both bounds become p1; the divisor below is therefore never less than 1.
    const int64_t lo = std::min(r.p0, r.p1), hi = r.p1;
    const int64_t gain = 65536 / (hi - lo + 1);
    // Bounds beyond the byte range are held at 0 and 255.
    const int64_t clo = std::max<int64_t>(lo, 0), chi = std::min<int64_t>(hi, 255);
    uint8_t map[256];
    for (int c = 0; c < 256; ++c) {
        // Stretches around 128 with a gain in 1/256 steps, then holds the result between the
        // bounds. For bounds 64 and 191 the gain is 512, a doubling: 100 becomes 72, and 90 would
        // become 52 but is held at 64. Bounds 0 and 255 give a gain of 256 and change nothing.
        int64_t v = (((c - 128) * gain) >> 8) + 128;
        v = std::max(clo, std::min(chi, v));
        map[c] = static_cast<uint8_t>(std::max<int64_t>(0, std::min<int64_t>(255, v)));
    }
    Map(dst, src, r, [&](uint32_t s) { return Pack(map[(s >> 16) & 0xFF], map[(s >> 8) & 0xFF], map[s & 0xFF], 0); });
}

// Finds the median brightness of the source rectangle and bends the tones so that it lands near
// the middle of the range, with p0 moving the pivot. The histogram must be complete before Map
// runs, because source and destination may be the same pixels.
void G2D_BltAutoLevel(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    uint64_t hist[256] = {};
    for (int32_t y = 0; y < r.h; ++y) {
        const uint32_t* s = At(src, r.sx, r.sy + y);
        for (int32_t x = 0; x < r.w; ++x) {
            const uint32_t p = s[x];
            // The weights add up to 256, so white lands in bin 255 and the index never leaves the
            // histogram.
            hist[(77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8]++;
        }
    }
    const uint64_t half = (static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h)) / 2;
    uint64_t total = 0;
    int m = 255;
    for (int i = 0; i < 256; ++i) {
        total += hist[i];
        if (total > half) {
            m = i;
            break;
        }
    }
    const uint64_t excess = total - half;
    // Decides by how far the bin reaches past the halfway count. With 100 pixels and 20 in bin m,
    // a running total of 55 exceeds half by 5, less than 10, and m stands; a total of 65 exceeds
    // it by 15 and m - 1 is taken.
    const int median = (hist[m] / 2 > excess) ? m : m - 1;
    // The limits 2 and 254 keep both divisors below at 1 or more.
    const int M = static_cast<int>(std::max<int64_t>(2, std::min<int64_t>(254, static_cast<int64_t>(median) + r.p0)));
    // Slopes in 1/4096 steps: values below M spread over 0..127, the rest over 128..255. For M =
    // 128 both slopes are 4096 and the map leaves every value as it is.
    const int32_t lo = 0x7F000 / (M - 1), hi = 0x7F000 / (255 - M);
    uint8_t map[256];
    for (int c = 0; c < 256; ++c) map[c] = static_cast<uint8_t>(c < M ? (c * lo) >> 12 : (((c - M) * hi) >> 12) + 128);
    Map(dst, src, r, [&](uint32_t s) {
        return (s & 0xFF000000u) | Pack(map[(s >> 16) & 0xFF], map[(s >> 8) & 0xFF], map[s & 0xFF], 0);
    });
}

// Adds a signed amount to each of the four channels, alpha included. When both surfaces are the
// same one, the source position is ignored and each pixel is changed where it lies.
void G2D_BltOffset(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r = *bp;
    if (!dst || !src) return;
    const bool inPlace = dst == src;
    if (inPlace) {
        r.sx = r.dx;
        r.sy = r.dy;
    }
    if (!G2D_FitToSurfaces(dst, inPlace ? nullptr : src, &r)) return;
    // Taken again after the fit, so that reading and writing start at the same trimmed position.
    if (inPlace) {
        r.sx = r.dx;
        r.sy = r.dy;
    }
    // Limits the sums passed to G2D_Clamp to -255..510.
    const int pr = Clamp(r.p0, -255, 255), pg = Clamp(r.p1, -255, 255), pb = Clamp(r.p2, -255, 255),
              pa = Clamp(r.p3, -255, 255);
    Map(dst, src, r, [&](uint32_t s) {
        return Pack(static_cast<uint32_t>(G2D_Clamp(static_cast<int>((s >> 16) & 0xFF) + pr)),
                    static_cast<uint32_t>(G2D_Clamp(static_cast<int>((s >> 8) & 0xFF) + pg)),
                    static_cast<uint32_t>(G2D_Clamp(static_cast<int>(s & 0xFF) + pb)),
                    static_cast<uint32_t>(G2D_Clamp(static_cast<int>(s >> 24) + pa)));
    });
}

void G2D_BltGray(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const uint32_t alphaMask = r.p0 != 0 ? 0xFF000000u : 0;
    Map(dst, src, r, [&](uint32_t s) {
        // The weights total 256, so white stays 255 and the grey needs no clamp.
        const uint32_t Y = (77 * ((s >> 16) & 0xFF) + 151 * ((s >> 8) & 0xFF) + 28 * (s & 0xFF)) >> 8;
        return (s & alphaMask) | Pack(Y, Y, Y, 0);
    });
}

void G2D_BltSepia(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const uint32_t cr = static_cast<uint32_t>(Clamp(r.p0, 0, 255)), cg = static_cast<uint32_t>(Clamp(r.p1, 0, 255)),
                   cb = static_cast<uint32_t>(Clamp(r.p2, 0, 255));
    const uint32_t alphaMask = r.p3 != 0 ? 0xFF000000u : 0;
    Map(dst, src, r, [&](uint32_t s) {
        // The weights total 100, so Y reaches 25500 for white, which then takes exactly the tint
        // colour. The largest product, 25500 x 255, fits well within 32 bits.
        const uint32_t Y = 30 * ((s >> 16) & 0xFF) + 59 * ((s >> 8) & 0xFF) + 11 * (s & 0xFF);
        return (s & alphaMask) | Pack(Y * cr / 25500, Y * cg / 25500, Y * cb / 25500, 0);
    });
}

void G2D_BltPosterize(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    uint8_t map[256];
    // Filled once per draw and shared by the three colour channels; alpha is kept.
    g2d->GetPosterizeMap(r.p0, map);
    Map(dst, src, r, [&](uint32_t s) {
        return (s & 0xFF000000u) | Pack(map[(s >> 16) & 0xFF], map[(s >> 8) & 0xFF], map[s & 0xFF], 0);
    });
}

void G2D_BltToneCurve(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    uint8_t curves[3][256];
    // One curve per channel in the order red, green, blue, all built from the same four
    // parameters.
    g2d->GetToneCurves(r.p0, r.p1, r.p2, r.p3, curves);
    Map(dst, src, r, [&](uint32_t s) {
        return (s & 0xFF000000u) |
               Pack(curves[0][(s >> 16) & 0xFF], curves[1][(s >> 8) & 0xFF], curves[2][s & 0xFF], 0);
    });
}

void G2D_BltNoise(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    // With all three levels zero no source pixel matters, so only the destination limits the
    // rectangle. A source surface must still be given.
    const bool grey = bp->p0 == 0 && bp->p1 == 0 && bp->p2 == 0;
    G2D_BLTPARAM r = *bp;
    if (!G2D_FitToSurfaces(dst, grey ? nullptr : src, &r)) return;
    const uint32_t* palette = g2d->NoisePalette();
    if (grey) {
        for (int32_t y = 0; y < r.h; ++y) {
            uint32_t* d = At(dst, r.dx, r.dy + y);
            for (int32_t x = 0; x < r.w; ++x) d[x] = palette[G2D_Random() & 255];
        }
        return;
    }
    // At full source weight no noise would remain, so the pixels are copied without drawing random
    // numbers. The copy carries the source alpha along, whereas the mix below writes zero.
    if (r.p0 == 256 && r.p1 == 256 && r.p2 == 256) {
        G2D_BltCopy(g2d, dst, src, &r);
        return;
    }
    const int32_t* rowR = G2D_MulRow(Clamp(r.p0, 0, 256));
    const int32_t* rowG = G2D_MulRow(Clamp(r.p1, 0, 256));
    const int32_t* rowB = G2D_MulRow(Clamp(r.p2, 0, 256));
    Map(dst, src, r, [&](uint32_t s) {
        // One random value serves all three channels, so the noise itself is grey. The differences
        // run from -255 to 255, so the multiplication rows are indexed on both sides of zero.
        const int n = G2D_Random() & 255;
        const int R = static_cast<int>((s >> 16) & 0xFF), G = static_cast<int>((s >> 8) & 0xFF),
                  B = static_cast<int>(s & 0xFF);
        return Pack(static_cast<uint32_t>(n + rowR[R - n]), static_cast<uint32_t>(n + rowG[G - n]),
                    static_cast<uint32_t>(n + rowB[B - n]), 0);
    });
}

// --- hue, saturation, lightness ---------------------------------------------------------------

void G2D_RgbToHsl(int R, int G, int B, int* H, int* S, int* L)
{
    const float r = static_cast<float>(R) / 255.0f, g = static_cast<float>(G) / 255.0f,
                b = static_cast<float>(B) / 255.0f;
    // Divided exactly as the channels are, so the equality tests below match the largest channel
    // without rounding trouble.
    const float mx = static_cast<float>(std::max(R, std::max(G, B))) / 255.0f;
    const float mn = static_cast<float>(std::min(R, std::min(G, B))) / 255.0f;
    const float l = (mx + mn) * 0.5f;
    *L = static_cast<int>(l * 100.0f);
    // Greys have no hue, and leaving here also avoids a division by zero.
    if (mx == mn) {
        *H = 0;
        *S = 0;
        return;
    }
    const float delta = mx - mn;
    float h = 0.0f;
    // On a tie the later test wins. Yellow (255, 255, 0) matches red and green, and the green line
    // gives -1 + 2 = 1, hence 60 degrees.
    if (r == mx) h = (g - b) / delta;
    if (g == mx) h = (b - r) / delta + 2.0f;
    if (b == mx) h = (r - g) / delta + 4.0f;
    h = h * 60.0f;
    // Negative when red is largest and blue exceeds green, as for hues between magenta and red.
    if (h < 0.0f) h += 360.0f;
    *H = static_cast<int>(h);
    if (l <= 0.5f) *S = static_cast<int>((delta / (mx + mn)) * 100.0f);
    else *S = static_cast<int>((delta / (2.0f - (mx + mn))) * 100.0f);
}

namespace {

// One channel as a function of its shifted hue: it climbs from m1 to m2 over 0..60, holds until
// 180, falls back by 240 and stays at m1. Hue 360 gives m1, the same as hue 0.
int HslChannel(float m1, float m2, int hue)
{
    const float h = static_cast<float>(hue);
    float v;
    if (hue < 60) v = m1 + (m2 - m1) * h / 60.0f;
    else if (hue < 180) v = m2;
    else if (hue < 240) v = m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    else v = m1;
    return Clamp(static_cast<int>(v * 255.0f), 0, 255);
}

int Mod360(int h)
{
    // The remainder of a negative number is negative in C++: -120 becomes 240.
    int m = h % 360;
    return m < 0 ? m + 360 : m;
}

}  // namespace

// Reads the three channels off one curve, 120 degrees apart. For H 0, S 100, L 50 the limits are 0
// and 1: red reads hue 120 and gets 255, green reads 0 and blue 240, both giving 0. H must lie in
// 0..360, since green uses it unwrapped.
void G2D_HslToRgb(int H, int S, int L, int* R, int* G, int* B)
{
    const float s = static_cast<float>(S) / 100.0f, l = static_cast<float>(L) / 100.0f;
    float m1, m2;
    if (L > 50) {
        m2 = (1.0f - s) * l + s;
        m1 = 2.0f * l - m2;
    } else {
        m1 = (1.0f - s) * l;
        m2 = 2.0f * l - m1;
    }
    *B = HslChannel(m1, m2, Mod360(H - 120));
    *G = HslChannel(m1, m2, H);
    *R = HslChannel(m1, m2, Mod360(H + 120));
}

void G2D_BltHsl(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // Offsets far outside the ranges end at the same clamps; holding them there keeps the sums
    // in range.
    const int dh = Clamp(r.p0, -1000, 1000), ds = Clamp(r.p1, -1000, 1000), dl = Clamp(r.p2, -1000, 1000);
    Map(dst, src, r, [&](uint32_t s) {
        int H, S, L;
        G2D_RgbToHsl(static_cast<int>((s >> 16) & 0xFF), static_cast<int>((s >> 8) & 0xFF), static_cast<int>(s & 0xFF),
                     &H, &S, &L);
        // The hue stops at the ends instead of wrapping: 350 plus 20 becomes 360, which is red.
        // Whole degrees and percents also lose precision, so even zero offsets can change a pixel;
        // grey 100 has lightness 39 and returns as 99.
        H = Clamp(H + dh, 0, 360);
        S = Clamp(S + ds, 0, 100);
        L = Clamp(L + dl, 0, 100);
        int R, G, B;
        G2D_HslToRgb(H, S, L, &R, &G, &B);
        return Pack(static_cast<uint32_t>(R), static_cast<uint32_t>(G), static_cast<uint32_t>(B), 0);
    });
}
