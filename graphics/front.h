// The graphics front: the flat set of functions through which every other module reaches the
// presenter (the GDI back buffer), the renderer and the text renderer, by surface number and
// font-cache number. Every function but G2D_ClearGlobals and G2D_Destroy does nothing unless
// the configured engine kind is ENGINE_G2D, and then returns the value noted beside it.
#pragma once
#include <cstdint>

#include "graphics/image.h"
#include "graphics/surf.h"

class CG2D;
class CFONT_CACHE;
class CDAT;
struct PARTICLE_SET;

// What the front presents through: the GDI back buffer in the game, a fake in tests.
class CG2D_PRESENTER {
public:
    virtual ~CG2D_PRESENTER() {}
    // 0 done, 1 when the back buffer cannot be made.
    virtual int Create(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t marginX, int32_t marginY) = 0;
    virtual int Recreate(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY) = 0;
    // Stretches a frame of 32-bit pixels (rows strideBytes apart) into the back buffer.
    virtual void Draw(const void* pixels, int32_t frameWidth, int32_t frameHeight, int32_t strideBytes) = 0;
    // Copies the back buffer to the window.
    virtual void Flip() = 0;
    virtual void Destroy() = 0;
    // The back buffer's own rows, when a frame of this size can be drawn straight into them
    // (32 bits, rows top to bottom, the buffer's own size, no margins), with the bytes they
    // span: at least (width x height + 8) x 4, on a 32-byte boundary. Null otherwise. They
    // stay valid until the next Create, Recreate or Destroy.
    virtual uint32_t* FrameRows(int32_t frameWidth, int32_t frameHeight, uint64_t* bytes)
    {
        (void)frameWidth, (void)frameHeight, (void)bytes;
        return nullptr;
    }
};
typedef CG2D_PRESENTER* (*G2D_PRESENTER_FACTORY)(void* window);
// The presenter G2D_Create makes; null restores the GDI back buffer.
void G2D_SetPresenterFactory(G2D_PRESENTER_FACTORY factory);
// The GDI back buffer (CGDI_SCREEN) for a window.
CG2D_PRESENTER* G2D_MakeGdiPresenter(void* window);
// A presenter that accepts every frame and keeps nothing (no window: the native build, tests).
CG2D_PRESENTER* G2D_MakeNullPresenter(void* window);
// The presenter of the build: the GDI back buffer on Windows; natively, where there is no
// window, one that keeps nothing.
CG2D_PRESENTER* G2D_MakeDefaultPresenter(void* window);
// Invalidates the whole client area of the window without erasing (no-op natively).
void G2D_InvalidateWindow(void* window);

extern CG2D_PRESENTER* g_Screen;
extern CG2D* g_G2D;
extern CFONT_CACHE* g_FontCache[1];

// Text flags of G2D_DrawText; the first of shadow, border, outline wins, the gradient adds.
enum : uint32_t {
    G2D_TEXT_SHADOW = 0x1,
    G2D_TEXT_BORDER = 0x2,
    G2D_TEXT_OUTLINE = 0x4,
    G2D_TEXT_GRADIENT = 0x1000,
};

void G2D_ClearGlobals();
// Copies "G2D" ("unknown" for another engine kind) into a buffer of at least 8 bytes.
void G2D_GetName(char* buffer);
// Presenter, renderer, surface 0 (cleared to 0 in all channels), font cache, the particle
// emitters over the caller's sets (graphics/particle.h); in that order.
// 0 done; 1 when the presenter cannot be made (nothing is left made). Off: 0, nothing made.
int G2D_Create(void* window, uint32_t style, int32_t width, int32_t height, int32_t bitsPerPixel, PARTICLE_SET* sets,
               int32_t emitterCount);
// Emitters, font cache, renderer, presenter; each pointer nulled, so a second call does nothing.
void G2D_Destroy();
// Surface 0 into the back buffer, then the window invalidated. When the back buffer offers its
// rows for a frame of surface 0's size, surface 0 moves into them on the first present (the
// next frames are drawn straight into the back buffer and nothing is copied); the front takes
// them back into surface 0's own block before the back buffer is rebuilt or released.
uint32_t G2D_Present(void* window, int32_t width, int32_t height);
uint32_t G2D_ResizeDisplay(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY);
uint32_t G2D_Flip();

int G2D_CreateSurface(uint32_t id, int32_t width, int32_t height, int32_t unused);
int G2D_SaveSurface(uint32_t id, const char* path, int32_t bitsPerPixel, IMAGE_SAVE_PARAM* request);
// From a BMP, ICO or CUR file (path) or memory image (memory, memorySize); 1 on failure.
int G2D_LoadSurface(uint32_t id, const char* path, const void* memory, uint32_t memorySize, uint32_t offset,
                    int32_t passOn, int describe, int32_t unused);
void G2D_ReleaseSurface(uint32_t id);
int G2D_DuplicateSurface(uint32_t dstId, uint32_t srcId);
int G2D_SwapSurfaces(uint32_t a, uint32_t b);
uint32_t G2D_Blit(uint32_t dst, uint32_t src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3);
void G2D_FillRgb(uint32_t id, uint8_t r, uint8_t g, uint8_t b);
void G2D_Fill(uint32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void G2D_SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
int G2D_ClipBltRect(int32_t* dx, int32_t* dy, int32_t* sx, int32_t* sy, int32_t* w, int32_t* h);
void G2D_GetScreenSize(int32_t* w, int32_t* h);
int G2D_GetSurfaceSize(uint32_t id, int32_t* w, int32_t* h);
int32_t G2D_GetSurfaceBpp(uint32_t id);
const IMAGE_INFO* G2D_GetSurfaceInfo(uint32_t id);
void G2D_RenameSurface(uint32_t oldId, uint32_t newId);
int G2D_AlphaTest(uint32_t id, int32_t x, int32_t y, int32_t function, int32_t reference);

// An atlas into a font-cache slot, from a loose file (entry -1) or a font.dat entry unpacked
// into buffer (bufferBytes, the work memory). 1 on failure, else 0.
int G2D_LoadFont(int32_t cache, int32_t slot, const char* path, int32_t entry, CDAT* archive, void* buffer,
                 uint32_t bufferBytes);
void G2D_ReleaseFont(int32_t cache, int32_t slot);
int32_t G2D_GetFontSize(int32_t cache, int32_t slot);
// Shift-JIS text into a surface from the atlas of `slot`, or from GDI glyphs of the font in dc
// when slot is -1; returns the x at which the text ends. Off: 0.
int32_t G2D_DrawText(int32_t cache, uint32_t surface, int32_t x, int32_t y, int keepBackground, void* dc,
                     const char* text, uint32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t r2, uint8_t g2,
                     uint8_t b2, int32_t slot, int32_t charSpacing, int32_t lineSpacing);

// Stands where the front offers a per-surface scale and rotation and the per-mode-main hooks;
// changes nothing and returns the engine kind.
uint32_t G2D_NoOp(...);
