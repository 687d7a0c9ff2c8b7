// Generated contents for archive tests and the decode benchmark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A 32-bit BGRA picture: gradients with a little noise, flat areas and a few hard edges, the kind
// of data that archive entries hold.
inline std::vector<uint8_t> MakePictureLike(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    uint32_t s = seed * 2654435761u + 1;
    auto rnd = [&s]() {
        s = s * 214013u + 2531011u;
        return (s >> 16) & 0x7FFF;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            const bool flat = ((x / 128) + (y / 96)) % 3 == 0;
            if (flat) {
                p[0] = 0x30;
                p[1] = 0x60;
                p[2] = 0x90;
                p[3] = 0xFF;
            } else {
                const int noise = static_cast<int>(rnd() % 5) - 2;
                p[0] = static_cast<uint8_t>((x * 255 / (width > 1 ? width - 1 : 1)) + noise);
                p[1] = static_cast<uint8_t>((y * 255 / (height > 1 ? height - 1 : 1)) + noise);
                p[2] = static_cast<uint8_t>(((x + y) / 4) & 0xFF);
                p[3] = (x / 64) % 7 == 0 ? 0x80 : 0xFF;
            }
        }
    }
    return px;
}

inline std::vector<uint8_t> MakeRandomBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> out(n);
    uint64_t s = seed * 0x9E3779B97F4A7C15ull + 7;
    for (size_t i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        out[i] = static_cast<uint8_t>(s >> 24);
    }
    return out;
}
