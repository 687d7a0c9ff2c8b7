// The game's message engine: its save block, text and fonts as the save data reaches them, and
// the drawing of its lines.
#include <algorithm>
#include <new>

#include "core/system_os.h"
#include "graphics/effects_fonts.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/font.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "script/cmd_message.h"
#include "script/msg.h"

// Links the engine in g_Msg to the game data, the system settings and the fonts. The save block
// passes through the engine, which copies it out or checks it on the way in. Msg_LoadGameFonts
// reads the engine's current font settings, so a restored block must be loaded before it runs.
static_assert(sizeof(g_GameData.messageBlock) == sizeof(MSG_SAVE_BLOCK), "the game data holds one save block");
// Msg_GameVariables lays one MSG_VARIABLES over both arrays, starting at stringVars; a gap between
// them would shift every integer variable.
static_assert(offsetof(GAME_DATA, intVars) == offsetof(GAME_DATA, stringVars) + sizeof(MSG_VARIABLES::strings),
              "the integer variables follow the string variables");

void Msg_SaveGameBlock(void* block)
{
    if (g_Msg) g_Msg->SaveState(block);
}

void Msg_LoadGameBlock(const void* block)
{
    if (g_Msg) g_Msg->LoadState(block);
}

void Msg_ClearGameText()
{
    if (g_Msg) g_Msg->ClearText();
}

int Msg_LoadGameFonts()
{
    if (!g_Msg) return 1;
    int32_t face = 0, size = 0, weight = 0, rubySize = 0, rubyWeight = 0;
    g_Msg->GetFontParams(&face, &size, &weight, &rubySize, &rubyWeight);
    return Font_LoadMessageFonts(face, size, weight, rubySize, rubyWeight);
}

const MSG_VARIABLES* Msg_GameVariables() { return reinterpret_cast<const MSG_VARIABLES*>(&g_GameData.stringVars); }

void Msg_ApplySpeed()
{
    const ENV_SETTINGS& settings = g_SystemData.settings;
    // Only skipMode 1 limits skipping to text already read.
    if (g_Msg) g_Msg->SetSpeed(static_cast<int32_t>(settings.messageSpeed), settings.skipMode == 1 ? 1 : 0);
}

int Msg_InitStep()
{
    // An existing engine is kept, so a second run does not lose its state.
    if (!g_Msg) g_Msg = new (std::nothrow) CMSG();
    if (!g_Msg) return 1;
    if (g_CmdMessageLinks.handWaitIcon) g_CmdMessageLinks.handWaitIcon();
    return 0;
}

int Msg_ReleaseStep()
{
    delete g_Msg;
    g_Msg = nullptr;
    return 0;
}
