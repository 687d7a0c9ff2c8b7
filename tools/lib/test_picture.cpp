/*
 * Fills pixels row by row from one seeded generator, so the number and order of draws decide the
 * result. TestPicture_Make sizes the buffer, TestPicture_Fill walks it, and Figure computes the
 * pixels of the figure kind.
 */
#include "tools/lib/test_picture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

uint32_t Figure(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rnd)
{
    // The body: a head circle over a wide ellipse, in units of the picture's size; the signed
    // distance to its outline in pixels gives the soft edge.
    const double fx = x + 0.5, fy = y + 0.5;
    const double hx = w * 0.5, hy = h * 0.18, hr = w * 0.2;
    const double head = std::hypot(fx - hx, fy - hy) - hr;
    const double bx = w * 0.5, by = h * 0.65, brx = w * 0.45, bry = h * 0.4;
    const double nx = (fx - bx) / brx, ny = (fy - by) / bry;
    // Scaling by the shorter half-axis is exact only along that axis; along the longer one the
    // distance comes out too small, which widens the soft edge.
    const double body = (std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(brx, bry);
    const double dist = std::min(head, body);
    // On the outline (dist 0) this gives 127.5, cut to 127 below; dist 1 gives 63.
    double alpha = dist <= -2.0 ? 255.0 : dist >= 2.0 ? 0.0 : 255.0 * (2.0 - dist) / 4.0;
    // The veil: a band where the body is half clear.
    if (alpha == 255.0 && fy > h * 0.55 && fy < h * 0.62) alpha = 128.0;
    const uint32_t a = static_cast<uint32_t>(alpha);
    // Dividing by w - 1 brings the last column to 255; a width of 1 divides by 1 instead of 0.
    const uint32_t r = static_cast<uint32_t>((x * 255) / (w > 1 ? w - 1 : 1)) & 0xFF;
    const uint32_t g = static_cast<uint32_t>((y * 255) / (h > 1 ? h - 1 : 1)) & 0xFF;
    const uint32_t b = (rnd & 0x1F) + 96;
    return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace

void TestPicture_Fill(uint32_t* p, int32_t w, int32_t h, TEST_PICTURE_KIND kind, uint32_t seed)
{
    if (!p || w < 1 || h < 1) return;
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& out = p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // Drawn for every kind; random alpha takes a second draw per pixel.
            const uint32_t c = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
            uint32_t a;
            if (kind == TEST_PICTURE_FIGURE) {
                out = Figure(x, y, w, h, c);
                continue;
            }
            if (kind == TEST_PICTURE_RANDOM_ALPHA) {
                a = static_cast<uint32_t>(rng()) & 0xFF;
            } else {
                const int band = (x / 40 + y / 30) % 4;
                // At x = 120, y = 0 the band is 3 and alpha is 840 & 255 = 72; it wraps past 255,
                // from 254 at x = 146 to 5 at x = 147.
                a = band == 0 ? 0 : band == 1 ? 255 : band == 2 ? 255 : static_cast<uint32_t>((x * 7) & 0xFF);
            }
            out = (a << 24) | c;
        }
}

std::vector<uint32_t> TestPicture_Make(int32_t w, int32_t h, TEST_PICTURE_KIND kind, uint32_t seed)
{
    std::vector<uint32_t> v(w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0);
    TestPicture_Fill(v.data(), w, h, kind, seed);
    return v;
}
