// The theatre: tabs of pages, the picture viewer and the hand-over of event scenes.
//
// Bounds kept at load: the tabs' entry counts are cut so that all entries together stay within
// the 512 entry records and seen flags 1024 to 1535; a page count never passes the 8 page
// buttons.
#include "screens/theatre.h"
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
#include "screens/replay.h"
#include "screens/skeleton.h"

// Runs the gallery screen as a chain of phases, with Gallery_Main calling the handlers collected
// in kFrame. Entering loads the common pictures and fades in a captured page; then the page's
// thumbnails load and the page takes input. Changing tab or page returns to the thumbnail load,
// and choosing a picture loads it, grows it out of its slot and shrinks it back on closing. Jobs
// on the worker take their parameters from file statics, so these are set before the start and
// left alone until the job ends. Transitions draw over a capture of the page or of the previous
// picture, which must be taken before the state it shows changes.
THEATRE_SCREEN g_Theatre = {0, 0, 0, 0, 0};

namespace {

// The loader puts graphic.dat entry n into surface n + 318, so 296 lands on the background at 614
// and 349 on 667, the last one. Surfaces 600 to 613 lie below that range and are made by the
// capture and viewer code and the thumbnail job. Tabs and page buttons take two surfaces apiece:
// 16 tabs fill 618 to 649 and 8 page buttons 650 to 665.
enum : uint32_t {
    PIC_FIRST = 296,
    PIC_END = 350,
    PIC_TO_SURFACE = 318,
    SURF_CAPTURE = SURF_MODE,  // 600, screen size
    SURF_VIEW = 601,
    SURF_THUMB = 602,  // + slot
    SURF_BACKGROUND = 614,
    SURF_LOCKED = 615,
    SURF_DIGITS = 616,
    SURF_PERCENT = 617,
    SURF_TAB = 618,          // + 2i, + 2i + 1
    SURF_PAGE_BUTTON = 650,  // + 2p, + 2p + 1
    SURF_BACK = 666,
    SURF_LAST = 667,
};

// The values count towards black: BlendCapture shows nothing of the picture at 256 and all of it
// at 0, so the fade in runs downwards.
const STEP_KEY kFade[2] = {{256, 0, 15, STEP_LINEAR}, {0, 256, 15, STEP_LINEAR}};
const STEP_KEY kThumbFade = {256, 0, 15, STEP_LINEAR};
// One round lasts 35 frames: a hold at 300 for 5, down to 100 over 15 and back up over 15. At 100
// the thumbnail looks as it does under a plain copy.
const STEP_KEY kPulse[3] = {
    {300, 300, 5, STEP_LINEAR},
    {300, 100, 15, STEP_LINEAR},
    {100, 300, 15, STEP_LINEAR},
};
const STEP_KEY kView[2] = {{0, 100, 15, STEP_LINEAR}, {100, 0, 15, STEP_LINEAR}};

CSTEP_SEQ s_seqs[4];  // fade, thumbnail fade, hover pulse, viewer transition
CSTEP_SEQ& s_fade = s_seqs[0];
CSTEP_SEQ& s_thumbFade = s_seqs[1];
CSTEP_SEQ& s_pulse = s_seqs[2];
CSTEP_SEQ& s_view = s_seqs[3];
CMODE_MANAGER* s_manager = nullptr;

// Parameters of the two loading jobs, which get a null argument. The main thread writes them
// before workerStart, and the phases that wait for a job take no input that could change them.
uint64_t s_thumbFirst = 0;
uint32_t s_thumbCount = 0;
uint32_t s_imageEntry = THEATRE_NO_PICTURE;

THEATRE_CONFIG& Cfg() { return g_CfgTheatre; }
bool HasMusic() { return Cfg().music != 0xFFFFFFFFu; }
const BUTTON_ENTRY& Row(int32_t r) { return Cfg().buttons[r]; }

uint32_t FirstOf(int32_t tab) { return Gallery_SumBefore(Cfg().tabCount, THEATRE_MAX_TABS, tab); }

uint32_t CountOf(int32_t tab) { return tab >= 0 && tab < THEATRE_MAX_TABS ? Cfg().tabCount[tab] : 0; }

bool Seen(int32_t k) { return k >= 0 && SysFlag_Get(SFLAG_CG + k) != 0; }

void ComputePages()
{
    g_Theatre.pageCount = Gallery_PageCount(CountOf(g_Theatre.tab), THEATRE_PER_PAGE, THEATRE_MAX_PAGES);
}

uint32_t Phase() { return s_manager->GetPhase(); }

// Rebuilds the button states from nothing for the current tab and page. The open tab and page stay
// disabled so that they can't be chosen again, and a slot needs a seen entry, which also rules out
// slots past the end of the tab. With a single page no page button is enabled, as page 0 is the
// open one.
void EnablePage()
{
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < THEATRE_MAX_TABS; i++)
        if (Cfg().tabCount[i] != 0 && i != g_Theatre.tab) g_ButtonSet.SetEnabled(THEATRE_ROW_TAB + i, 1);
    for (int32_t p = 0; p < g_Theatre.pageCount; p++)
        if (p != g_Theatre.page) g_ButtonSet.SetEnabled(THEATRE_ROW_PAGE + p, 1);
    for (int32_t s = 0; s < THEATRE_PER_PAGE; s++)
        if (Seen(Theatre_EntryOfSlot(s))) g_ButtonSet.SetEnabled(THEATRE_ROW_SLOT + s, 1);
    g_ButtonSet.SetEnabled(THEATRE_ROW_BACK, 1);
}

// The page into `dst` with the hovered row.
void DrawPage(uint32_t dst, int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    s.blit(dst, SURF_BACKGROUND, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
    Gallery_DrawButton(dst, SURF_BACK + (hovered == THEATRE_ROW_BACK), Row(THEATRE_ROW_BACK), 0);
    for (int32_t i = 0; i < THEATRE_MAX_TABS && Cfg().tabCount[i] != 0; i++)
        Gallery_DrawChoice(SURF_TAB + 2 * i, THEATRE_ROW_TAB + i, i == g_Theatre.tab, hovered, dst);
    if (g_Theatre.pageCount >= 2)
        for (int32_t p = 0; p < g_Theatre.pageCount; p++)
            Gallery_DrawChoice(SURF_PAGE_BUTTON + 2 * p, THEATRE_ROW_PAGE + p, p == g_Theatre.page, hovered, dst);
    // In these two phases the thumbnail surfaces are not loaded yet or are being written by the
    // worker, so the slots must not be touched. Loaded captures the page while the phase is still
    // LOAD, which is why the fade in shows it without thumbnails.
    const uint32_t phase = Phase();
    if (phase == THEATRE_PHASE_LOAD || phase == THEATRE_PHASE_THUMBS) return;
    const int32_t fade = s_thumbFade.GetDataI();
    const int32_t pulse = s_pulse.GetDataI();
    for (int32_t slot = 0; slot < THEATRE_PER_PAGE; slot++) {
        const int32_t k = Theatre_EntryOfSlot(slot);
        if (k < 0) continue;
        const int32_t row = THEATRE_ROW_SLOT + slot;
        const BUTTON_ENTRY& r = Row(row);
        const uint32_t thumb = SURF_THUMB + static_cast<uint32_t>(slot);
        // A hovered seen slot follows the pulse and ignores the thumbnail fade. Unseen entries
        // never reach this branch and show the locked picture even under the mouse.
        if (Seen(k) && hovered == row) {
            if (pulse == 100) s.blit(dst, thumb, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_COPY, 0, 0, 0, 0);
            else s.blit(dst, thumb, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_GAMMA_FINE, pulse, pulse, pulse, 0);
            continue;
        }
        const uint32_t src = Seen(k) ? thumb : static_cast<uint32_t>(SURF_LOCKED);
        if (fade == 0) s.blit(dst, src, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_COPY, 0, 0, 0, 0);
        else s.blit(dst, src, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_BLEND_RGB, fade, fade, fade, 0);
    }
}

// Passes no hovered row, so the frozen page carries no highlight. DrawPage still looks at the
// phase, so call this before SetPhase.
void Capture() { DrawPage(SURF_CAPTURE, -1); }

// Keeps the variant now on screen as the backdrop for the next one. It has to run before the image
// job starts, because that job releases SURF_VIEW.
void CaptureCurrentPicture()
{
    const GALLERY_VIEW v = Gallery_View(SURF_VIEW);
    g_ScreenServices.blit(SURF_CAPTURE, SURF_VIEW, 0, 0, v.sx, v.sy, v.w, v.h, G2D_OP_COPY | G2D_OP_CLIP, 0, 0, 0, 0);
}

void LoadThumbnails()
{
    g_ButtonSet.SetAllEnabled(0);
    const uint64_t fromPage = static_cast<uint64_t>(g_Theatre.page) * THEATRE_PER_PAGE;
    const uint32_t count = CountOf(g_Theatre.tab);
    // With tabs of 30 and 20 entries, page 1 of tab 1 starts at thumbBase + 30 + 12 and has 20 -
    // 12 = 8 thumbnails. The comparison below keeps the unsigned subtraction from wrapping when
    // the page lies past the end.
    s_thumbFirst = static_cast<uint64_t>(Cfg().thumbBase) + FirstOf(g_Theatre.tab) + fromPage;
    s_thumbCount = fromPage < count ? static_cast<uint32_t>(count - fromPage) : 0;
    if (s_thumbCount > THEATRE_PER_PAGE) s_thumbCount = THEATRE_PER_PAGE;
    s_manager->SetPhase(THEATRE_PHASE_THUMBS);
    g_ScreenServices.loadingBegin();
    g_ScreenServices.workerStart(Theatre_LoadThumbnailsJob, nullptr);
}

// Variant 0 is opened from the page and grows over a capture of it; later variants are opened from
// the viewer and grow over the picture before them. Slot and variant are stored before the job
// starts because Loaded and Draw read them afterwards. The caller keeps variant below
// THEATRE_MAX_VARIANTS.
void OpenVariant(int32_t slot, int32_t variant)
{
    if (variant == 0) {
        EnablePage();
        Capture();
    } else {
        CaptureCurrentPicture();
    }
    g_ButtonSet.SetAllEnabled(0);
    g_Theatre.slot = slot;
    g_Theatre.variant = variant;
    const int32_t k = Theatre_EntryOfSlot(slot);
    s_imageEntry = k >= 0 ? Cfg().records[k][variant] : uint32_t{THEATRE_NO_PICTURE};
    s_manager->SetPhase(THEATRE_PHASE_PICTURE);
    g_ScreenServices.loadingBegin();
    g_ScreenServices.workerStart(Theatre_LoadImageJob, nullptr);
}

// Whatever variant was showing, the picture shrinks over the page, so the capture is redrawn here.
// It is taken between EnablePage and the disabling, while the page's button states are in force;
// the buttons then stay off until the transition ends.
void CloseViewer()
{
    EnablePage();
    Capture();
    g_ButtonSet.SetAllEnabled(0);
    g_Theatre.variant = 0;
    s_view.Start(&kView[1], 1, SEQ_ONCE);
    s_manager->SetPhase(THEATRE_PHASE_VIEW_OUT);
}

void WayOut()
{
    // The page is still open with its own button states, so it can be captured without EnablePage.
    // From here on the fade works on that still picture.
    Capture();
    g_ButtonSet.SetAllEnabled(0);
    if (HasMusic()) g_ScreenServices.musicFadeOut(SCREEN_FADE_FRAMES);
    s_fade.Start(&kFade[1], 1, SEQ_ONCE);
    s_manager->SetPhase(THEATRE_PHASE_OUT);
}

void DecideSlot(int32_t slot)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    const int32_t k = Theatre_EntryOfSlot(slot);
    if (k < 0) return;
    s.playSe(SCREEN_SE_DECIDE);
    switch (Cfg().kind[k]) {
    case THEATRE_KIND_PICTURE: OpenVariant(slot, 0); break;
    case THEATRE_KIND_EVENT:
        // Advance reads this state at the end of the fade out to pick the next mode, so it must be
        // set before the way out begins.
        Replay_SetState(k, static_cast<int32_t>(Cfg().records[k][0]), MODE_THEATRE);
        WayOut();
        break;
    default: Debug_Printf("[assert] bad param.\n"); break;
    }
}

void ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0) return;
    if (hovered >= 1 && hovered <= 24) HelpBar_Show(1, "ページを切り替える");
    else if (hovered >= THEATRE_ROW_SLOT && hovered <= 36) HelpBar_Show(2, "CG を鑑賞する");
    else if (hovered == THEATRE_ROW_BACK) HelpBar_Show(0, "タイトル画面に戻る");
    else HelpBar_Show(3, "鑑賞する CG を選択してください");
}

void BlendCapture()
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    s.fill(SURF_BACKBUFFER, 0, 0, 0, 255);
    const int32_t v = s_fade.GetDataI();
    s.blit(SURF_BACKBUFFER, SURF_CAPTURE, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, v, v, v, 0);
}

void DrawCapture()
{
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    g_ScreenServices.blit(SURF_BACKBUFFER, SURF_CAPTURE, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
}

bool Advance(uint32_t phase, float dt)
{
    switch (phase) {
    case THEATRE_PHASE_IN:
        // The thumbnails of the first page are loaded only after the fade in, through the same
        // path as a page change.
        if (s_fade.FrameMove(dt)) LoadThumbnails();
        break;
    case THEATRE_PHASE_PAGE:
        s_thumbFade.FrameMove(dt);
        s_pulse.FrameMove(dt);
        break;
    case THEATRE_PHASE_VIEW_IN:
        if (!s_view.FrameMove(dt)) break;
        // The whole-screen button comes on once the picture has its full size, so a press during
        // the growth can't advance or close it.
        g_ButtonSet.SetEnabled(THEATRE_ROW_SCREEN, 1);
        s_manager->SetPhase(THEATRE_PHASE_VIEW);
        break;
    case THEATRE_PHASE_VIEW_OUT:
        if (!s_view.FrameMove(dt)) break;
        // The thumbnails stayed in their surfaces while the viewer was open, so the page returns
        // without another load.
        EnablePage();
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
        s_manager->SetPhase(THEATRE_PHASE_PAGE);
        break;
    case THEATRE_PHASE_OUT:
        if (!s_fade.FrameMove(dt)) break;
        // Prepare cleared the scene to -1 and DecideSlot fills it for an event entry. A plain way
        // back therefore leads to the title, an event to the game.
        s_manager->SetNext(g_ReplayState.scene != -1 ? MODE_GAME : MODE_TITLE);
        return true;
    default: break;
    }
    return false;
}

bool Loading(uint32_t p) { return p == THEATRE_PHASE_LOAD || p == THEATRE_PHASE_THUMBS || p == THEATRE_PHASE_PICTURE; }

void Loaded(uint32_t phase)
{
    if (phase == THEATRE_PHASE_LOAD) {
        EnablePage();
        Capture();
        g_ButtonSet.SetAllEnabled(0);
        if (HasMusic()) g_ScreenServices.musicStart(static_cast<int32_t>(Cfg().music));
        s_fade.Start(&kFade[0], 1, SEQ_ONCE);
        s_manager->SetPhase(THEATRE_PHASE_IN);
    } else if (phase == THEATRE_PHASE_THUMBS) {
        EnablePage();
        // DrawPage keeps reading this value long after the 15 frames, and 0 there means a plain
        // copy.
        s_thumbFade.Start(&kThumbFade, 1, SEQ_HOLD);
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
        s_manager->SetPhase(THEATRE_PHASE_PAGE);
    } else {
        // For a later variant the capture holds the previous picture and must survive until the
        // new one has grown over it, so the page is captured again for variant 0 alone.
        if (g_Theatre.variant == 0) {
            EnablePage();
            Capture();
        }
        g_ButtonSet.SetAllEnabled(0);
        s_view.Start(&kView[0], 1, SEQ_ONCE);
        s_manager->SetPhase(THEATRE_PHASE_VIEW_IN);
    }
}

bool MainPhase(uint32_t p) { return p == THEATRE_PHASE_PAGE || p == THEATRE_PHASE_VIEW; }
void Input(uint32_t, int32_t hovered) { Theatre_OnInput(hovered); }

void Hovering(uint32_t p, int32_t hovered)
{
    // Restarting on entry makes a newly hovered slot begin with the hold at 300 instead of
    // somewhere in the running round.
    if (p == THEATRE_PHASE_PAGE && g_ButtonSet.IsHoverEnter(hovered, THEATRE_ROW_SLOT, 36))
        s_pulse.Start(kPulse, 3, SEQ_LOOP);
}

void Draw(uint32_t phase, int32_t hovered, float dt)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    switch (phase) {
    case THEATRE_PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case THEATRE_PHASE_THUMBS:
    case THEATRE_PHASE_PAGE:
        DrawPage(SURF_BACKBUFFER, hovered);
        HelpBar_Draw();
        HelpBar_Update(dt);
        if (phase == THEATRE_PHASE_THUMBS) {
            s.loadingUpdate();
            s.loadingDraw();
        }
        break;
    case THEATRE_PHASE_PICTURE:
        DrawCapture();
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case THEATRE_PHASE_VIEW_IN:
    case THEATRE_PHASE_VIEW_OUT:
        DrawCapture();
        Gallery_DrawGrow(SURF_VIEW, Row(THEATRE_ROW_SLOT + (g_Theatre.slot >= 0 ? g_Theatre.slot : 0)),
                         s_view.GetDataI());
        break;
    case THEATRE_PHASE_VIEW:
        DrawCapture();
        Gallery_DrawPicture(SURF_VIEW);
        break;
    default:  // fades in and out
        BlendCapture();
        break;
    }
}

const GALLERY_FRAME kFrame = {"theatre", Loading, Loaded, MainPhase, Input, ShowHelp, Hovering, Advance, Draw};

// Tab and page are left as they were, so coming back from an event scene opens the same page. The
// page count is worked out again from the configuration.
void Prepare()
{
    ComputePages();
    g_Theatre.variant = 0;
    Replay_SetState(-1, -1, -1);
}

// The handlers stay null because the frames run through Gallery_Main and kFrame; this description
// serves Screen_Init and Screen_Uninit. The first sequence has to be the fade.
SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "theatre";
    d.buttons = Cfg().buttons;
    d.buttonCount = THEATRE_ROW_COUNT;
    d.seqs = s_seqs;
    d.seqCount = 4;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Theatre_LoadJob;
    d.musicEntry = HasMusic() ? static_cast<int32_t>(Cfg().music) : -1;
    return d;
}

}  // namespace

int Theatre_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_THEATRE, entry);
    THEATRE_CONFIG& c = Cfg();
    // The copy above overwrites the whole block, so this row and the bounded counts must be set
    // after it.
    BUTTON_ENTRY& screen = c.buttons[THEATRE_ROW_SCREEN];
    screen.x = 0;
    screen.y = 0;
    screen.w = g_ScreenW;
    screen.h = g_ScreenH;
    Gallery_BoundCounts(c.tabCount, THEATRE_MAX_TABS, THEATRE_MAX_ENTRIES);
    return 0;
}

// Slots map to entries through the tab's start: with tabs of 30 and 20, slot 7 on page 1 of tab 1
// is place 19 and entry 49. Slot 8 would be place 20, past the tab's end, and gives -1. Callers
// rely on that -1 before they index kind or records.
int32_t Theatre_EntryOfSlot(int32_t slot)
{
    if (slot < 0 || slot >= THEATRE_PER_PAGE || g_Theatre.tab < 0 || g_Theatre.page < 0) return -1;
    const uint64_t place = static_cast<uint64_t>(g_Theatre.page) * THEATRE_PER_PAGE + static_cast<uint32_t>(slot);
    if (place >= CountOf(g_Theatre.tab)) return -1;
    return static_cast<int32_t>(FirstOf(g_Theatre.tab) + place);
}

uint32_t Theatre_LoadJob(void*)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    // The pictures come first, since the completion rate is drawn with the digit surfaces onto the
    // background. It becomes part of the background and stays the same until the next load. The
    // capture surface must exist before Loaded draws into it.
    Screen_LoadPictures(PIC_FIRST, PIC_END, static_cast<int32_t>(PIC_TO_SURFACE), 0);
    uint32_t total = 0;
    for (uint32_t n : Cfg().tabCount) total += n;
    const BUTTON_ENTRY& at = Row(THEATRE_ROW_COMPLETION);
    Gallery_DrawCompletion(SURF_BACKGROUND, at.x, at.y, Gallery_Percent(SFLAG_CG, total), SURF_DIGITS, SURF_PERCENT);
    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    s.createSurface(SURF_CAPTURE, sw, sh);
    return JOB_OK;
}

uint32_t Theatre_LoadThumbnailsJob(void*) { return Gallery_LoadEntries(s_thumbFirst, s_thumbCount, SURF_THUMB); }

uint32_t Theatre_LoadImageJob(void*)
{
    if (s_imageEntry == THEATRE_NO_PICTURE) return JOB_OK;
    g_ScreenServices.releaseSurface(SURF_VIEW);
    return Gallery_LoadEntries(s_imageEntry, 1, SURF_VIEW);
}

void Theatre_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Gallery_MoveFocus(hovered);
    const bool decide = s.actionPressed(ACTION_DECIDE) != 0;
    const bool viewer = Phase() == THEATRE_PHASE_VIEW;
    if (decide && hovered >= THEATRE_ROW_TAB && hovered < THEATRE_ROW_PAGE) {
        s.playSe(SCREEN_SE_SELECT);
        g_Theatre.tab = hovered - THEATRE_ROW_TAB;
        ComputePages();
        // The new tab may have fewer pages than the old one, so the page goes back to 0 before
        // LoadThumbnails computes its range.
        g_Theatre.page = 0;
        LoadThumbnails();
    } else if (decide && hovered >= THEATRE_ROW_PAGE && hovered < THEATRE_ROW_SLOT) {
        s.playSe(SCREEN_SE_SELECT);
        g_Theatre.page = hovered - THEATRE_ROW_PAGE;
        LoadThumbnails();
    } else if (decide && hovered >= THEATRE_ROW_SLOT && hovered < THEATRE_ROW_BACK) {
        DecideSlot(hovered - THEATRE_ROW_SLOT);
    } else if (decide && hovered == THEATRE_ROW_BACK) {
        s.playSe(SCREEN_SE_CANCEL);
        WayOut();
    } else if (decide && hovered == THEATRE_ROW_SCREEN) {
        const int32_t k = Theatre_EntryOfSlot(g_Theatre.slot);
        const int32_t next = g_Theatre.variant + 1;
        // The bound is tested before the record is read: from variant 31, next is 32 and the
        // viewer closes. A gap in the records ends the picture too, even if later variants are
        // filled.
        if (k >= 0 && next < THEATRE_MAX_VARIANTS && Cfg().records[k][next] != THEATRE_NO_PICTURE) {
            s.playSe(SCREEN_SE_SELECT);
            OpenVariant(g_Theatre.slot, next);
        } else {
            s.playSe(SCREEN_SE_CANCEL);
            CloseViewer();
        }
    } else if (!decide && s.actionPressed(ACTION_CANCEL)) {
        s.playSe(SCREEN_SE_CANCEL);
        if (viewer) CloseViewer();
        else WayOut();
    }
}

int Theatre_Init(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Screen_Init(Desc(), manager, Prepare);
}

int Theatre_Main(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Gallery_Main(kFrame, manager);
}

int Theatre_Uninit(CMODE_MANAGER*, int32_t) { return Screen_Uninit(Desc(), SURF_MODE, SURF_LAST - SURF_MODE + 1); }
