// The sound device's slots and the whole-sound buffer.
#include "sound/dsound.h"

#include <cmath>
#include <cstring>
#include "core/util/debug.h"
#include "sound/loader.h"
#include "sound/output.h"

// Keeps an array of slots and turns a call on a slot number into a call on the buffer the slot
// holds, chosen by its stream field. Loading empties the slot, opens a loader and builds either a
// filled buffer, after which the loader is dropped, or a stream that goes on using its loader.
// Playback calls on a bad number or an empty slot do nothing or return zero. CDSOUND::Create has
// to succeed before a load can, since it makes the slots and lets the output reach the buffers.
int32_t Sound_VolumeToHundredthsDb(int32_t volume)
{
    if (volume <= 0) return -10000;
    if (volume >= 100) return 0;
    // Each halving of the volume costs 10 dB: 50 gives about -1000 and 25 about -2000. Volume 1
    // gives about -6643, so the jump to -10000 comes only at 0.
    float db = log10f((float)volume / 100.0f) * 33.21928f * 100.0f;
    int32_t v = (int32_t)db;
    return v < -10000 ? -10000 : v;
}

// --- whole-sound buffer -----------------------------------------------------------------------

CDSOUND_BUFFER_STATIC::CDSOUND_BUFFER_STATIC() : buffer(nullptr), size(0), bytesPerSec(0) {}

CDSOUND_BUFFER_STATIC::~CDSOUND_BUFFER_STATIC()
{
    if (buffer) {
        buffer->Stop();
        delete buffer;
        buffer = nullptr;
    }
}

void CDSOUND_BUFFER_STATIC::Stop()
{
    if (buffer) buffer->Stop();
}

void CDSOUND_BUFFER_STATIC::Play(int32_t loop, int32_t paused)
{
    if (!buffer) return;
    buffer->Stop();
    // The rewind happens even when paused is set, so a later Resume starts from the beginning.
    buffer->SetCurrentPosition(0);
    if (!paused) buffer->Play(loop != 0);
}

void CDSOUND_BUFFER_STATIC::Pause() { Stop(); }

void CDSOUND_BUFFER_STATIC::Resume(int32_t loop)
{
    if (buffer) buffer->Play(loop != 0);
}

int32_t CDSOUND_BUFFER_STATIC::IsPlaying()
{
    int playing = 0;
    if (!buffer || buffer->GetPlaying(&playing) != 0) return 0;
    return playing ? 1 : 0;
}

int32_t CDSOUND_BUFFER_STATIC::GetVolume()
{
    int32_t v = 0;
    if (buffer) buffer->GetVolume(&v);
    return v;
}

void CDSOUND_BUFFER_STATIC::SetVolume(int32_t hundredthsOfDb)
{
    if (buffer) buffer->SetVolume(hundredthsOfDb);
}

int CDSOUND_BUFFER_STATIC::Create(ISOUND_OUTPUT* device, CSOUND_LOADER* loader)
{
    // Refusing a second Create keeps the first buffer from being leaked. A null device is how
    // CDSOUND::Load reports that no output has been created.
    if (!device || buffer) return 1;
    PCM_FORMAT f = loader->GetPcmFormat();
    uint32_t bytes = loader->GetDataSize();
    ISOUND_BUFFER* b = device->CreateBuffer(f, bytes, SOUND_BUFFER_WHOLE);
    if (!b) {
        Debug_Printf("CDSOUND_BUFFER_STATIC::Create セカンダリバッファの作成に失敗しました。\n");
        return 1;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The fill below writes through p1 alone, so a lock that is split in two or comes up short is
    // refused.
    if (b->Lock(0, bytes, &p1, &n1, &p2, &n2) != 0 || !p1 || n1 < bytes) {
        if (p1) b->Unlock(p1, n1, p2, n2);
        Debug_Printf("CDSOUND_BUFFER_STATIC::Create バッファをロックできなかった。\n");
        delete b;
        return 1;
    }
    bool ok;
    uint32_t filled = 0;
    // DecodeAll is given no size limit, so the buffer sized by GetDataSize must hold everything it
    // writes. It signals failure by returning 0, while Read has a separate success flag.
    if (loader->NeedsDecodeAll() == 1) {
        filled = loader->DecodeAll(p1);
        ok = filled != 0;
    } else {
        ok = loader->Read(p1, bytes, &filled);
    }
    // A sound that delivered less than it claimed is silent after its end.
    if (ok && filled < bytes)
        memset(static_cast<uint8_t*>(p1) + filled, f.bitsPerSample == 8 ? 0x80 : 0, bytes - filled);
    // The unlock comes before the result is examined, so both the success and the failure path
    // leave the buffer unlocked.
    b->Unlock(p1, n1, p2, n2);
    if (!ok) {
        Debug_Printf("CDSOUND_BUFFER_STATIC::Create 読み込みに失敗\n");
        delete b;
        return 1;
    }
    // The members are set only after every step has worked, so a failed Create leaves the object
    // empty.
    buffer = b;
    size = bytes;
    bytesPerSec = f.avgBytesPerSec;
    return 0;
}

float CDSOUND_BUFFER_STATIC::GetLengthMs()
{
    // The rate is zero until Create succeeds, and this avoids the division. As an example, 176400
    // bytes at 88200 bytes per second last 2000 ms.
    if (!bytesPerSec) return 0.0f;
    return (float)size / (float)bytesPerSec * 1000.0f;
}

float CDSOUND_BUFFER_STATIC::GetPositionMs()
{
    uint32_t play = 0, write = 0;
    if (!buffer || !bytesPerSec || buffer->GetCurrentPosition(&play, &write) != 0) return 0.0f;
    return (float)play / (float)bytesPerSec * 1000.0f;
}

// --- device -----------------------------------------------------------------------------------

CDSOUND::CDSOUND(ISOUND_OUTPUT* out) : output(out), created(false), count(0), slots(nullptr)
{
    if (!output) output = SoundOutput_CreatePlatform();
}

CDSOUND::~CDSOUND() { Release(); }

int CDSOUND::Create(void* window, int32_t slotCount)
{
    // The output is tried before the old slots are touched, so a failure here leaves them loaded.
    if (!output || slotCount < 0 || output->Create(window) != 0) return 1;
    // This has to run while count still describes the old array.
    ReleaseAll();
    delete[] slots;
    slots = new DSOUND_SLOT[slotCount];
    // Zeroed slots have stream 0 and null pointers, which ReleaseSlot and the playback calls
    // accept as empty.
    memset(slots, 0, sizeof(DSOUND_SLOT) * (size_t)slotCount);
    count = slotCount;
    created = true;
    return 0;
}

void CDSOUND::Release()
{
    // Buffers were made by the output, so they go first. With output null afterwards, a later
    // Create on this object fails.
    ReleaseAll();
    delete[] slots;
    slots = nullptr;
    count = 0;
    delete output;  // the output ends its device (and COM) with it
    output = nullptr;
    created = false;
}

DSOUND_SLOT* CDSOUND::Slot(int32_t i)
{
    if (!slots || i < 0 || i >= count) return nullptr;
    return &slots[i];
}

void CDSOUND::ReleaseSlot(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return;
    if (s->stream == 0) {
        delete s->whole;
        s->whole = nullptr;
    } else {
        // The stream's refill thread ends before its loader goes.
        delete s->streaming;
        s->streaming = nullptr;
    }
    delete s->pcm;
    delete s->ogg;
    delete s->adpcm;
    s->pcm = nullptr;
    s->ogg = nullptr;
    s->adpcm = nullptr;
    // Any non-zero value routes calls to the streaming pointer, which is null by now, so a
    // released slot stays silent.
    s->stream = -1;
    s->kind = 0;
}

void CDSOUND::ReleaseAll()
{
    for (int32_t i = 0; i < count; ++i) ReleaseSlot(i);
}

// One body serves the three loader classes; field names the slot member that will own the loader.
// The slot is emptied before the new sound is opened, so a failed load returns -1 and leaves no
// old sound behind.
template <class LOADER>
int CDSOUND::Load(int32_t i, int32_t kind, LOADER* DSOUND_SLOT::*field, const char* words, const char* path,
                  const void* image, uint32_t offset, uint32_t size, int32_t stream)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return -1;
    ReleaseSlot(i);
    LOADER* loader = new LOADER;
    if (!loader->Open(path, image, offset, size)) {
        delete loader;
        return -1;
    }
    if (stream == 0) {
        CDSOUND_BUFFER_STATIC* b = new CDSOUND_BUFFER_STATIC;
        if (b->Create(created ? output : nullptr, loader) != 0) {
            Debug_Printf("[error] sound: create buffer (static, %s).\n", words);
            delete b;
            delete loader;
            return -1;
        }
        s->whole = b;
        delete loader;  // the buffer holds all the data
        loader = nullptr;
    } else {
        CDSOUND_BUFFER_STREAM* b = new CDSOUND_BUFFER_STREAM;
        if (b->Create(created ? output : nullptr, loader) != 0) {
            Debug_Printf("[error] sound: create buffer (stream, %s).\n", words);
            delete b;
            delete loader;
            return -1;
        }
        // The stream reads from the loader while it plays, so the slot keeps both and ReleaseSlot
        // deletes the stream first.
        s->streaming = b;
    }
    // For a whole sound this stores null, yet kind still records which loader produced the data.
    s->*field = loader;
    s->kind = kind;
    s->stream = stream;
    return 0;
}

int CDSOUND::LoadPcm(int32_t i, const char* path, const void* image, uint32_t offset, uint32_t size, int32_t stream)
{
    return Load<CSOUND_LOADER_PCM>(i, 1, &DSOUND_SLOT::pcm, "PCM", path, image, offset, size, stream);
}

int CDSOUND::LoadOgg(int32_t i, const char* path, const void* image, uint32_t offset, uint32_t size, int32_t stream)
{
    return Load<CSOUND_LOADER_OGG>(i, 2, &DSOUND_SLOT::ogg, "OGG", path, image, offset, size, stream);
}

int CDSOUND::LoadAdpcm(int32_t i, const char* path, const void* image, uint32_t offset, uint32_t size, int32_t stream)
{
    return Load<CSOUND_LOADER_ADPCM>(i, 3, &DSOUND_SLOT::adpcm, "ADPCM", path, image, offset, size, stream);
}

void CDSOUND::Play(int32_t i, int32_t loop, int32_t loopStart, int32_t loopEnd, int32_t paused)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return;
    if (s->stream == 0) {
        // The loop points are dropped here: a whole sound can only loop over its full length.
        if (s->whole) s->whole->Play(loop, paused);
    } else if (s->streaming) {
        s->streaming->Play(loop, loopStart, loopEnd, paused);
    }
}

void CDSOUND::Stop(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return;
    if (s->stream == 0) {
        if (s->whole) s->whole->Stop();
    } else if (s->streaming) {
        s->streaming->Stop();
    }
}

void CDSOUND::Pause(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return;
    if (s->stream == 0) {
        if (s->whole) s->whole->Pause();
    } else if (s->streaming) {
        s->streaming->Pause();
    }
}

void CDSOUND::Resume(int32_t i, int32_t loop)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return;
    if (s->stream == 0) {
        if (s->whole) s->whole->Resume(loop);
    } else if (s->streaming) {
        s->streaming->Resume(loop);
    }
}

int32_t CDSOUND::IsPlaying(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return 0;
    if (s->stream == 0) return s->whole ? s->whole->IsPlaying() : 0;
    return s->streaming ? s->streaming->IsPlaying() : 0;
}

void CDSOUND::SetVolume(int32_t i, int32_t volume)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return;
    int32_t db = Sound_VolumeToHundredthsDb(volume);
    if (s->stream == 0) {
        if (s->whole) s->whole->SetVolume(db);
    } else if (s->streaming) {
        s->streaming->SetVolume(db);
    }
}

float CDSOUND::GetPositionMs(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return 0.0f;
    if (s->stream == 0) return s->whole ? s->whole->GetPositionMs() : 0.0f;
    return s->streaming ? s->streaming->GetPositionMs() : 0.0f;
}

float CDSOUND::GetLengthMs(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (!s) return 0.0f;
    if (s->stream == 0) return s->whole ? s->whole->GetLengthMs() : 0.0f;
    return s->streaming ? s->streaming->GetLengthMs() : 0.0f;
}

void CDSOUND::ReloadLoopPoints(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    if (s && s->stream != 0 && s->streaming) s->streaming->ReloadLoopPoints();
}

int32_t CDSOUND::IsStream(int32_t i)
{
    DSOUND_SLOT* s = Slot(i);
    // The raw field is returned, so a released slot gives -1, not 0.
    return s ? s->stream : 0;
}
