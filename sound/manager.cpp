// The sound channel manager.
#include "sound/manager.h"

#include <cstring>
#include "core/util/debug.h"
#include "sound/dsound.h"
#include "sound/output.h"

// Ties numbered channels to the sound device: channel n has a record, a fade stepper and the
// device slot of the same number. Init builds the tables, BindChannel supplies the records, and
// only then can Load, Play and the rest act on a channel. The record holds the state, the loop
// settings and the unscaled volume, while the device does the sounding. Update has to be called
// for a channel regularly, since fades and automatic unloading advance only there.
CSOUND_MANAGER* g_Sound = nullptr;

CSOUND_MANAGER::CSOUND_MANAGER(int32_t kind)
    : deviceKind(kind), device(nullptr), baseFolder(), groupVolume{0, 0, 0}, count(0), channels(nullptr), fades(nullptr)
{
}

CSOUND_MANAGER::~CSOUND_MANAGER() { Shutdown(); }

// Returns 0 with a working device and 1 without one. The tables are built either way, so channels
// can be bound and their state tracked with no sound. The caller gives up output in both cases: it
// goes to the device or is deleted here.
int CSOUND_MANAGER::Init(void* window, int32_t n, const char* base, ISOUND_OUTPUT* output)
{
    Shutdown();
    if (n < 0) n = 0;
    if (deviceKind == SOUND_ENGINE_DSOUND) {
        device = new CDSOUND(output);
        if (device->Create(window, n) != 0) {
            device->Release();
            delete device;
            device = nullptr;
        }
    } else {
        delete output;
    }
    baseFolder[0] = 0;
    if (base) {
        strncpy(baseFolder, base, sizeof baseFolder - 1);
        baseFolder[sizeof baseFolder - 1] = 0;
    }
    groupVolume[0] = groupVolume[1] = groupVolume[2] = 100;
    count = n;
    channels = new SOUND_CHANNEL*[n > 0 ? n : 1]();
    fades = new CSTEP[n > 0 ? n : 1];
    return device ? 0 : 1;
}

SOUND_CHANNEL* CSOUND_MANAGER::Record(int32_t ch) const
{
    if (!channels || ch < 0 || ch >= count) return nullptr;
    return channels[ch];
}

// Stricter than Record: a bound channel with no sound in it also gives null, which makes the
// callers do nothing.
SOUND_CHANNEL* CSOUND_MANAGER::Loaded(int32_t ch) const
{
    SOUND_CHANNEL* r = Record(ch);
    return r && r->state != SOUND_STATE_EMPTY ? r : nullptr;
}

// Only the pointer is stored, so the record must outlive its use here. Apart from kind, its
// contents are left as they are.
void CSOUND_MANAGER::BindChannel(int32_t ch, SOUND_CHANNEL* record, uint8_t kind)
{
    if (!channels || ch < 0 || ch >= count || !record) return;
    channels[ch] = record;
    record->kind = kind;
    fades[ch].Attach(&record->fade);
}

// The kind comes from the binding and not from the sound, so it is carried across the wipe;
// UnloadByType and PauseOrResume still need it afterwards.
void CSOUND_MANAGER::ResetChannel(int32_t ch)
{
    SOUND_CHANNEL* r = Record(ch);
    if (!r) return;
    const uint8_t kind = r->kind;
    memset(r, 0, sizeof *r);
    r->kind = kind;
    r->loopStart = -1;
    r->loopEnd = -1;
}

// The old sound is unloaded before the new one is checked, so a refused load leaves the channel
// empty. The name must not point into the channel's own record, which is wiped before the name is
// copied.
int CSOUND_MANAGER::Load(int32_t ch, const char* name, const void* image, uint32_t offset, uint32_t size,
                         int32_t stream, int32_t format, int32_t volume, int32_t entry, int32_t group)
{
    SOUND_CHANNEL* r = Record(ch);
    if (!r) return -1;
    if (r->state != SOUND_STATE_EMPTY) Unload(ch);
    // The record keeps the name so that a loaded game finds the sound again: a name it cannot
    // hold whole is refused rather than cut.
    if (name && strlen(name) >= SOUND_NAME_BYTES) return -1;
    char path[260];
    path[0] = 0;
    if (!image) {
        const size_t nb = strlen(baseFolder), nn = name ? strlen(name) : 0;
        // Folder and name are joined with no separator added, so the folder must end with its own.
        // Together they may take 259 characters, which leaves one for the terminator.
        if (nb + nn >= sizeof path) return -1;
        memcpy(path, baseFolder, nb);
        if (name) memcpy(path + nb, name, nn);
        path[nb + nn] = 0;
    }
    if (!device) return -1;
    const char* p = image ? nullptr : path;
    int result = -1;
    int used = format;
    switch (format) {
    case 1: result = device->LoadPcm(ch, p, image, offset, size, stream); break;
    case 2: result = device->LoadOgg(ch, p, image, offset, size, stream); break;
    case 3: result = device->LoadAdpcm(ch, p, image, offset, size, stream); break;
    // Format 0 tries each loader in turn, and the record keeps the number of the one that
    // succeeded.
    case 0:
        used = 1;
        result = device->LoadPcm(ch, p, image, offset, size, stream);
        if (result != 0) {
            used = 2;
            result = device->LoadOgg(ch, p, image, offset, size, stream);
        }
        if (result != 0) {
            used = 3;
            result = device->LoadAdpcm(ch, p, image, offset, size, stream);
        }
        break;
    default: return -1;
    }
    if (result != 0) return -1;
    ResetChannel(ch);
    if (name) memcpy(r->name, name, strlen(name) + 1);
    r->entry = entry;
    r->format = (uint8_t)used;
    r->stream = (uint8_t)stream;
    r->state = SOUND_STATE_STOPPED;
    r->group = (int16_t)group;
    // Comes last because SetVolume ignores a channel whose state is still empty and picks the
    // group volume from the group set just above.
    SetVolume(ch, volume);
    return 0;
}

void CSOUND_MANAGER::Unload(int32_t ch)
{
    if (!Loaded(ch)) return;
    Debug_Printf("    sound: unload [%02d]\n", ch);
    if (device) device->ReleaseSlot(ch);
    ResetChannel(ch);
}

void CSOUND_MANAGER::UnloadByType(uint8_t mask)
{
    for (int32_t ch = 0; ch < count; ++ch) {
        SOUND_CHANNEL* r = Loaded(ch);
        if (r && (r->kind & mask)) Unload(ch);
    }
}

// Starting a sound cancels a running fade, and the volume stays at the level the fade had reached.
void CSOUND_MANAGER::Play(int32_t ch, int32_t loop, int32_t loopStart, int32_t loopEnd, int32_t paused)
{
    SOUND_CHANNEL* r = Loaded(ch);
    if (!r) return;
    SetVolume(ch, r->volume);
    if (device) device->Play(ch, loop, loopStart, loopEnd, paused);
    if (!paused) {
        Debug_Printf("    sound: play [%02d: loop = %d, vol = %d]\n", ch, loop, r->volume);
        r->state = SOUND_STATE_PLAYING;
    } else {
        Debug_Printf("    sound: pause [%02d: mode = 0]\n", ch);
        r->state = SOUND_STATE_PAUSED;
    }
    r->flags &= (uint8_t)~SOUND_FLAG_FADING;
    r->loop = loop;
    r->loopStart = loopStart;
    r->loopEnd = loopEnd;
    memset(&r->fade, 0, sizeof r->fade);
}

void CSOUND_MANAGER::Stop(int32_t ch)
{
    SOUND_CHANNEL* r = Record(ch);
    // This is a numeric range test, so it depends on the order of the state constants. The sound
    // stays loaded after a stop.
    if (!r || r->state < SOUND_STATE_PLAYING || r->state > SOUND_STATE_SUSPENDED) return;
    Debug_Printf("    sound: stop [%02d]\n", ch);
    if (device) device->Stop(ch);
    r->flags &= (uint8_t)~SOUND_FLAG_FADING;
    r->state = SOUND_STATE_STOPPED;
    memset(&r->fade, 0, sizeof r->fade);
}

// One call works both ways, depending on the state: a playing channel is paused, and a held one
// may be resumed. A pause by the script can be lifted only in script mode, while a suspended
// channel resumes in either mode.
void CSOUND_MANAGER::PauseOrResume(int32_t ch, int32_t mode)
{
    SOUND_CHANNEL* r = Record(ch);
    if (!device || !r) return;
    switch (r->state) {
    case SOUND_STATE_PLAYING:
        if (device->IsStream(ch) == 0 && !device->IsPlaying(ch) && (r->kind & SOUND_KIND_GAME)) {
            // A game channel's whole sound that has ended is released, not paused.
            device->ReleaseSlot(ch);
            r->state = SOUND_STATE_EMPTY;
        } else {
            device->Pause(ch);
            r->state = mode == SOUND_PAUSE_SCRIPT ? SOUND_STATE_PAUSED : SOUND_STATE_SUSPENDED;
            Debug_Printf("    sound: pause [%02d: mode=%d]\n", ch, mode);
        }
        break;
    case SOUND_STATE_PAUSED:
        if (mode == SOUND_PAUSE_SCRIPT) {
            device->Resume(ch, r->loop);
            r->state = SOUND_STATE_PLAYING;
        }
        // The system's resume leaves a channel that the script or a screen paused as it is.
        Debug_Printf("    sound: replay [%02d: mode=%d]\n", ch, mode);
        break;
    case SOUND_STATE_SUSPENDED:
        device->Resume(ch, r->loop);
        r->state = SOUND_STATE_PLAYING;
        Debug_Printf("    sound: replay [%02d: mode=%d]\n", ch, mode);
        break;
    default: break;
    }
}

// Asks the device, because the record can still say playing after the sound has run out.
int32_t CSOUND_MANAGER::IsPlaying(int32_t ch)
{
    if (!device || !Record(ch)) return 0;
    return device->IsPlaying(ch);
}

int32_t CSOUND_MANAGER::GetVolume(int32_t ch)
{
    SOUND_CHANNEL* r = Loaded(ch);
    return r ? r->volume : 0;
}

void CSOUND_MANAGER::SetVolume(int32_t ch, int32_t v)
{
    SOUND_CHANNEL* r = Loaded(ch);
    if (!r) return;
    const int32_t g = r->group == SOUND_GROUP_MUSIC ? groupVolume[0]
                      : r->group == SOUND_GROUP_SE  ? groupVolume[1]
                                                    : groupVolume[2];
    // With volume 80 and group volume 50 the device gets 40, but the record keeps 80.
    // SetGroupVolumes relies on this: it passes the stored volume in again without scaling it
    // twice. The 64-bit product cannot overflow.
    if (device) device->SetVolume(ch, (int32_t)((int64_t)v * g / 100));
    r->volume = v;
}

void CSOUND_MANAGER::SetGroupVolumes(int32_t music, int32_t se, int32_t voice)
{
    groupVolume[0] = music;
    groupVolume[1] = se;
    groupVolume[2] = voice;
    for (int32_t ch = 0; ch < count; ++ch) {
        SOUND_CHANNEL* r = Loaded(ch);
        if (r) SetVolume(ch, r->volume);
    }
}

void CSOUND_MANAGER::Fade(int32_t ch, int32_t from, int32_t to, int32_t frames)
{
    SOUND_CHANNEL* r = Loaded(ch);
    if (!r) return;
    if (frames <= 0) {
        SetVolume(ch, to);
        return;
    }
    Debug_Printf("    sound: fade [%02d: %d to %d]\n", ch, from, to);
    // Only sets the fade up; Update moves the volume. A rise such as 0 to 100 uses the sine-out
    // curve, a fall the sine-in one.
    fades[ch].Set(from, to, (uint32_t)frames, from < to ? STEP_SINE_OUT : STEP_SINE_IN, 0);
    r->flags |= SOUND_FLAG_FADING;
}

void CSOUND_MANAGER::Update(int32_t ch, float timeStep)
{
    SOUND_CHANNEL* r = Loaded(ch);
    if (!r) return;
    // A paused or stopped channel is silent too, so the state must be playing for silence to mean
    // that the sound has ended.
    if ((r->flags & SOUND_FLAG_AUTO_UNLOAD) && r->state == SOUND_STATE_PLAYING && (!device || !device->IsPlaying(ch))) {
        Debug_Printf("    sound: auto unload [%02d]\n", ch);
        Unload(ch);
        return;
    }
    if (r->flags & SOUND_FLAG_FADING) {
        const int32_t before = fades[ch].GetDataI();
        // The flag is cleared on the last step, but the final value is still read and applied
        // below. Volume is set only when the whole number changes.
        if (fades[ch].FrameMove(timeStep, 0) == 0) r->flags &= (uint8_t)~SOUND_FLAG_FADING;
        const int32_t now = fades[ch].GetDataI();
        if (now != before) SetVolume(ch, now);
    }
}

float CSOUND_MANAGER::GetPositionMs(int32_t ch) { return device && Loaded(ch) ? device->GetPositionMs(ch) : 0.0f; }

float CSOUND_MANAGER::GetLengthMs(int32_t ch) { return device && Loaded(ch) ? device->GetLengthMs(ch) : 0.0f; }

int32_t CSOUND_MANAGER::GetState(int32_t ch)
{
    SOUND_CHANNEL* r = Record(ch);
    return r ? (int32_t)r->state : (int32_t)SOUND_STATE_EMPTY;
}

int32_t CSOUND_MANAGER::GetGroup(int32_t ch)
{
    SOUND_CHANNEL* r = Record(ch);
    return r ? r->group : 0;
}

void CSOUND_MANAGER::SetAutoUnload(int32_t ch, int32_t on)
{
    SOUND_CHANNEL* r = Loaded(ch);
    if (!r) return;
    if (on) r->flags |= SOUND_FLAG_AUTO_UNLOAD;
    else r->flags &= (uint8_t)~SOUND_FLAG_AUTO_UNLOAD;
}

void CSOUND_MANAGER::ReloadLoopPoints(int32_t ch)
{
    if (device && Loaded(ch)) device->ReloadLoopPoints(ch);
}

// Run by both Init and the destructor, so it must cope with tables that were never built. The
// bound records are neither freed nor changed, as they belong to whoever bound them.
void CSOUND_MANAGER::Shutdown()
{
    if (device) {
        device->Release();
        delete device;
        device = nullptr;
    }
    delete[] fades;
    fades = nullptr;
    delete[] channels;
    channels = nullptr;
    count = 0;
}
