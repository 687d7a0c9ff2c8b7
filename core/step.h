// Value animators: CSTEP is a handle onto a 28-byte STEP_DATA record that interpolates one value
// from a start by a delta over a duration in frames or milliseconds with an easing curve. The
// records live inside saved blocks (game data, layer states, sound channels) and are stored as
// they are, so their layout is fixed. CSTEP_SEQ plays a list of keys through a step of its own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/step_record.h"

class CSTEP {
public:
    CSTEP() : data(nullptr) {}
    explicit CSTEP(STEP_DATA* record) : data(nullptr) { Attach(record); }

    // Binds the handle to a record and sets the record's unit to frames.
    void Attach(STEP_DATA* record);
    STEP_DATA* GetRecord() const { return data; }

    void SetUnit(uint8_t unit);
    void Set(int32_t from, int32_t to, uint32_t duration, uint8_t curve, uint32_t startTimeMs);
    void MoveTo(int32_t to, uint32_t duration, uint8_t curve, uint32_t startTimeMs);
    // 0 when the step had already finished before this call, else 1.
    int FrameMove(float frames, uint32_t nowMs);
    void Pause(int on);
    void Finish();

    float GetDataF();
    int32_t GetDataI();
    int32_t GetEndI() const;
    float GetRate() const;

private:
    void Jump(int32_t to);

    STEP_DATA* data;
};

// One key of a step sequence (16 bytes; screens keep them in static tables).
struct STEP_KEY {
    int32_t from;
    int32_t to;
    uint32_t duration;  // frames
    uint32_t curve;     // STEP_CURVE
};
static_assert(sizeof(STEP_KEY) == 16, "STEP_KEY layout");

enum SEQ_LOOP_MODE : uint32_t {
    SEQ_ONCE = 0,  // idle after the last key; FrameMove reports the end once
    SEQ_LOOP = 1,  // after the last key, start again at key 0
    SEQ_HOLD = 2,  // stay on the last value, report nothing
};

class CSTEP_SEQ {
public:
    CSTEP_SEQ();
    ~CSTEP_SEQ();
    CSTEP_SEQ(const CSTEP_SEQ&) = delete;
    CSTEP_SEQ& operator=(const CSTEP_SEQ&) = delete;

    // The key array belongs to the caller and must outlive the run.
    void Start(const STEP_KEY* keys, int32_t count, uint32_t loopMode);
    // 1 once, on the call after a SEQ_ONCE sequence's last key finished; else 0.
    int FrameMove(float frames);
    void Stop();
    int IsRunning() const { return keys != nullptr ? 1 : 0; }
    int32_t GetDataI() { return step.GetDataI(); }
    float GetRate() const { return step.GetRate(); }
    int32_t GetIndex() const { return index; }

private:
    void SetKey(int32_t i);

    CSTEP step;
    STEP_DATA data;
    const STEP_KEY* keys;
    int32_t count;
    int32_t index;
    uint32_t loopMode;
};
