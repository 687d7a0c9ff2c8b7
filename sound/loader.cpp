// The RIFF WAVE loaders (PCM and IMA ADPCM) and the IMA ADPCM block decoder.
#include "sound/loader.h"

#include <cstdlib>
#include <cstring>
#include "platform/util/bytes.h"
#include "platform/util/file.h"

namespace {

// Reads RIFF WAVE sounds from a file, a part of a file or memory and delivers PCM. RIFF_SOURCE
// checks the headers, finds the data chunk and serves its bytes, tracking the read position and
// the bytes left. The PCM loader passes those bytes through and converts between frames and bytes.
// The ADPCM loader decodes blocks, all at once or through a cache of one block, and counts its
// position in decoded bytes. Open must succeed before reading, and after Close a loader can be
// opened again.
PCM_FORMAT ParseFormat(const uint8_t* p)
{
    PCM_FORMAT f;
    f.formatTag = Bytes_GetU16(p + 0);
    f.channels = Bytes_GetU16(p + 2);
    f.samplesPerSec = Bytes_GetU32(p + 4);
    f.avgBytesPerSec = Bytes_GetU32(p + 8);
    f.blockAlign = Bytes_GetU16(p + 12);
    f.bitsPerSample = Bytes_GetU16(p + 14);
    return f;
}

// The step index selects an entry directly, so it must stay within 0 to 88.
const int16_t kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                               25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                               88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                               307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                               1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                               3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                               12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a nibble: small codes shrink the next step slowly, large ones
// grow it fast.
const int8_t kImaIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

// Moves the predictor by a signed fraction of the current step, then adapts the index for the next
// nibble. Both are updated in place, and the index must be valid on entry. From predictor 0 and
// index 0, nibble 7 gives 0 + 1 + 3 + 7 = 11 and index 8; nibble 15 gives -11.
int16_t Ima_DecodeNibble(int32_t* predictor, int32_t* index, uint32_t nibble)
{
    int32_t step = kImaSteps[*index];
    // Each shift truncates on its own. Merging them into one multiplication would round
    // differently and let the output drift from what the encoder assumed.
    int32_t diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    if (nibble & 8) diff = -diff;
    int32_t p = *predictor + diff;
    // Without the clamp, the narrowing to 16 bits could flip a loud sample to the opposite sign.
    if (p < -32768) p = -32768;
    if (p > 32767) p = 32767;
    *predictor = p;
    int32_t i = *index + kImaIndexAdjust[nibble & 7];
    if (i < 0) i = 0;
    if (i > 88) i = 88;
    *index = i;
    return (int16_t)p;
}

// --- RIFF source ----------------------------------------------------------------------------

RIFF_SOURCE::RIFF_SOURCE()
    : fromMemory(0),
      file(nullptr),
      image(nullptr),
      format(),
      open(0),
      dataStart(0),
      readPos(0),
      dataSize(0),
      remaining(0)
{
}

void RIFF_SOURCE::Close()
{
    if (file) {
        file->Close();
        delete file;
        file = nullptr;
    }
    // The image is the caller's memory, so it is only forgotten here; it must stay valid while the
    // source is open.
    image = nullptr;
    open = 0;
}

// Accepts only the given formatTag; fmtExtra is the number of format bytes past the first 16 to
// skip. With an image, offset is ignored and size is its length. With a file, size 0 means up to
// the end of the file. Failures after the first check go through Close, so a failed source can be
// opened again.
bool RIFF_SOURCE::Open(const char* path, const void* img, uint32_t offset, uint32_t size, uint16_t formatTag,
                       uint32_t fmtExtra)
{
    if (open) return false;
    // Room for the 12-byte RIFF header, one 8-byte chunk header and 16 format bytes.
    uint8_t head[36];
    uint64_t limit;  // one past the last byte that may be read
    if (img) {
        fromMemory = 1;
        image = static_cast<const uint8_t*>(img);
        if (size < sizeof(head)) {
            Close();
            return false;
        }
        limit = size;
        memcpy(head, image, sizeof(head));
    } else {
        fromMemory = 0;
        file = new CFILE(path);
        if (file->Open(FILE_ACCESS_READ) != 0 || !file->IsOpen()) {
            Close();
            return false;
        }
        limit = file->GetSize();
        // The sum is made in 64 bits so that it cannot wrap, and a size reaching past the file's
        // end does not raise the limit.
        if (size != 0 && (uint64_t)offset + size < limit) limit = (uint64_t)offset + size;
        uint32_t got = 0;
        if ((uint64_t)offset + sizeof(head) > limit || file->ReadAt(head, offset, sizeof(head), &got) != 0 ||
            got != sizeof(head)) {
            Close();
            return false;
        }
    }
    const uint64_t base = img ? 0 : offset;
    uint64_t cursor = base + 36;

    if (memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0) {
        Close();
        return false;
    }
    if (memcmp(head + 12, "fmt ", 4) == 0) {
        format = ParseFormat(head + 20);
    } else if (memcmp(head + 12, "bext", 4) == 0) {
        // The chunk after the bext chunk is taken to be "fmt ".
        uint64_t l = (uint64_t)Bytes_GetU32(head + 16) + 8;
        uint8_t fmt[16];
        // l spans the bext chunk with its 8-byte header. For a 602-byte chunk l is 610, the next
        // chunk starts at 622, its format bytes at 630, and the search goes on from 646.
        uint64_t at = base + l + 20;
        if (at + 16 > limit) {
            Close();
            return false;
        }
        if (img) {
            memcpy(fmt, image + at, 16);
        } else {
            uint32_t got = 0;
            if (file->ReadAt(fmt, (uint32_t)at, 16, &got) != 0 || got != 16) {
                Close();
                return false;
            }
        }
        format = ParseFormat(fmt);
        cursor = base + l + 36;
    } else {
        Close();
        return false;
    }
    // Later code divides by blockAlign and by the channel count, so zero in either is refused
    // here.
    if (format.formatTag != formatTag || format.channels == 0 || format.blockAlign == 0) {
        Close();
        return false;
    }
    cursor += fmtExtra;

    // The RIFF size leaves out the first 8 bytes of the file, hence the addition. A header that
    // claims too much is cut to the readable range.
    uint64_t end = base + (uint64_t)Bytes_GetU32(head + 4) + 8;
    if (end > limit) end = limit;
    if (cursor >= end) {
        Close();
        return false;
    }
    // Skips chunks until "data" turns up. The 64-bit cursor advances by at least 8 each time, so
    // even a huge chunk size cannot wrap it back and loop forever.
    for (;;) {
        uint8_t chunk[8];
        if (cursor + 8 > end) {
            Close();
            return false;
        }
        if (img) {
            memcpy(chunk, image + cursor, 8);
        } else {
            uint32_t got = 0;
            if (file->ReadAt(chunk, (uint32_t)cursor, 8, &got) != 0 || got != 8) {
                Close();
                return false;
            }
        }
        cursor += 8;
        uint32_t chunkSize = Bytes_GetU32(chunk + 4);
        if (memcmp(chunk, "data", 4) == 0) {
            // The data must lie wholly inside the file, the entry or the image.
            if (cursor + chunkSize > limit) {
                Close();
                return false;
            }
            dataStart = readPos = (uint32_t)cursor;
            dataSize = remaining = chunkSize;
            open = 1;
            return true;
        }
        cursor += chunkSize;
        if (cursor >= end) {
            Close();
            return false;
        }
    }
}

// Reaching the end is not an error: the call returns true with a count of 0. Only a closed source
// returns false.
bool RIFF_SOURCE::Read(void* destination, uint32_t bytes, uint32_t* bytesRead)
{
    if (!open) return false;
    uint32_t n = bytes < remaining ? bytes : remaining;
    if (n) {
        if (fromMemory) {
            memcpy(destination, image + readPos, n);
        } else {
            uint32_t got = 0;
            if (file->ReadAt(destination, readPos, n, &got) != 0) got = 0;
            if (got < n) {
                // The file ended (or failed) before the data did: the sound ends here.
                remaining = n = got;
            }
        }
    }
    // After a short read remaining equals n, so the subtraction leaves 0. If 4096 bytes are wanted
    // and 1000 arrive, later reads deliver nothing until a Seek sets remaining anew.
    readPos += n;
    remaining -= n;
    if (bytesRead) *bytesRead = n;
    return true;
}

bool RIFF_SOURCE::Seek(uint32_t byte)
{
    // A position equal to dataSize is allowed and leaves nothing to read.
    if (!open || byte > dataSize) return false;
    readPos = dataStart + byte;
    remaining = dataSize - byte;
    return true;
}

// --- PCM --------------------------------------------------------------------------------------

CSOUND_LOADER_PCM::~CSOUND_LOADER_PCM() { Close(); }

bool CSOUND_LOADER_PCM::Open(const char* path, const void* image, uint32_t offset, uint32_t size)
{
    if (src.open) return false;
    return src.Open(path, image, offset, size, WAVE_TAG_PCM, 0);
}

void CSOUND_LOADER_PCM::Close() { src.Close(); }

bool CSOUND_LOADER_PCM::Read(void* destination, uint32_t bytes, uint32_t* bytesRead)
{
    return src.Read(destination, bytes, bytesRead);
}

bool CSOUND_LOADER_PCM::Seek(uint32_t frame)
{
    if (!src.open) return false;
    // In 32 bits, frame 0x40000000 with 4-byte frames would wrap to 0 and pass the range check.
    uint64_t byte = (uint64_t)frame * src.format.blockAlign;
    if (byte > src.dataSize) return false;
    return src.Seek((uint32_t)byte);
}

uint32_t CSOUND_LOADER_PCM::Tell()
{
    if (!src.open) return 0;
    return (src.dataSize - src.remaining) / src.format.blockAlign;
}

uint32_t CSOUND_LOADER_PCM::GetLength()
{
    if (!src.format.blockAlign) return 0;
    return src.dataSize / src.format.blockAlign;
}

// --- IMA ADPCM --------------------------------------------------------------------------------

CSOUND_LOADER_ADPCM::~CSOUND_LOADER_ADPCM() { Close(); }

bool CSOUND_LOADER_ADPCM::Open(const char* path, const void* image, uint32_t offset, uint32_t size)
{
    if (src.open) return false;
    // The "fmt " chunk holds 20 bytes: the extra size and samples-per-block words are not read.
    if (!src.Open(path, image, offset, size, WAVE_TAG_IMA_ADPCM, 4)) return false;
    const uint32_t ch = src.format.channels;
    const uint32_t ba = src.format.blockAlign;
    // The decoder keeps state for two channels; a block holds at least its headers.
    if (ch > 2 || ba < 4 * ch) {
        src.Close();
        return false;
    }
    // Per channel, 4 header bytes yield one 16-bit sample, and every other byte holds two nibbles
    // and so yields 4 bytes. A stereo block of 1024 bytes gives 4096 - 28 = 4068 bytes, or 1017
    // frames. The check above keeps the result at 2 * ch or more, so dividing by it later is
    // valid.
    decodedBlockSize = (int32_t)(4 * ba - 14 * ch);
    // The decoded size must be countable in 32 bits, as every buffer size is.
    if ((uint64_t)(src.dataSize / ba) * (uint32_t)decodedBlockSize > 0xFFFFFFFFu) {
        src.Close();
        return false;
    }
    framesPerBlock = (uint32_t)decodedBlockSize / (2 * ch);
    blockIn = static_cast<uint8_t*>(malloc(ba));
    blockOut = static_cast<uint8_t*>(malloc((size_t)decodedBlockSize));
    if (!blockIn || !blockOut) {
        // Either allocation may have succeeded, so the full Close is needed to free it.
        Close();
        return false;
    }
    // Marks the cache as empty. Blocks are at least 4 bytes long, so no real block number gets
    // this high.
    curBlock = 0xFFFFFFFFu;
    curBlockBytes = 0;
    position = 0;
    return true;
}

void CSOUND_LOADER_ADPCM::Close()
{
    src.Close();
    free(blockIn);
    free(blockOut);
    // Clearing the pointers lets the destructor call Close again without freeing twice.
    blockIn = blockOut = nullptr;
    curBlock = 0xFFFFFFFFu;
    curBlockBytes = 0;
    position = 0;
}

uint32_t CSOUND_LOADER_ADPCM::GetBlockCount() const
{
    if (!src.format.blockAlign) return 0;
    // An incomplete block at the end of the data is not counted and so never decoded.
    return src.dataSize / src.format.blockAlign;
}

uint32_t CSOUND_LOADER_ADPCM::GetLength() { return GetBlockCount() * framesPerBlock; }

// Describes the decoded output, not the stored data: 44100 Hz stereo gives 4-byte frames and
// 176400 bytes per second.
PCM_FORMAT CSOUND_LOADER_ADPCM::GetPcmFormat()
{
    PCM_FORMAT f = src.format;
    f.formatTag = WAVE_TAG_PCM;
    f.bitsPerSample = 16;
    f.blockAlign = (uint16_t)(2 * f.channels);
    f.avgBytesPerSec = 2u * f.channels * f.samplesPerSec;
    return f;
}

// Decodes the whole blocks in source and returns the bytes produced, or -1. The destination needs
// decodedBlockSize bytes for each block.
int32_t CSOUND_LOADER_ADPCM::DecodeBlocks(void* destination, const void* source, uint32_t bytes)
{
    const uint32_t ch = src.format.channels;
    const uint32_t ba = src.format.blockAlign;
    if (ch == 0 || ch > 2 || ba < 4 * ch) return -1;
    const uint32_t blocks = bytes / ba;
    // A group is 4 bytes per channel and holds 8 samples for each. A mono block of 6 bytes has no
    // full group, so only its header sample is written and the other 8 of its 10 output bytes are
    // zeroed.
    const uint32_t groups = (ba - 4 * ch) / 4 / ch;
    const uint32_t written = 2 * ch * (1 + 8 * groups);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint8_t* const start = out;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint8_t* block = in + (size_t)b * ba;
        int32_t pred[2], index[2];
        int16_t* o = reinterpret_cast<int16_t*>(out);
        for (uint32_t c = 0; c < ch; ++c) {
            const uint8_t* h = block + 4 * c;
            pred[c] = (int16_t)Bytes_GetU16(h);
            index[c] = h[2];
            // This byte comes from the file and would index past the step table. Failing here
            // rejects the whole call, even if earlier blocks were already written.
            if (index[c] > 88) return -1;
            *o++ = (int16_t)pred[c];
        }
        const uint8_t* g = block + 4 * ch;
        for (uint32_t k = 0; k < groups; ++k, g += 4 * ch) {
            uint32_t word[2];
            // The channels' words lie one after another, while the output alternates channels
            // sample by sample, low nibble first. All words are therefore fetched before decoding.
            for (uint32_t c = 0; c < ch; ++c) word[c] = Bytes_GetU32(g + 4 * c);
            for (uint32_t n = 0; n < 8; ++n)
                for (uint32_t c = 0; c < ch; ++c)
                    *o++ = Ima_DecodeNibble(&pred[c], &index[c], (word[c] >> (4 * n)) & 15);
        }
        // Odd block sizes decode fewer samples than a block's share of the buffer: keep the
        // rest silent rather than undefined.
        if ((int32_t)written < decodedBlockSize) memset(out + written, 0, (size_t)decodedBlockSize - written);
        // Moving on by the full share makes the returned size a multiple of decodedBlockSize,
        // which LoadBlock compares against.
        out += decodedBlockSize > (int32_t)written ? (uint32_t)decodedBlockSize : written;
    }
    return (int32_t)(out - start);
}

uint32_t CSOUND_LOADER_ADPCM::DecodeAll(void* destination)
{
    if (!src.open) return 0;
    const uint32_t blocks = GetBlockCount();
    const uint32_t compressed = blocks * src.format.blockAlign;
    if (!blocks) return 0;
    uint8_t* buffer = static_cast<uint8_t*>(malloc(compressed));
    if (!buffer) return 0;
    uint32_t got = 0;
    src.Read(buffer, compressed, &got);
    // All or nothing: one missing byte or bad block gives 0, whereas Read keeps the blocks before
    // the fault. The source is read from where it stands, so this expects a freshly opened loader.
    int32_t r = got == compressed ? DecodeBlocks(destination, buffer, compressed) : -1;
    free(buffer);
    if (r < 0) return 0;
    return blocks * (uint32_t)decodedBlockSize;
}

bool CSOUND_LOADER_ADPCM::LoadBlock(uint32_t block)
{
    if (block == curBlock) return true;
    const uint32_t ba = src.format.blockAlign;
    uint32_t got = 0;
    if (block >= GetBlockCount() || !src.Seek(block * ba) || !src.Read(blockIn, ba, &got) || got != ba ||
        DecodeBlocks(blockOut, blockIn, ba) != decodedBlockSize) {
        // A failed decode may have overwritten part of blockOut, so the block cached earlier can
        // no longer be trusted.
        curBlock = 0xFFFFFFFFu;
        return false;
    }
    curBlock = block;
    curBlockBytes = (uint32_t)decodedBlockSize;
    return true;
}

bool CSOUND_LOADER_ADPCM::Read(void* destination, uint32_t bytes, uint32_t* bytesRead)
{
    if (!src.open) return false;
    const uint32_t total = GetDataSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < bytes && position < total) {
        const uint32_t block = position / (uint32_t)decodedBlockSize;
        if (!LoadBlock(block)) {
            // A block that cannot be read or decoded ends the sound.
            position = total;
            break;
        }
        // With 4068-byte blocks, position 5000 lies in block 1 at offset 932, so up to 3136 bytes
        // are copied before the next block is loaded.
        const uint32_t at = position - block * (uint32_t)decodedBlockSize;
        uint32_t n = curBlockBytes - at;
        if (n > bytes - done) n = bytes - done;
        memcpy(out + done, blockOut + at, n);
        done += n;
        position += n;
    }
    if (bytesRead) *bytesRead = done;
    return true;
}

bool CSOUND_LOADER_ADPCM::Seek(uint32_t frame)
{
    if (!src.open) return false;
    uint64_t byte = (uint64_t)frame * 2 * src.format.channels;
    if (byte > GetDataSize()) return false;
    // Only the position moves; the block is decoded by the next Read, so a damaged block shows up
    // there and not here.
    position = (uint32_t)byte;
    return true;
}

uint32_t CSOUND_LOADER_ADPCM::Tell()
{
    if (!src.open) return 0;
    return position / (2u * src.format.channels);
}

// A closed loader reports false. The answer follows the position, so seeking back clears it.
bool CSOUND_LOADER_ADPCM::IsEnd() { return src.open && position >= GetDataSize(); }
