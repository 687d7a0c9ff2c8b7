// Native stand-ins for the window calls of the graphics front: no window, so the presenter
// accepts every frame and keeps nothing.
#include "graphics/front.h"

CG2D_PRESENTER* G2D_MakeDefaultPresenter(void* window) { return G2D_MakeNullPresenter(window); }

void G2D_InvalidateWindow(void*) {}
