// The streaming ring over the fake output: the test moves the play cursor from notification
// to notification and checks which sample frames went out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <thread>
#include "fake_output.h"
#include "sound/dsound.h"
#include "sound/loader.h"

namespace {

// 16-bit mono 8000 Hz whose sample i is i: the sound's frame numbers can be read back from
// what was played. A block is 2500 frames.
class RAMP_LOADER : public CSOUND_LOADER {
public:
    explicit RAMP_LOADER(uint32_t frames) : frames(frames) {}
    void Close() override {}
    bool IsOpen() override { return true; }
    bool Read(void* dst, uint32_t bytes, uint32_t* got) override
    {
        int16_t* o = static_cast<int16_t*>(dst);
        uint32_t n = 0;
        while (n + 2 <= bytes && pos < frames && pos < starveAt) {
            o[n / 2] = (int16_t)pos++;
            n += 2;
        }
        if (got) *got = n;
        return true;
    }
    bool Seek(uint32_t f) override
    {
        if (f > frames) return false;
        pos = f;
        return true;
    }
    uint32_t Tell() override { return pos; }
    bool IsEnd() override { return pos >= frames; }
    int32_t NeedsDecodeAll() override { return 0; }
    PCM_FORMAT GetFormat() override { return PCM_FORMAT{1, 1, 8000, 16000, 2, 16}; }
    PCM_FORMAT GetPcmFormat() override { return GetFormat(); }
    uint32_t GetLength() override { return frames; }
    uint32_t GetDataSize() override { return frames * 2; }
    uint32_t DecodeAll(void*) override { return 0; }
    uint32_t GetLoopStart() override { return 0; }
    uint32_t GetLoopEnd() override { return frames; }

    uint32_t frames;
    uint32_t pos = 0;
    uint32_t starveAt = 0xFFFFFFFFu;  // from here on Read delivers nothing, without an end
};

const uint32_t kBlockFrames = 2500;

// 44100 Hz 16-bit stereo that reads without writing: for runs of hours, where only the counts
// matter.
class SILENT_LOADER : public RAMP_LOADER {
public:
    explicit SILENT_LOADER(uint32_t frames) : RAMP_LOADER(frames) {}
    bool Read(void*, uint32_t bytes, uint32_t* got) override
    {
        const uint32_t n = std::min(bytes / 4, frames - pos);
        pos += n;
        if (got) *got = n * 4;
        return true;
    }
    PCM_FORMAT GetFormat() override { return PCM_FORMAT{1, 2, 44100, 176400, 4, 16}; }
    PCM_FORMAT GetPcmFormat() override { return GetFormat(); }
    uint32_t GetDataSize() override { return frames * 4; }
};

struct Ring {
    FAKE_OUTPUT out;
    RAMP_LOADER loader;
    CDSOUND_BUFFER_STREAM* stream = new CDSOUND_BUFFER_STREAM;
    FAKE_BUFFER* buf = nullptr;

    explicit Ring(uint32_t frames, bool signal = false) : loader(frames)
    {
        out.signalNotifications = signal;
        EXPECT_EQ(stream->Create(&out, &loader), 0);
        buf = out.Last();
    }
    ~Ring() { delete stream; }
    // Plays on to the next notification and lets the refill step run, n times.
    void Run(int notifications)
    {
        for (int i = 0; i < notifications; ++i) {
            buf->AdvanceToNextNotify();
            stream->OnNotify();
        }
    }
    std::vector<int16_t> Played()
    {
        std::lock_guard<std::mutex> g(buf->m);
        std::vector<int16_t> s(buf->played.size() / 2);
        memcpy(s.data(), buf->played.data(), s.size() * 2);
        return s;
    }
};

// The frames a sound plays: 0 to loopEnd - 1 once, then loopStart to loopEnd - 1 over and over.
std::vector<int16_t> Expected(size_t count, uint32_t loopStart, uint32_t loopEnd)
{
    std::vector<int16_t> e;
    uint32_t f = 0;
    while (e.size() < count) {
        e.push_back((int16_t)f++);
        if (f == loopEnd) f = loopStart;
    }
    return e;
}

}  // namespace

TEST(StreamRing, BlockSizes)
{
    EXPECT_EQ(CDSOUND_BUFFER_STREAM::BlockSizeFor(PCM_FORMAT{1, 2, 44100, 176400, 4, 16}), 55128u);
    EXPECT_EQ(CDSOUND_BUFFER_STREAM::BlockSizeFor(PCM_FORMAT{1, 1, 22050, 44100, 2, 16}), 13782u);
    EXPECT_EQ(CDSOUND_BUFFER_STREAM::BlockSizeFor(PCM_FORMAT{1, 1, 22050, 44100, 0, 16}), 0u);
    Ring r(100000);
    EXPECT_EQ(r.buf->memory.size(), 16u * 5000);
    EXPECT_EQ(r.buf->kind, SOUND_BUFFER_STREAM);
    ASSERT_EQ(r.buf->notify.size(), 16u);
    EXPECT_EQ(r.buf->notify[0], 5000u);
    EXPECT_EQ(r.buf->notify[14], 75000u);
    EXPECT_EQ(r.buf->notify[15], 79999u);
}

TEST(StreamRing, LoopRegionsAcrossTheRingWrap)
{
    struct Case {
        const char* what;
        uint32_t frames;
        int32_t loopStart, loopEnd;
        uint32_t expectStart, expectEnd;  // the region that repeats
    };
    const Case cases[] = {
        {"loop 1000 to 3000", 50000, 1000, 3000, 1000, 3000},
        {"loop 500 to the end of the data", 6000, 500, -1, 500, 6000},
        {"whole sound", 7000, -1, -1, 0, 7000},
        {"long loop over many blocks", 100000, 12345, 97531, 12345, 97531},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring r(c.frames);
        r.stream->Play(1, c.loopStart, c.loopEnd, 0);
        EXPECT_TRUE(r.buf->playing);
        r.Run(80);  // five trips around the ring (the last notification sits one byte early)
        std::vector<int16_t> got = r.Played();
        ASSERT_EQ(got.size(), 80u * kBlockFrames - 1);
        std::vector<int16_t> want = Expected(got.size(), c.expectStart, c.expectEnd);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ((uint16_t)got[i], (uint16_t)want[i]) << "frame " << i;
        EXPECT_EQ(r.stream->IsPlaying(), 1);
    }
}

TEST(StreamRing, SoundsThatEndStopByThemselves)
{
    struct Case {
        const char* what;
        uint32_t frames;
        int32_t loop, loopStart, loopEnd;
    };
    const Case cases[] = {
        {"shorter than one block", 1000, 0, -1, -1},
        {"several blocks, no loop", 7000, 0, -1, -1},
        {"loop start 0 and end 0 plays once", 7000, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring r(c.frames);
        r.stream->Play(c.loop, c.loopStart, c.loopEnd, 0);
        const int blocks = (int)((c.frames + kBlockFrames - 1) / kBlockFrames);
        r.Run(blocks - 1);
        EXPECT_EQ(r.stream->IsPlaying(), 1);
        if (blocks > 1) {
            EXPECT_GT(r.stream->GetPositionMs(), 0.0f);
        }
        r.Run(1);  // the last block with sound has been counted as played
        EXPECT_EQ(r.stream->IsPlaying(), 0);
        EXPECT_EQ(r.stream->GetPositionMs(), 0.0f);
        std::vector<int16_t> got = r.Played();
        ASSERT_EQ(got.size(), (size_t)blocks * kBlockFrames);
        for (uint32_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i < c.frames ? (int16_t)i : 0) << i;
    }
}

TEST(StreamRing, PauseResumeAndRestart)
{
    Ring r(100000);
    r.stream->Play(0, -1, -1, 1);  // paused: filled but not started
    EXPECT_FALSE(r.buf->playing);
    EXPECT_EQ(r.stream->GetBlocksQueued(), 15);
    r.stream->Resume(0);
    r.Run(3);
    r.stream->Pause();
    EXPECT_EQ(r.stream->IsPlaying(), 0);
    r.buf->Advance(1000);  // a stopped buffer plays nothing
    r.stream->Resume(0);
    EXPECT_TRUE(r.buf->looping);  // the ring always loops
    r.Run(2);
    std::vector<int16_t> got = r.Played();
    ASSERT_EQ(got.size(), 5u * kBlockFrames);
    for (uint32_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], (int16_t)i);
    // The position counts the time played since Play.
    EXPECT_NEAR(r.stream->GetPositionMs(), 5 * 312.5f, 1.0f);
    EXPECT_NEAR(r.stream->GetLengthMs(), 12500.0f, 0.01f);

    // Play starts again at frame 0 of the sound.
    r.buf->played.clear();
    r.stream->Play(0, -1, -1, 0);
    r.Run(1);
    got = r.Played();
    ASSERT_EQ(got.size(), kBlockFrames);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[kBlockFrames - 1], (int16_t)(kBlockFrames - 1));
}

TEST(StreamRing, StarvedSourceEndsInsteadOfSpinning)
{
    {
        // A source that stops delivering before its stated end: a one-shot sound ends there.
        Ring r(50000);
        r.loader.starveAt = 6000;
        r.stream->Play(0, -1, -1, 0);
        r.Run(3);
        EXPECT_EQ(r.stream->IsPlaying(), 0);
        std::vector<int16_t> got = r.Played();
        for (uint32_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i < 6000 ? (int16_t)i : 0);
    }
    {
        // A looping one wraps at the point where the source gave out.
        Ring r(50000);
        r.loader.starveAt = 6000;
        r.stream->Play(1, -1, -1, 0);
        r.Run(20);
        EXPECT_EQ(r.stream->IsPlaying(), 1);
        std::vector<int16_t> got = r.Played();
        std::vector<int16_t> want = Expected(got.size(), 0, 6000);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << i;
    }
    // A loop region that the source cannot deliver at all.
    Ring r(50000);
    r.loader.starveAt = 2000;
    r.stream->Play(1, 3000, 4000, 0);
    r.Run(3);
    EXPECT_EQ(r.stream->IsPlaying(), 0);
}

TEST(StreamRing, RefillThreadFollowsNotifications)
{
    Ring r(60000, true);
    r.stream->Play(1, 2000, 40000, 0);
    // Every notification makes the thread refill one block (one lock of the buffer).
    auto locks = [&] {
        std::lock_guard<std::mutex> g(r.buf->m);
        return r.buf->locks;
    };
    const int first = locks();
    for (int i = 0; i < 40; ++i) {
        r.buf->AdvanceToNextNotify();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (locks() < first + i + 1 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(locks(), first + i + 1) << "notification " << i;
    }
    std::vector<int16_t> got = r.Played();
    ASSERT_EQ(got.size(), 40u * kBlockFrames);
    std::vector<int16_t> want = Expected(got.size(), 2000, 40000);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;
    // Destroying the stream ends its thread promptly.
    auto t0 = std::chrono::steady_clock::now();
    delete r.stream;
    r.stream = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(r.out.Last(), nullptr);
}

TEST(StreamRing, PositionKeepsCountingPastFourGigabytes)
{
    // A looping one-second sound played for 7 hours: 4.4e9 bytes, past what 32 bits count
    // (6.8 hours at this rate). Each notification inside the ring reads the exact position.
    FAKE_OUTPUT out;
    out.signalNotifications = false;
    SILENT_LOADER loader(44100);
    CDSOUND_BUFFER_STREAM stream;
    ASSERT_EQ(stream.Create(&out, &loader), 0);
    FAKE_BUFFER* buf = out.Last();
    buf->record = false;
    stream.Play(1, -1, -1, 0);
    const uint64_t block = stream.GetBlockSize();
    uint64_t n = 7ull * 3600 * 176400 / block;
    if (n % STREAM_BLOCK_COUNT == 0) n++;  // the ring's last notification reads a ring ahead
    ASSERT_GT(n * block, 0x100000000ull);
    for (uint64_t i = 0; i < n; ++i) {
        buf->AdvanceToNextNotify();
        ASSERT_TRUE(stream.OnNotify());
    }
    EXPECT_EQ(stream.IsPlaying(), 1);
    EXPECT_NEAR(stream.GetPositionMs(), (double)(n * block) / 176400.0 * 1000.0, 4.0);
}

TEST(StreamRing, SetPositionHoldsAnyMillisecondValueInRange)
{
    // 16000 bytes a second; the source position is a byte count of 32 bits.
    const struct {
        float ms;
        uint32_t bytes;
    } cases[] = {
        {1000.0f, 16000u},
        {0.5f, 8u},
        {-5.0f, 0u},
        {1e30f, 0xFFFFFFFFu},
        {std::numeric_limits<float>::infinity(), 0xFFFFFFFFu},
        {-std::numeric_limits<float>::infinity(), 0u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
    };
    Ring r(100000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        r.stream->SetPositionMs(c.ms);
        EXPECT_EQ(r.stream->GetSourcePosition(), c.bytes);
    }
}

TEST(StreamRing, DestroyWaitsForARefillInProgress)
{
    // The refill thread is held inside a loader read (under the stream's lock) when the stream
    // is deleted: the deletion waits for that refill, then the thread ends on the end event.
    struct GATED_LOADER : RAMP_LOADER {
        explicit GATED_LOADER(uint32_t frames) : RAMP_LOADER(frames) {}
        bool Read(void* dst, uint32_t bytes, uint32_t* got) override
        {
            {
                std::unique_lock<std::mutex> g(m);
                if (armed) {
                    inRead = true;
                    cv.notify_all();
                    cv.wait(g, [&] { return released; });
                }
            }
            return RAMP_LOADER::Read(dst, bytes, got);
        }
        std::mutex m;
        std::condition_variable cv;
        bool armed = false, inRead = false, released = false;
    };
    FAKE_OUTPUT out;
    GATED_LOADER loader(60000);
    auto* stream = new CDSOUND_BUFFER_STREAM;
    ASSERT_EQ(stream->Create(&out, &loader), 0);
    FAKE_BUFFER* buf = out.Last();
    stream->Play(1, -1, -1, 0);
    {
        std::lock_guard<std::mutex> g(loader.m);
        loader.armed = true;
    }
    buf->AdvanceToNextNotify();  // wakes the thread, which blocks in its refill
    {
        std::unique_lock<std::mutex> g(loader.m);
        ASSERT_TRUE(loader.cv.wait_for(g, std::chrono::seconds(10), [&] { return loader.inRead; }));
    }
    std::atomic<bool> deleted{false};
    std::thread destroyer([&] {
        delete stream;
        deleted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(deleted);  // held by the refill
    {
        std::lock_guard<std::mutex> g(loader.m);
        loader.released = true;
        loader.armed = false;
    }
    loader.cv.notify_all();
    destroyer.join();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(out.Last(), nullptr);  // the buffer went with the stream
}
