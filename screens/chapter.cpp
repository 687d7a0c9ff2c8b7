/*
 * Lets the player pick an open chapter and hands the choice to the script as a number. Desc gives
 * the screen skeleton the buttons, sequences and callbacks, and the skeleton's Init, Main and
 * Uninit run them. In preview mode a chapter button only swaps the preview picture and a separate
 * start button confirms; otherwise the chapter button answers at once. g_ChapterCurrent ties
 * input, button states and drawing together, so it is set before Enable runs. Leave stores the
 * answer and starts the way out, at whose end HandOver pops the mode.
 */
#include "screens/chapter.h"

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/game.h"
#include "screens/helpbar.h"
#include "screens/mode_args.h"
#include "screens/skeleton.h"

// Counted from 0, while the script's answer is counted from 1. The load job resets it on each
// entry.
int32_t g_ChapterCurrent = 0;

namespace {

enum SEQ : int32_t { SEQ_FADE = 0, SEQ_PREVIEW = 1, SEQ_COUNT = 2 };
CSTEP_SEQ g_Seqs[SEQ_COUNT];
CMODE_MANAGER* g_Manager = nullptr;

const STEP_KEY kPreviewKey = {256, 0, 15, STEP_LINEAR};

enum : int32_t {
    FIRST_ENTRY = 397,
    END_ENTRY = 432,
    ENTRY_TO_SURFACE = static_cast<int32_t>(SURF_CHAPTER_BACKGROUND) - FIRST_ENTRY,
    SURF_CHAPTER_BUTTON = 604,  // + 2i, + 1 hovered or current
    SURF_BACK_BUTTON = 636,     // + 1 hovered
};

CHAPTER_CONFIG& Cfg() { return g_CfgChapter; }

// The block's chapter count, held to the rows the table has.
int32_t Count()
{
    const int32_t n = Cfg().count;
    return n < 0 ? 0 : n > CHAPTER_MAX ? CHAPTER_MAX : n;
}

// Preview mode needs the first picture entry; a block without one works directly.
bool PreviewMode() { return Cfg().previewMode != 0 && Cfg().previewEntry >= 0 && Cfg().previewEntry < 0x40000000; }

// Reduces the flag to 0 or 1, which Enable passes on as the button's state.
int32_t IsOpen(int32_t i) { return GameFlag_Get(GFLAG_CHAPTER + i) != 0; }

// Entries from previewEntry on are the two start button pictures, then one preview a chapter: with
// 500, chapter 3 is entry 505. Every preview goes to the same surface. The upper limit in
// PreviewMode keeps this sum from overflowing.
void LoadPreview(int32_t chapter)
{
    const int32_t entry = Cfg().previewEntry + 2 + chapter;
    Screen_LoadPictures(static_cast<uint32_t>(entry), static_cast<uint32_t>(entry) + 1,
                        static_cast<int32_t>(SURF_CHAPTER_PREVIEW) - entry, 0);
}

void Enable()
{
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < Count(); i++) g_ButtonSet.SetEnabled(CHAPTER_ROW_CHAPTER + i, IsOpen(i));
    if (PreviewMode()) {
        // Must follow the loop, which would switch the current chapter's button on again. Its
        // preview is already shown, so choosing it has no use.
        g_ButtonSet.SetEnabled(CHAPTER_ROW_CHAPTER + g_ChapterCurrent, 0);
        g_ButtonSet.SetEnabled(CHAPTER_ROW_START, 1);
    }
    g_ButtonSet.SetEnabled(CHAPTER_ROW_BACK, 1);
}

void StartPreviewFade() { g_Seqs[SEQ_PREVIEW].Start(&kPreviewKey, 1, SEQ_HOLD); }

void Animate(float frames) { g_Seqs[SEQ_PREVIEW].FrameMove(frames); }

void Blit(uint32_t src, const BUTTON_ENTRY& r, int32_t op)
{
    int32_t p0 = 0, p1 = 0, p2 = 0;
    // Only the additive draw is given levels here; other operations get zeros.
    if (op == G2D_OP_ALPHA_ADD) p0 = p1 = p2 = 256;
    g_ScreenServices.blit(SURF_BACKBUFFER, src, r.x, r.y, 0, 0, r.w, r.h, op, p0, p1, p2, 0);
}

void Draw(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    s.blit(SURF_BACKBUFFER, SURF_CHAPTER_BACKGROUND, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
    const bool preview = PreviewMode();
    for (int32_t i = 0; i < Count(); i++) {
        // A closed chapter is left out completely, not drawn greyed.
        if (!IsOpen(i)) continue;
        const BUTTON_ENTRY& r = Cfg().buttons[CHAPTER_ROW_CHAPTER + i];
        const uint32_t normal = static_cast<uint32_t>(SURF_CHAPTER_BUTTON + 2 * i);
        if (preview) {
            // The second picture marks the current chapter here, so hovering is shown by adding
            // the same picture on top. Without preview the second picture itself means hovered.
            const uint32_t pic = i == g_ChapterCurrent ? normal + 1 : normal;
            Blit(pic, r, G2D_OP_ALPHA);
            if (hovered == CHAPTER_ROW_CHAPTER + i) Blit(pic, r, G2D_OP_ALPHA_ADD);
        } else {
            Blit(hovered == CHAPTER_ROW_CHAPTER + i ? normal + 1 : normal, r, G2D_OP_ALPHA);
        }
    }
    // The comparison adds 0 or 1, which selects the normal or the hovered picture.
    Blit(SURF_BACK_BUTTON + (hovered == CHAPTER_ROW_BACK), Cfg().buttons[CHAPTER_ROW_BACK], G2D_OP_ALPHA);
    if (preview) {
        Blit(SURF_CHAPTER_START + (hovered == CHAPTER_ROW_START), Cfg().buttons[CHAPTER_ROW_START], G2D_OP_ALPHA);
        if (g_Seqs[SEQ_PREVIEW].IsRunning()) {
            const BUTTON_ENTRY& r = Cfg().buttons[CHAPTER_ROW_PREVIEW];
            // Runs from 256 to 0 over 15 frames and serves as the blend level for all three
            // colours.
            const int32_t v = g_Seqs[SEQ_PREVIEW].GetDataI();
            s.blit(SURF_BACKBUFFER, SURF_CHAPTER_PREVIEW, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_BLEND_RGB, v, v, v, 0);
        }
    }
}

// Goes back by popping the mode, where the album names the next mode itself.
void HandOver() { Game_PopMode(); }

SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "chapter";
    d.buttons = Cfg().buttons;
    d.buttonCount = CHAPTER_ROW_COUNT;
    d.seqs = g_Seqs;
    d.seqCount = SEQ_COUNT;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Chapter_LoadJob;
    d.musicEntry = Cfg().musicEntry;
    d.onLoaded = Enable;
    d.onInput = Chapter_OnInput;
    d.showHelp = Chapter_ShowHelp;
    d.animate = Animate;
    d.draw = Draw;
    d.handOver = HandOver;
    d.onShown = StartPreviewFade;
    return d;
}

// Leaves with the answer for the script: chapter + 1, or 0.
void Leave(int32_t answer)
{
    // Chapter index 2 is stored as 3. The shift by one keeps the first chapter apart from 0, the
    // answer for going back.
    GameVar_Set(GVAR_MODE_ARG0, answer);
    Debug_Printf("chapter: answer = %d.\n", answer);
    Screen_BeginOut(Desc(), g_Manager);
}

void StartVoice()
{
    if (Cfg().voiceEntry != -1) g_ScreenServices.playVoice(Cfg().voiceEntry);
}

}  // namespace

CSTEP_SEQ* Chapter_Seq(int32_t i) { return i >= 0 && i < SEQ_COUNT ? &g_Seqs[i] : nullptr; }

// The block is copied as it is. Count and PreviewMode check its values at each use, so read those
// instead of the raw fields.
int Chapter_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_CHAPTER, entry);
    return 0;
}

uint32_t Chapter_LoadJob(void*)
{
    Screen_LoadPictures(FIRST_ENTRY, END_ENTRY, ENTRY_TO_SURFACE, 0);
    const bool preview = PreviewMode();
    if (preview) {
        const uint32_t p = static_cast<uint32_t>(Cfg().previewEntry);
        // Puts entries p and p + 1 on SURF_CHAPTER_START and the surface after it, the normal and
        // hovered start button.
        Screen_LoadPictures(p, p + 2, static_cast<int32_t>(SURF_CHAPTER_START) - static_cast<int32_t>(p), 0);
    }
    g_ScreenServices.fill(SURF_MODE_FADE, 0, 0, 0, 255);
    // The current chapter and the loaded preview must agree, so both start at chapter 0.
    g_ChapterCurrent = 0;
    if (preview) LoadPreview(0);
    return JOB_OK;
}

int Chapter_Init(CMODE_MANAGER* manager, int32_t)
{
    g_Manager = manager;
    // Preview was asked for but its entry is unusable. This only reports it; PreviewMode already
    // makes every other method take the direct way.
    if (Cfg().previewMode != 0 && !PreviewMode())
        Debug_Printf("[error] chapter: preview mode without preview pictures; chapters start directly.\n");
    return Screen_Init(Desc(), manager, nullptr);
}

int Chapter_Main(CMODE_MANAGER* manager, int32_t)
{
    g_Manager = manager;
    return Screen_Main(Desc(), manager);
}

int Chapter_Uninit(CMODE_MANAGER*, int32_t)
{
    Screen_Uninit(Desc(), SURF_CHAPTER_BACKGROUND, END_ENTRY - FIRST_ENTRY);
    // Releases the surfaces below the background, which the range in the call above does not
    // reach.
    for (uint32_t id = SURF_CHAPTER_PREVIEW; id < SURF_CHAPTER_BACKGROUND; id++) g_ScreenServices.releaseSurface(id);
    return 0;
}

void Chapter_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Sys_MoveFocusByKeys(hovered);
    const bool decide = s.actionPressed(ACTION_DECIDE) != 0;
    if (decide && hovered >= CHAPTER_ROW_CHAPTER && hovered < CHAPTER_ROW_CHAPTER + Count()) {
        const int32_t i = hovered - CHAPTER_ROW_CHAPTER;
        // With preview, the order matters: Enable reads the new current chapter, and the fade
        // restarts once its picture is loaded.
        if (PreviewMode()) {
            s.playSe(SCREEN_SE_SELECT);
            g_ChapterCurrent = i;
            LoadPreview(i);
            Enable();
            StartPreviewFade();
        } else {
            StartVoice();
            g_ChapterCurrent = i;
            Leave(i + 1);
        }
    } else if (decide && hovered == CHAPTER_ROW_START) {
        StartVoice();
        Leave(g_ChapterCurrent + 1);
    } else if ((decide && hovered == CHAPTER_ROW_BACK) || (!decide && s.actionPressed(ACTION_CANCEL))) {
        s.playSe(SCREEN_SE_CANCEL);
        Leave(0);
    } else if (!decide) {
        Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
    }
}

void Chapter_ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0) return;
    if (hovered == CHAPTER_ROW_START) HelpBar_Show(2, "チャプターを開始する");
    else if (hovered == CHAPTER_ROW_BACK) HelpBar_Show(1, "タイトル画面に戻る");
    else HelpBar_Show(3, "チャプターを選択してください");
}
