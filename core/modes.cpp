// The table of the 15 modes. A mode whose screen is not built yet has empty functions, so the
// program runs and closes; each screen puts its own three functions in its row.
#include "core/boot_mode.h"
#include "core/modemanager.h"
#include "core/system.h"
#include "screens/album.h"
#include "screens/dialog.h"
#include "screens/game.h"
#include "screens/home.h"
#include "screens/music.h"
#include "screens/replay.h"
#include "screens/theatre.h"

namespace {

int Empty(CMODE_MANAGER*, int32_t) { return 0; }

struct MODE_ROW {
    MODE_FUNC init, main, uninit;
};

const MODE_ROW kModes[MODE_COUNT] = {
    {Boot_Init, Boot_Main, Boot_Uninit},   // MODE_BOOT
    {Empty, Empty, Empty},   // MODE_TITLE
    {Game_Init, Game_Main, Game_Uninit},   // MODE_GAME
    {Empty, Empty, Empty},   // MODE_SAVEDATA
    {Empty, Empty, Empty},   // MODE_OPTION
    {Album_Init, Album_Main, Album_Uninit},   // MODE_ALBUM
    {Music_Init, Music_Main, Music_Uninit},   // MODE_MUSIC
    {Replay_Init, Replay_Main, Replay_Uninit},   // MODE_REPLAY
    {Theatre_Init, Theatre_Main, Theatre_Uninit},   // MODE_THEATRE
    {Home_Init, Home_Main, Home_Uninit},   // MODE_HOME
    {Empty, Empty, Empty},   // MODE_MSGLOG
    {Dlg_Init, Dlg_Main, Dlg_Uninit},   // MODE_DLG
    {Empty, Empty, Empty},   // MODE_NAMEENTRY
    {Empty, Empty, Empty},   // MODE_CHAPTER
    {Empty, Empty, Empty},   // MODE_MAP
};

}  // namespace

void System_RegisterModes(CMODE_MANAGER* manager)
{
    for (int32_t id = 0; id < MODE_COUNT; id++)
        manager->Register(id, kModes[id].init, kModes[id].main, kModes[id].uninit);
}
