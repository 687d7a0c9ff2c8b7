// The save and load screen: the pages of save slots, saving with the overwrite question, loading
// into the game, and the page word kept in the system data.
#include "screens/savescreen.h"

#include <cstring>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/random.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/slots.h"
#include "savedata/systemdata.h"
#include "screens/dialog.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"

// Runs the save and load screen as a set of callbacks that Desc hands to the skeleton, which calls
// them as its phases change. The load job scans the files, creates the slot surfaces and shows the
// stored page; after that OnInput acts on page buttons, slots and the back button. Code works with
// a page position p, and the file's slot number is PerPage() * Page() + p. A dialog's answer does
// not come back from Dlg_Open: SaveData_Main picks it up on a later call, using g_SaveDataRow and
// g_SaveDataNotice. SaveData_SetMode must come before Init, because the load job picks the
// background by it.
const STEP_KEY SAVEDATA_FADE_KEYS[2] = {
    {0, 256, SCREEN_FADE_FRAMES, STEP_LINEAR},
    {256, 0, SCREEN_FADE_FRAMES, STEP_LINEAR},
};
// The value is a percentage of the slide, which SaveData_Draw turns into an offset and two fade
// levels.
const STEP_KEY SAVEDATA_PAGE_KEY = {0, 100, SAVEDATA_SLIDE_FRAMES, STEP_SINE_OUT};

namespace {

enum : uint32_t {
    SAVEDATA_PAGE_BUTTONS = 10,
    SAVEDATA_PICTURE_COUNT = SAVEDATA_END_ENTRY - SAVEDATA_FIRST_ENTRY,  // surfaces 630 to 657
    SAVEDATA_SLOT_SURFACES = 30,                                         // surfaces 600 to 629
};

// Compared with Page() in SaveData_Uninit, so the system data is written on leaving only when the
// page differs.
uint32_t g_SaveDataPageAtEntry = 0;
uint32_t g_SaveDataHeader = SAVEDATA_FIRST_ENTRY;
// Button row of the slot last chosen. It has to outlive the overwrite question, since
// SaveData_Main derives the page position from it once the dialog has closed.
int32_t g_SaveDataRow = -1;
// 1 when the dialog last opened was a failure notice, 0 when it was the overwrite question.
// Without it, closing a notice could be taken for a yes.
uint32_t g_SaveDataNotice = 0;
int32_t g_SaveDataNext = MODE_GAME;
// The order is fixed: the skeleton moves and draws entry 0 as the fade, while entry 1 is moved by
// Animate.
CSTEP_SEQ g_SaveDataSeqs[2];  // the fade, the page slide
CSTEP_SEQ& g_SaveDataFadeSeq = g_SaveDataSeqs[0];
CSTEP_SEQ& g_SaveDataPageSeq = g_SaveDataSeqs[1];

CMODE_MANAGER* Manager() { return g_ModeManager; }
bool LoadMode() { return g_SaveDataMode != 0; }
SAVEDATA_CONFIG& Cfg() { return g_CfgSaveData; }

// Bounds the configured count, because p indexes per-position arrays such as g_SlotEnabled and
// g_SlotFilled.
uint32_t PerPage()
{
    const uint32_t n = Cfg().slotsPerPage;
    return n > static_cast<uint32_t>(SAVE_PAGE_POSITIONS) ? static_cast<uint32_t>(SAVE_PAGE_POSITIONS) : n;
}

// The stored page, cut to the pages the page buttons reach.
uint32_t Page() { return g_SystemData.saveScreenPage < SAVE_SCREEN_PAGES ? g_SystemData.saveScreenPage : 0; }

// Shared by the load job, which creates the thumbnail surfaces, and by SaveData_Draw, which copies
// them, so both use one size. A height of exactly 600 still gets 96 x 72.
void ThumbSize(int32_t* w, int32_t* h)
{
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    *w = sh > 600 ? 160 : 96;
    *h = sh > 600 ? 90 : 72;
}

void SaveSound()
{
    if (Cfg().saveSound != -1) g_ScreenServices.playVoice(Cfg().saveSound);
    else g_ScreenServices.playSe(SCREEN_SE_DECIDE);
}

// Has to run again after a page change: the button of the page being shown is switched off, and
// positions from PerPage() upwards stay off whatever g_SlotEnabled holds.
void SaveData_UpdateButtons()
{
    g_ButtonSet.SetEnabled(SAVEDATA_ROW_BACK, 1);
    for (uint32_t i = 0; i < SAVEDATA_PAGE_BUTTONS; i++)
        g_ButtonSet.SetEnabled(SAVEDATA_ROW_PAGE + i, !Cfg().noPageButtons && i != Page() ? 1 : 0);
    for (uint32_t p = 0; p < SAVE_PAGE_POSITIONS; p++)
        g_ButtonSet.SetEnabled(SAVEDATA_ROW_SLOT + p, p < PerPage() && g_SlotEnabled[p] ? 1 : 0);
}

// For kind 0, key picks the fade: 0 in, 1 out. Any other kind starts the page slide and ignores
// key.
void SaveData_StartAnim(int32_t kind, int32_t key)
{
    if (kind == 0) g_SaveDataFadeSeq.Start(&SAVEDATA_FADE_KEYS[key], 1, SEQ_ONCE);
    else g_SaveDataPageSeq.Start(&SAVEDATA_PAGE_KEY, 1, SEQ_ONCE);
}

// Screen_Init switched all buttons off, so this is where they first become usable.
void SaveData_OnLoaded()
{
    SaveData_UpdateButtons();
    // The skeleton starts the fade in and sets phase 1.
}

void SaveData_PlayScreenVoice()
{
    uint32_t n = Cfg().voiceCount;
    if (n > SAVEDATA_VOICE_COUNT) n = SAVEDATA_VOICE_COUNT;
    // Also keeps the modulo below from dividing by zero.
    if (n == 0) return;
    // The cast comes before the modulo so that a negative random number cannot give a negative
    // index. With 3 voices, a random 7 picks voice 1.
    g_ScreenServices.playVoice(Cfg().voices[static_cast<uint32_t>(G2D_Random()) % n]);
}

void OpenNotice(const char* first)
{
    g_SaveDataNotice = 1;
    Dlg_Open(DLG_TYPE_OK, SaveData_DrawForDialog, first, "　一旦 Windows を再起動して、再度", "試してください。", -1);
}

// Saves into page position p; fromQuestion: the overwrite question's first button already
// played the save sound. 0 saved; 1 the failure notice is open.
int SaveInto(int32_t p, bool fromQuestion)
{
    // With 10 slots per page, position 3 of page 2 is slot 23.
    const int32_t s = static_cast<int32_t>(PerPage() * Page()) + p;
    // With saving switched off the test stops before GameData_Save, so nothing is written and the
    // player gets the same notice as for a failed write.
    if (!SaveData_IsEnabled() || GameData_Save(s) != 0) {
        Debug_Printf("[error] save gamedata failed.\n");
        OpenNotice("　ファイルのセーブに失敗しました。");
        return 1;
    }
    // Reached only after a successful write, so a failed save leaves the slot's mark and its shown
    // information as they were.
    g_SaveSlotExists[s] = 1;
    SaveData_LoadSlotInfo(p, s);
    if (!fromQuestion) SaveSound();
    SystemData_Save();
    return 0;
}

// Callers may set g_SaveDataNext after this call: HandOver reads it at the end of the fade, which
// the skeleton checks only after the input handler has returned.
void SaveData_BeginFadeOut()
{
    SaveData_StartAnim(0, 1);
    if (Manager()) Manager()->SetPhase(PHASE_OUT);
}

void LoadFrom(int32_t p)
{
    const int32_t s = static_cast<int32_t>(PerPage() * Page()) + p;
    // A refused file leaves the running game as it was.
    if (!SaveData_IsEnabled() || GameData_Load(s) != 0) {
        Debug_Printf("[error] load gamedata failed.\n");
        OpenNotice("　ファイルのロードに失敗しました。");
        return;
    }
    SaveSound();
    SaveData_BeginFadeOut();
    g_SaveDataNext = MODE_GAME;
    // Stays set until this screen's load job clears it on the next visit, unless other code resets
    // it first.
    GameData_SetJustLoaded(1);
}

void Leave()
{
    g_ScreenServices.playSe(SCREEN_SE_CANCEL);
    SaveData_BeginFadeOut();
    g_SaveDataNext = Manager() ? Manager()->GetPrevMode() : MODE_GAME;
}

void SaveData_OnInput(int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Sys_MoveFocusByKeys(row);
    // Decide is tested before cancel and always returns, so a frame with both pressed never leaves
    // by cancel, and a decide beside the buttons does nothing.
    if (s.actionPressed(ACTION_DECIDE)) {
        if (row >= SAVEDATA_ROW_PAGE && row < SAVEDATA_ROW_PAGE + static_cast<int32_t>(SAVEDATA_PAGE_BUTTONS)) {
            s.playSe(SCREEN_SE_SELECT);
            // The page is stored first, because SaveData_UpdateButtons reads Page() to choose
            // which page button to switch off.
            SaveData_ShowPage(static_cast<uint32_t>(row - SAVEDATA_ROW_PAGE));
            SaveData_UpdateButtons();
        } else if (row >= SAVEDATA_ROW_SLOT && row < SAVEDATA_ROW_SLOT + SAVE_PAGE_POSITIONS) {
            const int32_t p = row - SAVEDATA_ROW_SLOT;
            g_SaveDataRow = row;
            if (LoadMode()) {
                LoadFrom(p);
            } else if (g_SlotFilled[p]) {
                // Marks the coming dialog as a question, so that SaveData_Main treats its result
                // as an answer.
                g_SaveDataNotice = 0;
                Dlg_Open(DLG_TYPE_YESNO, SaveData_DrawForDialog, "　すでにファイルが存在します。", "　上書きしますか？",
                         nullptr, Cfg().saveSound);
            } else {
                SaveInto(p, false);
            }
        } else if (row == SAVEDATA_ROW_BACK) {
            Leave();
        }
        return;
    }
    if (s.actionPressed(ACTION_CANCEL)) {
        Leave();
        return;
    }
    Screen_CursorSound(row, g_ButtonSet.GetPrevious());
}

// The range tests rely on the row order page buttons, slots, back button. A row of -1, no button
// hovered, falls through to the general prompt.
void SaveData_ShowHelp(int32_t row)
{
    if (!Cfg().help) return;
    if (row >= SAVEDATA_ROW_PAGE && row < SAVEDATA_ROW_SLOT) {
        HelpBar_Show(1, "ページを切り替える");
    } else if (row >= SAVEDATA_ROW_SLOT && row < SAVEDATA_ROW_BACK) {
        HelpBar_Show(2, LoadMode() ? "ロードする" : "セーブする");
    } else if (row == SAVEDATA_ROW_BACK) {
        const bool fromTitle = Manager() && Manager()->GetPrevMode() == MODE_TITLE;
        HelpBar_Show(0, fromTitle ? "タイトル画面に戻る" : "ゲームに戻る");
    } else {
        HelpBar_Show(3, LoadMode() ? "ロードするファイルを選択してください" : "セーブするファイルを選択してください");
    }
}

void RowRect(int32_t row, int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    const BUTTON_ENTRY& b = Cfg().buttons[row];
    *x = b.x;
    *y = b.y;
    *w = b.w;
    *h = b.h;
}

void SaveData_Draw(uint32_t target, int32_t row)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0, x = 0, y = 0, w = 0, h = 0;
    s.screenSize(&sw, &sh);
    // Entry 83 plus the base 547 is surface 630, the save background; entry 84 gives 631, the load
    // background.
    s.blit(target, SAVEDATA_SURFACE_BASE + g_SaveDataHeader, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);

    RowRect(SAVEDATA_ROW_BACK, &x, &y, &w, &h);
    s.blit(target, SURF_SAVEDATA_BACK_BUTTON + (row == SAVEDATA_ROW_BACK ? 1 : 0), x, y, 0, 0, w, h, G2D_OP_ALPHA, 0, 0,
           0, 0);

    if (!Cfg().noPageButtons) {
        for (uint32_t i = 0; i < SAVEDATA_PAGE_BUTTONS; i++) {
            const int32_t r = SAVEDATA_ROW_PAGE + static_cast<int32_t>(i);
            RowRect(r, &x, &y, &w, &h);
            // Pictures come in pairs: page button 3 uses surface 642, or 643 when hovered. The
            // current page's button stays on the normal picture and is drawn fainter, by an alpha
            // shift of -96.
            const uint32_t normal = SURF_SAVEDATA_PAGE_BUTTON + 2 * i;
            if (i == Page()) s.blit(target, normal, x, y, 0, 0, w, h, G2D_OP_ALPHA, -96, 0, 0, 0);
            else s.blit(target, normal + (row == r ? 1 : 0), x, y, 0, 0, w, h, G2D_OP_ALPHA, 0, 0, 0, 0);
        }
    }

    // The page slides in from the left and fades in after each page change.
    const int32_t v = g_SaveDataPageSeq.GetDataI();
    // At v = 50 on a screen 800 wide, ox is -400, a is -128 and level is 128. At v = 100 all three
    // are 0: in place and fully visible. Thumbnails need the inverse level because their blend
    // keeps the background at 256 and shows the picture alone at 0.
    const int32_t ox = sw * v / 100 - sw;
    const int32_t a = v * 255 / 100 - 255;
    const int32_t level = 256 - v * 256 / 100;
    int32_t tw = 0, th = 0;
    ThumbSize(&tw, &th);
    const SAVEDATA_CONFIG& c = Cfg();
    // Slots start a full screen width to the left, so their blits carry the clip flag to cut what
    // lies outside the screen.
    G2D_SetClipRect(0, 0, sw, sh);
    const int32_t clipped = G2D_OP_CLIP;
    for (uint32_t p = 0; p < PerPage(); p++) {
        const int32_t r = SAVEDATA_ROW_SLOT + static_cast<int32_t>(p);
        RowRect(r, &x, &y, &w, &h);
        x += ox;
        s.blit(target, SURF_SAVEDATA_FRAME + (row == r ? 1 : 0), x, y, 0, 0, w, h, G2D_OP_ALPHA | clipped, a, 0, 0, 0);
        if (!c.noThumbnails)
            s.blit(target, g_SlotThumbSurface[p], x + c.thumbX, y + c.thumbY, 0, 0, tw, th, G2D_OP_BLEND_RGB | clipped,
                   level, level, level, 0);
        s.blit(target, SURF_SLOT_NUMBER + p, x + c.numberX, y + c.numberY, 0, 0, c.numberW, c.numberH,
               G2D_OP_ALPHA | clipped, a, 0, 0, 0);
        s.blit(target, SURF_SLOT_CAPTION + p, x + c.captionX, y + c.captionY, 0, 0, c.captionW, c.captionH,
               G2D_OP_ALPHA | clipped, a, 0, 0, 0);
    }
}

// The skeleton calls this in PHASE_MAIN only, so the slide started by the load job does not
// advance until the fade in is over.
void Animate(float frames) { g_SaveDataPageSeq.FrameMove(frames); }
void DrawHovered(int32_t row) { SaveData_Draw(SURF_BACKBUFFER, row); }
void HandOver()
{
    if (Manager()) Manager()->SetNext(g_SaveDataNext);
}

// Built anew for each call, so it carries the current configuration values. Callbacks not set
// here, such as onShown, stay null and the skeleton skips them.
SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "savedata";
    d.buttons = g_CfgSaveData.buttons;
    d.buttonCount = SAVEDATA_ROW_COUNT;
    d.seqs = g_SaveDataSeqs;
    d.seqCount = 2;
    d.helpX = g_CfgSaveData.helpBarX;
    d.helpY = g_CfgSaveData.helpBarY;
    d.job = SaveData_LoadJob;
    // With -1 the skeleton neither starts, fades nor releases music for this screen.
    d.musicEntry = -1;
    d.onLoaded = SaveData_OnLoaded;
    d.onInput = SaveData_OnInput;
    d.showHelp = SaveData_ShowHelp;
    d.animate = Animate;
    d.draw = DrawHovered;
    d.handOver = HandOver;
    return d;
}

// Screen_Init calls this before it starts the load job, so the page is recorded before the job's
// SaveData_ShowPage can rewrite it.
void Prepare()
{
    g_SaveDataPageAtEntry = Page();
    // A close left over from a dialog of another screen is not an answer to this one.
    Dlg_ClearJustClosed();
}

}  // namespace

int SaveData_LoadConfig(const uint8_t* entry, uint32_t)
{
    // The copy has to come first, as it would overwrite the values derived below. These need the
    // screen size to be set already: 640 x 480 gives 4 slots per page and 50 x 18 numbers, with
    // page buttons and thumbnails kept.
    Config_CopyBlock(CONFIG_SAVEDATA, entry);
    SAVEDATA_CONFIG& c = g_CfgSaveData;
    c.numberW = g_ScreenH > 600 ? 62 : 50;
    c.numberH = g_ScreenH > 600 ? 22 : 18;
    c.slotsPerPage = g_ScreenW >= 800 ? 10 : 4;
    c.noPageButtons = g_ScreenW < 481 ? 1 : 0;
    c.noThumbnails = g_ScreenW < 481 ? 1 : 0;
    return 0;
}

void SaveData_SetMode(int32_t mode) { g_SaveDataMode = mode == 0 ? 0 : 1; }
int SaveData_IsEnabled() { return g_CfgSaveData.enabled != 0 ? 1 : 0; }
int SaveData_QuickButtons() { return g_CfgSaveData.quickButtons != 0 ? 1 : 0; }
int SaveData_KeepsSounds() { return g_CfgSaveData.keepSounds != 0 ? 1 : 0; }

uint32_t SaveData_SlotsPerPage() { return PerPage(); }
uint32_t SaveData_CurrentPage() { return Page(); }
int32_t SaveData_GetNext() { return g_SaveDataNext; }

void SaveData_ShowPage(uint32_t page)
{
    // A page out of range becomes page 0, not the last page. It is stored before the loop because
    // Page() supplies the slot numbers: page 3 with 4 slots per page loads slots 12 to 15.
    g_SystemData.saveScreenPage = page < SAVE_SCREEN_PAGES ? page : 0;
    for (uint32_t p = 0; p < PerPage(); p++)
        SaveData_LoadSlotInfo(static_cast<int32_t>(p), static_cast<int32_t>(PerPage() * Page() + p));
    SaveData_StartAnim(1, 0);
}

uint32_t SaveData_LoadJob(void*)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Screen_LoadPictures(SAVEDATA_FIRST_ENTRY, SAVEDATA_END_ENTRY, SAVEDATA_SURFACE_BASE, 1);
    GameData_SetJustLoaded(0);
    // With saving switched off no file is read: every slot shows as empty.
    if (SaveData_IsEnabled()) SaveData_ScanFiles();
    else std::memset(g_SaveSlotExists, 0, sizeof g_SaveSlotExists);
    g_SaveDataHeader = LoadMode() ? SAVEDATA_FIRST_ENTRY + 1 : SAVEDATA_FIRST_ENTRY;
    // Both backgrounds were loaded with the range above; the one this mode does not show is given
    // back at once.
    s.releaseSurface(LoadMode() ? SURF_SAVEDATA_BACK_SAVE : SURF_SAVEDATA_BACK_LOAD);
    int32_t tw = 0, th = 0;
    ThumbSize(&tw, &th);
    const SAVEDATA_CONFIG& c = Cfg();
    for (uint32_t p = 0; p < PerPage(); p++) {
        s.createSurface(SURF_SLOT_THUMB + p, tw, th);
        s.createSurface(SURF_SLOT_NUMBER + p, c.numberW, c.numberH);
        s.createSurface(SURF_SLOT_CAPTION + p, c.captionW, c.captionH);
    }
    // Comes last, after the scan and the creation of the slot surfaces. It also replaces an
    // out-of-range stored page by 0.
    SaveData_ShowPage(Page());
    return JOB_OK;
}

void SaveData_DrawForDialog() { SaveData_Draw(SURF_BACKBUFFER, -1); }

int SaveData_Init(CMODE_MANAGER* manager, int32_t) { return Screen_Init(Desc(), manager, Prepare); }

int SaveData_Main(CMODE_MANAGER* manager, int32_t)
{
    // Handled before the skeleton runs, and cleared at once so that one close is acted on once.
    if (Dlg_GetJustClosed()) {
        Dlg_ClearJustClosed();
        if (g_SaveDataNotice == 0 && Dlg_GetResult() == 0) {
            const int32_t p = g_SaveDataRow - SAVEDATA_ROW_SLOT;
            // A failed save has just opened its notice, so this call ends here and leaves the
            // button set alone; the restoring below happens when that notice closes.
            if (p >= 0 && p < static_cast<int32_t>(PerPage()) && SaveInto(p, true) != 0) return 0;
        }
        // The button set is shared between screens, so after a dialog this screen puts its own
        // table, clean press stamps and enabled states back.
        g_ButtonSet.SetEntries(g_CfgSaveData.buttons, SAVEDATA_ROW_COUNT);
        g_ScreenServices.clearStamps();
        SaveData_UpdateButtons();
    }
    // Taken before Screen_Main so that the step from PHASE_IN to PHASE_MAIN can be seen; it occurs
    // once per fade in, so the voice does not repeat.
    const uint32_t before = manager->GetPhase();
    Screen_Main(Desc(), manager);
    // The screen voice greets a load at the end of the fade in.
    if (before == PHASE_IN && manager->GetMode() == MODE_SAVEDATA && manager->GetPhase() == PHASE_MAIN && LoadMode())
        SaveData_PlayScreenVoice();
    return 0;
}

int SaveData_Uninit(CMODE_MANAGER*, int32_t)
{
    Screen_Uninit(Desc(), SURF_SAVEDATA_BACK_SAVE, SAVEDATA_PICTURE_COUNT);
    // Releases the whole slot range, even when the page used fewer positions.
    for (uint32_t i = 0; i < SAVEDATA_SLOT_SURFACES; i++) g_ScreenServices.releaseSurface(SURF_SLOT_THUMB + i);
    if (Page() != g_SaveDataPageAtEntry) SystemData_SaveEnv();
    return 0;
}
