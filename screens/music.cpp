// The music room on the plain skeleton: the track player on channel 0, the volume slider, the
// track art and title.
//
// Bounds and rules kept beyond the block: at most 32 tracks, 8 art pictures a track (surfaces
// 600 to 607) and 8 voices. A locked track is never loaded or played: previous and next move
// to the nearest unlocked track, the automatic move after a finished track skips locked ones
// (none left: the first unlocked track stands loaded and silent), and the screen opens on the
// first unlocked track. Every sound load runs on the main thread (the first track in the
// loaded step, not in the loading job), so the worker never touches the channel records.
#include "screens/music.h"
#include "screens/mode_args.h"

#include <cstdio>

#include "screens/config_data.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "core/util/thread.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/systemdata.h"
#include "screens/gallery.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"
#include "sound/sound.h"

// Plays the music room's tracks and draws its controls, in two forms chosen by the configuration:
// a player with transport buttons and a volume slider, or a plain track list. The skeleton drives
// it through the descriptor built by Desc: preparation, loading job, loaded step, then input,
// animation and drawing, and at last the hand-over. Input and the automatic advance both change
// tracks through LoadTrack, which keeps g_Music, the sound channel, art and title in step. Sound
// goes through g_MusicServices. The room borrows the music volume and switch of the settings, so
// Prepare must save them before use and Music_Uninit puts them back.
MUSIC_SCREEN g_Music = {MODE_TITLE, 0, 0, -1, 0, 0};

namespace {

void DefLoad(int32_t entry) { Sound_Load(SOUND_CH_BGM, "sound.dat", entry, 1, 100, SOUND_GROUP_MUSIC); }
void DefPlay(int32_t loop) { Sound_Play(SOUND_CH_BGM, loop, -1, -1); }
void DefStop() { Sound_Stop(SOUND_CH_BGM); }
void DefPause() { Sound_Pause(SOUND_CH_BGM, SOUND_PAUSE_SCRIPT); }
void DefResume() { Sound_Resume(SOUND_CH_BGM, SOUND_PAUSE_SCRIPT); }
int32_t DefState() { return Sound_GetState(SOUND_CH_BGM); }
int32_t DefBufferPlaying() { return Sound_IsPlaying(SOUND_CH_BGM); }
float DefDuration() { return Sound_GetDuration(SOUND_CH_BGM); }
// Reports the button as released when there is no input object, so a drag then ends instead of
// hanging.
int DefLeftHeld() { return g_Input ? g_Input->IsHeld(INPUT_MOUSE, MOUSE_BUTTON0) : 0; }

// The initialiser is positional, so its order must match the fields of MUSIC_SERVICES.
const MUSIC_SERVICES kDefaults = {
    DefLoad,  DefPlay,          DefStop,     DefPause,           DefResume,
    DefState, DefBufferPlaying, DefDuration, Sound_ApplyVolumes, DefLeftHeld,
};

// The ranges are packed without gaps: 8 art pictures end at 607, just before the title at 608, and
// 32 tracks with two surfaces each fill 609 to 672, just before the background. Raising a limit
// means moving everything after it.
enum : uint32_t {
    PIC_FIRST = 218,
    PIC_END = 235,
    // Added to a picture number to get its surface: 218 + 455 = 673, the background, and 234 + 455
    // = 689, the last one.
    PIC_TO_SURFACE = 455,
    SURF_ART = SURF_MODE,  // 600 + art picture
    SURF_TITLE = 608,
    SURF_TRACK = 609,  // + 2i normal, + 2i + 1 current
    SURF_BACKGROUND = 673,
    SURF_STOP = 674,
    SURF_PLAY = 676,
    SURF_PAUSE = 678,
    SURF_PREV = 680,
    SURF_NEXT = 682,
    SURF_FRAME = 684,
    SURF_KNOB = 685,
    SURF_LOCKED = 687,
    SURF_BACK = 688,
    SURF_LAST = 689,
    ENV_MUSIC = 0,  // the music group of the settings
};

// Climbs from -128 to 0, rests there, then falls back to -128, so the loop joins without a jump.
const STEP_KEY kBlink[3] = {
    {-128, 0, 15, STEP_LINEAR},
    {0, 0, 5, STEP_LINEAR},
    {0, -128, 15, STEP_LINEAR},
};
// Only the end of this sequence matters; its value is never read. Reaching it makes Animate show
// the next art picture.
const STEP_KEY kArtTimer = {0, 100, 480, STEP_LINEAR};
const STEP_KEY kArtFadePlaying = {-255, 0, 60, STEP_LINEAR};
const STEP_KEY kArtFadeStill = {-255, 0, 15, STEP_LINEAR};
const STEP_KEY kTitleFade = {-255, 0, 15, STEP_LINEAR};

// Handed to the skeleton as one array, so the size must agree with seqCount in Desc. The
// references below name elements 1 to 4.
CSTEP_SEQ s_seqs[5];  // fade, hover blink, art timer, art fade, title fade
CSTEP_SEQ& s_blink = s_seqs[1];
CSTEP_SEQ& s_artTimer = s_seqs[2];
CSTEP_SEQ& s_artFade = s_seqs[3];
CSTEP_SEQ& s_titleFade = s_seqs[4];
CSLIDER s_slider;
CMODE_MANAGER* s_manager = nullptr;
// Set again on each input call of the player form; ShowHelp reads it to leave the help bar alone
// during a drag.
int s_dragHeld = 0;  // this frame belongs to a held drag

MUSIC_CONFIG& Cfg() { return g_CfgMusic; }
bool ListForm() { return Cfg().listForm != 0; }
// The artCount test also protects the modulo in Animate from a division by zero.
bool HasArt() { return Cfg().artBase != 0xFFFFFFFFu && Cfg().artCount > 0; }
bool HasTitles() { return Cfg().titleBase != 0xFFFFFFFFu; }
bool Playing() { return g_MusicServices.state() == SOUND_STATE_PLAYING; }
ENV_SETTINGS& Settings() { return g_SystemData.settings; }

// Checks the range before the flag, so callers may pass -1 or an index past the end and get false.
bool Unlocked(int32_t i) { return i >= 0 && i < Cfg().trackCount && SysFlag_Get(SFLAG_MUSIC_TRACK + i) != 0; }

// The nearest unlocked track from `from` in steps of `step`, -1 none.
int32_t FindUnlocked(int32_t from, int32_t step)
{
    // A start outside the track range skips the loop and gives -1, so callers can pass current - 1
    // or current + 1 unchecked. With track 2 locked, a search from 2 in steps of 1 gives 3 if that
    // is unlocked. It does not wrap around.
    for (int32_t i = from; i >= 0 && i < Cfg().trackCount; i += step)
        if (Unlocked(i)) return i;
    return -1;
}

void StartArtFade() { s_artFade.Start(Playing() ? &kArtFadePlaying : &kArtFadeStill, 1, SEQ_HOLD); }

void RestartArtTimer() { s_artTimer.Start(&kArtTimer, 1, SEQ_ONCE); }

// Makes track i current and loads it without starting it; callers stop the channel first and play
// afterwards if they want sound. i must be a valid track index, since it is used on the track
// table unchecked.
void LoadTrack(int32_t i)
{
    MUSIC_SERVICES& m = g_MusicServices;
    // The slider is the source of the volume here, so it must have been set from the settings
    // before the first load; Prepare does that.
    Settings().volume[ENV_MUSIC] = static_cast<uint32_t>(s_slider.GetPercentX());
    m.applyVolumes();
    const int32_t previous = g_Music.current;
    g_Music.current = i;
    m.load(static_cast<int32_t>(Cfg().tracks[i]));
    const float ms = m.durationMs();
    // Converting a float outside the range of uint32_t is undefined, so a zero, negative, NaN or
    // too large duration becomes length 0.
    g_Music.lengthMs = ms > 0.0f && ms < 4294967295.0f ? static_cast<uint32_t>(ms) : 0;
    g_Music.art = 0;
    // Reloading the same track rewinds to art picture 0 but keeps the pictures already in the
    // surfaces and starts no fade. Prepare sets current to -1, so the first load after entry
    // always gets past this.
    if (i == previous) return;
    if (HasArt()) {
        // Art lies in blocks of artCount entries per track: with base 1000 and 4 pictures, track 3
        // starts at 1012. The sum is made in 64 bits so that it cannot wrap.
        const uint64_t first = static_cast<uint64_t>(Cfg().artBase) + static_cast<uint64_t>(Cfg().artCount) * i;
        Gallery_LoadEntries(first, Cfg().artCount, SURF_ART);
        StartArtFade();
    }
    if (HasTitles()) {
        Gallery_LoadEntries(static_cast<uint64_t>(Cfg().titleBase) + static_cast<uint32_t>(i), 1, SURF_TITLE);
        s_titleFade.Start(&kTitleFade, 1, SEQ_HOLD);
    }
}

// Player form: the new track takes over the state of the old one. Playing goes on playing, paused
// stays paused, and from any other state a different track is only loaded, while choosing the
// current one starts it.
void ChooseTrack(int32_t i)
{
    MUSIC_SERVICES& m = g_MusicServices;
    if (!Unlocked(i)) return;
    const int32_t st = m.state();
    if (st == SOUND_STATE_PLAYING || st == SOUND_STATE_PAUSED) {
        m.stop();
        LoadTrack(i);
        m.play(0);
        RestartArtTimer();
        // Started and paused at once, so that the play button finds a paused track and resumes it.
        if (st == SOUND_STATE_PAUSED) m.pause();
    } else if (i == g_Music.current) {
        m.stop();
        LoadTrack(i);
        m.play(0);
    } else {
        m.stop();
        LoadTrack(i);
    }
}

// List form: another track starts at once and loops, which is why this form needs no automatic
// advance. The current track toggles between stopped and playing; in any other state the choice
// does nothing.
void ChooseListTrack(int32_t i)
{
    MUSIC_SERVICES& m = g_MusicServices;
    if (!Unlocked(i)) return;
    if (i != g_Music.current) {
        m.stop();
        LoadTrack(i);
        m.play(1);
        RestartArtTimer();
        return;
    }
    const int32_t st = m.state();
    if (st == SOUND_STATE_STOPPED) {
        m.play(1);
        RestartArtTimer();
    } else if (st == SOUND_STATE_PLAYING) {
        m.stop();
    }
}

SCREEN_DESC Desc();

// Both input handlers leave through here, so the music fade and the screen's way out begin
// together.
void WayOut()
{
    g_ScreenServices.musicFadeOut(SCREEN_FADE_FRAMES);
    Screen_BeginOut(Desc(), s_manager);
}

void OnLoaded()
{
    // With no track unlocked this is -1 and g_Music.current stays -1, which is why the input, help
    // and drawing code test for a negative current track.
    const int32_t first = FindUnlocked(0, 1);
    if (first != -1) LoadTrack(first);
    if (Cfg().voiceCount > 0) {
        const int32_t voice = Gallery_PageVoice(0, -1, Cfg().voiceCount, Cfg().voices);
        if (voice != -1) g_ScreenServices.playVoice(voice);
    }
    // Everything is enabled first and the exceptions are taken away after, so this call has to
    // precede the ones below.
    g_ButtonSet.SetAllEnabled(1);
    const int32_t off[] = {MUSIC_ROW_SLIDER_FRAME, MUSIC_ROW_SLIDER, MUSIC_ROW_ART, MUSIC_ROW_TITLE};
    for (int32_t r : off) g_ButtonSet.SetEnabled(r, 0);
    if (ListForm()) {
        for (int32_t r = MUSIC_ROW_PREV; r <= MUSIC_ROW_NEXT; r++) g_ButtonSet.SetEnabled(r, 0);
        g_ButtonSet.SetEnabled(MUSIC_ROW_KNOB, 0);
    }
    // Runs over all possible track rows, not just trackCount: Unlocked is false past the end, so
    // unused rows are disabled too.
    for (int32_t i = 0; i < MUSIC_MAX_TRACKS; i++) g_ButtonSet.SetEnabled(MUSIC_ROW_TRACK + i, Unlocked(i) ? 1 : 0);
}

bool CursorRow(int32_t row)
{
    return row != -1 && row != MUSIC_ROW_SLIDER_FRAME && row != MUSIC_ROW_SLIDER && row != MUSIC_ROW_ART &&
           row != MUSIC_ROW_TITLE;
}

void CursorSound(int32_t hovered)
{
    if (CursorRow(hovered)) Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
}

void ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0 || s_dragHeld) return;
    switch (hovered) {
    case MUSIC_ROW_PREV: HelpBar_Show(0, "前の音楽を選択する"); return;
    case MUSIC_ROW_STOP: HelpBar_Show(1, "音楽を停止する"); return;
    case MUSIC_ROW_PLAY:
        if (Playing()) HelpBar_Show(2, "音楽を一時停止する");
        else HelpBar_Show(3, "音楽を再生する");
        return;
    case MUSIC_ROW_NEXT: HelpBar_Show(4, "次の音楽を選択する"); return;
    case MUSIC_ROW_BACK: HelpBar_Show(5, "タイトル画面に戻る"); return;
    case MUSIC_ROW_KNOB: HelpBar_Show(6, "音量を調整する"); return;
    default: break;
    }
    // Rows without a text of their own, such as the tracks, come here. Track index 2 with a length
    // of 185000 ms gives 185 s and shows as track 03 (03:05).
    if (Playing() && g_Music.current >= 0) {
        char text[64];
        const uint32_t s = g_Music.lengthMs / 1000;
        std::snprintf(text, sizeof text, "トラック %02d (%02u:%02u) を再生中", g_Music.current + 1, s / 60, s % 60);
        // Numbers 0 to 7 belong to the fixed texts, so starting at 8 gives each track a number
        // that clashes with none of them.
        HelpBar_Show(8 + g_Music.current, text);
    } else {
        HelpBar_Show(7, "鑑賞する曲を選択してください");
    }
}

void Animate(float dt)
{
    MUSIC_SERVICES& m = g_MusicServices;
    const int32_t hovered = g_ButtonSet.GetCurrent();
    // Restarting on a change of row makes the blink begin at the same point for each newly hovered
    // button.
    if (hovered != g_ButtonSet.GetPrevious()) s_blink.Start(kBlink, 3, SEQ_LOOP);
    s_blink.FrameMove(dt);
    if (HasArt()) {
        // The timer is moved only while playing, so a pause freezes the slide show where it
        // stands. With 3 pictures the order is 0, 1, 2, 0.
        if (Playing() && s_artTimer.FrameMove(dt)) {
            g_Music.art = (g_Music.art + 1) % static_cast<int32_t>(Cfg().artCount);
            StartArtFade();
            RestartArtTimer();
        }
        s_artFade.FrameMove(dt);
    }
    if (HasTitles()) s_titleFade.FrameMove(dt);
    if (ListForm()) return;
    if (s_slider.IsDragging()) {
        s_slider.Update();
        // Setting the percentage just read places the knob where that percentage belongs, so the
        // drawn position and the volume agree.
        s_slider.SetPercentX(s_slider.GetPercentX());
    }
    // Slider moves reach the settings only while a track plays; otherwise the new volume waits for
    // the next load or for playback to go on.
    if (!Playing()) return;
    Settings().volume[ENV_MUSIC] = static_cast<uint32_t>(s_slider.GetPercentX());
    m.applyVolumes();
    // The state still says playing although the buffer has run out: that is how the end of a track
    // is recognised. A paused or stopped track has already returned above.
    if (m.bufferPlaying()) return;
    m.stop();
    const int32_t next = FindUnlocked(g_Music.current + 1, 1);
    if (next != -1) {
        Debug_Printf("    to next track.\n");
        LoadTrack(next);
        m.play(0);
        RestartArtTimer();
    } else {
        Debug_Printf("    end of disc.\n");
        const int32_t first = FindUnlocked(0, 1);
        // Loaded but not played, so the disc ends in silence. The search finds nothing only if no
        // track is unlocked, and then the current one is kept.
        if (first != -1) LoadTrack(first);
    }
}

const BUTTON_ENTRY& Row(int32_t r) { return Cfg().buttons[r]; }

void DrawHovered(uint32_t normal, int32_t row, int32_t hovered)
{
    // Relies on the hovered picture lying directly after the normal one: the comparison adds 0 or
    // 1 to the surface number.
    Gallery_DrawButton(SURF_BACKBUFFER, normal + (hovered == row), Row(row), 0);
}

void Draw(int32_t hovered)
{
    Gallery_DrawFull(SURF_BACKBUFFER, SURF_BACKGROUND);
    DrawHovered(SURF_BACK, MUSIC_ROW_BACK, hovered);
    const bool playing = Playing();
    if (!ListForm()) {
        DrawHovered(SURF_PREV, MUSIC_ROW_PREV, hovered);
        DrawHovered(SURF_STOP, MUSIC_ROW_STOP, hovered);
        DrawHovered(playing ? SURF_PAUSE : SURF_PLAY, MUSIC_ROW_PLAY, hovered);
        DrawHovered(SURF_NEXT, MUSIC_ROW_NEXT, hovered);
        Gallery_DrawButton(SURF_BACKBUFFER, SURF_FRAME, Row(MUSIC_ROW_SLIDER_FRAME), 0);
        // A copy, so that moving the knob to the slider's position leaves the configured row
        // untouched.
        BUTTON_ENTRY knob = Row(MUSIC_ROW_KNOB);
        knob.x = s_slider.GetKnobX();
        knob.y = s_slider.GetKnobY();
        // Stays lit during a drag even when the cursor slips off the knob.
        const bool lit = hovered == MUSIC_ROW_KNOB || s_slider.IsDragging();
        Gallery_DrawButton(SURF_BACKBUFFER, SURF_KNOB + (lit ? 1 : 0), knob, 0);
    }
    const int32_t blink = s_blink.GetDataI();
    for (int32_t i = 0; i < Cfg().trackCount; i++) {
        const int32_t row = MUSIC_ROW_TRACK + i;
        // The enabled state stands for the lock here; OnLoaded set it from the flags once, for the
        // whole visit.
        if (!g_ButtonSet.IsEnabled(row)) {
            Gallery_DrawButton(SURF_BACKBUFFER, SURF_LOCKED, Row(row), 0);
            continue;
        }
        // In the list form the mark means sounding now, so it goes out when the track stops; the
        // player form marks the current track in any state.
        const bool lit = i == g_Music.current && (!ListForm() || playing);
        Gallery_DrawButton(SURF_BACKBUFFER, SURF_TRACK + 2 * i + (lit ? 1 : 0), Row(row), hovered == row ? blink : 0);
    }
    if (HasArt() && g_Music.current >= 0)
        Gallery_DrawButton(SURF_BACKBUFFER, SURF_ART + static_cast<uint32_t>(g_Music.art), Row(MUSIC_ROW_ART),
                           s_artFade.GetDataI());
    if (HasTitles() && g_Music.current >= 0)
        Gallery_DrawButton(SURF_BACKBUFFER, SURF_TITLE, Row(MUSIC_ROW_TITLE), s_titleFade.GetDataI());
}

void HandOver() { s_manager->SetNext(g_Music.backMode); }

void OnInput(int32_t hovered)
{
    if (ListForm()) Music_OnListInput(hovered);
    else Music_OnInput(hovered);
}

// Runs from Screen_Init and sets up what the later steps rely on: the slider value that LoadTrack
// reads, the mode to return to, and no current track.
void Prepare()
{
    s_slider.Init(&g_ButtonSet, MUSIC_ROW_SLIDER, MUSIC_ROW_KNOB, 0, 100);
    g_Music.savedSwitch = Settings().enabled[ENV_MUSIC];
    g_Music.savedVolume = Settings().volume[ENV_MUSIC];
    // Switched on for the visit, so a player who has turned the music off still hears the tracks
    // here.
    Settings().enabled[ENV_MUSIC] = 1;
    g_MusicServices.applyVolumes();
    s_slider.SetPercentX(static_cast<int32_t>(g_Music.savedVolume));
    g_Music.backMode = s_manager->GetPrevMode();
    g_Music.current = -1;
    s_dragHeld = 0;
}

// Built anew from the configuration on each call and returned by value; nothing in it keeps state
// between frames.
SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "music";
    d.buttons = Cfg().buttons;
    d.buttonCount = MUSIC_ROW_COUNT;
    d.seqs = s_seqs;
    d.seqCount = 5;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = Music_LoadJob;
    d.musicEntry = -1;  // channel 0 is the player's own
    d.onLoaded = OnLoaded;
    d.onInput = OnInput;
    d.showHelp = ShowHelp;
    d.animate = Animate;
    d.draw = Draw;
    d.handOver = HandOver;
    return d;
}

}  // namespace

MUSIC_SERVICES g_MusicServices = kDefaults;
void Music_ResetServices() { g_MusicServices = kDefaults; }

// Copies the block and then clamps its counts, so the rest of the code can use them as array and
// surface bounds unchecked. trackCount is also held at 0 or above because Music_LoadJob casts it
// to unsigned.
int Music_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_MUSIC, entry);
    MUSIC_CONFIG& c = Cfg();
    if (c.trackCount < 0) c.trackCount = 0;
    if (c.trackCount > MUSIC_MAX_TRACKS) c.trackCount = MUSIC_MAX_TRACKS;
    if (c.voiceCount > MUSIC_MAX_VOICES) c.voiceCount = MUSIC_MAX_VOICES;
    if (c.artCount > MUSIC_MAX_ART) c.artCount = MUSIC_MAX_ART;
    return 0;
}

uint32_t Music_LoadJob(void*)
{
    Screen_LoadPictures(PIC_FIRST, PIC_END, static_cast<int32_t>(PIC_TO_SURFACE), 1);
    // Two pictures per track, normal then current, in the order in which Draw addresses them:
    // track 3 uses surfaces 615 and 616.
    return Gallery_LoadEntries(Cfg().buttonBase, 2 * static_cast<uint32_t>(Cfg().trackCount), SURF_TRACK);
}

void Music_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    MUSIC_SERVICES& m = g_MusicServices;
    s_dragHeld = 0;
    if (s_slider.IsDragging()) {
        // While the button is held the drag swallows all other input. On release the drag ends and
        // the same call goes on to handle normal input.
        if (m.leftHeld()) {
            s_dragHeld = 1;
            return;
        }
        s_slider.SetDrag(0);
    }
    Gallery_MoveFocus(hovered);
    const int32_t cur = g_Music.current;
    if (s.actionPressed(ACTION_DECIDE)) {
        switch (hovered) {
        case MUSIC_ROW_PREV: {
            const int32_t i = FindUnlocked(cur - 1, -1);
            // On the first track the search starts at -1 and finds nothing, so previous stops
            // there instead of wrapping to the end.
            if (cur > 0 && i != -1) ChooseTrack(i);
            break;
        }
        case MUSIC_ROW_STOP:
            if (cur >= 0) {
                m.stop();
                // The same track is loaded again so that it stands ready; LoadTrack resets the art
                // to the first picture without fetching it anew.
                LoadTrack(cur);
            }
            break;
        case MUSIC_ROW_PLAY: {
            const int32_t st = m.state();
            if (st == SOUND_STATE_PLAYING) m.pause();
            else if (st == SOUND_STATE_PAUSED) m.resume();
            else if (cur >= 0) {
                m.play(0);
                RestartArtTimer();
            }
            break;
        }
        case MUSIC_ROW_NEXT: {
            const int32_t i = FindUnlocked(cur + 1, 1);
            if (cur >= 0 && i != -1) ChooseTrack(i);
            break;
        }
        case MUSIC_ROW_BACK:
            s.playSe(SCREEN_SE_CANCEL);
            WayOut();
            break;
        // Only marks the start; Animate moves the knob. If the left button is not held at the next
        // call, the drag ends there.
        case MUSIC_ROW_KNOB: s_slider.SetDrag(1); break;
        default:
            // The row number is passed on as the track index, which holds only as long as
            // MUSIC_ROW_TRACK is 0.
            if (hovered >= MUSIC_ROW_TRACK && hovered < MUSIC_ROW_TRACK + Cfg().trackCount) ChooseTrack(hovered);
            break;
        }
        return;
    }
    if (s.actionPressed(ACTION_CANCEL)) {
        s.playSe(SCREEN_SE_CANCEL);
        WayOut();
        return;
    }
    CursorSound(hovered);
}

// Decide wins over cancel when both arrive in one frame, and a decide on any other row does
// nothing, not even a cursor sound.
void Music_OnListInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    s_dragHeld = 0;
    Gallery_MoveFocus(hovered);
    const bool decide = s.actionPressed(ACTION_DECIDE) != 0;
    if (decide && hovered >= MUSIC_ROW_TRACK && hovered < MUSIC_ROW_TRACK + Cfg().trackCount) {
        ChooseListTrack(hovered);
    } else if ((decide && hovered == MUSIC_ROW_BACK) || (!decide && s.actionPressed(ACTION_CANCEL))) {
        s.playSe(SCREEN_SE_CANCEL);
        WayOut();
    } else if (!decide) {
        CursorSound(hovered);
    }
}

int Music_Init(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    return Screen_Init(Desc(), manager, Prepare);
}

int Music_Main(CMODE_MANAGER* manager, int32_t)
{
    // Kept on each call because the descriptor's callbacks take no manager argument.
    s_manager = manager;
    return Screen_Main(Desc(), manager);
}

int Music_Uninit(CMODE_MANAGER*, int32_t)
{
    // Covers the whole range of the screen, 689 - 600 + 1 = 90 surfaces, including art and title
    // loaded after the job.
    Screen_Uninit(Desc(), SURF_MODE, SURF_LAST - SURF_MODE + 1);
    // Undoes what Prepare and the slider changed, so a volume set in this room lasts only for the
    // visit. The values must be back before applyVolumes, which makes them take effect.
    Settings().enabled[ENV_MUSIC] = g_Music.savedSwitch;
    Settings().volume[ENV_MUSIC] = g_Music.savedVolume;
    g_MusicServices.applyVolumes();
    g_ScreenServices.musicRelease();
    return 0;
}
