// The option screen: its two pages, their input and help, the sliders, the previews, the reset
// through the dialog box, and leaving with the save of what changed.
#include "screens/option.h"

#include <cstdio>
#include <cstring>

#include "screens/config_data.h"
#include "core/device_display.h"
#include "core/modemanager.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/random.h"
#include "graphics/surf.h"
#include "platform/font.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/systemdata.h"
#include "screens/dialog.h"
#include "screens/game_screens.h"
#include "screens/helpbar.h"
#include "screens/skeleton.h"
#include "sound/manager.h"
#include "sound/sound.h"

namespace {

// Without an input object the button counts as released, which makes Option_OnInput end a drag.
int DefLeftHeld() { return g_Input ? g_Input->IsHeld(INPUT_MOUSE, MOUSE_BUTTON0) : 0; }
int DefDisplayMode(uint32_t mode) { return Device_SetDisplayMode(mode); }

// GDI font slot of the numbers when the number font is -1 (system font 1).
enum { OPTION_GDI_FONT = 1 };

void DefNumber(uint32_t surface, const char* text)
{
    Screen_DrawText(g_CfgSystem.numberFont, OPTION_GDI_FONT, surface, 0, 0, 0, text, 255, 255, 255, 0, 0, 0);
}

const OPTION_SERVICES kDefaults = {DefLeftHeld, DefDisplayMode, DefNumber, G2D_Random};

// The script channels that the music preview paused (bit ch - 10); whichever way the preview
// ends, exactly these are resumed.
uint32_t s_pausedScript = 0;
CMODE_MANAGER* s_manager = nullptr;

OPTION_CONFIG& Cfg() { return g_CfgOption; }
// Changes on this screen go straight into the live settings and take effect at once. Option_Leave
// is where they are handed to Option_SaveIfChanged.
ENV_SETTINGS& Live() { return g_SystemData.settings; }

// Table row of one part of a sound group; the groups follow each other with OPTION_GROUP_ROWS rows
// each.
int32_t Row(int32_t g, int32_t part) { return OPTION_BTN_GROUP + OPTION_GROUP_ROWS * g + part; }
bool VoiceItems() { return Cfg().voiceLevel != OPTION_VOICE_NONE; }
// Either configuration flag hides the display buttons; Option_UpdateButtons and
// Option_DrawMainPage must both ask here so that no hidden button can be clicked.
bool DisplayButtonsShown() { return (g_CfgSystem.flags & (CFG_FORCE_WINDOW | CFG_START_FULLSCREEN)) == 0; }

// Holds the configured count within 0 to OPTION_CHARACTERS, since it bounds loops over button rows
// and settings.
int32_t CharacterCount()
{
    const int32_t n = Cfg().characterCount;
    return n < 0 ? 0 : (n > OPTION_CHARACTERS ? OPTION_CHARACTERS : n);
}

// The value is unsigned, so a stored -1 reads as a huge number and also ends up as 100.
int32_t Percent(uint32_t v) { return v > 100 ? 100 : static_cast<int32_t>(v); }

void Blit(uint32_t src, int32_t row)
{
    int32_t x, y, w, h;
    // The position comes from the table currently handed to g_ButtonSet, so a row number only
    // means the right place while its own page's table is set.
    g_ButtonSet.GetRect(row, &x, &y, &w, &h);
    g_ScreenServices.blit(SURF_BACKBUFFER, src, x, y, 0, 0, w, h, G2D_OP_ALPHA, 0, 0, 0, 0);
}

void Background(uint32_t src)
{
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    g_ScreenServices.blit(SURF_BACKBUFFER, src, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
}

// A choice button: lit when hovered or when it is the current choice (disabled).
void DrawChoice(uint32_t plain, int32_t row, int32_t hovered)
{
    const bool lit = row == hovered || !g_ButtonSet.IsEnabled(row);
    Blit(plain + (lit ? 1 : 0), row);
}

void DrawPlain(uint32_t plain, int32_t row, int32_t hovered) { Blit(plain + (row == hovered ? 1 : 0), row); }

// Moves the current choice of a group of buttons: the old one clickable again, the new one not.
void MoveChoice(uint32_t* setting, int32_t first, int32_t count, uint32_t value)
{
    // Enabling the old choice before disabling the new one matters when both are the same: the
    // button must end up disabled. A stored value outside the group touches no button.
    if (*setting < static_cast<uint32_t>(count)) g_ButtonSet.SetEnabled(first + static_cast<int32_t>(*setting), 1);
    *setting = value;
    if (value < static_cast<uint32_t>(count)) g_ButtonSet.SetEnabled(first + static_cast<int32_t>(value), 0);
}

void Sound(int32_t which) { g_ScreenServices.playSe(which); }

void MoveFocus(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    if (s.actionTriggered(ACTION_LEFT) || s.actionTriggered(ACTION_UP)) g_ButtonSet.FocusPrev(hovered);
    else if (s.actionTriggered(ACTION_RIGHT) || s.actionTriggered(ACTION_DOWN)) g_ButtonSet.FocusNext(hovered);
}

// Swaps the active button table and drops the stamps, which were made against rows of the table
// being replaced.
void HandTable(BUTTON_ENTRY* rows, int32_t count)
{
    g_ButtonSet.SetEntries(rows, count);
    g_ScreenServices.clearStamps();
}

void SetPhase(uint32_t phase)
{
    if (s_manager) s_manager->SetPhase(phase);
}

// Toggles a sound group and ends its preview when the group goes silent. Group 2 is the voices:
// its new state is copied to every character's switch from index 3 on, replacing what was chosen
// on the voice page.
void FlipSwitch(int32_t g)
{
    ENV_SETTINGS& s = Live();
    s.enabled[g] = s.enabled[g] ? 0 : 1;
    if (!s.enabled[g]) Option_StopPreview(g);
    if (g == 2)
        for (uint32_t c = 3; c < ENV_GROUP_COUNT; c++) s.enabled[c] = s.enabled[2];
}

// Follows the dragged knobs once a frame. A changed percentage is redrawn as a number and stored,
// and the volumes are applied once at the end however many sliders moved.
void Sliders()
{
    bool moved = false;
    for (int32_t g = 0; g < OPTION_SOUND_GROUPS; g++) {
        CSLIDER& slider = g_OptionSliders[g];
        slider.Update();
        if (!slider.IsDragging()) continue;
        const int32_t p = slider.GetPercentX();
        // Writes the whole percentage back to the slider, so that the knob and the number shown
        // agree.
        slider.SetPercentX(p);
        // Skips the redraw of the number while the knob is held still.
        if (static_cast<uint32_t>(p) == Live().volume[g]) continue;
        Option_RenderVolumeText(g, p);
        Live().volume[g] = static_cast<uint32_t>(p);
        moved = true;
    }
    if (moved) Sound_ApplyVolumes();
}

// The music preview's pause of the script's channels ends with the preview.
void ResumeScriptIfPreviewEnded()
{
    // Called every frame by Option_Main, so a preview that runs out by itself also brings the
    // script's music back, not only one that is stopped.
    if (!s_pausedScript || Sound_IsPlaying(SOUND_CH_PREVIEW_MUSIC)) return;
    for (int32_t i = 0; i < SOUND_CH_SCRIPT_COUNT; i++)
        if (s_pausedScript & (1u << i)) Sound_Resume(SOUND_CH_SCRIPT + i, SOUND_PAUSE_SCRIPT);
    // An empty mask means nothing is held, which lets the next music preview pause channels again.
    s_pausedScript = 0;
}

// The game's music under the screen, paused for the music preview: the script channels of the
// music group that are playing. Only these can be resumed in this mode, and channels the script
// itself had paused are left alone.
void PauseScriptMusic()
{
    if (!g_Sound) return;
    for (int32_t i = 0; i < SOUND_CH_SCRIPT_COUNT; i++) {
        const int32_t ch = SOUND_CH_SCRIPT + i;
        if (Sound_GetState(ch) != SOUND_STATE_PLAYING || g_Sound->GetGroup(ch) != SOUND_GROUP_MUSIC) continue;
        Sound_Pause(ch, SOUND_PAUSE_SCRIPT);
        s_pausedScript |= 1u << i;
    }
}

void Help(int32_t id, const char* text) { HelpBar_Show(id, text); }

const SCREEN_DESC& Desc();

}  // namespace

OPTION_SERVICES g_OptionServices = kDefaults;
void Option_ResetServices() { g_OptionServices = kDefaults; }

CSLIDER g_OptionSliders[OPTION_SOUND_GROUPS];
CSTEP_SEQ g_OptionFade;

namespace {
// Refills one static description on each call. No input or draw callbacks are set, because
// Option_Main runs its own phases and takes only setup and teardown from the skeleton.
const SCREEN_DESC& Desc()
{
    static SCREEN_DESC d = {};
    d.name = "option";
    d.buttons = g_CfgOption.buttons;
    d.buttonCount = OPTION_MAIN_ROWS;
    d.seqs = &g_OptionFade;
    d.seqCount = 1;
    d.helpX = g_CfgOption.helpBarX;
    d.helpY = g_CfgOption.helpBarY;
    d.job = Option_LoadJob;
    d.musicEntry = -1;
    return d;
}
}  // namespace

int Option_Init(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    // Ties each slider to its track and knob rows with a range of 0 to 100. Option_LoadJob later
    // sets the positions from the stored volumes.
    return Screen_Init(Desc(), manager, [] {
        for (int32_t g = 0; g < OPTION_SOUND_GROUPS; g++)
            g_OptionSliders[g].Init(&g_ButtonSet, Row(g, OPTION_GROUP_TRACK), Row(g, OPTION_GROUP_KNOB), 0, 100);
    });
}

uint32_t Option_LoadJob(void*)
{
    // The offset turns archive entry numbers into surface ids, so the first picture lands on
    // OPTION_SURF_MAIN and the rest follow in order.
    Screen_LoadPictures(OPTION_PICTURE_FIRST, OPTION_PICTURE_END,
                        static_cast<int32_t>(OPTION_SURF_MAIN) - OPTION_PICTURE_FIRST, 0);
    const int32_t first = Cfg().voicePictures;
    // Entries beyond 2^24 cannot be in an archive; refusing them keeps the sums in range.
    if (first >= 0 && first < (1 << 24))
        Screen_LoadPictures(static_cast<uint32_t>(first), static_cast<uint32_t>(first) + OPTION_VOICE_PICTURES,
                            static_cast<int32_t>(OPTION_SURF_VOICE_BACK) - first, 0);
    for (int32_t g = 0; g < OPTION_SOUND_GROUPS; g++) {
        int32_t x, y, w, h;
        g_ButtonSet.GetRect(Row(g, OPTION_GROUP_VALUE), &x, &y, &w, &h);
        // The number's surface takes the size of its table row and must exist before
        // Option_RenderVolumeText draws into it.
        g_ScreenServices.createSurface(OPTION_SURF_VALUE + static_cast<uint32_t>(g), w, h);
        // A stored volume above 100 is shown as 100, but the setting itself stays as it is until
        // the slider is dragged.
        const int32_t v = Percent(Live().volume[g]);
        g_OptionSliders[g].SetPercentX(v);
        Option_RenderVolumeText(g, v);
    }
    g_ScreenServices.fill(SURF_MODE_FADE, 0, 0, 0, 255);
    Option_CopySettings(1);
    return JOB_OK;
}

// Works out afresh which rows can be clicked: all are enabled, then the current choices, the
// purely drawn rows and the items this configuration does not offer are taken out. The later steps
// override the earlier ones, so the exclusions have to stay at the end.
void Option_UpdateButtons()
{
    const ENV_SETTINGS& s = Live();
    g_ButtonSet.SetAllEnabled(1);
    // The current choice is disabled, which is also how DrawChoice recognises it as lit. An
    // out-of-range value leaves all five clickable.
    if (s.messageSpeed < 5) g_ButtonSet.SetEnabled(OPTION_BTN_SPEED + static_cast<int32_t>(s.messageSpeed), 0);
    if (s.skipMode < 2) g_ButtonSet.SetEnabled(OPTION_BTN_SKIP + static_cast<int32_t>(s.skipMode), 0);
    if (s.voiceOnAdvance < 2)
        g_ButtonSet.SetEnabled(OPTION_BTN_VOICE_ADVANCE + static_cast<int32_t>(s.voiceOnAdvance), 0);
    if (s.displayMode < 3) g_ButtonSet.SetEnabled(OPTION_BTN_DISPLAY + static_cast<int32_t>(s.displayMode), 0);
    // The track picture, the track and the number are only drawn; the switch, knob and preview
    // rows stay clickable.
    for (int32_t g = 0; g < OPTION_SOUND_GROUPS; g++)
        for (int32_t part : {OPTION_GROUP_TRACK_PICTURE, OPTION_GROUP_TRACK, OPTION_GROUP_VALUE})
            g_ButtonSet.SetEnabled(Row(g, part), 0);
    if (Cfg().voiceLevel != OPTION_VOICE_PAGE) g_ButtonSet.SetEnabled(OPTION_BTN_VOICE_PAGE, 0);
    if (!DisplayButtonsShown())
        for (int32_t j = 0; j < 3; j++) g_ButtonSet.SetEnabled(OPTION_BTN_DISPLAY + j, 0);
    // The third display mode is not offered with this engine, matching the two buttons that
    // Option_DrawMainPage then draws.
    if (Config_GetEngineKind() == ENGINE_G2D) g_ButtonSet.SetEnabled(OPTION_BTN_DISPLAY + 2, 0);
    // The first button stands for 0 and the second for 1, so with runInBackground at 0 the first
    // is disabled as the current choice.
    g_ButtonSet.SetEnabled(OPTION_BTN_BACKGROUND, s.runInBackground != 0);
    g_ButtonSet.SetEnabled(OPTION_BTN_BACKGROUND + 1, s.runInBackground == 0);
    if (!VoiceItems()) {
        g_ButtonSet.SetEnabled(OPTION_BTN_VOICE_ADVANCE, 0);
        g_ButtonSet.SetEnabled(OPTION_BTN_VOICE_ADVANCE + 1, 0);
        // Relies on the table order: the rows of group 2 are directly followed by the voice page
        // button, so one run covers them all.
        for (int32_t row = Row(2, 0); row <= OPTION_BTN_VOICE_PAGE; row++) g_ButtonSet.SetEnabled(row, 0);
    }
}

// Handles one frame of input on the main page. A held slider takes precedence over everything;
// otherwise the focus moves, then decide, cancel and the cursor sound are tried in that order.
void Option_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    bool dragging = false;
    for (CSLIDER& slider : g_OptionSliders) {
        if (!slider.IsDragging()) continue;
        // A drag lasts as long as the mouse button is held, wherever the pointer goes, and ends
        // here on release.
        if (g_OptionServices.leftHeld()) dragging = true;
        else slider.SetDrag(0);
    }
    // While a knob is held no other button reacts, even if the pointer passes over one.
    if (dragging) return;
    MoveFocus(hovered);

    ENV_SETTINGS& st = Live();
    // Disabled rows are refused here, so choosing the current choice again changes nothing. The
    // range tests below depend on the rows being in ascending order.
    if (s.actionPressed(ACTION_DECIDE) && hovered >= 0 && g_ButtonSet.IsEnabled(hovered)) {
        const int32_t b = hovered;
        if (b >= OPTION_BTN_SPEED && b < OPTION_BTN_SKIP) {
            Sound(SCREEN_SE_SELECT);
            MoveChoice(&st.messageSpeed, OPTION_BTN_SPEED, 5, static_cast<uint32_t>(b - OPTION_BTN_SPEED));
        } else if (b >= OPTION_BTN_SKIP && b < OPTION_BTN_VOICE_ADVANCE) {
            Sound(SCREEN_SE_SELECT);
            MoveChoice(&st.skipMode, OPTION_BTN_SKIP, 2, static_cast<uint32_t>(b - OPTION_BTN_SKIP));
        } else if (b >= OPTION_BTN_VOICE_ADVANCE && b < OPTION_BTN_GROUP) {
            Sound(SCREEN_SE_SELECT);
            MoveChoice(&st.voiceOnAdvance, OPTION_BTN_VOICE_ADVANCE, 2,
                       static_cast<uint32_t>(b - OPTION_BTN_VOICE_ADVANCE));
        } else if (b >= OPTION_BTN_BACKGROUND && b < OPTION_BTN_RESET) {
            Sound(SCREEN_SE_SELECT);
            MoveChoice(&st.runInBackground, OPTION_BTN_BACKGROUND, 2, static_cast<uint32_t>(b - OPTION_BTN_BACKGROUND));
        } else if (b >= OPTION_BTN_GROUP && b < OPTION_BTN_VOICE_PAGE) {
            // The quotient gives the group and the remainder the part. The effect volume knob is
            // row 18 and the groups begin at 9 with 6 rows each: 9 / 6 = 1 is the group, 9 % 6 = 3
            // the knob.
            const int32_t g = (b - OPTION_BTN_GROUP) / OPTION_GROUP_ROWS;
            switch ((b - OPTION_BTN_GROUP) % OPTION_GROUP_ROWS) {
            case OPTION_GROUP_SWITCH:
                Sound(SCREEN_SE_SELECT);
                FlipSwitch(g);
                break;
            case OPTION_GROUP_KNOB: g_OptionSliders[g].SetDrag(1); break;
            case OPTION_GROUP_PREVIEW: Option_TogglePreview(g, g); break;
            default: break;  // track and value rows are never clickable
            }
        } else if (b == OPTION_BTN_VOICE_PAGE) {
            Sound(SCREEN_SE_SELECT);
            Option_ShowVoicePage();
        } else if (b >= OPTION_BTN_DISPLAY && b < OPTION_BTN_BACKGROUND) {
            Sound(SCREEN_SE_SELECT);
            const uint32_t j = static_cast<uint32_t>(b - OPTION_BTN_DISPLAY);
            // The device is switched first, and setting and buttons follow only on success, so a
            // refused mode leaves the old choice marked.
            if (g_OptionServices.setDisplayMode(j) == 0) {
                MoveChoice(&st.displayMode, OPTION_BTN_DISPLAY, 3, j);
            } else {
                Debug_Printf("[error] window: change display mode (mode=%d).\n", static_cast<int>(j));
            }
        } else if (b == OPTION_BTN_RESET) {
            // Ending the previews before the dialog takes over also resumes the script music they
            // had paused. The answer is picked up by Option_Main once the dialog has closed.
            Option_StopAllPreviews();
            Dlg_Open(DLG_TYPE_YESNO, Option_DrawForDialog, "　画面モードを除いた、",
                     "　すべての設定を初期状態に戻します。", "　よろしいですか？", -1);
        } else if (b == OPTION_BTN_BACK) {
            Sound(SCREEN_SE_CANCEL);
            Option_Leave();
        }
        return;
    }
    if (s.actionPressed(ACTION_CANCEL)) {
        Sound(SCREEN_SE_CANCEL);
        Option_Leave();
        return;
    }
    Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
}

void Option_OnVoicePageInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    MoveFocus(hovered);
    if (s.actionPressed(ACTION_DECIDE) && hovered >= 0 && g_ButtonSet.IsEnabled(hovered)) {
        if (hovered < OPTION_CHARACTERS) {
            Sound(SCREEN_SE_SELECT);
            // The first three switches belong to the sound groups, so row 0 of this page controls
            // enabled[3].
            uint32_t& on = Live().enabled[3 + hovered];
            on = on ? 0 : 1;
            return;
        }
        if (hovered == OPTION_VOICE_BACK) {
            Sound(SCREEN_SE_CANCEL);
            Option_ShowMainPage();
        }
        return;
    }
    if (s.actionPressed(ACTION_CANCEL)) {
        Sound(SCREEN_SE_CANCEL);
        // Cancel goes back to the main page here; leaving the screen is only possible from there.
        Option_ShowMainPage();
        return;
    }
    Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
}

// Shows the text for the hovered row, or a general prompt for rows without one, such as the
// number. Does nothing when help is turned off in the configuration.
void Option_ShowHelp(int32_t hovered)
{
    if (!Cfg().help) return;
    static const struct {
        int32_t button, id;
        const char* text;
    } kHelp[] = {
        {0, 0, "メッセージの表示速度を最も速くする"},
        {1, 1, "メッセージの表示速度を速くする"},
        {2, 2, "メッセージの表示速度を普通にする"},
        {3, 3, "メッセージの表示速度を遅くする"},
        {4, 4, "メッセージの表示速度を最も遅くする"},
        {5, 5, "既読/未読のメッセージをスキップする"},
        {6, 6, "既読のメッセージをスキップする"},
        {7, 7, "メッセージを進める時に音声を停止する"},
        {8, 8, "メッセージを進める時に音声を停止しない"},
        {9, 9, "音楽を無音にする"},
        {12, 10, "音楽の音量を調整する"},
        {14, 11, "音楽をプレビュー"},
        {15, 12, "効果音を無音にする"},
        {18, 13, "効果音の音量を調整する"},
        {20, 14, "効果音をプレビュー"},
        {21, 15, "音声を無音にする"},
        {24, 16, "音声の音量を調整する"},
        {26, 17, "音声をプレビュー"},
        {27, 18, "音声の詳細設定を行う"},
        {28, 19, "画面モードをウィンドウに変更する"},
        {29, 20, "画面モードをフル スクリーンに変更する"},
        {30, 21, "画面モードをスケーリングに変更する"},
        {31, 22, "バックグラウンド時にゲームを停止する"},
        {32, 23, "バックグラウンド時にゲームを停止しない"},
        {33, 24, "すべての設定を初期状態に戻す"},
    };
    for (const auto& h : kHelp) {
        if (h.button == hovered) {
            Help(h.id, h.text);
            return;
        }
    }
    if (hovered == OPTION_BTN_BACK) {
        int32_t scene = -1, entry = 0, back = -1;
        Replay_GetStateWords(&scene, &entry, &back);
        // Coming from the title takes precedence. From elsewhere the text is set only when the
        // scene word is -1; otherwise the help bar is not touched.
        if (s_manager && s_manager->GetPrevMode() == MODE_TITLE) Help(98, "タイトル画面に戻る");
        else if (scene == -1) Help(98, "ゲームに戻る");
        return;
    }
    Help(99, "変更する項目を選択してください");
}

void Option_ShowVoicePageHelp(int32_t hovered)
{
    if (!Cfg().help) return;
    if (hovered >= 0 && hovered < OPTION_CHARACTERS) Help(30, "音声を無音にする");
    else if (hovered == OPTION_VOICE_BACK) Help(98, "環境設定に戻る");
    else Help(99, "変更する項目を選択してください");
}

void Option_DrawMainPage(int32_t hovered)
{
    Background(OPTION_SURF_MAIN);
    // Each choice owns two neighbouring pictures, plain and lit, hence the step of 2: choice 3
    // uses offsets 6 and 7.
    for (int32_t i = 0; i < 5; i++) DrawChoice(OPTION_SURF_SPEED + 2 * i, OPTION_BTN_SPEED + i, hovered);
    for (int32_t j = 0; j < 2; j++) DrawChoice(OPTION_SURF_SKIP + 2 * j, OPTION_BTN_SKIP + j, hovered);
    if (VoiceItems())
        for (int32_t j = 0; j < 2; j++) DrawChoice(OPTION_SURF_ADVANCE + 2 * j, OPTION_BTN_VOICE_ADVANCE + j, hovered);
    // The voice group comes last, so leaving it out only takes a smaller count.
    const int32_t groups = VoiceItems() ? 3 : 2;
    for (int32_t g = 0; g < groups; g++) {
        const int32_t sw = Row(g, OPTION_GROUP_SWITCH);
        DrawPlain(Live().enabled[g] ? OPTION_SURF_SWITCH_ON : OPTION_SURF_SWITCH_OFF, sw, hovered);
        Blit(OPTION_SURF_TRACK, Row(g, OPTION_GROUP_TRACK_PICTURE));
        const int32_t knob = Row(g, OPTION_GROUP_KNOB);
        const CSLIDER& slider = g_OptionSliders[g];
        // The knob stays lit during a drag even when the pointer has slipped off it.
        const bool lit = knob == hovered || slider.IsDragging();
        int32_t x, y, w, h;
        g_ButtonSet.GetRect(knob, &x, &y, &w, &h);
        // Only the x position comes from the slider; height and size are those of the knob's table
        // row.
        g_ScreenServices.blit(SURF_BACKBUFFER, OPTION_SURF_KNOB + (lit ? 1 : 0), slider.GetKnobX(), y, 0, 0, w, h,
                              G2D_OP_ALPHA, 0, 0, 0, 0);
        Blit(OPTION_SURF_VALUE + static_cast<uint32_t>(g), Row(g, OPTION_GROUP_VALUE));
        const bool playing = Sound_IsPlaying(SOUND_CH_PREVIEW + g) != 0;
        // The preview button has two picture pairs, and a playing channel selects the second. The
        // state is read from the channel each frame, so the button changes back when the sound
        // ends.
        DrawPlain(OPTION_SURF_PREVIEW + (playing ? 2 : 0), Row(g, OPTION_GROUP_PREVIEW), hovered);
    }
    if (g_ButtonSet.IsEnabled(OPTION_BTN_VOICE_PAGE))
        DrawPlain(OPTION_SURF_VOICE_BUTTON, OPTION_BTN_VOICE_PAGE, hovered);
    if (DisplayButtonsShown()) {
        const int32_t modes = Config_GetEngineKind() != ENGINE_G2D ? 3 : 2;
        for (int32_t j = 0; j < modes; j++) DrawChoice(OPTION_SURF_DISPLAY + 2 * j, OPTION_BTN_DISPLAY + j, hovered);
    }
    for (int32_t j = 0; j < 2; j++) DrawChoice(OPTION_SURF_BACKGROUND + 2 * j, OPTION_BTN_BACKGROUND + j, hovered);
    DrawPlain(OPTION_SURF_RESET, OPTION_BTN_RESET, hovered);
    DrawPlain(OPTION_SURF_BACK, OPTION_BTN_BACK, hovered);
}

void Option_DrawVoicePage(int32_t hovered)
{
    Background(OPTION_SURF_VOICE_BACK);
    for (int32_t i = 0; i < CharacterCount(); i++) {
        // Option_ShowVoicePage enables only characters whose system flag is set; the others get a
        // placeholder picture.
        if (!g_ButtonSet.IsEnabled(i)) {
            Blit(OPTION_SURF_NO_CHARACTER, i);
            continue;
        }
        // Four pictures a character: off, off hovered, on, on hovered. For character 2 these are
        // offsets 8 to 11, and switched on and hovered it is 11.
        const uint32_t first = OPTION_SURF_CHARACTER + 4 * static_cast<uint32_t>(i) + (Live().enabled[3 + i] ? 2 : 0);
        DrawPlain(first, i, hovered);
    }
    DrawPlain(OPTION_SURF_BACK, OPTION_VOICE_BACK, hovered);
}

void Option_DrawForDialog() { Option_DrawMainPage(-1); }

void Option_RenderVolumeText(int32_t g, int32_t value)
{
    char text[16];
    // Padding to three places keeps the number's width: 5 becomes two spaces and a 5, while 100
    // fills it.
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(value));
    g_OptionServices.drawNumber(OPTION_SURF_VALUE + static_cast<uint32_t>(g), text);
}

// Starts or stops a preview: k picks the channel, g the configured sound and its volume group.
// Out-of-range values are ignored.
void Option_TogglePreview(int32_t k, int32_t g)
{
    if (k < 0 || k >= OPTION_SOUND_GROUPS || g < 0 || g >= OPTION_SOUND_GROUPS) return;
    const int32_t ch = SOUND_CH_PREVIEW + k;
    if (Sound_IsPlaying(ch)) {
        Option_StopPreview(k);
        return;
    }
    // Only the music preview silences the script's music, and not while an earlier pause is still
    // held. The mask has to be recorded before the preview plays so that its end can undo exactly
    // that pause.
    if (k == 0 && Cfg().keepSounds && !s_pausedScript) PauseScriptMusic();
    Sound_Load(ch, "sound.dat", Cfg().previewEntry[g], 1, 100, g);
    Sound_Play(ch, 0, -1, -1);
}

void Option_StopPreview(int32_t k)
{
    if (k < 0 || k >= OPTION_SOUND_GROUPS) return;
    // The release comes first, because the resume check does nothing while the preview channel is
    // still playing.
    Sound_Release(SOUND_CH_PREVIEW + k);
    if (k == 0) ResumeScriptIfPreviewEnded();
}

void Option_StopAllPreviews()
{
    for (int32_t k = 0; k < OPTION_SOUND_GROUPS; k++) Option_StopPreview(k);
}

// Plays one voice at random: list 0 when the screen has faded in, list 1 when the voice page
// opens.
void Option_PlayRandomVoice(int32_t list)
{
    const OPTION_CONFIG& c = Cfg();
    uint32_t count = list == 0 ? c.randomCount0 : c.randomCount1;
    const int32_t* entries = list == 0 ? c.randomList0 : c.randomList1;
    // The count comes from the configuration and is held to the array's size. An empty list
    // returns before the modulo, which would otherwise divide by zero.
    if (count > OPTION_RANDOM_VOICES) count = OPTION_RANDOM_VOICES;
    if (count == 0) return;
    // The cast to unsigned keeps a negative random number from giving a negative index.
    const uint32_t pick = static_cast<uint32_t>(g_OptionServices.random()) % count;
    g_ScreenServices.playVoice(entries[pick]);
}

void Option_ShowVoicePage()
{
    Option_PlayRandomVoice(1);
    HandTable(g_CfgOption.voiceButtons, OPTION_VOICE_ROWS);
    // Everything starts disabled, and only unlocked characters and the back button are enabled
    // again, so rows beyond the character count stay dead.
    g_ButtonSet.SetAllEnabled(0);
    for (int32_t i = 0; i < CharacterCount(); i++) {
        // A flag number past the system flags is a flag that is not set.
        const int64_t flag = static_cast<int64_t>(Cfg().voiceFlagBase) + i;
        // The flag number is added up in 64 bits, so a huge base cannot wrap round to a valid low
        // flag.
        if (flag < SYSTEM_FLAG_COUNT && SysFlag_Get(static_cast<int32_t>(flag))) g_ButtonSet.SetEnabled(i, 1);
    }
    g_ButtonSet.SetEnabled(OPTION_VOICE_BACK, 1);
    SetPhase(OPTION_PHASE_VOICE);
}

void Option_ShowMainPage()
{
    HandTable(g_CfgOption.buttons, OPTION_MAIN_ROWS);
    SetPhase(OPTION_PHASE_MAIN);
}

// Puts the configured defaults into the live settings and brings buttons, sliders and numbers in
// line with them. The display mode is left alone, as the question in the dialog promises. Nothing
// is saved here; that happens on leaving.
void Option_ResetDefaults()
{
    ENV_SETTINGS d;
    // The defaults lie in the configuration as raw bytes in the layout of ENV_SETTINGS, so a
    // change to that structure changes how they are read.
    std::memcpy(&d, Cfg().defaults, sizeof d);
    ENV_SETTINGS& s = Live();
    // The old value must still be in the setting at this point, as MoveChoice uses it to find the
    // button to enable again.
    MoveChoice(&s.messageSpeed, OPTION_BTN_SPEED, 5, d.messageSpeed);
    MoveChoice(&s.skipMode, OPTION_BTN_SKIP, 2, d.skipMode);
    MoveChoice(&s.voiceOnAdvance, OPTION_BTN_VOICE_ADVANCE, 2, d.voiceOnAdvance);
    if (!VoiceItems()) {
        // The voice items are neither drawn nor clickable at this voice level.
        g_ButtonSet.SetEnabled(OPTION_BTN_VOICE_ADVANCE, 0);
        g_ButtonSet.SetEnabled(OPTION_BTN_VOICE_ADVANCE + 1, 0);
    }
    for (int32_t g = 0; g < OPTION_SOUND_GROUPS; g++) {
        // The first two groups are offered at every voice level, the voice group only when there
        // are voice items.
        const bool shown = g < 2 || VoiceItems();
        g_ButtonSet.SetEnabled(Row(g, OPTION_GROUP_SWITCH), shown);
        g_ButtonSet.SetEnabled(Row(g, OPTION_GROUP_KNOB), shown);
        s.enabled[g] = d.enabled[g];
        s.volume[g] = d.volume[g];
        const int32_t v = Percent(s.volume[g]);
        g_OptionSliders[g].SetPercentX(v);
        Option_RenderVolumeText(g, v);
    }
    // The characters' own switches and volumes follow the voice group, so earlier choices on the
    // voice page are lost.
    for (uint32_t c = 3; c < ENV_GROUP_COUNT; c++) {
        s.enabled[c] = s.enabled[2];
        s.volume[c] = s.volume[2];
    }
    // Applied once, after the groups and the characters have their new values.
    Sound_ApplyVolumes();
    s.runInBackground = d.runInBackground;
    g_ButtonSet.SetEnabled(OPTION_BTN_BACKGROUND, s.runInBackground != 0);
    g_ButtonSet.SetEnabled(OPTION_BTN_BACKGROUND + 1, s.runInBackground == 0);
    Debug_Printf("option: 設定をデフォルトに戻しました。\n");
}

void Option_StartFade(int32_t key) { g_OptionFade.Start(&SCREEN_FADE_KEYS[key ? 1 : 0], 1, SEQ_ONCE); }

void Option_BeginFadeIn()
{
    // The buttons must match the settings before the first picture, since the fade already draws
    // the main page.
    Option_UpdateButtons();
    Option_StartFade(0);
    SetPhase(OPTION_PHASE_IN);
}

// Starts the way out: drags end, changes are saved and the fade begins. The mode itself changes
// only when Option_Main sees the fade finish. Input is read only in the main and voice phases, so
// this is not entered twice.
void Option_Leave()
{
    for (CSLIDER& slider : g_OptionSliders) slider.SetDrag(0);
    Option_SaveIfChanged();
    // The previews fade over the same number of frames as the picture, so sound and image end
    // together.
    for (int32_t k = 0; k < OPTION_SOUND_GROUPS; k++) Sound_Fade(SOUND_CH_PREVIEW + k, 100, 0, SCREEN_FADE_FRAMES);
    Option_StartFade(1);
    SetPhase(OPTION_PHASE_OUT);
}

void Option_SetMainPhase()
{
    if (g_ModeManager) g_ModeManager->SetPhase(OPTION_PHASE_MAIN);
}

// Runs one frame: finish loading, take the dialog's answer, handle input, advance the phase, then
// draw. The phase is read again at each stage, because an earlier one may have changed it.
int Option_Main(CMODE_MANAGER* manager, int32_t)
{
    s_manager = manager;
    SCREEN_SERVICES& s = g_ScreenServices;
    if (manager->GetPhase() == OPTION_PHASE_LOAD) {
        // Any result other than these two leaves the phase alone, and the loading picture is drawn
        // again below.
        const uint32_t r = s.workerSync();
        if (r == JOB_OK) {
            Option_BeginFadeIn();
        } else if (r == JOB_FAILED) {
            Debug_Printf("[error] option: load - failed.\n");
            manager->RequestQuit(1);
            return 0;
        }
    }
    if (Dlg_GetJustClosed()) {
        // The screen's own table has to be back before the answer is handled, as
        // Option_ResetDefaults enables and disables rows by number.
        HandTable(g_CfgOption.buttons, OPTION_MAIN_ROWS);
        Dlg_SetJustClosed(0);
        // Result 0 is the answer that confirms the reset; any other leaves the settings alone.
        if (Dlg_GetResult() == 0) Option_ResetDefaults();
    }
    ResumeScriptIfPreviewEnded();

    int32_t mx = 0, my = 0;
    s.getMousePos(&mx, &my);
    // Hit testing comes after the table has been restored, so the row number refers to the page on
    // screen.
    const int32_t hovered = g_ButtonSet.HitTest(mx, my);
    s.inputUpdate(hovered);
    // Without the focus no input is handled, but fades, sliders and drawing go on.
    if (s.windowActive()) {
        const uint32_t phase = manager->GetPhase();
        if (phase == OPTION_PHASE_MAIN) {
            Option_OnInput(hovered);
            // The reset question now runs over this screen and owns the rest of the frame.
            if (manager->GetMode() != MODE_OPTION) return 0;
            // The input may just have opened the voice page or begun to leave, and the main page's
            // help would then be out of place.
            if (manager->GetPhase() == OPTION_PHASE_MAIN) Option_ShowHelp(hovered);
        } else if (phase == OPTION_PHASE_VOICE) {
            Option_OnVoicePageInput(hovered);
            if (manager->GetPhase() == OPTION_PHASE_VOICE) Option_ShowVoicePageHelp(hovered);
        }
    }
    s.stampPresses(hovered);
    const float dt = s.frameDelta();

    switch (manager->GetPhase()) {
    case OPTION_PHASE_IN:
        // A non-zero return marks the end of the fade; the greeting voice is played once, on that
        // frame.
        if (g_OptionFade.FrameMove(dt)) {
            Option_PlayRandomVoice(0);
            manager->SetPhase(OPTION_PHASE_MAIN);
        }
        break;
    case OPTION_PHASE_MAIN: Sliders(); break;
    case OPTION_PHASE_OUT:
        if (g_OptionFade.FrameMove(dt)) {
            // Entered with no mode before it, the screen goes on to the game.
            const int32_t back = manager->GetPrevMode();
            manager->SetNext(back == MODE_NONE ? MODE_GAME : back);
        }
        break;
    default: break;
    }

    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    switch (manager->GetPhase()) {
    case OPTION_PHASE_LOAD:
        s.loadingUpdate();
        s.loadingDraw();
        break;
    case OPTION_PHASE_MAIN:
    case OPTION_PHASE_VOICE:
        if (manager->GetPhase() == OPTION_PHASE_MAIN) Option_DrawMainPage(hovered);
        else Option_DrawVoicePage(hovered);
        HelpBar_Draw();
        HelpBar_Update(dt);
        break;
    default: {
        // Covers both fades: the main page without hover, then the fade surface blended over it at
        // the sequence's current level.
        Option_DrawMainPage(-1);
        const int32_t v = g_OptionFade.GetDataI();
        s.blit(SURF_BACKBUFFER, SURF_MODE_FADE, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, v, v, v, 0);
        break;
    }
    }
    return 0;
}

int Option_Uninit(CMODE_MANAGER*, int32_t)
{
    // The count runs to the back button's second picture, hence the + 2.
    Screen_Uninit(Desc(), OPTION_SURF_MAIN, OPTION_SURF_BACK + 2 - OPTION_SURF_MAIN);
    for (uint32_t id = SURF_MODE; id < OPTION_SURF_MAIN; id++) g_ScreenServices.releaseSurface(id);
    // Also resumes script channels still paused for the music preview, so the game does not come
    // back silent.
    Option_StopAllPreviews();
    for (CSLIDER& slider : g_OptionSliders) slider.SetDrag(0);
    return 0;
}
