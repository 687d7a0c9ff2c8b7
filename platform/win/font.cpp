// GDI fonts on a device context.
#include "platform/font.h"

#include <windows.h>

#include <cstring>

// Builds one GDI font sized for a device context and lends it to contexts for drawing. Create
// drops the font held before, Select remembers the object it displaces, and Deselect puts that
// object back; this must come before Delete, which forgets it.
int CFONT::Create(void* dc, const char* face, int32_t points, int32_t weight, int32_t italic, uint32_t pitchAndFamily,
                  int32_t escapement)
{
    Delete();
    HDC hdc = static_cast<HDC>(dc);
    // A point is 1/72 inch: 12 points at 96 dpi give 12 * 96 / 72 = 16 pixels.
    int32_t pixels = MulDiv(points, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    LOGFONTA lf;
    memset(&lf, 0, sizeof lf);
    // A negative height asks GDI for the character height, without the internal leading.
    lf.lfHeight = -pixels;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) {
        strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
        lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
    }
    HFONT f = CreateFontIndirectA(&lf);
    if (!f) return 1;
    font = f;
    pixelHeight = pixels < 0 ? -pixels : pixels;
    HGDIOBJ old = SelectObject(hdc, f);
    SelectObject(hdc, old);
    return 0;
}

void CFONT::Select(void* dc)
{
    if (font) previous = SelectObject(static_cast<HDC>(dc), static_cast<HFONT>(font));
}

void CFONT::Deselect(void* dc)
{
    if (previous) SelectObject(static_cast<HDC>(dc), static_cast<HGDIOBJ>(previous));
    previous = nullptr;
}

void CFONT::Delete()
{
    if (font) DeleteObject(static_cast<HFONT>(font));
    font = nullptr;
    previous = nullptr;
}
