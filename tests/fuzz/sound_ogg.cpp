// The Ogg Vorbis loader over arbitrary bytes as a file (it reads files only): open the whole
// file and a range inside it, piecewise reads into a guarded buffer, seeks to the middle and
// to the end and the reads after each.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "sound/loader.h"

namespace {

// One scratch file per process, removed at exit.
struct ScratchFile {
    std::string path = "/tmp/fuzz_sound_ogg_" + std::to_string(getpid()) + ".ogg";
    ~ScratchFile() { unlink(path.c_str()); }
};

void ReadSome(CSOUND_LOADER& l, int pieces)
{
    const uint32_t want = 4096;
    std::vector<uint8_t> piece(want + 16, 0xA5);
    for (int i = 0; i < pieces; ++i) {
        uint32_t got = 0;
        if (!l.Read(piece.data(), want, &got) || got == 0) break;
        if (got > want) __builtin_trap();
    }
    for (size_t i = want; i < piece.size(); ++i)
        if (piece[i] != 0xA5) __builtin_trap();
}

void Exercise(const char* path, uint32_t offset, uint32_t size)
{
    CSOUND_LOADER_OGG ogg;
    if (!ogg.Open(path, nullptr, offset, size)) return;
    if (ogg.GetFormat().blockAlign == 0) __builtin_trap();
    ReadSome(ogg, 64);
    ogg.Seek(ogg.GetLength() / 2);
    ReadSome(ogg, 8);
    ogg.Seek(ogg.GetLength());
    ReadSome(ogg, 2);
    ogg.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const ScratchFile file;
    FILE* f = std::fopen(file.path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
    Exercise(file.path.c_str(), 0, static_cast<uint32_t>(size));
    // A range that starts inside the file and runs past its end.
    Exercise(file.path.c_str(), static_cast<uint32_t>(size / 3), static_cast<uint32_t>(size));
    return 0;
}
