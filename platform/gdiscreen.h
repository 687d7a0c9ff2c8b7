// The GDI back buffer: a memory bitmap of the display size into which each frame is stretched
// inside the letterbox margins, and which the paint handler copies to the window. Handles are
// kept as plain pointers so that this header needs no Windows header.
#pragma once
#include <cstdint>

class CGDI_SCREEN {
public:
    explicit CGDI_SCREEN(void* window);
    ~CGDI_SCREEN();
    CGDI_SCREEN(const CGDI_SCREEN&) = delete;
    CGDI_SCREEN& operator=(const CGDI_SCREEN&) = delete;

    // 1 when the window's device context (or the bitmap) cannot be had, else 0.
    int Create(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t marginX, int32_t marginY);
    // Destroy, then Create again; with resize set at the new size and margins, else the old ones.
    int Recreate(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY);
    // Puts a frame of 32-bit pixels (rows top to bottom) into the area inside the margins,
    // stretched when its size differs from the area's.
    // strideBytes 0: rows of frameWidth pixels.
    void Draw(const void* pixels, int32_t frameWidth, int32_t frameHeight, int32_t strideBytes = 0);
    // Paints the window from the back buffer (on a paint request).
    void Flip();
    // The section's rows when a frame of this size fills the back buffer as it is (32 bits,
    // the buffer's size, no margins), so that it can be drawn straight into them; bytes gets
    // their span, which holds at least 8 pixels past the last row. Null otherwise.
    uint32_t* FrameRows(int32_t frameWidth, int32_t frameHeight, uint64_t* bytes) const;
    void Destroy();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int32_t GetMarginX() const { return marginX; }
    int32_t GetMarginY() const { return marginY; }
    void* GetMemoryDC() const { return memoryDC; }

private:
    void* window;
    void* memoryDC;
    void* bitmap;
    void* oldBitmap;
    int32_t width, height, bitsPerPixel;
    int32_t externalBitmap;
    // Bitmap info of the frame handed to Draw: a 40-byte header and one colour entry.
    uint8_t frameInfo[44];
    int32_t marginX, marginY;
    // The rows of the DIB section behind memoryDC (32 bits, top to bottom), or null when the
    // back buffer is a compatible bitmap. The section has spareRows more rows than the back
    // buffer, never shown, so that a frame drawn straight into it has the slack a surface has.
    void* bits;
    int32_t spareRows;
};
