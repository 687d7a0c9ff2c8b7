// A presenter that shows nothing, for the tests that make the graphics front without a window:
// G2D_SetPresenterFactory(nullpresenter::Make).
#pragma once
#include "graphics/front.h"

namespace nullpresenter {

class NullPresenter : public CG2D_PRESENTER {
public:
    int Create(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int Recreate(int, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void Draw(const void*, int32_t, int32_t, int32_t) override {}
    void Flip() override {}
    void Destroy() override {}
};

inline CG2D_PRESENTER* Make(void*) { return new NullPresenter; }

}  // namespace nullpresenter
