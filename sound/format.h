// Sound sample formats shared by the loaders, the device and the buffers.
#pragma once
#include <cstdint>

// Laid out as the platform's PCMWAVEFORMAT: 16 bytes, little-endian.
struct PCM_FORMAT {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;  // bytes per sample frame, or per compressed block for IMA ADPCM
    uint16_t bitsPerSample;
};
static_assert(sizeof(PCM_FORMAT) == 16, "PCM_FORMAT is 16 bytes");

// The loader that opened a sound; 0 asks the device to try them in turn.
enum SOUND_FORMAT : int32_t {
    SOUND_FORMAT_AUTO = 0,
    SOUND_FORMAT_PCM = 1,
    SOUND_FORMAT_OGG = 2,
    SOUND_FORMAT_ADPCM = 3,
};

enum : uint16_t {
    WAVE_TAG_PCM = 1,
    WAVE_TAG_IMA_ADPCM = 17,
};
