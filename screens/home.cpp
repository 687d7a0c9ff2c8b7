// The home menu on the plain skeleton: four phases, no music, no help texts.
//
// A target is kept only when it is a mode entered by a switch; the screens that only run over
// the game (dialog, message log, name entry, chapter, map) and numbers outside the mode table
// are turned off at load.
#include "screens/home.h"

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "screens/gallery.h"
#include "screens/skeleton.h"

int32_t g_HomeTarget = -1;

namespace {

enum : uint32_t {
    PIC_FIRST = 350,
    PIC_END = 385,
    PIC_TO_SURFACE = 250,
    SURF_HOME_BACKGROUND = SURF_MODE,  // 600
    SURF_HOME_BUTTON = 601,            // + 2i normal, + 2i + 1 hovered
    SURF_HOME_BACK = 633,
    SURF_HOME_COUNT = 35,
};

CSTEP_SEQ s_fade;
CMODE_MANAGER* s_manager = nullptr;

HOME_CONFIG& Cfg() { return g_CfgHome; }

// The modes entered by a switch: title to home (1 to 9). The dialog, message log, name entry,
// chapter and map (10 to 14) only run over the game.
bool SwitchTarget(uint32_t mode) { return mode >= MODE_TITLE && mode <= MODE_HOME; }

void OnLoaded()
{
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < Cfg().menuCount; i++) g_ButtonSet.SetEnabled(i, static_cast<int32_t>(Cfg().target[i]));
    g_ButtonSet.SetEnabled(HOME_ROW_BACK, 1);
}

void Draw(int32_t hovered)
{
    Gallery_DrawFull(SURF_BACKBUFFER, SURF_HOME_BACKGROUND);
    for (int32_t i = 0; i < Cfg().menuCount; i++)
        if (g_ButtonSet.IsEnabled(i))
            Gallery_DrawButton(SURF_BACKBUFFER, SURF_HOME_BUTTON + 2 * i + (hovered == i), Cfg().buttons[i], 0);
    if (g_ButtonSet.IsEnabled(HOME_ROW_BACK))
        Gallery_DrawButton(SURF_BACKBUFFER, SURF_HOME_BACK + (hovered == HOME_ROW_BACK), Cfg().buttons[HOME_ROW_BACK],
                           0);
}

void HandOver() { s_manager->SetNext(g_HomeTarget == -1 ? MODE_TITLE : g_HomeTarget); }

SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "home";
    d.buttons = Cfg().buttons;
    d.buttonCount = HOME_ROW_COUNT;
    d.seqs = &s_fade;
    d.seqCount = 1;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Home_LoadJob;
    d.musicEntry = -1;
    d.onLoaded = OnLoaded;
    d.onInput = Home_OnInput;
    d.draw = Draw;
    d.handOver = HandOver;
    return d;
}

}  // namespace

int Home_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_HOME, entry);
    HOME_CONFIG& c = Cfg();
    if (c.menuCount < 0) c.menuCount = 0;
    if (c.menuCount > HOME_MENU_COUNT) c.menuCount = HOME_MENU_COUNT;
    for (uint32_t& t : c.target)
        if (!SwitchTarget(t)) t = 0;
    return 0;
}

uint32_t Home_LoadJob(void*) { return Screen_LoadPictures(PIC_FIRST, PIC_END, PIC_TO_SURFACE, 1); }

void Home_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = s.actionPressed(ACTION_DECIDE) != 0;
    if (decide && hovered == HOME_ROW_BACK) {
        s.playSe(SCREEN_SE_CANCEL);
        g_HomeTarget = -1;
    } else if (decide && hovered >= 0 && hovered < Cfg().menuCount) {
        s.playSe(SCREEN_SE_DECIDE);
        g_HomeTarget = static_cast<int32_t>(Cfg().target[hovered]);
    } else if (!decide && s.actionPressed(ACTION_CANCEL)) {
        s.playSe(SCREEN_SE_CANCEL);
        g_HomeTarget = -1;
    } else {
        if (!decide) Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
        return;
    }
    Screen_BeginOut(Desc(), s_manager);
}

int Home_Init(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Screen_Init(Desc(), manager, nullptr);
}

int Home_Main(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Screen_Main(Desc(), manager);
}

int Home_Uninit(CMODE_MANAGER*, int32_t) { return Screen_Uninit(Desc(), SURF_MODE, SURF_HOME_COUNT); }
