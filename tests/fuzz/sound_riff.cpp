// The RIFF WAVE loaders (PCM and IMA ADPCM) over arbitrary bytes as a memory image: open, the
// whole-buffer decode into a buffer of exactly the size announced, and the stream's piecewise
// reads with a seek. Sounds above 64 MiB decoded are opened but not decoded here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/loader.h"

namespace {
void Exercise(CSOUND_LOADER& l)
{
    const uint32_t size = l.GetDataSize();
    if (size > (64u << 20)) return;
    std::vector<uint8_t> out(size + 16, 0xA5);
    if (l.NeedsDecodeAll()) {
        uint32_t n = l.DecodeAll(out.data());
        if (n != 0 && n != size) __builtin_trap();
    } else {
        uint32_t got = 0;
        if (!l.Read(out.data(), size, &got) || got > size) __builtin_trap();
    }
    for (size_t i = size; i < out.size(); ++i)
        if (out[i] != 0xA5) __builtin_trap();
    if (!l.Seek(l.GetLength() / 2)) __builtin_trap();
    uint8_t piece[1000];
    uint32_t got = 0;
    for (int i = 0; i < 64 && l.Read(piece, sizeof piece, &got) && got; ++i) {
        if (got > sizeof piece) __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);  // exactly sized: reads past it are seen
    const void* image = input.empty() ? nullptr : input.data();
    if (!image) return 0;
    CSOUND_LOADER_PCM pcm;
    if (pcm.Open(nullptr, image, 0, (uint32_t)size)) Exercise(pcm);
    CSOUND_LOADER_ADPCM adpcm;
    if (adpcm.Open(nullptr, image, 0, (uint32_t)size)) Exercise(adpcm);
    return 0;
}
