// The archive reader: ".dat" files whose entries are addressed by index, a ranged read into one
// cache, and the unpacking of an entry (stored, LZSS or zlib) into a caller's buffer.
#pragma once
#include <cstdint>

class CFILE;

struct DAT_ENTRY {
    uint32_t offset;
    uint32_t size;
    uint32_t decoder;
    uint32_t reserved;
};
static_assert(sizeof(DAT_ENTRY) == 16, "DAT_ENTRY is 16 bytes");

enum DAT_DECODER : uint32_t {
    DAT_DECODER_ZLIB_LAST = 9,  // ids 0 to 9 select the zlib path
    DAT_DECODER_LZSS = 10,
};

enum DAT_BLOB_FLAG : uint8_t {
    DAT_BLOB_LZSS = 1,
    DAT_BLOB_ZLIB = 2,
};

enum { DAT_HEADER_SIZE = 32, DAT_BLOB_HEADER_SIZE = 16 };

class CDAT {
public:
    CDAT();
    ~CDAT();
    CDAT(const CDAT&) = delete;
    CDAT& operator=(const CDAT&) = delete;

    int Open(const char* path);
    void Close();
    uint32_t GetCount() const { return count; }
    const char* GetPath() const { return path; }
    uint32_t GetEntryOffset(uint32_t i) const;
    uint32_t GetEntrySize(uint32_t i) const;
    uint32_t GetEntryDecoder(uint32_t i) const;
    int LoadRange(uint32_t first, uint32_t end);
    const uint8_t* GetCachedEntry(uint32_t i) const;
    void FreeCache();
    int32_t GetFirstCached() const { return firstCached; }
    uint32_t GetCachedEnd() const { return cachedEnd; }
    bool IsCached(uint32_t i) const;

private:
    CFILE* file;
    DAT_ENTRY* index;
    uint8_t* cache;
    uint32_t cacheSize;
    char path[260];
    int32_t firstCached;
    uint32_t cachedEnd;
    uint32_t count;
};

// Unpacks entry `entry` (which must lie in the archive's loaded range) into out, which holds
// outCapacity bytes. Returns the unpacked size the path reports, 0 for a rejected decoder id or
// an entry that is not in the cache or does not fit, 0xFFFFFFFF for a failed zlib stream.
uint32_t Dat_Decode(CDAT* archive, uint32_t entry, void* out, uint32_t outCapacity, uint32_t decoderId);

// The same over a blob in memory (16-byte header and payload), for callers that hold the bytes.
uint32_t Dat_DecodeBlob(const uint8_t* blob, uint32_t storedSize, void* out, uint32_t outCapacity, uint32_t decoderId);

// The unpacked size a blob's header declares (0 when the blob is shorter than its header).
uint32_t Dat_GetUnpackedSize(const uint8_t* blob, uint32_t storedSize);

// The archive registry: the archives the boot opens, shared by every module that reads one.
enum { ARCHIVE_SLOTS = 8 };
enum ARCHIVE_SLOT : int32_t {
    ARCHIVE_FONT = 0,
    ARCHIVE_GRAPHIC = 1,
    ARCHIVE_SOUND = 3,
};
// Made with new by the boot, deleted by the shutdown (each pointer is then null).
extern CDAT* g_Archives[ARCHIVE_SLOTS];
extern CDAT* g_ScriptArchive;

// The open archive among g_Archives whose path equals path (exact, case-sensitive), else null.
CDAT* Dat_FindOpen(const char* path);
