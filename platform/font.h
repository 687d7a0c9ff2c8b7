// A GDI font on a device context, in the Shift-JIS character set.
#pragma once
#include <cstdint>

class CFONT {
public:
    CFONT() : font(nullptr), previous(nullptr), pixelHeight(0) {}
    ~CFONT() { Delete(); }
    CFONT(const CFONT&) = delete;
    CFONT& operator=(const CFONT&) = delete;

    // Makes the logical font at -(points x the DC's vertical pixels per inch / 72) pixels,
    // selects it into the DC once and the previous font back. 0 done; 1 when it cannot be made.
    int Create(void* dc, const char* face, int32_t points, int32_t weight, int32_t italic, uint32_t pitchAndFamily,
               int32_t escapement);
    void Select(void* dc);
    void Deselect(void* dc);
    void Delete();
    void* GetHandle() const { return font; }
    int32_t GetPixelHeight() const { return pixelHeight; }

private:
    void* font;      // HFONT
    void* previous;  // what was selected before Select
    int32_t pixelHeight;
};

// Pixel height of a font of `points` at `dpi` pixels per inch: points x dpi / 72, rounded to
// the nearest as MulDiv does (halves away from zero).
int32_t Font_PointsToPixels(int32_t points, int32_t dpi);

// The face and pitch the engine's GDI fonts use.
#define FONT_FACE_GOTHIC "ＭＳ ゴシック"
enum { FONT_PITCH_FIXED_MODERN = 0x31 };

// The system fonts, made by the start-up and the boot, deleted by the shutdown.
enum { FONT_SLOTS = 10 };
extern CFONT* g_Fonts[FONT_SLOTS];
