// The movie, mode-call, dialog and system-menu commands, over a movie front that opens
// without a player, a recording message box and a mode manager with recording modes.
#include "app/system_links.h"
#include "script_test_util.h"

#include <cstring>
#include <string>
#include <vector>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "core/system_os.h"
#include "platform/movie.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "screens/dialog.h"
#include "screens/game.h"
#include "script/cmd_system_os.h"
#include "script/command.h"
#include "script/msg.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tests/sound/fake_output.h"
#include "tools/lib/wave_writer.h"

using namespace script_test;

namespace {

std::vector<std::string> g_boxes;
std::vector<std::string> g_modeCalls;
int g_invalidates = 0;

int RecordBox(const char* text, const char* caption, uint32_t box, int owned)
{
    g_boxes.push_back(std::string(caption) + "|" + std::to_string(box) + "|" + text);
    return 1;
}

int RecordInit(CMODE_MANAGER*, int32_t id)
{
    g_modeCalls.push_back("init " + std::to_string(id));
    return 0;
}
int RecordOther(CMODE_MANAGER*, int32_t id) { return 0; }

class CmdSystemGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(&g_Env, 0, sizeof g_Env);
        strcpy(g_Env.rootPath, ".\\");
        savedOs = g_SystemOs;
        savedCmdOs = g_CmdSystemOs;
        savedGame = g_CfgGame;
        savedSystem = g_CfgSystem;
        g_SystemOs.messageBox = RecordBox;
        g_CmdSystemOs.invalidateWindow = [] { g_invalidates++; };
        strcpy(g_CfgSystem.windowTitle, "Title");
        int32_t none = -1;
        memcpy(g_CfgGame.bytes + 5652, &none, 4);
        GameData_Clear();
        g_boxes.clear();
        g_modeCalls.clear();
        g_invalidates = 0;
    }
    void TearDown() override
    {
        delete g_Movie;
        g_Movie = nullptr;
        delete g_Msg;
        g_Msg = nullptr;
        delete g_ModeManager;
        g_ModeManager = nullptr;
        delete g_Sound;
        g_Sound = nullptr;
        g_SystemOs = savedOs;
        g_CmdSystemOs = savedCmdOs;
        g_CfgGame = savedGame;
        g_CfgSystem = savedSystem;
    }

    // Runs one frame of source; returns Run's result, with the task's r14 (the mark that the
    // instruction after the command ran) in *after.
    int RunOnce(const std::string& name, const std::string& source, uint32_t* after)
    {
        vm = Start("cmdg_" + name + ".bin", source + "mov r14, 1\n");
        System_LinkModules();  // the start-up's wiring enters the game-mode commands
        Cmd_RegisterAll(vm.get());
        const int r = vm->Run(1.0f, 0);
        *after = vm->GetTask(0)->regs[14];
        return r;
    }

    std::unique_ptr<CSCRIPT> vm;
    SYSTEM_OS savedOs;
    CMD_SYSTEM_OS savedCmdOs;
    GAME_CONFIG savedGame;
    SYSTEM_CONFIG savedSystem;
};

TEST_F(CmdSystemGameTest, MovieFailuresShowTheirBoxAndStop)
{
    ASSERT_TRUE(WriteFile("cmdg_present.avi", {1, 2, 3}));
    g_Movie = new CMOVIE(2);  // a kind whose open always fails
    struct Case {
        const char* file;
        const char* tail;  // the end of the box text
    } cases[] = {
        {"cmdg_absent.avi", "ファイルが存在しません。"},
        {"cmdg_present.avi", "可能性があります。"},
        {"..\\\\cmdg_present.avi", "ファイルが存在しません。"},  // outside the data folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_boxes.clear();
        uint32_t after = 0;
        EXPECT_EQ(RunOnce("movie_fail", std::string("push2 \"") + c.file + "\", 0\nmovie\n", &after), 1);
        EXPECT_EQ(after, 0u);
        ASSERT_EQ(g_boxes.size(), 1u);
        std::string file = c.file;
        for (size_t i; (i = file.find("\\\\")) != std::string::npos;) file.erase(i, 1);
        const std::string head = "Title|" + std::to_string(BOX_WARNING_OK) + "|[error]\n　ムービー [" + file +
                                 "] を再生";
        EXPECT_EQ(g_boxes[0].compare(0, head.size(), head), 0) << g_boxes[0];
        const std::string tail = c.tail;
        EXPECT_EQ(g_boxes[0].compare(g_boxes[0].size() - tail.size(), tail.size(), tail), 0) << g_boxes[0];
    }
}

TEST_F(CmdSystemGameTest, MovieStartsAndYieldsOrIsSkipped)
{
    // The voice channel is unloaded first in every case.
    int32_t voice = 2;
    memcpy(g_CfgGame.bytes + 5652, &voice, 4);
    FAKE_OUTPUT* output = new FAKE_OUTPUT;
    g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
    ASSERT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, g_Env.rootPath, output), 0);
    for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++) {
        g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
        g_Sound->ResetChannel(ch);
    }
    std::vector<uint8_t> d(200);
    ASSERT_TRUE(WriteFile("cmdg_voice.wav", Wave_MakePcm(1, 22050, 16, d)));
    Sound_Load(12, "cmdg_voice.wav", -1, 0, 100, SOUND_GROUP_CHARA);
    ASSERT_NE(Sound_GetState(12), SOUND_STATE_EMPTY);

    g_Movie = new CMOVIE(1);  // opens without a player
    uint32_t after = 1;
    EXPECT_EQ(RunOnce("movie_play", "push2 \"cmdg_any.avi\", 0\nmovie\n", &after), 0);
    EXPECT_EQ(after, 0u);  // yielded
    EXPECT_EQ(g_invalidates, 1);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Sound_GetState(12), SOUND_STATE_EMPTY);

    // Skipping in the normal button mode skips the movie and goes on at once.
    Sound_Load(12, "cmdg_voice.wav", -1, 0, 100, SOUND_GROUP_CHARA);
    g_Msg = new CMSG;
    g_Msg->SetFlags(MSG_SKIP, 1);
    Game_ModeWords()->buttonMode = BTN_MODE_NORMAL;
    EXPECT_EQ(RunOnce("movie_skip", "push2 \"cmdg_any.avi\", 0\nmovie\n", &after), 1);
    EXPECT_EQ(after, 1u);
    EXPECT_EQ(g_invalidates, 1);
    EXPECT_EQ(Sound_GetState(12), SOUND_STATE_EMPTY);
    // In a demo button mode skipping does not skip it.
    Game_ModeWords()->buttonMode = BTN_MODE_DEMO;
    EXPECT_EQ(RunOnce("movie_demo", "push2 \"cmdg_any.avi\", 0\nmovie\n", &after), 0);
    EXPECT_EQ(g_invalidates, 2);
    Game_ModeWords()->buttonMode = BTN_MODE_NORMAL;
}

TEST_F(CmdSystemGameTest, ModeCallSwitchesPushesOrRefuses)
{
    struct Case {
        int32_t mode;
        int32_t next;
        std::vector<std::string> calls;
    } cases[] = {
        {MODE_TITLE, MODE_TITLE, {}}, {MODE_CHAPTER, MODE_NONE, {"init 13"}},
        {MODE_GAME, MODE_NONE, {}},  // not a screen that runs over the game
        {99, MODE_NONE, {}},          {-1, MODE_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        delete g_ModeManager;
        g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
        for (int32_t id = 0; id < MODE_COUNT; id++) g_ModeManager->Register(id, RecordInit, RecordOther, RecordOther);
        g_modeCalls.clear();
        uint32_t after = 1;
        EXPECT_EQ(RunOnce("modecall", "push1 " + std::to_string(c.mode) + "\nmodeCall\n", &after), 0);
        EXPECT_EQ(after, 0u);  // always yields
        EXPECT_EQ(g_ModeManager->GetNext(), c.next);
        EXPECT_EQ(g_modeCalls, c.calls);
    }
    // The option screen is not pushed: the game fades out to it and takes it up at its end.
    Game_SetNextMode(MODE_NONE);
    g_modeCalls.clear();
    uint32_t after = 1;
    EXPECT_EQ(RunOnce("modecall_option", "push1 4\nmodeCall\n", &after), 0);
    EXPECT_EQ(g_ModeManager->GetStackDepth(), 0);
    EXPECT_TRUE(g_modeCalls.empty());
    EXPECT_EQ(Game_GetNextMode(), MODE_OPTION);
}

TEST_F(CmdSystemGameTest, DialogOpensOverTheGameAndYields)
{
    g_ModeManager = new CMODE_MANAGER(MODE_SLOTS);
    for (int32_t id = 0; id < MODE_COUNT; id++) g_ModeManager->Register(id, RecordInit, RecordOther, RecordOther);
    uint32_t after = 1;
    EXPECT_EQ(RunOnce("dialog", "push4 0, \"first\", \"second\", \"\"\ndialog\n", &after), 0);
    EXPECT_EQ(after, 0u);
    EXPECT_EQ(g_modeCalls, (std::vector<std::string>{"init 11"}));
    // Every line keeps its place, an empty one too; the first button plays no voice.
    EXPECT_EQ(Dlg_GetLineCount(), 3);
    EXPECT_STREQ(Dlg_GetLine(1), "second");
    EXPECT_EQ(Dlg_GetVoice(), -1);
    // An empty first line leaves the second where the three-line layout puts it.
    EXPECT_EQ(RunOnce("dialog_gap", "push4 1, \"\", \"middle\", \"\"\ndialog\n", &after), 0);
    EXPECT_EQ(Dlg_GetLineCount(), 3);
    EXPECT_STREQ(Dlg_GetLine(0), "");
    EXPECT_STREQ(Dlg_GetLine(1), "middle");
    EXPECT_EQ(Dlg_GetVoice(), -1);
    // A bad kind opens nothing; the command still yields.
    g_modeCalls.clear();
    EXPECT_EQ(RunOnce("dialog_bad", "push4 5, \"first\", \"\", \"\"\ndialog\n", &after), 0);
    EXPECT_TRUE(g_modeCalls.empty());
}

}  // namespace

namespace {

// The menu-button command keeps the state in the game data (an unknown state too, which only
// the stored word shows); a button number outside the eleven stops the script.
TEST_F(CmdSystemGameTest, MenuButtonStateGoesIntoTheGameData)
{
    const struct {
        int32_t button;
        uint32_t state;
        bool stops;
    } cases[] = {
        {SYSMENU_LOAD, SYSMENU_STATE_DISABLED, false},
        {SYSMENU_QLOAD, 5, false},
        {SYSMENU_BUTTON_COUNT, SYSMENU_STATE_ENABLED, true},
        {-1, SYSMENU_STATE_ENABLED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        GameData_Clear();
        const GAME_MODE_WORDS before = *Game_ModeWords();
        uint32_t after = 0;
        RunOnce("menubutton",
                "push2 " + std::to_string(c.button) + ", " + std::to_string(c.state) + "\nsysMenuButton\n", &after);
        EXPECT_EQ(after == 0, c.stops) << "the instruction after the command ran: " << after;
        if (c.stops) {
            EXPECT_EQ(std::memcmp(&before, Game_ModeWords(), sizeof before), 0);
        } else {
            EXPECT_EQ(Game_ModeWords()->menuState[c.button], c.state);
        }
    }
}

}  // namespace
