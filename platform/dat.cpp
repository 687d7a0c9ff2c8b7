// The archive reader and the entry decoder. Every number taken from an archive is checked
// against the file, the cache or the caller's buffer before it is used, so a damaged or hostile
// archive fails cleanly instead of reading or writing out of bounds.
#include "platform/dat.h"
#include "core/util/debug.h"
#include "platform/util/bytes.h"
#include "platform/util/file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

namespace {

enum : uint32_t { kDecodeFailed = 0xFFFFFFFFu };

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDAT

CDAT::CDAT() : file(nullptr), index(nullptr), cache(nullptr), cacheSize(0), firstCached(-1), cachedEnd(0), count(0)
{
    path[0] = 0;
}

CDAT::~CDAT() { Close(); }

int CDAT::Open(const char* p)
{
    Close();
    if (!p || std::strlen(p) >= sizeof(path)) return 1;
    file = new (std::nothrow) CFILE(p);
    if (!file) return 1;
    if (file->Open(FILE_ACCESS_READ) != 0) {
        delete file;
        file = nullptr;
        return 1;
    }

    uint8_t header[DAT_HEADER_SIZE];
    uint32_t got = 0;
    const uint32_t fileSize = file->GetSize();
    DAT_ENTRY* entries = nullptr;
    uint32_t n = 0;
    if (file->ReadAt(header, 0, sizeof(header), &got) != 0 || got != sizeof(header)) {
        Debug_Printf("[error] dat: header cannot be read (%s).\n", p);
        goto fail;
    }
    {
        const uint32_t indexOffset = Bytes_GetU32(header + 8);
        n = Bytes_GetU32(header + 12);
        const uint64_t indexBytes = static_cast<uint64_t>(n) * sizeof(DAT_ENTRY);
        if (static_cast<uint64_t>(indexOffset) + indexBytes > fileSize) {
            Debug_Printf("[error] dat: index does not fit the file (%s).\n", p);
            goto fail;
        }
        if (n > 0) {
            entries = static_cast<DAT_ENTRY*>(std::malloc(static_cast<size_t>(indexBytes)));
            if (!entries) goto fail;
            uint8_t* raw = reinterpret_cast<uint8_t*>(entries);
            if (file->ReadAt(raw, indexOffset, static_cast<uint32_t>(indexBytes), &got) != 0 || got != indexBytes) {
                Debug_Printf("[error] dat: index cannot be read (%s).\n", p);
                goto fail;
            }
            // Little-endian on disk; decode in place so the reader does not depend on the host.
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* r = raw + i * sizeof(DAT_ENTRY);
                DAT_ENTRY e = {Bytes_GetU32(r), Bytes_GetU32(r + 4), Bytes_GetU32(r + 8), Bytes_GetU32(r + 12)};
                entries[i] = e;
            }
            uint32_t previous = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const DAT_ENTRY& e = entries[i];
                if (static_cast<uint64_t>(e.offset) + e.size > fileSize || e.offset < previous) {
                    Debug_Printf("[error] dat: entry %u lies outside the file (%s).\n", i, p);
                    goto fail;
                }
                previous = e.offset;
            }
        }
    }
    index = entries;
    count = n;
    std::strcpy(path, p);
    return 0;

fail:
    std::free(entries);
    delete file;
    file = nullptr;
    return 1;
}

void CDAT::Close()
{
    FreeCache();
    std::free(index);
    index = nullptr;
    count = 0;
    delete file;
    file = nullptr;
    path[0] = 0;
}

uint32_t CDAT::GetEntryOffset(uint32_t i) const { return i < count ? index[i].offset : 0; }
uint32_t CDAT::GetEntrySize(uint32_t i) const { return i < count ? index[i].size : 0; }
uint32_t CDAT::GetEntryDecoder(uint32_t i) const { return i < count ? index[i].decoder : 0; }

int CDAT::LoadRange(uint32_t first, uint32_t end)
{
    FreeCache();
    if (!file || first >= end || end > count) return 1;
    // Offsets ascend and every entry fits the file (checked at open), so this cannot wrap.
    const uint64_t bytes = static_cast<uint64_t>(index[end - 1].offset) - index[first].offset + index[end - 1].size;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(bytes ? static_cast<size_t>(bytes) : 1));
    if (!data) return 1;
    uint32_t got = 0;
    if (file->ReadAt(data, index[first].offset, static_cast<uint32_t>(bytes), &got) != 0 || got != bytes) {
        Debug_Printf("[error] dat: range %u-%u cannot be read (%s).\n", first, end, path);
        std::free(data);
        return 1;
    }
    cache = data;
    cacheSize = static_cast<uint32_t>(bytes);
    firstCached = static_cast<int32_t>(first);
    cachedEnd = end;
    return 0;
}

bool CDAT::IsCached(uint32_t i) const
{
    return cache && firstCached >= 0 && i >= static_cast<uint32_t>(firstCached) && i < cachedEnd;
}

const uint8_t* CDAT::GetCachedEntry(uint32_t i) const
{
    if (!IsCached(i)) return nullptr;
    return cache + (index[i].offset - index[firstCached].offset);
}

void CDAT::FreeCache()
{
    std::free(cache);
    cache = nullptr;
    cacheSize = 0;
    firstCached = -1;
    cachedEnd = 0;
}

// ---------------------------------------------------------------------------------------------
// Decoding

namespace {

// LZSS over a 4096-byte window with 12-bit positions and 4-bit lengths (3 to 18). The window
// starts zero-filled with its write position at 4078. The bytes already written to out are the
// window's contents, so a match is copied straight from the output: position p, seen from the
// window's write position r, lies d = (r - p) mod 4096 bytes back (4096 when p == r); a source
// before the start of the output is the zero fill. Decoding stops at the end of the input or at
// outSize, whichever comes first; an item whose bytes are missing is dropped.
void LzssDecode(const uint8_t* in, const uint8_t* const inEnd, uint8_t* const out, uint32_t outSize)
{
    uint8_t* o = out;
    uint8_t* const oEnd = out + outSize;

    auto copyMatch = [&](unsigned b0, unsigned b1, size_t len) {
        const size_t produced = static_cast<size_t>(o - out);
        const unsigned pos = b0 | ((b1 & 0xF0u) << 4);
        const unsigned r = static_cast<unsigned>((4078u + produced) & 4095u);
        size_t d = (r - pos) & 4095u;
        if (d == 0) d = 4096;
        if (d > produced) {
            // Partly or wholly inside the zero fill.
            for (size_t k = 0; k < len; ++k, ++o) {
                const size_t at = produced + k;
                *o = at >= d ? o[-static_cast<ptrdiff_t>(d)] : 0;
            }
            return;
        }
        const uint8_t* s = o - d;
        for (size_t k = 0; k < len; ++k) o[k] = s[k];
        o += len;
    };

    for (;;) {
        // A group of eight items needs at most 17 input bytes and makes at most 144 output bytes;
        // when both are at hand the group runs without further checks.
        if (inEnd - in >= 17 && oEnd - o >= 8 * 18 + 8) {
            unsigned flags = *in++;
            for (int i = 0; i < 8; ++i, flags >>= 1) {
                if (flags & 1u) {
                    *o++ = *in++;
                    continue;
                }
                const unsigned b0 = in[0], b1 = in[1];
                in += 2;
                const size_t len = (b1 & 0x0Fu) + 3;
                const size_t produced = static_cast<size_t>(o - out);
                const unsigned pos = b0 | ((b1 & 0xF0u) << 4);
                size_t d = (((4078u + produced) & 4095u) - pos) & 4095u;
                if (d == 0) d = 4096;
                if (d >= 8 && d <= produced) {
                    // Eight bytes at a time; each block reads only bytes already written. The
                    // block may run past the match, into room the next items overwrite.
                    const uint8_t* s = o - d;
                    std::memcpy(o, s, 8);
                    std::memcpy(o + 8, s + 8, 8);
                    if (len > 16) std::memcpy(o + 16, s + 16, 8);
                    o += len;
                } else {
                    copyMatch(b0, b1, len);
                }
            }
            continue;
        }

        // Near either end: item by item with every read and write checked.
        if (in >= inEnd) return;
        unsigned flags = *in++;
        for (int i = 0; i < 8; ++i, flags >>= 1) {
            if (o >= oEnd) return;
            if (flags & 1u) {
                if (in >= inEnd) return;
                *o++ = *in++;
                continue;
            }
            if (inEnd - in < 2) return;
            const unsigned b0 = in[0], b1 = in[1];
            in += 2;
            size_t len = (b1 & 0x0Fu) + 3;
            const size_t room = static_cast<size_t>(oEnd - o);
            if (len > room) len = room;
            copyMatch(b0, b1, len);
        }
    }
}

// Inflates a zlib stream into out, at most limit bytes. Returns the number of bytes made, or
// kDecodeFailed for a damaged or truncated stream and for one that would make more than limit.
uint32_t ZlibDecode(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t limit)
{
    enum : uint32_t { kChunk = 2048 };
    z_stream strm;
    std::memset(&strm, 0, sizeof(strm));
    if (inflateInit_(&strm, "1.2.5", static_cast<int>(sizeof(z_stream))) != Z_OK) return kDecodeFailed;

    uint32_t fed = 0;
    uint8_t spill[1];
    bool full = false;
    bool ok = false;
    for (;;) {
        if (strm.avail_in == 0 && fed < inSize) {
            const uint32_t step = inSize - fed < kChunk ? inSize - fed : kChunk;
            strm.next_in = const_cast<Bytef*>(in + fed);
            strm.avail_in = step;
            fed += step;
        }
        if (strm.avail_out == 0) {
            if (full) {
                Debug_Printf("[error] dat: zlib stream is longer than its entry (%u).\n", limit);
                break;
            }
            const uint32_t made = static_cast<uint32_t>(strm.total_out);
            if (made < limit) {
                strm.next_out = out + made;
                strm.avail_out = limit - made < kChunk ? limit - made : kChunk;
            } else {
                // The declared size is reached: one more byte would be too many.
                full = true;
                strm.next_out = spill;
                strm.avail_out = 1;
            }
        }
        const int ret = inflate(&strm, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) {
            if (full && strm.avail_out == 0)
                Debug_Printf("[error] dat: zlib stream is longer than its entry (%u).\n", limit);
            else ok = true;
            break;
        }
        if (ret == Z_OK) continue;
        Debug_Printf("[error] dat: zlib stream is damaged (%d).\n", ret);
        break;
    }
    const uint32_t made = static_cast<uint32_t>(strm.total_out);
    if (inflateEnd(&strm) != Z_OK || !ok) return kDecodeFailed;
    return made;
}

}  // namespace

uint32_t Dat_GetUnpackedSize(const uint8_t* blob, uint32_t storedSize)
{
    if (!blob || storedSize < DAT_BLOB_HEADER_SIZE) return 0;
    return Bytes_GetU32(blob + 8);
}

uint32_t Dat_DecodeBlob(const uint8_t* blob, uint32_t storedSize, void* out, uint32_t outCapacity, uint32_t decoderId)
{
    const bool lzssPath = decoderId == DAT_DECODER_LZSS;
    if (!lzssPath && decoderId > DAT_DECODER_ZLIB_LAST) {
        Debug_Printf("[error] dat: decoder not found (%d).\n", static_cast<int>(decoderId));
        return 0;
    }
    if (!blob || storedSize < DAT_BLOB_HEADER_SIZE) {
        Debug_Printf("[error] dat: entry is shorter than its header (%u).\n", storedSize);
        return 0;
    }
    const uint8_t flags = blob[4];
    const uint32_t unpacked = Bytes_GetU32(blob + 8);
    if (unpacked > outCapacity || (unpacked > 0 && !out)) {
        Debug_Printf("[error] dat: entry unpacks to %u bytes, room for %u.\n", unpacked, outCapacity);
        return 0;
    }
    const uint8_t* payload = blob + DAT_BLOB_HEADER_SIZE;
    const uint32_t payloadSize = storedSize - DAT_BLOB_HEADER_SIZE;
    uint8_t* dst = static_cast<uint8_t*>(out);

    const bool packed = lzssPath ? (flags & DAT_BLOB_LZSS) != 0 : (flags & DAT_BLOB_ZLIB) != 0;
    if (!packed) {
        if (unpacked > payloadSize) {
            Debug_Printf("[error] dat: stored entry is shorter than its size (%u).\n", unpacked);
            return 0;
        }
        if (unpacked) std::memcpy(dst, payload, unpacked);
        return unpacked;
    }
    if (lzssPath) {
        LzssDecode(payload, payload + payloadSize, dst, unpacked);
        return unpacked;
    }
    return ZlibDecode(payload, payloadSize, dst, unpacked);
}

uint32_t Dat_Decode(CDAT* archive, uint32_t entry, void* out, uint32_t outCapacity, uint32_t decoderId)
{
    if (!archive) return 0;
    const uint8_t* blob = archive->GetCachedEntry(entry);
    if (!blob) {
        Debug_Printf("[error] dat: entry %u is not loaded.\n", entry);
        return 0;
    }
    // The entry must also end inside the loaded range (an entry may overlap a later one).
    const uint32_t size = archive->GetEntrySize(entry);
    const uint32_t first = static_cast<uint32_t>(archive->GetFirstCached());
    const uint64_t start = static_cast<uint64_t>(archive->GetEntryOffset(entry)) - archive->GetEntryOffset(first);
    const uint32_t last = archive->GetCachedEnd() - 1;
    const uint64_t cached = static_cast<uint64_t>(archive->GetEntryOffset(last)) - archive->GetEntryOffset(first) +
                            archive->GetEntrySize(last);
    if (start + size > cached) {
        Debug_Printf("[error] dat: entry %u runs past the loaded range.\n", entry);
        return 0;
    }
    return Dat_DecodeBlob(blob, size, out, outCapacity, decoderId);
}
