// The streaming buffer: a looping ring of 16 blocks that a refill thread of its own keeps
// filling from the loader, woken by the buffer's position notifications.
#include "sound/dsound.h"

#include <cstring>
#include "core/util/debug.h"
#include "platform/util/satcast.h"
#include "sound/loader.h"
#include "sound/output.h"
#include "sound/sync.h"

namespace {
// Plays a long sound through a small ring: Play fills 15 blocks from the loader, and each position
// notification wakes the thread, whose OnNotify counts a block as played and has FillBlock write
// the next one. Source positions, loop bounds and the total are byte offsets into the decoded
// sound, while writeOffset is an offset into the ring. The caller's methods and the thread share
// this state under one mutex. Create comes before Play, and Destroy must end the thread before the
// events are closed.
enum { EV_NOTIFY = 0, EV_QUIT = 1, EV_END = 2 };
const uint32_t kNoPosition = 0xFFFFFFFFu;  // a loop end that no position reaches
const uint64_t kMaxRing = 0x0FFFFFFFu;     // the largest buffer the output accepts

// Saturates instead of wrapping. A frame count of -1 at 4 bytes a frame becomes 2^64 - 4 as an
// unsigned number and so gives kNoPosition, as does 2^30 frames, whose 2^32 bytes do not fit.
uint32_t FramesToBytes(int64_t frames, uint32_t blockAlign)
{
    uint64_t b = (uint64_t)frames * blockAlign;
    return b >= kNoPosition ? kNoPosition : (uint32_t)b;
}
}  // namespace

CDSOUND_BUFFER_STREAM::CDSOUND_BUFFER_STREAM()
    : loader(nullptr),
      buffer(nullptr),
      ringSize(0),
      blockSize(0),
      thread(nullptr),
      events{nullptr, nullptr, nullptr},
      ending(0),
      format(),
      writeOffset(0),
      sourcePos(0),
      loopStart(0),
      loopEnd(0),
      total(0),
      loopFlag(0),
      blocksQueued(0),
      blocksPlayed(0),
      playedBytes(0)
{
}

CDSOUND_BUFFER_STREAM::~CDSOUND_BUFFER_STREAM() { Destroy(); }

// A block holds 5/16 of a second, so the 16 blocks hold about five seconds. For 44100 Hz 16-bit
// stereo, 176400 * 5 / 16 = 55125 is rounded up to whole frames: 55128 bytes, a ring of 882048.
// Returns 0 when the format has no frame size or the ring would be too large.
uint32_t CDSOUND_BUFFER_STREAM::BlockSizeFor(const PCM_FORMAT& f)
{
    if (!f.blockAlign) return 0;
    uint64_t block = ((uint64_t)f.samplesPerSec * f.blockAlign * 5) >> 4;
    block = (block + f.blockAlign - 1) / f.blockAlign * f.blockAlign;
    if (block == 0) block = f.blockAlign;
    if (block * STREAM_BLOCK_COUNT > kMaxRing) return 0;
    return (uint32_t)block;
}

// The loader is borrowed, never deleted here, so its owner must keep it until Destroy has ended
// the thread. A buffer made before a failing step stays with the object and is freed by Destroy.
int CDSOUND_BUFFER_STREAM::Create(ISOUND_OUTPUT* device, CSOUND_LOADER* source)
{
    if (!device || buffer) return 1;
    PCM_FORMAT f = source->GetPcmFormat();
    uint32_t block = BlockSizeFor(f);
    if (!block) return 1;
    uint32_t ring = block * STREAM_BLOCK_COUNT;
    ISOUND_BUFFER* b = device->CreateBuffer(f, ring, SOUND_BUFFER_STREAM);
    if (!b) {
        Debug_Printf("[error] ストリーム用セカンダリー バッファーの作成に失敗しました。(buffer size = %d).\n",
                     (int)ring);
        return 1;
    }
    buffer = b;
    for (int i = 0; i < 3; ++i) {
        events[i] = SoundEvent_Create();
        if (!events[i]) {
            for (int k = 0; k < 3; ++k) {
                SoundEvent_Close(events[k]);
                events[k] = nullptr;
            }
            return 1;
        }
    }
    uint32_t positions[STREAM_BLOCK_COUNT];
    // With blocks of 55128 bytes the offsets are 55128, 110256 and so on to 826920, then 882047
    // for the end of the ring.
    for (uint32_t k = 1; k < STREAM_BLOCK_COUNT; ++k) positions[k - 1] = block * k;
    positions[STREAM_BLOCK_COUNT - 1] = ring - 1;  // the ring size itself is no valid offset
    if (b->SetNotificationPositions(positions, STREAM_BLOCK_COUNT, events[EV_NOTIFY]) != 0) {
        Debug_Printf("[error] 通知位置の設定に失敗しました。\n");
        for (int k = 0; k < 3; ++k) {
            SoundEvent_Close(events[k]);
            events[k] = nullptr;
        }
        return 1;
    }
    // These are set before the thread starts, because it may use them from its first wake-up.
    format = f;
    loader = source;
    ringSize = ring;
    blockSize = block;
    thread = SoundThread_Start(ThreadProc, this);
    if (!thread) {
        Debug_Printf("[error] ストリーム再生用スレッドの作成に失敗しました。\n");
        for (int k = 0; k < 3; ++k) {
            SoundEvent_Close(events[k]);
            events[k] = nullptr;
        }
        return 1;
    }
    return 0;
}

// Only the reported time returns to zero; the ring and the source stay where they are until Play
// rewinds them.
void CDSOUND_BUFFER_STREAM::Stop()
{
    std::lock_guard<std::mutex> g(lock);
    if (buffer) buffer->Stop();
    blocksPlayed = 0;
    playedBytes = 0;
}

// The lock is held throughout, so the thread cannot write a block while the ring is being rewound
// and refilled. A paused start fills the ring all the same and leaves it silent until Resume.
void CDSOUND_BUFFER_STREAM::Play(int32_t loop, int32_t start, int32_t end, int32_t paused)
{
    std::lock_guard<std::mutex> g(lock);
    if (!buffer || !loader) return;
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    loader->Seek(0);
    writeOffset = 0;
    sourcePos = 0;
    const uint32_t ba = format.blockAlign;
    // A negative start takes both loop points from the loader. With a start but a negative end,
    // the loop turns back when the loader reaches its end.
    if (start < 0) {
        loopStart = FramesToBytes(loader->GetLoopStart(), ba);
        loopEnd = FramesToBytes(loader->GetLoopEnd(), ba);
    } else {
        loopStart = FramesToBytes(start, ba);
        loopEnd = end < 0 ? kNoPosition : FramesToBytes(end, ba);
    }
    total = FramesToBytes(loader->GetLength(), ba);
    blocksQueued = 0;
    loopFlag = loop ? 1 : 0;
    for (uint32_t i = 0; i + 1 < STREAM_BLOCK_COUNT; ++i) FillBlock();  // the last block is the thread's
    blocksPlayed = 0;
    playedBytes = 0;
    if (!paused) buffer->Play(1);
}

void CDSOUND_BUFFER_STREAM::Pause()
{
    std::lock_guard<std::mutex> g(lock);
    if (buffer) buffer->Stop();
}

void CDSOUND_BUFFER_STREAM::Resume(int32_t)
{
    // The ring always loops; the loop flag stays as Play set it.
    std::lock_guard<std::mutex> g(lock);
    if (buffer) buffer->Play(1);
}

int32_t CDSOUND_BUFFER_STREAM::IsPlaying()
{
    std::lock_guard<std::mutex> g(lock);
    int playing = 0;
    if (!buffer || buffer->GetPlaying(&playing) != 0) return 0;
    return playing ? 1 : 0;
}

float CDSOUND_BUFFER_STREAM::GetLengthMs()
{
    std::lock_guard<std::mutex> g(lock);
    if (!loader || !format.avgBytesPerSec) return 0.0f;
    return (float)loader->GetLength() * (float)format.blockAlign / (float)format.avgBytesPerSec * 1000.0f;
}

// The time moves on only when OnNotify counts a block, so it advances in steps of roughly 5/16 of
// a second. It runs on across loops instead of jumping back to the loop start.
float CDSOUND_BUFFER_STREAM::GetPositionMs()
{
    std::lock_guard<std::mutex> g(lock);
    if (!format.avgBytesPerSec) return 0.0f;
    return (float)((double)playedBytes / (double)format.avgBytesPerSec * 1000.0);
}

void CDSOUND_BUFFER_STREAM::SetPositionMs(float ms)
{
    std::lock_guard<std::mutex> g(lock);
    sourcePos = Sat_FloatToInt<uint32_t>((float)format.avgBytesPerSec * ms / 1000.0f);
}

int32_t CDSOUND_BUFFER_STREAM::GetVolume()
{
    std::lock_guard<std::mutex> g(lock);
    int32_t v = 0;
    if (buffer) buffer->GetVolume(&v);
    return v;
}

void CDSOUND_BUFFER_STREAM::SetVolume(int32_t hundredthsOfDb)
{
    std::lock_guard<std::mutex> g(lock);
    if (buffer) buffer->SetVolume(hundredthsOfDb);
}

// Replaces bounds given to Play as well. Blocks already in the ring keep their sound; the new
// points count from the next block filled.
void CDSOUND_BUFFER_STREAM::ReloadLoopPoints()
{
    std::lock_guard<std::mutex> g(lock);
    if (!loader) return;
    loopStart = FramesToBytes(loader->GetLoopStart(), format.blockAlign);
    loopEnd = FramesToBytes(loader->GetLoopEnd(), format.blockAlign);
}

// The caller must hold the lock.
void CDSOUND_BUFFER_STREAM::FillBlock()
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // writeOffset is a multiple of the block size and the ring is 16 whole blocks, so a block
    // comes back as one part. On failure writeOffset stays, and the next call tries the same block
    // again.
    if (buffer->Lock(writeOffset, blockSize, &p1, &n1, &p2, &n2) != 0 || !p1 || n1 < blockSize) {
        if (p1) buffer->Unlock(p1, n1, p2, n2);
        Debug_Printf("[error] stream buffer lock failed.\n");
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(p1);
    const uint32_t ba = format.blockAlign;
    uint32_t filled = 0;
    bool progressSinceWrap = true;  // a loop region that yields nothing must not spin here
    bool starved = false;           // the loader delivered nothing before its end
    while (filled < blockSize) {
        if (loopFlag && (sourcePos == loopEnd || loader->IsEnd() || starved)) {
            if (!progressSinceWrap) {
                // The loop region delivers no sound (a truncated or failing source): end it.
                loopFlag = 0;
                sourcePos = total;
                break;
            }
            progressSinceWrap = false;
            starved = false;
            if (loopStart >= loopEnd) loopFlag = 0;  // from the loop start to the end, once
            // The loader seeks in frames while loopStart is in bytes, hence the division.
            if (!loader->Seek(loopStart / ba)) break;
            sourcePos = loopStart;
        }
        // A block may span the loop end. With sourcePos 826920, loopEnd 882000 and a block of
        // 55128, the first read asks for 55080 bytes; after the jump back, the remaining 48 come
        // from the loop start.
        const uint32_t limit = loopFlag ? loopEnd : total;
        uint32_t n = limit - sourcePos;
        if (n > blockSize - filled) n = blockSize - filled;
        if (n == 0) break;
        if (!loopFlag && loader->IsEnd()) {
            sourcePos = total;
            break;
        }
        uint32_t got = 0;
        if (!loader->Read(out + filled, n, &got)) break;
        if (got > n) got = n;
        if (got == 0) {
            if (!loopFlag) {
                sourcePos = total;  // the source ended early: so does the sound
                break;
            }
            starved = true;
            continue;
        }
        progressSinceWrap = true;
        sourcePos += got;
        filled += got;
    }
    // A block of pure silence is not counted, so blocksQueued reaches 0 when the last block with
    // sound has been played.
    if (filled > 0) blocksQueued++;
    // Silence is 0x80 in unsigned 8-bit samples and 0 in signed 16-bit ones.
    if (filled < blockSize) memset(out + filled, format.bitsPerSample == 8 ? 0x80 : 0, blockSize - filled);
    writeOffset += blockSize;
    if (writeOffset >= ringSize) writeOffset -= ringSize;
    buffer->Unlock(p1, n1, p2, n2);
}

// Returns false only when the buffer is gone, which ends the thread; a failed position query just
// waits for the next notification.
bool CDSOUND_BUFFER_STREAM::OnNotify()
{
    std::lock_guard<std::mutex> g(lock);
    if (!buffer) return false;
    uint32_t play = 0, write = 0;
    if (buffer->GetCurrentPosition(&play, &write) != 0) return true;
    // The write cursor runs ahead of the play cursor; a smaller value means it has passed the end
    // of the ring.
    if (play > write) write += ringSize;
    const bool behindPlay = writeOffset + blockSize < play;  // the block lies wholly behind the play cursor
    const bool beyondWrite = write < writeOffset;            // the block lies beyond the write cursor
    // For writeOffset 0 and blocks of 55128, play at 30000 and write at 35000 make both tests
    // false, so the block is left alone; play at 60000 makes the first true and the block may be
    // refilled.
    if (behindPlay == beyondWrite) return true;              // the block is still being played
    if (blocksQueued > 0) {
        blocksPlayed++;
        blocksQueued--;
        uint32_t p = play, w = 0;
        buffer->GetCurrentPosition(&p, &w);
        // Whole turns of the ring are added to the cursor: 17 blocks played and a cursor at 60000
        // give 60000 + 882048 = 942048 bytes.
        playedBytes = p + (uint64_t)(blocksPlayed / (int32_t)STREAM_BLOCK_COUNT) * ringSize;
    }
    if (blocksQueued == 0 && !loopFlag && sourcePos == total) {
        // Played out.
        buffer->Stop();
        blocksPlayed = 0;
        playedBytes = 0;
    }
    // At most 15 blocks are queued, which spares the one being played. After the source has ended
    // this writes silence over old blocks, so the ring does not repeat them.
    if (blocksQueued < (int32_t)STREAM_BLOCK_COUNT - 1) FillBlock();
    return true;
}

uint32_t CDSOUND_BUFFER_STREAM::ThreadProc(void* stream)
{
    static_cast<CDSOUND_BUFFER_STREAM*>(stream)->ThreadLoop();
    return 0;
}

void CDSOUND_BUFFER_STREAM::ThreadLoop()
{
    for (;;) {
        int r = SoundEvent_WaitAny(events, 3);
        if (r < 0) return;
        if (r == EV_END) {
            Debug_Printf("    sound: 終了イベント！\n");
            return;
        }
        if (r == EV_QUIT) return;
        if (r != EV_NOTIFY) continue;
        bool isEnding;
        {
            // A pulse reaches only a thread that is waiting at that moment. One busy with a
            // notification misses it and learns of the end from this flag.
            std::lock_guard<std::mutex> g(lock);
            isEnding = ending == 1;
        }
        if (isEnding) {
            Debug_Printf("    sound: 終了イベントと再生経過イベントが同時に発生！\n");
            return;
        }
        if (!OnNotify()) {
            Debug_Printf("    sound: ストリーム バッファが無効。\n");
            return;
        }
    }
}

void CDSOUND_BUFFER_STREAM::Destroy()
{
    {
        // The lock is given up before the wait below, because the thread needs it to finish its
        // current notification.
        std::lock_guard<std::mutex> g(lock);
        if (buffer) {
            buffer->Stop();
            delete buffer;
            buffer = nullptr;
        }
        if (events[EV_END]) {
            SoundEvent_Pulse(events[EV_END]);
            ending = 1;
        }
    }
    Sound_SleepMs(1);
    if (thread) {
        int rounds = 0;
        while (SoundThread_IsAlive(thread)) {
            Debug_Printf("    sound: スレッドがまだ生きています。\n");
            // Up to 100 ms a round, looked at every millisecond: a thread that ends early is
            // not waited for (a track change is a frame's work, not a tenth of a second).
            for (int ms = 0; ms < 100 && SoundThread_IsAlive(thread); ++ms) Sound_SleepMs(1);
            // Pulsed again each round in case the thread was not waiting the last time. After 300
            // rounds, about 30 seconds, it is given up.
            SoundEvent_Pulse(events[EV_END]);
            if (++rounds >= 300) {
                SoundThread_Terminate(thread);
                Debug_Printf("[error] sound: スレッドを強制終了させました。\n");
                break;
            }
        }
        SoundThread_Close(thread);
        thread = nullptr;
    }
    // The events are closed after the thread has been dealt with, since it waits on them. The
    // pointers are cleared, so a second Destroy finds nothing left to free.
    for (int k = 2; k >= 0; --k) {
        if (events[k]) SoundEvent_Close(events[k]);
        events[k] = nullptr;
    }
}
