/*
 * Free functions that put one presenter, one 2D renderer and one font cache, all held in globals,
 * behind a flat interface that is active only while the configuration selects ENGINE_G2D.
 * G2D_Create builds them together with the particle emitters, and G2D_Destroy takes them down. In
 * between, drawing calls change the renderer's surfaces, G2D_Present hands SURF_BACKBUFFER to the
 * presenter, and G2D_Flip passes the flip on. That surface may be moved into the presenter's own
 * rows, remembered in s_lentRows, so the rows have to be taken back before the presenter is
 * resized. With another engine selected, or before creation, the forwarding calls leave the
 * renderer alone and return a fallback value or the engine kind.
 */
#include "graphics/front.h"

#include <cstring>

#include "core/config.h"
#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "graphics/particle.h"
#include "platform/cpu.h"
#include "platform/gdiscreen.h"

CG2D_PRESENTER* g_Screen = nullptr;
CG2D* g_G2D = nullptr;
CFONT_CACHE* g_FontCache[1] = {nullptr};

namespace {

// Read only by G2D_Create, so a factory set later has no effect on a presenter that already
// exists. Null selects G2D_MakeDefaultPresenter.
G2D_PRESENTER_FACTORY s_presenterFactory = nullptr;
// The presenter's rows that surface 0 (or, after a swap or rename, another surface) was moved
// into, or null.
const uint32_t* s_lentRows = nullptr;

bool On() { return Config_GetEngineKind() == ENGINE_G2D; }

// Index 0 is the one cache there is. Any other index gives null, which the font functions below
// turn into their failure value or a silent return.
CFONT_CACHE* Cache(int32_t index) { return index == 0 ? g_FontCache[0] : nullptr; }

// CGDI_SCREEN behind the presenter interface.
class CGDI_PRESENTER : public CG2D_PRESENTER {
public:
    explicit CGDI_PRESENTER(void* window) : screen(window) {}
    int Create(int32_t w, int32_t h, int32_t bpp, int32_t mx, int32_t my) override
    {
        return screen.Create(w, h, bpp, mx, my);
    }
    int Recreate(int resize, int32_t w, int32_t h, int32_t mx, int32_t my) override
    {
        return screen.Recreate(resize, w, h, mx, my);
    }
    void Draw(const void* pixels, int32_t w, int32_t h, int32_t stride) override { screen.Draw(pixels, w, h, stride); }
    void Flip() override { screen.Flip(); }
    void Destroy() override { screen.Destroy(); }
    uint32_t* FrameRows(int32_t w, int32_t h, uint64_t* bytes) override { return screen.FrameRows(w, h, bytes); }

private:
    CGDI_SCREEN screen;
};

// Gives every surface in the presenter's rows a block of its own again; before those rows go.
void TakeBackRows()
{
    if (s_lentRows && g_G2D) g_G2D->ReleaseOutsidePixels(s_lentRows);
    // With null here the next G2D_Present asks the presenter for its rows again.
    s_lentRows = nullptr;
}

// A presenter that shows nothing and keeps nothing.
class CNULL_PRESENTER : public CG2D_PRESENTER {
public:
    int Create(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int Recreate(int, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void Draw(const void*, int32_t, int32_t, int32_t) override {}
    void Flip() override {}
    void Destroy() override {}
};

}  // namespace

CG2D_PRESENTER* G2D_MakeNullPresenter(void*) { return new CNULL_PRESENTER; }

CG2D_PRESENTER* G2D_MakeGdiPresenter(void* window) { return new CGDI_PRESENTER(window); }

void G2D_SetPresenterFactory(G2D_PRESENTER_FACTORY factory) { s_presenterFactory = factory; }

// Forgets the objects without deleting them, so anything still to be freed must go through
// G2D_Destroy first. The presenter factory stays set.
void G2D_ClearGlobals()
{
    s_lentRows = nullptr;
    g_Screen = nullptr;
    g_G2D = nullptr;
    g_FontCache[0] = nullptr;
    Particle_ClearGlobals();
}

// The buffer needs room for 8 bytes: "unknown" and its terminator.
void G2D_GetName(char* buffer)
{
    if (!buffer) return;
    std::strcpy(buffer, On() ? "G2D" : "unknown");
}

// Returns 0 on success, and also when another engine is selected or the renderer already exists; 1
// means failure with nothing left behind. The new presenter stays in a local until its Create
// succeeds, so g_Screen never points to one that failed.
int G2D_Create(void* window, uint32_t, int32_t width, int32_t height, int32_t bitsPerPixel, PARTICLE_SET* sets,
               int32_t emitterCount)
{
    if (!On()) return 0;
    if (width <= 0 || height <= 0) return 1;
    // A second call replaces nothing: what exists stays.
    if (g_G2D) return 0;
    // The processor query identifies nothing: nothing beyond the x86-64 baseline is turned on.
    CPU_INFO cpu;
    Cpu_Detect(&cpu);
    // 1. The presenter, at the screen size with no margins; the display manager sets its size
    //    again through G2D_ResizeDisplay.
    CG2D_PRESENTER* screen = s_presenterFactory ? s_presenterFactory(window) : G2D_MakeDefaultPresenter(window);
    if (!screen) return 1;
    if (screen->Create(width, height, bitsPerPixel, 0, 0) != 0) {
        screen->Destroy();
        delete screen;
        return 1;
    }
    g_Screen = screen;
    // 2. The renderer, 3. surface 0 cleared in all four channels, 4. the font cache.
    g_G2D = new CG2D(width, height, bitsPerPixel);
    if (g_G2D->CreateSurface(SURF_BACKBUFFER, width, height) != 0) {
        // From here on the globals own what was built, and G2D_Destroy skips those still null,
        // such as the font cache at this point.
        G2D_Destroy();
        return 1;
    }
    g_G2D->FillSurface(SURF_BACKBUFFER, 0, 0, 0, 0);
    g_FontCache[0] = new CFONT_CACHE(g_G2D, FONT_WORK_SIDE);
    // 5. The particle emitters over the caller's sets.
    Particle_CreateEmitters(g_G2D, sets, emitterCount);
    return 0;
}

// Takes things down in reverse order of creation: the emitters and the font cache were given the
// renderer's pointer, so they go before it. The renderer in turn goes before the presenter,
// because a surface may still lie in the presenter's rows. Can be called on a partly built set.
void G2D_Destroy()
{
    Particle_DestroyEmitters();
    if (g_FontCache[0]) {
        g_FontCache[0]->Release();
        delete g_FontCache[0];
        g_FontCache[0] = nullptr;
    }
    if (g_G2D) {
        g_G2D->Release();
        delete g_G2D;
        g_G2D = nullptr;
    }
    if (g_Screen) {
        // g_G2D is already null here, so this only clears s_lentRows.
        TakeBackRows();
        g_Screen->Destroy();
        delete g_Screen;
        g_Screen = nullptr;
    }
    s_lentRows = nullptr;
}

// Shows the top left width x height pixels of surface 0. On the first call where the sizes agree,
// the surface is moved into the presenter's rows and stays there for later frames, until it leaves
// them or the display is resized.
uint32_t G2D_Present(void* window, int32_t width, int32_t height)
{
    if (!On()) return Config_GetEngineKind();
    if (!g_Screen || !g_G2D) return 0;
    G2D_SURFACE* s = g_G2D->FindSurface(SURF_BACKBUFFER);
    if (!s || !s->pixels) return 0;
    // The frame is read as width x height pixels of surface 0; a frame larger than the surface
    // is cut to it, so nothing beyond its pixels is read.
    if (width > s->width) width = s->width;
    if (height > s->height) height = s->height;
    if (width <= 0 || height <= 0) return 0;
    if (s_lentRows && s->pixels != s_lentRows) {
        // Surface 0 no longer lies in the back buffer's rows (made again, swapped or renamed):
        // whatever holds them gets its own block, so that the draw below overwrites no other
        // surface.
        g_G2D->ReleaseOutsidePixels(s_lentRows);
        s_lentRows = nullptr;
    }
    uint64_t rowBytes = 0;
    // Rows are asked for only if none are lent and the surface has exactly the frame's size. An
    // 800x600 surface shown as 640x480 keeps its own block.
    uint32_t* rows = s_lentRows || s->width != width || s->height != height
                         ? nullptr
                         : g_Screen->FrameRows(width, height, &rowBytes);
    if (rows && g_G2D->UseOutsidePixels(SURF_BACKBUFFER, rows, rowBytes) == 0) s_lentRows = rows;
    // s->pixels is read after the possible move, so it names the block now in use. The stride
    // comes from the surface, not the frame: showing 640 pixels of an 800 wide surface still steps
    // 3200 bytes per row.
    g_Screen->Draw(s->pixels, width, height, s->width * 4);
    G2D_InvalidateWindow(window);
    return 0;
}

uint32_t G2D_ResizeDisplay(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY)
{
    if (!On()) return Config_GetEngineKind();
    if (!g_Screen) return 0;
    // Must come before Recreate, which may replace the rows; surface 0 would otherwise be left
    // pointing into the old ones.
    TakeBackRows();
    return static_cast<uint32_t>(g_Screen->Recreate(resize, width, height, marginX, marginY));
}

uint32_t G2D_Flip()
{
    if (!On()) return Config_GetEngineKind();
    if (g_Screen) g_Screen->Flip();
    return 0;
}

int G2D_CreateSurface(uint32_t id, int32_t width, int32_t height, int32_t)
{
    if (!On() || !g_G2D) return 1;
    return g_G2D->CreateSurface(id, width, height);
}

int G2D_SaveSurface(uint32_t id, const char* path, int32_t bitsPerPixel, IMAGE_SAVE_PARAM* request)
{
    if (!On() || !g_G2D) return 1;
    return g_G2D->SaveSurface(id, path, bitsPerPixel, request);
}

int G2D_LoadSurface(uint32_t id, const char* path, const void* memory, uint32_t memorySize, uint32_t offset,
                    int32_t passOn, int describe, int32_t)
{
    if (!On() || !g_G2D) return 1;
    return g_G2D->LoadSurface(id, path, memory, memorySize, offset, passOn, describe);
}

void G2D_ReleaseSurface(uint32_t id)
{
    if (On() && g_G2D) g_G2D->DeleteSurface(id);
}

int G2D_DuplicateSurface(uint32_t dstId, uint32_t srcId)
{
    if (!On() || !g_G2D) return 1;
    return g_G2D->DuplicateSurface(dstId, srcId);
}

int G2D_SwapSurfaces(uint32_t a, uint32_t b)
{
    if (!On() || !g_G2D) return 1;
    return g_G2D->SwapSurfaces(a, b);
}

// The result of Blt is not passed on; 0 is returned even when there is no renderer.
uint32_t G2D_Blit(uint32_t dst, uint32_t src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3)
{
    if (!On()) return Config_GetEngineKind();
    if (g_G2D) g_G2D->Blt(dst, src, dx, dy, sx, sy, w, h, op, p0, p1, p2, p3);
    return 0;
}

void G2D_FillRgb(uint32_t id, uint8_t r, uint8_t g, uint8_t b)
{
    if (On() && g_G2D) g_G2D->FillSurfaceRgb(id, r, g, b);
}

void G2D_Fill(uint32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (On() && g_G2D) g_G2D->FillSurface(id, r, g, b, a);
}

void G2D_SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (On() && g_G2D) g_G2D->SetClipRect(x, y, w, h);
}

int G2D_ClipBltRect(int32_t* dx, int32_t* dy, int32_t* sx, int32_t* sy, int32_t* w, int32_t* h)
{
    if (!On() || !g_G2D) return 0;
    return g_G2D->ClipBltRect(dx, dy, sx, sy, w, h);
}

// Leaves w and h untouched when there is no renderer, so callers should set them beforehand.
void G2D_GetScreenSize(int32_t* w, int32_t* h)
{
    if (On() && g_G2D) g_G2D->GetScreenSize(w, h);
}

int G2D_GetSurfaceSize(uint32_t id, int32_t* w, int32_t* h)
{
    if (!On() || !g_G2D) return 1;
    return g_G2D->GetSurfaceSize(id, w, h);
}

int32_t G2D_GetSurfaceBpp(uint32_t id)
{
    if (!On() || !g_G2D) return -1;
    return g_G2D->GetSurfaceBpp(id);
}

const IMAGE_INFO* G2D_GetSurfaceInfo(uint32_t id)
{
    if (!On() || !g_G2D) return nullptr;
    return g_G2D->GetSurfaceInfo(id);
}

void G2D_RenameSurface(uint32_t oldId, uint32_t newId)
{
    if (On() && g_G2D) g_G2D->RenameSurface(oldId, newId);
}

int G2D_AlphaTest(uint32_t id, int32_t x, int32_t y, int32_t function, int32_t reference)
{
    if (!On() || !g_G2D) return 0;
    return g_G2D->AlphaTest(id, x, y, function, reference);
}

int G2D_LoadFont(int32_t cache, int32_t slot, const char* path, int32_t entry, CDAT* archive, void* buffer,
                 uint32_t bufferBytes)
{
    if (!On()) return 1;
    CFONT_CACHE* c = Cache(cache);
    if (!c) return 1;
    // Folds every nonzero result into 1.
    return c->LoadFont(slot, path, entry, archive, buffer, bufferBytes) != 0 ? 1 : 0;
}

void G2D_ReleaseFont(int32_t cache, int32_t slot)
{
    if (!On()) return;
    if (CFONT_CACHE* c = Cache(cache)) c->UnloadFont(slot);
}

int32_t G2D_GetFontSize(int32_t cache, int32_t slot)
{
    if (!On()) return -1;
    CFONT_CACHE* c = Cache(cache);
    return c ? c->GetFontSize(slot) : -1;
}

// Draws one string: builds a style from the flags and colours, selects the device context and
// slot, optionally clears the surface, then draws. Returns what DrawText returns, or 0 when
// nothing can be drawn.
int32_t G2D_DrawText(int32_t cache, uint32_t surface, int32_t x, int32_t y, int keepBackground, void* dc,
                     const char* text, uint32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t r2, uint8_t g2,
                     uint8_t b2, int32_t slot, int32_t charSpacing, int32_t lineSpacing)
{
    if (!On()) return 0;
    CFONT_CACHE* c = Cache(cache);
    if (!c || !g_G2D) return 0;
    TEXT_STYLE style{};
    // Packs to 0x00RRGGBB: r 0x12, g 0x34, b 0x56 gives 0x123456.
    style.color = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    style.outlineColor = (static_cast<uint32_t>(r2) << 16) | (static_cast<uint32_t>(g2) << 8) | b2;
    style.charSpacing = charSpacing;
    style.lineSpacing = lineSpacing;
    // One effect at most is taken, shadow before border before outline, so shadow and border
    // together draw a shadow with offset 1. Outline leaves dx and dy at the 0 from the
    // initialiser. Gradient is independent and combines with any of them.
    if (flags & G2D_TEXT_SHADOW) {
        style.effects = TEXT_FX_SHADOW;
        style.dx = style.dy = 1;
    } else if (flags & G2D_TEXT_BORDER) {
        style.effects = TEXT_FX_BORDER;
        style.dx = style.dy = 2;
    } else if (flags & G2D_TEXT_OUTLINE) {
        style.effects = TEXT_FX_OUTLINE;
    }
    if (flags & G2D_TEXT_GRADIENT) style.gradient = TEXT_FX_GRADIENT;
    // Any negative slot means GDI glyphs.
    c->SetDC(dc, slot < 0 ? FONT_SLOT_GDI : slot);
    if (!keepBackground) {
        // Clear to alpha 0 in the colour the antialiased edges are to blend toward.
        if (style.effects & (TEXT_FX_BORDER | TEXT_FX_OUTLINE)) g_G2D->FillSurface(surface, r2, g2, b2, 0);
        else g_G2D->FillSurface(surface, r, g, b, 0);
    }
    const int32_t end = c->DrawText(surface, x, y, text, &style);
    // Puts the cache back on GDI glyphs, so an atlas slot chosen for this string does not stay
    // active for later users of the cache.
    c->SetDC(dc, FONT_SLOT_GDI);
    return end;
}

// Accepts any arguments and ignores them.
uint32_t G2D_NoOp(...) { return Config_GetEngineKind(); }
