// The game's message engine and its links into the save data.
#include <new>

#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "script/backlog.h"
#include "script/msg.h"
#include "screens/game.h"

static_assert(sizeof(g_GameData.messageBlock) == sizeof(MSG_SAVE_BLOCK), "the game data holds one save block");
static_assert(offsetof(GAME_DATA, intVars) == offsetof(GAME_DATA, stringVars) + sizeof(MSG_VARIABLES::strings),
              "the integer variables follow the string variables");

namespace {

void SaveBlock(void* block)
{
    if (g_Msg) g_Msg->SaveState(block);
}

void LoadBlock(const void* block)
{
    if (g_Msg) g_Msg->LoadState(block);
}

void Clear()
{
    if (g_Msg) g_Msg->ClearText();
}

}  // namespace

const MSG_VARIABLES* Msg_GameVariables()
{
    return reinterpret_cast<const MSG_VARIABLES*>(&g_GameData.stringVars);
}

void Msg_LinkSaveData()
{
    g_SaveLinks.msgSaveState = SaveBlock;
    g_SaveLinks.msgLoadState = LoadBlock;
    g_SaveLinks.msgClearText = Clear;
    g_SaveLinks.backlogSetEnabled = Backlog_SetEnabled;
}

void Msg_ApplySpeed()
{
    const ENV_SETTINGS& settings = g_SystemData.settings;
    if (g_Msg) g_Msg->SetSpeed(static_cast<int32_t>(settings.messageSpeed), settings.skipMode == 1 ? 1 : 0);
}

int Msg_InitStep()
{
    if (!g_Msg) g_Msg = new (std::nothrow) CMSG();
    if (!g_Msg) return 1;
    Msg_LinkSaveData();
    Game_HandWaitIcon();
    return 0;
}

int Msg_ReleaseStep()
{
    delete g_Msg;
    g_Msg = nullptr;
    return 0;
}
