// textframe: composes the text check's frame natively (no GDI line) and writes surface 0 as
// raw RGB bytes, rows top to bottom, for comparison with a screenshot of the same frame.
#include <cstdio>
#include <vector>

#include "screens/config_data.h"
#include "tools/lib/text_frame.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: textframe ATLAS OUT.rgb\n", stderr);
        return 2;
    }
    g_CfgSystem.engineKind = ENGINE_G2D;
    if (G2D_Create(nullptr, 0, TEXT_FRAME_W, TEXT_FRAME_H, 32, nullptr, 4) != 0) return 1;
    if (G2D_LoadFont(0, TEXT_FRAME_ATLAS_SLOT, argv[1], -1, nullptr, nullptr, 0) != 0) {
        std::fprintf(stderr, "textframe: cannot load the atlas %s\n", argv[1]);
        G2D_Destroy();
        return 1;
    }
    const int32_t end = TextFrame_Compose(nullptr);
    const uint32_t* p = g_G2D->GetSurfaceBits(SURF_BACKBUFFER);
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(TEXT_FRAME_W) * TEXT_FRAME_H * 3);
    for (int32_t i = 0; i < TEXT_FRAME_W * TEXT_FRAME_H; ++i) {
        rgb.push_back(static_cast<uint8_t>(p[i] >> 16));
        rgb.push_back(static_cast<uint8_t>(p[i] >> 8));
        rgb.push_back(static_cast<uint8_t>(p[i]));
    }
    G2D_Destroy();
    FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "textframe: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("atlas line ends at %d\n", end);
    return 0;
}
