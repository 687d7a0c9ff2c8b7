// The sound manager over the real DirectSound output, on a window of its own. Under the Wine
// session the sound goes to its PulseAudio null sink, where the end-to-end test records it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "app/system_links.h"
#include "core/env.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tools/lib/wave_writer.h"

namespace {

HWND MakeWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "snd_test_window";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "sound", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

void Pump(DWORD ms)
{
    const DWORD end = GetTickCount() + ms;
    while ((LONG)(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        Sleep(10);
    }
}

// A 440 Hz sine at half of full scale, 44100 Hz 16-bit stereo (sweep: from 200 Hz up by
// 100 Hz a second instead, so a recording shows which part of the sound it holds). With
// `coded`, the right channel holds a noise sequence instead, so that every few frames of a
// recording tell exactly which frames of the sound they are: the sample of frame i is
// (int16_t)(x >> 16) >> 2, with x = x * 1103515245 + 12345 (mod 2^32) stepped once per frame
// from x = 1.
std::vector<uint8_t> Tone(double seconds, bool sweep = false, bool coded = false)
{
    const uint32_t frames = (uint32_t)(seconds * 44100);
    std::vector<uint8_t> d(frames * 4);
    uint32_t x = 1;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double phase = sweep ? 200.0 * t + 50.0 * t * t : 440.0 * t;
        const int16_t s = (int16_t)lround(16384.0 * sin(2 * 3.14159265358979 * phase));
        x = x * 1103515245u + 12345u;
        const int16_t r = coded ? (int16_t)((int16_t)(x >> 16) >> 2) : s;
        d[i * 4] = (uint8_t)s;
        d[i * 4 + 1] = (uint8_t)(s >> 8);
        d[i * 4 + 2] = (uint8_t)r;
        d[i * 4 + 3] = (uint8_t)(r >> 8);
    }
    return Wave_MakePcm(2, 44100, 16, d);
}

std::string TempFolder()
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return dir;
}

struct Device {
    HWND wnd = MakeWindow();
    CSOUND_MANAGER manager{SOUND_ENGINE_DSOUND};
    int init;
    explicit Device(const std::string& folder)
    {
        init = manager.Init(wnd, SOUND_CHANNEL_COUNT, folder.c_str());
        for (int ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch)
            manager.BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
    }
    ~Device()
    {
        manager.Shutdown();
        DestroyWindow(wnd);
    }
};

}  // namespace

// Streams a tone longer than the ring (several refills) and lets it end by itself. The
// end-to-end test records this one; SND_TONE_SECONDS sets the tone's length.
TEST(DirectSound, StreamsAToneUntilItEnds)
{
    const char* env = getenv("SND_TONE_SECONDS");
    const double seconds = env ? atof(env) : 6.5;
    const std::string folder = TempFolder();
    ASSERT_TRUE(Wave_WriteFile(folder + "snd_tone.wav", Tone(seconds, getenv("SND_TONE_SWEEP") != nullptr,
                                                             getenv("SND_TONE_CODED") != nullptr)));
    std::vector<uint8_t> silence(44100 * 4, 0);
    ASSERT_TRUE(Wave_WriteFile(folder + "snd_silence.wav", Wave_MakePcm(2, 44100, 16, silence)));
    Device d(folder);
    if (d.init != 0) GTEST_SKIP() << "no sound output in this session";
    // The output drops what plays in the first moments after it starts: warm it up first.
    ASSERT_EQ(d.manager.Load(1, "snd_silence.wav", nullptr, 0, 0, 0, 0, 100, -1, SOUND_GROUP_SE), 0);
    d.manager.Play(1, 0, -1, -1, 0);
    Pump(1200);
    ASSERT_EQ(d.manager.Load(10, "snd_tone.wav", nullptr, 0, 0, 1, 0, 100, -1, SOUND_GROUP_SE), 0);
    EXPECT_NEAR(d.manager.GetLengthMs(10), seconds * 1000, 1.0);
    d.manager.Play(10, 0, -1, -1, 0);
    Pump(1500);
    EXPECT_EQ(d.manager.IsPlaying(10), 1);
    const float early = d.manager.GetPositionMs(10);
    Pump(1500);
    const float later = d.manager.GetPositionMs(10);
    EXPECT_GT(later, early + 800);
    // Played out: the refill thread stops the buffer after the last block.
    const DWORD limit = GetTickCount() + (DWORD)(seconds * 1000) + 3000;
    while (d.manager.IsPlaying(10) && (LONG)(limit - GetTickCount()) > 0) Pump(100);
    EXPECT_EQ(d.manager.IsPlaying(10), 0);
    EXPECT_EQ(d.manager.GetState(10), SOUND_STATE_PLAYING);  // the record still says playing
    // The output still holds the last moments of the sound: keep the device until they are
    // heard, so that a recording holds the whole of it.
    Pump(600);
    d.manager.Unload(10);
}

TEST(DirectSound, WholeSoundsPauseAndResume)
{
    const std::string folder = TempFolder();
    ASSERT_TRUE(Wave_WriteFile(folder + "snd_short.wav", Tone(1.0)));
    Device d(folder);
    if (d.init != 0) GTEST_SKIP() << "no sound output in this session";
    ASSERT_EQ(d.manager.Load(1, "snd_short.wav", nullptr, 0, 0, 0, 1, 50, -1, SOUND_GROUP_SE), 0);
    d.manager.Play(1, 1, -1, -1, 0);
    Pump(300);
    EXPECT_EQ(d.manager.IsPlaying(1), 1);
    d.manager.PauseOrResume(1, SOUND_PAUSE_SYSTEM);
    EXPECT_EQ(d.manager.IsPlaying(1), 0);
    const float at = d.manager.GetPositionMs(1);
    EXPECT_GT(at, 0.0f);
    d.manager.PauseOrResume(1, SOUND_PAUSE_SYSTEM);
    EXPECT_EQ(d.manager.GetState(1), SOUND_STATE_PLAYING);
    Pump(1200);
    EXPECT_EQ(d.manager.IsPlaying(1), 1);  // looping
    d.manager.Stop(1);
    EXPECT_EQ(d.manager.IsPlaying(1), 0);
    // Loading over a playing stream ends the stream and its thread first.
    ASSERT_EQ(d.manager.Load(0, "snd_short.wav", nullptr, 0, 0, 1, 0, 100, -1, SOUND_GROUP_MUSIC), 0);
    d.manager.Play(0, 1, -1, -1, 0);
    Pump(200);
    ASSERT_EQ(d.manager.Load(0, "snd_short.wav", nullptr, 0, 0, 1, 0, 100, -1, SOUND_GROUP_MUSIC), 0);
    EXPECT_EQ(d.manager.IsPlaying(0), 0);
}

// Streams an entry of a sound archive through the channel functions as a menu screen plays its
// music: channel 0, group music, looping. The music end-to-end test runs this one with
// SND_DAT_FOLDER (the folder holding "sound.dat", ending in a backslash), SND_DAT_ENTRY and
// SND_PLAY_SECONDS; without the folder there is nothing to play.
TEST(DirectSound, StreamsAnArchiveEntry)
{
    const char* folder = getenv("SND_DAT_FOLDER");
    if (!folder) GTEST_SKIP() << "SND_DAT_FOLDER is not set";
    const char* entryText = getenv("SND_DAT_ENTRY");
    const char* secondsText = getenv("SND_PLAY_SECONDS");
    const int32_t entry = entryText ? atoi(entryText) : 0;
    const double seconds = secondsText ? atof(secondsText) : 8.0;
    // The manager's base folder is the data folder, as in the game.
    std::vector<uint8_t> silence(44100 * 4, 0);
    ASSERT_TRUE(Wave_WriteFile(std::string(folder) + "snd_silence.wav", Wave_MakePcm(2, 44100, 16, silence)));
    Device d(folder);
    if (d.init != 0) GTEST_SKIP() << "no sound output in this session";
    ASSERT_EQ(d.manager.Load(1, "snd_silence.wav", nullptr, 0, 0, 0, 0, 100, -1, SOUND_GROUP_SE), 0);
    d.manager.Play(1, 0, -1, -1, 0);
    Pump(1200);

    snprintf(g_Env.rootPath, sizeof g_Env.rootPath, "%s", folder);
    System_LinkModules();  // the channels follow the system data's settings
    g_SystemData.settings.enabled[SOUND_GROUP_MUSIC] = 1;
    g_Sound = &d.manager;
    Sound_Load(SOUND_CH_BGM, "sound.dat", entry, 1, 100, SOUND_GROUP_MUSIC);
    ASSERT_EQ(Sound_GetState(SOUND_CH_BGM), SOUND_STATE_STOPPED);
    EXPECT_EQ(g_SoundChannels[SOUND_CH_BGM].stream, 1);
    Sound_Play(SOUND_CH_BGM, 1, -1, -1);
    EXPECT_EQ(Sound_GetState(SOUND_CH_BGM), SOUND_STATE_PLAYING);
    Pump((DWORD)(seconds * 1000));
    EXPECT_EQ(Sound_IsPlaying(SOUND_CH_BGM), 1);
    EXPECT_GT(Sound_GetTime(SOUND_CH_BGM), 0.0f);
    Sound_Release(SOUND_CH_BGM);
    g_Sound = nullptr;
}
