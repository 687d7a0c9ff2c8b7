// Native stand-in for the GDI measure: there is no device context, so no extent is had.
#include "script/msg.h"

namespace {

class CNO_MEASURE : public CMSG_MEASURE {
public:
    int TextExtent(void*, const char*, int32_t, int32_t* w, int32_t* h) override
    {
        *w = *h = 0;
        return 1;
    }
};

}  // namespace

CMSG_MEASURE* Msg_GetGdiMeasure()
{
    static CNO_MEASURE measure;
    return &measure;
}
