// The ways of the alpha row by its offset, and the choice among the sixteen instances of a
// vector row (destination alpha kept or not, source inverted or not, way), which the SSE2 and
// AVX2 rows share.
#pragma once
#include <cstdint>

enum G2D_ALPHA_MIX : int {
    G2D_MIX_GENERAL = 0,  // any offset: the effective alpha is clamped per pixel
    G2D_MIX_PLAIN = 1,    // offset 0, with the short ways for opaque and clear groups
    G2D_MIX_OPAQUE = 2,   // offset 255 or more: every pixel is opaque
    G2D_MIX_CLEAR = 3,    // offset -255 or less: every pixel is clear
};

template <template <bool, bool, int> class Row, bool kKeep, bool kInvert>
void G2D_AlphaRowByOffset(uint32_t* d, const uint32_t* s, int n, int offset)
{
    if (offset >= 255) Row<kKeep, kInvert, G2D_MIX_OPAQUE>::Run(d, s, n, offset);
    else if (offset <= -255) Row<kKeep, kInvert, G2D_MIX_CLEAR>::Run(d, s, n, offset);
    else if (offset == 0) Row<kKeep, kInvert, G2D_MIX_PLAIN>::Run(d, s, n, offset);
    else Row<kKeep, kInvert, G2D_MIX_GENERAL>::Run(d, s, n, offset);
}

// Runs Row<kKeep, kInvert, kMode>::Run(d, s, n, offset) for the call's flags and offset.
template <template <bool, bool, int> class Row>
void G2D_AlphaRowDispatch(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    if (keepAlpha) {
        if (invert) G2D_AlphaRowByOffset<Row, true, true>(d, s, n, offset);
        else G2D_AlphaRowByOffset<Row, true, false>(d, s, n, offset);
    } else {
        if (invert) G2D_AlphaRowByOffset<Row, false, true>(d, s, n, offset);
        else G2D_AlphaRowByOffset<Row, false, false>(d, s, n, offset);
    }
}
