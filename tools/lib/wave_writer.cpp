/*
 * Chunks collect in call order in one byte buffer, and Build puts the RIFF header in front of a
 * copy of it, so the format chunk must be added before the samples it describes.
 */
#include "tools/lib/wave_writer.h"

#include <cstdio>

#include "platform/util/bytes.h"

WAVE_WRITER& WAVE_WRITER::Chunk(const char* id, const std::vector<uint8_t>& bytes, int64_t declared)
{
    // Exactly four characters are copied, so a shorter id needs trailing spaces.
    body.insert(body.end(), id, id + 4);
    Bytes_AppendU32(body, declared < 0 ? (uint32_t)bytes.size() : (uint32_t)declared);
    body.insert(body.end(), bytes.begin(), bytes.end());
    return *this;
}

WAVE_WRITER& WAVE_WRITER::Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                              const std::vector<uint8_t>& extra)
{
    std::vector<uint8_t> f;
    Bytes_AppendU16(f, tag);
    Bytes_AppendU16(f, channels);
    Bytes_AppendU32(f, rate);
    Bytes_AppendU32(f, rate * blockAlign);
    Bytes_AppendU16(f, blockAlign);
    Bytes_AppendU16(f, bits);
    f.insert(f.end(), extra.begin(), extra.end());
    return Chunk("fmt ", f);
}

std::vector<uint8_t> WAVE_WRITER::Build(int64_t riffSize) const
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The 4 counts "WAVE" but not the eight bytes before it: 100 sample bytes through Wave_MakePcm
    // make a body of 132, so 136 is stored.
    Bytes_AppendU32(out, riffSize < 0 ? (uint32_t)(body.size() + 4) : (uint32_t)riffSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Wave_MakePcm(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data)
{
    WAVE_WRITER w;
    w.Fmt(1, channels, rate, (uint16_t)(channels * bits / 8), bits).Chunk("data", data);
    return w.Build();
}

bool Wave_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so that a short write still closes the file; a failed final flush also
    // gives false.
    return fclose(f) == 0 && ok;
}
