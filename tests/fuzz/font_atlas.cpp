// The atlas loader over arbitrary bytes, and, for an atlas it takes, a line of every kind of
// character drawn with each effect into a small surface and past its edges.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exactly sized copy, so that any read past the end is seen.
    std::vector<uint8_t> input(data, data + size);
    static CG2D g2d(64, 32, 32);
    static bool made = g2d.CreateSurface(1, 37, 19) == 0;
    if (!made) return 0;
    CFONT_CACHE cache(&g2d, 64);
    if (cache.LoadFontMemory(0, input.empty() ? nullptr : input.data(), input.size()) != 0) return 0;
    const FONT_SLOT* s = cache.GetSlot(0);
    if (!s->atlas || s->cellWidth < 1 || s->cellHeight < 1) __builtin_trap();
    cache.SetDC(nullptr, 0);
    static const char* const kLines[] = {" A~\xB1\xDF", "\x81\x40\x84\xBE\x88\x9F\x98\x72",
                                         "\x98\x9F\x9F\xFC\xE0\x40\xEA\xA4\x81"};
    static const uint32_t kEffects[] = {0, TEXT_FX_SHADOW, TEXT_FX_BORDER, TEXT_FX_OUTLINE};
    for (const char* line : kLines)
        for (uint32_t fx : kEffects) {
            TEXT_STYLE st{};
            st.effects = fx;
            st.dx = st.dy = 2;
            st.gradient = TEXT_FX_GRADIENT;
            st.color = 0x123456;
            cache.DrawText(1, -7, 3, line, &st);
            cache.DrawText(1, 30, -5, line, &st);
        }
    return 0;
}
