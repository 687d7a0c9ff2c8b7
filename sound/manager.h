// The sound channel manager: the device's slots as numbered channels whose records live in
// the game data, with volume groups, fades, loop data and release-when-ended. Main thread only.
#pragma once
#include <cstdint>
#include "core/step.h"
#include "sound/channel.h"

class CDSOUND;
class ISOUND_OUTPUT;

enum SOUND_ENGINE_KIND : int32_t {
    SOUND_ENGINE_NONE = 0,
    SOUND_ENGINE_DSOUND = 1,
};

class CSOUND_MANAGER {
public:
    explicit CSOUND_MANAGER(int32_t deviceKind);
    ~CSOUND_MANAGER();
    CSOUND_MANAGER(const CSOUND_MANAGER&) = delete;
    CSOUND_MANAGER& operator=(const CSOUND_MANAGER&) = delete;

    // Makes the device and the tables. 0 with a device; 1 when the kind is not DirectSound or
    // the device cannot be made (the manager then works on its records alone). The output is
    // the platform's when null (tests hand in a fake); the manager owns it.
    int Init(void* window, int32_t channelCount, const char* baseFolder, ISOUND_OUTPUT* output = nullptr);
    void BindChannel(int32_t ch, SOUND_CHANNEL* record, uint8_t kind);
    void ResetChannel(int32_t ch);
    // 0, or -1 when nothing was loaded (the channel is then empty).
    int Load(int32_t ch, const char* name, const void* image, uint32_t offset, uint32_t size, int32_t stream,
             int32_t format, int32_t volume, int32_t entry, int32_t group);
    void Unload(int32_t ch);
    void UnloadByType(uint8_t kindMask);
    void Play(int32_t ch, int32_t loop, int32_t loopStart, int32_t loopEnd, int32_t paused);
    void Stop(int32_t ch);
    void PauseOrResume(int32_t ch, int32_t mode);
    int32_t IsPlaying(int32_t ch);
    int32_t GetVolume(int32_t ch);
    void SetVolume(int32_t ch, int32_t volume);
    void SetGroupVolumes(int32_t music, int32_t se, int32_t voice);
    // The volume of group 0 (music), 1 (SE) or 2 (voice); 0 for any other group.
    int32_t GetGroupVolume(int32_t group) const { return group >= 0 && group < 3 ? groupVolume[group] : 0; }
    void Fade(int32_t ch, int32_t from, int32_t to, int32_t frames);
    void Update(int32_t ch, float timeStep);
    float GetPositionMs(int32_t ch);
    float GetLengthMs(int32_t ch);
    int32_t GetState(int32_t ch);
    int32_t GetGroup(int32_t ch);
    void SetAutoUnload(int32_t ch, int32_t on);
    void ReloadLoopPoints(int32_t ch);
    void Shutdown();

    int32_t GetChannelCount() const { return count; }
    bool HasDevice() const { return device != nullptr; }

private:
    SOUND_CHANNEL* Record(int32_t ch) const;
    SOUND_CHANNEL* Loaded(int32_t ch) const;

    int32_t deviceKind;
    CDSOUND* device;
    char baseFolder[260];
    int32_t groupVolume[3];  // music, SE, voice
    int32_t count;
    SOUND_CHANNEL** channels;
    CSTEP* fades;
};

extern CSOUND_MANAGER* g_Sound;
