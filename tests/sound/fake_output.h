// A sound output for tests: buffers are plain memory with a play cursor that the test moves.
// Moving it while a buffer plays records the bytes that went "out" and signals the stream's
// notification event for every position passed.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>
#include "sound/output.h"

class FAKE_OUTPUT;

class FAKE_BUFFER : public ISOUND_BUFFER {
public:
    FAKE_BUFFER(FAKE_OUTPUT* owner, const PCM_FORMAT& f, uint32_t bytes, SOUND_BUFFER_KIND kind);
    ~FAKE_BUFFER() override;
    int Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) override;
    int Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) override;
    int Play(int looping) override;
    int Stop() override;
    int SetCurrentPosition(uint32_t offset) override;
    int GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    int GetPlaying(int* playing) override;
    int SetVolume(int32_t v) override;
    int GetVolume(int32_t* v) override;
    int SetNotificationPositions(const uint32_t* offsets, int count, SOUND_EVENT* event) override;

    // Plays `bytes` bytes from the play cursor: appends them to `played`, wraps a looping
    // buffer, stops a one-shot one at its end, signals every notification position passed
    // (when signalling is on) and returns the positions passed.
    std::vector<uint32_t> Advance(uint32_t bytes);
    // Moves the cursor to the next notification position, as the hardware would get there.
    uint32_t AdvanceToNextNotify();

    std::mutex m;
    FAKE_OUTPUT* owner;
    PCM_FORMAT format;
    SOUND_BUFFER_KIND kind;
    std::vector<uint8_t> memory;
    std::vector<uint8_t> played;
    std::vector<uint32_t> notify;
    SOUND_EVENT* event = nullptr;
    bool signal = true;
    bool record = true;  // keep what was played (long runs turn it off)
    uint32_t playCursor = 0;
    uint32_t writeLead = 0;  // bytes the write cursor runs ahead of the play cursor
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int plays = 0;
    int stops = 0;
    int locks = 0;
    int lockFailures = 0;  // the next n locks fail
};

class FAKE_OUTPUT : public ISOUND_OUTPUT {
public:
    ~FAKE_OUTPUT() override;
    int Create(void* window) override;
    ISOUND_BUFFER* CreateBuffer(const PCM_FORMAT& format, uint32_t bytes, SOUND_BUFFER_KIND kind) override;

    std::mutex m;
    std::vector<FAKE_BUFFER*> live;  // buffers not yet deleted, in order of creation
    int createResult = 0;
    bool failBuffers = false;
    bool signalNotifications = true;
    int created = 0;
    bool* destroyedFlag = nullptr;  // set when the output is deleted

    FAKE_BUFFER* Last();
};
