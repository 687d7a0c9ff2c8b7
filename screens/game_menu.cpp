// The game's system menu: its eleven buttons and their states, the slide of the panel in the
// styles that hide it, its draw, help texts, auto and skip, and the actions behind the buttons:
// the save, load, option and title screens, quick save and quick load.
#include <cstdio>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "savedata/gamedata.h"
#include "screens/game.h"
#include "screens/game_screens.h"
#include "screens/game_window.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"
#include "script/msg.h"

extern CSTEP_SEQ g_GameFadeSeq;

namespace {

enum : int32_t { ICON_ALPHA_DISABLED = -192, SLIDE_FRAMES = 12 };

// The system picture of each button's normal icon; +1 hovered, +2 auto and skip switched on.
const int32_t kIconBase[SYSMENU_BUTTON_COUNT] = {4, 6, 8, 10, 14, 18, 20, 22, 24, 26, 28};

// Indexed by row minus GAME_ROW_SYSMENU, so the order has to match the button numbers.
const char* const kHelpTexts[SYSMENU_BUTTON_COUNT] = {
    "ゲームデータをセーブする",
    "ゲームデータをロードする",
    "環境設定を行う",
    "メッセージを自動で送る",
    "メッセージをスキップする",
    "メッセージ ログを表示する",
    "ゲームを終了して、タイトル画面に戻る",
    "表示中のテキストをすべて消す",
    "ゲームに戻る",
    "ゲームデータをクイック セーブする",
    "ゲームデータをクイック ロードする",
};

// Key 0 holds the panel off screen, key 1 slides it in, key 2 out; positions are written
// before each start from row 12.
STEP_KEY s_slideKeys[3] = {
    {0, 0, 0, STEP_LINEAR},
    {0, 0, SLIDE_FRAMES, STEP_SINE_OUT},
    {0, 0, SLIDE_FRAMES, STEP_LINEAR},
};

// Down to -192 in 30 frames and back in 30, which makes a 60-frame pulse when looped.
const STEP_KEY kPulseKeys[2] = {
    {0, -192, 30, STEP_LINEAR},
    {-192, 0, 30, STEP_LINEAR},
};

const STEP_KEY kFadeKeys[2] = {
    {0, 256, 15, STEP_LINEAR},
    {256, 0, 15, STEP_LINEAR},
};

BUTTON_ENTRY& Row(int32_t row) { return g_CfgGame.buttons[row]; }
uint32_t Style() { return g_CfgGame.sysMenuStyle; }
// Any style value other than SYSMENU_FIXED counts as sliding.
bool Sliding() { return Style() != SYSMENU_FIXED; }
uint32_t Phase() { return g_ModeManager ? g_ModeManager->GetPhase() : GAME_PHASE_MAIN; }

bool SavingAllowed()
{
    // Without saveAnyTime, saving needs a valid message whose text is completely shown.
    if (g_CfgSaveData.saveAnyTime != 0) return true;
    return g_Msg && g_Msg->IsTextValid() && g_Msg->TestFlags(MSG_SHOWN);
}

// The save screen's sound on the screens' voice channel, or the decide sound.
void QuickSound()
{
    const int32_t entry = g_CfgSaveData.saveSound;
    if (entry == -1) g_ScreenServices.playSe(SCREEN_SE_DECIDE);
    else g_ScreenServices.playVoice(entry);
}

void WriteSlideKeys()
{
    // The panel's size is read from its row at each call, so the keys follow the table as it
    // stands.
    const BUTTON_ENTRY& panel = Row(GAME_ROW_PANEL);
    int32_t off, on = 0;
    switch (Style()) {
    case SYSMENU_TOP: off = -panel.h; break;
    case SYSMENU_BOTTOM:
        off = g_ScreenH;
        // With a screen 600 high and a panel of 80, the bottom style slides from 600 to 520. The
        // top style would go from -80 to 0.
        on = g_ScreenH - panel.h;
        break;
    // For the side style these are offsets added to the panel's x, so a panel 200 wide starts 200
    // to the right and ends at 0.
    default: off = panel.w; break;
    }
    s_slideKeys[0].from = s_slideKeys[0].to = off;
    s_slideKeys[1].from = off;
    s_slideKeys[1].to = on;
    s_slideKeys[2].from = on;
    s_slideKeys[2].to = off;
}

void HandTo(int32_t mode)
{
    // The target has to be set before the fade that leads to it is started.
    Game_SetNextMode(mode);
    Game_FadeOutToNext();
}

int32_t ReplayBack()
{
    int32_t scene = -1, entry = 0, back = -1;
    g_GameServices.replayState(&scene, &entry, &back);
    // The return mode means something only while a replay scene is set; -1 tells the caller that
    // there is none.
    return scene == -1 ? -1 : back;
}

// Auto and skip exclude each other: switching one on switches the other off.
void ToggleMode(uint32_t flag, uint32_t other)
{
    // The sound answers the button even when the phase or a missing message then refuses the
    // switch.
    g_ScreenServices.playSe(SCREEN_SE_SELECT);
    if (Phase() != GAME_PHASE_MAIN || !g_Msg) return;
    const bool on = !g_Msg->TestFlags(flag);
    g_Msg->SetFlags(flag, on);
    if (on) g_Msg->SetFlags(other, 0);
}

}  // namespace

void Game_SetMenuButtonState(int32_t index, uint32_t state)
{
    if (index < 0 || index >= SYSMENU_BUTTON_COUNT) return;
    Game_ModeWords()->menuState[index] = state;
    // States above SYSMENU_STATE_DISABLED are only remembered in the state word; the row keeps its
    // value and enabled flag.
    if (state > SYSMENU_STATE_DISABLED) return;
    BUTTON_ENTRY& e = Row(GAME_ROW_SYSMENU + index);
    // Game_DrawMenu skips rows with value 0, so a hidden button vanishes while a disabled one is
    // still drawn, faintly.
    e.value = state == SYSMENU_STATE_HIDDEN ? 0 : 1;
    // The rows of a sliding menu can be hit only while it is open and at rest, so that the
    // closed menu leaves no invisible clickable rows.
    const bool reachable = !Sliding() || (g_MenuOpen && g_MenuStage == 0);
    e.enabled = state == SYSMENU_STATE_ENABLED && reachable ? 1 : 0;
}

void Game_ToggleAuto() { ToggleMode(MSG_AUTO, MSG_SKIP); }
void Game_ToggleSkip() { ToggleMode(MSG_SKIP, MSG_AUTO); }

void Game_OpenMenu()
{
    if (!Sliding()) return;
    Debug_Printf("    system-menu: open.\n");
    // g_MenuOpen stays 1 until the closing slide has ended. g_MenuStage tells the parts apart: 1
    // sliding in, 0 at rest, -1 sliding out.
    g_MenuOpen = 1;
    g_MenuStage = 1;
    Game_StartAnim(1, 1);
    // The tab is switched off so that hovering over it does nothing while the menu is out. The
    // button rows follow only when the slide is complete.
    Row(GAME_ROW_TAB).enabled = 0;
}

void Game_CloseMenu()
{
    // The fixed menu has nothing to close: its buttons keep working.
    if (!Sliding()) return;
    Debug_Printf("    system-menu: close.\n");
    // g_MenuOpen is left at 1 here, since both the slide update and the drawing of the buttons
    // depend on it.
    g_MenuStage = -1;
    Game_StartAnim(1, 2);
    // Rows 1 to 12, the eleven buttons and the panel, stop reacting at once, not at the end of the
    // slide.
    for (int32_t row = GAME_ROW_SYSMENU; row <= GAME_ROW_PANEL; ++row) Row(row).enabled = 0;
}

void Game_CloseMenuByButton()
{
    g_ScreenServices.playSe(SCREEN_SE_CANCEL);
    Game_CloseMenu();
}

void Game_UpdateMenuSlide(float frames)
{
    if (Game_ModeWords()->buttonMode != BTN_MODE_NORMAL || !Sliding() || !g_MenuOpen || g_MenuStage == 0) return;
    // A zero answer means the slide is still running; the rows change only after it has ended.
    if (!g_MenuSlideSeq.FrameMove(frames)) return;
    if (g_MenuStage == 1) {
        Debug_Printf("    system-menu: open - complete.\n");
        g_MenuStage = 0;
        const GAME_MODE_WORDS* words = Game_ModeWords();
        int32_t firstX = -1;
        for (int32_t i = 0; i < SYSMENU_BUTTON_COUNT; ++i) {
            // The state words decide which rows come alive, so a state set by
            // Game_SetMenuButtonState during the slide is respected.
            if (words->menuState[i] != SYSMENU_STATE_ENABLED) continue;
            Row(GAME_ROW_SYSMENU + i).enabled = 1;
            if (firstX < 0) firstX = Row(GAME_ROW_SYSMENU + i).x;
        }
        // With the first enabled button at x 100 the tab's anchor offset becomes 124, 12. When no
        // button is enabled the old anchor stays.
        if (firstX >= 0) {
            Row(GAME_ROW_TAB).anchorDx = firstX + 24;
            Row(GAME_ROW_TAB).anchorDy = 12;
        }
        Row(GAME_ROW_PANEL).enabled = 1;
    } else {
        Debug_Printf("    system-menu: close - complete (stage=%d).\n", g_MenuStage);
        // The tab comes back only now, so the menu cannot be opened again in the middle of its
        // closing slide.
        Row(GAME_ROW_TAB).enabled = 1;
        g_MenuOpen = 0;
        if (g_ModeManager) g_ModeManager->SetPhase(GAME_PHASE_MAIN);
        g_MenuStage = 0;
    }
}

void Game_DrawMenu(int32_t row)
{
    if (Game_ModeWords()->buttonMode != BTN_MODE_NORMAL) return;
    const SCREEN_SERVICES& sv = g_ScreenServices;
    G2D_SetClipRect(0, 0, g_ScreenW, g_ScreenH);
    const uint32_t style = Style();
    const BUTTON_ENTRY& panel = Row(GAME_ROW_PANEL);
    int32_t s = 0;
    if (style != SYSMENU_FIXED) {
        if (!g_MenuOpen && g_MenuStage == 0) return;
        // One number carries the slide: it is the panel's y in the top and bottom styles and an
        // offset to x in the side style.
        s = g_MenuSlideSeq.GetDataI();
        const int32_t px = style == SYSMENU_SIDE ? panel.x + s : 0;
        const int32_t py = style == SYSMENU_SIDE ? 0 : s;
        sv.blit(SURF_BACKBUFFER, SURF_SYSTEM_IMAGE + 3, px, py, 0, 0, panel.w, panel.h, G2D_OP_ALPHA | G2D_OP_CLIP, 0,
                0, 0, 0);
        if (!g_MenuOpen) return;
    }
    const uint32_t flags = g_Msg ? g_Msg->TestFlags(MSG_AUTO | MSG_SKIP) : 0;
    for (int32_t i = 0; i < SYSMENU_BUTTON_COUNT; ++i) {
        const BUTTON_ENTRY& b = Row(GAME_ROW_SYSMENU + i);
        if (b.value == 0) continue;
        int32_t x = b.x, y = b.y;
        // The button keeps its place within the panel. With the panel's row at y 520, a button at
        // 530 and the slide at 600, it is drawn at 610, and at 530 once the slide reaches 520.
        if (style == SYSMENU_TOP || style == SYSMENU_BOTTOM) y = b.y - panel.y + s;
        else if (style == SYSMENU_SIDE) x = b.x + s;
        int32_t icon = kIconBase[i];
        if (row == GAME_ROW_SYSMENU + i) icon += 1;
        // The two steps add up: a switch with base 14 uses 14 plain, 15 hovered, 16 on and 17 on
        // and hovered. That is why the auto and skip bases have four pictures each.
        if ((i == SYSMENU_AUTO && (flags & MSG_AUTO)) || (i == SYSMENU_SKIP && (flags & MSG_SKIP))) icon += 2;
        sv.blit(SURF_BACKBUFFER, SURF_SYSTEM_IMAGE + icon, x, y, 0, 0, b.w, b.h, G2D_OP_ALPHA | G2D_OP_CLIP,
                b.enabled ? 0 : ICON_ALPHA_DISABLED, 0, 0, 0);
    }
}

void Game_ShowMenuHelp(int32_t row)
{
    if (Phase() != GAME_PHASE_MAIN || !g_CfgGame.menuHelp) return;
    if (row >= GAME_ROW_SYSMENU && row < GAME_ROW_PANEL) {
        HelpBar_Show(row, kHelpTexts[row - GAME_ROW_SYSMENU]);
    } else if (row == GAME_ROW_TAB) {
        // In the sliding styles the tab leaves the help bar as it is; the fixed style clears it.
        if (!Sliding()) HelpBar_Hide();
    } else {
        HelpBar_Hide();
    }
}

// Kind 0 is the screen fade, 1 the menu panel and 2 the pulse of a hovered choice. Unknown kinds
// and keys out of range start nothing.
void Game_StartAnim(int32_t kind, int32_t key)
{
    switch (kind) {
    case 0:
        if (key >= 0 && key < 2) g_GameFadeSeq.Start(&kFadeKeys[key], 1, SEQ_ONCE);
        break;
    case 1:
        if (key < 0 || key > 2) break;
        WriteSlideKeys();
        // The resting key is held, while the slides in and out run once and so report their end to
        // Game_UpdateMenuSlide.
        g_MenuSlideSeq.Start(&s_slideKeys[key], 1, key == 0 ? SEQ_HOLD : SEQ_ONCE);
        break;
    case 2: g_ChoicePulseSeq.Start(kPulseKeys, 2, SEQ_LOOP); break;
    default: break;
    }
}

void Game_StartMenuRest()
{
    g_MenuStage = 0;
    // Key 0 has the same start and end, so the panel waits off screen at the place where the
    // opening slide begins.
    Game_StartAnim(1, 0);
}

void Game_GotoSave()
{
    if (!SavingAllowed()) return;
    Game_RequestThumbnail();
    g_ScreenServices.playSe(SCREEN_SE_DECIDE);
    // Mode 0 opens the shared save data screen for saving, mode 1 for loading.
    SaveData_SetMode(0);
    HandTo(MODE_SAVEDATA);
}

void Game_GotoLoad()
{
    g_ScreenServices.playSe(SCREEN_SE_DECIDE);
    SaveData_SetMode(1);
    HandTo(MODE_SAVEDATA);
}

void Game_GotoOption()
{
    g_ScreenServices.playSe(SCREEN_SE_DECIDE);
    HandTo(MODE_OPTION);
}

void Game_GotoTitle()
{
    if (Phase() != GAME_PHASE_MAIN) return;
    const int32_t back = ReplayBack();
    if (back == -1) {
        // Only the way to the title saves the system data; a replay goes straight back to the mode
        // it names.
        g_GameServices.systemDataSave();
        HandTo(MODE_TITLE);
    } else {
        HandTo(back);
    }
}

void Game_QuickSave()
{
    if (!SavingAllowed()) return;
    // The thumbnail is the frame on screen now, not the one captured last.
    Game_RequestThumbnail();
    g_GameServices.captureThumbnail();
    // A non-zero result means the save failed, and the player then hears no confirming sound.
    if (g_GameServices.gameDataSave(SAVE_SLOT_QUICK) != 0) return;
    QuickSound();
    g_GameServices.systemDataSave();
}

void Game_QuickLoad()
{
    char path[ENV_PATH_BYTES + 16];
    std::snprintf(path, sizeof path, "%sgame_%03d.sav", Env_GetStoragePath(), 0);
    // The file is checked before anything is faded out, so a missing quick save leaves the game
    // running undisturbed.
    if (g_GameServices.fileMissing(path)) {
        Debug_Printf("    q-load: no data.\n");
        return;
    }
    // Nothing is loaded here: the flag is set first and then the game mode is handed over to
    // itself.
    Game_SetQuickLoadPending(1);
    QuickSound();
    HandTo(MODE_GAME);
}
