// The GDI back buffer: a memory device context over a top-down 32-bit DIB section (a compatible
// bitmap for other depths). An unscaled frame is copied straight into the section's rows, or,
// when it already lies in them (the front draws surface 0 there), not copied at all; only a
// frame that must be stretched goes through StretchDIBits.
#include <windows.h>

#include <cstring>

#include "core/util/debug.h"
#include "platform/gdiscreen.h"

static_assert(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) == 44, "frameInfo holds a BITMAPINFO");

CGDI_SCREEN::CGDI_SCREEN(void* w)
    : window(w),
      memoryDC(nullptr),
      bitmap(nullptr),
      oldBitmap(nullptr),
      width(0),
      height(0),
      bitsPerPixel(32),
      externalBitmap(0),
      frameInfo(),
      marginX(0),
      marginY(0),
      bits(nullptr),
      spareRows(0)
{
}

CGDI_SCREEN::~CGDI_SCREEN() { Destroy(); }

int CGDI_SCREEN::Create(int32_t w, int32_t h, int32_t bpp, int32_t mx, int32_t my)
{
    HWND hwnd = static_cast<HWND>(window);
    HDC dc = GetDC(hwnd);
    if (!dc) return 1;
    HDC mem = CreateCompatibleDC(dc);
    void* sectionBits = nullptr;
    HBITMAP bmp = nullptr;
    // Rows below the back buffer that hold at least 8 pixels: a surface's slack.
    const int32_t spare = w > 0 ? (8 + w - 1) / w : 0;
    if (mem && bpp == 32 && w > 0 && h > 0 && h <= INT32_MAX - spare) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -(h + spare);  // rows top to bottom, as the frame's
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
        if (!bmp) sectionBits = nullptr;
    }
    if (mem && !bmp) bmp = CreateCompatibleBitmap(dc, w, h);
    if (!mem || !bmp) {
        if (mem) DeleteDC(mem);
        ReleaseDC(hwnd, dc);
        return 1;
    }
    oldBitmap = SelectObject(mem, bmp);
    ReleaseDC(hwnd, dc);
    memoryDC = mem;
    bitmap = bmp;
    bits = sectionBits;
    spareRows = sectionBits ? spare : 0;
    width = w;
    height = h;
    bitsPerPixel = bpp;
    marginX = mx;
    marginY = my;

    BITMAPINFOHEADER hdr = {};
    hdr.biSize = sizeof hdr;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<WORD>(bpp);
    hdr.biCompression = BI_RGB;
    std::memset(frameInfo, 0, sizeof frameInfo);
    std::memcpy(frameInfo, &hdr, sizeof hdr);
    return 0;
}

int CGDI_SCREEN::Recreate(int resize, int32_t w, int32_t h, int32_t mx, int32_t my)
{
    Destroy();
    if (resize) {
        width = w;
        height = h;
        marginX = mx;
        marginY = my;
    }
    return Create(width, height, bitsPerPixel, marginX, marginY);
}

void CGDI_SCREEN::Draw(const void* pixels, int32_t frameWidth, int32_t frameHeight, int32_t strideBytes)
{
    if (!memoryDC || !pixels || frameWidth <= 0 || frameHeight <= 0) return;
    const int32_t bytesPerPixel = bitsPerPixel / 8 > 0 ? bitsPerPixel / 8 : 4;
    int32_t rowPixels = frameWidth;
    if (strideBytes > 0) {
        // GDI takes the row length from the bitmap width: describe the whole row, copy the frame.
        if (strideBytes % bytesPerPixel != 0 || strideBytes / bytesPerPixel < frameWidth) return;
        rowPixels = strideBytes / bytesPerPixel;
    }
    const int32_t areaW = width - 2 * marginX, areaH = height - 2 * marginY;
    if (bits && bytesPerPixel == 4 && frameWidth == areaW && frameHeight == areaH && marginX >= 0 && marginY >= 0) {
        // Same size: the section's rows take the frame's rows as they are. GDI may still be
        // drawing into the section, so its queue is flushed first.
        GdiFlush();
        const size_t rowBytes = static_cast<size_t>(frameWidth) * 4;
        const size_t srcStride = static_cast<size_t>(rowPixels) * 4;
        const size_t dstStride = static_cast<size_t>(width) * 4;
        const uint8_t* src = static_cast<const uint8_t*>(pixels);
        uint8_t* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(marginY) * dstStride +
                       static_cast<size_t>(marginX) * 4;
        if (src == dst && srcStride == dstStride) return;  // drawn in place: nothing to copy
        if (srcStride == dstStride && srcStride == rowBytes) {
            std::memcpy(dst, src, rowBytes * static_cast<size_t>(frameHeight));
        } else {
            for (int32_t y = 0; y < frameHeight; ++y) std::memcpy(dst + y * dstStride, src + y * srcStride, rowBytes);
        }
        return;
    }
    BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(frameInfo);
    info->bmiHeader.biWidth = rowPixels;
    info->bmiHeader.biHeight = -frameHeight;  // rows top to bottom
    StretchDIBits(static_cast<HDC>(memoryDC), marginX, marginY, width - 2 * marginX, height - 2 * marginY, 0, 0,
                  frameWidth, frameHeight, pixels, info, DIB_RGB_COLORS, SRCCOPY);
}

void CGDI_SCREEN::Flip()
{
    HWND hwnd = static_cast<HWND>(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        Debug_Printf("[error] GDI: Flip - failed.\n");
        return;
    }
    if (memoryDC) BitBlt(dc, 0, 0, width, height, static_cast<HDC>(memoryDC), 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    // The next frame is drawn into the section by the processor: GDI must be done reading it.
    if (bits) GdiFlush();
}

uint32_t* CGDI_SCREEN::FrameRows(int32_t frameWidth, int32_t frameHeight, uint64_t* bytes) const
{
    if (!bits || !memoryDC || bitsPerPixel != 32 || marginX != 0 || marginY != 0 || frameWidth != width ||
        frameHeight != height)
        return nullptr;
    if (bytes) *bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height + spareRows) * 4;
    return static_cast<uint32_t*>(bits);
}

void CGDI_SCREEN::Destroy()
{
    if (memoryDC) {
        if (!externalBitmap && bitmap) {
            SelectObject(static_cast<HDC>(memoryDC), static_cast<HGDIOBJ>(oldBitmap));
            DeleteObject(static_cast<HGDIOBJ>(bitmap));
        }
        DeleteDC(static_cast<HDC>(memoryDC));
    }
    memoryDC = nullptr;
    bitmap = nullptr;
    oldBitmap = nullptr;
    bits = nullptr;
    spareRows = 0;
}
