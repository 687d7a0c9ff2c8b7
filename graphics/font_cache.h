// The text renderer: Shift-JIS strings drawn into 32-bit surfaces of the renderer, from glyphs
// that GDI renders for the font selected into a device context, or from font atlases (8-bit
// coverage images of fixed cells) held in 16 slots. Each string is drawn in one or more passes
// for a shadow, a border or an outline. Pure code: GDI is reached through CGLYPH_SOURCE.
#pragma once
#include <cstddef>
#include <cstdint>

// windows.h maps DrawText to DrawTextA; the renderer's method keeps its own name in every file.
#ifdef DrawText
#undef DrawText
#endif

class CG2D;
class CDAT;
struct G2D_SURFACE;

// The slots in use; -1 selects GDI glyphs.
enum FONT_SLOT_ID : int32_t {
    FONT_SLOT_GDI = -1,
    FONT_SLOT_SYSTEM_0 = 0,
    FONT_SLOT_SYSTEM_1 = 1,
    FONT_SLOT_SYSTEM_2 = 2,
    FONT_SLOT_MESSAGE = 3,
    FONT_SLOT_RUBY = 4,
    FONT_SLOT_NAME_ENTRY = 5,
};
enum { FONT_SLOT_COUNT = 16, FONT_WORK_SIDE = 512 };

// Header of an atlas (a font.dat entry after unpacking, or a loose file), little endian. The
// coverage bytes follow at offset 32, rows top to bottom; the optional advance table (one u16
// per glyph) lies at advanceOffset.
struct FONT_ATLAS_HEADER {
    uint8_t magic[4];    // 'Q', 'E', 'V', 0
    uint32_t version;    // FONT_ATLAS_VERSION
    uint32_t rangeMask;  // bit r: glyph range r is in the atlas
    uint32_t reserved;
    uint16_t width, height;  // 1 to 32767
    uint16_t cellWidth, cellHeight;
    uint32_t advanceCount;   // low 16 bits are used
    uint32_t advanceOffset;  // 0: no table
};
static_assert(sizeof(FONT_ATLAS_HEADER) == 32, "FONT_ATLAS_HEADER is 32 bytes");
enum : uint32_t { FONT_ATLAS_VERSION = 0x01000000u, FONT_ATLAS_HEADER_SIZE = 32 };

// The six Shift-JIS code ranges, in glyph index order. Each counts every code from its first
// to its last, gaps of the code table included.
enum GLYPH_RANGE : int32_t {
    GLYPH_RANGE_ASCII = 0,    // 0x20 to 0x7E
    GLYPH_RANGE_KANA = 1,     // 0xA1 to 0xDF
    GLYPH_RANGE_SYMBOLS = 2,  // 0x8140 to 0x84BE
    GLYPH_RANGE_KANJI_1 = 3,  // 0x889F to 0x9872
    GLYPH_RANGE_KANJI_2 = 4,  // 0x989F to 0x9FFC
    GLYPH_RANGE_KANJI_3 = 5,  // 0xE040 to 0xEAA4
    GLYPH_RANGE_COUNT = 6,
};
struct GLYPH_RANGE_DEF {
    uint16_t first, last;
    uint16_t count;
};
extern const GLYPH_RANGE_DEF g_GlyphRanges[GLYPH_RANGE_COUNT];
enum : uint32_t { GLYPH_RANGE_ALL = 0x3F };

// Effect flags of a TEXT_STYLE.
enum TEXT_FX : uint32_t {
    TEXT_FX_SHADOW = 0x1,
    TEXT_FX_BORDER = 0x2,
    TEXT_FX_OUTLINE = 0x4,
    TEXT_FX_GRADIENT = 0x1000,
};

// The drawing style of one call; the passes change it as they go.
struct TEXT_STYLE {
    uint32_t pass;     // bit 0x1: an effect pass is being drawn
    uint32_t effects;  // TEXT_FX_SHADOW, TEXT_FX_BORDER, TEXT_FX_OUTLINE
    uint32_t blend;    // blend glyphs onto what earlier passes drew instead of writing them
    int32_t charSpacing;
    int32_t lineSpacing;    // carried, not used: a string is one line
    int32_t dx, dy;         // effect offsets
    uint32_t color;         // 0x00RRGGBB
    uint32_t outlineColor;  // 0x00RRGGBB
    uint32_t gradient;      // TEXT_FX_GRADIENT or 0
};
enum : uint32_t { TEXT_PASS_EFFECT = 0x1 };

// Metrics of one GDI glyph (GLYPHMETRICS).
struct FONT_GLYPH_METRICS {
    uint32_t blackBoxX, blackBoxY;
    int32_t originX, originY;
    int32_t cellIncX;
};

// Where GDI glyphs come from: GetGlyphOutlineA with GGO_GRAY8_BITMAP (levels 0 to 64, rows
// padded to 4 bytes) and the identity transform on the font selected into a device context.
class CGLYPH_SOURCE {
public:
    virtual ~CGLYPH_SOURCE() {}
    // tmAscent of the font selected into dc.
    virtual int32_t GetAscent(void* dc) = 0;
    // The glyph of a code (a single byte, or lead x 256 + trail). With buffer null only the size
    // and metrics are asked. The bitmap's byte count, or -1 when GDI has no answer.
    virtual int32_t GetGlyph(void* dc, uint32_t code, FONT_GLYPH_METRICS* metrics, void* buffer,
                             uint32_t bufferBytes) = 0;
};

// GDI in the Windows build; natively a source without glyphs.
CGLYPH_SOURCE* Font_GetGdiGlyphSource();

// The 65-entry tables of the GDI path: weight W[l] = min(255, 256 - 4l), alpha A[l] = 4l - 1
// (A[0] = 0).
const uint8_t* Font_GetGrayWeightTable();
const uint8_t* Font_GetGrayAlphaTable();

// One atlas slot; empty: no buffers, mask 0, cell width and height -1.
struct FONT_SLOT {
    uint8_t* atlasRaw;   // allocations, owned
    uint8_t* atlas;      // width x height coverage bytes, 32-byte aligned
    uint16_t* advances;  // one per glyph, or null
    uint32_t advanceCount;
    uint32_t rangeMask;
    uint32_t width, height;
    int32_t cellWidth, cellHeight;
};

class CFONT_CACHE {
public:
    // workSide: the GDI glyph work area is workSide x workSide bytes. source null takes GDI.
    CFONT_CACHE(CG2D* renderer, int32_t workSide, CGLYPH_SOURCE* source = nullptr);
    ~CFONT_CACHE();
    CFONT_CACHE(const CFONT_CACHE&) = delete;
    CFONT_CACHE& operator=(const CFONT_CACHE&) = delete;

    void Release();
    // From a loose file (index -1) or an archive entry (the archive given, or one opened on the
    // path), unpacked into buffer (bufferBytes). 0 ok; 1 failure, the slot keeps what it had.
    int LoadFont(int32_t slot, const char* path, int32_t index, CDAT* archive, void* buffer, uint32_t bufferBytes);
    // Loads an atlas image already in memory (the same tests as LoadFont).
    int LoadFontMemory(int32_t slot, const uint8_t* data, size_t size);
    void UnloadFont(int32_t slot);
    int32_t GetFontSize(int32_t slot) const;
    void SetDC(void* dc, int32_t slot);
    void* GetDC() const { return dc; }
    int32_t GetActiveSlot() const { return activeSlot; }
    const FONT_SLOT* GetSlot(int32_t slot) const;

    static int32_t GetGlyphIndex(const uint8_t* p, int32_t n, uint32_t mask);

    int32_t DrawText(uint32_t surface, int32_t x, int32_t y, const char* text, TEXT_STYLE* style);
    int32_t DrawTextPass(uint32_t surface, int32_t x, int32_t y, const char* text, TEXT_STYLE* style);
    uint32_t GetPassColor(const TEXT_STYLE* style) const;

    // The four glyph writers, clipped to the surface. src rows are pitch bytes apart.
    static void PutGlyphGrayAlpha(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                  int32_t h, uint32_t color);
    static void PutGlyphGrayBlend(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                  int32_t h, uint32_t color);
    static void PutGlyphAtlasAlpha(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                   int32_t h, uint32_t color);
    static void PutGlyphAtlasBlend(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                   int32_t h, uint32_t color, int gradient);

private:
    // One glyph of the active slot at the pen; returns the advance.
    int32_t DrawAtlasGlyph(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* p, int32_t n, const TEXT_STYLE* style);
    int32_t DrawGdiGlyph(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* p, int32_t n, int32_t ascent,
                         const TEXT_STYLE* style);
    static void FreeSlot(FONT_SLOT* slot);

    CG2D* renderer;
    CGLYPH_SOURCE* source;
    FONT_SLOT slots[FONT_SLOT_COUNT];
    uint8_t* workRaw;
    uint8_t* work;  // workBytes, 32-byte aligned
    uint32_t workBytes;
    void* dc;
    int32_t activeSlot;
};
