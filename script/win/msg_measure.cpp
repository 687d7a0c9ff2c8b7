// GDI measure of message glyphs: the extent of the text in the font selected into the DC.
#include <windows.h>

#include "script/msg.h"

namespace {

class CGDI_MEASURE : public CMSG_MEASURE {
public:
    int TextExtent(void* dc, const char* text, int32_t bytes, int32_t* w, int32_t* h) override
    {
        SIZE size = {0, 0};
        if (!dc || !text || bytes <= 0 || !GetTextExtentPoint32A(static_cast<HDC>(dc), text, bytes, &size)) {
            *w = *h = 0;
            return 1;
        }
        *w = size.cx;
        *h = size.cy;
        return 0;
    }
};

}  // namespace

CMSG_MEASURE* Msg_GetGdiMeasure()
{
    static CGDI_MEASURE measure;
    return &measure;
}
