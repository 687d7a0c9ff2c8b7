// The table of the 15 modes. A mode whose screen is not built yet has an empty row, into which the
// mode manager refuses to switch or push; each screen puts its own three functions in its row.
#include "app/boot_mode.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "screens/album.h"
#include "screens/chapter.h"
#include "screens/dialog.h"
#include "screens/game.h"
#include "screens/home.h"
#include "screens/map.h"
#include "screens/msglog.h"
#include "screens/music.h"
#include "screens/nameentry.h"
#include "screens/option.h"
#include "screens/replay.h"
#include "screens/savescreen.h"
#include "screens/theatre.h"
#include "screens/title.h"

namespace {

const MODE_FUNC Empty = nullptr;

struct MODE_ROW {
    MODE_FUNC init, main, uninit;
};

const MODE_ROW kModes[MODE_COUNT] = {
    {Boot_Init, Boot_Main, Boot_Uninit},                 // MODE_BOOT
    {Title_Init, Title_Main, Title_Uninit},              // MODE_TITLE
    {Game_Init, Game_Main, Game_Uninit},                 // MODE_GAME
    {SaveData_Init, SaveData_Main, SaveData_Uninit},     // MODE_SAVEDATA
    {Option_Init, Option_Main, Option_Uninit},           // MODE_OPTION
    {Album_Init, Album_Main, Album_Uninit},              // MODE_ALBUM
    {Music_Init, Music_Main, Music_Uninit},              // MODE_MUSIC
    {Replay_Init, Replay_Main, Replay_Uninit},           // MODE_REPLAY
    {Theatre_Init, Theatre_Main, Theatre_Uninit},        // MODE_THEATRE
    {Home_Init, Home_Main, Home_Uninit},                 // MODE_HOME
    {MsgLog_Init, MsgLog_Main, MsgLog_Uninit},           // MODE_MSGLOG
    {Dlg_Init, Dlg_Main, Dlg_Uninit},                    // MODE_DLG
    {NameEntry_Init, NameEntry_Main, NameEntry_Uninit},  // MODE_NAMEENTRY
    {Chapter_Init, Chapter_Main, Chapter_Uninit},        // MODE_CHAPTER
    {Map_Init, Map_Main, Map_Uninit},                    // MODE_MAP
};

}  // namespace

void System_RegisterModes(CMODE_MANAGER* manager)
{
    for (int32_t id = 0; id < MODE_COUNT; id++)
        manager->Register(id, kModes[id].init, kModes[id].main, kModes[id].uninit);
}
