// The software renderer: surfaces of 32-bit pixels addressed by number, one clip rectangle with
// one saved copy, and a table of 55 pixel operations (kernels) that combine a rectangle of one
// surface into a rectangle of another.
//
// Pixels are 32 bits, bytes blue, green, red, alpha in memory (0xAARRGGBB as a little-endian
// value), rows top to bottom, pitch = width. Pure code: no Windows header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "graphics/image.h"

// Operation numbers. G2D_OP_CLIP may be ORed onto any of them.
enum G2D_OP : int32_t {
    G2D_OP_COPY = 0,
    G2D_OP_BLEND_RGB = 1,
    G2D_OP_AVERAGE = 2,
    G2D_OP_ADD_SCALED = 3,
    G2D_OP_ADD_SAT = 4,
    G2D_OP_SUB_SCALED = 5,
    G2D_OP_SUB_SAT = 6,
    G2D_OP_THRESHOLD = 7,
    G2D_OP_BLUR_SCALE = 8,
    G2D_OP_PAGE_TURN = 9,
    G2D_OP_CONVERT_FORMAT = 10,
    G2D_OP_CHANNEL_COPY = 11,
    G2D_OP_GAMMA = 12,
    G2D_OP_COLOR_KEY = 13,
    G2D_OP_CONTRAST = 14,
    G2D_OP_DISPLACE = 15,
    G2D_OP_EDGE = 16,
    G2D_OP_AUTO_LEVEL = 17,
    G2D_OP_OFFSET = 18,
    G2D_OP_FILL_RECT = 19,
    G2D_OP_BLUR3X3 = 20,
    G2D_OP_FRAME = 21,
    G2D_OP_GAMMA_FINE = 22,
    G2D_OP_GRAY = 23,
    G2D_OP_HSL = 24,
    G2D_OP_LENS = 25,
    G2D_OP_MIRROR = 26,
    G2D_OP_MOSAIC = 27,
    G2D_OP_NEGATE = 28,
    G2D_OP_NOISE = 29,
    G2D_OP_POLAR = 30,
    G2D_OP_POSTERIZE = 31,
    G2D_OP_WAVE = 32,
    G2D_OP_RED_KEY = 33,
    G2D_OP_ROTATE = 34,
    G2D_OP_ROTATE90 = 35,
    G2D_OP_STRETCH = 36,
    G2D_OP_SEPIA = 37,
    G2D_OP_SMOOTH = 38,
    G2D_OP_TONE_CURVE = 39,
    G2D_OP_ALPHA = 40,
    G2D_OP_ALPHA_ADD = 41,
    G2D_OP_ALPHA_SUB = 42,
    G2D_OP_ALPHA_TEST_COPY = 43,
    G2D_OP_CROSS_FADE = 44,
    G2D_OP_ALPHA_NEGATE = 45,
    G2D_OP_ALPHA_WAVE = 46,
    G2D_OP_ALPHA_ROTATE = 47,
    G2D_OP_ALPHA_STRETCH = 48,
    G2D_OP_COMB = 49,
    G2D_OP_STRETCH_BILINEAR = 50,
    G2D_OP_STRETCH_BICUBIC = 51,
    G2D_OP_STRETCH_LANCZOS2 = 52,
    G2D_OP_STRETCH_LANCZOS3 = 53,
    G2D_OP_TINT = 54,
};
enum : int32_t {
    G2D_OP_COUNT = 55,
    G2D_OP_CLIP = 0x20000000,
};

// Flags of p3 for the scaled operations (36, 48). Centre and keep-aspect are read by the
// dispatcher's fit of a clipped blit; the filter bits by the kernels.
enum : int32_t {
    G2D_SCALE_CENTER = 1,
    G2D_SCALE_KEEP_ASPECT = 2,
    G2D_SCALE_BILINEAR = 16,
    G2D_SCALE_BICUBIC = 32,
    G2D_SCALE_LANCZOS2 = 64,
    G2D_SCALE_LANCZOS3 = 128,
};

// The parameter block every kernel receives.
struct G2D_BLTPARAM {
    int32_t dx, dy;  // top-left corner in the destination
    int32_t sx, sy;  // top-left corner in the source
    int32_t w, h;    // rectangle size (source size for the scaled operations)
    int32_t op;      // operation number without G2D_OP_CLIP
    int32_t p0, p1, p2, p3;
};

struct G2D_SURFACE {
    uint8_t* raw;      // the allocation, owned; null while the pixels lie in an outside block
    uint32_t* pixels;  // first 32-byte boundary inside raw
    uint32_t id;
    int32_t width;  // also the pitch, in pixels
    int32_t height;
    uint32_t pixelBytes;  // size of raw: (width x height + 8) x 4
    uint32_t cacheBytes;  // size of the cache block
    uint8_t* rawCache;    // owned scratch block of an operation, or null
    uint8_t* cache;       // first 32-byte boundary inside rawCache, or null
    IMAGE_INFO info;      // the picture the surface was loaded from; zero for a blank one
};

struct G2D_SURFACE_NODE {
    G2D_SURFACE_NODE* prev;
    G2D_SURFACE_NODE* next;
    uint32_t id;
    G2D_SURFACE surface;
};

class CG2D;

// A pixel operation. The source may be null for the operations that read none.
typedef void (*G2D_KERNEL)(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);

// The part of a blit whose destination rows lie in [y0, y1) (INT64_MIN and INT64_MAX leave a
// side open), for the strip drawing; kernel is the operation's whole-rectangle kernel.
typedef void (*G2D_ROWS_KERNEL)(CG2D* g2d, G2D_KERNEL kernel, G2D_SURFACE* dst, G2D_SURFACE* src,
                                const G2D_BLTPARAM* bp, int64_t y0, int64_t y1);

// One blit kept for the strip drawing, as the dispatcher hands it to its kernel.
struct G2D_STRIP_BLT {
    G2D_ROWS_KERNEL rows;
    G2D_KERNEL kernel;
    G2D_SURFACE* dst;
    G2D_SURFACE* src;
    G2D_BLTPARAM bp;
};

// Shared lookup tables (constant data).
//   MulTab[k][d + 255] = floor(d x k / 256), k 0..256, d -255..255
//   SatTab[i]          = min(i, 255), i 0..767
//   ClampTab[i + 255]  = i clamped to 0..255, i -255..510
extern const int32_t (&MulTab)[257][511];
extern const uint8_t (&SatTab)[768];
extern const int32_t (&ClampTab)[766];

// Row k of MulTab indexed by the difference itself (-255 to 255).
inline const int32_t* G2D_MulRow(int k) { return &MulTab[k][255]; }
inline int32_t G2D_Mul(int k, int d) { return MulTab[k][d + 255]; }
inline int32_t G2D_Clamp(int i) { return ClampTab[i + 255]; }

// The millisecond clock the renderer seeds the random generator from: timeGetTime in the
// Windows build, a monotonic clock natively.
uint32_t G2D_GetMilliseconds();

// Trims a blit so that the destination rectangle lies inside dst and the source rectangle
// inside src (moving both corners together); src may be null to trim only against dst.
// Returns false when nothing is left.
bool G2D_FitToSurfaces(const G2D_SURFACE* dst, const G2D_SURFACE* src, G2D_BLTPARAM* bp);

class CG2D {
public:
    CG2D(int32_t screenWidth, int32_t screenHeight, int32_t bitsPerPixel);
    ~CG2D();
    CG2D(const CG2D&) = delete;
    CG2D& operator=(const CG2D&) = delete;

    void InitKernelTable();
    void Release();
    void GetScreenSize(int32_t* width, int32_t* height) const;

    void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void PushClipRect();
    void PopClipRect();
    void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    int ClipBltRect(int32_t* dx, int32_t* dy, int32_t* sx, int32_t* sy, int32_t* w, int32_t* h) const;

    int CreateSurface(uint32_t id, int32_t width, int32_t height);
    // From a file (path) or from memory (memory, memorySize); offset is the picture's place in
    // the file. passOn is handed to the codec unchanged.
    int LoadSurface(uint32_t id, const char* path, const void* memory, uint32_t memorySize, uint32_t offset,
                    int32_t passOn, int describe);
    // With a request, its target, kind and format are used and its written count is set.
    int SaveSurface(uint32_t id, const char* path, int32_t bitsPerPixel, IMAGE_SAVE_PARAM* request);
    void DeleteSurface(uint32_t id);
    void DeleteAllSurfaces();
    void RenameSurface(uint32_t oldId, uint32_t newId);
    G2D_SURFACE* FindSurface(uint32_t id);
    int SwapSurfaces(uint32_t a, uint32_t b);
    int DuplicateSurface(uint32_t dstId, uint32_t srcId);
    int AllocSurfaceCache(G2D_SURFACE* surface, uint32_t bytes);
    // Moves a surface's pixels, contents kept, into a block that the caller owns and keeps
    // until ReleaseOutsidePixels (the presenter's back buffer, so that the frame is drawn
    // straight into it); the surface's own block is freed. The block must start on a 32-byte
    // boundary and hold (width x height + 8) x 4 bytes. 1 when there is no such surface or the
    // block does not fit it.
    int UseOutsidePixels(uint32_t id, uint32_t* block, uint64_t blockBytes);
    // Every surface whose pixels lie in the block (a swap or a rename may have moved them) gets
    // a block of its own again, contents kept; called before the owner frees the block. A
    // surface that cannot get one is left empty (0 x 0), never pointing into the block.
    void ReleaseOutsidePixels(const uint32_t* block);

    void Blt(uint32_t dstId, uint32_t srcId, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
             int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3);

    // Strip drawing. Between BeginStrips and EndStrips (nested pairs count as one), the blits
    // that this thread makes with a row-local operation onto one destination are kept and then
    // run strip by strip: for each band of `rows` destination rows, every kept blit in call
    // order, so that the band stays in the processor's cache across the blits. Every pixel sees
    // the same operations in the same order as when each blit is drawn whole, so the bytes are
    // the same. The kept blits run first when a blit of another operation comes, one onto
    // another destination, one that reads a surface they write or writes one they read, at
    // EndStrips and before every other call that reaches pixels or the surface list.
    // rows < 1 draws each blit at once.
    void BeginStrips(int32_t rows);
    void EndStrips();
    void FlushStrips();
    // The blits kept for the strips and not yet run.
    size_t KeptBlitCount() const { return stripList.size(); }

    void FillSurface(uint32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void FillSurfaceRgb(uint32_t id, uint8_t r, uint8_t g, uint8_t b);
    int AlphaTest(uint32_t id, int32_t x, int32_t y, int32_t function, int32_t reference);
    uint32_t* GetSurfaceBits(uint32_t id);
    int GetSurfaceSize(uint32_t id, int32_t* width, int32_t* height);
    int32_t GetSurfaceBpp(uint32_t id);
    const IMAGE_INFO* GetSurfaceInfo(uint32_t id);

    // The kernel of an operation number (0..54), or null for an empty slot.
    G2D_KERNEL GetKernel(int32_t op) const;
    // Replaces one slot (0..54); tests put a probe there to see what the dispatcher hands on.
    // InitKernelTable restores the table.
    void SetKernel(int32_t op, G2D_KERNEL kernel);

    // Lazily built tables of single operations. The gamma tables and the noise palette are
    // built once; the posterise map and the tone curves are copied out under a lock, so that
    // the main thread and a loading job may use them at the same time.
    const uint8_t* GammaTableA();    // 201 rows of 256
    const uint8_t* GammaTableB();    // 1000 rows of 256
    const uint32_t* NoisePalette();  // 256 grey pixels
    void GetPosterizeMap(int32_t levels, uint8_t out[256]);
    void GetToneCurves(int32_t p0, int32_t p1, int32_t p2, int32_t p3, uint8_t out[3][256]);

private:
    G2D_SURFACE_NODE* FindNodeLocked(uint32_t id) const;
    void UnlinkLocked(G2D_SURFACE_NODE* node);
    static void FreeNode(G2D_SURFACE_NODE* node);
    // True when the blit was kept for the strips; false when it is to run now (kept blits that
    // it must follow have then run).
    bool KeepForStrips(G2D_KERNEL kernel, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& bp);
    // Removes the kept fills that the kept copy about to be added overwrites whole.
    void DropCoveredFills(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& bp);
    // Runs the kept blits when this thread draws in strips.
    void StripFence();

    int32_t screenWidth;
    int32_t screenHeight;
    int32_t bitsPerPixel;
    G2D_KERNEL kernels[G2D_OP_COUNT];
    int32_t clipX, clipY, clipW, clipH;
    int32_t savedClipX, savedClipY, savedClipW, savedClipH;
    G2D_SURFACE_NODE* head;
    G2D_SURFACE_NODE* tail;

    // The strip drawing: kept blits, the surfaces they read and write, band height, nesting.
    std::vector<G2D_STRIP_BLT> stripList;
    std::vector<const G2D_SURFACE*> stripReads, stripWrites;
    int32_t stripRows;
    int32_t stripDepth;

    uint8_t gammaA[201][256];
    uint8_t gammaB[1000][256];
    uint32_t noisePalette[256];
    uint8_t posterizeMap[256];
    int32_t posterizeKey;
    uint8_t toneCurves[3][256];
    int32_t toneParams[4];

    // Guards the surface list (lookup, insert, remove); kernels run outside it.
    mutable std::mutex listLock;
    // Guards the building of the lazily built tables.
    std::mutex tableLock;
    std::once_flag gammaAOnce, gammaBOnce, noiseOnce;
};
