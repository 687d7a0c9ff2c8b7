// The album screen: character selection, pages of thumbnails and the viewer.
//
// Bounds kept at load: at most 512 table rows and 32 variants a row, and all variants together
// within the 512 picture flags 1024 to 1535 (later counts are cut), so no picture flag reaches
// the replay flags or past the system flags; rows per character within the table's rows; 1 to
// 20 thumbnails a page; at most 8 voices; a page count never passes the 8 page buttons. A
// variant past its row's count has no flag and is never shown as seen.
#include "screens/album.h"
#include "screens/mode_args.h"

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

// Album_LoadConfig below fills this table and Album_FlagOf reads it, so no flag can be looked up
// correctly before the configuration has been parsed.
extern uint16_t g_AlbumRowFlag[ALBUM_MAX_ROWS];

// Prepare refreshes backMode, charCount, pageCount, variant and buffer on entry. The current
// character, page and slot keep their values from the last visit.
ALBUM_SCREEN g_Album = {MODE_TITLE, 0, 0, 0, 0, 0, 0, 0};

namespace {

enum : uint32_t {
    PIC_FIRST = 157,
    PIC_END = 218,
    // Added to a picture entry to get its surface: 157 + 466 = 623 is SURF_BACK, and the last
    // entry, 217, lands on 683, SURF_LAST. PIC_END itself is not loaded.
    PIC_TO_SURFACE = 466,
    SURF_VIEW = SURF_MODE,  // 600 and 601, used in turn
    SURF_THUMB = 602,       // + slot
    SURF_CHAR_BACK = 622,
    SURF_BACK = 623,
    SURF_LOCKED = 624,
    SURF_DIGITS = 625,
    SURF_PERCENT = 626,
    // Two surfaces a button. 16 characters fill 627 to 658 and 8 pages fill 659 to 674, so raising
    // either maximum would run into the numbers that follow.
    SURF_CHAR_BUTTON = 627,  // + 2i, + 2i + 1
    SURF_PAGE_BUTTON = 659,  // + 2p, + 2p + 1
    SURF_NAME_PLATE = 675,
    SURF_PREV = 676,
    SURF_NEXT = 678,
    SURF_SELECT_BACK = 680,
    SURF_PAGE_BACK = 682,
    SURF_LAST = 683,
};

const STEP_KEY kThumbFade = {-255, 0, 15, STEP_LINEAR};
// Holds 300 for 5 frames, falls to 100 and climbs back. It ends on the value it starts with, so
// the loop has no jump.
const STEP_KEY kPulse[3] = {
    {300, 300, 5, STEP_LINEAR},
    {300, 100, 15, STEP_LINEAR},
    {100, 300, 15, STEP_LINEAR},
};
// Key 0 opens the viewer and key 1 closes it. They are started one at a time, never as a pair, and
// DrawTransition reads the value as a percentage.
const STEP_KEY kView[2] = {
    {0, 100, 15, STEP_LINEAR},
    {100, 0, 15, STEP_LINEAR},
};

// Kept in one array so that Desc can hand all four to the skeleton; the references below only name
// the elements.
CSTEP_SEQ s_seqs[4];  // fade, thumbnail fade, hover pulse, viewer transition
CSTEP_SEQ& s_fade = s_seqs[0];
CSTEP_SEQ& s_thumbFade = s_seqs[1];
CSTEP_SEQ& s_pulse = s_seqs[2];
CSTEP_SEQ& s_view = s_seqs[3];
CMODE_MANAGER* s_manager = nullptr;

// What the jobs load, set on the main thread before each starts.
uint64_t s_thumbFirst = 0;
uint32_t s_thumbCount = 0;
uint32_t s_imageEntry = ALBUM_NO_PICTURE;
uint32_t s_imageSurface = SURF_VIEW;

ALBUM_CONFIG& Cfg() { return g_CfgAlbum; }
bool HasMusic() { return Cfg().music != 0xFFFFFFFFu; }
const BUTTON_ENTRY& Row(int32_t r) { return Cfg().buttons[r]; }

int32_t CountChars() { return Gallery_CountLeading(Cfg().charRows, ALBUM_MAX_CHARS); }
uint32_t FirstRowOf(int32_t c) { return Gallery_SumBefore(Cfg().charRows, ALBUM_MAX_CHARS, c); }

// Gives 0 for character -1, so the page count and slot lookups need no check of their own while no
// character is chosen.
uint32_t RowsOf(int32_t c) { return c >= 0 && c < ALBUM_MAX_CHARS ? Cfg().charRows[c] : 0; }

bool Seen(int32_t row, int32_t v)
{
    const int32_t flag = Album_FlagOf(row, v);
    return flag != -1 && SysFlag_Get(flag) != 0;
}

// One seen variant is enough to open the whole row. Row -1, the answer of Album_RowOfSlot for an
// empty slot, gives false, so callers pass that result straight in.
bool RowSeen(int32_t row)
{
    if (row < 0 || row >= Cfg().rowCount) return false;
    for (int32_t v = 0; v < Cfg().variants[row]; v++)
        if (Seen(row, v)) return true;
    return false;
}

// The next seen variant of the row after `v`, -1 none.
int32_t NextSeen(int32_t row, int32_t v)
{
    // Unseen variants are skipped, while the first ALBUM_NO_PICTURE cell ends the row. From
    // variant 0, with 1 unseen and 2 seen, the answer is 2.
    for (int32_t n = v + 1; n < ALBUM_MAX_VARIANTS; n++) {
        if (Cfg().pictures[row][n] == ALBUM_NO_PICTURE) return -1;
        if (Seen(row, n)) return n;
    }
    return -1;
}

// Depends on the current character, so set g_Album.current before calling this.
void ComputePages() { g_Album.pageCount = Gallery_PageCount(RowsOf(g_Album.current), Cfg().perPage, ALBUM_MAX_PAGES); }

// Built afresh from the configuration for Album_Init and Album_Uninit. The callbacks stay zero
// here because Album_Main passes its handlers through kFrame instead.
SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "album";
    d.buttons = Cfg().buttons;
    d.buttonCount = ALBUM_ROW_COUNT;
    d.seqs = s_seqs;
    d.seqCount = 4;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Album_LoadJob;
    d.musicEntry = HasMusic() ? static_cast<int32_t>(Cfg().music) : -1;
    return d;
}

// Plays one key once and enters the phase that waits for it. Advance acts when FrameMove reports
// the end, so the sequence and the phase must belong together.
void Start(CSTEP_SEQ& seq, const STEP_KEY* key, uint32_t phase)
{
    seq.Start(key, 1, SEQ_ONCE);
    s_manager->SetPhase(phase);
}

// Also reached from the end of a page's fade-out, so the page's buttons are cleared first. The
// character rows serve both the selection and the page.
void SelectionIn()
{
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < g_Album.charCount; i++) g_ButtonSet.SetEnabled(ALBUM_ROW_CHAR + i, 1);
    g_ButtonSet.SetEnabled(ALBUM_ROW_SELECT_BACK, 1);
    Start(s_fade, &SCREEN_FADE_KEYS[0], ALBUM_PHASE_SELECT_IN);
}

// Backgrounds lie one entry per character from backBase: base 900 and character 2 give entry 902.
// The sum is made in 64 bits so that a large base cannot wrap.
void LoadBackground()
{
    const uint32_t base = Cfg().backBase;
    if (base == 0xFFFFFFFFu || g_Album.current < 0) return;
    // Every character shares this surface, so the previous background is released before the next
    // one is loaded.
    g_ScreenServices.releaseSurface(SURF_CHAR_BACK);
    Gallery_LoadEntries(static_cast<uint64_t>(base) + static_cast<uint32_t>(g_Album.current), 1, SURF_CHAR_BACK);
}

// The thumbnails are not loaded here: Advance starts them when this fade ends, and DrawPage leaves
// the slots out until then.
void PageEntry()
{
    LoadBackground();
    g_ButtonSet.SetAllEnabled(0);
    if (HasMusic()) g_ScreenServices.musicStart(static_cast<int32_t>(Cfg().music));
    Start(s_fade, &SCREEN_FADE_KEYS[0], ALBUM_PHASE_PAGE_IN);
}

// Thumbnail entries follow the table rows. With thumbBase 1000, 30 rows before this character, 33
// rows of its own, 20 a page and page 1, the first entry is 1050 and the count 13.
void LoadThumbnails()
{
    g_ButtonSet.SetAllEnabled(0);
    const uint32_t per = Cfg().perPage;
    const uint64_t fromPage = static_cast<uint64_t>(g_Album.page) * per;
    const uint32_t rows = RowsOf(g_Album.current);
    s_thumbFirst = static_cast<uint64_t>(Cfg().thumbBase) + FirstRowOf(g_Album.current) + fromPage;
    // The comparison comes before the subtraction because both are unsigned: a page past the last
    // row must give 0, not a huge count.
    s_thumbCount = fromPage < rows ? static_cast<uint32_t>(rows - fromPage) : 0;
    if (s_thumbCount > per) s_thumbCount = per;
    s_manager->SetPhase(ALBUM_PHASE_THUMBS);
    g_ScreenServices.loadingBegin();
    // The job reads s_thumbFirst and s_thumbCount on the worker, so both must be final before this
    // call.
    g_ScreenServices.workerStart(Album_LoadThumbnailsJob, nullptr);
}

// Leaves the current character and page disabled, since choosing them again would only reload the
// same thumbnails. Character mode 1 offers previous and next in place of the character buttons.
void EnablePage()
{
    g_ButtonSet.SetAllEnabled(0);
    g_ButtonSet.SetEnabled(ALBUM_ROW_BACK, 1);
    if (Cfg().charMode != 1)
        for (int32_t i = 0; i < g_Album.charCount; i++)
            if (i != g_Album.current) g_ButtonSet.SetEnabled(ALBUM_ROW_CHAR + i, 1);
    for (int32_t p = 0; p < g_Album.pageCount; p++)
        if (p != g_Album.page) g_ButtonSet.SetEnabled(ALBUM_ROW_PAGE + p, 1);
    for (int32_t s = 0; s < ALBUM_MAX_PER_PAGE; s++)
        if (RowSeen(Album_RowOfSlot(s))) g_ButtonSet.SetEnabled(ALBUM_ROW_THUMB + s, 1);
    if (Cfg().charMode == 1) {
        g_ButtonSet.SetEnabled(ALBUM_ROW_PREV, 1);
        g_ButtonSet.SetEnabled(ALBUM_ROW_NEXT, 1);
    }
}

// Serves both the first picture of a thumbnail and each further variant. The load runs in phase
// PICTURE, and Loaded then starts the transition.
void OpenVariant(int32_t slot, int32_t variant)
{
    EnablePage();
    g_Album.slot = slot;
    g_Album.variant = variant;
    const int32_t row = Album_RowOfSlot(slot);
    // A slot without a row asks for ALBUM_NO_PICTURE, which the job answers with success without
    // loading. The braces give both branches the same type.
    s_imageEntry = row >= 0 ? Cfg().pictures[row][variant] : uint32_t{ALBUM_NO_PICTURE};
    // Loads into the buffer that is not on show: with buffer 0, surface 600 stays drawable while
    // 601 is filled. Loaded swaps them afterwards.
    s_imageSurface = SURF_VIEW + static_cast<uint32_t>(g_Album.buffer ^ 1);
    s_manager->SetPhase(ALBUM_PHASE_PICTURE);
    g_ScreenServices.loadingBegin();
    g_ScreenServices.workerStart(Album_LoadImageJob, nullptr);
}

void CloseViewer()
{
    EnablePage();
    g_ButtonSet.SetEnabled(ALBUM_ROW_SCREEN, 0);
    // DrawTransition takes variant 0 as the move to or from the thumbnail. Without this reset,
    // closing on a later variant would cross-fade instead of shrinking.
    g_Album.variant = 0;
    Start(s_view, &kView[1], ALBUM_PHASE_VIEW_OUT);
}

// Only begins the way out. When the fade ends, Advance either leaves the album or returns to the
// character selection, depending on charMode.
void WayOut()
{
    if (HasMusic()) g_ScreenServices.musicFadeOut(SCREEN_FADE_FRAMES);
    Start(s_fade, &SCREEN_FADE_KEYS[1], ALBUM_PHASE_PAGE_OUT);
}

void ChangeChar(int32_t c, bool background)
{
    g_Album.current = c;
    // Characters differ in their number of pages, so the old page may not exist for the new one.
    g_Album.page = 0;
    ComputePages();
    if (background) LoadBackground();
    LoadThumbnails();
}

bool Decided() { return g_ScreenServices.actionPressed(ACTION_DECIDE) != 0; }
bool Cancelled() { return g_ScreenServices.actionPressed(ACTION_CANCEL) != 0; }

void SelectInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = Decided();
    // A decide press outside the known buttons does nothing, and a cancel in the same frame as a
    // decide is ignored.
    if (decide && hovered >= ALBUM_ROW_CHAR && hovered < ALBUM_ROW_CHAR + g_Album.charCount) {
        s.playSe(SCREEN_SE_DECIDE);
        g_Album.current = hovered - ALBUM_ROW_CHAR;
        ComputePages();
        g_Album.page = 0;
        Start(s_fade, &SCREEN_FADE_KEYS[1], ALBUM_PHASE_SELECT_OUT);
    } else if ((decide && hovered == ALBUM_ROW_SELECT_BACK) || (!decide && Cancelled())) {
        s.playSe(SCREEN_SE_CANCEL);
        // Character -1 tells Advance, at the end of this fade, to go back to the previous mode
        // instead of opening a page.
        g_Album.current = -1;
        Start(s_fade, &SCREEN_FADE_KEYS[1], ALBUM_PHASE_SELECT_OUT);
    } else if (!decide) {
        Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
    }
}

// The button rows run on without gaps, so subtracting the first row of a range gives the index:
// row 27 is thumbnail slot 2, row 18 is page 1.
void PageInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = Decided();
    if (decide && hovered >= ALBUM_ROW_CHAR && hovered < ALBUM_ROW_PAGE) {
        s.playSe(SCREEN_SE_SELECT);
        ChangeChar(hovered - ALBUM_ROW_CHAR, false);
    } else if (decide && hovered >= ALBUM_ROW_PAGE && hovered < ALBUM_ROW_THUMB) {
        s.playSe(SCREEN_SE_SELECT);
        g_Album.page = hovered - ALBUM_ROW_PAGE;
        LoadThumbnails();
    } else if (decide && hovered >= ALBUM_ROW_THUMB && hovered < ALBUM_ROW_NAME) {
        s.playSe(SCREEN_SE_DECIDE);
        OpenVariant(hovered - ALBUM_ROW_THUMB, 0);
    } else if (decide && (hovered == ALBUM_ROW_PREV || hovered == ALBUM_ROW_NEXT)) {
        const int32_t n = g_Album.charCount;
        // Keeps the remainders below from dividing by zero when the table has no characters.
        if (n <= 0) return;
        s.playSe(SCREEN_SE_SELECT);
        const int32_t c = g_Album.current < 0 ? 0 : g_Album.current;
        // Wraps at both ends. With 5 characters, previous from 0 gives (0 + 4) % 5 = 4 and next
        // from 4 gives 0.
        ChangeChar(hovered == ALBUM_ROW_PREV ? (c + n - 1) % n : (c + 1) % n, true);
    } else if ((decide && hovered == ALBUM_ROW_BACK) || (!decide && Cancelled())) {
        s.playSe(SCREEN_SE_CANCEL);
        WayOut();
    } else if (!decide) {
        Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
    }
}

// The screen-sized button steps to the next seen variant and closes the viewer after the last one;
// cancel closes it at once.
void ViewerInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = Decided();
    if (decide && hovered == ALBUM_ROW_SCREEN) {
        const int32_t next = NextSeen(Album_RowOfSlot(g_Album.slot), g_Album.variant);
        if (next == -1) {
            s.playSe(SCREEN_SE_CANCEL);
            CloseViewer();
        } else {
            s.playSe(SCREEN_SE_SELECT);
            OpenVariant(g_Album.slot, next);
        }
    } else if (!decide && Cancelled()) {
        s.playSe(SCREEN_SE_CANCEL);
        CloseViewer();
    } else if (!decide) {
        Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
    }
}

void ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0) return;
    // Rows 1 to 24 are the character and page buttons together, and 44 is the last thumbnail row.
    // Previous, next and no hover fall through to the general text.
    if (hovered >= 1 && hovered <= 24) HelpBar_Show(1, "ページを切り替える");
    else if (hovered >= ALBUM_ROW_THUMB && hovered <= 44) HelpBar_Show(2, "CG を鑑賞する");
    else if (hovered == ALBUM_ROW_BACK) HelpBar_Show(0, "タイトル画面に戻る");
    else HelpBar_Show(3, "鑑賞する CG を選択してください");
}

// Filled by position, so the order must follow the fields of GALLERY_CHARS.
GALLERY_CHARS Chars()
{
    return {SURF_BACK,       SURF_CHAR_BACK,    Cfg().backBase != 0xFFFFFFFFu,
            ALBUM_ROW_NAME,  Cfg().charMode,    g_Album.charCount,
            g_Album.current, g_Album.pageCount, g_Album.page};
}

void DrawSelection(int32_t hovered) { Gallery_DrawSelection(Chars(), hovered); }

void DrawPage(int32_t hovered, uint32_t phase)
{
    uint32_t total = 0;
    // The counts were cut by Album_LoadConfig, so the total covers exactly the variants that own a
    // flag and the percentage can reach its full value.
    for (int32_t r = 0; r < Cfg().rowCount; r++) total += Cfg().variants[r];
    Gallery_DrawChrome(Chars(), hovered, Gallery_Percent(SFLAG_CG, total));
    // In these phases the thumbnail surfaces are not loaded yet or are being replaced by the
    // worker, so only the frame of the page is drawn.
    if (phase == ALBUM_PHASE_LOAD || phase == ALBUM_PHASE_THUMBS || phase == ALBUM_PHASE_PAGE_IN) return;
    const int32_t fade = s_thumbFade.GetDataI();
    const int32_t pulse = s_pulse.GetDataI();
    for (int32_t slot = 0; slot < ALBUM_MAX_PER_PAGE; slot++) {
        const int32_t row = Album_RowOfSlot(slot);
        if (row < 0) continue;
        Gallery_DrawThumb(SURF_THUMB + slot, SURF_LOCKED, Row(ALBUM_ROW_THUMB + slot), RowSeen(row),
                          hovered == ALBUM_ROW_THUMB + slot, fade, pulse);
    }
}

uint32_t Current() { return SURF_VIEW + static_cast<uint32_t>(g_Album.buffer); }

void DrawTransition()
{
    const int32_t t = s_view.GetDataI();
    const uint32_t cur = Current();
    if (g_Album.variant == 0) {
        Gallery_DrawGrow(cur, Row(ALBUM_ROW_THUMB + (g_Album.slot >= 0 ? g_Album.slot : 0)), t);
        return;
    }
    // Loaded has already swapped the buffers, so the other one holds the previous picture. It goes
    // underneath, and the new picture is blended over it.
    Gallery_DrawPicture(SURF_VIEW + static_cast<uint32_t>(g_Album.buffer ^ 1));
    const GALLERY_VIEW v = Gallery_View(cur);
    // Turns the percentage into a blend level from 256 down to 0: t = 25 gives 256 - 64 = 192.
    const int32_t level = 256 - t * 256 / 100;
    g_ScreenServices.blit(SURF_BACKBUFFER, cur, 0, 0, v.sx, v.sy, v.w, v.h, G2D_OP_BLEND_RGB | G2D_OP_CLIP, level,
                          level, level, 0);
}

// The end of a fade, transition or load of the current phase; true when the screen handed over.
bool Advance(uint32_t phase, float dt)
{
    // The loading phases have no case here because Loaded moves them on.
    switch (phase) {
    case ALBUM_PHASE_SELECT_IN:
        if (s_fade.FrameMove(dt)) s_manager->SetPhase(ALBUM_PHASE_SELECT);
        break;
    case ALBUM_PHASE_SELECT_OUT:
        if (!s_fade.FrameMove(dt)) break;
        if (g_Album.current < 0) {
            s_manager->SetNext(g_Album.backMode);
            return true;
        }
        PageEntry();
        break;
    case ALBUM_PHASE_PAGE_IN:
        if (s_fade.FrameMove(dt)) LoadThumbnails();
        break;
    case ALBUM_PHASE_PAGE:
        s_thumbFade.FrameMove(dt);
        s_pulse.FrameMove(dt);
        break;
    case ALBUM_PHASE_VIEW_IN:
        if (!s_view.FrameMove(dt)) break;
        // Leaves the screen-sized button as the only target, so a click anywhere reaches
        // ViewerInput and not a thumbnail under the picture.
        g_ButtonSet.SetAllEnabled(0);
        g_ButtonSet.SetEnabled(ALBUM_ROW_SCREEN, 1);
        s_manager->SetPhase(ALBUM_PHASE_VIEW);
        break;
    case ALBUM_PHASE_VIEW_OUT:
        if (!s_view.FrameMove(dt)) break;
        EnablePage();
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
        s_manager->SetPhase(ALBUM_PHASE_PAGE);
        break;
    case ALBUM_PHASE_PAGE_OUT:
        if (!s_fade.FrameMove(dt)) break;
        // The voice started with the page may still be playing when the fade ends.
        Sys_StopVoice();
        // Without character mode there is no selection to return to, so the album itself ends.
        if (Cfg().charMode == 0) {
            s_manager->SetNext(g_Album.backMode);
            return true;
        }
        SelectionIn();
        break;
    default: break;
    }
    return false;
}

// The phases that wait for a job. A phase added here also needs a branch in Loaded, whose last
// else takes anything unknown for PICTURE.
bool Loading(uint32_t p) { return p == ALBUM_PHASE_LOAD || p == ALBUM_PHASE_THUMBS || p == ALBUM_PHASE_PICTURE; }

void Loaded(uint32_t phase)
{
    if (phase == ALBUM_PHASE_LOAD) {
        if (Cfg().charMode != 0) SelectionIn();
        else PageEntry();
    } else if (phase == ALBUM_PHASE_THUMBS) {
        // Runs after every thumbnail load, so a change of page or character asks for a voice too;
        // -1 means none.
        const int32_t voice = Gallery_PageVoice(Cfg().charMode, g_Album.current, Cfg().voiceCount, Cfg().voices);
        if (voice != -1) g_ScreenServices.playVoice(voice);
        EnablePage();
        s_thumbFade.Start(&kThumbFade, 1, SEQ_HOLD);
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
        s_manager->SetPhase(ALBUM_PHASE_PAGE);
    } else {
        // The new picture sits in the other buffer. The swap must come before the transition,
        // which draws Current() as the incoming picture.
        g_Album.buffer ^= 1;
        Start(s_view, &kView[0], ALBUM_PHASE_VIEW_IN);
    }
}

bool MainPhase(uint32_t p) { return p == ALBUM_PHASE_SELECT || p == ALBUM_PHASE_PAGE || p == ALBUM_PHASE_VIEW; }

void Input(uint32_t p, int32_t hovered)
{
    if (p == ALBUM_PHASE_SELECT) SelectInput(hovered);
    else if (p == ALBUM_PHASE_PAGE) PageInput(hovered);
    else ViewerInput(hovered);
}

void Hovering(uint32_t p, int32_t hovered)
{
    // Restarts the pulse so that a newly hovered thumbnail begins at its first key instead of
    // somewhere in the loop.
    if (p == ALBUM_PHASE_PAGE && g_ButtonSet.IsHoverEnter(hovered, ALBUM_ROW_THUMB, 44))
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
}

void Draw(uint32_t phase, int32_t hovered, float dt)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    switch (phase) {
    case ALBUM_PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case ALBUM_PHASE_SELECT_IN:
    case ALBUM_PHASE_SELECT_OUT:
        DrawSelection(hovered);
        Gallery_BlendFade(s_fade.GetDataI());
        break;
    case ALBUM_PHASE_SELECT:
    case ALBUM_PHASE_PAGE:
        if (phase == ALBUM_PHASE_SELECT) DrawSelection(hovered);
        else DrawPage(hovered, phase);
        HelpBar_Draw();
        HelpBar_Update(dt);
        break;
    case ALBUM_PHASE_THUMBS:
    case ALBUM_PHASE_PICTURE:
        // Hover -1 keeps buttons from lighting up while input is not taken.
        DrawPage(-1, phase);
        // While a further variant loads, the picture before it stays on screen. For variant 0
        // nothing is open yet, so only the page shows.
        if (phase == ALBUM_PHASE_PICTURE && g_Album.variant > 0) Gallery_DrawPicture(Current());
        HelpBar_Draw();
        HelpBar_Update(dt);
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case ALBUM_PHASE_VIEW_IN:
    case ALBUM_PHASE_VIEW_OUT:
        DrawPage(-1, phase);
        DrawTransition();
        break;
    case ALBUM_PHASE_VIEW:
        DrawPage(hovered, phase);
        Gallery_DrawPicture(Current());
        break;
    default:  // page fades
        DrawPage(-1, phase);
        Gallery_BlendFade(s_fade.GetDataI());
        break;
    }
}

const GALLERY_FRAME kFrame = {"album", Loading, Loaded, MainPhase, Input, ShowHelp, Hovering, Advance, Draw};

// Runs through Screen_Init and uses s_manager, which Album_Init must have set before.
void Prepare()
{
    g_Album.backMode = s_manager->GetPrevMode();
    g_Album.charCount = CountChars();
    ComputePages();
    g_Album.variant = 0;
    g_Album.buffer = 0;
}

}  // namespace

int Album_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_ALBUM, entry);
    ALBUM_CONFIG& c = Cfg();
    BUTTON_ENTRY& screen = c.buttons[ALBUM_ROW_SCREEN];
    screen.x = 0;
    screen.y = 0;
    screen.w = g_ScreenW;
    screen.h = g_ScreenH;
    // The row count is bounded first, because the variant loop and Gallery_BoundCounts below rely
    // on it.
    if (c.rowCount < 0) c.rowCount = 0;
    if (c.rowCount > ALBUM_MAX_ROWS) c.rowCount = ALBUM_MAX_ROWS;
    uint32_t flags = 0;
    for (int32_t r = 0; r < ALBUM_MAX_ROWS; r++) {
        uint32_t n = r < c.rowCount ? c.variants[r] : 0;
        if (n > ALBUM_MAX_VARIANTS) n = ALBUM_MAX_VARIANTS;
        // Hands out flags in row order until 512 are used. With 500 given and 32 wanted, the row
        // keeps 12 and later rows get 0. flags never passes the maximum, so the subtraction cannot
        // wrap.
        if (n > ALBUM_MAX_FLAGS - flags) n = ALBUM_MAX_FLAGS - flags;
        c.variants[r] = static_cast<uint8_t>(n);
        g_AlbumRowFlag[r] = static_cast<uint16_t>(flags);
        flags += n;
    }
    Gallery_BoundCounts(c.charRows, ALBUM_MAX_CHARS, static_cast<uint32_t>(c.rowCount));
    if (c.perPage < 1) c.perPage = 1;
    if (c.perPage > ALBUM_MAX_PER_PAGE) c.perPage = ALBUM_MAX_PER_PAGE;
    if (c.voiceCount > ALBUM_MAX_VOICES) c.voiceCount = ALBUM_MAX_VOICES;
    return 0;
}

// Counts slots from the character's first row. With first row 30, 20 a page, page 1 and slot 4,
// the place is 24 and the row 54, provided the character has more than 24 rows.
int32_t Album_RowOfSlot(int32_t slot)
{
    if (slot < 0 || slot >= static_cast<int32_t>(Cfg().perPage) || g_Album.current < 0 || g_Album.page < 0) return -1;
    const uint64_t place = static_cast<uint64_t>(g_Album.page) * Cfg().perPage + static_cast<uint32_t>(slot);
    if (place >= RowsOf(g_Album.current)) return -1;
    return static_cast<int32_t>(FirstRowOf(g_Album.current) + place);
}

uint32_t Album_LoadJob(void*) { return Screen_LoadPictures(PIC_FIRST, PIC_END, PIC_TO_SURFACE, 1); }
uint32_t Album_LoadThumbnailsJob(void*) { return Gallery_LoadEntries(s_thumbFirst, s_thumbCount, SURF_THUMB); }

uint32_t Album_LoadImageJob(void*)
{
    // Success lets the phase go on when there is nothing to load.
    if (s_imageEntry == ALBUM_NO_PICTURE) return JOB_OK;
    g_ScreenServices.releaseSurface(s_imageSurface);
    return Gallery_LoadEntries(s_imageEntry, 1, s_imageSurface);
}

int Album_Init(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Screen_Init(Desc(), manager, Prepare);
}

int Album_Main(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Gallery_Main(kFrame, manager);
}

// The range covers everything from the viewer buffers to the last button: 683 - 600 + 1 = 84
// surfaces.
int Album_Uninit(CMODE_MANAGER*, int32_t) { return Screen_Uninit(Desc(), SURF_MODE, SURF_LAST - SURF_MODE + 1); }
