// The real start-up over the native stand-ins: after it every link table between modules is
// full and the settings link reaches the message engine; a shutdown during a loading job that
// outlives the worker's wait frees nothing that job uses, and a later shutdown frees it all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "screens/config_data.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "core/system_os.h"
#include "core/util/thread.h"
#include "graphics/front.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "platform/button.h"
#include "platform/dat.h"
#include "platform/input.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/savefile.h"
#include "screens/links.h"
#include "savedata/systemdata.h"
#include "screens/game.h"
#include "screens/msglog.h"
#include "screens/music.h"
#include "screens/nameentry.h"
#include "screens/option.h"
#include "screens/skeleton.h"
#include "screens/title.h"
#include "script/cmd_layer.h"
#include "script/cmd_message.h"
#include "script/cmd_system_os.h"
#include "script/command.h"
#include "script/msg.h"
#include "script/script.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tests/core/core_fixture.h"

using namespace core_test;

namespace {

typedef void (*ANY_FUNC)();

// The indices of the null entries of a table made only of function pointers.
template <typename T>
std::vector<size_t> NullEntries(const T& table)
{
    static_assert(sizeof(T) % sizeof(ANY_FUNC) == 0, "a table of function pointers only");
    ANY_FUNC entries[sizeof(T) / sizeof(ANY_FUNC)];
    std::memcpy(entries, &table, sizeof(T));
    std::vector<size_t> nulls;
    for (size_t i = 0; i < sizeof(T) / sizeof(ANY_FUNC); ++i)
        if (!entries[i]) nulls.push_back(i);
    return nulls;
}

template <typename Step, size_t N>
std::vector<size_t> NullSteps(const Step (&steps)[N])
{
    std::vector<size_t> nulls;
    for (size_t i = 0; i < N; ++i)
        if (!steps[i].run) nulls.push_back(i);
    return nulls;
}

class RealStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = PrepareStart("real_start", os);
        savedSave = g_SaveLinks;
        savedMessage = g_CmdMessageLinks;
        savedDisplay = g_DeviceDisplayHooks;
        savedEffects = g_EffectRecords;
        savedSound = g_SoundSettings;
    }
    void TearDown() override
    {
        System_Shutdown();
        g_SaveLinks = savedSave;
        g_CmdMessageLinks = savedMessage;
        g_DeviceDisplayHooks = savedDisplay;
        g_EffectRecords = savedEffects;
        g_SoundSettings = savedSound;
    }
    void Start()
    {
        ASSERT_TRUE(WriteConfig(folder, BaseConfigText()));
        ASSERT_EQ(System_Boot(), 0) << g_Env.message;
        ASSERT_EQ(System_InitDevices(), 0) << g_Env.message;
    }

    const SYSTEM_OS nativeOs = g_SystemOs;  // the stand-ins, before the fake replaces them
    std::string folder;
    FakeOs os;
    SAVEDATA_LINKS savedSave;
    CMD_MESSAGE_LINKS savedMessage;
    DEVICE_DISPLAY_HOOKS savedDisplay;
    EFFECT_RECORDS savedEffects;
    const ENV_SETTINGS* savedSound;
};

TEST_F(RealStartTest, EveryLinkTableIsFullAfterTheStartUp)
{
    // Nothing left over from other tests: only the start-up may fill them.
    g_SaveLinks = SAVEDATA_LINKS{};
    g_CmdMessageLinks = CMD_MESSAGE_LINKS{};
    g_DeviceDisplayHooks = DEVICE_DISPLAY_HOOKS{};
    g_CmdButtonLinks = CMD_BUTTON_LINKS{};
    g_ScreenLinks = SCREEN_LINKS{};
    g_GraphicsLinks = GRAPHICS_LINKS{};
    g_CmdLinks = CMD_LINKS{};
    const CONFIG_BLOCK noBlocks[CONFIG_BLOCK_COUNT] = {};
    Config_SetBlocks(noBlocks);
    Start();
    std::vector<size_t> emptyBlocks;
    for (uint32_t id = 0; id < CONFIG_BLOCK_COUNT; ++id) {
        const CONFIG_BLOCK* b = Config_GetBlock(id);
        if (!b->place || b->size == 0 || !b->parse) emptyBlocks.push_back(id);
    }

    const struct {
        const char* table;
        std::vector<size_t> nulls;
    } tables[] = {
        {"g_SaveLinks", NullEntries(g_SaveLinks)},
        {"g_CmdMessageLinks", NullEntries(g_CmdMessageLinks)},
        {"g_DeviceDisplayHooks", NullEntries(g_DeviceDisplayHooks)},
        {"g_CmdButtonLinks", NullEntries(g_CmdButtonLinks)},
        {"g_CmdLinks", NullEntries(g_CmdLinks)},
        {"g_ScreenLinks", NullEntries(g_ScreenLinks)},
        {"g_GraphicsLinks", NullEntries(g_GraphicsLinks)},
        {"g_MsgLogServices", NullEntries(g_MsgLogServices)},
        {"g_MusicServices", NullEntries(g_MusicServices)},
        {"g_NameEntryServices", NullEntries(g_NameEntryServices)},
        {"g_OptionServices", NullEntries(g_OptionServices)},
        {"g_TitleServices", NullEntries(g_TitleServices)},
        {"g_SaveFileOs", NullEntries(g_SaveFileOs)},
        {"g_GameServices", NullEntries(g_GameServices)},
        {"g_ScreenServices", NullEntries(g_ScreenServices)},
        {"g_SystemOs", NullEntries(nativeOs)},
        {"g_ButtonOs", NullEntries(g_ButtonOs)},
        {"g_CmdSystemOs", NullEntries(g_CmdSystemOs)},
        {"FrameClock_System", NullEntries(*FrameClock_System())},
        {"g_InputOsFactory", NullEntries(g_InputOsFactory)},
        {"configuration blocks", emptyBlocks},
        {"g_InitSteps", NullSteps(g_InitSteps)},
        {"g_ShutdownSteps", NullSteps(g_ShutdownSteps)},
    };
    for (const auto& t : tables) {
        std::string list;
        for (size_t i : t.nulls) list += " " + std::to_string(i);
        EXPECT_TRUE(t.nulls.empty()) << t.table << ": null entries at" << list;
    }
}

TEST_F(RealStartTest, SubsystemsKeepTheirSavedStateInTheRecords)
{
    g_EffectRecords = EFFECT_RECORDS{};
    g_SoundSettings = nullptr;
    Start();

    // Each bound field is the game data's own, so a save carries it.
    GAME_DATA& d = g_GameData;
    const struct {
        const char* field;
        const void* bound;
        const void* record;
    } fields[] = {
        {"backColor", g_EffectRecords.backColor, d.backColor},
        {"screenTransformSlot", g_EffectRecords.screenTransformSlot, &d.screenTransformSlot},
        {"screenTransform", g_EffectRecords.screenTransform, d.screenTransform},
        {"trailOn", g_EffectRecords.trailOn, &d.trailOn},
        {"trailLevel", g_EffectRecords.trailLevel, &d.trailLevel},
        {"fadeReset", g_EffectRecords.fadeReset, d.fadeReset},
        {"fadeStep", g_EffectRecords.fadeStep, &d.fadeStep},
        {"filterOp", g_EffectRecords.filterOp, &d.filterOp},
        {"filterSteps", g_EffectRecords.filterSteps, d.filterSteps},
        {"particleKinds", g_EffectRecords.particleKinds, d.particleKinds},
        {"particleLayers", g_EffectRecords.particleLayers, d.particleLayers},
        {"sound settings", g_SoundSettings, &g_SystemData.settings},
    };
    static_assert(sizeof(EFFECT_RECORDS) == 11 * sizeof(void*), "every field of EFFECT_RECORDS is listed");
    for (const auto& f : fields) EXPECT_EQ(f.bound, f.record) << f.field;
    // The step handles the boot bound are on those records.
    EXPECT_EQ(g_FadeStep.GetRecord(), &d.fadeStep);
    EXPECT_EQ(g_FilterSteps[3].GetRecord(), &d.filterSteps[3]);
    EXPECT_EQ(g_ScreenSrt[SCREEN_SRT_SLOTS - 1][SCREEN_SRT_VALUES - 1].GetRecord(), &d.screenTransform[19]);
}

TEST_F(RealStartTest, SettingsLinkHandsTheMessageSpeedToTheEngine)
{
    Start();
    ASSERT_NE(g_Msg, nullptr);
    ASSERT_NE(g_SaveLinks.optionApplySettings, nullptr);
    // Speed 0 shows the text at once with a page-end delay; speed 1 reveals it glyph by glyph.
    const struct {
        uint32_t speed;
        bool instant;
        float pageEndDelay;
    } cases[] = {{0, true, 60.0f}, {1, false, 0.0f}, {0, true, 60.0f}};
    for (const auto& c : cases) {
        g_SystemData.settings.messageSpeed = c.speed;
        g_SaveLinks.optionApplySettings();
        EXPECT_EQ(g_Msg->TestFlags(MSG_INSTANT) != 0, c.instant) << c.speed;
        EXPECT_EQ(g_Msg->State().pageEndDelay, c.pageEndDelay) << c.speed;
    }
}

// --- a shutdown while a loading job does not return ---

struct HeldJob {
    std::atomic<bool> started{false}, release{false}, finished{false};
    std::atomic<int> failures{0};
};

// What a loading job may use, as the globals hold it when made.
struct JobObjects {
    CG2D* renderer = g_G2D;
    CSCRIPT* script = g_Script;
    CDAT* archive = g_Archives[3];
    CG2DL* layer = g_Layers[0];
    CSOUND_MANAGER* sound = g_Sound;
    uint8_t* memory = g_WorkMemory.GetBuffer();
};

// Takes the objects when it starts, waits to be released, then uses each of them: freed
// memory under any of them is a use after free for the address sanitizer.
uint32_t UseEverythingLater(void* arg)
{
    HeldJob* job = static_cast<HeldJob*>(arg);
    const JobObjects held;
    job->started = true;
    while (!job->release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!held.renderer || held.renderer->CreateSurface(700, 8, 8) != 0) job->failures++;
    if (!held.script || held.script->GetMainTask() < 0) job->failures++;
    if (!held.archive || held.archive->GetCount() == 0) job->failures++;
    if (!held.layer) job->failures++;
    else std::memset(held.layer->GetState(), 0, 4);
    if (held.sound) held.sound->GetGroup(10);
    if (held.memory) std::memset(held.memory, 0x5A, 64);
    else job->failures++;
    job->finished = true;
    return JOB_OK;
}

bool WaitUntil(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(RealStartTest, ShutdownDuringAJobThatOutlivesTheWaitFreesNothingItUses)
{
    Start();
    ASSERT_NE(g_Worker, nullptr);
    // The boot mode's own job ends at once here (no archives); its result is taken first.
    ASSERT_TRUE(WaitUntil([] { return g_Worker->Sync() != JOB_BUSY; }, 10));
    g_Archives[3] = new CDAT;
    ASSERT_EQ(g_Archives[3]->Open((folder + "base\\config.dat").c_str()), 0);
    const JobObjects before;
    ASSERT_TRUE(before.renderer && before.script && before.layer && before.memory);

    static HeldJob job;
    ASSERT_EQ(g_Worker->Start(UseEverythingLater, &job), 0);
    ASSERT_TRUE(WaitUntil([] { return job.started.load(); }, 10));
    System_Shutdown();

    EXPECT_EQ(System_JobLeftRunning(), 1);
    // What the job cannot touch is gone; what it can stays, its pointers still set.
    EXPECT_EQ(g_ModeManager, nullptr);
    EXPECT_EQ(g_Worker, nullptr);
    EXPECT_EQ(g_Input, nullptr);
    EXPECT_EQ(g_Msg, nullptr);
    const JobObjects kept;
    EXPECT_EQ(kept.renderer, before.renderer);
    EXPECT_EQ(kept.script, before.script);
    EXPECT_EQ(kept.archive, before.archive);
    EXPECT_EQ(kept.layer, before.layer);
    EXPECT_EQ(kept.sound, before.sound);
    EXPECT_EQ(kept.memory, before.memory);
    System_Shutdown();  // the job still runs: a second run keeps them as well
    EXPECT_EQ(g_G2D, before.renderer);

    job.release = true;
    ASSERT_TRUE(WaitUntil([] { return job.finished.load(); }, 10));
    EXPECT_EQ(job.failures.load(), 0);
    ASSERT_TRUE(WaitUntil([] { return System_JobLeftRunning() == 0; }, 10));

    // Once the job has returned, the next shutdown releases the rest.
    System_Shutdown();
    const JobObjects after;
    EXPECT_EQ(after.renderer, nullptr);
    EXPECT_EQ(after.script, nullptr);
    EXPECT_EQ(after.archive, nullptr);
    EXPECT_EQ(after.layer, nullptr);
    EXPECT_EQ(after.sound, nullptr);
    EXPECT_EQ(after.memory, nullptr);
}

}  // namespace
