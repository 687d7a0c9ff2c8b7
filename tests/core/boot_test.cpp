// The boot mode over real archives in a scratch folder, and the sound channels' place in the
// activation and the frame tick, over the fake sound output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/boot_mode.h"
#include "screens/config_data.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "app/system_links.h"
#include "app/system_sound.h"
#include "core/util/thread.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/dat.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "script/script.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tests/core/core_fixture.h"
#include "tests/sound/fake_output.h"
#include "tools/lib/bmp_palette_writer.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/wave_writer.h"

using namespace core_test;

namespace {

// 0.1 s of a quiet square wave, 22050 Hz 16-bit mono.
std::vector<uint8_t> ShortWave()
{
    std::vector<uint8_t> d(2205 * 2);
    for (size_t i = 0; i < d.size(); i += 2) d[i + 1] = (i / 100) % 2 ? 0x10 : 0xF0;
    return Wave_MakePcm(1, 22050, 16, d);
}

void WriteArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& entries)
{
    CDAT_WRITER w;
    for (const auto& e : entries) w.Add(e, DAT_STORE_RAW);
    ASSERT_TRUE(w.WriteTo(HostPath(path)));
}

// A scratch game folder, a sound manager over the fake output with its 26 channels bound to the
// game data, every sound switch on at volume 100.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        memset(&g_Env, 0, sizeof g_Env);
        snprintf(g_Env.rootPath, sizeof g_Env.rootPath, "%sbase\\", folder.c_str());
        savedConfig = g_CfgSystem;
        System_LinkModules();  // the channels follow the system data's settings
        for (uint32_t& on : g_SystemData.settings.enabled) on = 1;
        for (uint32_t& v : g_SystemData.settings.volume) v = 100;
        g_SystemData.settings.runInBackground = 0;
        output = new FAKE_OUTPUT;
        g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
        ASSERT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, g_Env.rootPath, output), 0);
        for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++) {
            g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
            g_Sound->ResetChannel(ch);
        }
        WriteFile(g_Env.rootPath + std::string("tone.wav"), ShortWave());
    }
    void TearDown() override
    {
        System_ReleaseSound();
        g_CfgSystem = savedConfig;
    }

    // Loads the loose tone into a channel and returns its buffer in the fake.
    FAKE_BUFFER* LoadTone(int32_t ch, int32_t group)
    {
        Sound_Load(ch, "tone.wav", -1, 0, 100, group);
        EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_STOPPED) << "channel " << ch;
        return output->Last();
    }

    std::string folder;
    FakeOs os;
    FAKE_OUTPUT* output = nullptr;  // owned by the manager
    SYSTEM_CONFIG savedConfig;
};

// --- the boot mode ---

class BootModeTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        g_Env.running = 1;
        g_CfgSystem.flags = 0;
        for (int32_t& s : g_CfgSystem.systemSound) s = -1;
        for (int32_t& f : g_CfgSystem.systemFontSource) f = -1;  // GDI fonts
        ASSERT_EQ(g_WorkMemory.Alloc(1), 0);
        g_Worker = new CTHREAD;
        ASSERT_EQ(g_Worker->Create(0), 0);
        g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
        System_RegisterModes(g_ModeManager);
    }
    void TearDown() override
    {
        System_Shutdown();
        g_ArchiveNames[ARCHIVE_FONT] = "font.dat";
        SoundFixture::TearDown();
    }

    std::string Base(const char* name) const { return folder + "base\\" + name; }

    void WriteAll()
    {
        WriteArchive(Base("font.dat"), {{1, 2, 3}});
        WriteArchive(Base("graphic.dat"), {{4, 5, 6}, {7}});
        WriteArchive(Base("sound.dat"), {ShortWave(), ShortWave(), {9, 9, 9, 9}});
        WriteArchive(Base("script.dat"), {{10, 11}, {12}, {13, 14, 15}});
    }

    // Runs frames until the boot hands over or quits; false when neither happens in time.
    bool RunBoot()
    {
        g_ModeManager->ChangeNow(MODE_BOOT);
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            if (g_ModeManager->FrameMove() != 0) return true;
            if (g_ModeManager->GetMode() != MODE_BOOT) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(BootModeTest, LoadsEverythingAndHandsOverToTheGame)
{
    WriteAll();
    g_CfgSystem.systemSound[0] = 0;  // decide
    g_CfgSystem.systemSound[2] = 1;  // select
    g_CfgSystem.systemSound[4] = 2;  // start: not a sound, its channel stays empty
    // A game sound from before the boot is released when the boot ends; system sounds are not.
    LoadTone(12, SOUND_GROUP_SE);

    ASSERT_TRUE(RunBoot());
    EXPECT_EQ(g_ModeManager->IsQuitRequested(), 0u);
    EXPECT_EQ(g_ModeManager->GetMode(), MODE_GAME);
    EXPECT_EQ(g_ModeManager->GetPrevMode(), MODE_BOOT);

    // Without CFG_USE_FONT_DAT no font archive is opened, and later look-ups find none.
    EXPECT_EQ(g_ArchiveNames[ARCHIVE_FONT], nullptr);
    EXPECT_EQ(g_Archives[ARCHIVE_FONT], nullptr);
    EXPECT_EQ(Dat_FindOpen(Base("font.dat").c_str()), nullptr);
    ASSERT_NE(g_Archives[ARCHIVE_GRAPHIC], nullptr);
    EXPECT_EQ(g_Archives[ARCHIVE_GRAPHIC]->GetCachedEnd(), 0u);  // the pictures' cache is freed
    ASSERT_NE(g_Archives[ARCHIVE_SOUND], nullptr);
    EXPECT_EQ(Dat_FindOpen(Base("sound.dat").c_str()), g_Archives[ARCHIVE_SOUND]);
    for (int slot : {2, 4, 5, 6, 7}) EXPECT_EQ(g_Archives[slot], nullptr) << slot;

    ASSERT_NE(g_ScriptArchive, nullptr);
    for (uint32_t i = 0; i < 3; i++) EXPECT_TRUE(g_ScriptArchive->IsCached(i)) << i;
    EXPECT_EQ(g_ScriptArchive->GetCachedEntry(2)[2], 15);

    const struct {
        int32_t ch;
        int16_t state;
        int32_t entry;
    } kChannels[] = {
        {1, SOUND_STATE_STOPPED, 0}, {2, SOUND_STATE_EMPTY, 0}, {3, SOUND_STATE_STOPPED, 1},
        {4, SOUND_STATE_EMPTY, 0},   {5, SOUND_STATE_EMPTY, 0}, {12, SOUND_STATE_EMPTY, 0},
    };
    for (const auto& c : kChannels) {
        const SOUND_CHANNEL& r = g_SoundChannels[c.ch];
        EXPECT_EQ(r.state, c.state) << "channel " << c.ch;
        if (c.state == SOUND_STATE_EMPTY) continue;
        EXPECT_STREQ(r.name, "sound.dat");
        EXPECT_EQ(r.entry, c.entry);
        EXPECT_EQ(r.stream, 0);
        EXPECT_EQ(r.volume, 100);
        EXPECT_EQ(r.group, SOUND_GROUP_SE);
    }
}

TEST_F(BootModeTest, MissingOrBrokenArchives)
{
    const struct {
        const char* name;
        const char* remove;  // file taken away after WriteAll
        uint32_t flags;
        bool scriptWithoutEntries;
        bool noSystemSounds;  // all five ids -1
        bool atlasFont;       // system font 0 from font.dat entry 0, which is no atlas
        bool handsOver;
        bool fontOpen, graphicOpen, soundOpen;
    } kCases[] = {
        {"font archive asked for", nullptr, CFG_USE_FONT_DAT, false, false, false, true, true, true, true},
        {"system font that does not load", nullptr, CFG_USE_FONT_DAT, false, false, true, false, true, true, true},
        {"no system sounds", nullptr, 0, false, true, false, true, false, true, true},
        {"no graphic archive", "graphic.dat", 0, false, false, false, true, false, false, true},
        {"no sound archive", "sound.dat", 0, false, false, false, true, false, true, false},
        {"no script archive", "script.dat", 0, false, false, false, false, false, true, true},
        {"empty script archive", nullptr, 0, true, false, false, false, false, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteAll();
        if (c.remove) std::remove(HostPath(Base(c.remove)).c_str());
        if (c.scriptWithoutEntries) WriteArchive(Base("script.dat"), {});
        g_CfgSystem.flags = c.flags;
        if (c.atlasFont) g_CfgSystem.systemFontSource[0] = 0;
        if (!c.noSystemSounds) g_CfgSystem.systemSound[0] = 0;

        ASSERT_TRUE(RunBoot());
        EXPECT_EQ(g_Archives[ARCHIVE_FONT] != nullptr, c.fontOpen);
        EXPECT_EQ(g_Archives[ARCHIVE_GRAPHIC] != nullptr, c.graphicOpen);
        EXPECT_EQ(g_Archives[ARCHIVE_SOUND] != nullptr, c.soundOpen);
        if (c.handsOver) {
            EXPECT_EQ(g_ModeManager->IsQuitRequested(), 0u);
            EXPECT_EQ(g_ModeManager->GetMode(), MODE_GAME);
            EXPECT_NE(g_ScriptArchive, nullptr);
            // The decide sound needs its id and the sound archive.
            const bool decide = c.soundOpen && !c.noSystemSounds;
            EXPECT_EQ(g_SoundChannels[1].state, decide ? SOUND_STATE_STOPPED : SOUND_STATE_EMPTY);
            for (int32_t ch = 2; ch <= 5; ch++) EXPECT_EQ(g_SoundChannels[ch].state, SOUND_STATE_EMPTY);
        } else {
            // A failed job quits with code 1 (never confirmed) and loads no system sound.
            EXPECT_EQ(g_ModeManager->IsQuitRequested(), 1u);
            EXPECT_EQ(g_ModeManager->GetQuitCode(), 1u);
            EXPECT_EQ(g_ModeManager->GetMode(), MODE_BOOT);
            EXPECT_EQ(g_ScriptArchive, nullptr);
            EXPECT_EQ(g_SoundChannels[1].state, SOUND_STATE_EMPTY);
            EXPECT_EQ(System_ConfirmQuit(), 1);
            EXPECT_TRUE(os.boxes.empty());
        }
    }
}

TEST_F(BootModeTest, TheScriptArchiveReachesTheMachineOnTheMainThreadOnly)
{
    // The job itself (here on the test thread) only caches the archive.
    WriteAll();
    g_Script = new CSCRIPT(g_Env.rootPath);
    ASSERT_EQ(Boot_LoadJob(nullptr), static_cast<uint32_t>(JOB_OK));
    ASSERT_NE(g_ScriptArchive, nullptr);
    EXPECT_EQ(g_Script->GetArchive(), nullptr);

    // The boot's main frame that collects the job hands it over.
    TearDown();
    SetUp();
    WriteAll();
    g_Script = new CSCRIPT(g_Env.rootPath);
    ASSERT_TRUE(RunBoot());
    EXPECT_EQ(g_ModeManager->GetMode(), MODE_GAME);
    ASSERT_NE(g_ScriptArchive, nullptr);
    EXPECT_EQ(g_Script->GetArchive(), g_ScriptArchive);
}

TEST_F(BootModeTest, AJobThatCannotStartFailsTheBoot)
{
    // A worker without its thread refuses the job; the boot must not wait for it for ever.
    WriteAll();
    delete g_Worker;
    g_Worker = new CTHREAD;
    ASSERT_TRUE(RunBoot());
    EXPECT_EQ(g_ModeManager->IsQuitRequested(), 1u);
    EXPECT_EQ(g_ModeManager->GetQuitCode(), 1u);
    EXPECT_EQ(g_ModeManager->GetMode(), MODE_BOOT);
}

TEST_F(BootModeTest, SystemPicturesIntoTheirSurfacesAndABlackFrame)
{
    WriteAll();
    // 52 entries: a picture of width 2 + i, height 3 for each, but entry 5 is stored without
    // its blob header and entry 6 unpacks to something that is no picture. Entries 7 and 8 are
    // packed LZSS, the others zlib: each is unpacked by its own decoder.
    CDAT_WRITER pictures;
    for (int i = 0; i < 52; i++) {
        BMP_PALETTE_PICTURE p;
        p.width = 2 + i;
        p.height = 3;
        p.palette = {0x000000, 0xFFFFFF};
        p.indexes.assign(static_cast<size_t>(p.width * p.height), 1);
        std::vector<uint8_t> bmp = BmpPalette_Write(p);
        // Both packings the archives use: every third picture is LZSS, the others zlib.
        if (i == 5) pictures.Add(bmp, DAT_STORE_RAW);
        else if (i == 6) pictures.Add(std::vector<uint8_t>(64, 0x42), DAT_STORE_ZLIB);
        else pictures.Add(bmp, i % 3 == 0 ? DAT_STORE_LZSS : DAT_STORE_ZLIB);
    }
    ASSERT_TRUE(pictures.WriteTo(HostPath(Base("graphic.dat"))));
    g_CfgSystem.engineKind = ENGINE_G2D;
    ASSERT_EQ(G2D_Create(nullptr, 0, 64, 48, 32, nullptr, 4), 0);
    G2D_Fill(SURF_BACKBUFFER, 255, 255, 255, 255);

    ASSERT_TRUE(RunBoot());
    EXPECT_EQ(g_ModeManager->GetMode(), MODE_GAME);
    for (int i = 0; i < 52; i++) {
        int32_t w = 0, h = 0;
        const bool loaded = G2D_GetSurfaceSize(SURF_SYSTEM_IMAGE + i, &w, &h) == 0;
        const bool expected = i != 5 && i != 6 && i < 50;  // only entries 0 to 49 are system pictures
        EXPECT_EQ(loaded, expected) << "entry " << i;
        if (loaded) {
            EXPECT_EQ(w * 100 + h, (2 + i) * 100 + 3) << "entry " << i;
        }
    }
    EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_BACKBUFFER)[0], 0u);
    G2D_Destroy();
}

// --- activation ---

class ActivationTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);  // no mode functions: only the current id counts
        g_Env.running = 1;
        g_Env.windowActive = 1;
        g_Env.appActive = 1;
    }
    void TearDown() override
    {
        delete g_ModeManager;
        g_ModeManager = nullptr;
        SoundFixture::TearDown();
    }
};

TEST_F(ActivationTest, ResumeFollowsTheModeAndKeepsScriptPauses)
{
    const bool kMenu[MODE_COUNT] = {
        false,  // boot
        true,   // title
        false,  // game
        false,  // save and load
        true,   // option
        true,   // album
        true,   // music room
        true,   // replay
        false,  // theatre
        false,  // home
        false,  // message log
        false,  // dialog
        true,   // name entry
        true,   // chapter
        true,   // map
    };
    for (int32_t mode = 0; mode < MODE_COUNT; mode++) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++) Sound_Release(ch);
        g_ModeManager->ChangeNow(mode);
        FAKE_BUFFER* music = LoadTone(SOUND_CH_BGM, SOUND_GROUP_MUSIC);
        FAKE_BUFFER* se = LoadTone(SOUND_CH_SE_DECIDE, SOUND_GROUP_SE);
        FAKE_BUFFER* script = LoadTone(SOUND_CH_SCRIPT, SOUND_GROUP_SE);
        FAKE_BUFFER* paused = LoadTone(SOUND_CH_SCRIPT + 1, SOUND_GROUP_VOICE);
        for (int32_t ch : {0, 1, 10, 11}) Sound_Play(ch, 1, -1, -1);
        Sound_Pause(SOUND_CH_SCRIPT + 1, SOUND_PAUSE_SCRIPT);

        Window_OnActivate(0);
        EXPECT_EQ(g_Env.appActive, 0u);
        for (int32_t ch : {0, 1, 10}) EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_SUSPENDED) << ch;
        EXPECT_EQ(Sound_GetState(11), SOUND_STATE_PAUSED);
        for (FAKE_BUFFER* b : {music, se, script, paused}) EXPECT_FALSE(b->playing);

        Window_OnActivate(1);
        EXPECT_EQ(g_Env.appActive, 1u);
        const bool menu = kMenu[mode];
        EXPECT_EQ(Sound_GetState(0), menu ? SOUND_STATE_PLAYING : SOUND_STATE_SUSPENDED);
        EXPECT_EQ(music->playing, menu);
        EXPECT_EQ(Sound_GetState(1), SOUND_STATE_SUSPENDED);  // neither music nor the script's
        EXPECT_FALSE(se->playing);
        EXPECT_EQ(Sound_GetState(10), menu ? SOUND_STATE_SUSPENDED : SOUND_STATE_PLAYING);
        EXPECT_EQ(script->playing, !menu);
        EXPECT_EQ(Sound_GetState(11), SOUND_STATE_PAUSED);  // the script paused it
        EXPECT_FALSE(paused->playing);
    }
}

TEST_F(ActivationTest, NothingPausesWhileTheDisplayModeChangesOrInTheBackground)
{
    g_ModeManager->ChangeNow(MODE_GAME);
    FAKE_BUFFER* script = LoadTone(SOUND_CH_SCRIPT, SOUND_GROUP_SE);
    Sound_Play(SOUND_CH_SCRIPT, 1, -1, -1);

    g_Env.displayChanging = 1;
    Window_OnActivate(0);
    EXPECT_EQ(g_Env.appActive, 0u);
    EXPECT_EQ(Sound_GetState(SOUND_CH_SCRIPT), SOUND_STATE_PLAYING);
    EXPECT_TRUE(script->playing);
    Window_OnActivate(1);
    g_Env.displayChanging = 0;

    g_SystemData.settings.runInBackground = 1;
    Window_OnActivate(0);
    EXPECT_EQ(g_Env.appActive, 1u);
    EXPECT_EQ(Sound_GetState(SOUND_CH_SCRIPT), SOUND_STATE_PLAYING);
    g_SystemData.settings.runInBackground = 0;
}

// --- the frame tick ---

class FrameSoundTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        g_FrameTimer = new CFRAME_TIMER(60.0f, 15.0f);
        g_FrameTimer->SetFixedStep(1);  // one frame per tick, times the speed
    }
    void TearDown() override
    {
        delete g_FrameTimer;
        g_FrameTimer = nullptr;
        SoundFixture::TearDown();
    }
};

TEST_F(FrameSoundTest, FadesAdvanceByTheFramesTimeStep)
{
    const struct {
        float speed;
        int32_t frames;
        int ticksToEnd;
    } kCases[] = {
        {1.0f, 15, 15}, {2.0f, 10, 5},  // the time step carries the game speed
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        g_FrameTimer->SetSpeed(c.speed);
        FAKE_BUFFER* b = LoadTone(SOUND_CH_SCRIPT, SOUND_GROUP_SE);
        Sound_Play(SOUND_CH_SCRIPT, 1, -1, -1);
        Sound_Fade(SOUND_CH_SCRIPT, 100, 0, c.frames);
        int32_t last = Sound_GetVolume(SOUND_CH_SCRIPT);
        EXPECT_EQ(last, 100);
        for (int t = 1; t <= c.ticksToEnd; t++) {
            System_Frame();
            int32_t v = Sound_GetVolume(SOUND_CH_SCRIPT);
            EXPECT_LT(v, last) << "tick " << t;
            last = v;
        }
        EXPECT_EQ(last, 0);
        EXPECT_EQ(b->volume, -10000);
        EXPECT_NE(g_SoundChannels[SOUND_CH_SCRIPT].flags & SOUND_FLAG_FADING, 0);
        System_Frame();  // the update after the end clears the flag
        EXPECT_EQ(g_SoundChannels[SOUND_CH_SCRIPT].flags & SOUND_FLAG_FADING, 0);
        EXPECT_EQ(Sound_GetState(SOUND_CH_SCRIPT), SOUND_STATE_PLAYING);
        Sound_Release(SOUND_CH_SCRIPT);
    }
}

TEST_F(FrameSoundTest, EndedSoundsSetToFreeThemselvesAreReleased)
{
    FAKE_BUFFER* freed = LoadTone(SOUND_CH_SCRIPT, SOUND_GROUP_SE);
    FAKE_BUFFER* kept = LoadTone(SOUND_CH_SCRIPT + 1, SOUND_GROUP_SE);
    Sound_Play(SOUND_CH_SCRIPT, 0, -1, -1);
    Sound_Play(SOUND_CH_SCRIPT + 1, 0, -1, -1);
    g_Sound->SetAutoUnload(SOUND_CH_SCRIPT, 1);

    System_Frame();  // still playing: nothing happens
    EXPECT_EQ(Sound_GetState(SOUND_CH_SCRIPT), SOUND_STATE_PLAYING);
    ASSERT_EQ(output->live.size(), 2u);

    freed->Advance(static_cast<uint32_t>(freed->memory.size()));  // both play to their end
    kept->Advance(static_cast<uint32_t>(kept->memory.size()));
    ASSERT_FALSE(freed->playing);
    System_Frame();
    EXPECT_EQ(Sound_GetState(SOUND_CH_SCRIPT), SOUND_STATE_EMPTY);
    EXPECT_EQ(g_SoundChannels[SOUND_CH_SCRIPT].name[0], 0);
    // Without the flag an ended sound stays loaded and "playing" until something stops it.
    EXPECT_EQ(Sound_GetState(SOUND_CH_SCRIPT + 1), SOUND_STATE_PLAYING);
    ASSERT_EQ(output->live.size(), 1u);
    EXPECT_EQ(output->live[0], kept);
}

}  // namespace
