// Native stand-ins for the window calls of the graphics front: no window, so the presenter
// accepts every frame and keeps nothing.
#include "graphics/front.h"

namespace {

class CNULL_PRESENTER : public CG2D_PRESENTER {
public:
    int Create(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int Recreate(int, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void Draw(const void*, int32_t, int32_t, int32_t) override {}
    void Flip() override {}
    void Destroy() override {}
};

}  // namespace

CG2D_PRESENTER* G2D_MakeDefaultPresenter(void*) { return new CNULL_PRESENTER; }

void G2D_InvalidateWindow(void*) {}
