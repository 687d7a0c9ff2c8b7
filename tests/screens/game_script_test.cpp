// The game mode over the real script machine: the opening entries of a script archive run in
// turn, one frame's script step at a time, and a dialog's answer reaches the script in r15.
#include <gtest/gtest.h>

#include <cstring>

#include "app/system_links.h"
#include "tests/screens/config_snapshot.h"
#include "core/modemanager.h"
#include "platform/dat.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "screens/game.h"
#include "script/script.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/script_asm.h"

namespace {

std::vector<uint8_t> Assemble(const char* source)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Sasm_Assemble(source, &bytes, &error)) << error;
    return bytes;
}

int s_dlgClosed = 0;
int32_t s_dlgResult = 0;
int32_t s_switchedTo = -1;

int OtherInit(CMODE_MANAGER*, int32_t id)
{
    s_switchedTo = id;
    return 0;
}

TEST(GameScript, OpeningEntriesRunInTurnAndTheDialogAnswerReachesR15)
{
    CDAT_WRITER w;
    w.Add(Assemble("wait 1\nwait 1\nret\n"), DAT_STORE_RAW);                                      // 0: two frames
    w.Add(Assemble("again:\nwait 1\njeq r15, 1, done\njmp again\ndone:\nret\n"), DAT_STORE_RAW);  // 1
    w.Add(Assemble("ret\n"), DAT_STORE_RAW);                                                      // 2
    ASSERT_TRUE(w.WriteTo("game_opening.dat"));
    CDAT dat;
    ASSERT_EQ(dat.Open(".\\game_opening.dat"), 0);
    ASSERT_EQ(dat.LoadRange(0, dat.GetCount()), 0);

    CSCRIPT vm(".\\");
    vm.SetArchive(&dat);
    CSCRIPT* savedScript = g_Script;
    g_Script = &vm;
    const ConfigSnapshot savedConfig;
    g_CfgSystem.flags &= ~static_cast<uint32_t>(CFG_DEMO);
    GameData_SetJustLoaded(0);
    System_LinkModules();  // the game's script runs reach the start-up through its links

    // The real machine with the system around it faked.
    g_GameServices.unload = [] { g_Script->FreeAllTasks(); };
    g_GameServices.systemDataLoad = [] { return 0; };
    g_GameServices.pauseGameSounds = [] {};
    g_GameServices.resumeGameSounds = [] {};
    g_GameServices.timers = [](int32_t) {};
    g_GameServices.frameDelta = [] { return 1.0f; };
    g_GameServices.hitTest = [] { return -1; };
    g_GameServices.dlgJustClosed = [] { return s_dlgClosed; };
    g_GameServices.dlgResult = [] { return s_dlgResult; };
    g_GameServices.dlgClearJustClosed = [] { s_dlgClosed = 0; };
    g_GameServices.frameMove = [](float) {};
    g_GameServices.drawGame = [](int32_t, int) {};
    g_GameServices.drawScene = [] {};
    g_GameServices.drawFade = [](int32_t) {};

    {
        CMODE_MANAGER manager(MODE_SLOTS);
        manager.Register(MODE_GAME, Game_Init, Game_Main, Game_Uninit);
        manager.Register(MODE_TITLE, OtherInit, nullptr, nullptr);
        g_ModeManager = &manager;
        Game_SetStartMode(START_MODE_OPENING);
        manager.ChangeNow(MODE_GAME);

        // Frames until the start mode has moved on (at most 20).
        auto framesUntilNext = [&manager](int32_t from) {
            int n = 0;
            while (Game_GetStartMode() == from && n < 20) {
                manager.FrameMove();
                n++;
            }
            return n;
        };
        // Entry 0 waits over two frames before it ends; then entry 1 runs in a new game mode.
        const int opening = framesUntilNext(0);
        EXPECT_GE(opening, 3);
        EXPECT_LT(opening, 20);
        EXPECT_EQ(Game_GetStartMode(), 1);
        EXPECT_EQ(manager.GetMode(), MODE_GAME);

        // Entry 1 waits for the answer; the first button gives 0 and keeps it waiting.
        s_dlgClosed = 1;
        s_dlgResult = 0;
        for (int i = 0; i < 5; i++) manager.FrameMove();
        EXPECT_EQ(vm.GetTaskReg(vm.GetMainTask(), SCRIPT_RESULT_REG), 0u);
        EXPECT_EQ(Game_GetStartMode(), 1);
        s_dlgClosed = 1;
        s_dlgResult = 1;
        EXPECT_LT(framesUntilNext(1), 20);
        EXPECT_EQ(Game_GetStartMode(), 2);

        // Entry 2 ends at once; without the demo the title follows with the game proper next.
        EXPECT_LT(framesUntilNext(2), 20);
        EXPECT_EQ(s_switchedTo, MODE_TITLE);
        EXPECT_EQ(Game_GetStartMode(), 5);
        g_ModeManager = nullptr;
    }
    Game_ResetServices();
    Game_SetStartMode(0);
    savedConfig.Restore();
    g_Script = savedScript;
    std::remove("game_opening.dat");
}

}  // namespace
