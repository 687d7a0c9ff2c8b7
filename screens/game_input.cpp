// The game mode's input: the activation guard, the menu by keys, the function keys, the menu
// rows, the clicks and keys on the message, Ctrl skip, the choices and the script buttons.
#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/layer.h"
#include "platform/button.h"
#include "platform/input.h"
#include "savedata/gamedata.h"
#include "screens/game.h"
#include "screens/game_window.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"
#include "script/cmd_message_types.h"
#include "script/msg.h"

namespace {

enum : int32_t { TIMER_CTRL_PAUSE = 2 };

// The function keys in the order in which the first pressed one is taken, with their buttons.
const struct {
    int32_t key;
    int32_t button;
} kMenuKeys[] = {
    {KEY_F3, SYSMENU_SAVE},  {KEY_F4, SYSMENU_LOAD},  {KEY_F5, SYSMENU_OPTION}, {KEY_F6, SYSMENU_LOG},
    {KEY_F7, SYSMENU_QSAVE}, {KEY_F8, SYSMENU_QLOAD}, {KEY_F9, SYSMENU_AUTO},   {KEY_SPACE, SYSMENU_HIDE},
};

BUTTON_ENTRY& Row(int32_t row) { return g_CfgGame.buttons[row]; }

int Pressed(uint32_t action) { return g_ScreenServices.actionPressed(action); }
int Triggered(uint32_t action) { return g_ScreenServices.actionTriggered(action); }

// Without a mode manager the phase counts as main, so input then takes the ordinary message path.
uint32_t Phase() { return g_ModeManager ? g_ModeManager->GetPhase() : GAME_PHASE_MAIN; }

// The script button of a row, or -1 when the row is none or one of the message's items.
int32_t ButtonOfRow(int32_t row)
{
    // Row 13 gives 0, while row 12, the panel, gives -1 and is turned away by the range test.
    const int32_t j = row - GAME_ROW_ITEM;
    if (j < 0 || j >= SCRIPT_BUTTON_COUNT) return -1;
    const int32_t items = g_Msg ? g_Msg->GetItemCount() : 0;
    // The first rows from 13 on belong to the message's items. With 3 items, rows 13 to 15 give -1
    // and row 16 gives script button 3.
    return j >= items ? j : -1;
}

// The button row a function key pressed this frame acts on; -1 none. The first pressed key
// decides: when its button is not in state 1, no key acts this frame.
int32_t KeyRow()
{
    // A held shift switches off the whole key table for the frame.
    if (g_GameServices.keyHeld(KEY_LSHIFT) || g_GameServices.keyHeld(KEY_RSHIFT)) return -1;
    for (const auto& k : kMenuKeys) {
        if (!g_GameServices.keyPressed(k.key)) continue;
        // The test reads the mode's state word, not the row's enabled flag. The rows of a closed
        // sliding menu are disabled, yet their function keys must go on working.
        const bool on = Game_ModeWords()->menuState[k.button] == SYSMENU_STATE_ENABLED;
        return on ? GAME_ROW_SYSMENU + k.button : -1;
    }
    return -1;
}

void OpenLog()
{
    g_GameServices.msgLogOpen();
    // The mode is read after msgLogOpen, so the timer call is made only when the log is the
    // current mode by then.
    if (g_ModeManager && g_ModeManager->GetMode() == MODE_MSGLOG) g_GameServices.timers(TIMER_CTRL_PAUSE);
}

void MenuAction(int32_t button)
{
    switch (button) {
    case SYSMENU_SAVE: Game_GotoSave(); break;
    case SYSMENU_LOAD: Game_GotoLoad(); break;
    case SYSMENU_OPTION: Game_GotoOption(); break;
    case SYSMENU_AUTO: Game_ToggleAuto(); break;
    case SYSMENU_SKIP: Game_ToggleSkip(); break;
    case SYSMENU_LOG: OpenLog(); break;
    case SYSMENU_TITLE:
        // Game_GotoTitle plays no sound itself, unlike the save, load and option actions, so it is
        // played here.
        g_ScreenServices.playSe(SCREEN_SE_CANCEL);
        Game_GotoTitle();
        break;
    case SYSMENU_HIDE: Game_MainToPause(); break;
    case SYSMENU_CLOSE: Game_CloseMenuByButton(); break;
    case SYSMENU_QSAVE: Game_QuickSave(); break;
    case SYSMENU_QLOAD: Game_QuickLoad(); break;
    default: break;
    }
}

void MainPhase(int32_t row)
{
    // Cancel uses up the frame even when cancelHides is zero: no menu row, function key or click
    // is looked at after it.
    if (Pressed(ACTION_CANCEL)) {
        if (Game_ModeWords()->cancelHides) Game_MainToPause();
        return;
    }
    // The cursor sound marks a move onto a menu button, an item or a script button. The tab, the
    // panel, the screen row and no row at all stay silent.
    if (row != g_ButtonSet.GetPrevious() && row != -1 && row != GAME_ROW_TAB && row != GAME_ROW_PANEL &&
        row != GAME_ROW_SCREEN)
        g_ScreenServices.playSe(SCREEN_SE_CURSOR);

    const int32_t keyRow = KeyRow();
    // A function key outranks the pointer, whose row is ignored for this frame.
    const int32_t target = keyRow >= 0 ? keyRow : row;
    if (target == GAME_ROW_TAB) {
        // The tab opens the menu by hovering alone. The test keeps the slide from starting again
        // while the menu is already open.
        if (!g_MenuOpen) Game_OpenMenu();
    } else if (target >= GAME_ROW_SYSMENU && target < GAME_ROW_PANEL) {
        const int32_t button = target - GAME_ROW_SYSMENU;
        const bool decide = Pressed(ACTION_DECIDE) != 0;
        // A function key acts at once, but a row under the pointer or the focus also needs the
        // decide action.
        if (keyRow >= 0 ? (button != SYSMENU_TITLE && button != SYSMENU_CLOSE) : decide) MenuAction(button);
    } else if (target == GAME_ROW_PANEL) {
        // The panel itself does nothing.
    } else if (g_MenuOpen && g_MenuStage == 0) {
        // Reached from an item, a script button, the screen row or no row while the open menu is
        // at rest. The frame's click goes no further, so it does not also advance the message.
        Game_CloseMenu();  // moving off the menu closes it
    } else {
        Game_OnClick(row);
    }
}

}  // namespace

// Returns 1 when the activation guard, a menu key or the end of a demo has used up the frame,
// otherwise 0. The row is the one hovered now; g_ButtonSet.GetPrevious() supplies the one to
// compare it with.
int Game_OnInput(int32_t row)
{
    if (Game_InputGuarded(g_GameServices.milliseconds())) return 1;
    const uint32_t phase = Phase();
    const uint32_t style = g_CfgGame.sysMenuStyle;

    if (phase == GAME_PHASE_MAIN && g_CfgGame.menuByKeys && (style == SYSMENU_TOP || style == SYSMENU_BOTTOM)) {
        if (Triggered(ACTION_DOWN) && !g_MenuOpen) {
            g_ButtonSet.FocusFirst(GAME_ROW_SYSMENU);
            Game_OpenMenu();
            return 1;
        }
        // Up closes the menu only once it is at rest; during a slide the key falls through to the
        // focus movement below.
        if (Triggered(ACTION_UP) && g_MenuOpen && g_MenuStage == 0) {
            Game_CloseMenu();
            HelpBar_Hide();
            g_ButtonSet.FocusFirst(GAME_ROW_SCREEN);
            return 1;
        }
    }

    // This comes after the menu keys, which return early, so one Down or Up cannot both move the
    // menu and shift the focus.
    Sys_MoveFocusByKeys(row);
    // A choice newly under the pointer pulses from the start.
    if (row != g_ButtonSet.GetPrevious()) Game_StartAnim(2, 0);

    switch (phase) {
    case GAME_PHASE_MAIN: MainPhase(row); return 0;
    case GAME_PHASE_DEMO:
        if (row == 0 && Pressed(ACTION_DECIDE)) {
            Debug_Printf("game: demo to main.\n");
            // The phase is left first, by the same call that ends a pause, and only then is the
            // end of the script handled.
            Game_PauseToMain();
            Debug_Printf("game: end of script (by skip).\n");
            Game_OnEndOfScript();
            return 1;
        }
        break;
    case GAME_PHASE_PAUSE:
        if (row == 0 && (g_GameServices.keyPressed(KEY_SPACE) || Pressed(ACTION_CANCEL) || Pressed(ACTION_DECIDE))) {
            g_ScreenServices.playSe(SCREEN_SE_SELECT);
            Debug_Printf("game: pause to main.\n");
            Game_PauseToMain();
        }
        break;
    case GAME_PHASE_MOVIE:
        if (row == 0 && Game_ModeWords()->buttonMode != BTN_MODE_DEMO && Pressed(ACTION_DECIDE)) Game_MovieToMain();
        break;
    default: break;
    }
    return 0;
}

void Game_OnClick(int32_t row)
{
    if (Pressed(ACTION_PAGE_UP)) {
        OpenLog();
        return;
    }
    // The log opens even without a message, but everything from here on uses g_Msg.
    if (!g_Msg) return;
    if (g_Msg->TestFlags(MSG_SKIP)) {
        if (g_GameServices.keyClicked(KEY_LCONTROL) || g_GameServices.keyClicked(KEY_RCONTROL)) {
            g_Msg->SetFlags(MSG_SKIP, 0);
            return;
        }
        // While Ctrl is held during skip the rest is left out, so a decide neither advances the
        // text nor reaches the code below that would clear the skip flag.
        if (g_GameServices.keyHeld(KEY_LCONTROL) || g_GameServices.keyHeld(KEY_RCONTROL)) return;
    } else if (g_GameServices.keyPressed(KEY_LCONTROL) || g_GameServices.keyPressed(KEY_RCONTROL)) {
        g_Msg->SetFlags(MSG_SKIP, 1);
        // Skip and auto exclude each other here as they do in the menu's toggles.
        g_Msg->SetFlags(MSG_AUTO, 0);
        return;
    }

    int repeat;
    if (Pressed(ACTION_PAGE_DOWN) || Pressed(ACTION_DECIDE)) {
        // 0 stands for a fresh press and 1 for a trigger without one. Click is told which it was,
        // and script buttons react to 0 only.
        repeat = 0;
    } else if (Triggered(ACTION_DECIDE)) {
        repeat = 1;
    } else {
        // Hover events run only in frames without a decide, so a click event and a hover event do
        // not start in the same call.
        Game_UpdateScriptButtonHover(row);
        return;
    }

    const int32_t k = row - GAME_ROW_ITEM;
    if (k >= 0 && k < SCRIPT_BUTTON_COUNT) {
        const int32_t items = g_Msg->GetItemCount();
        if (k < items) {
            // The choice counts only when Click accepts it. Row 15 then puts 2 in the result
            // register, and the item rows are disabled so that it cannot be made twice.
            if (g_Msg->Click(repeat, 1)) {
                g_GameServices.setResultReg(static_cast<uint32_t>(k));
                for (int32_t i = 0; i < items && i < SCRIPT_BUTTON_COUNT; ++i) Row(GAME_ROW_ITEM + i).enabled = 0;
            }
        } else {
            const uint8_t kind = g_GameData.scriptButtons[k].kind;
            if (repeat == 0 && (kind == SCRIPT_BUTTON_RECT || kind == SCRIPT_BUTTON_LAYER))
                Game_RunScriptButtonEvent(k, 0);
        }
        return;
    }
    // A decide on any other row advances the text, and the flags are cleared even when no text is
    // valid.
    if (g_Msg->IsTextValid()) g_Msg->Click(repeat, 0);
    g_Msg->SetFlags(MSG_AUTO | MSG_SKIP, 0);
}

// Gives back the row that hover handling should use: the same row, or -1 when the pointer is over
// a transparent pixel of a layer button with pixelTest set.
int32_t Game_FilterHover(int32_t row)
{
    const int32_t j = ButtonOfRow(row);
    if (j < 0) return row;
    const SCRIPT_BUTTON& b = g_GameData.scriptButtons[j];
    if (b.kind != SCRIPT_BUTTON_LAYER || !b.pixelTest) return row;
    // A layer number from the script or a save that names no script layer has no pixels.
    CG2DL* layer = b.layer < static_cast<uint32_t>(LAYER_SCRIPT_COUNT) ? g_Layers[b.layer] : nullptr;
    int32_t cx = 0, cy = 0;
    g_ButtonSet.GetMousePos(&cx, &cy);
    // HitTest answers 1 when the pixel's alpha equals the value: a transparent pixel drops the hover.
    if (!layer || layer->HitTest(g_ButtonSet.ToLogicalX(cx), g_ButtonSet.ToLogicalY(cy), 0) != 1) return row;
    // The button set must forget the row too, or it would disagree with the -1 returned here.
    g_ButtonSet.SetCurrent(-1);
    return -1;
}

void Game_UpdateScriptButtonHover(int32_t row)
{
    const int32_t items = g_Msg ? g_Msg->GetItemCount() : 0;
    const int32_t previous = g_ButtonSet.GetPrevious();
    // Slots below the item count are taken by the message's items, so script buttons start after
    // them.
    for (int32_t j = items < 0 ? 0 : items; j < SCRIPT_BUTTON_COUNT; ++j) {
        const uint8_t kind = g_GameData.scriptButtons[j].kind;
        if (kind != SCRIPT_BUTTON_RECT && kind != SCRIPT_BUTTON_LAYER) continue;
        const int32_t r = GAME_ROW_ITEM + j;
        // Slots are visited in rising order. Moving from button 5 to 7 runs the leave event of 5
        // first, but moving from 7 to 5 runs the enter event of 5 first.
        if (row == r && previous != r) Game_RunScriptButtonEvent(j, 1);
        if (previous == r && row != r) Game_RunScriptButtonEvent(j, 2);
    }
}

void Game_RunScriptButtonEvent(int32_t button, int32_t event)
{
    // Event 0 is the click, 1 the pointer entering and 2 leaving; the number indexes both label
    // and action.
    if (button < 0 || button >= SCRIPT_BUTTON_COUNT || event < 0 || event > 2) return;
    const SCRIPT_BUTTON& b = g_GameData.scriptButtons[button];
    const int32_t pc = static_cast<int32_t>(b.label[event]);
    // Action 1 jumps to the label and 2 calls it; any other value leaves the event without effect.
    switch (b.action[event]) {
    case 1: g_GameServices.scriptJump(pc); break;
    case 2: g_GameServices.scriptCall(pc); break;
    default: break;
    }
}

void Game_UpdateScriptButtonRects()
{
    const int32_t items = g_Msg ? g_Msg->GetItemCount() : 0;
    for (int32_t j = items < 0 ? 0 : items; j < SCRIPT_BUTTON_COUNT; ++j) {
        const SCRIPT_BUTTON& b = g_GameData.scriptButtons[j];
        BUTTON_ENTRY& e = Row(GAME_ROW_ITEM + j);
        // Only enabled layer buttons follow their layer. The range test must stay ahead of the
        // g_Layers access below.
        if (!e.enabled || b.kind != SCRIPT_BUTTON_LAYER || b.layer >= static_cast<uint32_t>(LAYER_SCRIPT_COUNT))
            continue;
        CG2DL* layer = g_Layers[b.layer];
        int32_t x, y, w, h;
        // When the layer gives no rectangle the row keeps its last one.
        if (layer && layer->GetRect(&x, &y, &w, &h) == 1) {
            e.x = x;
            e.y = y;
            e.w = w;
            e.h = h;
        }
    }
}
