// The title: its init for both kinds, the loading job, the phases of the built-in title, the
// script-driven title's protocol over game variable 504, the entries' input, pixel test and
// drawing, the idle demo and the hand-over to the chosen mode.
#include "screens/title.h"

#include <cstring>

#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/skeleton.h"

// Runs the title in one of two ways chosen by the configuration. The built-in one loads its
// pictures on the worker, fades in, takes input and fades out; the script-driven one stays in a
// single phase and trades states with the script through a game variable. Both keep the chosen
// entry in s_selected until the exit has played, and HandOver then turns it into the next mode,
// with -1 standing for the idle demo. A frame settles the hovered row first, then handles input,
// advances the phase and draws. The phase is read again at every step because an earlier step may
// have changed it.
const STEP_KEY TITLE_FADE_KEYS[2] = {
    {0, 256, 15, STEP_LINEAR},
    {256, 0, 15, STEP_LINEAR},
};
// The hovered picture's alpha rises from -255, invisible, to 0, full, while the normal picture
// takes the opposite course.
const STEP_KEY TITLE_HOVER_KEY = {-255, 0, 20, STEP_SINE_OUT};

CSTEP_SEQ g_TitleFadeSeq;
CSTEP_SEQ g_TitleHoverSeq;

namespace {

// Frames without a change of the hovered row, in the unit of frameDelta.
float s_idle = 0.0f;
int32_t s_extraOpen = 0;
// Index of the decided entry, not its kind; -1 when nothing was chosen, which HandOver takes as
// the idle demo.
int32_t s_selected = -1;
CMODE_MANAGER* s_manager = nullptr;

enum { MUSIC_FADE_FRAMES = 15 };

TITLE_CONFIG& Cfg() { return g_CfgTitle; }
bool ScriptDriven() { return Cfg().scriptDriven != 0; }
bool HasMusic() { return Cfg().music != -1; }
// Relies on the album, music and replay kinds having neighbouring numbers; a kind numbered between
// them would join the extra menu.
bool IsExtraKind(int32_t kind) { return kind >= TITLE_KIND_ALBUM && kind <= TITLE_KIND_REPLAY; }
uint32_t Clamp8(uint32_t n) { return n > TITLE_VOICE_MAX ? static_cast<uint32_t>(TITLE_VOICE_MAX) : n; }

uint32_t Phase() { return s_manager ? s_manager->GetPhase() : 0; }
void SetPhase(uint32_t phase)
{
    if (s_manager) s_manager->SetPhase(phase);
}

// The toggle is usable in the script-driven title alone, so for the built-in title this is false
// and the extra entries are shown directly.
bool HasUsableExtraToggle()
{
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++)
        if (Cfg().kind[i] == TITLE_KIND_EXTRA && Title_KindUsable(TITLE_KIND_EXTRA, ScriptDriven())) return true;
    return false;
}

// Both conditions must hold: the system flag opens the entry and its kind must be one this sort of
// title can carry out.
bool EntryAllowed(int32_t i)
{
    return SysFlag_Get(SFLAG_TITLE_ENTRY + i) != 0 && Title_KindUsable(Cfg().kind[i], ScriptDriven());
}

void PlayOneOf(const int32_t* voices, uint32_t count)
{
    count = Clamp8(count);
    if (count == 0) return;
    // The cast comes before the remainder so that a negative random number can't give a negative
    // index. With 3 voices a random 7 picks voice 1; a count of 0 has returned before the
    // division.
    g_ScreenServices.playVoice(voices[static_cast<uint32_t>(g_TitleServices.random()) % count]);
}

void PlayCallVoice() { PlayOneOf(Cfg().callVoices, Cfg().callVoiceCount); }

void StartMusic()
{
    if (HasMusic()) g_ScreenServices.musicStart(Cfg().music);
}

void FadeMusic()
{
    if (HasMusic()) g_ScreenServices.musicFadeOut(MUSIC_FADE_FRAMES);
}

void StartAnim(CSTEP_SEQ& seq, const STEP_KEY* key) { seq.Start(key, 1, SEQ_ONCE); }

void OnLoaded()
{
    // The entries get their states before the fade in draws them. They can't be chosen yet, as
    // Title_Main passes input on in the main and script phases alone.
    Title_EnableEntries();
    g_TitleServices.releaseGameSounds();
    StartMusic();
    StartAnim(g_TitleFadeSeq, &TITLE_FADE_KEYS[0]);
    SetPhase(TITLE_PHASE_IN);
}

void EndFadeIn()
{
    // Title_Init leaves the idle time alone on the built-in path, so the rest of an earlier visit
    // is cleared here.
    s_idle = 0.0f;
    SetPhase(TITLE_PHASE_MAIN);
}

void BeginFadeOut()
{
    FadeMusic();
    StartAnim(g_TitleFadeSeq, &TITLE_FADE_KEYS[1]);
    SetPhase(TITLE_PHASE_OUT);
}

// The state is set before the script starts, so its first commands already find it. Title_Init has
// disabled every button, and the skip row is the one enabled until the script asks for the main
// state.
void StartScript()
{
    g_TitleServices.releaseGameSounds();
    StartMusic();
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_START);
    g_TitleServices.runScript(0, "script.dat", TITLE_SCRIPT_ENTRY);
    g_ButtonSet.SetEnabled(TITLE_ROW_SKIP, 1);
    s_idle = 0.0f;
    SetPhase(TITLE_PHASE_SCRIPT);
}

void HandOver()
{
    if (s_selected >= 0 && s_selected < TITLE_ENTRY_COUNT) {
        Title_GotoMode(Cfg().kind[s_selected], Cfg().param[s_selected]);
        return;
    }
    // The idle demo: the game runs the demo entry and comes back to the title.
    g_TitleServices.setStartMode(3);
    if (s_manager) s_manager->SetNext(MODE_GAME);
}

// The idle time grows while the hovered row stays the same (CFG_DEMO only); a new row resets
// it. Returns 1 once the limit is reached.
int IdleStep(int32_t row, float dt)
{
    if (row != g_ButtonSet.GetPrevious()) {
        s_idle = 0.0f;
        return 0;
    }
    if ((g_CfgSystem.flags & CFG_DEMO) == 0) return 0;
    s_idle += dt;
    return s_idle >= TITLE_IDLE_LIMIT ? 1 : 0;
}

void ShowEntryLayers(int32_t row)
{
    // Two layers belong to an entry, normal and highlighted: entry 3 uses TITLE_ENTRY_LAYER + 6
    // and + 7, and one of them is shown. The layers of a disabled entry are left to the script.
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++) {
        if (!g_ButtonSet.IsEnabled(i)) continue;
        const int on = row == i ? 1 : 0;
        g_TitleServices.setLayerVisible(TITLE_ENTRY_LAYER + 2 * i, !on);
        g_TitleServices.setLayerVisible(TITLE_ENTRY_LAYER + 2 * i + 1, on);
    }
}

// Flips the extra entries and leaves the animation to the script. Input rests until the state is
// MAIN again. If the script came back through MAIN_REQ instead, Title_EnableEntries would close
// the extra entries again.
void SwitchExtra()
{
    const int32_t open = s_extraOpen ? 0 : 1;
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++)
        if (IsExtraKind(Cfg().kind[i])) g_ButtonSet.SetEnabled(i, open && EntryAllowed(i) ? 1 : 0);
    s_extraOpen = open;
    if (open) {
        GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_EXTRA_OPEN);
        Debug_Printf("title: script - MAIN to EXTRA_OPEN.\n");
    } else {
        GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_EXTRA_CLOSE);
        Debug_Printf("title: script - MAIN to EXTRA_CLOSE.\n");
    }
}

void Decide(int32_t i)
{
    const int32_t kind = Cfg().kind[i];
    if (kind == TITLE_KIND_QUIT) {
        // A refused quit returns before any voice, selection or state change, so the title goes on
        // as if nothing was pressed.
        if (!g_TitleServices.confirmQuit()) return;
    } else if (kind == TITLE_KIND_START) {
        g_TitleServices.startSe();
    } else {
        g_ScreenServices.playSe(SCREEN_SE_DECIDE);
    }
    PlayOneOf(Cfg().voices[i], Cfg().voiceCount[i]);
    s_selected = i;
    if (!ScriptDriven()) {
        BeginFadeOut();
        return;
    }
    if (kind == TITLE_KIND_EXTRA) {
        SwitchExtra();
        return;
    }
    // The script plays the exit, so nothing is handed over here: MainScript does that when the
    // script ends. With the buttons off and the state no longer MAIN, a second choice can't
    // replace this one.
    g_ButtonSet.SetAllEnabled(0);
    FadeMusic();
    GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_OUT);
    GameVar_Set(GVAR_MODE_ARG2, kind);
    Debug_Printf("title: script - MAIN to OUT.\n");
}

int MainScript(int32_t row, float dt)
{
    TITLE_SERVICES& t = g_TitleServices;
    // The idle demo is chosen only while the entries are usable, so that it never overrides an
    // entry already chosen while the script plays its exit.
    if (GameVar_Get(GVAR_MODE_ARG0) == TITLE_STATE_MAIN) {
        if (IdleStep(row, dt)) {
            s_selected = -1;
            GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_OUT);
            Debug_Printf("title: script - MAIN to OUT.\n");
        }
    } else if (row != g_ButtonSet.GetPrevious()) {
        s_idle = 0.0f;
    }
    // A finished script is unloaded before the next mode is chosen. The result 1 makes Title_Main
    // leave the frame without drawing the script.
    if (t.scriptRun(dt, 0) == 1) {
        Debug_Printf("title: end of script (RID = %d).\n", s_selected);
        t.unload();
        HandOver();
        return 1;
    }
    // Read again because the script has just run and may have changed the state. A request is
    // answered in the same frame, so the entry layers are already right when the script is drawn.
    int32_t state = GameVar_Get(GVAR_MODE_ARG0);
    if (state == TITLE_STATE_MAIN_REQ) {
        PlayCallVoice();
        Title_EnableEntries();
        g_ButtonSet.SetEnabled(TITLE_ROW_SKIP, 0);
        s_idle = 0.0f;
        GameVar_Set(GVAR_MODE_ARG0, TITLE_STATE_MAIN);
        Debug_Printf("title: script - MAIN_REQ to MAIN.\n");
        state = TITLE_STATE_MAIN;
    }
    if (state == TITLE_STATE_MAIN) ShowEntryLayers(row);
    t.scriptFrameMove(dt);
    return 0;
}

void DrawFade()
{
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    // Here the black surface is blended over the finished picture, so 0 covers it completely and
    // 256 leaves it clear. That is why these keys run upwards for the fade in.
    const int32_t v = g_TitleFadeSeq.GetDataI();
    g_ScreenServices.blit(SURF_BACKBUFFER, SURF_MODE_FADE, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, v, v, v, 0);
}

}  // namespace

int32_t Title_GetSelected() { return s_selected; }
float Title_GetIdle() { return s_idle; }
int32_t Title_GetExtraOpen() { return s_extraOpen; }

int Title_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_TITLE, entry);
    TITLE_CONFIG& c = Cfg();
    // Cutting the counts once at load keeps every later pick inside the voice arrays.
    c.callVoiceCount = Clamp8(c.callVoiceCount);
    for (uint32_t& n : c.voiceCount) n = Clamp8(n);
    return 0;
}

int Title_KindUsable(int32_t kind, int scriptDriven)
{
    switch (kind) {
    case TITLE_KIND_QUIT:
    case TITLE_KIND_TITLE:
    case TITLE_KIND_START:
    case TITLE_KIND_LOAD:
    case TITLE_KIND_OPTION:
    case TITLE_KIND_ALBUM:
    case TITLE_KIND_MUSIC:
    case TITLE_KIND_REPLAY:
    case TITLE_KIND_THEATRE:
    case TITLE_KIND_HOME: return 1;
    case TITLE_KIND_EXTRA: return scriptDriven ? 1 : 0;
    default: return 0;  // the boot kind and numbers that name no screen of the title
    }
}

// Sets the entries from flags and kinds, then closes the extra ones if a toggle exists to open
// them. Without a toggle they keep the state from the first loop, since nothing could open them
// later. The skip row is not touched.
void Title_EnableEntries()
{
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++) g_ButtonSet.SetEnabled(i, EntryAllowed(i) ? 1 : 0);
    if (HasUsableExtraToggle()) {
        for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++)
            if (IsExtraKind(Cfg().kind[i])) g_ButtonSet.SetEnabled(i, 0);
        s_extraOpen = 0;
    }
}

int32_t Title_FilterHover(int32_t x, int32_t y, int32_t row)
{
    if (ScriptDriven() || row < 0 || row >= TITLE_ENTRY_COUNT || Cfg().pixelTest[row] != 1) return row;
    int32_t rx = 0, ry = 0, rw = 0, rh = 0;
    g_ButtonSet.GetRect(row, &rx, &ry, &rw, &rh);
    // The difference is taken in 64 bits because two 32-bit coordinates can overflow; a result
    // that doesn't fit the alpha test's arguments leaves the hover as it is.
    const int64_t px = static_cast<int64_t>(g_ButtonSet.ToLogicalX(x)) - rx;
    const int64_t py = static_cast<int64_t>(g_ButtonSet.ToLogicalY(y)) - ry;
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return row;
    // A point outside the picture has no alpha and keeps the hover.
    const uint32_t normal = static_cast<uint32_t>(TITLE_SURF_BACK + 1 + 2 * row);
    if (!g_TitleServices.alphaTest(normal, static_cast<int32_t>(px), static_cast<int32_t>(py))) return row;
    // The button set has to forget the row as well, otherwise its current row would differ from
    // the -1 that the rest of the frame works with.
    g_ButtonSet.SetCurrent(-1);
    return -1;
}

void Title_DrawEntries(uint32_t target, int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    s.blit(target, TITLE_SURF_BACK, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
    const int32_t h = g_TitleHoverSeq.GetDataI();
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++) {
        const BUTTON_ENTRY& b = Cfg().buttons[i];
        const uint32_t normal = static_cast<uint32_t>(TITLE_SURF_BACK + 1 + 2 * i);
        if (b.enabled) {
            if (i == row) {
                // The two alphas add up to -255, so the pictures cross-fade: at h = -255 the
                // normal one is full and the highlighted one invisible, at h = -100 they stand at
                // -155 and -100, and at 0 the change is complete.
                s.blit(target, normal, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, -255 - h, 0, 0, 0);
                s.blit(target, normal + 1, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, h, 0, 0, 0);
            } else {
                s.blit(target, normal, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, 0, 0, 0, 0);
            }
        } else if (Cfg().disabledLook[i] == TITLE_LOOK_DIMMED) {
            // A dimmed entry lies between full at 0 and invisible at -255. A look that is neither
            // dimmed nor plain draws nothing, so the entry is hidden while disabled.
            s.blit(target, normal, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, -192, 0, 0, 0);
        } else if (Cfg().disabledLook[i] == TITLE_LOOK_PLAIN) {
            s.blit(target, normal, b.x, b.y, 0, 0, b.w, b.h, G2D_OP_ALPHA, 0, 0, 0, 0);
        }
    }
}

void Title_OnInput(int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    if (ScriptDriven()) {
        const int32_t state = GameVar_Get(GVAR_MODE_ARG0);
        // During the intro a press on the skip row sends the script to the place it left in
        // GVAR_MODE_ARG1. The other states besides MAIN ignore input, including focus moves.
        if (state == TITLE_STATE_IN) {
            if (row == TITLE_ROW_SKIP && s.actionPressed(ACTION_DECIDE)) {
                Debug_Printf("title: script - IN to MAIN_REQ.\n");
                g_TitleServices.jumpMainTask(GameVar_Get(GVAR_MODE_ARG1));
            }
            return;
        }
        if (state != TITLE_STATE_MAIN) return;
    }
    if (g_CfgSystem.flags & CFG_TITLE_FOCUS_2D) Sys_MoveFocus2D(row);
    else Sys_MoveFocusByKeys(row);
    if (s.actionPressed(ACTION_DECIDE)) {
        if (row >= 0 && row < TITLE_ENTRY_COUNT) Decide(row);
        // A decide press ends the handling even when no entry is hovered, so it never sounds
        // together with the cursor.
        return;
    }
    if (row != g_ButtonSet.GetPrevious() && row != -1 && row != TITLE_ROW_SKIP) s.playSe(SCREEN_SE_CURSOR);
}

void Title_GotoMode(int32_t kind, int32_t parameter)
{
    Debug_Printf("title: next mode = %d, param = %d.\n", kind, parameter);
    CMODE_MANAGER* m = s_manager;
    if (!m) return;
    switch (kind) {
    case TITLE_KIND_QUIT: m->RequestQuit(0); break;
    case TITLE_KIND_EXTRA: break;
    case TITLE_KIND_START:
        // The game mode's parameter is stored before the mode is requested.
        GameVar_Set(GVAR_START_PARAM, parameter);
        m->SetNext(MODE_GAME);
        break;
    case TITLE_KIND_LOAD:
        g_TitleServices.saveDataSetMode(1);
        m->SetNext(MODE_SAVEDATA);
        break;
    case TITLE_KIND_TITLE:
    case TITLE_KIND_OPTION:
    case TITLE_KIND_ALBUM:
    case TITLE_KIND_MUSIC:
    case TITLE_KIND_REPLAY:
    case TITLE_KIND_THEATRE:
    // These kinds share their numbers with the modes, so the kind is passed on as it is; changing
    // either numbering breaks the hand-over.
    case TITLE_KIND_HOME: m->SetNext(kind); break;
    default:
        // Such an entry is never enabled; should one be chosen all the same, the title starts
        // again rather than entering the boot mode or a mode that is not a screen.
        Debug_Printf("[error] title: entry kind %d refused.\n", kind);
        m->SetNext(MODE_TITLE);
        break;
    }
}

int Title_Init(CMODE_MANAGER* manager, int32_t)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    s_manager = manager;
    Debug_Printf("title: init.\n");
    g_ButtonSet.SetEntries(Cfg().buttons, TITLE_ROW_COUNT);
    s.clearStamps();
    g_ButtonSet.SetAllEnabled(0);
    s_extraOpen = 0;
    s_selected = -1;
    s.fill(SURF_BACKBUFFER, 0, 0, 0, 0);
    // Both sequences outlive the screen, so what an earlier visit left running is stopped.
    g_TitleFadeSeq.Stop();
    g_TitleHoverSeq.Stop();
    // The script brings its own picture, so this path starts no loading job and skips the load
    // phase.
    if (ScriptDriven()) {
        StartScript();
        return 0;
    }
    SetPhase(TITLE_PHASE_LOAD);
    s.loadingBegin();
    s.workerStart(Title_LoadJob, nullptr);
    return 0;
}

uint32_t Title_LoadJob(void*)
{
    // The last argument asks for the black surface that DrawFade blends over the entries.
    return Screen_LoadPictures(TITLE_FIRST_PICTURE, TITLE_PICTURE_END, TITLE_SURFACE_BASE, 1);
}

int Title_Main(CMODE_MANAGER* manager, int32_t)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    s_manager = manager;
    if (Phase() == TITLE_PHASE_LOAD) {
        const uint32_t r = s.workerSync();
        // Any result other than success or failure means the job is still going, and the frame
        // runs on to the loading display.
        if (r == JOB_OK) {
            OnLoaded();
        } else if (r == JOB_FAILED) {
            Debug_Printf("[error] title: load - failed.\n");
            manager->RequestQuit(1);
            return 0;
        }
    }

    int32_t mx = 0, my = 0;
    s.getMousePos(&mx, &my);
    int32_t row = g_ButtonSet.HitTest(mx, my);
    // The filter comes before inputUpdate, so the input state, the handlers and the drawing all
    // work with the same row.
    row = Title_FilterHover(mx, my, row);
    s.inputUpdate(row);
    if (s.windowActive() && (Phase() == TITLE_PHASE_SCRIPT || Phase() == TITLE_PHASE_MAIN)) Title_OnInput(row);
    s.stampPresses(row);
    const float dt = s.frameDelta();

    // The step that ends the fade in falls through to the main phase in the same frame. Likewise
    // an entry decided above has already begun its fade out when the check for that phase is
    // reached.
    if (Phase() == TITLE_PHASE_IN && g_TitleFadeSeq.FrameMove(dt)) {
        PlayCallVoice();
        EndFadeIn();
    }
    if (Phase() == TITLE_PHASE_MAIN) {
        if (IdleStep(row, dt)) {
            s_selected = -1;
            BeginFadeOut();
        } else if (row != g_ButtonSet.GetPrevious()) {
            // IdleStep returns 0 on a row change, so a newly hovered row gets here and its
            // cross-fade starts from the beginning.
            StartAnim(g_TitleHoverSeq, &TITLE_HOVER_KEY);
        }
        g_TitleHoverSeq.FrameMove(dt);
    }
    if (Phase() == TITLE_PHASE_SCRIPT && MainScript(row, dt)) return 0;
    if (Phase() == TITLE_PHASE_OUT && g_TitleFadeSeq.FrameMove(dt)) {
        HandOver();
        return 0;
    }

    switch (Phase()) {
    case TITLE_PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case TITLE_PHASE_IN:
    case TITLE_PHASE_OUT:
        // No row is highlighted during the fades, not even the entry just chosen.
        Title_DrawEntries(SURF_BACKBUFFER, -1);
        DrawFade();
        break;
    case TITLE_PHASE_SCRIPT: g_TitleServices.scriptDraw(); break;
    case TITLE_PHASE_MAIN: Title_DrawEntries(SURF_BACKBUFFER, row); break;
    default: break;
    }
    return 0;
}

int Title_Uninit(CMODE_MANAGER*, int32_t)
{
    Debug_Printf("title: uninit.\n");
    for (uint32_t i = 0; i < TITLE_SURF_COUNT; i++) g_ScreenServices.releaseSurface(TITLE_SURF_BACK + i);
    if (HasMusic()) g_ScreenServices.musicRelease();
    return 0;
}
