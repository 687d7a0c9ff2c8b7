// The per-frame loops over the script layers: advancing their animated values (with the cell
// animations that script tasks drive) and drawing them in index order, each followed by the
// particle slots attached to it. Pure code: no Windows header.
#pragma once
#include <cstdint>

// What the frame loop reaches above graphics: the register of a script task that drives a cell
// animation. Filled by the start-up (System_LinkModules); a null entry leaves every cell as it
// is.
struct GRAPHICS_LINKS {
    // Register reg of the running script task with id tid into *value: 0, or 1 when no task has
    // that id (nothing stored).
    int (*taskRegister)(uint32_t tid, int32_t reg, uint32_t* value);
};
extern GRAPHICS_LINKS g_GraphicsLinks;

// Type masks: LAYER_TYPE_SCENE (1), LAYER_TYPE_WINDOW (2) or both (3).
void Layer_FrameMove(uint32_t typeMask);
void Layer_DrawAll(uint32_t typeMask, int32_t targetOverride);
// The frame: surface 0 cleared to the back colour (Gx_ClearToBackColor), then Layer_DrawAll
// onto it, in one run of bands, so that a clear which a full-screen copy covers is skipped.
void Layer_DrawFrame(uint32_t typeMask);
// The height of the bands of destination rows in which Layer_DrawAll draws its layers and
// particles (CG2D::BeginStrips), LAYER_STRIP_ROWS unless set; below 1 every blit is drawn whole.
// The bytes are the same either way.
enum : int32_t { LAYER_STRIP_ROWS = 128 };
void Layer_SetStripRows(int32_t rows);
int32_t Layer_GetStripRows();
// One layer's cell animation, from the cell number the driving task holds (for the frame loop
// and its tests): the source rectangle shows cell `cell` of the stacked cells.
void Layer_ApplyCell(int32_t layer, int32_t cell);
