// The frame of the text check, composed through the graphics front into surface 0 the same way
// in a native command and in a Windows program under Wine, so that a screenshot can be compared
// with the native composition: a generated picture, one line drawn from GDI glyphs (when a
// device context is given) and the same line drawn from a font atlas with a shadow.
// Header only: used by a native command and a Windows test program.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/g2d.h"

enum : int32_t {
    TEXT_FRAME_W = 640,
    TEXT_FRAME_H = 360,
    TEXT_FRAME_LINE_W = 600,
    TEXT_FRAME_LINE_H = 48,
    TEXT_FRAME_GDI_X = 20,
    TEXT_FRAME_GDI_Y = 60,
    TEXT_FRAME_ATLAS_X = 20,
    TEXT_FRAME_ATLAS_Y = 200,
    TEXT_FRAME_ATLAS_SLOT = 3,
};

// The line, in code page 932.
inline const char* TextFrame_Line() { return "テキスト表示の確認"; }

// The generated picture: colour ramps with a pattern of squares, opaque.
inline void TextFrame_Picture(uint32_t surface)
{
    uint32_t* p = g_G2D ? g_G2D->GetSurfaceBits(surface) : nullptr;
    int32_t w = 0, h = 0;
    if (!p || G2D_GetSurfaceSize(surface, &w, &h) != 0) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / (w > 1 ? w - 1 : 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / (h > 1 ? h - 1 : 1));
            const uint32_t b = (((x / 32) + (y / 32)) & 1) ? 160u : 64u;
            p[y * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
}

// Composes the frame into surface 0 (which must be TEXT_FRAME_W x TEXT_FRAME_H). The atlas
// must already be in slot TEXT_FRAME_ATLAS_SLOT. Returns the end x of the atlas line.
inline int32_t TextFrame_Compose(void* dc)
{
    TextFrame_Picture(SURF_BACKBUFFER);
    const uint32_t line = SURF_MODE + 1;
    G2D_CreateSurface(line, TEXT_FRAME_LINE_W, TEXT_FRAME_LINE_H, 0);
    if (dc) {
        G2D_DrawText(0, line, 4, 4, 0, dc, TextFrame_Line(), 0, 255, 255, 255, 0, 0, 0, FONT_SLOT_GDI, 0, 0);
        G2D_Blit(SURF_BACKBUFFER, line, TEXT_FRAME_GDI_X, TEXT_FRAME_GDI_Y, 0, 0, TEXT_FRAME_LINE_W, TEXT_FRAME_LINE_H,
                 G2D_OP_ALPHA, 0, 1, 0, 0);
    }
    const int32_t end = G2D_DrawText(0, line, 4, 4, 0, nullptr, TextFrame_Line(), G2D_TEXT_SHADOW, 255, 255, 0, 0, 0,
                                     64, TEXT_FRAME_ATLAS_SLOT, 1, 0);
    G2D_Blit(SURF_BACKBUFFER, line, TEXT_FRAME_ATLAS_X, TEXT_FRAME_ATLAS_Y, 0, 0, TEXT_FRAME_LINE_W, TEXT_FRAME_LINE_H,
             G2D_OP_ALPHA, 0, 1, 0, 0);
    G2D_ReleaseSurface(line);
    return end;
}
