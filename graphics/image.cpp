// CIMAGE: the picture front used by the renderer; CBMP_CODEC does the reading and writing.
#include "graphics/image.h"

#include <cstring>
#include <new>

CIMAGE::CIMAGE(int /*describe*/) : status(-1), codec(nullptr) { std::memset(&info, 0, sizeof(info)); }

CIMAGE::~CIMAGE() { Release(); }

int CIMAGE::Load(const char* path, const void* memory, size_t memorySize, uint32_t offset, int /*passOn*/)
{
    // Drops the former codec first, so a failed reload leaves nothing loaded instead of the old
    // picture.
    Release();
    codec = new (std::nothrow) CBMP_CODEC(&info);
    if (!codec) return 1;
    if (codec->Open(path, memory, memorySize, offset) != 0) {
        Release();
        return 1;
    }
    // Set only after Open succeeds; Decode, GetInfo and GetPixelCount refuse to work until then.
    status = 1;
    return 0;
}

int CIMAGE::Decode(uint32_t* dst, size_t dstPixels)
{
    if (status != 1 || !codec) return 1;
    return codec->DecodeTo32(dst, dstPixels);
}

const IMAGE_INFO* CIMAGE::GetInfo() const { return status == 1 ? &info : nullptr; }

uint32_t CIMAGE::GetPixelCount() const
{
    if (status != 1) return 0;
    return static_cast<uint32_t>(info.width) * static_cast<uint32_t>(info.height);
}

void CIMAGE::Release()
{
    // Deleting null does nothing, so a failed Load can release here and the destructor can do so
    // again.
    delete codec;
    codec = nullptr;
    status = -1;
    info.status = -1;
}

int CIMAGE::Save(const uint32_t* pixels, int width, int height, IMAGE_SAVE_PARAM* request)
{
    // A separate description and codec serve the write, so saving leaves a loaded picture's info
    // and codec untouched.
    IMAGE_INFO scratch;
    std::memset(&scratch, 0, sizeof(scratch));
    CBMP_CODEC writer(&scratch);
    return writer.Write(pixels, width, height, request);
}
