// The Ogg Vorbis loader: vorbisfile over callbacks that read one byte range of a file, so an
// entry is decoded in place inside its archive.
#include "sound/loader.h"

#include <climits>
#include <cstdio>
#include "platform/util/file.h"

namespace {

// Lets vorbisfile treat one byte range of an open file as if it were a whole file. Open fills in
// the range and hands its address to vorbisfile, which from then on reads, seeks and closes
// through these callbacks. The range's file pointer doubles as the open flag, so the close
// callback is also what turns IsOpen false. Because vorbisfile keeps that address, an open loader
// must stay where it is in memory.
size_t OggFile_Read(void* ptr, size_t size, size_t count, void* source)
{
    SOUND_FILE_RANGE* r = static_cast<SOUND_FILE_RANGE*>(source);
    if (!r->file || size == 0) return 0;
    uint64_t want = (uint64_t)size * count;
    uint32_t avail = r->position < r->size ? r->size - r->position : 0;
    // Cut to what is left of the entry, so that the decoder meets an end there and not the next
    // entry's bytes: at position 90 of a 100-byte range, a request for 64 gives 10.
    if (want > avail) want = avail;
    if (want == 0) return 0;
    uint32_t got = 0;
    if (r->file->ReadAt(ptr, r->offset + r->position, (uint32_t)want, &got) != 0) return 0;
    r->position += got;
    return got / size;
}

// While opening, vorbisfile calls this with offset 0 from the current position to learn whether
// the source can seek. A refused seek leaves the position unchanged.
int OggFile_Seek(void* source, ogg_int64_t offset, int whence)
{
    SOUND_FILE_RANGE* r = static_cast<SOUND_FILE_RANGE*>(source);
    if (!r->file) return -1;
    int64_t to;
    switch (whence) {
    case SEEK_SET: to = offset; break;
    case SEEK_END: to = (int64_t)r->size + offset; break;
    case SEEK_CUR: to = (int64_t)r->position + offset; break;
    default: return -1;
    }
    // Positions stay inside the entry.
    if (to < 0 || to > (int64_t)r->size) return -1;
    r->position = (uint32_t)to;
    return 0;
}

int OggFile_Close(void* source)
{
    SOUND_FILE_RANGE* r = static_cast<SOUND_FILE_RANGE*>(source);
    if (!r->file) return -1;
    int failed = r->file->CloseChecked();
    delete r->file;
    r->file = nullptr;
    r->offset = r->size = r->position = 0;
    return failed ? -1 : 0;
}

long OggFile_Tell(void* source)
{
    SOUND_FILE_RANGE* r = static_cast<SOUND_FILE_RANGE*>(source);
    return (long)r->position;
}

const ov_callbacks kCallbacks = {OggFile_Read, OggFile_Seek, OggFile_Close, OggFile_Tell};

}  // namespace

CSOUND_LOADER_OGG::CSOUND_LOADER_OGG() : range{nullptr, 0, 0, 0}, vf(), format() {}

CSOUND_LOADER_OGG::~CSOUND_LOADER_OGG() { Close(); }

void CSOUND_LOADER_OGG::Close()
{
    if (vfValid) {
        ov_clear(&vf);  // its close callback closes the file
        vfValid = false;
    }
    // After ov_clear the callback has already nulled the pointer, so the file is not closed twice.
    if (range.file) OggFile_Close(&range);
    length = 0;
    endFlag = 0;
}

bool CSOUND_LOADER_OGG::Open(const char* path, const void* image, uint32_t offset, uint32_t size)
{
    if (image) {
        fromMemory = 1;
        return false;
    }
    if (IsOpen()) return false;
    CFILE* file = new CFILE(path);
    if (file->Open(FILE_ACCESS_READ) != 0 || !file->IsOpen()) {
        delete file;
        return false;
    }
    const uint32_t fileSize = file->GetSize();
    range.file = file;
    range.position = 0;
    if (offset != 0) {
        if (offset > fileSize) {
            OggFile_Close(&range);
            return false;
        }
        range.offset = offset;
        // Comparing with the bytes left avoids offset + size, which could wrap around. In a
        // 1200-byte file, offset 1000 and size 500 give a range of 200.
        range.size = size <= fileSize - offset ? size : fileSize - offset;
    } else {
        range.offset = 0;
        range.size = fileSize;
    }
    if (ov_open_callbacks(&range, &vf, nullptr, 0, kCallbacks) < 0) {
        // A failed ov_open_callbacks does not call the close callback, so the file still has to be
        // closed here.
        if (range.file) OggFile_Close(&range);
        return false;
    }
    vfValid = true;
    vorbis_info* info = ov_seekable(&vf) ? ov_info(&vf, -1) : nullptr;
    // blockAlign has 16 bits and holds two bytes per channel, so 32767 channels (65534) is the
    // most it can describe.
    if (!info || info->channels <= 0 || info->channels > 0xFFFF / 2 || info->rate <= 0) {
        Close();
        return false;
    }
    format.formatTag = WAVE_TAG_PCM;
    format.channels = (uint16_t)info->channels;
    format.samplesPerSec = (uint32_t)info->rate;
    format.bitsPerSample = 16;
    format.blockAlign = (uint16_t)(2 * info->channels);
    format.avgBytesPerSec = 2u * (uint32_t)info->channels * (uint32_t)info->rate;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    length = total > 0 ? (uint32_t)total : 0;
    fromMemory = 0;
    endFlag = 0;
    return true;
}

bool CSOUND_LOADER_OGG::Read(void* destination, uint32_t bytes, uint32_t* bytesRead)
{
    if (!IsOpen()) return false;
    if (bytes == 0) {
        if (bytesRead) *bytesRead = 0;
        return true;
    }
    char* out = static_cast<char*>(destination);
    uint32_t remaining = bytes;
    // ov_read may deliver less than it was asked for, hence the loop. The arguments 0, 2, 1 select
    // little-endian, 16-bit, signed samples.
    while (remaining) {
        int bitstream = 0;
        int ask = remaining > (uint32_t)INT_MAX ? INT_MAX : (int)remaining;
        long r = ov_read(&vf, out, ask, 0, 2, 1, &bitstream);
        if (r <= 0 || (uint32_t)r > remaining) {
            // End of the stream, a hole in the data or a read error: the sound ends.
            endFlag = 1;
            break;
        }
        out += r;
        remaining -= (uint32_t)r;
    }
    // A short read still returns true. A read that takes exactly the last bytes leaves IsEnd false
    // until the next call finds nothing.
    if (bytesRead) *bytesRead = bytes - remaining;
    return true;
}

bool CSOUND_LOADER_OGG::Seek(uint32_t frame)
{
    if (!IsOpen()) return false;
    if (ov_pcm_seek(&vf, (ogg_int64_t)frame) != 0) return false;
    endFlag = 0;
    return true;
}

uint32_t CSOUND_LOADER_OGG::Tell()
{
    if (!IsOpen()) return 0;
    ogg_int64_t t = ov_pcm_tell(&vf);
    return t > 0 ? (uint32_t)t : 0;
}
