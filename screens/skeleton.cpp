// The shared init, loading, fade and hand-over of the menu screens, and the default entries of
// the screen services.
#include "screens/skeleton.h"

#include "screens/config_data.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "core/util/thread.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/effects.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/dat.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/workmem.h"
#include "screens/helpbar.h"
#include "sound/channel.h"
#include "sound/sound.h"

// Carries a menu screen through its phases: loading on the worker thread, fade in, main, fade out
// and hand-over. A screen supplies a SCREEN_DESC with its data and optional callbacks, then calls
// Screen_Init once, Screen_Main each frame and Screen_Uninit at the end. Input, sound, drawing and
// threading mostly go through the g_ScreenServices table, whose entries can be replaced and reset.
// The fade is always the descriptor's sequence 0, so each screen must provide at least that one.
const STEP_KEY SCREEN_FADE_KEYS[2] = {
    {0, 256, SCREEN_FADE_FRAMES, STEP_LINEAR},
    {256, 0, SCREEN_FADE_FRAMES, STEP_LINEAR},
};

namespace {

// Without an input object the position is 0, 0, so the outputs are set in either case.
void DefMousePos(int32_t* x, int32_t* y)
{
    *x = *y = 0;
    if (g_Input) g_Input->GetMousePos(x, y);
}
void DefInputUpdate(int32_t hovered)
{
    if (g_Input) g_Input->Update(hovered);
}
void DefStamp(int32_t hovered)
{
    if (g_Input) g_Input->StampPresses(hovered);
}
void DefClearStamps()
{
    if (g_Input) g_Input->ClearStamps();
}
int DefPressed(uint32_t a) { return g_Input ? g_Input->IsActionPressed(a) : 0; }
int DefTriggered(uint32_t a) { return g_Input ? g_Input->IsActionTriggered(a) : 0; }
int DefActive() { return g_Env.windowActive ? 1 : 0; }
// Without a timer each call counts as exactly one frame, so fades still advance.
float DefDelta() { return g_FrameTimer ? g_FrameTimer->GetDelta() : 1.0f; }
// Non-zero means not started. Without a worker Screen_Init therefore records a failed start, and
// the load ends in an error instead of waiting forever.
int DefStart(THREAD_JOB job, void* arg) { return g_Worker ? g_Worker->Start(job, arg) : 1; }
uint32_t DefSync() { return g_Worker ? g_Worker->Sync() : JOB_BUSY; }

void DefSe(int32_t which)
{
    switch (which) {
    case SCREEN_SE_DECIDE: Se_Decide(); break;
    case SCREEN_SE_CANCEL: Se_Cancel(); break;
    case SCREEN_SE_SELECT: Se_Select(); break;
    default: Se_Cursor(); break;
    }
}
void DefVoice(int32_t entry) { Sys_PlayVoice(entry); }
void DefMusicStart(int32_t entry)
{
    Sound_Load(SOUND_CH_BGM, "sound.dat", entry, 1, 100, SOUND_GROUP_MUSIC);
    Sound_Play(SOUND_CH_BGM, 1, -1, -1);
}
void DefMusicFade(int32_t frames) { Sound_Fade(SOUND_CH_BGM, 100, 0, frames); }
void DefMusicRelease() { Sound_Release(SOUND_CH_BGM); }
int DefCreate(uint32_t id, int32_t w, int32_t h) { return G2D_CreateSurface(id, w, h, 0); }
int DefSize(uint32_t id, int32_t* w, int32_t* h) { return G2D_GetSurfaceSize(id, w, h); }
void DefScreenSize(int32_t* w, int32_t* h)
{
    *w = g_ScreenW;
    *h = g_ScreenH;
}

// GDI font slot that the dialog, the message log and the help bar use when textFont is -1.
enum { SCREEN_GDI_FONT = 3 };

void DefText(uint32_t surface, int32_t x, int32_t y, int keep, const char* text, uint8_t r, uint8_t g, uint8_t b,
             uint8_t r2, uint8_t g2, uint8_t b2)
{
    Screen_DrawText(g_CfgSystem.textFont, SCREEN_GDI_FONT, surface, x, y, keep, text, r, g, b, r2, g2, b2);
}

// Filled by position, so the order must match the members of SCREEN_SERVICES. Neighbours with the
// same signature, such as DefPressed and DefTriggered, could be swapped without a compile error.
const SCREEN_SERVICES kDefaults = {
    DefMousePos,        DefInputUpdate, DefStamp,      DefClearStamps,  DefPressed,     DefTriggered, DefActive,
    DefDelta,           DefStart,       DefSync,       Loading_Begin,   Loading_Update, Loading_Draw, DefSe,
    DefVoice,           DefMusicStart,  DefMusicFade,  DefMusicRelease, G2D_Blit,       DefCreate,    G2D_Fill,
    G2D_ReleaseSurface, DefSize,        DefScreenSize, DefText,
};

}  // namespace

SCREEN_SERVICES g_ScreenServices = kDefaults;

// Slot -1 selects a GDI font, which needs the window's device context; for other slots dc stays
// null and the slot number itself goes to G2D_DrawText.
void Screen_DrawText(int32_t slot, int32_t gdiFont, uint32_t surface, int32_t x, int32_t y, int keep, const char* text,
                     uint8_t r, uint8_t g, uint8_t b, uint8_t r2, uint8_t g2, uint8_t b2)
{
    void* dc = nullptr;
    CFONT* font = nullptr;
    if (slot == -1) {
        dc = g_SystemOs.getWindowDC ? g_SystemOs.getWindowDC() : nullptr;
        font = gdiFont >= 0 && gdiFont < FONT_SLOTS ? g_Fonts[gdiFont] : nullptr;
        if (dc && font) font->Select(dc);
    }
    G2D_DrawText(0, surface, x, y, keep, dc, text, 0, r, g, b, r2, g2, b2, slot, 0, 0);
    if (dc) {
        // The font is deselected while the context is still held; releasing the context first
        // would leave nothing valid to deselect from.
        if (font) font->Deselect(dc);
        if (g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
    }
}

namespace {
// Carries a failed start from Screen_Init to the first load poll in Screen_Main, which clears it.
bool s_jobNotStarted = false;
}

void Screen_ResetServices() { g_ScreenServices = kDefaults; }

// Returns 0 even when the job could not be started; that failure shows up in the first
// Screen_Main.
int Screen_Init(const SCREEN_DESC& d, CMODE_MANAGER* manager, void (*prepare)())
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Debug_Printf("%s: init.\n", d.name);
    g_ButtonSet.SetEntries(d.buttons, d.buttonCount);
    s.clearStamps();
    // Nothing can be hit while loading; a screen switches its buttons on in onLoaded.
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < d.seqCount; i++) d.seqs[i].Stop();
    HelpBar_SetPos(d.helpX, d.helpY);
    // Runs before the job starts, so what it sets is in place when the worker begins.
    if (prepare) prepare();
    manager->SetPhase(PHASE_LOAD);
    s.loadingBegin();
    // A job that cannot be handed over never reports: it counts as failed at the first poll.
    s_jobNotStarted = s.workerStart(d.job, nullptr) != 0;
    if (s_jobNotStarted) Debug_Printf("[error] %s: load - the job could not be started.\n", d.name);
    return 0;
}

void Screen_BeginOut(const SCREEN_DESC& d, CMODE_MANAGER* manager)
{
    // The music fades over the same number of frames as the picture, so both end together.
    if (d.musicEntry != -1) g_ScreenServices.musicFadeOut(SCREEN_FADE_FRAMES);
    d.seqs[0].Start(&SCREEN_FADE_KEYS[1], 1, SEQ_ONCE);
    manager->SetPhase(PHASE_OUT);
}

int32_t Screen_FrameInput(const SCREEN_DESC& d, CMODE_MANAGER* manager, int* left)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    *left = 0;
    int32_t mx = 0, my = 0;
    s.getMousePos(&mx, &my);
    const int32_t hovered = g_ButtonSet.HitTest(mx, my);
    s.inputUpdate(hovered);
    // The hovered button is tracked in each phase, but the screen's handlers run only in
    // PHASE_MAIN with the window active, so a press during a fade does nothing.
    if (s.windowActive() && manager->GetPhase() == PHASE_MAIN) {
        const int32_t self = manager->GetMode();
        if (d.onInput) d.onInput(hovered);
        // A dialog pushed by the input handler owns the phase word and the frame from here on.
        if (manager->GetMode() != self) {
            *left = 1;
            return hovered;
        }
        // Comes after onInput, so the help text reflects what the handler has just changed, such
        // as a new page.
        if (d.showHelp) d.showHelp(hovered);
    }
    s.stampPresses(hovered);
    return hovered;
}

int Screen_Main(const SCREEN_DESC& d, CMODE_MANAGER* manager)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    if (manager->GetPhase() == PHASE_LOAD) {
        // A job that never started is not polled, as the worker has no result for it.
        const uint32_t r = s_jobNotStarted ? static_cast<uint32_t>(JOB_FAILED) : s.workerSync();
        s_jobNotStarted = false;
        // Any result other than JOB_OK and JOB_FAILED leaves the phase at PHASE_LOAD, and the
        // loading picture is drawn again. On success the same call goes on to move and draw the
        // fade in.
        if (r == JOB_OK) {
            if (d.onLoaded) d.onLoaded();
            if (d.musicEntry != -1) s.musicStart(d.musicEntry);
            d.seqs[0].Start(&SCREEN_FADE_KEYS[0], 1, SEQ_ONCE);
            manager->SetPhase(PHASE_IN);
        } else if (r == JOB_FAILED) {
            Debug_Printf("[error] %s: load - failed.\n", d.name);
            manager->RequestQuit(1);
            return 0;
        }
    }

    int left = 0;
    const int32_t hovered = Screen_FrameInput(d, manager, &left);
    if (left) return 0;
    const float dt = s.frameDelta();

    // The phase is read afresh because onInput may have begun the fade out; its first step is then
    // made in this same frame.
    switch (manager->GetPhase()) {
    case PHASE_IN:
        if (d.seqs[0].FrameMove(dt)) {
            manager->SetPhase(PHASE_MAIN);
            if (d.onShown) d.onShown();
        }
        break;
    case PHASE_MAIN:
        if (d.animate) d.animate(dt);
        break;
    case PHASE_OUT:
        if (d.seqs[0].FrameMove(dt)) {
            // The screen may already have named its successor here, so this frame ends without
            // drawing.
            if (d.handOver) d.handOver();
            return 0;
        }
        break;
    default: break;
    }

    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    // Read once more: a fade in that ended above is already drawn as the main phase, with hover
    // and help bar.
    switch (manager->GetPhase()) {
    case PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case PHASE_MAIN:
        if (d.draw) d.draw(hovered);
        HelpBar_Draw();
        HelpBar_Update(dt);
        break;
    default: {
        // Fades: the screen without hover, black over it at the fade's level (256 unchanged).
        if (d.draw) d.draw(-1);
        // During the fade in v rises from 0, black, to 256; at 128 the screen shows at half
        // brightness. The fade out runs the other way.
        const int32_t v = d.seqs[0].GetDataI();
        s.blit(SURF_BACKBUFFER, SURF_MODE_FADE, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, v, v, v, 0);
        break;
    }
    }
    return 0;
}

// The surfaces must be one unbroken range: first 630 with count 28 releases 630 to 657.
int Screen_Uninit(const SCREEN_DESC& d, uint32_t firstSurface, uint32_t count)
{
    Debug_Printf("%s: uninit.\n", d.name);
    for (uint32_t i = 0; i < count; i++) g_ScreenServices.releaseSurface(firstSurface + i);
    if (d.musicEntry != -1) g_ScreenServices.musicRelease();
    return 0;
}

uint32_t Screen_LoadPictures(uint32_t first, uint32_t end, int32_t surfaceBase, int fillFade)
{
    CDAT* dat = g_Archives[ARCHIVE_GRAPHIC];
    if (dat && first < end) {
        // Entries past the archive's end are not there to load; the rest still are.
        const uint32_t count = dat->GetCount();
        if (end > count) end = count;
        // Tested again because the cut can empty the range: first 83 with an archive of 80 entries
        // makes end 80.
        if (first < end && dat->LoadRange(first, end) == 0) {
            uint8_t* work = g_WorkMemory.GetBuffer();
            const size_t bytes = g_WorkMemory.GetSizeBytes();
            // The decoder takes a 32-bit capacity, so a larger buffer is reported as the 32-bit
            // maximum instead of wrapping to a small number.
            const uint32_t capacity = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
            for (uint32_t i = first; i < end && work; i++) {
                const uint32_t size = Dat_Decode(dat, i, work, capacity, dat->GetEntryDecoder(i));
                // Both values mean there is nothing to load from this entry; the loop goes on with
                // the next one.
                if (size == 0 || size == 0xFFFFFFFFu) continue;
                // Added as signed numbers so that surfaceBase may also be negative, for surfaces
                // numbered below their entries.
                G2D_LoadSurface(static_cast<uint32_t>(static_cast<int32_t>(i) + surfaceBase), nullptr, work, size, 0, 0,
                                0, 0);
            }
            dat->FreeCache();
        }
    }
    // Done even when no archive is open, because Screen_Main blends this black surface over the
    // screen in both fades.
    if (fillFade) g_ScreenServices.fill(SURF_MODE_FADE, 0, 0, 0, 255);
    // Missing or undecodable pictures do not fail the job; the screen then opens without them.
    return JOB_OK;
}

// Sounds when the pointer enters a button or passes straight from one to another, but not when it
// moves off to none.
void Screen_CursorSound(int32_t hovered, int32_t previous)
{
    if (hovered != previous && hovered != -1) g_ScreenServices.playSe(SCREEN_SE_CURSOR);
}
