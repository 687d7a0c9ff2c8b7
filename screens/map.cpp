/*
 * Runs the map mode, where the player picks an area or leaves through the system menu. The init
 * reads the wanted map from the game variables, a job loads its pictures, and OnLoaded picks a
 * plain fade or a zoom back from the area chosen before. Map_Main then advances the phase and
 * draws it. In the main phase Map_OnInput either opens the menu, hands over to the save or option
 * screen, or stores the chosen area and zooms into it. g_MapState and g_Seqs carry this between
 * frames.
 */
#include "screens/map.h"

#include <cmath>
#include <cstring>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "platform/util/satcast.h"
#include "savedata/flags.h"
#include "screens/game.h"
#include "screens/game_screens.h"
#include "screens/helpbar.h"
#include "screens/mode_args.h"
#include "screens/skeleton.h"
#include "script/msg.h"
#include "sound/sound.h"

// The skeleton's input step runs in its phase 2, which is the map's main phase too.
static_assert(static_cast<uint32_t>(MAP_PHASE_MAIN) == static_cast<uint32_t>(PHASE_MAIN), "map phases");

MAP_STATE g_MapState = {-1, -1, MODE_SAVEDATA, 0, 0, 0};

namespace {

enum SEQ : int32_t {
    SEQ_FADE = 0,
    SEQ_ZOOM = 1,
    SEQ_TITLE = 2,
    SEQ_HOVER = 3,
    SEQ_LABELS = 4,
    SEQ_DELAY = 5,
    SEQ_MENU = 6,
    SEQ_COUNT = 7,
};
CSTEP_SEQ g_Seqs[SEQ_COUNT];
CMODE_MANAGER* g_Manager = nullptr;

// The plain fades blend the background over black: 256 black, 0 the picture.
const STEP_KEY kFadeKeys[2] = {{256, 0, 15, STEP_LINEAR}, {0, 256, 15, STEP_LINEAR}};
// Percent of the screen size. The second key's end, 300, is also used for the pan in Map_Main, and
// the lengths 30 and 60 match the fades started along with them; change them together.
const STEP_KEY kZoomKeys[2] = {{150, 100, 30, STEP_SINE_OUT}, {100, 300, 60, STEP_SINE_IN}};
const STEP_KEY kTitleKey = {-255, 0, 15, STEP_LINEAR};
const STEP_KEY kHoverKey = {100, 120, 12, STEP_SINE_OUT};
const STEP_KEY kLabelKey = {-255, 0, 15, STEP_LINEAR};
const STEP_KEY kDelayKey = {0, 100, 1, STEP_LINEAR};
// Rebuilt from the panel's rectangle and the menu style at every open and close.
STEP_KEY g_MenuKey;

enum {
    MENU_SLIDE_FRAMES = 12,
    TITLE_ENTRY = 432,
    TRAIL_LEVEL = 32,
    SURF_MENU_PANEL = SURF_SYSTEM_IMAGE + 3,
    // Entries above this cannot name a picture of the archive and keep surface arithmetic safe.
    ENTRY_LIMIT = 0x40000000,
};
// System picture of each menu row's normal icon (rows 1 to 11).
const int32_t kMenuIconBase[11] = {4, 6, 8, 10, 14, 18, 20, 22, 24, 26, 28};

MAP_CONFIG& Cfg() { return g_CfgMap; }
BUTTON_ENTRY& Row(int32_t row) { return Cfg().buttons[row]; }
int32_t AreaRow(int32_t a) { return MAP_ROW_AREA + a; }

int32_t MusicEntry()
{
    const MAP_RECORD* r = Map_Record();
    return r ? r->musicEntry : -1;
}

// The label kind of an area, or null when its number lies outside the table.
const MAP_LABEL_KIND* LabelKind(const MAP_AREA& area)
{
    if (area.labelKind < 0 || area.labelKind >= MAP_LABEL_KIND_COUNT) return nullptr;
    return &Cfg().labelKinds[area.labelKind];
}
int32_t StripFrames(const MAP_AREA& area)
{
    // A result above 0 also proves that LabelKind is not null and that the strip height can be
    // divided by it; the callers rely on both.
    const MAP_LABEL_KIND* k = LabelKind(area);
    return k && k->frames > 0 ? k->frames : 0;
}

bool AreaOpen(int32_t a)
{
    // Added in 64 bits, so a large flagBase cannot overflow: 0x7FFFFFFF plus area 1 is past the
    // range and the area counts as closed.
    const int64_t flag = static_cast<int64_t>(Cfg().flagBase) + a;
    return flag <= 0x7FFFFFFF && GameFlag_Get(static_cast<int32_t>(flag)) != 0;
}

// Entries first .. first + count - 1 into surfaces from `surface`, when they can exist.
void LoadEntries(int64_t first, int32_t count, uint32_t surface)
{
    if (first < 0 || first + count > ENTRY_LIMIT) return;
    Screen_LoadPictures(static_cast<uint32_t>(first), static_cast<uint32_t>(first + count),
                        static_cast<int32_t>(surface) - static_cast<int32_t>(first), 0);
}

int32_t ScreenW()
{
    int32_t w = 0, h = 0;
    g_ScreenServices.screenSize(&w, &h);
    return w;
}
int32_t ScreenH()
{
    int32_t w = 0, h = 0;
    g_ScreenServices.screenSize(&w, &h);
    return h;
}

bool SlidingStyle()
{
    const uint32_t style = g_CfgGame.sysMenuStyle;
    return style == SYSMENU_TOP || style == SYSMENU_BOTTOM || style == SYSMENU_SIDE;
}

// The panel's closed and open positions for the menu style.
void MenuPositions(int32_t* closed, int32_t* open)
{
    // For the top and bottom styles the values are the panel's y: a panel 48 high on a 720 high
    // screen moves from 720 to 672 at the bottom. For the side style they are an offset added to
    // its x.
    const BUTTON_ENTRY& panel = Row(MAP_ROW_PANEL);
    switch (g_CfgGame.sysMenuStyle) {
    case SYSMENU_TOP:
        *closed = -panel.h;
        *open = 0;
        break;
    case SYSMENU_BOTTOM:
        *closed = ScreenH();
        *open = ScreenH() - panel.h;
        break;
    default:
        *closed = panel.w;
        *open = 0;
        break;
    }
}

int32_t MenuValue()
{
    if (g_Seqs[SEQ_MENU].IsRunning()) return g_Seqs[SEQ_MENU].GetDataI();
    int32_t closed = 0, open = 0;
    MenuPositions(&closed, &open);
    return g_MapState.menuOpen ? open : closed;
}

void StartMenuKey(int opening)
{
    int32_t closed = 0, open = 0;
    MenuPositions(&closed, &open);
    g_MenuKey = opening ? STEP_KEY{closed, open, MENU_SLIDE_FRAMES, STEP_SINE_OUT}
                        : STEP_KEY{open, closed, MENU_SLIDE_FRAMES, STEP_LINEAR};
    g_Seqs[SEQ_MENU].Start(&g_MenuKey, 1, SEQ_ONCE);
}

void OpenMenu()
{
    // Set at once and not at the end of the slide, because UpdateMenuSlide advances only an open
    // menu. The menu rows are turned on when the slide ends.
    g_MapState.menuOpen = 1;
    g_MapState.menuSliding = 1;
    StartMenuKey(1);
    g_ButtonSet.SetEnabled(MAP_ROW_HANDLE, 0);
}

void CloseMenu()
{
    // menuOpen stays 1 until the slide ends, so the menu is still drawn while it moves out.
    g_MapState.menuSliding = -1;
    StartMenuKey(0);
    for (int32_t row = MAP_ROW_SAVE; row <= MAP_ROW_PANEL; row++)
        if (row < MAP_ROW_QSAVE || row == MAP_ROW_PANEL) g_ButtonSet.SetEnabled(row, 0);
}

void UpdateMenuSlide(float frames)
{
    if (!SlidingStyle() || !g_MapState.menuOpen || g_MapState.menuSliding == 0) return;
    // Past this line the slide has ended; what follows runs once per slide, since menuSliding goes
    // back to 0.
    if (!g_Seqs[SEQ_MENU].FrameMove(frames)) return;
    if (g_MapState.menuSliding < 0) {
        g_ButtonSet.SetEnabled(MAP_ROW_HANDLE, 1);
        g_MapState.menuOpen = 0;
        g_MapState.menuSliding = 0;
        return;
    }
    for (int32_t row = MAP_ROW_SAVE; row <= MAP_ROW_OPTION; row++) g_ButtonSet.SetEnabled(row, 1);
    for (int32_t row = MAP_ROW_OPTION + 1; row < MAP_ROW_QSAVE; row++) g_ButtonSet.SetEnabled(row, 0);
    const int quick = SaveData_QuickButtons();
    g_ButtonSet.SetEnabled(MAP_ROW_QSAVE, quick);
    g_ButtonSet.SetEnabled(MAP_ROW_QLOAD, quick);
    g_ButtonSet.SetEnabled(MAP_ROW_PANEL, 0);
    for (int32_t row = MAP_ROW_SAVE; row <= MAP_ROW_QLOAD; row++)
        if (g_ButtonSet.IsEnabled(row)) {
            Row(MAP_ROW_HANDLE).anchorDx = Row(row).x + 24;
            Row(MAP_ROW_HANDLE).anchorDy = 12;
            break;
        }
    g_ButtonSet.SetEnabled(MAP_ROW_PANEL, 1);
    g_MapState.menuSliding = 0;
}

void ShowMenuRows()
{
    // DrawMenu skips a row whose value is 0. A shown row can still be off as a button, and is then
    // drawn dimmed.
    for (int32_t row = MAP_ROW_SAVE; row <= 7; row++) Row(row).value = 1;
}

// The map screen into `target` with the hovered row; a capture leaves out the title and labels.
void DrawMapScreen(uint32_t target, int32_t hovered, int capture)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    s.blit(target, SURF_MAP_BACKGROUND, 0, 0, 0, 0, ScreenW(), ScreenH(), G2D_OP_COPY, 0, 0, 0, 0);
    if (!capture) {
        const BUTTON_ENTRY& t = Row(MAP_ROW_TITLE);
        const int32_t alpha = g_Seqs[SEQ_TITLE].IsRunning() ? g_Seqs[SEQ_TITLE].GetDataI() : -255;
        s.blit(target, SURF_MAP_TITLE, t.x, t.y, 0, 0, t.w, t.h, G2D_OP_ALPHA, alpha, 0, 0, 0);
    }
    MAP_RECORD* rec = Map_Record();
    // rec may be null, but the count is 0 then and the body does not run.
    for (int32_t a = 0; a < Map_AreaCount(); a++) {
        if (!AreaOpen(a)) continue;
        const MAP_AREA& area = rec->areas[a];
        // Each area has five surfaces: normal icon, hovered icon, strip and two labels. Area 2
        // starts at SURF_MAP_AREA + 10.
        const uint32_t base = SURF_MAP_AREA + 5 * static_cast<uint32_t>(a);
        if (hovered == AreaRow(a)) {
            const int32_t v = g_Seqs[SEQ_HOVER].IsRunning() ? g_Seqs[SEQ_HOVER].GetDataI() : 100;
            s.blit(target, base + 1, area.x, area.y, 0, 0, area.w, area.h, G2D_OP_ALPHA_STRETCH | G2D_OP_CLIP,
                   area.w * v / 100, area.h * v / 100, 0, G2D_SCALE_CENTER | G2D_SCALE_BILINEAR);
        } else {
            s.blit(target, base, area.x, area.y, 0, 0, area.w, area.h, G2D_OP_ALPHA, 0, 0, 0, 0);
        }
        const int32_t frames = StripFrames(area);
        int32_t sw = 0, sh = 0;
        if (frames > 0 && s.surfaceSize(base + 2, &sw, &sh) == 0) {
            const MAP_LABEL_KIND& k = *LabelKind(area);
            // The frames are stacked from top to bottom: a strip 240 high with 8 frames has cells
            // of 30, and frame 3 starts at 90.
            const int32_t cell = sh / frames;
            const int32_t frame = Sat_FloatToInt<int32_t>(area.frame);
            s.blit(target, base + 2, area.x + k.stripX, area.y + k.stripY, 0, frame * cell, sw, cell, G2D_OP_ALPHA, 0,
                   0, 0, 0);
        }
    }
    // The labels wait until the areas are drawn, so no icon covers them. Their positions are on
    // the screen, while a strip's are relative to its area.
    const int32_t a = hovered - MAP_ROW_AREA;
    if (!capture && a >= 0 && a < Map_AreaCount() && AreaOpen(a) && StripFrames(rec->areas[a]) > 0) {
        const MAP_LABEL_KIND& k = *LabelKind(rec->areas[a]);
        const uint32_t base = SURF_MAP_AREA + 5 * static_cast<uint32_t>(a);
        const int32_t alpha = g_Seqs[SEQ_LABELS].IsRunning() ? g_Seqs[SEQ_LABELS].GetDataI() : -255;
        int32_t w = 0, h = 0;
        if (s.surfaceSize(base + 3, &w, &h) == 0)
            s.blit(target, base + 3, k.label1X, k.label1Y, 0, 0, w, h, G2D_OP_ALPHA | G2D_OP_CLIP, alpha, 0, 0, 0);
        if (s.surfaceSize(base + 4, &w, &h) == 0)
            s.blit(target, base + 4, k.label2X, k.label2Y, 0, 0, w, h, G2D_OP_ALPHA | G2D_OP_CLIP, alpha, 0, 0, 0);
    }
}

void DrawMenu(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    const bool sliding = SlidingStyle();
    if (sliding && !g_MapState.menuOpen && g_MapState.menuSliding == 0) return;
    const uint32_t style = g_CfgGame.sysMenuStyle;
    const BUTTON_ENTRY& panel = Row(MAP_ROW_PANEL);
    const int32_t v = sliding ? MenuValue() : 0;
    int32_t px = 0, py = 0, dx = 0, dy = 0;
    if (!sliding) {
        px = panel.x;
        py = panel.y;
    } else if (style == SYSMENU_SIDE) {
        px = panel.x + v;
        dx = v;
    } else {
        py = v;
        // The rows' positions in the block belong to a panel at panel.y, so the icons move by the
        // difference: y 672 with v 720 shifts them by 48.
        dy = v - panel.y;
    }
    s.blit(SURF_BACKBUFFER, SURF_MENU_PANEL, px, py, 0, 0, panel.w, panel.h, G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
    if (sliding && !g_MapState.menuOpen) return;
    for (int32_t k = 0; k < 11; k++) {
        const int32_t row = MAP_ROW_SAVE + k;
        const BUTTON_ENTRY& b = Row(row);
        if (b.value == 0) continue;
        // Pictures come in pairs, normal then hovered. Rows 4 and 5 have a second pair for auto
        // and skip being on: row 4 uses 10 and 11, or 12 and 13 with auto on.
        int32_t icon = SURF_SYSTEM_IMAGE + kMenuIconBase[k] + (hovered == row ? 1 : 0);
        if ((row == 4 && g_Msg && g_Msg->TestFlags(MSG_AUTO)) || (row == 5 && g_Msg && g_Msg->TestFlags(MSG_SKIP)))
            icon += 2;
        s.blit(SURF_BACKBUFFER, static_cast<uint32_t>(icon), b.x + dx, b.y + dy, 0, 0, b.w, b.h,
               G2D_OP_ALPHA | G2D_OP_CLIP, g_ButtonSet.IsEnabled(row) ? 0 : -192, 0, 0, 0);
    }
}

// The screen-sized picture at `src` scaled to v percent, centred, moved by (ox, oy).
void DrawZoomed(uint32_t src, int32_t v, int32_t ox, int32_t oy)
{
    const int32_t w = ScreenW(), h = ScreenH();
    g_ScreenServices.blit(SURF_BACKBUFFER, src, ox, oy, 0, 0, w, h, G2D_OP_STRETCH | G2D_OP_CLIP, w * v / 100,
                          h * v / 100, 0, G2D_SCALE_CENTER | G2D_SCALE_BILINEAR);
}

void StartMain()
{
    // Both the fade in and the zoom in end here. Everything goes off first, so only open areas and
    // the handle react; the menu rows wait for the menu's slide.
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t a = 0; a < Map_AreaCount(); a++) g_ButtonSet.SetEnabled(AreaRow(a), AreaOpen(a));
    g_ButtonSet.SetEnabled(MAP_ROW_HANDLE, 1);
    ShowMenuRows();
    g_Seqs[SEQ_TITLE].Start(&kTitleKey, 1, SEQ_HOLD);
    g_Seqs[SEQ_HOVER].Start(&kHoverKey, 1, SEQ_HOLD);
    g_Seqs[SEQ_LABELS].Start(&kLabelKey, 1, SEQ_HOLD);
    g_Manager->SetPhase(MAP_PHASE_MAIN);
}

void OnLoaded()
{
    const int32_t music = MusicEntry();
    // ChooseArea stores the area in the game variable and LeaveByMenu stores -1. If it still holds
    // an area, the map comes back with the zoom and not the plain fade.
    if (g_MapState.chosen == -1) {
        ShowMenuRows();
        g_ButtonSet.SetAllEnabled(0);
        if (music != -1) g_ScreenServices.musicStart(music);
        g_Seqs[SEQ_FADE].Start(&kFadeKeys[0], 1, SEQ_ONCE);
        g_Manager->SetPhase(MAP_PHASE_FADE_IN);
    } else {
        g_Seqs[SEQ_ZOOM].Start(&kZoomKeys[0], 1, SEQ_ONCE);
        if (music != -1) g_ScreenServices.musicStart(music);
        Fade_Start(100, 0, 30, STEP_SINE_OUT);
        g_Manager->SetPhase(MAP_PHASE_ZOOM_IN);
    }
}

// The strips of every area, open or not, with the frame delta.
void AnimateStrips(float frames)
{
    MAP_RECORD* rec = Map_Record();
    for (int32_t a = 0; a < Map_AreaCount(); a++) {
        // This is the configuration record itself, so position and hold time can outlast the
        // visit; PrepareMap checks them on the next one.
        MAP_AREA& area = rec->areas[a];
        const int32_t count = StripFrames(area);
        if (count == 0) continue;
        const int32_t hold = LabelKind(area)->hold;
        if (area.animState != 1) {
            // Half a picture per frame, so each strip picture stays for two frames at a delta of
            // 1.
            area.frame += frames / 2;
            // Past the last picture, a strip without a hold time starts over at once; one with it
            // rests on the last picture first.
            if (Sat_FloatToInt<int32_t>(area.frame) > count - 1) {
                if (hold != 0) {
                    area.animState = 1;
                    area.frame = static_cast<float>(count - 1);
                } else {
                    area.frame = 0;
                }
            }
        } else {
            area.holdTime += frames;
            if (Sat_FloatToInt<int32_t>(area.holdTime) > hold - 1) {
                area.animState = 0;
                area.frame = 0;
                area.holdTime = 0;
            }
        }
    }
}

void Thumbnail()
{
    SCREEN_SERVICES& s = g_ScreenServices;
    // Draws the map anew without a hovered area, since the back buffer may hold the menu and the
    // help bar from the last frame.
    DrawMapScreen(SURF_BACKBUFFER, -1, 0);
    // Above 600 lines the size is 160 by 90, one eighth of 1280 by 720; otherwise it is 96 by 72.
    const int32_t tw = ScreenH() > 600 ? 160 : 96, th = ScreenH() > 600 ? 90 : 72;
    s.createSurface(SURF_THUMBNAIL, tw, th);
    s.blit(SURF_THUMBNAIL, SURF_BACKBUFFER, 0, 0, 0, 0, ScreenW(), ScreenH(), G2D_OP_STRETCH, tw, th, 0,
           G2D_SCALE_BILINEAR);
}

void LeaveByMenu()
{
    // Stored as -1 so that the next visit starts with the plain fade. The caller must set
    // g_MapState.next first, because it is logged here and used when the fade ends.
    g_MapState.chosen = -1;
    GameVar_Set(GVAR_MODE_ARG0, -1);
    Debug_Printf("map: menu - mode %d.\n", g_MapState.next);
    g_ButtonSet.SetAllEnabled(0);
    if (MusicEntry() != -1) g_ScreenServices.musicFadeOut(15);
    g_Seqs[SEQ_FADE].Start(&kFadeKeys[1], 1, SEQ_ONCE);
    g_Manager->SetPhase(MAP_PHASE_FADE_OUT);
}

void ChooseArea(int32_t a, int32_t hovered)
{
    const int32_t voice = Cfg().chooseVoice;
    if (voice != -1) g_ScreenServices.playVoice(voice);
    g_MapState.chosen = a;
    GameVar_Set(GVAR_MODE_ARG0, a);
    Debug_Printf("    area=%d.\n", a);
    // Captured while the area is still hovered; the zoom out draws this still picture, so nothing
    // on it animates any more.
    DrawMapScreen(SURF_MAP_CAPTURE, hovered, 1);
    g_ButtonSet.SetAllEnabled(0);
    if (MusicEntry() != -1) g_ScreenServices.musicFadeOut(15);
    g_Seqs[SEQ_ZOOM].Start(&kZoomKeys[1], 1, SEQ_ONCE);
    g_Seqs[SEQ_DELAY].Start(&kDelayKey, 1, SEQ_ONCE);
    g_MapState.trailStarted = 0;
    Fade_Start(0, 100, 60, STEP_SINE_IN);
    g_Manager->SetPhase(MAP_PHASE_ZOOM_OUT);
}

SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "map";
    d.buttons = Cfg().buttons;
    d.buttonCount = MAP_ROW_COUNT;
    d.seqs = g_Seqs;
    d.seqCount = SEQ_COUNT;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Map_LoadJob;
    d.musicEntry = MusicEntry();
    d.onInput = Map_OnInput;
    d.showHelp = Map_ShowHelp;
    return d;
}

// Phase 2's frame work before the draw.
void AnimateMain(int32_t hovered, float frames)
{
    g_Seqs[SEQ_TITLE].FrameMove(frames);
    // Only a change of row restarts these, so the hover voice plays once on entering an area and
    // not in every frame.
    if (hovered != g_ButtonSet.GetPrevious()) {
        g_Seqs[SEQ_HOVER].Start(&kHoverKey, 1, SEQ_HOLD);
        g_Seqs[SEQ_LABELS].Start(&kLabelKey, 1, SEQ_HOLD);
        if (hovered >= MAP_ROW_AREA && hovered < MAP_ROW_COUNT && Cfg().hoverVoice != -1)
            g_ScreenServices.playVoice(Cfg().hoverVoice);
    }
    g_Seqs[SEQ_HOVER].FrameMove(frames);
    g_Seqs[SEQ_LABELS].FrameMove(frames);
    AnimateStrips(frames);
}

}  // namespace

CSTEP_SEQ* Map_Seq(int32_t i) { return i >= 0 && i < SEQ_COUNT ? &g_Seqs[i] : nullptr; }

MAP_RECORD* Map_Record()
{
    const int32_t m = g_MapState.map;
    // Null for a map number outside the table. The pointer leads into the configuration block, so
    // writes through it change the loaded record.
    return m >= 0 && m < MAP_COUNT ? &Cfg().maps[m] : nullptr;
}

int32_t Map_AreaCount()
{
    const MAP_RECORD* r = Map_Record();
    if (!r) return 0;
    // The file's count is bounded to 0 to MAP_AREA_MAX, so a loop up to it stays inside areas;
    // without a record it is 0.
    return r->areaCount < 0 ? 0 : r->areaCount > MAP_AREA_MAX ? MAP_AREA_MAX : r->areaCount;
}

int Map_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_MAP, entry);
    // The menu rows are the game's (its block is parsed before this one).
    std::memcpy(Cfg().buttons, g_CfgGame.buttons, MAP_ROWS_FROM_GAME * sizeof(BUTTON_ENTRY));
    return 0;
}

namespace {

// The map asked for and its area rows, set by the init on the main thread before the job
// starts: the main reads them in every frame of the loading phase, so the job only reads them.
void PrepareMap()
{
    g_MapState.chosen = GameVar_Get(GVAR_MODE_ARG0);
    const int32_t m = GameVar_Get(GVAR_MODE_ARG1);
    // A bad number becomes -1, which means no record, no areas and no music; the screen still
    // runs, with its title and menu.
    g_MapState.map = m >= 0 && m < MAP_COUNT ? m : -1;
    if (g_MapState.map < 0) Debug_Printf("[error] map: bad map number (%d).\n", m);
    MAP_RECORD* rec = Map_Record();
    if (rec && (rec->areaCount < 0 || rec->areaCount > MAP_AREA_MAX))
        Debug_Printf("[error] map: bad area count (%d) of map %d.\n", rec->areaCount, m);

    for (int32_t a = 0; a < Map_AreaCount(); a++) {
        MAP_AREA& area = rec->areas[a];
        Row(AreaRow(a)).x = area.x;
        Row(AreaRow(a)).y = area.y;
        Row(AreaRow(a)).w = area.w;
        Row(AreaRow(a)).h = area.h;
        if (area.labelKind != -1 && !LabelKind(area))
            Debug_Printf("[error] map: bad label kind (%d) of area %d.\n", area.labelKind, a);
        // Working fields from the file: anything but a frame inside the strip starts again.
        const int32_t frames = StripFrames(area);
        // Written as a negated range so that a NaN fails it too and is reset. An area without a
        // strip has 0 frames and is reset whatever its value.
        if (!(area.frame >= 0.0f && area.frame < static_cast<float>(frames))) area.frame = 0;
        if (!(area.holdTime >= 0.0f && area.holdTime < 65536.0f)) area.holdTime = 0;
        if (area.animState > 1) area.animState = 0;
    }
}

}  // namespace

uint32_t Map_LoadJob(void*)
{
    const MAP_RECORD* rec = Map_Record();
    LoadEntries(TITLE_ENTRY, 1, SURF_MAP_TITLE);
    if (rec) LoadEntries(rec->background, 1, SURF_MAP_BACKGROUND);
    for (int32_t a = 0; a < Map_AreaCount(); a++) {
        const MAP_AREA& area = rec->areas[a];
        const uint32_t base = SURF_MAP_AREA + 5 * static_cast<uint32_t>(a);
        // Two pictures per icon kind: with iconBase 500, kind 3 loads 506 and 507. Negative kinds
        // have no icon.
        if (area.iconKind >= 0) LoadEntries(static_cast<int64_t>(Cfg().iconBase) + 2 * area.iconKind, 2, base);
        // Three per label kind, the strip and two labels: labelBase 600 and kind 2 give 606 to
        // 608, into base + 2 to base + 4.
        if (LabelKind(area)) LoadEntries(static_cast<int64_t>(Cfg().labelBase) + 3 * area.labelKind, 3, base + 2);
    }
    g_ScreenServices.createSurface(SURF_MAP_CAPTURE, ScreenW(), ScreenH());
    Fade_Reset();
    // White, so the zooms fade from and to white.
    Fade_SetColor(255, 255, 255);
    return JOB_OK;
}

int Map_Init(CMODE_MANAGER* manager, int32_t)
{
    g_Manager = manager;
    return Screen_Init(Desc(), manager, PrepareMap);
}

int Map_Main(CMODE_MANAGER* manager, int32_t)
{
    g_Manager = manager;
    SCREEN_SERVICES& s = g_ScreenServices;
    if (manager->GetPhase() == MAP_PHASE_LOAD) {
        const uint32_t r = s.workerSync();
        if (r == JOB_OK) {
            // OnLoaded sets the next phase, so the rest of this frame already runs it. While the
            // job is neither done nor failed, the loading phase stays.
            OnLoaded();
        } else if (r == JOB_FAILED) {
            Debug_Printf("[error] map: load - failed.\n");
            manager->RequestQuit(1);
            return 0;
        }
    }

    int left = 0;
    const int32_t hovered = Screen_FrameInput(Desc(), manager, &left);
    if (left) return 0;
    const float dt = s.frameDelta();

    // This switch moves the phase on; the one below asks for the phase again, so a change made
    // here is drawn in the same frame.
    switch (manager->GetPhase()) {
    case MAP_PHASE_ZOOM_IN:
        Fade_FrameMove();
        if (g_Seqs[SEQ_ZOOM].FrameMove(dt)) StartMain();
        break;
    case MAP_PHASE_MAIN: AnimateMain(hovered, dt); break;
    case MAP_PHASE_ZOOM_OUT:
        Fade_FrameMove();
        if (g_Seqs[SEQ_DELAY].FrameMove(dt)) {
            Trail_Set(1, TRAIL_LEVEL);
            g_MapState.trailStarted = 1;
        }
        if (g_Seqs[SEQ_ZOOM].FrameMove(dt)) {
            Game_PopMode();
            return 0;
        }
        break;
    case MAP_PHASE_FADE_IN:
        if (g_Seqs[SEQ_FADE].FrameMove(dt)) StartMain();
        break;
    case MAP_PHASE_FADE_OUT:
        if (g_Seqs[SEQ_FADE].FrameMove(dt)) {
            Game_PopMode();
            manager->ChangeNow(g_MapState.next);
            return 0;
        }
        break;
    default: break;
    }

    switch (manager->GetPhase()) {
    case MAP_PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case MAP_PHASE_ZOOM_IN:
        DrawZoomed(SURF_MAP_BACKGROUND, g_Seqs[SEQ_ZOOM].GetDataI(), 0, 0);
        Fade_Draw(SURF_BACKBUFFER);
        break;
    case MAP_PHASE_MAIN:
        DrawMapScreen(SURF_BACKBUFFER, hovered, 0);
        DrawMenu(hovered);
        // Moved on after the drawing, so the first frame of a slide shows its starting position.
        UpdateMenuSlide(dt);
        HelpBar_Draw();
        HelpBar_Update(dt);
        break;
    case MAP_PHASE_ZOOM_OUT: {
        int32_t ox = 0, oy = 0;
        const MAP_RECORD* rec = Map_Record();
        if (rec && g_MapState.chosen >= 0 && g_MapState.chosen < Map_AreaCount()) {
            const MAP_AREA& area = rec->areas[g_MapState.chosen];
            const int32_t r = static_cast<int32_t>(g_Seqs[SEQ_ZOOM].GetRate() * 100.0f);
            const int32_t cx = area.x + area.w / 2, cy = area.y + area.h / 2;
            // The capture grows to 3 times its size, so the area's distance from the centre does
            // too; the pan cancels it as r goes from 0 to 100. With a 1280 wide screen and cx 400,
            // 240 becomes 720, and at r 50 ox is 360.
            ox = ((ScreenW() / 2 - cx) * 300 / 100) * r / 100;
            oy = ((ScreenH() / 2 - cy) * 300 / 100) * r / 100;
        }
        DrawZoomed(SURF_MAP_CAPTURE, g_Seqs[SEQ_ZOOM].GetDataI(), ox, oy);
        if (g_MapState.trailStarted) Trail_Draw();
        Fade_Draw(SURF_BACKBUFFER);
        break;
    }
    default: {
        const int32_t v = g_Seqs[SEQ_FADE].GetDataI();
        s.fill(SURF_BACKBUFFER, 0, 0, 0, 255);
        s.blit(SURF_BACKBUFFER, SURF_MAP_BACKGROUND, 0, 0, 0, 0, ScreenW(), ScreenH(), G2D_OP_BLEND_RGB, v, v, v, 0);
        break;
    }
    }
    return 0;
}

int Map_Uninit(CMODE_MANAGER*, int32_t)
{
    // The range runs from the capture to the title, both included; a surface added outside it
    // would not be covered by this call.
    Screen_Uninit(Desc(), SURF_MAP_CAPTURE, SURF_MAP_TITLE - SURF_MAP_CAPTURE + 1);
    // These effects and the voice are shared with the game, so they are cleared here and do not
    // carry over into the next mode.
    Trail_Set(0, 0);
    Fade_Reset();
    Filter_Reset();
    Sys_StopVoice();
    return 0;
}

void Map_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Sys_MoveFocusByKeys(hovered);
    const bool decide = s.actionPressed(ACTION_DECIDE) != 0;
    if (hovered == MAP_ROW_HANDLE) {
        if (!g_MapState.menuOpen) OpenMenu();
        return;
    }
    if (decide && hovered >= MAP_ROW_SAVE && hovered <= MAP_ROW_OPTION) {
        s.playSe(SCREEN_SE_DECIDE);
        if (hovered == MAP_ROW_SAVE) {
            Thumbnail();
            SaveData_SetMode(0);
        } else if (hovered == MAP_ROW_LOAD) {
            SaveData_SetMode(1);
        }
        g_MapState.next = hovered == MAP_ROW_OPTION ? MODE_OPTION : MODE_SAVEDATA;
        LeaveByMenu();
        return;
    }
    // The menu's own rows keep it open; moving anywhere else closes it.
    if (hovered >= MAP_ROW_SAVE && hovered <= MAP_ROW_PANEL) return;
    // A slide still running is left alone. The function goes on, so a click on an area counts in
    // the same frame that closes the menu.
    if (g_MapState.menuOpen && g_MapState.menuSliding == 0) CloseMenu();
    if (decide && hovered >= MAP_ROW_AREA && hovered < MAP_ROW_AREA + Map_AreaCount())
        ChooseArea(hovered - MAP_ROW_AREA, hovered);
}

void Map_ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0) return;
    // One id serves all areas, so moving from area to area does not restart the bar's slide, as
    // HelpBar_Show ignores an id already shown.
    if (hovered >= MAP_ROW_AREA && hovered < MAP_ROW_COUNT) HelpBar_Show(1, "移動する");
    else HelpBar_Show(2, "移動先を選択してください");
}
