// The DirectSound 8 output: the device on the game window (exclusive level, 44100 Hz 16-bit
// stereo primary buffer) and its secondary buffers. COM is initialised on the thread that
// makes the output (the main thread) and uninitialised when it goes.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "core/util/debug.h"
#include "sound/output.h"

namespace {

// Wraps DirectSound's COM objects behind the two output interfaces and reduces their HRESULTs to 0
// or 1. An output is constructed first, which only starts COM; Create then makes the device and
// sets the mixing format, and after that CreateBuffer hands out buffers that the caller deletes.
// Each buffer wrapper holds its own COM references and fetches the notification interface when
// positions are first set. Streams depend on that last step: the events given there are what wake
// their refill threads.
class DSOUND_BUFFER : public ISOUND_BUFFER {
public:
    // Takes over the caller's reference without adding one; the destructor releases it.
    explicit DSOUND_BUFFER(IDirectSoundBuffer8* b) : buffer(b) {}
    ~DSOUND_BUFFER() override
    {
        if (notify) notify->Release();
        buffer->Release();
    }
    int Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) override
    {
        DWORD a = 0, b = 0;
        HRESULT hr = buffer->Lock(offset, bytes, p1, &a, p2, &b, 0);
        // A lost buffer has to be restored before it can be locked, and its old contents are gone.
        // The lock is retried once; if that fails too, the caller gets 1.
        if (hr == DSERR_BUFFERLOST) {
            buffer->Restore();
            hr = buffer->Lock(offset, bytes, p1, &a, p2, &b, 0);
        }
        *n1 = a;
        *n2 = b;
        return FAILED(hr) ? 1 : 0;
    }
    // DirectSound expects the pointers that Lock returned, with the number of bytes written to
    // each part.
    int Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) override
    {
        return FAILED(buffer->Unlock(p1, n1, p2, n2)) ? 1 : 0;
    }
    int Play(int looping) override { return FAILED(buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0)) ? 1 : 0; }
    int Stop() override { return FAILED(buffer->Stop()) ? 1 : 0; }
    int SetCurrentPosition(uint32_t offset) override { return FAILED(buffer->SetCurrentPosition(offset)) ? 1 : 0; }
    int GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        DWORD p = 0, w = 0;
        HRESULT hr = buffer->GetCurrentPosition(&p, &w);
        *play = p;
        *write = w;
        return FAILED(hr) ? 1 : 0;
    }
    // On failure the caller's value is left untouched, so the result has to be checked first.
    int GetPlaying(int* playing) override
    {
        DWORD status = 0;
        if (FAILED(buffer->GetStatus(&status))) return 1;
        *playing = (status & DSBSTATUS_PLAYING) ? 1 : 0;
        return 0;
    }
    // DirectSound only attenuates: 0 is full volume and -10000 is silence, and a value outside
    // that range is refused.
    int SetVolume(int32_t v) override { return FAILED(buffer->SetVolume(v)) ? 1 : 0; }
    int GetVolume(int32_t* v) override
    {
        LONG x = 0;
        HRESULT hr = buffer->GetVolume(&x);
        *v = x;
        return FAILED(hr) ? 1 : 0;
    }
    int SetNotificationPositions(const uint32_t* offsets, int count, SOUND_EVENT* event) override
    {
        // The interface is fetched once and kept for later calls; after a failure it is null
        // again, so the next call retries.
        if (!notify) {
            if (FAILED(buffer->QueryInterface(IID_IDirectSoundNotify8, reinterpret_cast<void**>(&notify)))) {
                notify = nullptr;
                Debug_Printf("[error] IDirectSoundNotifyインタフェースの取得に失敗しました。\n");
                return 1;
            }
        }
        DSBPOSITIONNOTIFY n[32];
        // The array holds 32 entries; a stream sends 16. DirectSound takes positions only while
        // the buffer is stopped, which holds in the stream's Create because nothing has been
        // played yet.
        if (count <= 0 || count > 32) return 1;
        for (int i = 0; i < count; ++i) {
            n[i].dwOffset = offsets[i];
            // The cast relies on the event pointer being the Win32 handle itself in this build.
            n[i].hEventNotify = reinterpret_cast<HANDLE>(event);
        }
        return FAILED(notify->SetNotificationPositions((DWORD)count, n)) ? 1 : 0;
    }

private:
    IDirectSoundBuffer8* buffer;
    IDirectSoundNotify8* notify = nullptr;
};

class DSOUND_OUTPUT : public ISOUND_OUTPUT {
public:
    // CoInitialize also succeeds when COM was already started on this thread, and that call must
    // be balanced too; only a failed one must not be.
    DSOUND_OUTPUT() { com = SUCCEEDED(CoInitialize(nullptr)); }
    ~DSOUND_OUTPUT() override
    {
        // The device is released while COM is still running, as its code may be unloaded
        // afterwards.
        if (ds) ds->Release();
        if (com) CoUninitialize();
    }

    int Create(void* window) override
    {
        if (ds) return 0;
        if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8,
                                    reinterpret_cast<void**>(&ds)))) {
            ds = nullptr;
            Debug_Printf("[error] CDSOUND: DirectSound オブジェクトの生成に失敗。");
            return 1;
        }
        // An object made through CoCreateInstance must be initialised before use; null selects the
        // default playback device.
        if (FAILED(ds->Initialize(nullptr))) {
            Debug_Printf("[error] CDSOUND: DirectSound オブジェクトの初期化に失敗。");
            return 1;
        }
        // This comes before the primary buffer because the normal level would not allow its format
        // to be changed.
        if (FAILED(ds->SetCooperativeLevel(static_cast<HWND>(window), DSSCL_EXCLUSIVE))) {
            Debug_Printf("[error] CDSOUND: DirectSound の協調レベルの設定に失敗。");
            return 1;
        }
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        // A primary buffer is described without size or format; the format is set separately
        // below.
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
        IDirectSoundBuffer* primary = nullptr;
        if (FAILED(ds->CreateSoundBuffer(&desc, &primary, nullptr))) {
            Debug_Printf("[error] CDSOUND: プライマリー バッファの生成に失敗。");
            return 1;
        }
        WAVEFORMATEX wf = {};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = 2;
        wf.nSamplesPerSec = 44100;
        // Two channels of 16 bits make 4 bytes a frame, and 44100 * 4 = 176400 bytes a second.
        wf.nAvgBytesPerSec = 176400;
        wf.nBlockAlign = 4;
        wf.wBitsPerSample = 16;
        HRESULT hr = primary->SetFormat(&wf);
        primary->Release();
        if (FAILED(hr)) {
            Debug_Printf("[error] CDSOUND: プライマリー バッファの設定に失敗。");
            return 1;
        }
        // Set only after each step has succeeded, so CreateBuffer refuses to work on a half-made
        // device.
        ready = true;
        return 0;
    }

    ISOUND_BUFFER* CreateBuffer(const PCM_FORMAT& f, uint32_t bytes, SOUND_BUFFER_KIND kind) override
    {
        if (!ready) return nullptr;
        WAVEFORMATEX wf = {};
        wf.wFormatTag = f.formatTag;
        wf.nChannels = f.channels;
        wf.nSamplesPerSec = f.samplesPerSec;
        wf.nAvgBytesPerSec = f.avgBytesPerSec;
        wf.nBlockAlign = f.blockAlign;
        wf.wBitsPerSample = f.bitsPerSample;
        wf.cbSize = 0;
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        // Global focus keeps the sound audible when another window is active. Position
        // notification is what lets SetNotificationPositions work, and the exact play cursor
        // matters to streams, which compare it with their write offset.
        desc.dwFlags = kind == SOUND_BUFFER_STREAM
                           ? (DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY |
                              DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2)
                           : (DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                              DSBCAPS_GETCURRENTPOSITION2);
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &wf;
        desc.guid3DAlgorithm = GUID_NULL;
        IDirectSoundBuffer* first = nullptr;
        if (ds->CreateSoundBuffer(&desc, &first, nullptr) != DS_OK || !first) return nullptr;
        IDirectSoundBuffer8* b8 = nullptr;
        HRESULT hr = first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b8));
        // The first interface is dropped whether or not the query succeeded; b8 holds a reference
        // of its own.
        first->Release();
        if (FAILED(hr) || !b8) {
            if (kind == SOUND_BUFFER_STREAM)
                Debug_Printf("[error] ストリーム用セカンダリバッファの作成に失敗しました。");
            return nullptr;
        }
        return new DSOUND_BUFFER(b8);
    }

private:
    IDirectSound8* ds = nullptr;
    bool com = false;
    bool ready = false;
};

}  // namespace

ISOUND_OUTPUT* SoundOutput_CreatePlatform() { return new DSOUND_OUTPUT; }
