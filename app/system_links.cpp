// Every link between modules, one line per entry.
#include "app/system_links.h"

#include "app/config_blocks.h"
#include "app/system.h"
#include "app/system_graphics.h"
#include "app/system_movie.h"
#include "app/system_script.h"

#include "screens/config_data.h"
#include "core/device_display.h"
#include "graphics/effects.h"
#include "graphics/front.h"
#include "graphics/layer_frame.h"
#include "platform/button.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "screens/album.h"
#include "screens/commands.h"
#include "screens/game.h"
#include "screens/game_screens.h"
#include "screens/game_window.h"
#include "screens/links.h"
#include "screens/option_settings.h"
#include "script/backlog.h"
#include "script/cmd_layer.h"
#include "script/cmd_message.h"
#include "script/cmd_message_types.h"
#include "script/command.h"
#include "script/msg.h"
#include "script/script.h"
#include "sound/sound.h"
#include "core/util/debug.h"

namespace {

// The link returns nothing, so a failed font load is only logged and the caller carries on.
void LoadMessageFonts()
{
    if (Msg_LoadGameFonts() != 0) Debug_Printf("[error] game: message fonts - not loaded.\n");
}

// The choice rows and script buttons of the message just parsed.
void LayoutChoices() { Game_LayoutChoices(); }

BUTTON_ENTRY* GameButtons() { return g_CfgGame.buttons; }
// Script buttons take the rows from SCRIPT_BUTTON_ROW_FIRST to SCRIPT_BUTTON_ROW_FIRST +
// SCRIPT_BUTTON_COUNT - 1. A table too short for the last of them stops the build instead of being
// overrun at run time.
static_assert(GAME_ROW_COUNT >= SCRIPT_BUTTON_ROW_FIRST + SCRIPT_BUTTON_COUNT, "a row for every script button");

// Read at each call and not copied while linking, because System_Boot links the modules before it
// loads the configuration.
int32_t VoiceFlagBase() { return static_cast<int32_t>(g_CfgOption.voiceFlagBase); }

// Folds every non-zero result of the front into 1, so the hook reports just 0 or 1.
int ResizePresenter(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY)
{
    return G2D_ResizeDisplay(resize, width, height, marginX, marginY) != 0 ? 1 : 0;
}

}  // namespace

// Has to run before Config_Load, which needs the block table set here; System_Boot therefore calls
// it first. It only stores pointers, so a second run writes the same links again.
void System_LinkModules()
{
    Config_SetBlocks(g_ConfigBlocks);

    SAVEDATA_LINKS& save = g_SaveLinks;
    save.msgSaveState = Msg_SaveGameBlock;
    save.msgLoadState = Msg_LoadGameBlock;
    save.msgClearText = Msg_ClearGameText;
    save.loadMessageFonts = LoadMessageFonts;
    save.renderMessageLines = Game_RenderMessageLines;
    save.scriptSaveState = Script_SaveGameBlock;
    save.scriptRestoreState = Script_RestoreGameBlock;
    save.scriptFreeTasks = Script_FreeGameTasks;
    save.textOverlayRender = TextOverlay_RenderSaved;
    save.textOverlayReset = TextOverlay_Reset;
    save.autoFreeLayersReset = AutoFreeLayers_Reset;
    save.backlogSetEnabled = Backlog_SetEnabled;
    save.optionApplySettings = Option_ApplySettings;
    save.getGameStartTime = Game_GetStartTime;
    save.setGameStartTime = Game_SetStartTime;
    save.milliseconds = SaveOs_Milliseconds;
    save.localTime = SaveOs_LocalTime;
    save.voiceChannel = Game_VoiceChannel;

    g_EffectRecords = GameData_EffectRecords();
    g_GraphicsLinks.taskRegister = Script_GetTaskRegister;
    // The address is stored, not a copy, so a later change to the settings in the system data is
    // seen through this pointer without linking again.
    g_SoundSettings = &g_SystemData.settings;

    CMD_MESSAGE_LINKS& message = g_CmdMessageLinks;
    message.layoutChoices = LayoutChoices;
    message.handWaitIcon = Game_HandWaitIcon;

    CMD_LINKS& command = g_CmdLinks;
    command.registerScreenCommands = Screen_RegisterCommands;
    command.requestThumbnail = Game_RequestThumbnail;
    command.recordPicture = Album_SetCgFlag;
    command.voiceFlagBase = VoiceFlagBase;

    CMD_BUTTON_LINKS& button = g_CmdButtonLinks;
    button.setButtonMode = Game_SetButtonMode;
    button.gameButtons = GameButtons;

    // A display-mode switch reaches the presenter and the button geometry through these two hooks,
    // so the device code needs no include of either module.
    DEVICE_DISPLAY_HOOKS& display = g_DeviceDisplayHooks;
    display.resizePresenter = ResizePresenter;
    display.setButtonGeometry = Button_SetGeometry;

    // These targets sit in the app layer above the screens. When the user agrees,
    // System_ConfirmQuit also clears g_CfgSystem.confirmQuit, so a screen that has asked through
    // this link is not followed by a second question when Window_OnClose calls the same function.
    SCREEN_LINKS& screen = g_ScreenLinks;
    screen.runScript = System_RunScript;
    screen.unload = System_Unload;
    screen.confirmQuit = System_ConfirmQuit;
    screen.stopMovie = System_StopMovie;
    screen.captureThumbnail = System_CaptureThumbnail;
}
