// A layer state from a save file: arbitrary bytes loaded over a layer that shows a picture, then
// every operation that reads the state (frame moves, the draw with its clip and overlay, the hit
// test, the cell animation and the replay of every composite entry).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/surf.h"

namespace {

CG2D* Renderer()
{
    static CG2D* g = [] {
        CG2D* r = new CG2D(64, 48, 32);
        Layer_SetRenderer(r);
        Layers_Create();
        return r;
    }();
    return g;
}

void Picture(CG2D* g, uint32_t id, int w, int h, uint32_t fill)
{
    g->CreateSurface(id, w, h);
    uint32_t* p = g->GetSurfaceBits(id);
    for (int i = 0; i < w * h; ++i) p[i] = fill ^ static_cast<uint32_t>(i * 2654435761u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CG2D* g = Renderer();
    for (uint32_t s = 0; s <= 3; ++s) Picture(g, s, 64, 48, 0x10203040u + s);
    Picture(g, SURF_TEXT_OVERLAY, 20, 10, 0x80808080u);
    Picture(g, SURF_LAYER + 0, 16, 24, 0x7F112233u);
    Picture(g, SURF_LAYER + 1, 8, 8, 0xFF445566u);

    LAYER_STATE state;
    std::memset(&state, 0, sizeof(state));
    std::memcpy(&state, data, size < sizeof(state) ? size : sizeof(state));
    CG2DL& L = *g_Layers[0];
    L.LoadState(&state);

    for (int i = 0; i < 3; ++i) L.FrameMove(7.5f);
    L.Draw(-1, nullptr, 3, -2);
    L.Draw(SURF_LAYER + 1, nullptr, 0, 0);
    for (int y = -1; y < 50; y += 17)
        for (int x = -1; x < 66; x += 13) L.HitTest(x, y, 0);
    int32_t x, y, w, h;
    L.GetRect(&x, &y, &w, &h);
    L.GetPos(&x, &y);
    L.CountSelfComposites();
    for (int32_t i = -1; i <= LAYER_COMPOSITE_MAX; ++i) {
        L.ApplyComposite(0, SURF_LAYER + 1, i);
        L.ApplyComposite(0, L.GetSurface(), i);
    }
    Layer_ApplyCell(0, state.anim.taskId);
    Layer_DrawAll(3, -1);
    L.Reset();
    return 0;
}
