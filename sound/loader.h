// Sound loaders: one sound from a loose file, an unpacked entry at a byte offset inside an
// archive file, or (RIFF loaders only) a memory image. The device asks a loader for the PCM
// format of its buffer, the length, and then the bytes.
#pragma once
#include <cstdint>
// The loader brings its own file callbacks; vorbisfile's stdio ones are not wanted.
#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>
#include "sound/format.h"

class CFILE;

class CSOUND_LOADER {
public:
    virtual ~CSOUND_LOADER() {}
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // Delivers up to `bytes` bytes of sound in the GetPcmFormat format.
    virtual bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) = 0;
    virtual bool Seek(uint32_t frame) = 0;
    virtual uint32_t Tell() = 0;
    virtual bool IsEnd() = 0;
    virtual void Reserved7() {}
    virtual int32_t GetFormatId() { return -1; }
    virtual int32_t NeedsDecodeAll() = 0;
    virtual PCM_FORMAT GetFormat() = 0;
    virtual PCM_FORMAT GetPcmFormat() = 0;
    virtual uint32_t GetLength() = 0;
    virtual uint32_t GetDataSize() = 0;
    virtual uint32_t DecodeAll(void* destination) = 0;
    virtual uint32_t GetLoopStart() = 0;
    virtual uint32_t GetLoopEnd() = 0;
};

// The data source shared by the two RIFF WAVE loaders. Every read is bounded by the end of the
// entry (or image) as well as the end of the file, so a chunk that claims more than is there
// is refused at Open and a file that is cut short afterwards ends the sound.
struct RIFF_SOURCE {
    uint32_t fromMemory;
    CFILE* file;
    const uint8_t* image;
    PCM_FORMAT format;
    uint8_t open;
    uint32_t dataStart;
    uint32_t readPos;
    uint32_t dataSize;
    uint32_t remaining;

    RIFF_SOURCE();
    // formatTag: the only tag accepted; fmtExtra: bytes of the "fmt " chunk past its first 16.
    bool Open(const char* path, const void* image, uint32_t offset, uint32_t size, uint16_t formatTag,
              uint32_t fmtExtra);
    void Close();
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead);
    bool Seek(uint32_t byte);
};

class CSOUND_LOADER_PCM : public CSOUND_LOADER {
public:
    CSOUND_LOADER_PCM() {}
    ~CSOUND_LOADER_PCM() override;
    // With an image, size is the image's byte count; with a file it bounds the entry when not 0.
    bool Open(const char* path, const void* image, uint32_t offset, uint32_t size);
    void Close() override;
    bool IsOpen() override { return src.open != 0; }
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) override;
    bool Seek(uint32_t frame) override;
    uint32_t Tell() override;
    bool IsEnd() override { return src.open && src.remaining == 0; }
    int32_t GetFormatId() override { return SOUND_FORMAT_PCM; }
    int32_t NeedsDecodeAll() override { return 0; }
    PCM_FORMAT GetFormat() override { return src.format; }
    PCM_FORMAT GetPcmFormat() override { return src.format; }
    uint32_t GetLength() override;
    uint32_t GetDataSize() override { return GetLength() * src.format.blockAlign; }
    uint32_t DecodeAll(void*) override { return 0; }
    uint32_t GetLoopStart() override { return 0; }
    uint32_t GetLoopEnd() override { return GetLength(); }

private:
    RIFF_SOURCE src;
};

// IMA ADPCM (format tag 17), at most two channels. Read and Seek work on the decoded 16-bit
// sound, one block at a time, so a stream receives the same samples as a whole-sound buffer.
class CSOUND_LOADER_ADPCM : public CSOUND_LOADER {
public:
    CSOUND_LOADER_ADPCM() {}
    ~CSOUND_LOADER_ADPCM() override;
    bool Open(const char* path, const void* image, uint32_t offset, uint32_t size);
    void Close() override;
    bool IsOpen() override { return src.open != 0; }
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) override;
    bool Seek(uint32_t frame) override;
    uint32_t Tell() override;
    bool IsEnd() override;
    int32_t GetFormatId() override { return SOUND_FORMAT_ADPCM; }
    int32_t NeedsDecodeAll() override { return 1; }
    PCM_FORMAT GetFormat() override { return src.format; }
    PCM_FORMAT GetPcmFormat() override;
    // Decoded sample frames of the whole blocks.
    uint32_t GetLength() override;
    uint32_t GetDataSize() override { return GetBlockCount() * (uint32_t)decodedBlockSize; }
    uint32_t DecodeAll(void* destination) override;
    uint32_t GetLoopStart() override { return 0; }
    uint32_t GetLoopEnd() override { return GetLength(); }

    uint32_t GetBlockCount() const;
    // Decodes the whole blocks of `bytes` source bytes; returns the bytes written, or -1 when a
    // block header is invalid (a step index above 88).
    int32_t DecodeBlocks(void* destination, const void* source, uint32_t bytes);

private:
    bool LoadBlock(uint32_t block);

    RIFF_SOURCE src;
    int32_t decodedBlockSize = 0;
    uint32_t framesPerBlock = 0;
    // The block being read: its compressed and decoded bytes.
    uint8_t* blockIn = nullptr;
    uint8_t* blockOut = nullptr;
    uint32_t curBlock = 0xFFFFFFFFu;  // the block held in blockOut
    uint32_t curBlockBytes = 0;       // decoded bytes in blockOut
    uint32_t position = 0;            // decoded sample frame of the next read
};

// The data source that the vorbisfile callbacks receive: one byte range of an open file.
struct SOUND_FILE_RANGE {
    CFILE* file;  // null when closed
    uint32_t offset;
    uint32_t size;
    uint32_t position;  // relative to offset
};

class CSOUND_LOADER_OGG : public CSOUND_LOADER {
public:
    CSOUND_LOADER_OGG();
    ~CSOUND_LOADER_OGG() override;
    bool Open(const char* path, const void* image, uint32_t offset, uint32_t size);
    void Close() override;
    bool IsOpen() override { return range.file != nullptr; }
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) override;
    bool Seek(uint32_t frame) override;
    uint32_t Tell() override;
    bool IsEnd() override { return endFlag != 0; }
    int32_t GetFormatId() override { return SOUND_FORMAT_OGG; }
    int32_t NeedsDecodeAll() override { return 0; }
    PCM_FORMAT GetFormat() override { return format; }
    PCM_FORMAT GetPcmFormat() override { return format; }
    uint32_t GetLength() override { return length; }
    uint32_t GetDataSize() override { return length * format.blockAlign; }
    uint32_t DecodeAll(void*) override { return 0; }
    uint32_t GetLoopStart() override { return 0; }
    uint32_t GetLoopEnd() override { return length; }

private:
    uint32_t fromMemory = 0;
    SOUND_FILE_RANGE range;
    OggVorbis_File vf;
    bool vfValid = false;
    PCM_FORMAT format;
    uint32_t length = 0;
    uint8_t endFlag = 0;
};

// The standard IMA ADPCM step of one nibble; predictor and index are updated in place.
int16_t Ima_DecodeNibble(int32_t* predictor, int32_t* index, uint32_t nibble);
