// The replay screen and the shared replay state.
//
// Bounds kept at load: a page holds 1 to 12 thumbnails; the scene counts are cut so that all
// scenes together stay within the 512 script entries and unlock flags 1536 to 2047 (so no
// scene's flag reaches past the system flags); at most 8 exit-help ranges and 8 voices; a page
// count never passes the 8 page buttons.
#include "screens/replay.h"
#include "screens/mode_args.h"

#include <cstring>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "core/util/thread.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/gallery.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"
#include "sound/sound.h"

// Lets the player pick an unlocked scene from paged thumbnails and hands its script entry to the
// game mode, then takes the player back to the same page afterwards. Gallery_Main drives the
// screen through the hooks in kFrame: Input starts a fade or a thumbnail load, Advance picks the
// next phase when a fade ends, and Loaded does so when a load ends. Both a chosen scene and a
// plain exit leave through the same fade, so g_ReplayState.scene is what tells them apart, and it
// has to be set before that fade ends. g_Replay keeps the character, page and return mode while a
// replay runs.
REPLAY_STATE g_ReplayState = {-1, -1, -1};
REPLAY_SCREEN g_Replay = {MODE_TITLE, 0, 0, 0, 0};

namespace {

enum : uint32_t {
    // With the offset of 378, picture 235 lands on surface 613 (SURF_BACK) and picture 295 on 673
    // (SURF_LAST), so PIC_END is one past the last picture. Surfaces 600 to 612 lie outside this
    // block because thumbnails and the character background are loaded separately while the screen
    // runs.
    PIC_FIRST = 235,
    PIC_END = 296,
    PIC_TO_SURFACE = 378,
    SURF_THUMB = SURF_MODE,           // 600 + slot
    SURF_CHAR_BACK = SURF_MODE + 12,  // 612
    SURF_BACK = 613,
    SURF_LOCKED = 614,
    SURF_DIGITS = 615,
    SURF_PERCENT = 616,
    // The pairs run from 617 to 648, which leaves room for 16 characters before the page buttons
    // begin at 649. Raising a limit means moving the surfaces behind it.
    SURF_CHAR_BUTTON = 617,  // + 2i normal, + 2i + 1 hovered
    SURF_PAGE_BUTTON = 649,  // + 2p, + 2p + 1
    SURF_NAME_PLATE = 665,
    SURF_PREV = 666,
    SURF_NEXT = 668,
    SURF_SELECT_BACK = 670,
    SURF_PAGE_BACK = 672,
    SURF_LAST = 673,
};

const int32_t kCurrentAlpha = -96;

// Runs from -255 to 0 and is started with SEQ_HOLD, so thumbnails keep the end value once the fade
// is over.
const STEP_KEY kThumbFade = {-255, 0, 15, STEP_LINEAR};
// One loop is 35 long: 5 at 300, 15 down to 100 and 15 back up. It ends on the value it starts
// with, so the loop has no jump.
const STEP_KEY kPulse[3] = {
    {300, 300, 5, STEP_LINEAR},
    {300, 100, 15, STEP_LINEAR},
    {100, 300, 15, STEP_LINEAR},
};

// The three sequences sit in one array because Desc hands them to the skeleton as a block; the
// references below only give the elements names.
CSTEP_SEQ s_seqs[3];  // fade, thumbnail fade, hover pulse
CSTEP_SEQ& s_fade = s_seqs[0];
CSTEP_SEQ& s_thumbFade = s_seqs[1];
CSTEP_SEQ& s_pulse = s_seqs[2];
CMODE_MANAGER* s_manager = nullptr;

// The thumbnail job's range, set on the main thread before the job starts.
uint64_t s_thumbFirst = 0;
// The job takes no argument and reads both values directly, so they must not change while it runs.
// LoadThumbnails disables the buttons and leaves the page phase before starting it.
uint32_t s_thumbCount = 0;

REPLAY_CONFIG& Cfg() { return g_CfgReplay; }
bool HasMusic() { return Cfg().music != 0xFFFFFFFFu; }

int32_t CountChars() { return Gallery_CountLeading(Cfg().sceneCount, REPLAY_MAX_CHARS); }
uint32_t FirstSceneOf(int32_t c) { return Gallery_SumBefore(Cfg().sceneCount, REPLAY_MAX_CHARS, c); }

// Gives 0 for a character out of range, including the -1 that stands for no selection, so callers
// can pass g_Replay.current unchecked.
uint32_t ScenesOf(int32_t c) { return c >= 0 && c < REPLAY_MAX_CHARS ? Cfg().sceneCount[c] : 0; }

void ComputePages()
{
    g_Replay.pageCount = Gallery_PageCount(ScenesOf(g_Replay.current), Cfg().perPage, REPLAY_MAX_PAGES);
}

// Built afresh on each call because the values come from the configuration block. The buttons
// pointer refers to the table inside that block, not to a copy.
SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "replay";
    d.buttons = Cfg().buttons;
    d.buttonCount = REPLAY_ROW_COUNT;
    d.seqs = s_seqs;
    d.seqCount = 3;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Replay_LoadJob;
    d.musicEntry = HasMusic() ? static_cast<int32_t>(Cfg().music) : -1;
    return d;
}

void FadeIn(uint32_t phase)
{
    s_fade.Start(&SCREEN_FADE_KEYS[0], 1, SEQ_ONCE);
    s_manager->SetPhase(phase);
}

void FadeOut(uint32_t phase)
{
    s_fade.Start(&SCREEN_FADE_KEYS[1], 1, SEQ_ONCE);
    s_manager->SetPhase(phase);
}

// Used both after the first load and when the player backs out of a page. Only rows of characters
// that exist are enabled, so SelectInput can turn a row into a character index.
void SelectionIn()
{
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < g_Replay.charCount; i++) g_ButtonSet.SetEnabled(REPLAY_ROW_CHAR + i, 1);
    g_ButtonSet.SetEnabled(REPLAY_ROW_SELECT_BACK, 1);
    FadeIn(REPLAY_PHASE_SELECT_IN);
}

// The backgrounds are consecutive entries, one per character: base 400 and character 3 give entry
// 403. The sum is widened to 64 bits so that a large base cannot wrap. Without a base or a
// character the surface is left as it is.
void LoadBackground()
{
    const uint32_t base = Cfg().backBase;
    if (base == 0xFFFFFFFFu || g_Replay.current < 0) return;
    g_ScreenServices.releaseSurface(SURF_CHAR_BACK);
    Gallery_LoadEntries(static_cast<uint64_t>(base) + static_cast<uint32_t>(g_Replay.current), 1, SURF_CHAR_BACK);
}

// Thumbnails are not requested here: the page fades in without them, and Advance calls
// LoadThumbnails once the fade has ended.
void PageEntry()
{
    LoadBackground();
    g_ButtonSet.SetAllEnabled(0);
    if (HasMusic()) g_ScreenServices.musicStart(static_cast<int32_t>(Cfg().music));
    FadeIn(REPLAY_PHASE_PAGE_IN);
}

void LoadThumbnails()
{
    g_ButtonSet.SetAllEnabled(0);
    const uint32_t per = Cfg().perPage;
    const uint64_t fromPage = static_cast<uint64_t>(g_Replay.page) * per;
    const uint32_t scenes = ScenesOf(g_Replay.current);
    s_thumbFirst = static_cast<uint64_t>(Cfg().thumbBase) + FirstSceneOf(g_Replay.current) + fromPage;
    // The comparison comes first because the unsigned subtraction would wrap for a page past the
    // end. With 20 scenes and 12 per page, page 1 starts at 12 and loads the remaining 8.
    s_thumbCount = fromPage < scenes ? static_cast<uint32_t>(scenes - fromPage) : 0;
    if (s_thumbCount > per) s_thumbCount = per;
    s_manager->SetPhase(REPLAY_PHASE_THUMBS);
    g_ScreenServices.loadingBegin();
    g_ScreenServices.workerStart(Replay_LoadThumbnailsJob, nullptr);
}

void PlayPageVoice()
{
    const int32_t voice = Gallery_PageVoice(Cfg().charMode, g_Replay.current, Cfg().voiceCount, Cfg().voices);
    if (voice != -1) g_ScreenServices.playVoice(voice);
}

// The current character and page stay disabled, as choosing them would only reload what is shown.
// Locked scenes are kept out here by their system flag; PageInput itself checks only that the slot
// holds a scene.
void EnablePage()
{
    g_ButtonSet.SetAllEnabled(0);
    g_ButtonSet.SetEnabled(REPLAY_ROW_BACK, 1);
    if (Cfg().charMode != 1)
        for (int32_t i = 0; i < g_Replay.charCount; i++)
            if (i != g_Replay.current) g_ButtonSet.SetEnabled(REPLAY_ROW_CHAR + i, 1);
    for (int32_t p = 0; p < g_Replay.pageCount; p++)
        if (p != g_Replay.page) g_ButtonSet.SetEnabled(REPLAY_ROW_PAGE + p, 1);
    for (int32_t s = 0; s < REPLAY_MAX_PER_PAGE; s++) {
        const int32_t k = Replay_SceneOfSlot(s);
        if (k >= 0 && SysFlag_Get(SFLAG_REPLAY_SCENE + k)) g_ButtonSet.SetEnabled(REPLAY_ROW_THUMB + s, 1);
    }
    // In this mode the previous and next buttons take the place of the character buttons skipped
    // above.
    if (Cfg().charMode == 1) {
        g_ButtonSet.SetEnabled(REPLAY_ROW_PREV, 1);
        g_ButtonSet.SetEnabled(REPLAY_ROW_NEXT, 1);
    }
}

// The common exit for a chosen scene and for going back. Where it leads is decided in Advance when
// the fade has ended.
void WayOut()
{
    if (HasMusic()) g_ScreenServices.musicFadeOut(SCREEN_FADE_FRAMES);
    FadeOut(REPLAY_PHASE_PAGE_OUT);
}

bool Decided() { return g_ScreenServices.actionPressed(ACTION_DECIDE) != 0; }
bool Cancelled() { return g_ScreenServices.actionPressed(ACTION_CANCEL) != 0; }

// Decide takes precedence when both actions arrive in one frame, and a decide on any other row
// does nothing.
void SelectInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = Decided();
    if (decide && hovered >= REPLAY_ROW_CHAR && hovered < REPLAY_ROW_CHAR + g_Replay.charCount) {
        s.playSe(SCREEN_SE_DECIDE);
        g_Replay.current = hovered - REPLAY_ROW_CHAR;
        // ComputePages reads g_Replay.current, so the character has to be set first.
        ComputePages();
        g_Replay.page = 0;
        FadeOut(REPLAY_PHASE_SELECT_OUT);
    } else if ((decide && hovered == REPLAY_ROW_SELECT_BACK) || (!decide && Cancelled())) {
        s.playSe(SCREEN_SE_CANCEL);
        // The -1 is the signal to Advance to return to backMode instead of opening a page.
        g_Replay.current = -1;
        FadeOut(REPLAY_PHASE_SELECT_OUT);
    } else if (!decide) {
        Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
    }
}

// The character and page must be set before the loads, which work out their entries from them.
// Character buttons pass false and keep the present background; previous and next pass true.
void ChangeChar(int32_t c, bool background)
{
    g_Replay.current = c;
    g_Replay.page = 0;
    ComputePages();
    if (background) LoadBackground();
    LoadThumbnails();
}

void PageInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = Decided();
    if (decide && hovered >= REPLAY_ROW_CHAR && hovered < REPLAY_ROW_PAGE) {
        s.playSe(SCREEN_SE_SELECT);
        ChangeChar(hovered - REPLAY_ROW_CHAR, false);
    } else if (decide && hovered >= REPLAY_ROW_PAGE && hovered < REPLAY_ROW_THUMB) {
        s.playSe(SCREEN_SE_SELECT);
        g_Replay.page = hovered - REPLAY_ROW_PAGE;
        LoadThumbnails();
    } else if (decide && hovered >= REPLAY_ROW_THUMB && hovered < REPLAY_ROW_NAME) {
        const int32_t k = Replay_SceneOfSlot(hovered - REPLAY_ROW_THUMB);
        if (k < 0) return;
        s.playSe(SCREEN_SE_DECIDE);
        // The scene must be recorded before the fade out ends, because Advance reads it there to
        // choose the game mode. The script entry is looked up by the scene's overall number, not
        // by its slot.
        Replay_SetState(k, static_cast<int32_t>(Cfg().scriptEntry[k]), MODE_REPLAY);
        WayOut();
    } else if (decide && (hovered == REPLAY_ROW_PREV || hovered == REPLAY_ROW_NEXT)) {
        const int32_t n = g_Replay.charCount;
        if (n <= 0) return;
        s.playSe(SCREEN_SE_SELECT);
        const int32_t c = g_Replay.current < 0 ? 0 : g_Replay.current;
        // Both directions wrap round. Adding n keeps the left side of % from going negative: with
        // 5 characters, previous from 0 gives (0 + 5 - 1) % 5 = 4.
        ChangeChar(hovered == REPLAY_ROW_PREV ? (c + n - 1) % n : (c + 1) % n, true);
    } else if ((decide && hovered == REPLAY_ROW_BACK) || (!decide && Cancelled())) {
        s.playSe(SCREEN_SE_CANCEL);
        WayOut();
    } else if (!decide) {
        Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
    }
}

// Rows 1 to 24 share one text for switching and rows up to 36 are the thumbnails. These are plain
// numbers, so they have to be changed along with the row layout.
void ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0) return;
    if (hovered >= 1 && hovered <= 24) HelpBar_Show(1, "ページを切り替える");
    else if (hovered >= REPLAY_ROW_THUMB && hovered <= 36) HelpBar_Show(2, "シーンを鑑賞する");
    else if (hovered == REPLAY_ROW_BACK) HelpBar_Show(0, "タイトル画面に戻る");
    else HelpBar_Show(3, "鑑賞するシーンを選択してください");
}

const BUTTON_ENTRY& Row(int32_t r) { return Cfg().buttons[r]; }

// The values are matched to the fields of GALLERY_CHARS by position, so their order must follow
// that declaration.
GALLERY_CHARS Chars()
{
    return {SURF_BACK,        SURF_CHAR_BACK,     Cfg().backBase != 0xFFFFFFFFu,
            REPLAY_ROW_NAME,  Cfg().charMode,     g_Replay.charCount,
            g_Replay.current, g_Replay.pageCount, g_Replay.page};
}

void DrawSelection(int32_t hovered) { Gallery_DrawSelection(Chars(), hovered); }

void DrawPage(int32_t hovered, uint32_t phase)
{
    uint32_t total = 0;
    for (uint32_t c : Cfg().sceneCount) total += c;
    Gallery_DrawChrome(Chars(), hovered, Gallery_Percent(SFLAG_REPLAY_SCENE, total));
    // While the page fades in the thumbnails have not been requested yet, and in the THUMBS phase
    // the worker is still filling their surfaces, so only the surroundings are drawn.
    if (phase == REPLAY_PHASE_LOAD || phase == REPLAY_PHASE_THUMBS || phase == REPLAY_PHASE_PAGE_IN) return;
    const int32_t fade = s_thumbFade.GetDataI();
    const int32_t pulse = s_pulse.GetDataI();
    for (int32_t slot = 0; slot < REPLAY_MAX_PER_PAGE; slot++) {
        const int32_t k = Replay_SceneOfSlot(slot);
        if (k < 0) continue;
        const int32_t row = REPLAY_ROW_THUMB + slot;
        Gallery_DrawThumb(SURF_THUMB + slot, SURF_LOCKED, Row(row), SysFlag_Get(SFLAG_REPLAY_SCENE + k) != 0,
                          hovered == row, fade, pulse);
    }
}

// The end of a fade or load of the current phase; true when the screen handed over.
bool Advance(uint32_t phase, float dt)
{
    switch (phase) {
    case REPLAY_PHASE_SELECT_IN:
        if (s_fade.FrameMove(dt)) s_manager->SetPhase(REPLAY_PHASE_SELECT);
        break;
    case REPLAY_PHASE_SELECT_OUT:
        if (!s_fade.FrameMove(dt)) break;
        if (g_Replay.current < 0) {
            s_manager->SetNext(g_Replay.backMode);
            return true;
        }
        PageEntry();
        break;
    case REPLAY_PHASE_PAGE_IN:
        // The worker starts only now, so the fade does not run alongside the load.
        if (s_fade.FrameMove(dt)) LoadThumbnails();
        break;
    case REPLAY_PHASE_PAGE:
        s_thumbFade.FrameMove(dt);
        s_pulse.FrameMove(dt);
        break;
    case REPLAY_PHASE_PAGE_OUT:
        if (!s_fade.FrameMove(dt)) break;
        Sys_StopVoice();
        // Checked before charMode, since a chosen scene goes to the game in each mode. Without a
        // scene, charMode 0 has no selection to return to and leaves the screen; the others fade
        // the selection in again.
        if (g_ReplayState.scene != -1) {
            s_manager->SetNext(MODE_GAME);
            return true;
        }
        if (Cfg().charMode == 0) {
            s_manager->SetNext(g_Replay.backMode);
            return true;
        }
        SelectionIn();
        break;
    default: break;
    }
    return false;
}

void Prepare()
{
    // Counted on the main thread, which reads it from the first frame on.
    g_Replay.charCount = CountChars();
    // A scene still set means the player is coming back from a replay. backMode is then kept,
    // because the previous mode is now the game and going back would lead there instead of to
    // where the player came from.
    if (g_ReplayState.scene == -1) {
        g_Replay.backMode = s_manager->GetPrevMode();
        ComputePages();
    }
    // Cleared on both paths; otherwise the next page fade out would take the old scene for a new
    // choice and start it again.
    Replay_SetState(-1, -1, -1);
}

bool Loading(uint32_t p) { return p == REPLAY_PHASE_LOAD || p == REPLAY_PHASE_THUMBS; }

void Loaded(uint32_t p)
{
    if (p == REPLAY_PHASE_LOAD) {
        // After a replay the selection is skipped and the page reopens with the kept character.
        // The previous mode is asked because Prepare has already cleared the scene.
        if (Cfg().charMode != 0 && s_manager->GetPrevMode() != MODE_GAME) SelectionIn();
        else PageEntry();
        return;
    }
    PlayPageVoice();
    EnablePage();
    s_thumbFade.Start(&kThumbFade, 1, SEQ_HOLD);
    s_pulse.Start(kPulse, 3, SEQ_LOOP);
    s_manager->SetPhase(REPLAY_PHASE_PAGE);
}

bool MainPhase(uint32_t p) { return p == REPLAY_PHASE_SELECT || p == REPLAY_PHASE_PAGE; }

void Input(uint32_t p, int32_t hovered)
{
    if (p == REPLAY_PHASE_SELECT) SelectInput(hovered);
    else PageInput(hovered);
}

// Restarts the pulse when the pointer enters a thumbnail, so the highlight begins at 300 rather
// than somewhere in the running loop.
void Hovering(uint32_t p, int32_t hovered)
{
    if (p == REPLAY_PHASE_PAGE && g_ButtonSet.IsHoverEnter(hovered, REPLAY_ROW_THUMB, 36))
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
}

void Draw(uint32_t phase, int32_t hovered, float dt)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    switch (phase) {
    case REPLAY_PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case REPLAY_PHASE_SELECT_IN:
    case REPLAY_PHASE_SELECT_OUT:
        DrawSelection(hovered);
        Gallery_BlendFade(s_fade.GetDataI());
        break;
    case REPLAY_PHASE_SELECT:
    case REPLAY_PHASE_PAGE:
        if (phase == REPLAY_PHASE_SELECT) DrawSelection(hovered);
        else DrawPage(hovered, phase);
        HelpBar_Draw();
        HelpBar_Update(dt);
        break;
    case REPLAY_PHASE_THUMBS:
        DrawPage(hovered, phase);
        HelpBar_Draw();
        HelpBar_Update(dt);
        s.loadingUpdate();
        s.loadingDraw();
        break;
    // Passing -1 as the hovered row draws the page without a highlight while it fades and input is
    // off.
    default:  // page fades
        DrawPage(-1, phase);
        Gallery_BlendFade(s_fade.GetDataI());
        break;
    }
}

// The hooks are matched by position, and several share a signature, so a swapped pair such as
// Loading and MainPhase would still compile.
const GALLERY_FRAME kFrame = {"replay", Loading, Loaded, MainPhase, Input, ShowHelp, Hovering, Advance, Draw};

}  // namespace

void Replay_GetState(REPLAY_STATE* out) { *out = g_ReplayState; }

// Also copies the scene into the game variable, so changes should go through here; writing
// g_ReplayState directly would leave the two out of step.
void Replay_SetState(int32_t scene, int32_t entry, int32_t returnMode)
{
    g_ReplayState = {scene, entry, returnMode};
    GameVar_Set(GVAR_REPLAY_SCENE, scene);
}

void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode)
{
    *scene = g_ReplayState.scene;
    *entry = g_ReplayState.entry;
    // The scene alone tells whether a replay runs; with none there is nowhere to return to.
    *returnMode = g_ReplayState.scene == -1 ? -1 : g_ReplayState.returnMode;
}

// The ranges include both ends and the first match wins, so order matters where they overlap.
// Entries outside all ranges get the built-in text: 0 for ending the replay, 1 for returning to
// it.
void Replay_ShowExitHelp(int32_t id, int32_t which)
{
    if (which != 0 && which != 1) return;
    const REPLAY_CONFIG& c = Cfg();
    const uint32_t n = c.rangeCount < uint32_t{REPLAY_MAX_RANGES} ? c.rangeCount : uint32_t{REPLAY_MAX_RANGES};
    const int32_t entry = g_ReplayState.entry;
    for (uint32_t i = 0; i < n; i++)
        if (c.ranges[i].first <= entry && entry <= c.ranges[i].last) {
            HelpBar_Show(id, c.exitHelp[i][which]);
            return;
        }
    HelpBar_Show(id, which == 0 ? "シーン鑑賞を終了する" : "シーン鑑賞に戻る");
}

int Replay_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_REPLAY, entry);
    REPLAY_CONFIG& c = Cfg();
    if (c.perPage < 1) c.perPage = 1;
    if (c.perPage > REPLAY_MAX_PER_PAGE) c.perPage = REPLAY_MAX_PER_PAGE;
    Gallery_BoundCounts(c.sceneCount, REPLAY_MAX_CHARS, REPLAY_MAX_SCENES);
    if (c.rangeCount > REPLAY_MAX_RANGES) c.rangeCount = REPLAY_MAX_RANGES;
    if (c.voiceCount > REPLAY_MAX_VOICES) c.voiceCount = REPLAY_MAX_VOICES;
    // Runs after rangeCount has been cut, which keeps the index inside the table. Only texts of
    // ranges in use are checked, and one bad text makes the parser return 1.
    for (uint32_t i = 0; i < c.rangeCount; i++)
        for (int w = 0; w < 2; w++)
            if (Config_FieldLength(c.exitHelp[i][w], REPLAY_TEXT_BYTES) < 0) return 1;
    return 0;
}

// Turns a slot on the current page into the scene's number across all characters, or -1 for an
// empty slot. With counts 20 and 15, 12 per page, character 1 and page 1, slot 2 is place 14 and
// scene 34; slot 3 is place 15, which is past the end.
int32_t Replay_SceneOfSlot(int32_t slot)
{
    if (slot < 0 || slot >= static_cast<int32_t>(Cfg().perPage) || g_Replay.current < 0) return -1;
    const uint64_t place = static_cast<uint64_t>(g_Replay.page) * Cfg().perPage + static_cast<uint32_t>(slot);
    if (g_Replay.page < 0 || place >= ScenesOf(g_Replay.current)) return -1;
    return static_cast<int32_t>(FirstSceneOf(g_Replay.current) + place);
}

uint32_t Replay_LoadJob(void*)
{
    return Screen_LoadPictures(PIC_FIRST, PIC_END, static_cast<int32_t>(PIC_TO_SURFACE), 1);
}

uint32_t Replay_LoadThumbnailsJob(void*) { return Gallery_LoadEntries(s_thumbFirst, s_thumbCount, SURF_THUMB); }

int Replay_Init(CMODE_MANAGER* manager, int32_t)
{
    // Set before Screen_Init because Prepare, passed along with it, already uses s_manager.
    s_manager = manager;
    return Screen_Init(Desc(), manager, Prepare);
}

int Replay_Main(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Gallery_Main(kFrame, manager);
}

int Replay_Uninit(CMODE_MANAGER*, int32_t)
{
    // Covers surfaces 600 to 673, 74 in all, so the thumbnails and the character background are
    // included along with the pictures from Replay_LoadJob.
    Screen_Uninit(Desc(), SURF_MODE, SURF_LAST - SURF_MODE + 1);
    return 0;
}
