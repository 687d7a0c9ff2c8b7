// The game mode: its init variants, the phases, the frame's order of work, the chain of script
// entries, the fade-out and hand-over, and the push and pop of modes over the game.
#include "screens/game.h"

#include <cstring>

#include "core/env.h"
#include "core/modemanager.h"
#include "core/step.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "screens/game_screens.h"
#include "screens/option_settings.h"
#include "screens/game_window.h"
#include "script/msg.h"

// Each frame, Game_Main refreshes the button table after a closed dialog or log, handles input,
// steps the work of the current phase and draws by the phase that results. A phase change goes
// with a choice of button table, either the full one or the single screen row, because row numbers
// mean different things in each. To leave with a fade, s_nextMode is set first and
// Game_FadeOutToNext then starts the fade; at its end Game_Main hands s_nextMode to the manager or
// finishes a pending quick-load in place. Game_Uninit also reads s_nextMode to choose what is
// unloaded, and Game_Init tells a return to the running game from a new game, a loaded one or a
// replay.
static_assert(sizeof(GAME_MODE_WORDS) == sizeof(GAME_DATA::modeWords), "GAME_MODE_WORDS size");
static_assert(offsetof(GAME_DATA, modeWords) == 0xc0, "GAME_MODE_WORDS place");

uint32_t g_MenuOpen = 0;
int32_t g_MenuStage = 0;
CSTEP_SEQ g_GameFadeSeq;
CSTEP_SEQ g_MenuSlideSeq;
CSTEP_SEQ g_ChoicePulseSeq;

namespace {

enum : int32_t { TIMER_CTRL_PAUSE = 2, TIMER_CTRL_RESUME = 3 };

// Key 0 fades in, key 1 out; the game plays only the fade out, each key alone.
const STEP_KEY kGameFadeKeys[2] = {
    {0, 256, 15, STEP_LINEAR},
    {256, 0, 15, STEP_LINEAR},
};

uint32_t s_gameStartTime = 0;
// The script.dat entry that a new game runs in Game_Init; Game_OnEndOfScript moves it along the
// chain.
int32_t s_startMode = START_MODE_OPENING;
// The mode to go to after the game; -1 is no target, for which Game_Uninit unloads as it does for
// MODE_GAME.
int32_t s_nextMode = -1;
// When the fade-out ends, a non-zero value sends Game_Main to FinishQuickLoad instead of to
// s_nextMode.
uint32_t s_quickLoadPending = 0;
// Cleared before the script step and tested right after it: when a mode was pushed during the
// step, Game_Main ends the frame without moving or drawing the game.
uint32_t s_pushed = 0;

CMODE_MANAGER* Manager() { return g_ModeManager; }

void SetPhase(uint32_t phase)
{
    if (g_ModeManager) g_ModeManager->SetPhase(phase);
}

void ClearStamps()
{
    if (g_Input) g_Input->ClearStamps();
}

void UseFullTable() { g_ButtonSet.SetEntries(g_CfgGame.buttons, GAME_ROW_COUNT); }
// The set then holds one entry, so the screen row has index 0 here and GAME_ROW_SCREEN in the full
// table.
void UseScreenRow(int32_t enabled)
{
    g_ButtonSet.SetEntries(&g_CfgGame.buttons[GAME_ROW_SCREEN], 1);
    g_ButtonSet.SetEnabled(0, enabled);
}

void ResetHelpPos() { HelpBar_SetPos(g_CfgGame.helpBarX, g_CfgGame.helpBarY); }

void ClearAutoSkip()
{
    if (g_Msg) g_Msg->SetFlags(MSG_AUTO | MSG_SKIP, 0);
}

int32_t ReplayReturnMode()
{
    int32_t scene = -1, entry = 0, back = -1;
    g_GameServices.replayState(&scene, &entry, &back);
    return back;
}

// Reloads without a mode change through the manager: it calls Game_Uninit, loads the slot and
// calls Game_Init itself. The slot is checked first because Game_Uninit may throw the running game
// away, after which a refusal could not be undone.
void FinishQuickLoad()
{
    // A quick-save file that would be refused leaves the running game as it was.
    if (g_GameServices.gameDataCheck(SAVE_SLOT_QUICK) != 0) {
        Debug_Printf("[error] game: quick-load - refused, the game goes on.\n");
        s_quickLoadPending = 0;
        s_nextMode = -1;
        g_GameServices.timers(TIMER_CTRL_RESUME);
        if (Manager()) Manager()->SetPhase(GAME_PHASE_MAIN);
        return;
    }
    Debug_Printf("game: init (quick-load).\n");
    Game_Uninit(Manager(), MODE_GAME);
    if (g_GameServices.gameDataLoad(SAVE_SLOT_QUICK) != 0) {
        // The game state is gone already; the title is the one way on.
        Debug_Printf("[error] game: quick-load - failed.\n");
        s_quickLoadPending = 0;
        s_nextMode = MODE_TITLE;
        if (Manager()) Manager()->SetNext(MODE_TITLE);
        return;
    }
    // Game_Init takes a previous MODE_OPTION for a return to the running game and would skip the
    // set-up; MODE_TITLE together with the just-loaded flag leads it to the load branch.
    if (Manager()) Manager()->SetPrevMode(MODE_TITLE);
    GameData_SetJustLoaded(1);
    // Whatever entry ran before, the end of the loaded game now leads on to entry 6 in
    // Game_OnEndOfScript.
    s_startMode = START_MODE_GAME;
    Game_Init(Manager(), MODE_GAME);
}

}  // namespace

// The pointer aliases g_GameData, so writing through it changes the record itself.
GAME_MODE_WORDS* Game_ModeWords() { return reinterpret_cast<GAME_MODE_WORDS*>(g_GameData.modeWords); }

int Game_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_GAME, entry);
    g_CfgGame.buttons[GAME_ROW_SCREEN].w = g_ScreenW;
    g_CfgGame.buttons[GAME_ROW_SCREEN].h = g_ScreenH;
    return 0;
}

// With an activation at 1000, a time of 1499 gives 1 and 1500 gives 0. Game_Init sets the
// activation time to 0, which lifts the guard once the clock has reached 500.
int Game_InputGuarded(uint32_t now) { return now - g_Env.activateTime < 500u ? 1 : 0; }

void Game_HandWaitIcon()
{
    if (!g_Msg) return;
    g_Msg->InitWaitIcon(static_cast<int32_t>(g_CfgGame.waitIconWidth), static_cast<int32_t>(g_CfgGame.waitIconHeight),
                        static_cast<int32_t>(g_CfgGame.waitIconFrames),
                        static_cast<float>(g_CfgGame.waitIconFrameTime));
}

void Game_SetStartMode(int32_t mode) { s_startMode = mode; }
int32_t Game_GetStartMode() { return s_startMode; }
uint32_t Game_GetStartTime() { return s_gameStartTime; }
void Game_SetStartTime(uint32_t ms) { s_gameStartTime = ms; }
void Game_SetNextMode(int32_t mode) { s_nextMode = mode; }
int32_t Game_GetNextMode() { return s_nextMode; }
void Game_SetQuickLoadPending(uint32_t pending) { s_quickLoadPending = pending; }

int Game_Init(CMODE_MANAGER* manager, int32_t)
{
    UseFullTable();
    ClearStamps();
    Input_SetDefaultRepeat();

    g_Env.activateTime = 0;
    g_GameFadeSeq.Stop();
    g_MenuSlideSeq.Stop();
    g_ChoicePulseSeq.Stop();
    ResetHelpPos();
    s_quickLoadPending = 0;

    const int32_t prev = manager ? manager->GetPrevMode() : -1;
    // Without a load on the save screen the script, layout and menu states are still valid, so
    // sounds are all that may need resuming. After a load the flag is set and the last branch sets
    // the screen up again.
    if (prev == MODE_SAVEDATA && !GameData_GetJustLoaded()) {
        Debug_Printf("game: init (back).\n");
        // The same test decides in Game_Uninit whether the sounds are paused, so the two must stay
        // in step.
        if (!SaveData_KeepsSounds()) g_GameServices.resumeGameSounds();
    } else if (prev == MODE_OPTION) {
        Debug_Printf("game: init (back).\n");
        if (!Option_KeepsSounds()) g_GameServices.resumeGameSounds();
    } else {
        ClearAutoSkip();
        int32_t scene = -1, entry = 0, back = -1;
        g_GameServices.replayState(&scene, &entry, &back);
        BUTTON_ENTRY* rows = g_CfgGame.buttons;
        if (scene == -1) {
            // The tab is anchored 24 beyond the x of the save button, or of the option button in a
            // replay: a save button at x 100 gives 124.
            rows[GAME_ROW_TAB].anchorDx = rows[GAME_ROW_SYSMENU + SYSMENU_SAVE].x + 24;
            if (!GameData_GetJustLoaded()) {
                Debug_Printf("game: init (new game)\n");
                g_GameServices.runScript(0, "script.dat", s_startMode);
                g_GameData.playTime = 0;
            } else {
                Debug_Printf("game: init (load game)\n");
                // The flag is used up here, or the next new game would be taken for a loaded one.
                // No entry is started, since that would replace the loaded script.
                GameData_SetJustLoaded(0);
            }
            Game_SetStartTime(g_GameServices.milliseconds());
        } else {
            rows[GAME_ROW_TAB].anchorDx = rows[GAME_ROW_SYSMENU + SYSMENU_OPTION].x + 24;
            Debug_Printf("game: init (replay)\n");
            g_GameServices.runScript(0, "script.dat", entry);
        }

        Game_LayoutChoices();
        if (g_CfgGame.sysMenuStyle == SYSMENU_FIXED) {
            g_ButtonSet.SetEnabled(GAME_ROW_TAB, 0);
        } else {
            g_MenuOpen = 0;
            Game_StartMenuRest();
            g_ButtonSet.SetEnabled(GAME_ROW_TAB, 1);
        }
        g_ButtonSet.SetEnabled(GAME_ROW_PANEL, 0);
        GAME_MODE_WORDS* words = Game_ModeWords();
        // Each word is set to its own value, which brings the button rows into line with a record
        // that a load may have changed. The replay and availability rules below come later so that
        // they overrule it.
        for (int32_t i = 0; i < SYSMENU_BUTTON_COUNT; i++) Game_SetMenuButtonState(i, words->menuState[i]);
        if (scene != -1) {
            Game_SetMenuButtonState(SYSMENU_SAVE, SYSMENU_STATE_DISABLED);
            Game_SetMenuButtonState(SYSMENU_LOAD, SYSMENU_STATE_DISABLED);
            const uint32_t quick = SaveData_QuickButtons() ? SYSMENU_STATE_DISABLED : SYSMENU_STATE_HIDDEN;
            Game_SetMenuButtonState(SYSMENU_QSAVE, quick);
            Game_SetMenuButtonState(SYSMENU_QLOAD, quick);
        }
        // Comes after the replay rules, so that buttons they have just disabled are hidden when
        // saving is not available.
        if (!SaveData_IsEnabled()) {
            Game_SetMenuButtonState(SYSMENU_SAVE, SYSMENU_STATE_HIDDEN);
            Game_SetMenuButtonState(SYSMENU_LOAD, SYSMENU_STATE_HIDDEN);
            Game_SetMenuButtonState(SYSMENU_QSAVE, SYSMENU_STATE_HIDDEN);
            Game_SetMenuButtonState(SYSMENU_QLOAD, SYSMENU_STATE_HIDDEN);
        }
        if (!Option_IsEnabled()) Game_SetMenuButtonState(SYSMENU_OPTION, SYSMENU_STATE_HIDDEN);
    }

    // The player's message speed, which the option screen may have changed.
    Msg_ApplySpeed();
    G2D_Fill(SURF_MODE_FADE, 0, 0, 0, 255);
    s_nextMode = -1;
    g_GameServices.timers(TIMER_CTRL_RESUME);
    if (manager) manager->SetPhase(GAME_PHASE_MAIN);
    return 0;
}

int Game_Main(CMODE_MANAGER* manager, int32_t)
{
    // The closed dialog and log are dealt with before the hit test, which needs the game's own
    // table back, and before the script step, so that the script goes on with the result already
    // set. Button 0 gives 0 and any other button gives 1.
    if (g_GameServices.dlgJustClosed()) {
        UseFullTable();
        ClearStamps();
        Debug_Printf("game: dlg to main.\n");
        ResetHelpPos();
        g_GameServices.setResultReg(g_GameServices.dlgResult() == 0 ? 0u : 1u);
        g_GameServices.dlgClearJustClosed();
    }
    if (g_GameServices.msgLogJustClosed()) {
        UseFullTable();
        ClearStamps();
        ResetHelpPos();
        Debug_Printf("game: msglog to main.\n");
        g_GameServices.msgLogClearJustClosed();
        g_GameServices.timers(TIMER_CTRL_RESUME);
    }

    int32_t hovered = Game_FilterHover(g_GameServices.hitTest());
    if (g_Input) g_Input->Update(hovered);
    // Relies on the order of GAME_PHASE: phases 0 to 3 take input, while the fade-out at 4 does
    // not, so a hand-over under way cannot be changed by a key. The help is skipped when the input
    // step answers non-zero.
    if (g_Env.windowActive && manager->GetPhase() <= GAME_PHASE_MOVIE) {
        if (Game_OnInput(hovered) == 0) Game_ShowMenuHelp(hovered);
    }
    if (g_Input) g_Input->StampPresses(hovered);
    // The input step may have led to another mode, whose frame must not be mixed with a script
    // step or drawing of the game.
    if (manager->GetMode() != MODE_GAME) return 0;

    const float dt = g_GameServices.frameDelta();
    const uint32_t phase = manager->GetPhase();
    if (phase == GAME_PHASE_MAIN || phase == GAME_PHASE_DEMO) {
        s_pushed = 0;
        const int skip = (g_Msg && g_Msg->TestFlags(MSG_SKIP)) ? 1 : 0;
        if (g_GameServices.scriptRun(dt, skip) == 1) {
            Debug_Printf("game: end of script.\n");
            Game_OnEndOfScript();
            return 0;
        }
        if (s_pushed) return 0;
        // The script can change the phase and with it the button table; the hovered row was found
        // in the old table, so it is dropped for this frame's drawing.
        if (manager->GetPhase() != phase) {
            hovered = -1;
            ResetHelpPos();
        }
        g_GameServices.frameMove(dt);
    } else if (phase == GAME_PHASE_MOVIE) {
        if (g_GameServices.movieActive()) {
            if (g_GameServices.moviePoll()) return 0;
            // This restores the phase from the stored button mode, and the switch below reads the
            // phase afresh, so the game can be drawn in the same frame.
            Game_MovieToMain();
        }
    } else if (phase == GAME_PHASE_FADEOUT) {
        if (g_GameFadeSeq.FrameMove(dt)) {
            if (!s_quickLoadPending) {
                manager->SetNext(s_nextMode);
                return 0;
            }
            FinishQuickLoad();
            return 0;
        }
    }

    switch (manager->GetPhase()) {
    case GAME_PHASE_MAIN:
    case GAME_PHASE_DEMO:
        g_GameServices.drawGame(hovered, manager->GetPhase() == GAME_PHASE_MAIN);
        Game_UpdateMenuSlide(dt);
        HelpBar_Draw();
        HelpBar_Update(dt);
        break;
    case GAME_PHASE_PAUSE: g_GameServices.drawScene(); break;
    case GAME_PHASE_FADEOUT:
        g_GameServices.drawGame(-1, 1);
        g_GameServices.drawFade(g_GameFadeSeq.GetDataI());
        break;
    default: break;
    }
    return 0;
}

int Game_Uninit(CMODE_MANAGER*, int32_t)
{
    Debug_Printf("game: uninit.\n");
    G2D_SetClipRect(0, 0, g_ScreenW, g_ScreenH);
    int32_t next = s_nextMode;
    // Leaving a replay counts as MODE_REPLAY even when no target was set, so the system record is
    // read back as well. Save and option are excepted because the replay goes on after them. This
    // affects the clean-up alone, not where the manager goes.
    if (ReplayReturnMode() != -1 && next != MODE_SAVEDATA && next != MODE_OPTION) next = MODE_REPLAY;
    switch (next) {
    case MODE_TITLE:
    case MODE_REPLAY:
        g_GameServices.unload();
        // What the game changed in the system record since it was written is dropped.
        g_GameServices.systemDataLoad();
        break;
    // The save and option screens come back to the running game, so nothing is unloaded for them
    // and at most the sounds are paused.
    case MODE_SAVEDATA:
        if (!SaveData_KeepsSounds()) g_GameServices.pauseGameSounds();
        break;
    case MODE_OPTION:
        if (!Option_KeepsSounds()) g_GameServices.pauseGameSounds();
        break;
    case MODE_GAME:
    case -1: g_GameServices.unload(); break;
    default: break;
    }
    return 0;
}

void Game_PushMode()
{
    Debug_Printf("game: push mode.\n");
    s_pushed = 1;
    ClearAutoSkip();
}

// The pushed screen may have left its own table and key repeat, so the game's are put back before
// the pop. A menu that is not fixed is closed down to its tab, whatever its state was at the push;
// the loop needs the menu and panel rows to be consecutive.
void Game_PopMode()
{
    UseFullTable();
    ClearStamps();
    Input_SetDefaultRepeat();
    if (g_CfgGame.sysMenuStyle != SYSMENU_FIXED) {
        g_MenuSlideSeq.Stop();
        g_ButtonSet.SetEnabled(GAME_ROW_TAB, 1);
        for (int32_t row = GAME_ROW_SYSMENU; row <= GAME_ROW_PANEL; row++) g_ButtonSet.SetEnabled(row, 0);
        g_MenuOpen = 0;
        g_MenuStage = 0;
    }
    ResetHelpPos();
    Debug_Printf("game: pop mode.\n");
    if (Manager()) Manager()->Pop();
}

void Game_SetButtonMode(int32_t which, uint32_t value)
{
    GAME_MODE_WORDS* words = Game_ModeWords();
    if (which != 0) {
        words->cancelHides = value;
        return;
    }
    // Stored before the switch so that Game_MovieToMain can apply the same mode again later. An
    // unknown value is stored too but changes neither table nor phase.
    words->buttonMode = value;
    switch (value) {
    case BTN_MODE_NORMAL:
        UseFullTable();
        g_ButtonSet.SetEnabled(GAME_ROW_SCREEN, 0);
        Debug_Printf("game: to main (BTN_MODE_NORMAL).\n");
        SetPhase(GAME_PHASE_MAIN);
        break;
    case BTN_MODE_DEMO:
        // Both demo modes use the same phase; they differ in whether the screen row is enabled.
        UseScreenRow(0);
        Debug_Printf("game: to demo (BTN_MODE_DEMO).\n");
        SetPhase(GAME_PHASE_DEMO);
        break;
    case BTN_MODE_DEMO_SKIP:
        UseScreenRow(1);
        Debug_Printf("game: to demo (BTN_MODE_DEMO_SKIP).\n");
        SetPhase(GAME_PHASE_DEMO);
        break;
    default: break;
    }
    ClearStamps();
}

// Does nothing without a message engine or valid text. Game_Main steps the script in phases 0 and
// 1, so it stands still during the pause, and the timers are paused with it until
// Game_PauseToMain.
void Game_MainToPause()
{
    if (!g_Msg || !g_Msg->IsTextValid()) {
        Debug_Printf("game: main to pause - skip.\n");
        return;
    }
    Se_Select();
    Debug_Printf("game: main to pause.\n");
    UseScreenRow(1);
    ClearStamps();
    g_GameServices.timers(TIMER_CTRL_PAUSE);
    SetPhase(GAME_PHASE_PAUSE);
}

void Game_PauseToMain()
{
    UseFullTable();
    g_ButtonSet.SetEnabled(GAME_ROW_SCREEN, 0);
    ClearStamps();
    g_GameServices.timers(TIMER_CTRL_RESUME);
    SetPhase(GAME_PHASE_MAIN);
}

void Game_MainToMovie()
{
    UseScreenRow(1);
    ClearStamps();
    Debug_Printf("game: main to movie.\n");
    g_GameServices.timers(TIMER_CTRL_PAUSE);
    SetPhase(GAME_PHASE_MOVIE);
}

void Game_MovieToMain()
{
    g_GameServices.stopMovie();
    // A movie may have started from the demo phase, so the stored button mode chooses the table
    // and phase to return to instead of a fixed MAIN.
    Game_SetButtonMode(0, Game_ModeWords()->buttonMode);
    g_GameServices.timers(TIMER_CTRL_RESUME);
}

void Game_RequestThumbnail() { g_Env.thumbnailRequest = 1; }

void Game_GotoSaveDataFromScript()
{
    ClearAutoSkip();
    Game_RequestThumbnail();
    SaveData_SetMode(0);
    s_nextMode = MODE_SAVEDATA;
    Game_FadeOutToNext();  // which also pauses the script timers
}

void Game_FadeOutToNext()
{
    // A fade towards a screen that is not built would end in phase 4 for good.
    if (Manager() && s_nextMode != MODE_NONE && !Manager()->IsBuilt(s_nextMode)) {
        Debug_Printf("[error] game: mode %d is not built.\n", s_nextMode);
        // Phase and timers have not been touched yet, so the current phase simply goes on.
        s_nextMode = -1;
        return;
    }
    G2D_Fill(SURF_MODE_FADE, 0, 0, 0, 255);
    g_GameServices.timers(TIMER_CTRL_PAUSE);
    // One key is passed, so the fade-in key never plays. The level runs evenly from 256, the plain
    // scene, to 0, the black fade surface; at 128 each has half the weight.
    g_GameFadeSeq.Start(&kGameFadeKeys[1], 1, SEQ_ONCE);
    SetPhase(GAME_PHASE_FADEOUT);
}

// A replay fades back to its return mode and leaves the chain alone. Otherwise the start mode is
// advanced and the hand-over has no fade: from 0 the entries run 0, 1, 2, then 3 if CFG_DEMO is
// set, then the title with 5 ready. A game started there runs 5, then 6, and returns to the title
// with 5 again.
void Game_OnEndOfScript()
{
    const int32_t back = ReplayReturnMode();
    if (back != -1) {
        s_nextMode = back;
        Game_FadeOutToNext();
        return;
    }
    int32_t next;
    switch (s_startMode) {
    case 0:
        s_startMode = 1;
        next = MODE_GAME;
        break;
    case 1:
        s_startMode = 2;
        next = MODE_GAME;
        break;
    case 2:
        if (g_CfgSystem.flags & CFG_DEMO) {
            s_startMode = 3;
            next = MODE_GAME;
        } else {
            s_startMode = 5;
            next = MODE_TITLE;
        }
        break;
    case 3:
        s_startMode = 5;
        next = MODE_TITLE;
        break;
    case 5:
        s_startMode = 6;
        next = MODE_GAME;
        break;
    case 6:
        // Must come before the hand-over: going to the title makes Game_Uninit read the system
        // record back, which would lose what was not yet written.
        g_GameServices.systemDataSave();
        s_startMode = 5;
        next = MODE_TITLE;
        break;
    default: return;  // entry 4 and unknown entries end with nothing after them
    }
    // Game_Uninit chooses its clean-up from this value, so it is set along with the manager's next
    // mode.
    s_nextMode = next;
    if (Manager()) Manager()->SetNext(next);
}

void Game_DrawForDialog()
{
    // No row is shown as hovered under the dialog, and the help bar is drawn without being
    // advanced.
    g_GameServices.drawGame(-1, 1);
    HelpBar_Draw();
}
