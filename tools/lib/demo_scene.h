// The demo scene as the game shows it: the pictures of graphic.dat loaded into layers, faded in
// from black and composed frame by frame. Header-only, so that every program that shows the
// scene (demopics, the Wine probe, the frame benchmark) composes it with the same calls.
#pragma once
#include <cstdint>

#include "graphics/effects.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/picture_load.h"
#include "tools/lib/demo_pictures.h"

// Layers of the scene.
enum : int32_t {
    DEMO_LAYER_BACKGROUND = 0,
    DEMO_LAYER_CHARACTER_A = 1,
    DEMO_LAYER_CHARACTER_B = 2,
    DEMO_LAYER_CHARACTER_C = 3,  // a second copy of character A, copied from layer 1
    DEMO_LAYER_WINDOW = 10,
};

// Loads the scene from "graphic.dat" under the root path into the layers (the renderer, the
// layers and the effects must be set up, with surfaces 0 to 3 screen-sized) and starts the fade
// in from black. 0 done, 1 a load failed.
inline int DemoScene_Load(int32_t screenW, int32_t screenH)
{
    const char* dat = "graphic.dat";
    if (gLoad(0, DEMO_LAYER_BACKGROUND, dat, DEMO_FID_BACKGROUND, 0, 1, 0) != 0) return 1;
    if (gLoad(0, DEMO_LAYER_CHARACTER_A, dat, DEMO_FID_CHARACTER_A, 0, 2, 0) != 0) return 1;
    if (gLoad(0, DEMO_LAYER_CHARACTER_C, dat, DEMO_FID_CHARACTER_A, 0, 1, 0) != 0) return 1;
    if (gLoad(0, DEMO_LAYER_WINDOW, dat, DEMO_FID_WINDOW, 0, 1, 0) != 0) return 1;

    int32_t x, y, cw, ch, ww, wh;
    g_Layers[DEMO_LAYER_CHARACTER_A]->GetSrcRect(&x, &y, &cw, &ch);
    g_Layers[DEMO_LAYER_CHARACTER_A]->MovePos(screenW / 10, screenH - ch, 0, STEP_LINEAR);
    g_Layers[DEMO_LAYER_CHARACTER_B]->MovePos(screenW / 2 - cw / 2, screenH - ch, 0, STEP_LINEAR);
    g_Layers[DEMO_LAYER_CHARACTER_C]->MovePos(screenW - screenW / 10 - cw, screenH - ch + 20, 0, STEP_LINEAR);
    CG2DL& window = *g_Layers[DEMO_LAYER_WINDOW];
    window.GetSrcRect(&x, &y, &ww, &wh);
    window.SetLayerType(LAYER_BITS_WINDOW);
    window.MovePos((screenW - ww) / 2, screenH - wh - 16, 0, STEP_LINEAR);

    Fade_SetColor(0, 0, 0);
    Fade_Start(100, 0, DEMO_SCENE_FADE_FRAMES, STEP_LINEAR);
    return 0;
}

// One frame at one frame's time step: moves and draws the layers and the effects into surface 0.
inline void DemoScene_Frame()
{
    ScreenSRT_FrameMove(1.0f);
    Layer_FrameMove(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_FrameMove();
    Fade_FrameMove();
    Layer_DrawFrame(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_Apply(0);
    Trail_Draw();
    Fade_Draw(0);
}
