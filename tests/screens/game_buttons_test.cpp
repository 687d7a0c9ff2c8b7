// The script-button commands (button mode, define, action, hit query) run by the real script
// machine that the start-up makes, over the real game mode's button set: a defined button is
// hit as row 13 + n in the main table, survives the one-row table of the demo phase, and bad
// buttons, layers and events stop the script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/screens/config_snapshot.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "app/system_links.h"
#include "app/system_script.h"
#include "platform/button.h"
#include "savedata/gamedata.h"
#include "savedata/flags.h"
#include "screens/game.h"
#include "script/cmd_layer.h"
#include "script/cmd_message_types.h"
#include "script/script.h"
#include "tests/script/script_test_util.h"

namespace {

int Nothing(CMODE_MANAGER*, int32_t) { return 0; }

class GameButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedConfig = ConfigSnapshot();
        std::memset(&g_CfgGame, 0, sizeof g_CfgGame);
        std::strcpy(g_Env.rootPath, ".\\");
        GameData_Clear();
        GameData_SetJustLoaded(0);
        System_LinkModules();
        ASSERT_EQ(System_InitScript(), 0);  // the machine and its commands
        g_GameServices.runScript = [](int32_t, const char*, int32_t) { return 0; };
        g_GameServices.timers = [](int32_t) {};
        g_GameServices.milliseconds = [] { return 0u; };
        g_ButtonSet.SetOffset(0, 0);
        g_ButtonSet.SetScale(1.0f, 1.0f);
        manager.Register(MODE_TITLE, Nothing, Nothing, Nothing);
        manager.Register(MODE_GAME, Game_Init, Game_Main, Game_Uninit);
        g_ModeManager = &manager;
        manager.ChangeNow(MODE_GAME);
    }
    void TearDown() override
    {
        g_ModeManager = nullptr;
        System_ReleaseScript();
        Game_ResetServices();
        savedConfig.Restore();
    }
    // Runs a program as the main task once; true when it ran to its end.
    bool Run(const std::string& source, std::vector<uint32_t>* stack = nullptr)
    {
        const std::string name = "game_buttons_" + std::to_string(++counter) + ".bin";
        script_test::WriteScript(name, source + "\nmov r14, 777\nwait 1000\n");
        g_Script->FreeAllTasks();
        EXPECT_EQ(g_Script->Load(0, name.c_str(), -1, 1), 0);
        g_Script->Run(1.0f, 0);
        const CSCRIPT_TASK* t = g_Script->GetTask(0);
        if (stack && t) stack->assign(t->stack, t->stack + t->sp);
        return g_Script->IsTaskUsed(0) && t->regs[14] == 777;
    }

    CMODE_MANAGER manager{MODE_SLOTS};
    ConfigSnapshot savedConfig;
    int counter = 0;
};

TEST_F(GameButtons, DefinedButtonIsHitAsItsGameRowAndAnswersTheHitQuery)
{
    // Button 5 as a fixed rectangle, with a jump on click and a call on enter.
    ASSERT_TRUE(
        Run("push4 5, 1, 100, 200\npush2 40, 30\nbtnDefine\n"
            "push4 5, 0, 1, 64\nbtnAction\npush4 5, 1, 2, 96\nbtnAction\n"));
    const SCRIPT_BUTTON& b = g_GameData.scriptButtons[5];
    EXPECT_EQ(b.kind, SCRIPT_BUTTON_RECT);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.h, 30);
    EXPECT_EQ(b.action[0], 1);
    EXPECT_EQ(b.label[0], 64u);
    EXPECT_EQ(b.action[1], 2);
    EXPECT_EQ(b.label[1], 96u);
    EXPECT_EQ(g_ButtonSet.GetCount(), GAME_ROW_COUNT);
    EXPECT_EQ(g_ButtonSet.HitTest(120, 210), GAME_ROW_ITEM + 5);
    std::vector<uint32_t> stack;
    ASSERT_TRUE(Run("btnGetHit\n", &stack));
    EXPECT_EQ(stack, (std::vector<uint32_t>{18}));
    EXPECT_EQ(g_ButtonSet.HitTest(99, 210), -1);
    ASSERT_TRUE(Run("btnGetHit\n", &stack));
    EXPECT_EQ(stack, (std::vector<uint32_t>{static_cast<uint32_t>(-1)}));

    // Kind 0 clears the button and disables its row.
    ASSERT_TRUE(Run("push4 5, 0, 0, 0\npush2 0, 0\nbtnDefine\n"));
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.action[0], 0);
    EXPECT_EQ(g_ButtonSet.HitTest(120, 210), -1);

    // Kind 2 follows a layer: the row is enabled for the game to place.
    ASSERT_TRUE(Run("push4 7, 2, 12, 1\npush2 0, 0\nbtnDefine\n"));
    EXPECT_EQ(g_GameData.scriptButtons[7].layer, 12u);
    EXPECT_EQ(g_GameData.scriptButtons[7].pixelTest, 1u);
    EXPECT_NE(g_CfgGame.buttons[GAME_ROW_ITEM + 7].enabled, 0);
}

TEST_F(GameButtons, WithoutTheGamesTableADefinitionKeepsOnlyItsRecord)
{
    g_CmdButtonLinks = CMD_BUTTON_LINKS{};
    EXPECT_TRUE(Run("push4 5, 1, 100, 200\npush2 40, 30\nbtnDefine\n"));
    EXPECT_EQ(g_GameData.scriptButtons[5].kind, SCRIPT_BUTTON_RECT);
    EXPECT_EQ(g_GameData.scriptButtons[5].x, 100);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_ITEM + 5].enabled, 0);
    EXPECT_EQ(g_CfgGame.buttons[GAME_ROW_ITEM + 5].x, 0);
    System_LinkModules();
}

TEST_F(GameButtons, ButtonModeSwitchesTheGamesTableAndPhase)
{
    ASSERT_TRUE(Run("push2 0, 2\nbtnMode\n"));
    EXPECT_EQ(manager.GetPhase(), GAME_PHASE_DEMO);
    EXPECT_EQ(g_ButtonSet.GetCount(), 1);
    EXPECT_EQ(Game_ModeWords()->buttonMode, BTN_MODE_DEMO_SKIP);
    // A button defined during the demo lands in the game's table, not in the one-row table.
    ASSERT_TRUE(Run("push4 3, 1, 10, 10\npush2 20, 20\nbtnDefine\n"));
    EXPECT_EQ(g_ButtonSet.GetCount(), 1);
    ASSERT_TRUE(Run("push2 0, 0\nbtnMode\n"));
    EXPECT_EQ(manager.GetPhase(), GAME_PHASE_MAIN);
    EXPECT_EQ(g_ButtonSet.HitTest(15, 15), GAME_ROW_ITEM + 3);
    // Any other which sets the cancel-hides word and leaves the phase.
    ASSERT_TRUE(Run("push2 1, 9\nbtnMode\n"));
    EXPECT_EQ(Game_ModeWords()->cancelHides, 9u);
    EXPECT_EQ(manager.GetPhase(), GAME_PHASE_MAIN);
}

TEST_F(GameButtons, BadNumbersStopTheScript)
{
    const struct {
        const char* name;
        const char* source;
    } cases[] = {
        {"button 64", "push4 64, 1, 0, 0\npush2 1, 1\nbtnDefine\n"},
        {"button -1", "push4 -1, 1, 0, 0\npush2 1, 1\nbtnDefine\n"},
        {"layer 64", "push4 0, 2, 64, 0\npush2 0, 0\nbtnDefine\n"},
        {"layer -1", "push4 0, 2, -1, 0\npush2 0, 0\nbtnDefine\n"},
        {"rectangle past 16 bits", "push4 0, 1, 40000, 0\npush2 1, 1\nbtnDefine\n"},
        {"action button 64", "push4 64, 0, 1, 0\nbtnAction\n"},
        {"action event 3", "push4 0, 3, 1, 0\nbtnAction\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Run(c.source));
    }
    for (int n = 0; n < SCRIPT_BUTTON_COUNT; n++) EXPECT_EQ(g_GameData.scriptButtons[n].kind, 0) << n;
}

}  // namespace
