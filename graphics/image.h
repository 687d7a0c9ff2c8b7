// Bitmap pictures: the reader of BMP files and of the first image of ICO and CUR files, which
// decodes into 32-bit pixels, and the BMP writer for the seven pixel formats below.
//
// Decoded pixels are the bytes blue, green, red, alpha (the u32 0xAARRGGBB, little-endian),
// rows from top to bottom, each row exactly width x 4 bytes.
//
// Every reader works on a known input length: the memory form of CIMAGE::Load is given the
// size of the memory image, the file form reads the file's size. Headers, palettes, row data and
// RLE runs are checked against that length and against the picture before anything is written;
// a picture that does not fit is refused at Load.
#pragma once
#include <cstddef>
#include <cstdint>

// Pixel formats of the writer and of IMAGE_INFO::pixelFormat.
enum : int32_t {
    IMAGE_FMT_PALETTE = -1,  // 1, 4 or 8 bits per pixel (read only)
    IMAGE_FMT_RGB555 = 0,    // 16 bits, BI_RGB
    IMAGE_FMT_ARGB1555 = 1,  // 16 bits, BI_BITFIELDS 0x7C00 0x3E0 0x1F, alpha 0x8000
    IMAGE_FMT_RGB565 = 2,    // 16 bits, BI_BITFIELDS 0xF800 0x7E0 0x1F
    IMAGE_FMT_RGB444 = 3,    // 16 bits, BI_BITFIELDS 0xF00 0xF0 0xF
    IMAGE_FMT_ARGB4444 = 4,  // 16 bits, BI_BITFIELDS 0xF00 0xF0 0xF, alpha 0xF000
    IMAGE_FMT_RGB888 = 5,    // 24 bits, BI_RGB
    IMAGE_FMT_ARGB8888 = 6,  // 32 bits, BI_RGB
};

// Colour models of IMAGE_INFO::colorModel.
enum : uint32_t {
    IMAGE_MODEL_INDEXED = 2,
    IMAGE_MODEL_DIRECT = 3,
};

// Container kinds: CBMP_CODEC's own (what it opened) ...
enum : uint32_t {
    IMAGE_CONTAINER_BMP = 0,
    IMAGE_CONTAINER_ICO = 1,
    IMAGE_CONTAINER_CUR = 2,
};
// ... and IMAGE_SAVE_PARAM::container, where BMP is the only kind.
enum : uint32_t { IMAGE_SAVE_BMP = 1 };

// Compression values of the BMP info header.
enum : uint32_t {
    IMAGE_BI_RGB = 0,
    IMAGE_BI_RLE8 = 1,
    IMAGE_BI_RLE4 = 2,
    IMAGE_BI_BITFIELDS = 3,
};

// The description of a loaded picture.
struct IMAGE_INFO {
    int32_t status;       // -1 nothing loaded, 1 loaded
    int32_t pixelFormat;  // IMAGE_FMT_*; IMAGE_FMT_PALETTE for palette pictures
    uint32_t colorModel;  // IMAGE_MODEL_*
    int32_t width;
    int32_t height;         // always positive
    uint32_t bitsPerPixel;  // 1, 4, 8, 16, 24 or 32
    uint32_t channels;      // 1 palette, 3 RGB, 4 ARGB
    uint32_t hasAlpha;      // 1 for 1:5:5:5, 4:4:4:4 and 32-bit pictures
    uint32_t imageCount;    // images in an ICO or CUR directory (0 for a BMP)
};

// A BMP write request. The caller zeroes it and sets the fields it needs.
struct IMAGE_SAVE_PARAM {
    char path[264];        // file to write (when toMemory is 0)
    void* memory;          // memory target (when toMemory is non-zero)
    uint32_t container;    // IMAGE_SAVE_BMP
    uint32_t pixelFormat;  // IMAGE_FMT_RGB555 .. IMAGE_FMT_ARGB8888
    uint32_t toMemory;     // non-zero: write into memory instead of the file
    // Size in bytes of the memory target. A write to memory is refused when the whole file
    // image (CBMP_CODEC::GetWriteSize) does not fit, so a target with this left 0 is refused.
    uint32_t memorySize;
    uint32_t written;  // set by a successful write: bytes of the file image
};

// Expansion tables: entry v = floor(v x 255 / (2^b - 1)) for b = 4, 5 and 6 bits
// (16, 32 and 64 entries).
const uint8_t* Image_GetExpand4Table();
const uint8_t* Image_GetExpand5Table();
const uint8_t* Image_GetExpand6Table();

class CBMP_CODEC {
public:
    // The codec fills *info (which must outlive it) on Open.
    explicit CBMP_CODEC(IMAGE_INFO* info);
    ~CBMP_CODEC();
    CBMP_CODEC(const CBMP_CODEC&) = delete;
    CBMP_CODEC& operator=(const CBMP_CODEC&) = delete;

    // Opens a picture from the file at path (reading at fileOffset inside it), or, when path is
    // null, from memory of memorySize bytes, which must stay valid until the decode.
    // 0 opened (info status 1); 1 refused (info status -1).
    int Open(const char* path, const void* memory, size_t memorySize, uint32_t fileOffset);
    // Decodes into dst, which holds dstPixels u32; 0 done, 1 when nothing is open or dst is
    // too small.
    int DecodeTo32(uint32_t* dst, size_t dstPixels);
    // Writes pixels (top-down rows of width u32) as a BMP; 0 written, 1 refused or failed.
    int Write(const uint32_t* pixels, int width, int height, IMAGE_SAVE_PARAM* request);
    void Release();

    // Bytes of the BMP file image that Write produces (headers and rows); 0 when the format
    // or the size is not writable.
    static uint32_t GetWriteSize(int width, int height, uint32_t pixelFormat);

private:
    int Parse(const uint8_t* image, size_t length, size_t* needed);
    int ReadFile(const char* path, uint32_t fileOffset);
    int ExpandRle();
    void Reset();

    uint8_t* fileImage;    // owned file image (file loads)
    uint8_t* expanded;     // owned RLE expansion (stride x height)
    const uint8_t* image;  // start of the picture
    size_t imageLength;
    const uint8_t* bits;
    const uint8_t* palette;
    uint32_t paletteEntries;
    uint32_t stride;
    uint32_t paletteOffset;
    uint32_t bitsOffset;
    uint32_t compression;
    uint32_t compressedSize;
    uint32_t topDown;
    uint32_t container;
    uint32_t layout16;  // 0 five-bit channels, 1 5:6:5, 2 four-bit channels
    uint32_t infoOffset;
    IMAGE_INFO* info;
};

class CIMAGE {
public:
    // describe: kept for the callers' sake; the codec describes every picture it opens.
    explicit CIMAGE(int describe = 0);
    ~CIMAGE();
    CIMAGE(const CIMAGE&) = delete;
    CIMAGE& operator=(const CIMAGE&) = delete;

    // From the file at path (picture at offset inside it), or from memory of memorySize bytes
    // when path is null. passOn is accepted for the renderer's load and not used.
    // 0 loaded (status 1); 1 failed, no codec kept.
    int Load(const char* path, const void* memory, size_t memorySize, uint32_t offset, int passOn = 0);
    // Decodes into dst of dstPixels u32 (at least GetPixelCount()); 0 done, 1 nothing loaded
    // or dst too small (dst is then not touched).
    int Decode(uint32_t* dst, size_t dstPixels);
    // The description, or null when nothing is loaded.
    const IMAGE_INFO* GetInfo() const;
    uint32_t GetPixelCount() const;
    void Release();
    // 0 written; 1 no request, container kind not IMAGE_SAVE_BMP, format above 6, a size that
    // cannot be written, a memory target too small, or the file did not open.
    int Save(const uint32_t* pixels, int width, int height, IMAGE_SAVE_PARAM* request);

    int32_t status;
    CBMP_CODEC* codec;
    IMAGE_INFO info;
};
