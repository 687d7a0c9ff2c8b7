// Writes RIFF WAVE images chunk by chunk, with the option to state wrong sizes, so tests can
// build both ordinary files and damaged ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class WAVE_WRITER {
public:
    // A chunk as stored: the id, the size written in its header (declared < 0: the true
    // size) and its bytes. Odd sizes get no pad byte.
    WAVE_WRITER& Chunk(const char* id, const std::vector<uint8_t>& bytes, int64_t declared = -1);
    // A "fmt " chunk: tag, channels, rate, block align, bits; extra bytes follow the 16.
    WAVE_WRITER& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                     const std::vector<uint8_t>& extra = {});
    // The file: "RIFF", the RIFF size (riffSize < 0: the true one), "WAVE", the chunks.
    std::vector<uint8_t> Build(int64_t riffSize = -1) const;

private:
    std::vector<uint8_t> body;
};

// A PCM file of the given samples.
std::vector<uint8_t> Wave_MakePcm(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data);
bool Wave_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
