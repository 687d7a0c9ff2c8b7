// The flag, variable, save, sound, timing and timer commands, each group run as a small
// assembled script on the machine, with the sound manager over the fake output.
#include "app/system_links.h"
#include "script_test_util.h"

#include <climits>
#include <cstring>
#include <filesystem>

#include "screens/config_data.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "script/cmd_system.h"
#include "script/cmd_system_os.h"
#include "script/command.h"
#include "script/msg.h"
#include "script/timer.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tests/sound/fake_output.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/wave_writer.h"

using namespace script_test;

namespace {

uint32_t g_clock = 0;
uint32_t FakeClock() { return g_clock; }

// 0.1 s of a quiet square wave, 22050 Hz 16-bit mono.
std::vector<uint8_t> ShortWave()
{
    std::vector<uint8_t> d(2205 * 2);
    for (size_t i = 0; i < d.size(); i += 2) d[i + 1] = (i / 100) % 2 ? 0x10 : 0xF0;
    return Wave_MakePcm(1, 22050, 16, d);
}

void PutI32(uint8_t* p, int32_t v) { memcpy(p, &v, 4); }

class CmdSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove_all("cmds_save", ec);
        fs::create_directories("cmds_save");
        memset(&g_Env, 0, sizeof g_Env);
        strcpy(g_Env.rootPath, ".\\");
        strcpy(g_Env.storagePath, ".\\cmds_save\\");
        memset(&g_SystemData, 0, sizeof g_SystemData);
        GameData_Clear();
        for (uint32_t& on : g_SystemData.settings.enabled) on = 1;
        for (uint32_t& v : g_SystemData.settings.volume) v = 100;
        savedGame = g_CfgGame;
        savedOption = g_CfgOption;
        savedSave = g_CfgSaveData;
        PutI32(g_CfgSaveData.bytes, 1);      // save files allowed
        PutI32(g_CfgGame.bytes + 5652, -1);  // no voice channel
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        output = new FAKE_OUTPUT;
        g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
        ASSERT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, g_Env.rootPath, output), 0);
        for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++) {
            g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
            g_Sound->ResetChannel(ch);
        }
        ASSERT_TRUE(WriteFile("tone.wav", ShortWave()));
        CDAT_WRITER w;
        w.Add(ShortWave(), DAT_STORE_RAW);
        w.Add(ShortWave(), DAT_STORE_RAW);
        ASSERT_TRUE(w.WriteTo("sound.dat"));
        g_clock = 1000;
        ASSERT_EQ(ScriptTimer_Create(g_GameData.scriptTimers, SCRIPT_TIMER_COUNT, FakeClock), 0);
    }
    void TearDown() override
    {
        ScriptTimer_Destroy();
        delete g_Msg;
        g_Msg = nullptr;
        delete g_Sound;
        g_Sound = nullptr;
        g_WorkMemory.Free();
        g_CfgGame = savedGame;
        g_CfgOption = savedOption;
        g_CfgSaveData = savedSave;
    }

    // A machine with every engine command, running source as its main task.
    std::unique_ptr<CSCRIPT> Machine(const std::string& name, const std::string& source)
    {
        auto vm = Start("cmds_" + name + ".bin", source);
        System_LinkModules();  // the start-up's wiring enters the game-mode commands
        Cmd_RegisterAll(vm.get());
        return vm;
    }
    // Runs the script to its end; false when it stopped before (a fault or a stop result).
    bool RunWhole(const std::string& name, const std::string& source, std::vector<uint32_t>* stack = nullptr,
                  uint32_t* regs = nullptr)
    {
        // The last instruction marks r14: a run that stopped early never reaches it.
        auto vm = Machine(name, source + "mov r14, 0x600D\n");
        if (RunToEnd(vm.get(), 100) < 0) return false;
        CSCRIPT_TASK* t = vm->GetTask(0);
        if (stack) stack->assign(t->stack, t->stack + t->sp);
        if (regs) memcpy(regs, t->regs, sizeof t->regs);
        return t->regs[14] == 0x600D;
    }

    bool SaveFileExists(const char* name) const { return std::filesystem::exists(std::string("cmds_save/") + name); }

    FAKE_OUTPUT* output = nullptr;
    GAME_CONFIG savedGame;
    OPTION_CONFIG savedOption;
    SAVEDATA_CONFIG savedSave;
};

TEST_F(CmdSystemTest, FlagsAndVariables)
{
    SysFlag_Set(7, 1);
    SysVar_Set(9, -4);
    GameFlag_Set(2047, 1);
    GameVar_Set(511, 123);
    std::vector<uint32_t> stack;
    ASSERT_TRUE(RunWhole("getters",
                         "push1 7\nsysFlagGet\npush1 8\nsysFlagGet\npush1 9\nsysVarGet\n"
                         "push1 2047\nflagGet\npush1 511\nvarGet\npush1 512\nvarGet\npush1 -1\nflagGet\n",
                         &stack));
    EXPECT_EQ(stack, (std::vector<uint32_t>{1, 0, static_cast<uint32_t>(-4), 1, 123, 0, 0}));
    SysFlag_Set(7, 0);

    // Ranges are inclusive; first > last sets nothing; the game commands never save.
    ASSERT_TRUE(RunWhole("setters",
                         "push4 10, 5, 1, 0\nsysFlagSet\n"
                         "push3 20, 22, 1\nflagSet\npush3 30, 31, 77\nvarSet\n"
                         "push4 40, 41, -6, 0\nsysVarSet\n"
                         "push3 100, 1, 2\nvarSet2\npush4 200, 3, 4, 5\nvarSet3\n"));
    for (int i = 5; i <= 10; i++) EXPECT_EQ(SysFlag_Get(i), 0) << i;
    EXPECT_EQ(GameFlag_Get(19) + GameFlag_Get(20) + GameFlag_Get(21) + GameFlag_Get(22) + GameFlag_Get(23), 3);
    EXPECT_EQ(GameVar_Get(30), 77);
    EXPECT_EQ(GameVar_Get(31), 77);
    EXPECT_EQ(GameVar_Get(32), 0);
    EXPECT_EQ(SysVar_Get(40), -6);
    EXPECT_EQ(SysVar_Get(41), -6);
    EXPECT_EQ(GameVar_Get(100), 1);
    EXPECT_EQ(GameVar_Get(101), 2);
    EXPECT_EQ(GameVar_Get(200) * 100 + GameVar_Get(201) * 10 + GameVar_Get(202), 345);
    EXPECT_FALSE(SaveFileExists("system.sav"));

    // One flag with save writes the system data file.
    ASSERT_TRUE(RunWhole("save_flag", "push4 5, 5, 1, 1\nsysFlagSet\n"));
    EXPECT_EQ(SysFlag_Get(5), 1);
    EXPECT_EQ(SysFlag_Get(4) + SysFlag_Get(6), 0);
    EXPECT_TRUE(SaveFileExists("system.sav"));
}

// Hostile numbers: huge ranges end at once with only the part inside the arrays written, and
// neighbouring blocks of the records stay untouched.
TEST_F(CmdSystemTest, HostileRangesStayInsideTheArrays)
{
    const GAME_DATA before = g_GameData;
    ASSERT_TRUE(RunWhole("hostile_ranges",
                         "push3 0x80000000, 0x7FFFFFFF, 9\nvarSet\n"
                         "push3 -100, 0x7FFFFFFF, 1\nflagSet\n"
                         "push4 0x80000000, 0x7FFFFFFF, 3, 0\nsysVarSet\n"
                         "push4 2000, 0x7FFFFFFF, 1, 0\nsysFlagSet\n"
                         "push4 0x7FFFFFFF, 1, 2, 3\nvarSet3\npush3 -1, 8, 8\nvarSet2\n"));
    for (int i = 0; i < GAME_VAR_COUNT; i++) ASSERT_EQ(GameVar_Get(i), i == 0 ? 8 : 9) << i;
    for (int i = 0; i < GAME_FLAG_COUNT; i++) ASSERT_EQ(GameFlag_Get(i), 1) << i;
    for (int i = 0; i < SYSTEM_VAR_COUNT; i++) ASSERT_EQ(SysVar_Get(i), 3) << i;
    for (int i = 0; i < SYSTEM_FLAG_COUNT; i++) ASSERT_EQ(SysFlag_Get(i), i >= 2000 ? 1 : 0) << i;
    EXPECT_EQ(memcmp(&before.soundChannels, &g_GameData.soundChannels, sizeof before.soundChannels), 0);
    EXPECT_EQ(memcmp(&before.msgLog, &g_GameData.msgLog, sizeof before.msgLog), 0);
}

TEST_F(CmdSystemTest, Rankings)
{
    GameVar_Set(100, 3);
    GameVar_Set(101, 7);
    GameVar_Set(102, 7);
    GameVar_Set(103, 1);
    struct Case {
        const char* cmd;
        int32_t first, last, rank;
        int32_t pushed;
    } cases[] = {
        {"varRankDesc", 100, 103, 0, 1},  // the earlier of the two 7s
        {"varRankDesc", 100, 103, 1, 2},
        {"varRankDesc", 100, 103, 3, 3},
        {"varRankAsc", 100, 103, 0, 3},
        {"varRankAsc", 100, 103, 2, 1},  // equal values keep the order of their numbers
        {"varRankAsc", 100, 100, 0, 0},
        {"varRankDesc", 100, 103, 4, -1},  // outside the table
        {"varRankDesc", 100, 103, -1, -1},
        {"varRankDesc", 103, 100, 0, -1},      // last below first: an empty table
        {"varRankDesc", 0, 0x7FFFFFFF, 0, 0},  // at most 64 variables: all 0, the first stays first
        {"varRankDesc", 0x7FFFFFF0, 0x7FFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + std::to_string(c.first) + " " + std::to_string(c.rank));
        std::vector<uint32_t> stack;
        char source[128];
        snprintf(source, sizeof source, "push3 %d, %d, %d\n%s\n", c.first, c.last, c.rank, c.cmd);
        ASSERT_TRUE(RunWhole("rank", source, &stack));
        EXPECT_EQ(stack, (std::vector<uint32_t>{static_cast<uint32_t>(c.pushed)}));
    }
}

TEST_F(CmdSystemTest, SavesAndCaptions)
{
    ASSERT_TRUE(RunWhole("saves",
                         "push2 0, \"0123456789abcdef0123456789abcdefXYZ\"\nnameSet\n"
                         "push2 1, \"\xe7\xab\xa0\"\nnameSet\npush2 2, \"ignored\"\nnameSet\n"
                         "push1 0\ngameSave\npush1 1\ngameSave\npush1 101\ngameSave\npush1 -1\ngameSave\n"
                         "push1 0\nsysSave\n"));
    EXPECT_STREQ(g_GameData.captionText1, "0123456789abcdef0123456789abcde");
    EXPECT_STREQ(g_GameData.captionText2, "\x8f\xcd");
    EXPECT_TRUE(SaveFileExists("game_000.sav"));  // the quick save
    EXPECT_TRUE(SaveFileExists("game_001.sav"));
    EXPECT_FALSE(SaveFileExists("game_002.sav"));
    EXPECT_FALSE(SaveFileExists("game_101.sav"));
    EXPECT_TRUE(SaveFileExists("system.sav"));
    EXPECT_EQ(g_Env.thumbnailRequest, 1u);
}

TEST_F(CmdSystemTest, SoundCommands)
{
    ASSERT_TRUE(RunWhole("sound",
                         "push4 2, \"tone.wav\", -1, 80\npush2 1, 0\nsndPlayStatic\n"
                         "push4 3, \"\", 1, 60\npush4 0, 1, 0, -1\nsndPlayStream\n"
                         "push2 3, 40\nsndVolume\n"));
    EXPECT_EQ(Sound_GetState(12), SOUND_STATE_PLAYING);
    EXPECT_STREQ(g_SoundChannels[12].name, "tone.wav");
    EXPECT_EQ(g_SoundChannels[12].stream, 0);
    EXPECT_EQ(g_SoundChannels[12].volume, 80);
    EXPECT_EQ(g_SoundChannels[12].group, SOUND_GROUP_SE);
    EXPECT_TRUE(g_SoundChannels[12].flags & SOUND_FLAG_AUTO_UNLOAD);
    EXPECT_EQ(Sound_GetState(13), SOUND_STATE_PLAYING);
    EXPECT_STREQ(g_SoundChannels[13].name, "sound.dat");
    EXPECT_EQ(g_SoundChannels[13].entry, 1);
    EXPECT_EQ(g_SoundChannels[13].stream, 1);
    EXPECT_EQ(g_SoundChannels[13].loop, 1);
    EXPECT_EQ(Sound_GetVolume(13), 40);

    // A fade runs over its frames; while the message engine skips it lands at once.
    ASSERT_TRUE(RunWhole("fade", "push3 3, 0, 30\nsndFade\n"));
    EXPECT_TRUE(g_SoundChannels[13].flags & SOUND_FLAG_FADING);
    EXPECT_EQ(Sound_GetVolume(13), 40);
    g_Msg = new CMSG;
    g_Msg->SetFlags(MSG_SKIP, 1);
    ASSERT_TRUE(RunWhole("fade_skip", "push3 2, 10, 30\nsndFade\n"));
    EXPECT_EQ(Sound_GetVolume(12), 10);
    EXPECT_FALSE(g_SoundChannels[12].flags & SOUND_FLAG_FADING);

    ASSERT_TRUE(RunWhole("stop_one", "push1 2\nsndStop\n"));
    EXPECT_EQ(Sound_GetState(12), SOUND_STATE_EMPTY);
    EXPECT_EQ(Sound_GetState(13), SOUND_STATE_PLAYING);
    Sound_Load(SOUND_CH_SYSTEM_VOICE, "tone.wav", -1, 0, 100, SOUND_GROUP_VOICE);
    ASSERT_TRUE(RunWhole("stop_all", "push1 -1\nsndStop\n"));
    EXPECT_EQ(Sound_GetState(13), SOUND_STATE_EMPTY);
    EXPECT_NE(Sound_GetState(SOUND_CH_SYSTEM_VOICE), SOUND_STATE_EMPTY);  // not a script channel
}

// Channels outside 0 to 15 and file names that leave the data folder change no channel.
TEST_F(CmdSystemTest, HostileSoundArguments)
{
    const char* scripts[] = {
        "push4 16, \"tone.wav\", -1, 80\npush2 1, 0\nsndPlayStatic\n",
        "push4 -11, \"tone.wav\", -1, 80\npush2 1, 0\nsndPlayStatic\n",
        "push4 0x80000000, \"tone.wav\", -1, 80\npush4 1, 0, 0, -1\nsndPlayStream\n",
        "push4 0, \"..\\\\tone.wav\", -1, 80\npush2 1, 0\nsndPlayStatic\n",
        "push4 0, \"C:\\\\tone.wav\", -1, 80\npush2 1, 0\nsndPlayStatic\n",
        "push4 0, \"\\\\tone.wav\", -1, 80\npush2 1, 0\nsndPlayStatic\n",
        "push4 0, \"a/../../tone.wav\", -1, 80\npush4 1, 0, 0, -1\nsndPlayStream\n",
        "push4 0, \"\", 99, 80\npush4 1, 0, 0, -1\nsndPlayStream\n",  // no such entry
        "push4 0, \"\", -5, 80\npush2 1, 0\nsndPlayStatic\n",
        "push1 -2\nsndStop\npush1 16\nsndStop\npush2 16, 5\nsndVolume\npush3 -1, 5, 5\nsndFade\n"
        "push1 99\nsndReloadLoop\n",
    };
    Sound_Load(SOUND_CH_BGM, "tone.wav", -1, 0, 100, SOUND_GROUP_MUSIC);
    for (const char* s : scripts) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(RunWhole("hostile_sound", s));
        for (int ch = SOUND_CH_SCRIPT; ch < SOUND_CHANNEL_COUNT; ch++)
            EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_EMPTY) << ch;
        EXPECT_EQ(Sound_GetState(SOUND_CH_BGM), SOUND_STATE_STOPPED);
    }
}

TEST_F(CmdSystemTest, VoiceAndMessageEventSound)
{
    // Without a voice channel the command does nothing.
    ASSERT_TRUE(RunWhole("no_voice", "push3 1, \"sound.dat\", 0\nvoice\n"));
    for (int ch = SOUND_CH_SCRIPT; ch < SOUND_CHANNEL_COUNT; ch++) EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_EMPTY);

    PutI32(g_CfgGame.bytes + 5652, 4);      // voices on script channel 4
    PutI32(g_CfgOption.bytes + 3940, 300);  // character i's voice flag is system flag 300 + i
    g_SystemData.settings.volume[SOUND_GROUP_CHARA + 2] = 55;
    g_Msg = new CMSG;
    ASSERT_TRUE(RunWhole("voice", "push3 2, \"sound.dat\", 1\nvoice\n"));
    EXPECT_EQ(Sound_GetState(14), SOUND_STATE_PLAYING);
    EXPECT_EQ(g_SoundChannels[14].volume, 55);
    EXPECT_EQ(g_SoundChannels[14].group, SOUND_GROUP_CHARA + 2);
    EXPECT_EQ(g_SoundChannels[14].entry, 1);
    EXPECT_EQ(SysFlag_Get(302), 1);
    EXPECT_EQ(SysFlag_Get(301) + SysFlag_Get(303), 0);
    int32_t kind, id, character;
    g_Msg->GetVoice(&kind, &id, &character);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(character, 2);

    ASSERT_TRUE(RunWhole("voice_loose", "push3 0, \"tone.wav\", -1\nvoice\n"));
    g_Msg->GetVoice(&kind, &id, &character);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(character, 0);
    // A character outside the 16 voice groups plays nothing and keeps the reference.
    Sound_Release(14);
    ASSERT_TRUE(RunWhole("voice_bad", "push3 16, \"sound.dat\", 0\nvoice\npush3 -1, \"sound.dat\", 0\nvoice\n"));
    EXPECT_EQ(Sound_GetState(14), SOUND_STATE_EMPTY);
    g_Msg->GetVoice(&kind, &id, &character);
    EXPECT_EQ(character, 0);

    MsgEvent_PlaySound(5, 0);
    EXPECT_EQ(Sound_GetState(15), SOUND_STATE_PLAYING);
    EXPECT_EQ(g_SoundChannels[15].group, SOUND_GROUP_SE);
    EXPECT_EQ(g_SoundChannels[15].volume, 100);
    EXPECT_EQ(g_SoundChannels[15].loop, 0);
    MsgEvent_PlaySound(16, 0);
    MsgEvent_PlaySound(-1, 0);
    for (int ch = SOUND_CH_SCRIPT; ch < SOUND_CHANNEL_COUNT; ch++)
        if (ch != 15) {
            EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_EMPTY) << ch;
        }
}

TEST_F(CmdSystemTest, QueriesTimingAndWorkMemory)
{
    g_SystemData.settings.displayMode = 2;
    g_SystemDataIsNew = 1;
    std::vector<uint32_t> stack;
    ASSERT_TRUE(
        RunWhole("query", "push1 0\nsysQuery\npush1 1\nsysQuery\npush1 2\nsysQuery\npush1 7\nsysQuery\n", &stack));
    EXPECT_EQ(stack, (std::vector<uint32_t>{2, 1, Config_GetEngineKind(), 0}));
    g_SystemDataIsNew = 0;

    g_FrameTimer = new CFRAME_TIMER(60.0f, 10.0f);
    g_SpeedStep.Attach(&g_GameData.speedStep);
    ASSERT_TRUE(RunWhole("timing", "push4 50, 200, 0, 0\ntimeScale\npush1 1\ntimeMode\n"));
    EXPECT_FLOAT_EQ(g_FrameTimer->GetSpeed(), Speed_GetFactor() * 2.0f);
    EXPECT_FLOAT_EQ(g_FrameTimer->GetDelta(), Speed_GetFactor() * 2.0f);  // fixed step of 1 frame
    ASSERT_TRUE(RunWhole("timing_slow", "push4 100, 50, 30, 0\ntimeScale\npush1 0\ntimeMode\n"));
    EXPECT_FLOAT_EQ(g_FrameTimer->GetSpeed(), Speed_GetFactor());  // starts at its from value
    g_Msg = new CMSG;
    g_Msg->SetFlags(MSG_SKIP, 1);
    ASSERT_TRUE(RunWhole("timing_skip", "push4 100, 50, 30, 0\ntimeScale\n"));
    EXPECT_FLOAT_EQ(g_FrameTimer->GetSpeed(), Speed_GetFactor() * 0.5f);
    delete g_Msg;
    g_Msg = nullptr;
    // A curve above 5 stops the script and leaves the speed as it was; 5 is the last curve.
    EXPECT_FALSE(RunWhole("timing_bad_curve", "push4 100, 0, 30, 6\ntimeScale\n"));
    EXPECT_FLOAT_EQ(g_FrameTimer->GetSpeed(), Speed_GetFactor() * 0.5f);
    ASSERT_TRUE(RunWhole("timing_last_curve", "push4 100, 100, 0, 5\ntimeScale\n"));
    EXPECT_FLOAT_EQ(g_FrameTimer->GetSpeed(), Speed_GetFactor());
    delete g_FrameTimer;
    g_FrameTimer = nullptr;

    ASSERT_TRUE(RunWhole("workmem", "push1 3\nworkMemory\n"));
    EXPECT_EQ(g_WorkMemory.GetSizeBytes(), 3u * 1048576u);
}

TEST_F(CmdSystemTest, TimerSetGetAndWait)
{
    // timerWait 1000 on a timer set 400 ms ago steps back over its push and yields; once the
    // time has passed it yields once more and the script goes on.
    auto vm = Machine("timer_wait",
                      "push2 3, 0\ntimerSet\n"
                      "again:\npush3 3, 1000, 17\ntimerWait\n"
                      "push1 3\ntimerGet\npop r1\nmov r2, 1\n");
    CSCRIPT_TASK* t = vm->GetTask(0);
    g_clock += 0;
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    const int32_t waitPc = t->pc;
    EXPECT_EQ(t->sp, 0);
    g_clock += 400;
    EXPECT_EQ(vm->Run(1.0f, 0), 0);
    EXPECT_EQ(t->pc, waitPc);
    EXPECT_EQ(t->regs[2], 0u);
    g_clock += 600;
    EXPECT_EQ(vm->Run(1.0f, 0), 0);  // the wait is over: the command still yields once
    EXPECT_NE(t->pc, waitPc);
    EXPECT_EQ(t->regs[2], 0u);
    g_clock += 5;
    EXPECT_EQ(vm->Run(1.0f, 0), 1);  // runs to the end
    EXPECT_EQ(t->regs[1], 1005u);
    EXPECT_EQ(t->regs[2], 1u);

    // A set during a pause runs the set again.
    ScriptTimer_SetStateAll(TIMER_PAUSE);
    ScriptTimer_SetStateAll(TIMER_STOP);
    ASSERT_TRUE(RunWhole("timer_set_paused", "push2 0, 5\ntimerSet\n"));
    EXPECT_EQ(g_ScriptTimers->IsRunning(), 1u);
    EXPECT_EQ(g_ScriptTimers->IsPaused(), 0u);
}

// Timer numbers and steps back that would leave the code stop the script; other numbers are
// ignored or read 0.
TEST_F(CmdSystemTest, HostileTimerArguments)
{
    struct Case {
        const char* source;
        bool completes;
    } cases[] = {
        {"push2 16, 5\ntimerSet\npush2 -1, 5\ntimerSet\npush1 16\ntimerGet\npush1 0x80000000\ntimerGet\n", true},
        {"push3 16, 1000, 17\ntimerWait\n", false},
        {"push3 -1, 1000, 17\ntimerWait\n", false},
        {"push3 0, 0xFFFFFFFF, 0x7FFFFFFF\ntimerWait\n", false},  // back beyond the code's start
        {"push3 0, 0xFFFFFFFF, -17\ntimerWait\n", false},         // forward
        {"push3 0, 0xFFFFFFFF, 0\ntimerWait\n", false},
        {"push2 0, 1\ntimerWait\n", false},  // too few arguments
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<uint32_t> stack;
        EXPECT_EQ(RunWhole("hostile_timer", c.source, &stack), c.completes);
        if (c.completes) {
            EXPECT_EQ(stack, (std::vector<uint32_t>{0, 0}));
        }
    }
    for (int i = 0; i < SCRIPT_TIMER_COUNT; i++) EXPECT_EQ(g_GameData.scriptTimers[i].base, 0u) << i;
}

// The exec command over a recording fake of the window and process calls.
struct ExecLog {
    std::vector<std::string> calls;
    int result = 0;
    uint32_t exitCode = 0;
};
ExecLog* g_execLog = nullptr;

TEST_F(CmdSystemTest, ExecRunsAProgramFromTheDataFolder)
{
    const CMD_SYSTEM_OS saved = g_CmdSystemOs;
    ExecLog log;
    g_execLog = &log;
    g_CmdSystemOs.hideWindow = [] { g_execLog->calls.push_back("hide"); };
    g_CmdSystemOs.showWindow = [] { g_execLog->calls.push_back("show"); };
    g_CmdSystemOs.runAndWait = [](const char* program, const char* arguments, uint32_t* exitCode) {
        g_execLog->calls.push_back(std::string("run ") + program + " | " + arguments);
        *exitCode = g_execLog->exitCode;
        return g_execLog->result;
    };
    log.exitCode = 42;
    std::vector<uint32_t> stack;
    EXPECT_TRUE(RunWhole("exec", "push2 \"tool\\\\setup.exe\", \"/q \\\"a b\\\"\"\nexec\n", &stack));
    EXPECT_EQ(stack, (std::vector<uint32_t>{42}));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hide", "run .\\tool\\setup.exe | /q \"a b\"", "show"}));

    // A program that cannot start stops the script after the window is back.
    log.calls.clear();
    log.result = 1;
    EXPECT_FALSE(RunWhole("exec_fail", "push2 \"setup.exe\", \"\"\nexec\n"));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hide", "run .\\setup.exe | ", "show"}));

    // Programs outside the data folder are never started.
    log.calls.clear();
    log.result = 0;
    const char* refused[] = {"", "..\\\\x.exe", "C:\\\\x.exe", "\\\\x.exe", "a\\\\..\\\\..\\\\x.exe"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RunWhole("exec_refused", std::string("push2 \"") + name + "\", \"\"\nexec\n"));
    }
    std::string longName(300, 'a');
    EXPECT_FALSE(RunWhole("exec_long", "push2 \"" + longName + "\", \"\"\nexec\n"));
    EXPECT_TRUE(log.calls.empty());
    g_CmdSystemOs = saved;
    g_execLog = nullptr;
}

TEST(CmdSystemNames, DataNames)
{
    struct Case {
        const char* name;
        int ok;
    } cases[] = {
        {"", 1},
        {"tone.wav", 1},
        {"voice\\a.ogg", 1},
        {"a..b.wav", 1},
        {"..x", 1},
        {"..", 0},
        {"..\\a", 0},
        {"a\\..\\..\\b", 0},
        {"a/../b", 0},
        {"\\abs", 0},
        {"/abs", 0},
        {"C:\\x", 0},
        {"x:y", 0},
        {"\x95\x5c..\\a", 1},  // "表" whose trail byte is a backslash: not a separator
        {"\x95\x5c\\..\\a", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Cmd_IsDataName(c.name), c.ok) << c.name;
    EXPECT_EQ(Cmd_IsDataName(nullptr), 0);
}

}  // namespace
