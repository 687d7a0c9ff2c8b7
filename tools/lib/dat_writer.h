// Writer of ".dat" archives for tests and the demo game's build: a 32-byte header (index offset
// at 8, entry count at 12), the entries in index order, then the index of 16-byte records.
// Entries are stored raw (configuration blocks, scripts, sounds) or as blobs with the 16-byte
// blob header, their payload stored, LZSS-encoded or zlib-compressed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum DAT_STORE_MODE {
    DAT_STORE_RAW,   // the bytes as they are, no blob header
    DAT_STORE_BLOB,  // blob header, payload unpacked (flags 0)
    DAT_STORE_LZSS,  // blob header, LZSS payload (flag bit 0)
    DAT_STORE_ZLIB,  // blob header, zlib payload (flag bit 1)
};

// The decoder id a mode is read with by default: 10 for LZSS blobs, 0 for the rest.
uint32_t DatWriter_DefaultDecoder(DAT_STORE_MODE mode);

// LZSS stream over the 4096-byte window (zero-filled, write position 4078), lengths 3 to 18,
// eight items per flag byte, least significant bit first, a set bit for a literal.
std::vector<uint8_t> DatWriter_LzssEncode(const uint8_t* data, size_t size);

// A blob of the given mode (not DAT_STORE_RAW): header and payload.
std::vector<uint8_t> DatWriter_MakeBlob(const uint8_t* data, size_t size, DAT_STORE_MODE mode);

// The bytes of an entry as stored in the archive: raw, or a blob.
std::vector<uint8_t> DatWriter_MakeEntry(const uint8_t* data, size_t size, DAT_STORE_MODE mode);

// One entry as it lies in the archive, with its decoder id.
struct DAT_WRITER_ENTRY {
    std::vector<uint8_t> stored;
    uint32_t decoder;
};

// An entry of the given mode; decoder < 0 takes the default of the mode.
DAT_WRITER_ENTRY DatWriter_Entry(const std::vector<uint8_t>& data, DAT_STORE_MODE mode, int64_t decoder = -1);
inline DAT_WRITER_ENTRY DatWriter_Raw(const std::vector<uint8_t>& data) { return DatWriter_Entry(data, DAT_STORE_RAW); }
// The whole archive of the entries, in order.
std::vector<uint8_t> DatWriter_Build(const std::vector<DAT_WRITER_ENTRY>& entries);

class CDAT_WRITER {
public:
    // Adds an entry (index = number of entries added before); decoder < 0 takes the default
    // of the mode.
    void Add(const uint8_t* data, size_t size, DAT_STORE_MODE mode, int64_t decoder = -1);
    void Add(const std::vector<uint8_t>& data, DAT_STORE_MODE mode, int64_t decoder = -1)
    {
        Add(data.data(), data.size(), mode, decoder);
    }
    // Adds bytes exactly as they are to lie in the archive, with the given decoder id.
    void AddStored(const std::vector<uint8_t>& stored, uint32_t decoder);

    size_t GetCount() const { return entries.size(); }
    // The whole archive.
    std::vector<uint8_t> Build() const;
    // Writes the archive to a host path; false on failure.
    bool WriteTo(const std::string& hostPath) const;

private:
    std::vector<DAT_WRITER_ENTRY> entries;
};
