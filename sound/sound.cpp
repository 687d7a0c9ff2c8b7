// The sound channel functions.
#include "sound/sound.h"

#include <cstring>
#include "core/config.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "platform/dat.h"
#include "sound/manager.h"

// Turns a caller's channel request into calls on g_Sound, adding what the caller leaves out: where
// an entry lies in its archive, whether its group is switched on and whether the current screen
// may wake it. A sound whose switch is off is still played, but paused, so a later resume can let
// it be heard. The switches are read afresh at each play and resume, while changed group volumes
// reach the manager only through Sound_ApplyVolumes. Load a channel before playing it, since the
// group that decides the paused start is read back from the channel.
const ENV_SETTINGS* g_SoundSettings = nullptr;

namespace {

const char* const kSoundArchive = "sound.dat";

const ENV_SETTINGS& Settings()
{
    static const ENV_SETTINGS kNone = {};
    return g_SoundSettings ? *g_SoundSettings : kNone;
}

// The range test comes before the indexing, so a negative or unknown group number never reads
// outside the enabled table.
bool SwitchOn(int32_t group)
{
    const ENV_SETTINGS& s = Settings();
    // A group without a switch of its own follows the voice switch, as its volume does.
    if (group < 0 || group >= (int32_t)ENV_GROUP_COUNT) return s.enabled[SOUND_GROUP_VOICE] != 0;
    return s.enabled[group] != 0;
}

// With the voice switch off, a character group whose own switch is on still starts paused.
bool StartsPaused(int32_t group)
{
    if (group >= SOUND_GROUP_MUSIC && group <= SOUND_GROUP_VOICE) return !SwitchOn(group);
    // Character voices (and unknown groups) need the voice switch as well as their own.
    return !Settings().enabled[SOUND_GROUP_VOICE] || !SwitchOn(group);
}

// In the menu screens only music resumes; everywhere else only the script's channels.
bool ModeAllowsResume(int32_t ch, int32_t group)
{
    // Without a mode manager the mode is MODE_NONE, which is not among the listed screens, so the
    // script channel rule applies.
    const int32_t mode = g_ModeManager ? g_ModeManager->GetMode() : MODE_NONE;
    switch (mode) {
    case MODE_TITLE:
    case MODE_OPTION:
    case MODE_ALBUM:
    case MODE_MUSIC:
    case MODE_REPLAY:
    case MODE_NAMEENTRY:
    case MODE_CHAPTER:
    case MODE_MAP: return group == SOUND_GROUP_MUSIC;
    // Channels 10 to 25 pass, whatever their group.
    default: return ch >= SOUND_CH_SCRIPT && ch < SOUND_CH_SCRIPT + SOUND_CH_SCRIPT_COUNT;
    }
}

void PlaySystemSound(int32_t index)
{
    if (g_CfgSystem.systemSound[index] == -1) return;
    // Index 0 to 4 gives channels 1 to 5, so the configuration's systemSound order must match the
    // order of the channel numbers.
    const int32_t ch = SOUND_CH_SE_DECIDE + index;
    Sound_Stop(ch);
    Sound_Play(ch, 0, -1, -1);
}

}  // namespace

void Sound_Load(int32_t ch, const char* archiveName, int32_t entry, int32_t stream, int32_t volume, int32_t group)
{
    if (!g_Sound) return;
    const char* name = archiveName && archiveName[0] ? archiveName : kSoundArchive;
    // Entry -1 stands for the named file as a whole: no archive is looked up and offset and size
    // go in as 0.
    if (entry == -1) {
        g_Sound->Load(ch, name, nullptr, 0, 0, stream, 0, volume, -1, group);
        return;
    }
    char path[260];
    const char* root = Env_GetRootPath();
    const size_t nr = strlen(root), nn = strlen(name);
    // At most 259 characters pass, which leaves the last byte of path for the terminator copied
    // with the name.
    if (nr + nn >= sizeof path) return;
    memcpy(path, root, nr);
    memcpy(path + nr, name, nn + 1);
    CDAT* archive = Dat_FindOpen(path);
    CDAT* own = nullptr;
    // An archive that is already open is borrowed; own is set only for one opened here, so only
    // that one is closed below.
    if (!archive) {
        own = new CDAT;
        if (own->Open(path) != 0) {
            delete own;
            return;  // the channel keeps what it held
        }
        archive = own;
    }
    // The sign is tested before the cast; an entry outside the archive loads nothing and the
    // channel stays as it was.
    if (entry >= 0 && (uint32_t)entry < archive->GetCount()) {
        g_Sound->Load(ch, name, nullptr, archive->GetEntryOffset((uint32_t)entry),
                      archive->GetEntrySize((uint32_t)entry), stream, 0, volume, entry, group);
    }
    if (own) {
        own->Close();
        delete own;
    }
}

void Sound_Release(int32_t ch)
{
    if (g_Sound) g_Sound->Unload(ch);
}

void Sound_ReleaseKind(uint8_t kindMask)
{
    if (g_Sound) g_Sound->UnloadByType(kindMask);
}

void Sound_Play(int32_t ch, int32_t loop, int32_t loopStart, int32_t loopEnd)
{
    if (!g_Sound) return;
    g_Sound->Play(ch, loop, loopStart, loopEnd, StartsPaused(g_Sound->GetGroup(ch)) ? 1 : 0);
}

void Sound_Stop(int32_t ch)
{
    if (g_Sound) g_Sound->Stop(ch);
}

void Sound_Pause(int32_t ch, int32_t mode)
{
    // PauseOrResume serves both directions, so the state test keeps a second pause from reaching a
    // channel that is already paused.
    if (g_Sound && g_Sound->GetState(ch) == SOUND_STATE_PLAYING) g_Sound->PauseOrResume(ch, mode);
}

void Sound_PauseAll(int32_t mode)
{
    if (!g_Sound) return;
    for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch) Sound_Pause(ch, mode);
}

void Sound_PauseGame(int32_t mode)
{
    for (int32_t ch = SOUND_CH_SCRIPT; ch < SOUND_CHANNEL_COUNT; ++ch) Sound_Pause(ch, mode);
}

void Sound_Resume(int32_t ch, int32_t mode)
{
    if (!g_Sound) return;
    const int32_t state = g_Sound->GetState(ch);
    if (state != SOUND_STATE_PAUSED && state != SOUND_STATE_SUSPENDED) return;
    const int32_t group = g_Sound->GetGroup(ch);
    if (!SwitchOn(group)) return;  // a character voice needs only its own switch here
    if (!ModeAllowsResume(ch, group)) return;
    // The volume is set again while the channel is still silent, before it is woken.
    g_Sound->SetVolume(ch, g_Sound->GetVolume(ch));
    g_Sound->PauseOrResume(ch, mode);
}

void Sound_ResumeAll(int32_t mode)
{
    if (!g_Sound) return;
    for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch) Sound_Resume(ch, mode);
}

void Sound_ResumeGame(int32_t mode)
{
    for (int32_t ch = SOUND_CH_SCRIPT; ch < SOUND_CHANNEL_COUNT; ++ch) Sound_Resume(ch, mode);
}

void Sound_Fade(int32_t ch, int32_t from, int32_t to, int32_t frames)
{
    if (g_Sound) g_Sound->Fade(ch, from, to, frames);
}

void Sound_ApplyVolumes()
{
    if (!g_Sound) return;
    const ENV_SETTINGS& s = Settings();
    g_Sound->SetGroupVolumes((int32_t)s.volume[0], (int32_t)s.volume[1], (int32_t)s.volume[2]);
}

int32_t Sound_IsPlaying(int32_t ch) { return g_Sound ? g_Sound->IsPlaying(ch) : 0; }

int32_t Sound_GetVolume(int32_t ch) { return g_Sound ? g_Sound->GetVolume(ch) : 0; }

void Sound_SetVolume(int32_t ch, int32_t volume)
{
    if (g_Sound) g_Sound->SetVolume(ch, volume);
}

int32_t Sound_GetState(int32_t ch) { return g_Sound ? g_Sound->GetState(ch) : (int32_t)SOUND_STATE_EMPTY; }

float Sound_GetTime(int32_t ch) { return g_Sound ? g_Sound->GetPositionMs(ch) : 0.0f; }

float Sound_GetDuration(int32_t ch) { return g_Sound ? g_Sound->GetLengthMs(ch) : 0.0f; }

void Sound_ReloadLoopPoints(int32_t ch)
{
    if (g_Sound) g_Sound->ReloadLoopPoints(ch);
}

void Se_Decide() { PlaySystemSound(0); }
void Se_Cancel() { PlaySystemSound(1); }
void Se_Select() { PlaySystemSound(2); }
void Se_Cursor() { PlaySystemSound(3); }
void Se_Start() { PlaySystemSound(4); }

int32_t Sys_PlayVoice(int32_t entry)
{
    if (entry == -1) return 0;
    // Released first because Sound_Load can give up and leave the channel as it was; the play
    // below would then repeat the previous voice.
    Sound_Release(SOUND_CH_SYSTEM_VOICE);
    // The voice is loaded into the SE group, so the SE switch decides whether it is heard, not the
    // voice switch.
    Sound_Load(SOUND_CH_SYSTEM_VOICE, kSoundArchive, entry, 0, (int32_t)Settings().volume[SOUND_GROUP_SE],
               SOUND_GROUP_SE);
    Sound_Play(SOUND_CH_SYSTEM_VOICE, 0, -1, -1);
    return 1;
}

void Sys_StopVoice() { Sound_Release(SOUND_CH_SYSTEM_VOICE); }
