// Small helpers for the renderer tests: surfaces filled from pixel lists, pixel reads, and
// pixel packing.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "graphics/g2d.h"

namespace g2dtest {

inline uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t B(uint32_t p) { return p & 0xFF; }
inline uint32_t A(uint32_t p) { return p >> 24; }

// Creates surface id of w x h filled with one value.
inline void Make(CG2D& g, uint32_t id, int w, int h, uint32_t fill)
{
    g.CreateSurface(id, w, h);
    uint32_t* p = g.GetSurfaceBits(id);
    for (int i = 0; i < w * h; ++i) p[i] = fill;
}

// Creates surface id of w x h from pixels given row by row.
inline void MakeFrom(CG2D& g, uint32_t id, int w, int h, const std::vector<uint32_t>& px)
{
    g.CreateSurface(id, w, h);
    uint32_t* p = g.GetSurfaceBits(id);
    for (int i = 0; i < w * h; ++i) p[i] = px[static_cast<size_t>(i)];
}

inline void MakeRandom(CG2D& g, uint32_t id, int w, int h, std::mt19937& rng)
{
    g.CreateSurface(id, w, h);
    uint32_t* p = g.GetSurfaceBits(id);
    for (int i = 0; i < w * h; ++i) p[i] = static_cast<uint32_t>(rng());
}

inline uint32_t Get(CG2D& g, uint32_t id, int x, int y)
{
    int32_t w = 0, h = 0;
    g.GetSurfaceSize(id, &w, &h);
    return g.GetSurfaceBits(id)[y * w + x];
}

inline std::vector<uint32_t> All(CG2D& g, uint32_t id)
{
    int32_t w = 0, h = 0;
    g.GetSurfaceSize(id, &w, &h);
    const uint32_t* p = g.GetSurfaceBits(id);
    return std::vector<uint32_t>(p, p + w * h);
}

// One destination pixel after a 1 x 1 blit of s onto d.
inline uint32_t One(CG2D& g, int32_t op, uint32_t d, uint32_t s, int32_t p0 = 0, int32_t p1 = 0, int32_t p2 = 0,
                    int32_t p3 = 0)
{
    Make(g, 9001, 1, 1, d);
    Make(g, 9002, 1, 1, s);
    g.Blt(9001, 9002, 0, 0, 0, 0, 1, 1, op, p0, p1, p2, p3);
    return Get(g, 9001, 0, 0);
}

// A destination pixel no operation should have written.
const uint32_t kUntouched = 0xDEADBEEFu;

// Pixel (x, y) of a coordinate-encoded source: alpha 0xC0, red x, green y, blue 0x5A, so a
// wrong output names the pixel it came from.
inline uint32_t Coord(int x, int y) { return Px(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0x5A, 0xC0); }

inline void MakeCoord(CG2D& g, uint32_t id, int w, int h)
{
    g.CreateSurface(id, w, h);
    uint32_t* p = g.GetSurfaceBits(id);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = Coord(x, y);
}

// Where a coordinate-source pixel came from, for failure messages.
inline std::string Where(uint32_t p)
{
    if (p == kUntouched) return "untouched";
    return "(" + std::to_string(R(p)) + "," + std::to_string(G(p)) + ")";
}

}  // namespace g2dtest
