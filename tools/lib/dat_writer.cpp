/*
 * Turns byte buffers into archive entries and joins them into one file image. DatWriter_MakeEntry
 * either copies the bytes or wraps them through DatWriter_MakeBlob, which picks the compressor.
 * CDAT_WRITER encodes in Add and keeps the finished entries, so Build only lays them out and fills
 * in offsets. Oversized input and zlib failures throw std::runtime_error, while WriteTo returns
 * false for file errors.
 */
#include "tools/lib/dat_writer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "platform/util/bytes.h"

namespace {

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size)
{
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> out(bound);
    if (compress2(out.data(), &bound, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    // compress2 has replaced the worst-case bound with the real length, so the unused tail is cut
    // off here.
    out.resize(bound);
    return out;
}

}  // namespace

uint32_t DatWriter_DefaultDecoder(DAT_STORE_MODE mode) { return mode == DAT_STORE_LZSS ? 10u : 0u; }

std::vector<uint8_t> DatWriter_LzssEncode(const uint8_t* data, size_t size)
{
    enum { kWindow = 4096, kMin = 3, kMax = 18, kHashBits = 14, kChainLimit = 256 };
    // The decoder's window starts as 4096 zero bytes, so the search runs over that zero fill
    // followed by the data; matches may reach back into the fill.
    std::vector<uint8_t> buf(kWindow + size, 0);
    if (size) std::memcpy(buf.data() + kWindow, data, size);
    const size_t total = buf.size();
    // Hash chains: head holds the newest position for a hash, prev the next older one, and -1 ends
    // a chain.
    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    std::vector<int32_t> prev(total, -1);
    // Reads three bytes, so callers must leave at least kMin bytes from i to the end. Collisions
    // only cost time, since candidates are compared byte by byte.
    auto hashAt = [&](size_t i) {
        const uint32_t v = buf[i] | (buf[i + 1] << 8) | (buf[i + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t i) {
        if (i + kMin > total) return;
        const uint32_t h = hashAt(i);
        prev[i] = head[h];
        head[h] = static_cast<int32_t>(i);
    };
    for (size_t i = 0; i < kWindow; ++i) insert(i);

    std::vector<uint8_t> out;
    out.reserve(size + size / 8 + 16);
    size_t flagAt = 0;
    int item = 8;
    size_t i = kWindow;
    while (i < total) {
        if (item == 8) {
            // The flag byte precedes its eight items and is filled in as they appear; an index
            // stays valid when out reallocates.
            flagAt = out.size();
            out.push_back(0);
            item = 0;
        }
        size_t bestLen = 0, bestFrom = 0;
        const size_t limit = total - i < size_t(kMax) ? total - i : size_t(kMax);
        if (limit >= size_t(kMin)) {
            int steps = kChainLimit;
            for (int32_t j = head[hashAt(i)]; j >= 0 && steps-- > 0; j = prev[j]) {
                const size_t from = static_cast<size_t>(j);
                // Chains run from newest to oldest, so once one candidate is too far back, all
                // later ones are too.
                if (i - from > size_t(kWindow)) break;
                // A match may run past i into the bytes being encoded. Ten zero bytes match fill
                // position 4095 for length 10 and encode as 00 ED F7.
                size_t n = 0;
                while (n < limit && buf[from + n] == buf[i + n]) ++n;
                if (n > bestLen) {
                    bestLen = n;
                    bestFrom = from;
                    if (n == limit) break;
                }
            }
        }
        if (bestLen >= size_t(kMin)) {
            // Buffer offset 0 maps to window slot 4078, so the first data byte, at offset 4096,
            // lands there too.
            const uint32_t pos = static_cast<uint32_t>((4078u + bestFrom) & 4095u);
            out.push_back(static_cast<uint8_t>(pos & 0xFF));
            out.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (bestLen - kMin)));
            // Positions inside the match are indexed as well, so later matches can start in its
            // middle.
            for (size_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            out[flagAt] |= static_cast<uint8_t>(1u << item);
            out.push_back(buf[i]);
            insert(i);
            ++i;
        }
        ++item;
    }
    return out;
}

std::vector<uint8_t> DatWriter_MakeBlob(const uint8_t* data, size_t size, DAT_STORE_MODE mode)
{
    if (size > 0xFFFFFFFFu) throw std::runtime_error("entry too large");
    std::vector<uint8_t> payload;
    uint8_t flags = 0;
    switch (mode) {
    case DAT_STORE_LZSS:
        payload = DatWriter_LzssEncode(data, size);
        flags = 1;
        break;
    case DAT_STORE_ZLIB:
        payload = ZlibCompress(data, size);
        flags = 2;
        break;
    default: payload.assign(data, data + size); break;
    }
    std::vector<uint8_t> blob(16, 0);
    // Flags sit at byte 4, the unpacked size at 8 and the payload size at 12; the other header
    // bytes stay zero.
    blob[4] = flags;
    Bytes_PutU32(&blob[8], static_cast<uint32_t>(size));
    Bytes_PutU32(&blob[12], static_cast<uint32_t>(payload.size()));
    blob.insert(blob.end(), payload.begin(), payload.end());
    return blob;
}

std::vector<uint8_t> DatWriter_MakeEntry(const uint8_t* data, size_t size, DAT_STORE_MODE mode)
{
    if (mode == DAT_STORE_RAW) return std::vector<uint8_t>(data, data + size);
    return DatWriter_MakeBlob(data, size, mode);
}

DAT_WRITER_ENTRY DatWriter_Entry(const std::vector<uint8_t>& data, DAT_STORE_MODE mode, int64_t decoder)
{
    const uint32_t id = decoder < 0 ? DatWriter_DefaultDecoder(mode) : static_cast<uint32_t>(decoder);
    return DAT_WRITER_ENTRY{DatWriter_MakeEntry(data.data(), data.size(), mode), id};
}

std::vector<uint8_t> DatWriter_Build(const std::vector<DAT_WRITER_ENTRY>& entries)
{
    // The header is reserved first, which makes out.size() the absolute offset of the next entry.
    // Entries of 5 and 7 bytes start at 32 and 37, and the index at 44.
    std::vector<uint8_t> out(32, 0);
    std::vector<uint8_t> index;
    for (const DAT_WRITER_ENTRY& e : entries) {
        if (out.size() + e.stored.size() > 0xFFFFFFFFull) throw std::runtime_error("archive too large");
        Bytes_AppendU32(index, static_cast<uint32_t>(out.size()));
        Bytes_AppendU32(index, static_cast<uint32_t>(e.stored.size()));
        Bytes_AppendU32(index, e.decoder);
        Bytes_AppendU32(index, 0);
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    if (out.size() + index.size() > 0xFFFFFFFFull) throw std::runtime_error("archive too large");
    // Must run before the index is appended, while out.size() is still the index offset.
    Bytes_PutU32(&out[8], static_cast<uint32_t>(out.size()));
    Bytes_PutU32(&out[12], static_cast<uint32_t>(entries.size()));
    out.insert(out.end(), index.begin(), index.end());
    return out;
}

void CDAT_WRITER::Add(const uint8_t* data, size_t size, DAT_STORE_MODE mode, int64_t decoder)
{
    const uint32_t id = decoder < 0 ? DatWriter_DefaultDecoder(mode) : static_cast<uint32_t>(decoder);
    entries.push_back(DAT_WRITER_ENTRY{DatWriter_MakeEntry(data, size, mode), id});
}

// Skips encoding, so the caller must supply any blob header and a matching decoder id.
void CDAT_WRITER::AddStored(const std::vector<uint8_t>& stored, uint32_t decoder)
{
    entries.push_back(DAT_WRITER_ENTRY{stored, decoder});
}

std::vector<uint8_t> CDAT_WRITER::Build() const { return DatWriter_Build(entries); }

bool CDAT_WRITER::WriteTo(const std::string& hostPath) const
{
    // Built before the file is opened, so an exception leaves an existing file untouched.
    const std::vector<uint8_t> bytes = Build();
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data and can fail too, so both results count. A failed write may
    // leave a partial file.
    return std::fclose(f) == 0 && ok;
}
