// The row of the plain alpha draw and the mix row of the cross-fade in their vector forms, and
// the choice between them. The fast rows (G2D_RowAlphaFast, G2D_RowBlendRgbIntoFast) run the
// AVX2 form when the processor and the system support it and the SSE2 form otherwise; both give
// the bytes of the reference row. The bilinear walk's rows follow the same choice.
#pragma once
#include <cstdint>

enum G2D_ALPHA_PATH : int32_t {
    G2D_ALPHA_PATH_SSE2 = 0,
    G2D_ALPHA_PATH_AVX2 = 1,
};

// Whether this processor and system can run the AVX2 form.
bool G2D_CanRunAvx2();
// The form the fast row runs now.
G2D_ALPHA_PATH G2D_GetAlphaPath();
// Chooses the form; AVX2 is refused where it cannot run. Returns the form now in use.
G2D_ALPHA_PATH G2D_SetAlphaPath(G2D_ALPHA_PATH path);

// The two forms, same arguments as G2D_RowAlphaRef. The AVX2 one may only run where
// G2D_CanRunAvx2 says so.
void G2D_RowAlphaSse2(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert);
void G2D_RowAlphaAvx2(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert);
// The per-channel mix written to another row (G2D_RowBlendRgbIntoFast), in the same two forms;
// the fast row chooses between them as for the alpha row.
void G2D_RowBlendRgbIntoSse2(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha);
void G2D_RowBlendRgbIntoAvx2(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha);
// The cross-fade's row in one pass (G2D_RowCrossFadeFast) in its AVX2 form; out is written past
// the caches from its first 32-byte boundary on.
void G2D_RowCrossFadeAvx2(uint32_t* out, const uint32_t* from, const uint32_t* to, int n, int level, uint32_t* d);
