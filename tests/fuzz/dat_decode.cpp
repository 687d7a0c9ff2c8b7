// Fuzzes the entry decoder (both paths, a bounded output with a guard behind it) and the archive
// reader's index checks (the input as an archive file, then every entry loaded and decoded).
#include "platform/dat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const uint8_t kGuard = 0xCD;
const size_t kGuardSize = 64;

void CheckGuard(const std::vector<uint8_t>& out, size_t capacity)
{
    for (size_t i = capacity; i < out.size(); ++i) {
        if (out[i] != kGuard) __builtin_trap();
    }
}

void DecodeBounded(const uint8_t* blob, uint32_t size, uint32_t capacity, uint32_t id)
{
    std::vector<uint8_t> out(capacity + kGuardSize, kGuard);
    const uint32_t made = Dat_DecodeBlob(blob, size, out.data(), capacity, id);
    if (made != 0xFFFFFFFFu && made > capacity) __builtin_trap();
    CheckGuard(out, capacity);
}

// One scratch file per process, removed at exit.
struct ScratchFile {
    std::string path = "/tmp/fuzz_dat_decode_" + std::to_string(getpid()) + ".dat";
    ~ScratchFile() { unlink(path.c_str()); }
};

const std::string& ArchivePath()
{
    static const ScratchFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20)) return 0;

    // As one blob: the first byte picks the decoder id and the output capacity.
    const uint8_t pick = data[0];
    const uint32_t ids[] = {0, 10, 5, 11};
    const uint32_t capacity = (pick >> 2) * 257u;
    std::vector<uint8_t> blob(data + 1, data + size);  // exact size, so over-reads are caught
    DecodeBounded(blob.data(), static_cast<uint32_t>(blob.size()), capacity, ids[pick & 3]);

    // As an archive file.
    FILE* f = std::fopen(ArchivePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CDAT dat;
    if (dat.Open(ArchivePath().c_str()) == 0) {
        const uint32_t n = dat.GetCount() < 16 ? dat.GetCount() : 16;
        for (uint32_t i = 0; i < n; ++i) {
            if (dat.LoadRange(i, i + 1) != 0) __builtin_trap();  // every entry of an accepted index lies in the file
            std::vector<uint8_t> out(4096 + kGuardSize, kGuard);
            Dat_Decode(&dat, i, out.data(), 4096, dat.GetEntryDecoder(i));
            CheckGuard(out, 4096);
        }
        if (n > 1 && dat.LoadRange(0, n) == 0) {
            std::vector<uint8_t> out(4096 + kGuardSize, kGuard);
            Dat_Decode(&dat, n - 1, out.data(), 4096, dat.GetEntryDecoder(n - 1));
            CheckGuard(out, 4096);
        }
    }
    return 0;
}
