// Value animators and step sequences. Everything is single precision, as the values stored in
// saved games were produced that way; nothing is allocated.
#include "core/step.h"

#include <cmath>

#include "core/util/debug.h"
#include "platform/util/satcast.h"

namespace {

// Records come from save files: a damaged one may hold any float, so every conversion to an
// integer saturates.
int32_t TruncToI32(float v) { return Sat_FloatToInt<int32_t>(v); }

const float kDegToRad = static_cast<float>(3.14159265358979323846 / 180.0);

}  // namespace

// The record stays the caller's and must outlive the handle. Apart from GetRecord, the methods use
// it without a null check, so attach first.
void CSTEP::Attach(STEP_DATA* record)
{
    data = record;
    data->unit = STEP_UNIT_FRAMES;
}

void CSTEP::SetUnit(uint8_t unit) { data->unit = unit; }

// Writes a step that is already over: with delta 0 and elapsed equal to duration, GetDataF yields
// the target. The duration is 1 rather than 0 so that the division there stays defined.
void CSTEP::Jump(int32_t to)
{
    data->start = static_cast<float>(to);
    data->delta = 0.0f;
    data->duration = 1;
    data->startTimeMs = 0;
    data->curve = STEP_LINEAR;
    data->elapsed = 1.0f;
    data->easedFraction = 0.0f;
    data->flags = STEP_FINISHED;
}

void CSTEP::Set(int32_t from, int32_t to, uint32_t duration, uint8_t curve, uint32_t startTimeMs)
{
    if (duration == 0) {
        Jump(to);
        return;
    }
    data->start = static_cast<float>(from);
    // Subtracting as floats avoids the integer overflow that two far-apart ends could cause.
    data->delta = static_cast<float>(to) - static_cast<float>(from);
    data->duration = duration;
    data->startTimeMs = startTimeMs;
    data->curve = curve;
    data->elapsed = 0.0f;
    data->easedFraction = 0.0f;
    data->flags = 0;
}

void CSTEP::MoveTo(int32_t to, uint32_t duration, uint8_t curve, uint32_t startTimeMs)
{
    if (duration == 0) {
        Jump(to);
        return;
    }
    // Starts from the unrounded value of this moment, so a redirected step does not jump. A linear
    // 0 to 100 step caught at 40 and sent to 0 gets start 40 and delta -40. This must be read
    // before the fields below are overwritten.
    float current = GetDataF();
    data->start = current;
    data->delta = static_cast<float>(to) - current;
    data->duration = duration;
    data->startTimeMs = startTimeMs;
    data->curve = curve;
    data->elapsed = 0.0f;
    data->easedFraction = 0.0f;
    data->flags = 0;
}

int CSTEP::FrameMove(float frames, uint32_t nowMs)
{
    if (data->flags & STEP_FINISHED) return 0;
    if (data->flags & STEP_PAUSED) return 1;
    if (data->unit == STEP_UNIT_FRAMES) {
        data->elapsed += frames;
        // Only whole frames count: with a duration of 10, an elapsed 9.5 goes on, while 10.2
        // finishes and is set back to 10, so the value ends exactly on the target.
        if (TruncToI32(data->elapsed) >= static_cast<int32_t>(data->duration)) {
            data->elapsed = static_cast<float>(data->duration);
            data->flags = STEP_FINISHED;
        }
        return 1;
    }
    if (data->unit == STEP_UNIT_MS) {
        uint32_t d = nowMs - data->startTimeMs;  // unsigned: the clock's wrap is harmless
        if (d < data->duration) {
            data->elapsed = static_cast<float>(d);
        } else {
            data->elapsed = static_cast<float>(data->duration);
            data->flags = STEP_FINISHED;
        }
        return 1;
    }
    Debug_Printf("[error] CSTEP::FrameMove → bad unit (%d).\n", data->unit);
    return 1;
}

void CSTEP::Pause(int on)
{
    if (on) data->flags |= STEP_PAUSED;
    else data->flags &= static_cast<uint16_t>(~STEP_PAUSED);
}

// Elapsed equal to duration puts every known curve at its end, so the value becomes start plus
// delta. Assigning the flags also drops a pause.
void CSTEP::Finish()
{
    data->duration = 1;
    data->elapsed = 1.0f;
    data->flags = STEP_FINISHED;
}

// Computes the value from the record without advancing it, and stores the eased fraction that
// GetRate returns. GetRate therefore reflects the last call of this method, not the last
// FrameMove.
float CSTEP::GetDataF()
{
    if (data->duration == 0) {
        data->easedFraction = 0.0f;
        return data->start + data->delta;
    }
    const float duration = static_cast<float>(data->duration);
    const float t = data->elapsed / duration;
    float f;
    switch (data->curve) {
    case STEP_LINEAR: data->easedFraction = t; return data->start + data->elapsed * data->delta / duration;
    // Halfway through a step from 0 to 100, this curve gives about 70.7, the next 29.3, the
    // quadratic 75 and both smooth ones 50.
    case STEP_SINE_OUT: f = std::sin(data->elapsed * 90.0f / duration * kDegToRad); break;
    case STEP_SINE_IN: f = std::sin((data->elapsed * 90.0f / duration + 270.0f) * kDegToRad) + 1.0f; break;
    case STEP_QUAD_OUT: f = 2.0f * t - t * t; break;
    case STEP_SMOOTH: f = 3.0f * t * t - 2.0f * t * t * t; break;
    case STEP_SMOOTHER: f = 6.0f * t * t * t * t * t - 15.0f * t * t * t * t + 10.0f * t * t * t; break;
    default:
        Debug_Printf("[error] CSTEP::GetDataF → bad type (%d).\n", data->curve);
        data->easedFraction = 0.0f;
        return 0.0f;
    }
    data->easedFraction = f;
    return data->start + f * data->delta;
}

int32_t CSTEP::GetDataI() { return TruncToI32(GetDataF()); }

int32_t CSTEP::GetEndI() const { return TruncToI32(data->start + data->delta); }

float CSTEP::GetRate() const { return data->easedFraction; }

// Attaching waits for the body because data is initialised after step; an earlier Attach would
// have its unit zeroed again.
CSTEP_SEQ::CSTEP_SEQ() : data(), keys(nullptr), count(0), index(0), loopMode(SEQ_ONCE) { step.Attach(&data); }

CSTEP_SEQ::~CSTEP_SEQ() { keys = nullptr; }

void CSTEP_SEQ::SetKey(int32_t i)
{
    const STEP_KEY& k = keys[i];
    step.Set(k.from, k.to, k.duration, static_cast<uint8_t>(k.curve), 0);
}

void CSTEP_SEQ::Start(const STEP_KEY* list, int32_t n, uint32_t mode)
{
    if (list == nullptr || n <= 0) {  // nothing to play: idle, value unchanged
        keys = nullptr;
        count = 0;
        index = 0;
        return;
    }
    keys = list;
    count = n;
    loopMode = mode;
    index = 0;
    SetKey(0);
    // Keys without a duration take effect at once and are passed over. If no key has one, the
    // sequence goes idle on the last key's value, in any loop mode, and FrameMove does not report
    // an end.
    while (keys[index].duration == 0) {
        ++index;
        if (index >= count) {
            keys = nullptr;
            index = count;
            return;
        }
        SetKey(index);
    }
}

int CSTEP_SEQ::FrameMove(float frames)
{
    if (keys == nullptr || index >= count) return 0;
    // The step also returns 1 on the call that finishes it, so a key's end value stands until the
    // next call. That call only loads the next key; its frames and any overshoot are not carried
    // over.
    if (step.FrameMove(frames, 0) == 1) return 0;
    // Looping cannot spin forever: Start leaves a sequence running only if some key has a
    // duration, provided the caller's table does not change meanwhile.
    for (;;) {
        ++index;
        if (index >= count) {
            if (loopMode == SEQ_LOOP) {
                index = 0;
            } else if (loopMode == SEQ_HOLD) {
                // The keys stay set, so IsRunning remains 1, and the index check at the top turns
                // later calls away.
                index = count;
                return 0;
            } else {
                keys = nullptr;
                index = count;
                return 1;
            }
        }
        SetKey(index);
        if (keys[index].duration != 0) return 0;
    }
}

// The step has its own record, so GetDataI still returns the value reached.
void CSTEP_SEQ::Stop() { keys = nullptr; }
