// The memory loader and the decoder over arbitrary bytes. Pictures above 16 Mpixels are not
// decoded here, to bound the output buffer; the load itself still runs on them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exactly sized copy, so that any read past the end is seen.
    std::vector<uint8_t> input(data, data + size);
    CIMAGE img;
    if (img.Load(nullptr, input.empty() ? nullptr : input.data(), input.size(), 0) != 0) return 0;
    const IMAGE_INFO* info = img.GetInfo();
    if (!info || info->width < 1 || info->height < 1) __builtin_trap();
    size_t count = img.GetPixelCount();
    if (count > (16u << 20)) return 0;
    const size_t guard = 16;
    std::vector<uint32_t> out(count + guard, 0xA5A5A5A5u);
    if (img.Decode(out.data(), count) != 0) __builtin_trap();
    for (size_t i = count; i < out.size(); ++i)
        if (out[i] != 0xA5A5A5A5u) __builtin_trap();
    return 0;
}
