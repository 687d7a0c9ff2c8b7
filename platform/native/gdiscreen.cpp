// Native stand-in for the GDI back buffer: there is no window to present to.
#include "platform/gdiscreen.h"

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

CGDI_SCREEN::~CGDI_SCREEN() {}

int CGDI_SCREEN::Create(int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }

int CGDI_SCREEN::Recreate(int resize, int32_t w, int32_t h, int32_t mx, int32_t my)
{
    if (resize) {
        width = w;
        height = h;
        marginX = mx;
        marginY = my;
    }
    return 1;
}

void CGDI_SCREEN::Draw(const void*, int32_t, int32_t, int32_t) {}
void CGDI_SCREEN::Flip() {}
uint32_t* CGDI_SCREEN::FrameRows(int32_t, int32_t, uint64_t*) const { return nullptr; }
void CGDI_SCREEN::Destroy()
{
    // Nothing is held; the fields exist for the layout the Windows build shares.
    (void)window, (void)bitmap, (void)oldBitmap, (void)bitsPerPixel, (void)externalBitmap, (void)frameInfo, (void)bits,
        (void)spareRows;
}
