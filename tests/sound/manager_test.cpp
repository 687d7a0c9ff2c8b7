// The channel manager and the channel functions over the fake output, with the channels bound
// to the live game data as the program binds them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include "screens/config_data.h"
#include "app/system_links.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "fake_output.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "sound/dsound.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "sound_test_util.h"
#include "tools/lib/dat_writer.h"

namespace {

// sound.dat of the tests: 0 PCM WAVE, 1 Ogg Vorbis, 2 IMA ADPCM WAVE, all stored raw.
std::string MakeDataFolder()
{
    CDAT_WRITER w;
    w.Add(Snd_ReadFile(Snd_Fixture("pcm16m.wav")), DAT_STORE_RAW);
    w.Add(Snd_ReadFile(Snd_Fixture("oggm.ogg")), DAT_STORE_RAW);
    w.Add(Snd_ReadFile(Snd_Fixture("imam.wav")), DAT_STORE_RAW);
    std::string dat = Snd_TempFile("sound.dat", w.Build());
    Snd_TempFile("loose.wav", Snd_ReadFile(Snd_Fixture("pcm8m.wav")));
    return dat.substr(0, dat.size() - strlen("sound.dat"));
}

class SoundChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SOUND_FIXTURES();
        folder = MakeDataFolder();
        strcpy(g_Env.rootPath, folder.c_str());
        System_LinkModules();  // the channels follow the system data's settings
        memset(&g_GameData, 0, sizeof g_GameData);
        memset(&g_SystemData, 0, sizeof g_SystemData);
        for (int i = 0; i < 19; ++i) {
            g_SystemData.settings.enabled[i] = 1;
            g_SystemData.settings.volume[i] = 100;
        }
        for (int i = 0; i < 5; ++i) g_CfgSystem.systemSound[i] = 0;
        out = new FAKE_OUTPUT;
        g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
        ASSERT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, folder.c_str(), out), 0);
        for (int ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch)
            g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
        g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
        SetMode(MODE_GAME);
    }
    void TearDown() override
    {
        delete g_Sound;
        g_Sound = nullptr;
        delete g_ModeManager;
        g_ModeManager = nullptr;
    }
    void SetMode(int32_t mode) { g_ModeManager->ChangeNow(mode); }
    // Loads entry 0 (PCM) whole into a channel and returns its buffer.
    FAKE_BUFFER* LoadPcm(int ch, int group, int volume = 100)
    {
        Sound_Load(ch, "", 0, 0, volume, group);
        EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_STOPPED);
        return buffers[ch] = out->Last();
    }

    std::string folder;
    FAKE_OUTPUT* out = nullptr;
    std::map<int, FAKE_BUFFER*> buffers;
};

}  // namespace

TEST_F(SoundChannels, LoadFillsTheRecord)
{
    struct Row {
        int32_t entry, stream, format;
    };
    const Row rows[] = {
        {0, 0, SOUND_FORMAT_PCM}, {1, 1, SOUND_FORMAT_OGG}, {2, 0, SOUND_FORMAT_ADPCM}, {2, 1, SOUND_FORMAT_ADPCM}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        Sound_Load(12, "", r.entry, r.stream, 70, 3);
        const SOUND_CHANNEL& c = g_SoundChannels[12];
        EXPECT_STREQ(c.name, "sound.dat");
        EXPECT_EQ(c.entry, r.entry);
        EXPECT_EQ(c.format, r.format);  // format 0 tries PCM, Ogg Vorbis, IMA ADPCM in turn
        EXPECT_EQ(c.stream, r.stream);
        EXPECT_EQ(c.state, SOUND_STATE_STOPPED);
        EXPECT_EQ(c.group, 3);
        EXPECT_EQ(c.kind, SOUND_KIND_GAME);
        EXPECT_EQ(c.volume, 70);
        EXPECT_EQ(c.loopStart, -1);
        EXPECT_EQ(out->live.size(), 1u);  // the earlier sound went first
        EXPECT_EQ(out->Last()->kind, r.stream ? SOUND_BUFFER_STREAM : SOUND_BUFFER_WHOLE);
    }
    // A loose file relative to the data folder; an absent archive or entry changes nothing.
    Sound_Load(7, "loose.wav", -1, 0, 100, 0);
    EXPECT_STREQ(g_SoundChannels[7].name, "loose.wav");
    EXPECT_EQ(g_SoundChannels[7].entry, -1);
    EXPECT_EQ(out->Last()->format.bitsPerSample, 8);
    Sound_Load(7, "missing.dat", 0, 0, 100, 0);
    EXPECT_STREQ(g_SoundChannels[7].name, "loose.wav");
    Sound_Load(7, "sound.dat", 3, 0, 100, 0);
    Sound_Load(7, "sound.dat", -7, 0, 100, 0);
    EXPECT_STREQ(g_SoundChannels[7].name, "loose.wav");
    // A file that no loader takes leaves the channel empty.
    Sound_Load(8, "sound.dat.missing", -1, 0, 100, 0);
    EXPECT_EQ(Sound_GetState(8), SOUND_STATE_EMPTY);
    // A name the record cannot hold whole is refused.
    std::string longName(70, 'a');
    EXPECT_EQ(g_Sound->Load(9, longName.c_str(), nullptr, 0, 0, 0, 0, 100, -1, 0), -1);
    EXPECT_EQ(Sound_GetState(9), SOUND_STATE_EMPTY);
}

TEST_F(SoundChannels, GroupVolumesScaleTheDevice)
{
    g_SystemData.settings.volume[0] = 60;
    g_SystemData.settings.volume[1] = 50;
    g_SystemData.settings.volume[2] = 25;
    g_SystemData.settings.volume[5] = 1;  // a character's own volume is not used
    Sound_ApplyVolumes();
    struct Row {
        int ch, group, volume, device;
    };
    const Row rows[] = {
        {1, SOUND_GROUP_SE, 80, 40}, {0, SOUND_GROUP_MUSIC, 100, 60}, {10, SOUND_GROUP_VOICE, 100, 25}, {11, 5, 80, 20},
        {12, 77, 100, 25},           {13, SOUND_GROUP_SE, 99, 49}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ch);
        FAKE_BUFFER* b = LoadPcm(r.ch, r.group, r.volume);
        EXPECT_EQ(b->volume, Sound_VolumeToHundredthsDb(r.device));
        EXPECT_EQ(Sound_GetVolume(r.ch), r.volume);
    }
    // Changing the group volumes re-applies every loaded channel.
    g_SystemData.settings.volume[1] = 100;
    Sound_ApplyVolumes();
    EXPECT_EQ(buffers[1]->volume, Sound_VolumeToHundredthsDb(80));
    EXPECT_EQ(Sound_GetVolume(1), 80);
}

TEST_F(SoundChannels, FadesFollowTheFrameSteps)
{
    FAKE_BUFFER* b = LoadPcm(10, SOUND_GROUP_VOICE);
    Sound_Fade(10, 100, 40, 0);  // at once, no fade
    EXPECT_EQ(Sound_GetVolume(10), 40);
    EXPECT_EQ(g_SoundChannels[10].flags & SOUND_FLAG_FADING, 0);

    Sound_Play(10, 1, -1, -1);
    Sound_Fade(10, 100, 0, 15);
    EXPECT_EQ(Sound_GetVolume(10), 40);  // nothing before the next update
    int last = 100, updates = 0;
    while (g_SoundChannels[10].flags & SOUND_FLAG_FADING) {
        g_Sound->Update(10, 1.0f);
        ++updates;
        if (updates <= 15) {
            EXPECT_LT(Sound_GetVolume(10), last) << updates;
            last = Sound_GetVolume(10);
        }
        ASSERT_LT(updates, 100);
    }
    EXPECT_EQ(updates, 16);  // cleared on the update after the fade reached its end
    EXPECT_EQ(Sound_GetVolume(10), 0);
    EXPECT_EQ(b->volume, -10000);

    // A fade up eases out; Stop ends a fade and zeroes its step.
    Sound_Fade(10, 0, 100, 10);
    g_Sound->Update(10, 5.0f);
    EXPECT_GT(Sound_GetVolume(10), 50);
    Sound_Stop(10);
    EXPECT_EQ(Sound_GetState(10), SOUND_STATE_STOPPED);
    EXPECT_EQ(g_SoundChannels[10].flags & SOUND_FLAG_FADING, 0);
    EXPECT_EQ(g_SoundChannels[10].fade.duration, 0u);
}

TEST_F(SoundChannels, PauseAndResumeRules)
{
    // Each row: channel, group, mode, what happens, then the state expected.
    LoadPcm(0, SOUND_GROUP_MUSIC);
    LoadPcm(12, SOUND_GROUP_VOICE);
    Sound_Play(0, 1, -1, -1);
    Sound_Play(12, 1, -1, -1);

    struct Step {
        const char* what;
        int32_t mode;  // the current mode
        void (*act)();
        int16_t state0, state12;
    };
    const Step steps[] = {
        {"activation lost in the title", MODE_TITLE, [] { Sound_PauseAll(SOUND_PAUSE_SYSTEM); }, SOUND_STATE_SUSPENDED,
         SOUND_STATE_SUSPENDED},
        {"regained in the title: music only", MODE_TITLE, [] { Sound_ResumeAll(SOUND_PAUSE_SYSTEM); },
         SOUND_STATE_PLAYING, SOUND_STATE_SUSPENDED},
        {"the game: script channels only", MODE_GAME,
         [] {
             Sound_PauseAll(SOUND_PAUSE_SYSTEM);
             Sound_ResumeAll(SOUND_PAUSE_SYSTEM);
         },
         SOUND_STATE_SUSPENDED, SOUND_STATE_PLAYING},
        {"home: script channels only", MODE_HOME,
         [] {
             Sound_PauseAll(SOUND_PAUSE_SYSTEM);
             Sound_ResumeAll(SOUND_PAUSE_SYSTEM);
         },
         SOUND_STATE_SUSPENDED, SOUND_STATE_PLAYING},
        {"script pause", MODE_GAME, [] { Sound_Pause(12, SOUND_PAUSE_SCRIPT); }, SOUND_STATE_SUSPENDED,
         SOUND_STATE_PAUSED},
        {"the system's resume leaves it paused", MODE_GAME, [] { Sound_ResumeAll(SOUND_PAUSE_SYSTEM); },
         SOUND_STATE_SUSPENDED, SOUND_STATE_PAUSED},
        {"the script's resume", MODE_GAME, [] { Sound_ResumeGame(SOUND_PAUSE_SCRIPT); }, SOUND_STATE_SUSPENDED,
         SOUND_STATE_PLAYING},
        {"a suspended channel resumes in either mode", MODE_OPTION, [] { Sound_Resume(0, SOUND_PAUSE_SCRIPT); },
         SOUND_STATE_PLAYING, SOUND_STATE_PLAYING},
        {"pausing the game leaves the music", MODE_OPTION, [] { Sound_PauseGame(SOUND_PAUSE_SCRIPT); },
         SOUND_STATE_PLAYING, SOUND_STATE_PAUSED},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SetMode(s.mode);
        s.act();
        EXPECT_EQ(Sound_GetState(0), s.state0);
        EXPECT_EQ(Sound_GetState(12), s.state12);
        EXPECT_EQ(buffers[0]->playing, s.state0 == SOUND_STATE_PLAYING);
        EXPECT_EQ(buffers[12]->playing, s.state12 == SOUND_STATE_PLAYING);
    }
}

TEST_F(SoundChannels, SwitchesDecidePlayAndResume)
{
    struct Row {
        const char* what;
        int group;
        uint32_t music, voice, chara;  // switches 0, 2 and 5 (character 2)
        int32_t mode;
        int16_t afterPlay, afterResume;
    };
    const Row rows[] = {
        {"music off", SOUND_GROUP_MUSIC, 0, 1, 1, MODE_TITLE, SOUND_STATE_PAUSED, SOUND_STATE_PAUSED},
        {"music on", SOUND_GROUP_MUSIC, 1, 1, 1, MODE_TITLE, SOUND_STATE_PLAYING, SOUND_STATE_PLAYING},
        {"voice off: character paused", 5, 1, 0, 1, MODE_GAME, SOUND_STATE_PAUSED, SOUND_STATE_PLAYING},
        {"character off", 5, 1, 1, 0, MODE_GAME, SOUND_STATE_PAUSED, SOUND_STATE_PAUSED},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int ch = r.group == SOUND_GROUP_MUSIC ? 0 : 14;
        g_SystemData.settings.enabled[0] = r.music;
        g_SystemData.settings.enabled[2] = r.voice;
        g_SystemData.settings.enabled[5] = r.chara;
        SetMode(r.mode);
        FAKE_BUFFER* b = LoadPcm(ch, r.group);
        Sound_Play(ch, 0, -1, -1);
        EXPECT_EQ(Sound_GetState(ch), r.afterPlay);
        EXPECT_EQ(b->playing, r.afterPlay == SOUND_STATE_PLAYING);
        // Switching on does not start a paused sound; a resume does, as far as the switch of
        // its own group and the mode allow.
        Sound_Resume(ch, SOUND_PAUSE_SCRIPT);
        EXPECT_EQ(Sound_GetState(ch), r.afterResume);
        EXPECT_EQ(b->playing, r.afterResume == SOUND_STATE_PLAYING);
        Sound_Release(ch);
    }
    // A paused music channel does not resume in the game mode.
    g_SystemData.settings.enabled[0] = 0;
    LoadPcm(0, SOUND_GROUP_MUSIC);
    Sound_Play(0, 0, -1, -1);
    g_SystemData.settings.enabled[0] = 1;
    SetMode(MODE_GAME);
    Sound_Resume(0, SOUND_PAUSE_SCRIPT);
    EXPECT_EQ(Sound_GetState(0), SOUND_STATE_PAUSED);
}

TEST_F(SoundChannels, EndedSoundsAndUnloading)
{
    for (int ch : {1, 10, 11, 25}) LoadPcm(ch, SOUND_GROUP_SE);
    Sound_Play(10, 0, -1, -1);
    Sound_Play(1, 0, -1, -1);
    buffers[10]->Advance(0xFFFFFF);  // played to its end
    buffers[1]->Advance(0xFFFFFF);
    // Pausing a game channel whose whole sound has ended releases it; the record stays.
    Sound_Pause(10, SOUND_PAUSE_SCRIPT);
    EXPECT_EQ(Sound_GetState(10), SOUND_STATE_EMPTY);
    EXPECT_STREQ(g_SoundChannels[10].name, "sound.dat");
    // A system channel is paused as usual.
    Sound_Pause(1, SOUND_PAUSE_SCRIPT);
    EXPECT_EQ(Sound_GetState(1), SOUND_STATE_PAUSED);

    // Release when ended: only once the device no longer plays it.
    g_Sound->SetAutoUnload(11, 1);
    Sound_Play(11, 0, -1, -1);
    g_Sound->Update(11, 1.0f);
    EXPECT_EQ(Sound_GetState(11), SOUND_STATE_PLAYING);
    buffers[11]->Advance(0xFFFFFF);
    g_Sound->Update(11, 1.0f);
    EXPECT_EQ(Sound_GetState(11), SOUND_STATE_EMPTY);
    EXPECT_EQ(g_SoundChannels[11].name[0], 0);
    EXPECT_EQ(g_SoundChannels[11].kind, SOUND_KIND_GAME);

    // The game mask frees channels 10 to 25 only.
    LoadPcm(11, SOUND_GROUP_SE);
    Sound_ReleaseKind(SOUND_KIND_GAME);
    EXPECT_EQ(Sound_GetState(1), SOUND_STATE_PAUSED);
    EXPECT_EQ(Sound_GetState(11), SOUND_STATE_EMPTY);
    EXPECT_EQ(Sound_GetState(25), SOUND_STATE_EMPTY);
    EXPECT_EQ(out->live.size(), 1u);
    EXPECT_EQ(g_SoundChannels[25].loopEnd, -1);
}

TEST_F(SoundChannels, SystemSoundsAndVoices)
{
    FAKE_BUFFER* b = LoadPcm(1, SOUND_GROUP_SE);
    Se_Decide();
    EXPECT_TRUE(b->playing);
    b->Advance(500);
    Se_Decide();  // restarts from its beginning while it plays
    EXPECT_EQ(b->playCursor, 0u);
    EXPECT_TRUE(b->playing);
    g_CfgSystem.systemSound[0] = -1;
    Sound_Stop(1);
    Se_Decide();
    EXPECT_FALSE(b->playing);
    Se_Cancel();  // nothing loaded on channel 2: nothing happens

    g_SystemData.settings.volume[1] = 50;
    Sound_ApplyVolumes();
    EXPECT_EQ(Sys_PlayVoice(-1), 0);
    EXPECT_EQ(Sys_PlayVoice(2), 1);
    EXPECT_EQ(Sound_GetState(6), SOUND_STATE_PLAYING);
    EXPECT_EQ(Sound_GetVolume(6), 50);
    EXPECT_EQ(g_Sound->GetGroup(6), SOUND_GROUP_SE);
    EXPECT_EQ(out->Last()->volume, Sound_VolumeToHundredthsDb(25));
    EXPECT_GT(Sound_GetDuration(6), 500.0f);
    Sys_StopVoice();
    EXPECT_EQ(Sound_GetState(6), SOUND_STATE_EMPTY);
    EXPECT_EQ(Sound_GetDuration(6), 0.0f);
}

TEST_F(SoundChannels, BadChannelNumbersAndNoDevice)
{
    for (int ch : {-1, 26, 1000}) {
        Sound_Load(ch, "", 0, 0, 100, 0);
        Sound_Play(ch, 0, -1, -1);
        Sound_Fade(ch, 0, 100, 10);
        g_Sound->Update(ch, 1.0f);
        Sound_Resume(ch, 0);
        EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_EMPTY);
        EXPECT_EQ(Sound_IsPlaying(ch), 0);
    }
    EXPECT_TRUE(out->live.empty());

    // Without a device the records still work, but nothing loads.
    delete g_Sound;
    FAKE_OUTPUT* broken = new FAKE_OUTPUT;
    broken->createResult = 1;
    g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
    EXPECT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, folder.c_str(), broken), 1);
    EXPECT_FALSE(g_Sound->HasDevice());
    for (int ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch) g_Sound->BindChannel(ch, &g_SoundChannels[ch], SOUND_KIND_GAME);
    Sound_Load(10, "", 0, 0, 100, 0);
    EXPECT_EQ(Sound_GetState(10), SOUND_STATE_EMPTY);
    Sound_Play(10, 0, -1, -1);
    EXPECT_EQ(Sound_GetState(10), SOUND_STATE_EMPTY);
    delete g_Sound;
    g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_NONE);
    EXPECT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, folder.c_str(), new FAKE_OUTPUT), 1);
}
