#include "graphics/g2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/util/debug.h"
#include "graphics/ops_alpha.h"
#include "graphics/ops_color.h"
#include "graphics/ops_copy.h"
#include "graphics/ops_filter.h"
#include "graphics/ops_geom.h"
#include "graphics/ops_scale.h"
#include "graphics/ops_warp.h"
#include "graphics/random.h"

// ---------------------------------------------------------------------------------------------
// Shared lookup tables, built at compile time.

namespace {

struct MulTabData {
    int32_t v[257][511];
};
struct SatTabData {
    uint8_t v[768];
};
struct ClampTabData {
    int32_t v[766];
};

constexpr int32_t FloorDiv256(int32_t x) { return x >= 0 ? x / 256 : -((-x + 255) / 256); }

constexpr MulTabData BuildMulTab()
{
    MulTabData t{};
    for (int k = 0; k <= 256; ++k)
        for (int d = -255; d <= 255; ++d) t.v[k][d + 255] = FloorDiv256(d * k);
    return t;
}

constexpr SatTabData BuildSatTab()
{
    SatTabData t{};
    for (int i = 0; i < 768; ++i) t.v[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    return t;
}

constexpr ClampTabData BuildClampTab()
{
    ClampTabData t{};
    for (int i = -255; i <= 510; ++i) t.v[i + 255] = i < 0 ? 0 : (i > 255 ? 255 : i);
    return t;
}

constexpr MulTabData kMulTab = BuildMulTab();
constexpr SatTabData kSatTab = BuildSatTab();
constexpr ClampTabData kClampTab = BuildClampTab();

// The kernel of each operation, paired with its number; null marks an operation that this
// renderer does not have, whose blits draw nothing. The pairs are listed in number order so
// that the table can be indexed by number; the checks below hold that at compile time.
struct G2D_KERNEL_ENTRY {
    int32_t op;
    G2D_KERNEL kernel;
};

constexpr G2D_KERNEL_ENTRY kKernelTable[] = {
    {G2D_OP_COPY, G2D_BltCopy},
    {G2D_OP_BLEND_RGB, G2D_BltBlendRgb},
    {G2D_OP_AVERAGE, G2D_BltAverage},
    {G2D_OP_ADD_SCALED, G2D_BltAddScaled},
    {G2D_OP_ADD_SAT, G2D_BltAddSat},
    {G2D_OP_SUB_SCALED, G2D_BltSubScaled},
    {G2D_OP_SUB_SAT, G2D_BltSubSat},
    {G2D_OP_THRESHOLD, G2D_BltThreshold},
    {G2D_OP_BLUR_SCALE, G2D_BltBlurScale},
    {G2D_OP_PAGE_TURN, G2D_BltPageTurn},
    {G2D_OP_CONVERT_FORMAT, G2D_BltConvertFormat},
    {G2D_OP_CHANNEL_COPY, G2D_BltChannelCopy},
    {G2D_OP_GAMMA, G2D_BltGamma},
    {G2D_OP_COLOR_KEY, G2D_BltColorKey},
    {G2D_OP_CONTRAST, G2D_BltContrast},
    {G2D_OP_DISPLACE, G2D_BltDisplace},
    {G2D_OP_EDGE, G2D_BltEdge},
    {G2D_OP_AUTO_LEVEL, G2D_BltAutoLevel},
    {G2D_OP_OFFSET, G2D_BltOffset},
    {G2D_OP_FILL_RECT, G2D_BltFillRect},
    {G2D_OP_BLUR3X3, G2D_BltBlur3x3},
    {G2D_OP_FRAME, G2D_BltFrame},
    {G2D_OP_GAMMA_FINE, G2D_BltGammaFine},
    {G2D_OP_GRAY, G2D_BltGray},
    {G2D_OP_HSL, G2D_BltHsl},
    {G2D_OP_LENS, G2D_BltLens},
    {G2D_OP_MIRROR, G2D_BltMirror},
    {G2D_OP_MOSAIC, G2D_BltMosaic},
    {G2D_OP_NEGATE, G2D_BltNegate},
    {G2D_OP_NOISE, G2D_BltNoise},
    {G2D_OP_POLAR, G2D_BltPolar},
    {G2D_OP_POSTERIZE, G2D_BltPosterize},
    {G2D_OP_WAVE, G2D_BltWave},
    {G2D_OP_RED_KEY, G2D_BltRedKey},
    {G2D_OP_ROTATE, G2D_BltRotate},
    {G2D_OP_ROTATE90, G2D_BltRotate90},
    {G2D_OP_STRETCH, G2D_BltStretch},
    {G2D_OP_SEPIA, G2D_BltSepia},
    {G2D_OP_SMOOTH, G2D_BltSmooth},
    {G2D_OP_TONE_CURVE, G2D_BltToneCurve},
    {G2D_OP_ALPHA, G2D_BltAlpha},
    {G2D_OP_ALPHA_ADD, G2D_BltAlphaAdd},
    {G2D_OP_ALPHA_SUB, G2D_BltAlphaSub},
    {G2D_OP_ALPHA_TEST_COPY, G2D_BltAlphaTestCopy},
    {G2D_OP_CROSS_FADE, G2D_BltCrossFade},
    {G2D_OP_ALPHA_NEGATE, G2D_BltAlphaNegate},
    {G2D_OP_ALPHA_WAVE, G2D_BltAlphaWave},
    {G2D_OP_ALPHA_ROTATE, G2D_BltAlphaRotate},
    {G2D_OP_ALPHA_STRETCH, G2D_BltAlphaStretch},
    {G2D_OP_COMB, G2D_BltComb},
    {G2D_OP_STRETCH_BILINEAR, G2D_BltStretchBilinear},
    {G2D_OP_STRETCH_BICUBIC, G2D_BltStretchBicubic},
    {G2D_OP_STRETCH_LANCZOS2, G2D_BltStretchLanczos2},
    {G2D_OP_STRETCH_LANCZOS3, G2D_BltStretchLanczos3},
    {G2D_OP_TINT, G2D_BltTint},
};
static_assert(sizeof(kKernelTable) / sizeof(kKernelTable[0]) == G2D_OP_COUNT, "one kernel entry per operation");

constexpr bool KernelTableInOrder()
{
    for (int32_t i = 0; i < G2D_OP_COUNT; ++i)
        if (kKernelTable[i].op != i) return false;
    return true;
}
static_assert(KernelTableInOrder(), "kernel entry i is operation i");

// The renderer whose strips this thread is drawing, or null: a loading job on another thread
// draws through the same renderer at the same time, and its blits run at once.
thread_local const CG2D* t_stripOwner = nullptr;

uint32_t* AlignTo32(uint8_t* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<uint32_t*>((a + 31) & ~static_cast<uintptr_t>(31));
}

// The clip step shared by ClipBltRect and the fit of a scaled blit. 64-bit so that any
// rectangle a caller passes is trimmed without overflow.
bool ClipToRect(int64_t cx, int64_t cy, int64_t cw, int64_t ch, int64_t& dx, int64_t& dy, int64_t& sx, int64_t& sy,
                int64_t& w, int64_t& h)
{
    const int64_t right = cx + cw, bottom = cy + ch;
    const int64_t inRight = dx + w, inBottom = dy + h;
    if (dx + w <= cx || right <= dx) return false;
    if (dy + h <= cy || bottom <= dy) return false;
    if (dx < cx) {
        int64_t d = cx - dx;
        sx += d;
        w -= d;
        dx = cx;
    }
    if (inRight > right) w -= inRight - right;
    if (dy < cy) {
        int64_t d = cy - dy;
        sy += d;
        h -= d;
        dy = cy;
    }
    if (inBottom > bottom) h -= inBottom - bottom;
    return true;
}

int32_t ToI32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

const int32_t (&MulTab)[257][511] = kMulTab.v;
const uint8_t (&SatTab)[768] = kSatTab.v;
const int32_t (&ClampTab)[766] = kClampTab.v;

bool G2D_FitToSurfaces(const G2D_SURFACE* dst, const G2D_SURFACE* src, G2D_BLTPARAM* bp)
{
    if (!dst) return false;
    int64_t dx = bp->dx, dy = bp->dy, sx = bp->sx, sy = bp->sy, w = bp->w, h = bp->h;
    if (w < 1 || h < 1) return false;
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    if (src) {
        if (sx < 0) {
            dx -= sx;
            w += sx;
            sx = 0;
        }
        if (sy < 0) {
            dy -= sy;
            h += sy;
            sy = 0;
        }
    }
    w = std::min<int64_t>(w, static_cast<int64_t>(dst->width) - dx);
    h = std::min<int64_t>(h, static_cast<int64_t>(dst->height) - dy);
    if (src) {
        w = std::min<int64_t>(w, static_cast<int64_t>(src->width) - sx);
        h = std::min<int64_t>(h, static_cast<int64_t>(src->height) - sy);
    }
    if (w < 1 || h < 1) return false;
    bp->dx = static_cast<int32_t>(dx);
    bp->dy = static_cast<int32_t>(dy);
    bp->sx = static_cast<int32_t>(sx);
    bp->sy = static_cast<int32_t>(sy);
    bp->w = static_cast<int32_t>(w);
    bp->h = static_cast<int32_t>(h);
    return true;
}

// ---------------------------------------------------------------------------------------------

CG2D::CG2D(int32_t width, int32_t height, int32_t bpp)
    : screenWidth(width),
      screenHeight(height),
      bitsPerPixel(bpp),
      clipX(0),
      clipY(0),
      clipW(width),
      clipH(height),
      savedClipX(0),
      savedClipY(0),
      savedClipW(0),
      savedClipH(0),
      head(nullptr),
      tail(nullptr),
      stripRows(0),
      stripDepth(0)
{
    InitKernelTable();
    // Lazily built tables start flagged as not built.
    std::memset(gammaA, 0, sizeof(gammaA));
    std::memset(gammaB, 0, sizeof(gammaB));
    std::memset(noisePalette, 0, sizeof(noisePalette));
    gammaA[0][0] = 255;
    gammaB[0][0] = 255;
    noisePalette[0] = 0xFFFFFFFFu;
    // A map that was never built is the identity, so a posterise call with fewer than one
    // level on a fresh renderer still has defined contents.
    for (int i = 0; i < 256; ++i) posterizeMap[i] = static_cast<uint8_t>(i);
    posterizeKey = -1;
    std::memset(toneCurves, 0, sizeof(toneCurves));
    for (int i = 0; i < 4; ++i) toneParams[i] = -1;
    G2D_SeedRandom(G2D_GetMilliseconds());
}

CG2D::~CG2D() { DeleteAllSurfaces(); }

void CG2D::InitKernelTable()
{
    for (int i = 0; i < G2D_OP_COUNT; ++i) kernels[i] = nullptr;
    for (int i = 0; i < G2D_OP_COUNT; ++i) kernels[i] = kKernelTable[i].kernel;
}

G2D_KERNEL CG2D::GetKernel(int32_t op) const
{
    if (op < 0 || op >= G2D_OP_COUNT) return nullptr;
    return kernels[op];
}

void CG2D::SetKernel(int32_t op, G2D_KERNEL kernel)
{
    if (op >= 0 && op < G2D_OP_COUNT) kernels[op] = kernel;
}

void CG2D::Release() { DeleteAllSurfaces(); }

void CG2D::GetScreenSize(int32_t* width, int32_t* height) const
{
    if (width) *width = screenWidth;
    if (height) *height = screenHeight;
}

// --- clip rectangle ---------------------------------------------------------------------------

void CG2D::SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    clipX = x;
    clipY = y;
    clipW = width;
    clipH = height;
}

void CG2D::PushClipRect()
{
    savedClipX = clipX;
    savedClipY = clipY;
    savedClipW = clipW;
    savedClipH = clipH;
}

void CG2D::PopClipRect()
{
    clipX = savedClipX;
    clipY = savedClipY;
    clipW = savedClipW;
    clipH = savedClipH;
}

void CG2D::GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const
{
    if (x) *x = clipX;
    if (y) *y = clipY;
    if (width) *width = clipW;
    if (height) *height = clipH;
}

int CG2D::ClipBltRect(int32_t* dx, int32_t* dy, int32_t* sx, int32_t* sy, int32_t* w, int32_t* h) const
{
    int64_t x = *dx, y = *dy, u = *sx, v = *sy, ww = *w, hh = *h;
    if (!ClipToRect(clipX, clipY, clipW, clipH, x, y, u, v, ww, hh)) return 1;
    *dx = ToI32(x);
    *dy = ToI32(y);
    *sx = ToI32(u);
    *sy = ToI32(v);
    *w = ToI32(ww);
    *h = ToI32(hh);
    return 0;
}

// --- surface list -----------------------------------------------------------------------------

G2D_SURFACE_NODE* CG2D::FindNodeLocked(uint32_t id) const
{
    for (G2D_SURFACE_NODE* n = head; n; n = n->next)
        if (n->id == id) return n;
    return nullptr;
}

void CG2D::UnlinkLocked(G2D_SURFACE_NODE* node)
{
    if (node->prev) node->prev->next = node->next;
    else head = node->next;
    if (node->next) node->next->prev = node->prev;
    else tail = node->prev;
    node->prev = node->next = nullptr;
}

void CG2D::FreeNode(G2D_SURFACE_NODE* node)
{
    if (!node) return;
    std::free(node->surface.raw);
    std::free(node->surface.rawCache);
    delete node;
}

void CG2D::DeleteSurface(uint32_t id)
{
    StripFence();
    G2D_SURFACE_NODE* node;
    {
        std::lock_guard<std::mutex> lock(listLock);
        node = FindNodeLocked(id);
        if (node) UnlinkLocked(node);
    }
    FreeNode(node);
}

void CG2D::DeleteAllSurfaces()
{
    StripFence();
    G2D_SURFACE_NODE* list;
    {
        std::lock_guard<std::mutex> lock(listLock);
        list = head;
        head = tail = nullptr;
    }
    while (list) {
        G2D_SURFACE_NODE* next = list->next;
        FreeNode(list);
        list = next;
    }
}

namespace {

// Allocates a surface's pixel block of (pixels + 8) x 4 bytes; false when the size does not fit
// the 32-bit byte count or the memory cannot be had.
bool AllocPixels(G2D_SURFACE* s, uint64_t pixelCount)
{
    uint64_t bytes = (pixelCount + 8) * 4;
    if (bytes > UINT32_MAX) return false;
    s->raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (!s->raw) return false;
    s->pixels = AlignTo32(s->raw);
    s->pixelBytes = static_cast<uint32_t>(bytes);
    return true;
}

}  // namespace

int CG2D::CreateSurface(uint32_t id, int32_t width, int32_t height)
{
    StripFence();
    // Replaces every surface of that number, so the new one is the one that lookups find.
    G2D_SURFACE_NODE* old;
    while (true) {
        {
            std::lock_guard<std::mutex> lock(listLock);
            old = FindNodeLocked(id);
            if (old) UnlinkLocked(old);
        }
        if (!old) break;
        FreeNode(old);
    }
    if (width < 0 || height < 0) return 1;
    G2D_SURFACE_NODE* node = new (std::nothrow) G2D_SURFACE_NODE();
    if (!node) return 1;
    if (!AllocPixels(&node->surface, static_cast<uint64_t>(width) * static_cast<uint64_t>(height))) {
        delete node;
        return 1;
    }
    node->id = id;
    node->surface.id = id;
    node->surface.width = width;
    node->surface.height = height;
    std::lock_guard<std::mutex> lock(listLock);
    node->prev = tail;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
    return 0;
}

int CG2D::LoadSurface(uint32_t id, const char* path, const void* memory, uint32_t memorySize, uint32_t offset,
                      int32_t passOn, int describe)
{
    StripFence();
    // Any older surface of the number goes first, so a failed load leaves none behind.
    G2D_SURFACE_NODE* old;
    while (true) {
        {
            std::lock_guard<std::mutex> lock(listLock);
            old = FindNodeLocked(id);
            if (old) UnlinkLocked(old);
        }
        if (!old) break;
        FreeNode(old);
    }

    // The picture is decoded before the surface joins the list, so that no other thread sees a
    // half-made surface.
    CIMAGE* image = new (std::nothrow) CIMAGE(describe);
    if (!image) return 1;
    if (image->Load(path, memory, memorySize, offset, passOn) != 0) {
        delete image;
        return 1;
    }
    const IMAGE_INFO* info = image->GetInfo();
    G2D_SURFACE_NODE* node = info ? new (std::nothrow) G2D_SURFACE_NODE() : nullptr;
    if (!node) {
        delete image;
        return 1;
    }
    node->surface.info = *info;
    node->surface.width = info->width;
    node->surface.height = info->height;
    const uint64_t count = static_cast<uint64_t>(info->width < 0 ? 0 : info->width) *
                           static_cast<uint64_t>(info->height < 0 ? 0 : info->height);
    if (info->width < 0 || info->height < 0 || !AllocPixels(&node->surface, count) ||
        image->Decode(node->surface.pixels, static_cast<size_t>(count)) != 0) {
        image->Release();
        delete image;
        FreeNode(node);
        return 1;
    }
    image->Release();
    delete image;
    node->id = id;
    node->surface.id = id;
    std::lock_guard<std::mutex> lock(listLock);
    node->prev = tail;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
    return 0;
}

int CG2D::SaveSurface(uint32_t id, const char* path, int32_t bpp, IMAGE_SAVE_PARAM* request)
{
    G2D_SURFACE* s = FindSurface(id);
    if (!s) return 1;
    IMAGE_SAVE_PARAM param;
    std::memset(&param, 0, sizeof(param));
    if (path) {
        std::strncpy(param.path, path, sizeof(param.path) - 1);
        param.path[sizeof(param.path) - 1] = '\0';
    }
    if (request) {
        param.memory = request->memory;
        param.container = request->container;
        param.pixelFormat = request->pixelFormat;
        param.toMemory = request->toMemory;
        param.memorySize = request->memorySize;
        if (!path) std::memcpy(param.path, request->path, sizeof(param.path));
    } else {
        param.container = IMAGE_SAVE_BMP;
        if (bpp == 24) param.pixelFormat = IMAGE_FMT_RGB888;
        else if (bpp == 32) param.pixelFormat = IMAGE_FMT_ARGB8888;
        else return 1;
    }
    CIMAGE* image = new (std::nothrow) CIMAGE(0);
    if (!image) return 1;
    int result = image->Save(s->pixels, s->width, s->height, &param);
    delete image;
    if (request) request->written = param.written;
    return result;
}

void CG2D::RenameSurface(uint32_t oldId, uint32_t newId)
{
    StripFence();
    std::lock_guard<std::mutex> lock(listLock);
    G2D_SURFACE_NODE* node = FindNodeLocked(oldId);
    if (!node) return;
    node->id = newId;
    node->surface.id = newId;
}

G2D_SURFACE* CG2D::FindSurface(uint32_t id)
{
    // The surface's pixels may be read or written through the pointer.
    StripFence();
    std::lock_guard<std::mutex> lock(listLock);
    G2D_SURFACE_NODE* node = FindNodeLocked(id);
    return node ? &node->surface : nullptr;
}

int CG2D::SwapSurfaces(uint32_t a, uint32_t b)
{
    StripFence();
    uint8_t* freeA = nullptr;
    uint8_t* freeB = nullptr;
    {
        std::lock_guard<std::mutex> lock(listLock);
        G2D_SURFACE_NODE* na = FindNodeLocked(a);
        G2D_SURFACE_NODE* nb = FindNodeLocked(b);
        if (!na || !nb) return 1;
        G2D_SURFACE& x = na->surface;
        G2D_SURFACE& y = nb->surface;
        freeA = x.rawCache;
        freeB = (&x == &y) ? nullptr : y.rawCache;
        x.rawCache = x.cache = nullptr;
        x.cacheBytes = 0;
        y.rawCache = y.cache = nullptr;
        y.cacheBytes = 0;
        std::swap(x.raw, y.raw);
        std::swap(x.pixels, y.pixels);
        std::swap(x.width, y.width);
        std::swap(x.height, y.height);
        std::swap(x.pixelBytes, y.pixelBytes);
    }
    std::free(freeA);
    std::free(freeB);
    return 0;
}

int CG2D::DuplicateSurface(uint32_t dstId, uint32_t srcId)
{
    // A copy onto itself or from a missing surface would lose the source: refused.
    if (dstId == srcId) return 1;
    G2D_SURFACE* src = FindSurface(srcId);
    if (!src) return 1;
    const int32_t w = src->width, h = src->height;
    if (CreateSurface(dstId, w, h) != 0) return 1;
    Blt(dstId, srcId, 0, 0, 0, 0, w, h, G2D_OP_COPY, 0, 0, 0, 0);
    G2D_SURFACE* dst = FindSurface(dstId);
    src = FindSurface(srcId);
    if (dst && src) dst->info = src->info;
    return 0;
}

int CG2D::AllocSurfaceCache(G2D_SURFACE* surface, uint32_t bytes)
{
    StripFence();
    if (!surface) return 1;
    std::free(surface->rawCache);
    surface->rawCache = nullptr;
    surface->cache = nullptr;
    surface->cacheBytes = 0;
    uint8_t* raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes) + 32));
    if (!raw) return 1;
    surface->rawCache = raw;
    surface->cache = reinterpret_cast<uint8_t*>(AlignTo32(raw));
    std::memset(surface->cache, 0, bytes);
    surface->cacheBytes = bytes;
    return 0;
}

int CG2D::UseOutsidePixels(uint32_t id, uint32_t* block, uint64_t blockBytes)
{
    if (!block || (reinterpret_cast<uintptr_t>(block) & 31) != 0) return 1;
    uint8_t* freeRaw;
    {
        std::lock_guard<std::mutex> lock(listLock);
        G2D_SURFACE_NODE* n = FindNodeLocked(id);
        if (!n) return 1;
        G2D_SURFACE& s = n->surface;
        if (s.pixels == block) return 0;
        const uint64_t count = static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height);
        if ((count + 8) * 4 > blockBytes) return 1;
        std::memcpy(block, s.pixels, static_cast<size_t>(count) * 4);
        freeRaw = s.raw;
        s.raw = nullptr;
        s.pixels = block;
        s.pixelBytes = static_cast<uint32_t>((count + 8) * 4);
    }
    std::free(freeRaw);
    return 0;
}

void CG2D::ReleaseOutsidePixels(const uint32_t* block)
{
    if (!block) return;
    std::lock_guard<std::mutex> lock(listLock);
    for (G2D_SURFACE_NODE* n = head; n; n = n->next) {
        G2D_SURFACE& s = n->surface;
        if (s.raw || s.pixels != block) continue;
        const uint64_t count = static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height);
        G2D_SURFACE own = s;
        if (AllocPixels(&own, count)) {
            std::memcpy(own.pixels, s.pixels, static_cast<size_t>(count) * 4);
        } else if (AllocPixels(&own, 0)) {
            own.width = own.height = 0;
        } else {
            own.pixels = nullptr;
            own.pixelBytes = 0;
            own.width = own.height = 0;
        }
        s = own;
    }
}

// --- dispatch ---------------------------------------------------------------------------------

void CG2D::Blt(uint32_t dstId, uint32_t srcId, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
               int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3)
{
    if (w < 1 || h < 1) return;
    const int32_t k = op & ~G2D_OP_CLIP;
    G2D_BLTPARAM bp = {dx, dy, sx, sy, w, h, k, p0, p1, p2, p3};

    if (op & G2D_OP_CLIP) {
        if (k == G2D_OP_STRETCH || k == G2D_OP_ALPHA_STRETCH) {
            // Fit of a scaled blit: (dx, dy, w, h) place the source size, p0 x p1 is the target.
            int64_t tw = p0, th = p1;
            int64_t tx = dx, ty = dy;
            if (p3 & G2D_SCALE_KEEP_ASPECT) {
                int64_t rx = (static_cast<int64_t>(p0) * 4096) / w;
                int64_t ry = (static_cast<int64_t>(p1) * 4096) / h;
                // A negative height ratio leaves no target (and its product could overflow).
                if (rx > ry) tw = ry < 0 ? 0 : (ry * w) / 4096;
            }
            if (p3 & G2D_SCALE_CENTER) {
                tw = 2 * static_cast<int64_t>(std::trunc((static_cast<float>(tw) + 0.5f) * 0.5f));
                tx -= (tw - w) >> 1;
                th = 2 * static_cast<int64_t>(std::trunc((static_cast<float>(th) + 0.5f) * 0.5f));
                ty -= (th - h) >> 1;
            }
            // A target that fitted below one pixel draws nothing (and would divide by zero).
            if (tw < 1 || th < 1) return;
            int64_t cdx = tx, cdy = ty, csx = 0, csy = 0, ctw = tw, cth = th;
            if (!ClipToRect(clipX, clipY, clipW, clipH, cdx, cdy, csx, csy, ctw, cth)) return;
            if (ctw < 1 || cth < 1) return;
            bp.sx = ToI32(sx + ((cdx - tx) * w) / tw);
            bp.sy = ToI32(sy + ((cdy - ty) * h) / th);
            bp.w = ToI32((static_cast<int64_t>(w) * ctw) / tw);
            bp.h = ToI32((static_cast<int64_t>(h) * cth) / th);
            bp.dx = ToI32(cdx);
            bp.dy = ToI32(cdy);
            bp.p0 = ToI32(ctw);
            bp.p1 = ToI32(cth);
        } else if (k != G2D_OP_ROTATE) {
            if (ClipBltRect(&bp.dx, &bp.dy, &bp.sx, &bp.sy, &bp.w, &bp.h) != 0) return;
        }
    }

    G2D_KERNEL kernel = GetKernel(k);
    if (!kernel) return;
    G2D_SURFACE* dst;
    G2D_SURFACE* src;
    {
        std::lock_guard<std::mutex> lock(listLock);
        G2D_SURFACE_NODE* nd = FindNodeLocked(dstId);
        G2D_SURFACE_NODE* ns = FindNodeLocked(srcId);
        dst = nd ? &nd->surface : nullptr;
        src = ns ? &ns->surface : nullptr;
    }
    if (!dst) return;
    if (!src && k != G2D_OP_FILL_RECT && k != G2D_OP_TINT) return;
    if (t_stripOwner == this && KeepForStrips(kernel, dst, src, bp)) return;
    kernel(this, dst, src, &bp);
}

// --- strip drawing ----------------------------------------------------------------------------

namespace {

// A row-local operation that maps destination row dy + i to source row sy + i: its rows in a
// band are the blit with the rectangle cut to the band. Trimming to the surfaces keeps that
// mapping, so cutting before the kernel's own trim leaves the same pixels as cutting after it.
void RowsOneToOne(CG2D* g2d, G2D_KERNEL kernel, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0,
                  int64_t y1)
{
    const int64_t top = std::max<int64_t>(bp->dy, y0);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(bp->dy) + bp->h, y1);
    if (bottom <= top) return;
    G2D_BLTPARAM r = *bp;
    r.sy = ToI32(static_cast<int64_t>(bp->sy) + (top - bp->dy));
    r.dy = static_cast<int32_t>(top);
    r.h = static_cast<int32_t>(bottom - top);
    kernel(g2d, dst, src, &r);
}

void RowsCrossFade(CG2D* g2d, G2D_KERNEL, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0,
                   int64_t y1)
{
    G2D_BltCrossFadeRows(g2d, dst, src, bp, y0, y1);
}

void RowsAlphaStretch(CG2D*, G2D_KERNEL, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0,
                      int64_t y1)
{
    G2D_BltAlphaStretchRows(dst, src, bp, y0, y1);
}

// The operations whose every destination pixel depends only on its own value and on source
// pixels of fixed rows for its row, with no state carried from pixel to pixel: those the
// strips may cut. Null for the rest (filters, warps, geometry, noise, whole-rectangle levels).
G2D_ROWS_KERNEL StripRowsOf(int32_t op)
{
    switch (op) {
    case G2D_OP_COPY:
    case G2D_OP_BLEND_RGB:
    case G2D_OP_AVERAGE:
    case G2D_OP_ADD_SCALED:
    case G2D_OP_ADD_SAT:
    case G2D_OP_SUB_SCALED:
    case G2D_OP_SUB_SAT:
    case G2D_OP_FILL_RECT:
    case G2D_OP_ALPHA:
    case G2D_OP_ALPHA_ADD:
    case G2D_OP_ALPHA_SUB:
    case G2D_OP_ALPHA_TEST_COPY:
    case G2D_OP_ALPHA_NEGATE:
    case G2D_OP_TINT: return RowsOneToOne;
    case G2D_OP_CROSS_FADE: return RowsCrossFade;
    case G2D_OP_ALPHA_STRETCH: return RowsAlphaStretch;
    default: return nullptr;
    }
}

bool Holds(const std::vector<const G2D_SURFACE*>& set, const G2D_SURFACE* s)
{
    return s && std::find(set.begin(), set.end(), s) != set.end();
}

void Add(std::vector<const G2D_SURFACE*>& set, const G2D_SURFACE* s)
{
    if (s && !Holds(set, s)) set.push_back(s);
}

}  // namespace

void CG2D::BeginStrips(int32_t rows)
{
    if (stripDepth++ > 0) return;
    // One renderer at a time keeps this thread's blits; another one draws at once meanwhile.
    stripRows = t_stripOwner ? 0 : rows;
    if (stripRows > 0) t_stripOwner = this;
}

void CG2D::EndStrips()
{
    if (stripDepth == 0) return;
    if (--stripDepth > 0) return;
    FlushStrips();
    if (t_stripOwner == this) t_stripOwner = nullptr;
    stripRows = 0;
}

void CG2D::StripFence()
{
    if (t_stripOwner == this && !stripList.empty()) FlushStrips();
}

bool CG2D::KeepForStrips(G2D_KERNEL kernel, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& bp)
{
    // A kernel put into the table by a test is run as it is.
    G2D_ROWS_KERNEL rows = kernel == kKernelTable[bp.op].kernel ? StripRowsOf(bp.op) : nullptr;
    // What the blit reads besides its destination pixels, and what it writes.
    const G2D_SURFACE* reads[3] = {bp.op == G2D_OP_FILL_RECT ? nullptr : src, nullptr, nullptr};
    const G2D_SURFACE* work = nullptr;
    if (rows && bp.op == G2D_OP_CROSS_FADE) {
        // The cross-fade writes its work picture S (the source) from the two pictures after it.
        std::lock_guard<std::mutex> lock(listLock);
        G2D_SURFACE_NODE* from = FindNodeLocked(src->id + 1);
        G2D_SURFACE_NODE* to = FindNodeLocked(src->id + 2);
        reads[1] = from ? &from->surface : nullptr;
        reads[2] = to ? &to->surface : nullptr;
        work = src;
    }
    // A blit that reads its own destination is drawn whole: its later rows may read what its
    // earlier rows wrote.
    for (const G2D_SURFACE* r : reads)
        if (r == dst) rows = nullptr;
    if (work && (work == reads[1] || work == reads[2])) rows = nullptr;
    if (!stripList.empty()) {
        bool follows = !rows || stripList.front().dst != dst || Holds(stripReads, dst) || Holds(stripReads, work) ||
                       Holds(stripWrites, work);
        for (const G2D_SURFACE* r : reads) follows = follows || Holds(stripWrites, r);
        if (follows) FlushStrips();
    }
    if (!rows) return false;
    if (bp.op == G2D_OP_COPY) DropCoveredFills(dst, src, bp);
    stripList.push_back({rows, kernel, dst, src, bp});
    for (const G2D_SURFACE* r : reads) Add(stripReads, r);
    Add(stripWrites, dst);
    Add(stripWrites, work);
    return true;
}

void CG2D::DropCoveredFills(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& bp)
{
    // A kept copy writes all four bytes of every pixel of its rectangle from a source that is
    // not its destination, so a kept fill of pixels that all lie inside it is dead: no kept
    // blit reads the destination but at its own pixel, and no other call has read it since
    // (that would have run the kept blits). The copy's rectangle is the one its kernel writes.
    G2D_BLTPARAM copy = bp;
    if (!G2D_FitToSurfaces(dst, src, &copy)) return;
    const int64_t cx0 = copy.dx, cy0 = copy.dy, cx1 = cx0 + copy.w, cy1 = cy0 + copy.h;
    stripList.erase(std::remove_if(stripList.begin(), stripList.end(),
                                   [&](const G2D_STRIP_BLT& b) {
                                       if (b.bp.op != G2D_OP_FILL_RECT) return false;
                                       G2D_BLTPARAM fill = b.bp;
                                       if (!G2D_FitToSurfaces(b.dst, nullptr, &fill)) return true;
                                       return fill.dx >= cx0 && fill.dy >= cy0 &&
                                              static_cast<int64_t>(fill.dx) + fill.w <= cx1 &&
                                              static_cast<int64_t>(fill.dy) + fill.h <= cy1;
                                   }),
                    stripList.end());
}

void CG2D::FlushStrips()
{
    if (stripList.empty()) return;
    // The kernels run plainly; surface lookups inside them are no fence.
    const CG2D* owner = t_stripOwner;
    t_stripOwner = nullptr;
    const int64_t height = stripList.front().dst->height;
    const int64_t rows = std::max<int32_t>(stripRows, 1);
    // The first band is open above and the last open below, so every row of every blit, also
    // one outside the destination, belongs to exactly one band.
    for (int64_t y = 0;; y += rows) {
        const bool last = y + rows >= height;
        const int64_t y0 = y == 0 ? INT64_MIN : y, y1 = last ? INT64_MAX : y + rows;
        for (const G2D_STRIP_BLT& b : stripList) b.rows(this, b.kernel, b.dst, b.src, &b.bp, y0, y1);
        if (last) break;
    }
    stripList.clear();
    stripReads.clear();
    stripWrites.clear();
    t_stripOwner = owner;
}

// --- whole-surface services -------------------------------------------------------------------

void CG2D::FillSurface(uint32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    G2D_SURFACE* s;
    if (t_stripOwner == this) {
        // In the strips the fill is a kept fill of the whole surface, which a later kept copy
        // that covers it saves (the frame's clear under a full-screen background).
        {
            std::lock_guard<std::mutex> lock(listLock);
            G2D_SURFACE_NODE* node = FindNodeLocked(id);
            s = node ? &node->surface : nullptr;
        }
        if (!s) return;
        const G2D_BLTPARAM bp = {0, 0, 0, 0, s->width, s->height, G2D_OP_FILL_RECT, r, g, b, a};
        if (s->width > 0 && s->height > 0 && KeepForStrips(G2D_BltFillRect, s, nullptr, bp)) return;
    } else {
        s = FindSurface(id);
        if (!s) return;
    }
    const uint32_t v = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
                       (static_cast<uint32_t>(g) << 8) | b;
    const size_t n = static_cast<size_t>(s->width) * static_cast<size_t>(s->height);
    // A value of four equal bytes (black, clear, white) is a byte fill, which the C library
    // does with its widest stores.
    if (v == (v & 0xFFu) * 0x01010101u) std::memset(s->pixels, static_cast<int>(v & 0xFFu), n * 4);
    else std::fill(s->pixels, s->pixels + n, v);
}

void CG2D::FillSurfaceRgb(uint32_t id, uint8_t r, uint8_t g, uint8_t b)
{
    G2D_SURFACE* s = FindSurface(id);
    if (!s) return;
    const uint32_t v = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    const size_t n = static_cast<size_t>(s->width) * static_cast<size_t>(s->height);
    for (size_t i = 0; i < n; ++i) s->pixels[i] = (s->pixels[i] & 0xFF000000u) | v;
}

int CG2D::AlphaTest(uint32_t id, int32_t x, int32_t y, int32_t function, int32_t reference)
{
    if (function < 0 || function > 5) {
        Debug_Printf("[error] CG2D::AlphaTest - bad function (%d).\n", function);
        return 0;
    }
    G2D_SURFACE* s = FindSurface(id);
    if (!s) return 0;
    // A point outside the surface has no alpha to test.
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
    const int32_t a = static_cast<int32_t>(s->pixels[static_cast<size_t>(y) * s->width + x] >> 24);
    switch (function) {
    case 0: return a < reference;
    case 1: return a == reference;
    case 2: return a <= reference;
    case 3: return a > reference;
    case 4: return a != reference;
    default: return a >= reference;
    }
}

uint32_t* CG2D::GetSurfaceBits(uint32_t id)
{
    G2D_SURFACE* s = FindSurface(id);
    return s ? s->pixels : nullptr;
}

int CG2D::GetSurfaceSize(uint32_t id, int32_t* width, int32_t* height)
{
    std::lock_guard<std::mutex> lock(listLock);
    G2D_SURFACE_NODE* n = FindNodeLocked(id);
    if (!n) return 1;
    if (width) *width = n->surface.width;
    if (height) *height = n->surface.height;
    return 0;
}

int32_t CG2D::GetSurfaceBpp(uint32_t id)
{
    std::lock_guard<std::mutex> lock(listLock);
    G2D_SURFACE_NODE* n = FindNodeLocked(id);
    if (!n) return -1;
    return static_cast<int32_t>(n->surface.info.bitsPerPixel);
}

const IMAGE_INFO* CG2D::GetSurfaceInfo(uint32_t id)
{
    G2D_SURFACE* s = FindSurface(id);
    return s ? &s->info : nullptr;
}

// --- lazily built tables ----------------------------------------------------------------------

const uint8_t* CG2D::GammaTableA()
{
    std::call_once(gammaAOnce, [this] {
        for (int p = -100; p <= 100; ++p) {
            const float g = powf(0.5f, static_cast<float>(p) / 100.0f);
            uint8_t* row = gammaA[p + 100];
            for (int v = 0; v < 256; ++v) {
                float x = powf(static_cast<float>(v) / 255.0f, g) * 255.0f;
                row[v] = static_cast<uint8_t>(static_cast<int>(std::min(255.0f, x)));
            }
        }
    });
    return &gammaA[0][0];
}

const uint8_t* CG2D::GammaTableB()
{
    std::call_once(gammaBOnce, [this] {
        for (int q = 1; q <= 1000; ++q) {
            const float g = 1.0f / (static_cast<float>(q) / 100.0f);
            uint8_t* row = gammaB[q - 1];
            for (int v = 0; v < 256; ++v) {
                float x = powf(static_cast<float>(v) / 255.0f, g) * 255.0f;
                row[v] = static_cast<uint8_t>(static_cast<int>(std::min(255.0f, x)));
            }
        }
    });
    return &gammaB[0][0];
}

const uint32_t* CG2D::NoisePalette()
{
    std::call_once(noiseOnce, [this] {
        for (uint32_t v = 0; v < 256; ++v) noisePalette[v] = (v << 16) | (v << 8) | v;
    });
    return noisePalette;
}

void CG2D::GetPosterizeMap(int32_t levels, uint8_t out[256])
{
    std::lock_guard<std::mutex> lock(tableLock);
    if (levels != posterizeKey) {
        if (levels == 1) {
            // 0 levels apart: every entry is 0.
            std::memset(posterizeMap, 0, sizeof(posterizeMap));
        } else if (levels > 1) {
            // More levels than 65536 cannot change an 8-bit map any further.
            const int32_t n = std::min<int32_t>(levels, 65536);
            const float step = 256.0f / static_cast<float>(n);
            const float outStep = 255.0f / static_cast<float>(n - 1);
            for (int32_t i = 0; i < n; ++i) {
                int32_t a = static_cast<int32_t>(floorf(static_cast<float>(i) * step));
                int32_t b = static_cast<int32_t>(floorf(static_cast<float>(i + 1) * step));
                a = std::max(0, std::min(a, 256));
                b = std::max(0, std::min(b, 256));
                const uint8_t v = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(i) * outStep) & 0xFF);
                for (int32_t e = a; e < b; ++e) posterizeMap[e] = v;
            }
        }
        posterizeKey = levels;
    }
    std::memcpy(out, posterizeMap, 256);
}

void CG2D::GetToneCurves(int32_t p0, int32_t p1, int32_t p2, int32_t p3, uint8_t out[3][256])
{
    std::lock_guard<std::mutex> lock(tableLock);
    const int32_t params[4] = {p0, p1, p2, p3};
    if (std::memcmp(params, toneParams, sizeof(params)) != 0) {
        if (p0 == 0) {
            for (int c = 0; c < 3; ++c) {
                if (params[c + 1] == toneParams[c + 1]) continue;
                const float p = static_cast<float>(params[c + 1]);
                for (int v = 0; v < 256; ++v) {
                    float x = (1.0f - expf(static_cast<float>(v) * -1.0f * p / 25500.0f)) * 255.0f;
                    // A negative strength would leave the byte range; it is held at its ends.
                    x = std::max(0.0f, std::min(255.0f, x));
                    toneCurves[c][v] = static_cast<uint8_t>(static_cast<int>(x));
                }
            }
        } else if (p0 == 1) {
            const float r = static_cast<float>(3.14159265358979323846 / 180.0);
            for (int v = 0; v < 256; ++v) {
                float x = sinf(static_cast<float>(v) * 90.0f / 255.0f * r) * 255.0f;
                x = std::max(0.0f, std::min(255.0f, x));
                const uint8_t b = static_cast<uint8_t>(static_cast<int>(x));
                toneCurves[0][v] = toneCurves[1][v] = toneCurves[2][v] = b;
            }
        }
        std::memcpy(toneParams, params, sizeof(params));
    }
    std::memcpy(out, toneCurves, sizeof(toneCurves));
}
