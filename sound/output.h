// The sound output behind the device: the platform's one is DirectSound 8 (sound/win/), tests
// use a fake that records buffers, positions and volumes. The device, the whole-sound buffers
// and the streams reach the output only through these two interfaces.
#pragma once
#include <cstdint>
#include "sound/format.h"

struct SOUND_EVENT;

// One secondary buffer. Results are 0 for success, non-zero for failure.
class ISOUND_BUFFER {
public:
    virtual ~ISOUND_BUFFER() {}
    virtual int Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                     uint32_t* bytes2) = 0;
    virtual int Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
    virtual int Play(int looping) = 0;  // from the current position
    virtual int Stop() = 0;             // the position stays
    virtual int SetCurrentPosition(uint32_t offset) = 0;
    virtual int GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual int GetPlaying(int* playing) = 0;
    virtual int SetVolume(int32_t hundredthsOfDb) = 0;
    virtual int GetVolume(int32_t* hundredthsOfDb) = 0;
    // Streams: signal `event` whenever the play cursor passes one of the offsets.
    virtual int SetNotificationPositions(const uint32_t* offsets, int count, SOUND_EVENT* event) = 0;
};

enum SOUND_BUFFER_KIND {
    SOUND_BUFFER_WHOLE = 0,   // volume control, global focus
    SOUND_BUFFER_STREAM = 1,  // the same with position notification
};

class ISOUND_OUTPUT {
public:
    virtual ~ISOUND_OUTPUT() {}
    // Creates the device on the window with the exclusive level and a 44100 Hz 16-bit stereo
    // primary buffer. 0 on success.
    virtual int Create(void* window) = 0;
    // Null on failure.
    virtual ISOUND_BUFFER* CreateBuffer(const PCM_FORMAT& format, uint32_t bytes, SOUND_BUFFER_KIND kind) = 0;
};

// The platform's output (DirectSound in the Windows build; none natively). Null when there is none.
ISOUND_OUTPUT* SoundOutput_CreatePlatform();
