/*
 * Keeps each sound buffer as plain bytes with a play cursor that moves only on request. Code under
 * test fills a buffer through Lock and starts it with Play; the test then calls Advance, which
 * consumes bytes, records them and signals the event. Each buffer guards its state with its own
 * mutex, and the output's mutex guards the list of live buffers. A buffer takes itself off that
 * list when deleted, so the output has to outlive it.
 */
#include "fake_output.h"

#include <algorithm>
#include <cstring>
#include "sound/sync.h"

// The memory starts as 0xCD, not zeros, so bytes nobody wrote do not pass for 16-bit silence in
// played.
FAKE_BUFFER::FAKE_BUFFER(FAKE_OUTPUT* o, const PCM_FORMAT& f, uint32_t bytes, SOUND_BUFFER_KIND k)
    : owner(o), format(f), kind(k), memory(bytes, 0xCD)
{
}

FAKE_BUFFER::~FAKE_BUFFER()
{
    std::lock_guard<std::mutex> g(owner->m);
    owner->live.erase(std::remove(owner->live.begin(), owner->live.end(), this), owner->live.end());
}

int FAKE_BUFFER::Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2)
{
    std::lock_guard<std::mutex> g(m);
    locks++;
    if (lockFailures > 0) {
        lockFailures--;
        return 1;
    }
    if (offset >= memory.size() || bytes > memory.size()) return 1;
    // With 100 bytes of memory, offset 80 and 50 bytes wanted, the first part is 20 bytes at 80
    // and the second 30 bytes at the start.
    uint32_t first = std::min<uint32_t>(bytes, (uint32_t)memory.size() - offset);
    *p1 = memory.data() + offset;
    *n1 = first;
    *p2 = first < bytes ? memory.data() : nullptr;
    *n2 = bytes - first;
    return 0;
}

int FAKE_BUFFER::Unlock(void*, uint32_t, void*, uint32_t) { return 0; }

int FAKE_BUFFER::Play(int loop)
{
    std::lock_guard<std::mutex> g(m);
    playing = true;
    looping = loop != 0;
    plays++;
    return 0;
}

int FAKE_BUFFER::Stop()
{
    std::lock_guard<std::mutex> g(m);
    playing = false;
    stops++;
    return 0;
}

int FAKE_BUFFER::SetCurrentPosition(uint32_t offset)
{
    std::lock_guard<std::mutex> g(m);
    playCursor = offset < memory.size() ? offset : 0;
    return 0;
}

int FAKE_BUFFER::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    std::lock_guard<std::mutex> g(m);
    *play = playCursor;
    *write = (uint32_t)((playCursor + writeLead) % memory.size());
    return 0;
}

int FAKE_BUFFER::GetPlaying(int* p)
{
    std::lock_guard<std::mutex> g(m);
    *p = playing ? 1 : 0;
    return 0;
}

int FAKE_BUFFER::SetVolume(int32_t v)
{
    std::lock_guard<std::mutex> g(m);
    volume = v;
    return 0;
}

int FAKE_BUFFER::GetVolume(int32_t* v)
{
    std::lock_guard<std::mutex> g(m);
    *v = volume;
    return 0;
}

int FAKE_BUFFER::SetNotificationPositions(const uint32_t* offsets, int count, SOUND_EVENT* ev)
{
    std::lock_guard<std::mutex> g(m);
    notify.assign(offsets, offsets + count);
    event = ev;
    return 0;
}

std::vector<uint32_t> FAKE_BUFFER::Advance(uint32_t bytes)
{
    std::vector<uint32_t> passed;
    SOUND_EVENT* ev = nullptr;
    {
        std::lock_guard<std::mutex> g(m);
        const uint32_t size = (uint32_t)memory.size();
        // Up to the next notification position or the buffer's end at a time.
        while (bytes > 0 && playing) {
            uint32_t step = std::min(bytes, size - playCursor);
            // Only positions strictly ahead shorten the step; one equal to the cursor would make
            // it 0 and the loop endless.
            for (uint32_t n : notify)
                if (n > playCursor && n - playCursor < step) step = n - playCursor;
            if (record) played.insert(played.end(), memory.begin() + playCursor, memory.begin() + playCursor + step);
            playCursor += step;
            bytes -= step;
            // The wrap comes before the check of positions, so position 0 counts as passed at the
            // buffer's end, even for a one-shot that stops there.
            if (playCursor == size) {
                playCursor = 0;
                if (!looping) playing = false;
            }
            for (uint32_t n : notify)
                if (n == playCursor) passed.push_back(n);
        }
        if (signal && owner->signalNotifications) ev = event;
    }
    // Set after the mutex is released, so a thread that wakes can call into this buffer at once.
    if (ev)
        for (size_t i = 0; i < passed.size(); ++i) SoundEvent_Set(ev);
    return passed;
}

uint32_t FAKE_BUFFER::AdvanceToNextNotify()
{
    uint32_t step;
    {
        std::lock_guard<std::mutex> g(m);
        const uint32_t size = (uint32_t)memory.size();
        step = size;
        for (uint32_t n : notify) {
            // Distance ahead with the wrap: size 100, cursor 80 and position 30 give 50. A
            // position at the cursor is a full lap away.
            uint32_t d = (n + size - playCursor) % size;
            if (d == 0) d = size;
            step = std::min(step, d);
        }
    }
    // Advance takes the same non-recursive mutex, so the block above has to end first.
    Advance(step);
    return step;
}

FAKE_OUTPUT::~FAKE_OUTPUT()
{
    if (destroyedFlag) *destroyedFlag = true;
}

int FAKE_OUTPUT::Create(void*)
{
    created++;
    return createResult;
}

ISOUND_BUFFER* FAKE_OUTPUT::CreateBuffer(const PCM_FORMAT& format, uint32_t bytes, SOUND_BUFFER_KIND kind)
{
    // A size of 0 is refused because the cursor arithmetic takes remainders by the size.
    if (failBuffers || bytes == 0) return nullptr;
    FAKE_BUFFER* b = new FAKE_BUFFER(this, format, bytes, kind);
    std::lock_guard<std::mutex> g(m);
    live.push_back(b);
    return b;
}

FAKE_BUFFER* FAKE_OUTPUT::Last()
{
    std::lock_guard<std::mutex> g(m);
    return live.empty() ? nullptr : live.back();
}
