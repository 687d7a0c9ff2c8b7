// The device's slots over the fake output: whole sounds, streams, releases and volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include "fake_output.h"
#include "sound/dsound.h"
#include "sound_test_util.h"

TEST(SoundDevice, VolumeInHundredthsOfDecibel)
{
    const int32_t table[][2] = {{0, -10000}, {100, 0},    {99, -14},  {75, -415},   {50, -1000},
                                {25, -2000}, {10, -3321}, {1, -6643}, {-5, -10000}, {150, 0}};
    for (const auto& row : table) EXPECT_EQ(Sound_VolumeToHundredthsDb(row[0]), row[1]) << row[0];
}

TEST(SoundDevice, WholeSoundsHoldTheirDecodedData)
{
    REQUIRE_SOUND_FIXTURES();
    FAKE_OUTPUT* out = new FAKE_OUTPUT;
    CDSOUND dev(out);
    ASSERT_EQ(dev.Create(nullptr, 4), 0);
    ASSERT_EQ(dev.LoadPcm(0, Snd_Fixture("pcm16s.wav").c_str(), nullptr, 0, 0, 0), 0);
    FAKE_BUFFER* b = out->Last();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, SOUND_BUFFER_WHOLE);
    EXPECT_EQ(b->memory, Snd_ReadFile(Snd_Fixture("pcm16s.raw")));
    EXPECT_EQ(dev.IsStream(0), 0);

    ASSERT_EQ(dev.LoadAdpcm(1, Snd_Fixture("imam.wav").c_str(), nullptr, 0, 0, 0), 0);
    std::vector<uint8_t> ref = Snd_ReadFile(Snd_Fixture("imam.raw"));
    b = out->Last();
    EXPECT_EQ(b->format.formatTag, 1);
    EXPECT_EQ(b->format.bitsPerSample, 16);
    ASSERT_GE(b->memory.size(), ref.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), b->memory.begin()));

    // Play restarts at 0; Stop keeps the position and Resume goes on from it, looping.
    dev.Play(0, 1, -1, -1, 0);
    b = out->live[0];
    EXPECT_TRUE(b->playing && b->looping);
    b->Advance(1000);
    dev.Stop(0);
    EXPECT_EQ(dev.IsPlaying(0), 0);
    dev.Resume(0, 1);
    EXPECT_EQ(b->playCursor, 1000u);
    EXPECT_TRUE(b->looping);
    EXPECT_NEAR(dev.GetPositionMs(0), 1000.0f / 88200 * 1000, 0.01f);
    EXPECT_NEAR(dev.GetLengthMs(0), 500.0f, 0.1f);
    dev.Play(0, 0, -1, -1, 1);  // paused: at 0, not playing
    EXPECT_EQ(b->playCursor, 0u);
    EXPECT_FALSE(b->playing);

    dev.SetVolume(0, 50);
    EXPECT_EQ(b->volume, -1000);
    dev.ReloadLoopPoints(0);  // nothing for a whole sound
}

TEST(SoundDevice, LoadsReplaceAndFailuresRelease)
{
    REQUIRE_SOUND_FIXTURES();
    FAKE_OUTPUT* out = new FAKE_OUTPUT;
    CDSOUND dev(out);
    ASSERT_EQ(dev.Create(nullptr, 3), 0);
    ASSERT_EQ(dev.LoadOgg(2, Snd_Fixture("oggs.ogg").c_str(), nullptr, 0, 0, 1), 0);
    EXPECT_EQ(dev.IsStream(2), 1);
    EXPECT_EQ(out->Last()->memory.size(), 16u * 55128);
    dev.Play(2, 1, -1, -1, 0);
    EXPECT_EQ(dev.IsPlaying(2), 1);
    EXPECT_NEAR(dev.GetLengthMs(2), 1500.0f, 1.0f);

    // A new load into a playing stream's slot frees the stream (and its thread) first.
    ASSERT_EQ(dev.LoadPcm(2, Snd_Fixture("pcm8m.wav").c_str(), nullptr, 0, 0, 0), 0);
    EXPECT_EQ(out->live.size(), 1u);
    EXPECT_EQ(out->Last()->kind, SOUND_BUFFER_WHOLE);

    // A failed load leaves the slot released.
    EXPECT_EQ(dev.LoadOgg(2, Snd_Fixture("pcm8m.wav").c_str(), nullptr, 0, 0, 1), -1);
    EXPECT_EQ(dev.IsStream(2), -1);
    EXPECT_TRUE(out->live.empty());
    EXPECT_EQ(dev.IsPlaying(2), 0);
    dev.SetVolume(2, 10);
    dev.Play(2, 0, -1, -1, 0);
    EXPECT_EQ(dev.GetLengthMs(2), 0.0f);

    // A buffer that cannot be made fails the load; slots outside the table do nothing.
    out->failBuffers = true;
    EXPECT_EQ(dev.LoadPcm(1, Snd_Fixture("pcm8m.wav").c_str(), nullptr, 0, 0, 0), -1);
    EXPECT_EQ(dev.LoadPcm(3, Snd_Fixture("pcm8m.wav").c_str(), nullptr, 0, 0, 0), -1);
    EXPECT_EQ(dev.IsPlaying(-1), 0);
    dev.Release();
    EXPECT_EQ(dev.GetSlotCount(), 0);
}

TEST(SoundDevice, CreateFailure)
{
    REQUIRE_SOUND_FIXTURES();
    FAKE_OUTPUT* out = new FAKE_OUTPUT;
    out->createResult = 1;
    CDSOUND dev(out);
    EXPECT_EQ(dev.Create(nullptr, 26), 1);
    EXPECT_EQ(dev.LoadPcm(0, Snd_Fixture("pcm8m.wav").c_str(), nullptr, 0, 0, 0), -1);
#ifndef _WIN32
    CDSOUND none;  // the native build has no output of its own
    EXPECT_EQ(none.Create(nullptr, 26), 1);
#endif
}

TEST(SoundDevice, StreamedAdpcmPlaysDecodedSound)
{
    REQUIRE_SOUND_FIXTURES();
    FAKE_OUTPUT* out = new FAKE_OUTPUT;
    out->signalNotifications = false;
    CDSOUND dev(out);
    ASSERT_EQ(dev.Create(nullptr, 1), 0);
    ASSERT_EQ(dev.LoadAdpcm(0, Snd_Fixture("imam.wav").c_str(), nullptr, 0, 0, 1), 0);
    FAKE_BUFFER* b = out->Last();
    EXPECT_EQ(b->format.formatTag, 1);
    EXPECT_EQ(b->format.bitsPerSample, 16);
    EXPECT_EQ(b->memory.size(), 16u * 13782);
    dev.Play(0, 0, -1, -1, 0);
    // The ring holds what sox decodes, then silence.
    std::vector<uint8_t> ref = Snd_ReadFile(Snd_Fixture("imam.raw"));
    ASSERT_LT(ref.size(), b->memory.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), b->memory.begin()));
    EXPECT_NEAR(dev.GetLengthMs(0), 13635 / 22.05f, 1.0f);
    const size_t sound = 27 * 505 * 2;
    EXPECT_TRUE(
        std::all_of(b->memory.begin() + sound, b->memory.begin() + 15 * 13782, [](uint8_t v) { return v == 0; }));
}
