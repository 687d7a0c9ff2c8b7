// The sound device: one slot per channel, each holding a whole-sound buffer or a streaming
// buffer with the loader that feeds it. It reaches the output (DirectSound in the program, a
// fake in tests) through ISOUND_OUTPUT; main thread only.
#pragma once
#include <cstdint>
#include <mutex>
#include "sound/format.h"

class ISOUND_OUTPUT;
class ISOUND_BUFFER;
class CSOUND_LOADER;
class CSOUND_LOADER_PCM;
class CSOUND_LOADER_OGG;
class CSOUND_LOADER_ADPCM;
struct SOUND_EVENT;
struct SOUND_THREAD;

// 0 to 100 as hundredths of a decibel: 1000 x log2(v / 100), with 0 giving -10000.
int32_t Sound_VolumeToHundredthsDb(int32_t volume);

// A whole sound in one buffer.
class CDSOUND_BUFFER_STATIC {
public:
    CDSOUND_BUFFER_STATIC();
    virtual ~CDSOUND_BUFFER_STATIC();
    virtual void Stop();
    virtual void Play(int32_t loop, int32_t paused);
    virtual void Pause();
    virtual void Resume(int32_t loop);
    virtual int32_t IsPlaying();
    virtual int32_t GetVolume();
    virtual void SetVolume(int32_t hundredthsOfDb);

    // Creates the buffer in the loader's PCM format and fills it. 0 on success.
    int Create(ISOUND_OUTPUT* device, CSOUND_LOADER* loader);
    float GetLengthMs();
    float GetPositionMs();

private:
    ISOUND_BUFFER* buffer;
    uint32_t size;
    uint32_t bytesPerSec;
};

enum : uint32_t {
    STREAM_BLOCK_COUNT = 16,
};

// A long sound played through a looping ring of 16 blocks of about 5/16 s, refilled from its
// loader by a thread of its own that the buffer's position notifications wake.
class CDSOUND_BUFFER_STREAM {
public:
    CDSOUND_BUFFER_STREAM();
    virtual ~CDSOUND_BUFFER_STREAM();
    virtual void Stop();
    virtual void Play(int32_t loop, int32_t loopStart, int32_t loopEnd, int32_t paused);
    virtual void Pause();
    virtual void Resume(int32_t loop);
    virtual int32_t IsPlaying();
    virtual float GetLengthMs();
    virtual float GetPositionMs();
    virtual void SetPositionMs(float ms);
    virtual int32_t GetVolume();
    virtual void SetVolume(int32_t hundredthsOfDb);
    virtual void ReloadLoopPoints();

    // Builds the buffer, its notifications, the events and the refill thread. 0 on success.
    int Create(ISOUND_OUTPUT* device, CSOUND_LOADER* loader);

    // One wake-up of the refill thread by the notify event: refills the block behind the play
    // cursor. Returns false when the stream holds no buffer any more (the thread then ends).
    bool OnNotify();

    static uint32_t BlockSizeFor(const PCM_FORMAT& format);
    uint32_t GetBlockSize() const { return blockSize; }
    uint32_t GetRingSize() const { return ringSize; }
    // Under the lock: the refill thread changes them.
    int32_t GetBlocksQueued() const
    {
        std::lock_guard<std::mutex> g(lock);
        return blocksQueued;
    }
    int32_t GetBlocksPlayed() const
    {
        std::lock_guard<std::mutex> g(lock);
        return blocksPlayed;
    }
    uint32_t GetSourcePosition() const
    {
        std::lock_guard<std::mutex> g(lock);
        return sourcePos;
    }

private:
    static uint32_t ThreadProc(void* stream);
    void ThreadLoop();
    void FillBlock();
    void Destroy();

    mutable std::mutex lock;
    CSOUND_LOADER* loader;
    ISOUND_BUFFER* buffer;
    uint32_t ringSize;
    uint32_t blockSize;
    SOUND_THREAD* thread;
    SOUND_EVENT* events[3];  // notify, quit, end: the order of the wait
    int32_t ending;
    PCM_FORMAT format;
    uint32_t writeOffset;
    uint32_t sourcePos;
    uint32_t loopStart;
    uint32_t loopEnd;
    uint32_t total;
    int32_t loopFlag;
    int32_t blocksQueued;
    int32_t blocksPlayed;
    // 64 bits: at 44100 Hz 16-bit stereo a 32-bit count would wrap after 6.8 hours of play.
    uint64_t playedBytes;
};

struct DSOUND_SLOT {
    int32_t stream;  // 0 whole sound (or never loaded), non-zero stream, -1 released
    CDSOUND_BUFFER_STATIC* whole;
    CDSOUND_BUFFER_STREAM* streaming;
    int32_t kind;  // SOUND_FORMAT of the loader, 0 none
    CSOUND_LOADER_PCM* pcm;
    CSOUND_LOADER_OGG* ogg;
    CSOUND_LOADER_ADPCM* adpcm;
};

class CDSOUND {
public:
    // Takes ownership of the output; null uses the platform's (none in the native build).
    explicit CDSOUND(ISOUND_OUTPUT* output = nullptr);
    ~CDSOUND();
    CDSOUND(const CDSOUND&) = delete;
    CDSOUND& operator=(const CDSOUND&) = delete;

    int Create(void* window, int32_t slotCount);
    void Release();
    void ReleaseSlot(int32_t i);
    void ReleaseAll();
    int LoadPcm(int32_t i, const char* path, const void* image, uint32_t offset, uint32_t size, int32_t stream);
    int LoadOgg(int32_t i, const char* path, const void* image, uint32_t offset, uint32_t size, int32_t stream);
    int LoadAdpcm(int32_t i, const char* path, const void* image, uint32_t offset, uint32_t size, int32_t stream);
    void Play(int32_t i, int32_t loop, int32_t loopStart, int32_t loopEnd, int32_t paused);
    void Stop(int32_t i);
    void Pause(int32_t i);
    void Resume(int32_t i, int32_t loop);
    int32_t IsPlaying(int32_t i);
    void SetVolume(int32_t i, int32_t volume);
    float GetPositionMs(int32_t i);
    float GetLengthMs(int32_t i);
    void ReloadLoopPoints(int32_t i);
    int32_t IsStream(int32_t i);
    int32_t GetSlotCount() const { return count; }

private:
    template <class LOADER>
    int Load(int32_t i, int32_t kind, LOADER* DSOUND_SLOT::*field, const char* words, const char* path,
             const void* image, uint32_t offset, uint32_t size, int32_t stream);
    DSOUND_SLOT* Slot(int32_t i);

    ISOUND_OUTPUT* output;
    bool created;
    int32_t count;
    DSOUND_SLOT* slots;
};
