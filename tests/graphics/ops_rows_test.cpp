// The vector rows against the reference rows: exhaustive where the inputs are few enough, large
// random inputs elsewhere, with row lengths that leave every remainder of the 4- and 8-pixel
// steps. The alpha row is tested in each of its forms (SSE2, and AVX2 where it runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/ops_alpha_avx2.h"
#include "graphics/ops_rows.h"
#include "tools/lib/test_picture.h"

namespace {

const char* PathName(G2D_ALPHA_PATH p) { return p == G2D_ALPHA_PATH_AVX2 ? "AVX2" : "SSE2"; }

// Runs fn with each form of the alpha row that this processor runs chosen in turn, and chooses
// the renderer's own choice again afterwards.
template <typename Fn>
void ForEachAlphaPath(Fn fn)
{
    const G2D_ALPHA_PATH was = G2D_GetAlphaPath();
    for (G2D_ALPHA_PATH path : {G2D_ALPHA_PATH_SSE2, G2D_ALPHA_PATH_AVX2}) {
        if (G2D_SetAlphaPath(path) != path) continue;
        SCOPED_TRACE(PathName(path));
        fn(path);
    }
    G2D_SetAlphaPath(was);
}

std::vector<uint32_t> RandomRow(std::mt19937& rng, int n)
{
    std::vector<uint32_t> v(static_cast<size_t>(n));
    for (uint32_t& p : v) p = static_cast<uint32_t>(rng());
    return v;
}

// Biases alpha toward the extremes, where the rules have their edges.
std::vector<uint32_t> AlphaRow(std::mt19937& rng, int n)
{
    std::vector<uint32_t> v = RandomRow(rng, n);
    for (uint32_t& p : v) {
        const uint32_t pick = rng() % 4;
        if (pick == 0) p |= 0xFF000000u;
        else if (pick == 1) p &= 0x00FFFFFFu;
    }
    return v;
}

TEST(G2dRows, AlphaPathChoice)
{
    const G2D_ALPHA_PATH was = G2D_GetAlphaPath();
    // The renderer's own choice is the widest form that runs here.
    EXPECT_EQ(was, G2D_CanRunAvx2() ? G2D_ALPHA_PATH_AVX2 : G2D_ALPHA_PATH_SSE2);
    EXPECT_EQ(G2D_SetAlphaPath(G2D_ALPHA_PATH_SSE2), G2D_ALPHA_PATH_SSE2);
    EXPECT_EQ(G2D_GetAlphaPath(), G2D_ALPHA_PATH_SSE2);
    // A form that cannot run is refused and the SSE2 form stays.
    EXPECT_EQ(G2D_SetAlphaPath(G2D_ALPHA_PATH_AVX2), G2D_CanRunAvx2() ? G2D_ALPHA_PATH_AVX2 : G2D_ALPHA_PATH_SSE2);
    EXPECT_EQ(G2D_SetAlphaPath(static_cast<G2D_ALPHA_PATH>(7)), G2D_ALPHA_PATH_SSE2);
    G2D_SetAlphaPath(was);
    if (!G2D_CanRunAvx2()) GTEST_SKIP() << "this processor does not run AVX2: only the SSE2 form is tested";
}

TEST(G2dRows, AlphaExhaustiveAtOffsetZero)
{
    ForEachAlphaPath([](G2D_ALPHA_PATH) {
        // Every (source byte, alpha, destination byte) in the blue channel, with the other two
        // channels carrying different combinations of the same bytes.
        std::vector<uint32_t> src(256), fast(256), ref(256);
        for (int a = 0; a < 256; ++a)
            for (int s = 0; s < 256; ++s) {
                for (int d = 0; d < 256; ++d) {
                    src[static_cast<size_t>(d)] = (static_cast<uint32_t>(a) << 24) |
                                                  (static_cast<uint32_t>(255 - s) << 16) |
                                                  (static_cast<uint32_t>(s ^ 0x5A) << 8) | static_cast<uint32_t>(s);
                    fast[static_cast<size_t>(d)] = ref[static_cast<size_t>(d)] = (static_cast<uint32_t>(d ^ a) << 24) |
                                                                                 (static_cast<uint32_t>((d * 7) & 255)
                                                                                  << 16) |
                                                                                 (static_cast<uint32_t>(255 - d) << 8) |
                                                                                 static_cast<uint32_t>(d);
                }
                const bool keep = (s & 1) != 0;
                G2D_RowAlphaRef(ref.data(), src.data(), 256, 0, keep, false);
                G2D_RowAlphaFast(fast.data(), src.data(), 256, 0, keep, false);
                ASSERT_EQ(fast, ref) << "a=" << a << " s=" << s;
            }
    });
}

TEST(G2dRows, AlphaRandomOffsetsInvertAndLengths)
{
    ForEachAlphaPath([](G2D_ALPHA_PATH) {
        std::mt19937 rng(11);
        const int offsets[] = {-255, -128, -1, 0, 1, 77, 254, 255};
        for (int round = 0; round < 2000; ++round) {
            const int n = static_cast<int>(rng() % 70);
            const int offset = offsets[rng() % 8];
            const bool keep = rng() & 1, invert = rng() & 1;
            const std::vector<uint32_t> s = AlphaRow(rng, n + 8);
            // Eight pixels past the row that neither form may write.
            std::vector<uint32_t> ref = RandomRow(rng, n + 8), fast = ref;
            G2D_RowAlphaRef(ref.data(), s.data(), n, offset, keep, invert);
            G2D_RowAlphaFast(fast.data(), s.data(), n, offset, keep, invert);
            ASSERT_EQ(fast, ref) << "n=" << n << " offset=" << offset;
        }
    });
}

TEST(G2dRows, AlphaDrawOfPicturesMatchesTheReferenceRows)
{
    // Whole pictures through the renderer's alpha draw, whose rows take the short ways for
    // opaque and clear groups: widths that leave every tail of the 8-pixel steps, groups that
    // straddle the edges of the bands and of the figure, both alpha rules, plain and inverted,
    // and the offsets that choose each of the row's modes.
    struct Case {
        TEST_PICTURE_KIND kind;
        int w, h;
        int32_t op, offset, keep;
    } cases[] = {
        {TEST_PICTURE_BANDS, 333, 64, G2D_OP_ALPHA, 0, 0},
        {TEST_PICTURE_BANDS, 256, 61, G2D_OP_ALPHA, 0, 1},
        {TEST_PICTURE_FIGURE, 97, 120, G2D_OP_ALPHA, 0, 0},
        {TEST_PICTURE_FIGURE, 97, 120, G2D_OP_ALPHA, 0, 1},
        {TEST_PICTURE_FIGURE, 101, 77, G2D_OP_ALPHA_NEGATE, 0, 1},
        {TEST_PICTURE_BANDS, 203, 40, G2D_OP_ALPHA_NEGATE, 0, 0},
        {TEST_PICTURE_RANDOM_ALPHA, 67, 33, G2D_OP_ALPHA, 0, 0},
        {TEST_PICTURE_FIGURE, 95, 90, G2D_OP_ALPHA, 255, 0},
        {TEST_PICTURE_FIGURE, 95, 90, G2D_OP_ALPHA, -255, 1},
        {TEST_PICTURE_BANDS, 129, 33, G2D_OP_ALPHA, -40, 0},
        {TEST_PICTURE_FIGURE, 94, 50, G2D_OP_ALPHA, 90, 1},
    };
    ForEachAlphaPath([&](G2D_ALPHA_PATH) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.w << "x" << c.h << " op " << c.op
                                            << " offset " << c.offset << " keep " << c.keep);
            const std::vector<uint32_t> pic = TestPicture_Make(c.w, c.h, c.kind, 5);
            std::mt19937 rng(static_cast<uint32_t>(c.w * 31 + c.h));
            std::vector<uint32_t> dst = RandomRow(rng, c.w * c.h);
            // The expected frame: each row through the reference row.
            std::vector<uint32_t> ref = dst;
            for (int y = 0; y < c.h; ++y)
                G2D_RowAlphaRef(ref.data() + y * c.w, pic.data() + y * c.w, c.w, c.offset, c.keep != 0,
                                c.op == G2D_OP_ALPHA_NEGATE);
            CG2D g(c.w, c.h, 32);
            ASSERT_EQ(g.CreateSurface(1, c.w, c.h), 0);
            ASSERT_EQ(g.CreateSurface(2, c.w, c.h), 0);
            std::copy(dst.begin(), dst.end(), g.GetSurfaceBits(1));
            std::copy(pic.begin(), pic.end(), g.GetSurfaceBits(2));
            g.Blt(1, 2, 0, 0, 0, 0, c.w, c.h, c.op, c.offset, c.keep, 0, 0);
            const uint32_t* got = g.GetSurfaceBits(1);
            ASSERT_EQ(std::vector<uint32_t>(got, got + c.w * c.h), ref);
        }
    });
}

TEST(G2dRows, BlendRgbEveryLevel)
{
    // The mix into another row in both vector forms (AVX2 where it runs).
    const G2D_ALPHA_PATH chosen = G2D_GetAlphaPath();
    for (G2D_ALPHA_PATH path : {G2D_ALPHA_PATH_SSE2, G2D_ALPHA_PATH_AVX2}) {
        if (G2D_SetAlphaPath(path) != path) continue;
        std::mt19937 rng(12);
        for (int level = 0; level <= 256; ++level)
            for (int round = 0; round < 20; ++round) {
                const int n = static_cast<int>(rng() % 70);
                const int lg = static_cast<int>(rng() % 257), lb = static_cast<int>(rng() % 257);
                const bool mix = rng() & 1;
                const std::vector<uint32_t> s = RandomRow(rng, n);
                std::vector<uint32_t> ref = RandomRow(rng, n), fast = ref;
                G2D_RowBlendRgbRef(ref.data(), s.data(), n, level, lg, lb, mix);
                // Mixed into another row: the bytes of a copy and the mix in place.
                std::vector<uint32_t> into(static_cast<size_t>(n), 0x5A5A5A5Au);
                G2D_RowBlendRgbIntoFast(into.data(), fast.data(), s.data(), n, level, lg, lb, mix);
                G2D_RowBlendRgbFast(fast.data(), s.data(), n, level, lg, lb, mix);
                ASSERT_EQ(fast, ref) << "level=" << level;
                ASSERT_EQ(into, ref) << "level=" << level << " path " << path;
            }
    }
    G2D_SetAlphaPath(chosen);
}

TEST(G2dRows, CrossFadeRowIsTheMixThenTheDraw)
{
    // The one-pass row of the cross-fade against the mix and the alpha draw of the reference
    // rows: every level, every remainder of the 8-pixel steps, and rows that start off a 32-byte
    // boundary (the work row is written past the caches only from one).
    ForEachAlphaPath([](G2D_ALPHA_PATH path) {
        std::mt19937 rng(21);
        for (int level = 0; level <= 256; ++level)
            for (int round = 0; round < 12; ++round) {
                const int n = static_cast<int>(rng() % 70), skew = static_cast<int>(rng() % 8);
                const bool draws = round % 3 != 0;
                const std::vector<uint32_t> from = AlphaRow(rng, n), to = AlphaRow(rng, n);
                const std::vector<uint32_t> under = RandomRow(rng, n);
                std::vector<uint32_t> refWork = from, refDst = under;
                G2D_RowBlendRgbRef(refWork.data(), to.data(), n, level, level, level, true);
                if (draws) G2D_RowAlphaRef(refDst.data(), refWork.data(), n, 0, false, false);
                alignas(32) uint32_t work[80];
                std::fill(std::begin(work), std::end(work), 0x5A5A5A5Au);
                std::vector<uint32_t> dst = under;
                G2D_RowCrossFadeFast(work + skew, from.data(), to.data(), n, level, draws ? dst.data() : nullptr);
                G2D_StreamFence();
                ASSERT_TRUE(std::equal(refWork.begin(), refWork.end(), work + skew))
                    << "level " << level << " n " << n << " skew " << skew << " " << PathName(path);
                ASSERT_EQ(dst, refDst) << "level " << level << " n " << n << " skew " << skew;
                // Nothing past the row is written.
                for (int i = 0; i < 80; ++i) {
                    if (i >= skew && i < skew + n) continue;
                    ASSERT_EQ(work[i], 0x5A5A5A5Au) << i;
                }
            }
    });
}

TEST(G2dRows, TintEveryLevel)
{
    std::mt19937 rng(13);
    for (int level = 0; level <= 256; ++level)
        for (int round = 0; round < 20; ++round) {
            const int n = static_cast<int>(rng() % 70);
            const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256),
                      b = static_cast<int>(rng() % 256);
            std::vector<uint32_t> ref = RandomRow(rng, n), fast = ref;
            G2D_RowTintRef(ref.data(), n, r, g, b, level);
            G2D_RowTintFast(fast.data(), n, r, g, b, level);
            ASSERT_EQ(fast, ref) << "level=" << level;
        }
}

TEST(G2dRows, PackedAddSubAndAverageMatchTheirChannelDefinitions)
{
    // Every pair of bytes in every channel at once: blue walks d, green walks s, red mixes.
    std::vector<uint32_t> s(256), d(256);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            s[static_cast<size_t>(y)] = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8 |
                                        static_cast<uint32_t>(x ^ y) << 16 | static_cast<uint32_t>(y) << 24;
            d[static_cast<size_t>(y)] = static_cast<uint32_t>(y) | static_cast<uint32_t>(x) << 8 |
                                        static_cast<uint32_t>(255 - y) << 16 | static_cast<uint32_t>(x) << 24;
        }
        auto channels = [&](auto fn) {
            std::vector<uint32_t> out(256);
            for (size_t i = 0; i < 256; ++i) {
                uint32_t v = 0;
                for (int sh = 0; sh <= 24; sh += 8)
                    v |= (fn(static_cast<int>((d[i] >> sh) & 0xFF), static_cast<int>((s[i] >> sh) & 0xFF), sh) & 0xFFu)
                         << sh;
                out[i] = v;
            }
            return out;
        };
        const std::vector<uint32_t> add = channels([](int dc, int sc, int sh) {
            return static_cast<uint32_t>(sh == 24 ? (dc + sc) & 255 : std::min(255, dc + sc));
        });
        const std::vector<uint32_t> sub = channels([](int dc, int sc, int sh) {
            return static_cast<uint32_t>(sh == 24 ? (dc - sc) & 255 : std::max(0, dc - sc));
        });
        const std::vector<uint32_t> avg0 = channels(
            [](int dc, int sc, int sh) { return static_cast<uint32_t>(sh == 24 ? 0 : dc / 2 + sc / 2); });
        const std::vector<uint32_t> avg1 = channels(
            [](int dc, int sc, int sh) { return static_cast<uint32_t>(sh == 24 ? 0 : dc / 4 + sc / 4 + dc / 2); });
        struct {
            const char* name;
            void (*ref)(uint32_t*, const uint32_t*, int);
            void (*fast)(uint32_t*, const uint32_t*, int);
            const std::vector<uint32_t>* expected;
        } pairs[] = {
            {"add", G2D_RowAddSatRef, G2D_RowAddSatFast, &add},
            {"sub", G2D_RowSubSatRef, G2D_RowSubSatFast, &sub},
        };
        for (const auto& p : pairs) {
            std::vector<uint32_t> r = d, f = d;
            p.ref(r.data(), s.data(), 256);
            p.fast(f.data(), s.data(), 256);
            ASSERT_EQ(r, *p.expected) << p.name << " x=" << x;
            ASSERT_EQ(f, *p.expected) << p.name << " x=" << x;
        }
        for (int mode = 0; mode < 2; ++mode) {
            std::vector<uint32_t> r = d, f = d;
            G2D_RowAverageRef(r.data(), s.data(), 255, mode);  // odd length: the tail path too
            G2D_RowAverageFast(f.data(), s.data(), 255, mode);
            const std::vector<uint32_t>& e = mode == 0 ? avg0 : avg1;
            ASSERT_EQ(std::vector<uint32_t>(r.begin(), r.begin() + 255),
                      std::vector<uint32_t>(e.begin(), e.begin() + 255));
            ASSERT_EQ(f, r) << "average mode " << mode;
        }
    }
}

}  // namespace
