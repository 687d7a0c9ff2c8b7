// The saturating float-to-integer conversion: every input, the type's ends included, gives a
// defined value (a plain cast of the out-of-range ones fails under the float-cast check).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/util/satcast.h"

namespace {

// Checks that Sat_FloatToInt truncates toward zero, clamps to the limits of the target type and
// turns NaN into 0. One table runs each double through five integer types, so a single input shows
// which targets hold it and which saturate. A second test uses float inputs, where neighbouring
// values near the limits lie far apart.
const double kInf = std::numeric_limits<double>::infinity();
// NaN fails every ordered comparison, so range checks alone cannot place it and its result of 0
// has to be pinned down separately.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SatFloatToInt, SignedAndUnsignedTargets)
{
    // Each row gives one input and its result per target: 256.0 fits four of them but stops at 255
    // for uint8_t. The row for 2^63 matters because INT64_MAX has no exact double and rounds up to
    // that value, so a check for "greater than the maximum" would let it through to an undefined
    // cast.
    const struct {
        double v;
        int32_t i32;
        uint32_t u32;
        int16_t i16;
        uint8_t u8;
        int64_t i64;
    } cases[] = {
        {0.0, 0, 0u, 0, 0, 0},
        {-0.0, 0, 0u, 0, 0, 0},
        {1.99, 1, 1u, 1, 1, 1},
        {-1.99, -1, 0u, -1, 0, -1},  // toward zero; unsigned stops at 0
        {-0.5, 0, 0u, 0, 0, 0},
        {255.5, 255, 255u, 255, 255, 255},
        {256.0, 256, 256u, 256, 255, 256},
        {32767.9, 32767, 32767u, 32767, 255, 32767},
        {-32769.0, -32769, 0u, INT16_MIN, 0, -32769},
        {2147483647.0, INT32_MAX, 2147483647u, INT16_MAX, 255, 2147483647},
        {2147483648.0, INT32_MAX, 2147483648u, INT16_MAX, 255, 2147483648LL},  // float of INT32_MAX
        {-2147483648.0, INT32_MIN, 0u, INT16_MIN, 0, -2147483648LL},
        {-2147483649.5, INT32_MIN, 0u, INT16_MIN, 0, -2147483649LL},
        {4294967295.0, INT32_MAX, UINT32_MAX, INT16_MAX, 255, 4294967295LL},
        {4294967296.0, INT32_MAX, UINT32_MAX, INT16_MAX, 255, 4294967296LL},
        {9223372036854775808.0, INT32_MAX, UINT32_MAX, INT16_MAX, 255, INT64_MAX},  // 2^63
        {-9223372036854775808.0, INT32_MIN, 0u, INT16_MIN, 0, INT64_MIN},
        {1e30, INT32_MAX, UINT32_MAX, INT16_MAX, 255, INT64_MAX},
        {-1e30, INT32_MIN, 0u, INT16_MIN, 0, INT64_MIN},
        {kInf, INT32_MAX, UINT32_MAX, INT16_MAX, 255, INT64_MAX},
        {-kInf, INT32_MIN, 0u, INT16_MIN, 0, INT64_MIN},
        {kNaN, 0, 0u, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Sat_FloatToInt<int32_t>(c.v), c.i32);
        EXPECT_EQ(Sat_FloatToInt<uint32_t>(c.v), c.u32);
        EXPECT_EQ(Sat_FloatToInt<int16_t>(c.v), c.i16);
        EXPECT_EQ(Sat_FloatToInt<uint8_t>(c.v), c.u8);
        EXPECT_EQ(Sat_FloatToInt<int64_t>(c.v), c.i64);
    }
}

TEST(SatFloatToInt, SinglePrecisionNearTheEnds)
{
    // The largest float below 2^31 converts as it stands; the next one up is 2^31 itself.
    const float below = std::nextafter(2147483648.0f, 0.0f);
    // Floats just below 2^31 are 128 apart, so the neighbour is 2147483648 - 128 = 2147483520.
    // Below 2^32 the step is 256, which gives 4294967040 for the unsigned case.
    EXPECT_EQ(Sat_FloatToInt<int32_t>(below), 2147483520);
    EXPECT_EQ(Sat_FloatToInt<int32_t>(2147483648.0f), INT32_MAX);
    EXPECT_EQ(Sat_FloatToInt<uint32_t>(std::nextafter(4294967296.0f, 0.0f)), 4294967040u);
    EXPECT_EQ(Sat_FloatToInt<int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
