// The option screen over frames: its phases and hand-over, the enabled buttons by configuration,
// the choices, switches, sliders and previews, the voice page, the reset through the dialog box,
// and leaving with system.sav written only when a setting changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tests/screens/config_snapshot.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "app/system_links.h"
#include "graphics/surf.h"
#include "savedata/gamedata.h"
#include "platform/input.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/systemdata.h"
#include "screens/dialog.h"
#include "screens/helpbar.h"
#include "screens/option.h"
#include "script/msg.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tests/platform/temp_folder.h"
#include "tests/screens/skeleton_fakes.h"
#include "tests/sound/fake_output.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/wave_writer.h"

namespace {

// Runs the option screen under a real mode manager and a real sound manager, with a fake screen
// layer, a fake sound output and a small sound.dat built on the spot. OptionTest fills the
// configuration and the stored settings, and Enter changes to the mode, calls the load job by hand
// and steps frames up to the main phase. Tests then point, click, drag or cancel, and compare the
// settings, button states, sound channels and drawn surfaces. Nearly everything lives in globals,
// so the fixture saves them first and puts them back at the end. OptionSaveTest adds a real
// system.sav to compare against.
int Nothing(CMODE_MANAGER*, int32_t) { return 0; }

// Answer of the fake leftHeld service. Unlike a press, which Frame clears, it stays set until a
// test resets it, and a drag lasts as long as it does.
int g_LeftHeld = 0;
// Answer of the fake display switch: 0 accepts the new mode, 1 makes the screen keep the old
// setting.
int g_DisplayResult = 0;
std::vector<uint32_t> g_DisplayCalls;
// Each number drawn, as "surface:text".
std::vector<std::string> g_Numbers;

// Row r of the main table: a 7-column grid of 80 x 40 cells; each group's track is 200 wide with
// its 20-wide knob on it.
void LayOut(BUTTON_ENTRY* rows, int32_t count)
{
    // Cells are 80 wide at steps of 100, so the gaps keep a pointer in one cell from touching the
    // next. Row 34 lands at x 10 + 6 * 100 = 610, y 10 + 4 * 60 = 250, well above the sliders,
    // which start at y 400.
    for (int32_t r = 0; r < count; r++) rows[r] = {10 + (r % 7) * 100, 10 + (r / 7) * 60, 80, 40, 0};
}

class OptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the configuration is written below, so that TearDown can restore what was
        // there before the test.
        savedConfig = new ConfigSnapshot();
        savedEnv = g_Env;
        System_LinkModules();  // the channels follow the system data's settings
        fake.Install();
        std::memset(&g_Config.option, 0, sizeof g_Config.option);
        std::memset(&g_CfgSaveData, 0, sizeof g_CfgSaveData);
        g_CfgSystem.flags = CFG_HELPBAR;
        g_CfgSystem.engineKind = 1;
        const uint32_t bar[6] = {10, 500, 300, 40, 8, 4};
        std::memcpy(g_HelpBarConfig, bar, sizeof bar);
        // Comes after the bar's configuration has been copied in.
        HelpBar_Create();
        OPTION_CONFIG& c = g_CfgOption;
        c.available = 1;
        c.voiceLevel = OPTION_VOICE_PAGE;
        LayOut(c.buttons, OPTION_MAIN_ROWS);
        // Overrides the grid cells of the slider rows, so it must follow LayOut. For group g the
        // knob is row 12 + 6g and the track row 11 + 6g; a 20-wide knob on a 200-wide track leaves
        // 180 pixels of run for 0 to 100 %.
        for (int32_t g = 0; g < 3; g++) {
            const int32_t y = 400 + 50 * g;
            c.buttons[11 + 6 * g] = {100, y, 200, 20, 0};
            c.buttons[12 + 6 * g] = {100, y, 20, 20, 0};
            c.buttons[10 + 6 * g] = {100, y, 200, 20, 0};
            // Its 40 by 20 is the size the number surface is created with.
            c.buttons[13 + 6 * g] = {320, y, 40, 20, 0};
        }
        LayOut(c.voiceButtons, OPTION_VOICE_ROWS);
        c.help = 1;
        // With flag base 600 the voice page consults flags 600 to 603, one for each of the four
        // characters.
        c.characterCount = 4;
        c.voiceFlagBase = 600;
        c.previewEntry[0] = 0;
        c.previewEntry[1] = 1;
        c.previewEntry[2] = 2;
        // The fake random number is 3, so this list of two yields entry 3 mod 2 = 1, sound 41, and
        // the list of one below yields entry 0, sound 50.
        c.randomCount0 = 2;
        c.randomList0[0] = 40;
        c.randomList0[1] = 41;
        c.randomCount1 = 1;
        c.randomList1[0] = 50;
        // The defaults differ from the stored settings further down in speed, skip mode, volumes
        // and the rest, so a reset is visible in each field the reset test compares. The display
        // mode differs too, to show that it is left alone.
        ENV_SETTINGS d = {};
        d.messageSpeed = 4;
        d.skipMode = 1;
        d.voiceOnAdvance = 1;
        for (uint32_t i = 0; i < ENV_GROUP_COUNT; i++) {
            d.enabled[i] = 1;
            d.volume[i] = 80;
        }
        d.runInBackground = 1;
        d.displayMode = 0;
        std::memcpy(c.defaults, &d, sizeof d);

        // Fields not set below stay 0, which makes the current choices speed button 2, skip button
        // 5, voice button 7 and background button 31. Display mode 1 adds button 29.
        std::memset(&g_SystemData, 0, sizeof g_SystemData);
        ENV_SETTINGS& s = g_SystemData.settings;
        s.messageSpeed = 2;
        for (uint32_t i = 0; i < ENV_GROUP_COUNT; i++) {
            s.enabled[i] = 1;
            s.volume[i] = 50;
        }
        // A volume unlike its neighbours' shows up a mix-up between groups.
        s.volume[1] = 30;
        s.displayMode = 1;

        // These globals outlive a test, so leftovers of a previous one are cleared here.
        g_LeftHeld = 0;
        g_DisplayResult = 0;
        g_DisplayCalls.clear();
        g_Numbers.clear();
        g_OptionServices.leftHeld = [] { return g_LeftHeld; };
        g_OptionServices.setDisplayMode = [](uint32_t m) {
            g_DisplayCalls.push_back(m);
            return g_DisplayResult;
        };
        g_OptionServices.drawNumber = [](uint32_t surface, const char* text) {
            g_Numbers.push_back(std::to_string(surface) + ":" + text);
        };
        g_OptionServices.random = [] { return 3; };

        // Root and storage both point into the temporary folder, so sound.dat is read from it and
        // system.sav is written to it.
        std::snprintf(g_Env.rootPath, sizeof g_Env.rootPath, "%s", folder.Path().c_str());
        std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path().c_str());
        WriteSounds();
        output = new FAKE_OUTPUT;
        g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
        ASSERT_EQ(g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, g_Env.rootPath, output), 0);
        // Channels below 10 are bound as system channels and the rest as game channels. The script
        // music test relies on this when it uses 10 to 12 as the game's own sounds.
        for (int32_t ch = 0; ch < SOUND_CHANNEL_COUNT; ch++) {
            g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
            g_Sound->ResetChannel(ch);
        }
        // Hands the stored volumes to the sound manager, so it needs both the settings above and
        // an initialised manager.
        Sound_ApplyVolumes();

        manager.Register(MODE_GAME, Nothing, Nothing, Nothing);
        manager.Register(MODE_TITLE, Nothing, Nothing, Nothing);
        manager.Register(MODE_OPTION, Option_Init, Option_Main, Option_Uninit);
        manager.Register(MODE_DLG, Dlg_Init, Dlg_Main, Dlg_Uninit);
        g_ModeManager = &manager;
        // The flag is global; left over from an earlier test it would make the screen act as if a
        // dialog had just ended.
        Dlg_SetJustClosed(0);
        // The dialog box's frame and button pictures and its layout.
        fake.surfW[70] = 400;
        fake.surfH[70] = 160;
        fake.surfW[71] = 100;
        fake.surfH[71] = 40;
        const uint32_t layout[4] = {20, 10, 30, 50};
        std::memcpy(g_CfgSystem.dialogLayout, layout, sizeof layout);
        g_Env.gdiScaleX = g_Env.gdiScaleY = 1.0f;
    }
    void TearDown() override
    {
        // The manager is shut down before it is deleted, and the pointer is cleared so that later
        // code finds no dead object.
        g_Sound->Shutdown();
        delete g_Sound;
        g_Sound = nullptr;
        // The mode manager is a member of the fixture and goes away with it, so the global must
        // not keep pointing at it.
        g_ModeManager = nullptr;
        Screen_ResetServices();
        Option_ResetServices();
        // Detaches the button set from the configuration's tables before the snapshot overwrites
        // them.
        g_ButtonSet.SetEntries(nullptr, 0);
        savedConfig->Restore();
        delete savedConfig;
        g_Env = savedEnv;
        g_WorkMemory.Free();
    }
    void WriteSounds()
    {
        // 44100 frames of 4 bytes: one second of 16-bit stereo. The three equal entries are
        // numbered 0 to 2, matching the preview entries in the configuration.
        std::vector<uint8_t> pcm(44100 * 4, 0x10);
        std::vector<DAT_WRITER_ENTRY> entries;
        for (int i = 0; i < 3; i++) entries.push_back(DatWriter_Raw(Wave_MakePcm(2, 44100, 16, pcm)));
        const std::vector<uint8_t> dat = DatWriter_Build(entries);
        FILE* f = std::fopen(folder.Host("sound.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(dat.data(), 1, dat.size(), f);
        std::fclose(f);
    }
    // Enters the screen from `from`, runs the job, fades in: phase 2.
    void Enter(int32_t from = MODE_GAME)
    {
        // The mode current at this point is the one the screen returns to when it is left.
        manager.ChangeNow(from);
        fake.jobResults = {JOB_OK};
        // Enter may run several times in one test, so the poll count starts over together with the
        // list of results.
        fake.polls = 0;
        manager.ChangeNow(MODE_OPTION);
        // The fake layer records that a job was started but does not execute it, so its body is
        // called directly.
        Option_LoadJob(nullptr);
        // The limit of 16 stops a screen that does not reach the main phase from looping forever;
        // the assertion below then reports it.
        for (int i = 0; i < 16 && manager.GetPhase() != OPTION_PHASE_MAIN; i++) Frame();
        ASSERT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_MAIN));
    }
    void Frame()
    {
        // Starts a fresh frame in the fake, so that later checks of the log and the drawn surfaces
        // see what this frame produced.
        fake.NewFrame();
        manager.FrameMove();
        // A press lasts a single frame, as a real key edge would.
        fake.pressed = 0;
    }
    void PointAt(int32_t row)
    {
        int32_t x, y, w, h;
        // Asks the installed button table, so the target follows a knob that has moved. With the
        // SE volume at 30 % the knob's left edge is 154 and the pointer goes to 164.
        g_ButtonSet.GetRect(row, &x, &y, &w, &h);
        fake.mouseX = x + w / 2;
        fake.mouseY = y + h / 2;
    }
    // A click on a row: one frame to hover it, one with the decide press.
    void Click(int32_t row)
    {
        PointAt(row);
        Frame();
        fake.pressed = 1u << ACTION_DECIDE;
        Frame();
    }
    // Presses the left button on a knob and keeps it held; returns the pointer's x.
    int32_t GrabKnob(int32_t row)
    {
        PointAt(row);
        Frame();
        fake.pressed = 1u << ACTION_DECIDE;
        // Stays held after the call; the test clears it to end the drag.
        g_LeftHeld = 1;
        Frame();
        return fake.mouseX;
    }
    void Cancel()
    {
        fake.pressed = 1u << ACTION_CANCEL;
        Frame();
    }
    // Reads whichever table is installed, so the row numbers mean the main page or the voice page
    // depending on the phase.
    std::set<int32_t> EnabledRows() const
    {
        std::set<int32_t> on;
        for (int32_t r = 0; r < g_ButtonSet.GetCount(); r++)
            if (g_ButtonSet.IsEnabled(r)) on.insert(r);
        return on;
    }
    bool Drawn(uint32_t surface) const { return fake.CountSrc(surface) > 0; }

    CMODE_MANAGER manager{MODE_SLOTS};
    FakeScreen fake;
    TempFolder folder;
    FAKE_OUTPUT* output = nullptr;
    ConfigSnapshot* savedConfig = nullptr;
    ENV_INFO savedEnv;
};

TEST_F(OptionTest, PhasesFromLoadingToTheHandOver)
{
    manager.ChangeNow(MODE_TITLE);
    // One busy answer keeps the screen in its loading phase for exactly one frame before the job
    // counts as done.
    fake.jobResults = {JOB_BUSY, JOB_OK};
    manager.ChangeNow(MODE_OPTION);
    Option_LoadJob(nullptr);
    EXPECT_EQ(fake.started, 1);
    EXPECT_EQ(g_OptionBackup.volume[1], 30u);  // the copy taken by the job
    EXPECT_TRUE(fake.Logged("create:602:40x20"));
    EXPECT_TRUE(fake.Logged("fill:4:255"));
    // The text is padded to three places, hence the blank between the colon and the two digits.
    EXPECT_EQ(g_Numbers, (std::vector<std::string>{"601: 50", "602: 30", "603: 50"}));
    // The knobs sit at the stored volumes: 180 pixels of run.
    EXPECT_EQ(g_OptionSliders[1].GetKnobX(), 100 + 180 * 30 / 100);

    // A busy job leaves the phase as it is and draws the loading picture.
    Frame();  // busy
    EXPECT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_LOAD));
    EXPECT_TRUE(fake.Logged("loading:draw"));
    Frame();  // loaded: fade starts and runs its first frame
    EXPECT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_IN));
    EXPECT_TRUE(Drawn(OPTION_SURF_MAIN));
    EXPECT_TRUE(Drawn(SURF_MODE_FADE));
    // Starts at 1 because the frame that ended the loading has already run the first step of the
    // fade.
    int frames = 1;
    while (manager.GetPhase() == OPTION_PHASE_IN && frames < 30) {
        Frame();
        frames++;
    }
    EXPECT_EQ(frames, SCREEN_FADE_FRAMES + 1);  // the end reported on the next frame
    EXPECT_TRUE(fake.Logged("voice:41"));       // random 3 mod 2 of list 0, at the fade's end

    Cancel();
    EXPECT_TRUE(fake.Logged("se:cancel"));
    EXPECT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_OUT));
    // Cancel itself has run the first step of the fade out, so this loop brings the count to
    // SCREEN_FADE_FRAMES with the screen still current. The frame after it reports the end and
    // changes the mode.
    for (int i = 0; i < SCREEN_FADE_FRAMES - 1; i++) Frame();
    EXPECT_EQ(manager.GetMode(), MODE_OPTION);
    Frame();
    EXPECT_EQ(manager.GetMode(), MODE_TITLE);  // back where it came from
    EXPECT_TRUE(Drawn(SURF_MODE_FADE));        // the last frame is still drawn
    for (uint32_t id : {600u, 601u, 669u, 670u, 715u}) EXPECT_TRUE(fake.Logged("release:" + std::to_string(id))) << id;
}

TEST_F(OptionTest, EnabledButtonsByConfigurationAndSettings)
{
    struct Case {
        const char* name;
        uint32_t voiceLevel, flags, engineKind, background, display;
        // Holds the current choices and whatever the configuration hides. Display mode d switches
        // off button 28 + d and the background setting b button 31 + b: mode 1 and background 0
        // give 29 and 31. Mode 7 matches no button, so 28 to 30 stay enabled. Without voice, both
        // 7 and 8 go, along with 21, 24, 26 and 27.
        std::set<int32_t> off;  // besides 10, 11, 13, 16, 17, 19, 22, 23, 25
    };
    const Case cases[] = {
        {"voice page", 2, 0, 1, 0, 1, {2, 5, 7, 29, 31}},
        {"voice items only", 1, 0, 1, 1, 0, {2, 5, 7, 27, 28, 32}},
        {"no voice", 0, 0, 1, 0, 2, {2, 5, 7, 8, 21, 24, 26, 27, 30, 31}},
        {"forced window", 2, CFG_FORCE_WINDOW, 1, 0, 0, {2, 5, 7, 28, 29, 30, 31}},
        {"full screen start", 2, CFG_START_FULLSCREEN, 1, 0, 0, {2, 5, 7, 28, 29, 30, 31}},
        {"plain engine", 2, 0, 0, 0, 0, {2, 5, 7, 28, 30, 31}},
        {"display out of range", 2, 0, 1, 0, 7, {2, 5, 7, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inputs are set before Enter, because the button states are worked out on the way
        // into the screen.
        g_CfgOption.voiceLevel = c.voiceLevel;
        g_CfgSystem.flags = c.flags;
        g_CfgSystem.engineKind = c.engineKind;
        g_SystemData.settings.runInBackground = c.background;
        g_SystemData.settings.displayMode = c.display;
        Enter();
        std::set<int32_t> off = c.off;
        // These rows are parts of the sliders that take no clicks; of each slider only the knob,
        // 12, 18 or 24, can be enabled.
        for (int32_t r : {10, 11, 13, 16, 17, 19, 22, 23, 25}) off.insert(r);
        std::set<int32_t> on;
        for (int32_t r = 0; r < OPTION_MAIN_ROWS; r++)
            if (!off.count(r)) on.insert(r);
        EXPECT_EQ(EnabledRows(), on);
        manager.ChangeNow(MODE_GAME);
    }
}

TEST_F(OptionTest, ChoicesMoveTheCurrentButtonAndTheSetting)
{
    struct Case {
        int32_t button;
        // A pointer to member lets one loop check a different setting in each case.
        uint32_t ENV_SETTINGS::*field;
        uint32_t value;
        int32_t oldButton;
    };
    const Case cases[] = {
        {0, &ENV_SETTINGS::messageSpeed, 0, 2},      {4, &ENV_SETTINGS::messageSpeed, 4, 2},
        {6, &ENV_SETTINGS::skipMode, 1, 5},          {8, &ENV_SETTINGS::voiceOnAdvance, 1, 7},
        {32, &ENV_SETTINGS::runInBackground, 1, 31},
    };
    // One visit serves all the cases, which is why each of them undoes its own change at the end.
    Enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const uint32_t before = g_SystemData.settings.*c.field;
        const int32_t oldButton = c.oldButton;
        Click(c.button);
        EXPECT_TRUE(fake.Logged("se:select"));
        EXPECT_EQ(g_SystemData.settings.*c.field, c.value);
        EXPECT_FALSE(g_ButtonSet.IsEnabled(c.button));
        EXPECT_TRUE(g_ButtonSet.IsEnabled(oldButton));
        // The current choice cannot be clicked again.
        Click(c.button);
        EXPECT_FALSE(fake.Logged("se:select"));
        // Writing the setting back does not move the buttons, so they are refreshed separately.
        // The next case then starts with the original choices again.
        g_SystemData.settings.*c.field = before;
        Option_UpdateButtons();
    }
    // Nothing is saved or applied before leaving.
    EXPECT_EQ(g_SystemData.settings.messageSpeed, 2u);
}

TEST_F(OptionTest, VoiceSwitchSetsEveryCharacterSwitchAndSwitchingOffStopsThePreview)
{
    Enter();
    // Two characters are switched off beforehand to show that the voice switch overwrites
    // individual choices: after off and on again they are 1 like the others.
    g_SystemData.settings.enabled[5] = 0;
    g_SystemData.settings.enabled[18] = 0;
    Click(26);  // voice preview
    EXPECT_EQ(Sound_IsPlaying(SOUND_CH_PREVIEW_VOICE), 1);
    Click(21);
    EXPECT_EQ(g_SystemData.settings.enabled[2], 0u);
    // Index 2 is the voice group itself and the characters start at index 3.
    for (uint32_t c = 3; c < ENV_GROUP_COUNT; c++) EXPECT_EQ(g_SystemData.settings.enabled[c], 0u) << c;
    // Switching voice off releases the preview instead of pausing it.
    EXPECT_EQ(Sound_GetState(SOUND_CH_PREVIEW_VOICE), SOUND_STATE_EMPTY);
    Click(21);
    for (uint32_t c = 2; c < ENV_GROUP_COUNT; c++) EXPECT_EQ(g_SystemData.settings.enabled[c], 1u) << c;
    Click(9);  // the music switch leaves the characters alone
    EXPECT_EQ(g_SystemData.settings.enabled[0], 0u);
    EXPECT_EQ(g_SystemData.settings.enabled[3], 1u);
}

TEST_F(OptionTest, DraggingAKnobSetsTheVolumeAtOnceAndHoldsOtherClicks)
{
    Enter();
    Click(26);  // a voice preview playing while the SE volume moves
    // The pointer holds the knob at its centre, 10 pixels from its left edge, and this distance is
    // kept during the drag.
    const int32_t grabX = GrabKnob(18);
    EXPECT_TRUE(g_OptionSliders[1].IsDragging());
    EXPECT_FALSE(fake.Logged("se:select"));  // no sound for the knob
    // Left by 90 pixels from 30 % of 180: 54 - 90 clamps at 0; right to 50 %.
    fake.mouseX = grabX - 90;
    Frame();
    EXPECT_EQ(g_SystemData.settings.volume[1], 0u);
    EXPECT_EQ(g_Sound->GetGroupVolume(1), 0);
    // 54 + 36 = 90 of 180 pixels, which is 50 %. The offset counts from where the knob was
    // grabbed, not from the clamped position at 0.
    fake.mouseX = grabX + 36;
    Frame();
    EXPECT_EQ(g_SystemData.settings.volume[1], 50u);
    // The sound manager follows during the drag, without waiting for the button to be released or
    // the screen to be left.
    EXPECT_EQ(g_Sound->GetGroupVolume(1), 50);
    EXPECT_EQ(g_Numbers.back(), "602: 50");
    EXPECT_EQ(g_OptionSliders[1].GetKnobX(), 100 + 90);
    // A click on a choice while the button is held only moves the knob along.
    PointAt(1);
    // The pointer is now at x 150 over choice 1, so the knob's left edge goes to 140 and the
    // volume to 40 * 100 / 180 = 22, rounded down. The press itself must not reach the choice.
    fake.pressed = 1u << ACTION_DECIDE;
    Frame();
    EXPECT_EQ(g_SystemData.settings.messageSpeed, 2u);
    EXPECT_EQ(g_SystemData.settings.volume[1], static_cast<uint32_t>((fake.mouseX - 10 - 100) * 100 / 180));
    // Released: the drag ends and clicks work again.
    g_LeftHeld = 0;
    // The hover frame inside Click sees the button up and ends the drag; the press on its second
    // frame is then an ordinary one.
    Click(0);
    EXPECT_FALSE(g_OptionSliders[1].IsDragging());
    EXPECT_EQ(g_SystemData.settings.messageSpeed, 0u);
}

TEST_F(OptionTest, PreviewsToggleOnTheirChannels)
{
    Enter();
    for (int32_t g = 0; g < 3; g++) {
        SCOPED_TRACE(g);
        // The preview buttons are rows 14, 20 and 26, and their channels follow one another in the
        // same order as the groups.
        const int32_t row = 14 + 6 * g, ch = SOUND_CH_PREVIEW + g;
        Click(row);
        EXPECT_EQ(Sound_IsPlaying(ch), 1);
        EXPECT_EQ(g_Sound->GetGroup(ch), g);
        // Draws the page alone into an empty frame with no hovered row, so the picture found comes
        // from the playing state and not from a hover.
        fake.NewFrame();
        Option_DrawMainPage(-1);
        EXPECT_TRUE(Drawn(OPTION_SURF_PREVIEW + 2));  // the playing picture
        // The same button ends the preview, and the channel is emptied, not just paused.
        Click(row);
        EXPECT_EQ(Sound_GetState(ch), SOUND_STATE_EMPTY);
    }
    // A group switched off: the preview loads but stays silent.
    Click(15);
    Click(20);
    EXPECT_EQ(Sound_GetState(SOUND_CH_PREVIEW_SE), SOUND_STATE_PAUSED);
    EXPECT_EQ(Sound_IsPlaying(SOUND_CH_PREVIEW_SE), 0);
    // Leaving fades every preview over the screen's fade, then releases it.
    Click(15);
    Click(20);
    Cancel();
    // Still loaded at this point: the preview is fading along with the screen and is released by
    // the time the mode has changed.
    EXPECT_TRUE(g_SoundChannels[SOUND_CH_PREVIEW_SE].flags & SOUND_FLAG_FADING);
    for (int i = 0; i < SCREEN_FADE_FRAMES + 1; i++) Frame();
    EXPECT_EQ(manager.GetMode(), MODE_GAME);
    EXPECT_EQ(Sound_GetState(SOUND_CH_PREVIEW_SE), SOUND_STATE_EMPTY);
}

TEST_F(OptionTest, TheMusicPreviewsPauseOfTheScriptMusicEndsWithThePreview)
{
    // Four ways for the music preview to end; after each of them the music that the preview had
    // paused must play again.
    enum Way { BUTTON, OWN_END, LEAVING, RESET };
    const Way ways[] = {BUTTON, OWN_END, LEAVING, RESET};
    // With this set, the music preview pauses the script's playing music while it runs.
    g_CfgOption.keepSounds = 1;
    for (Way way : ways) {
        SCOPED_TRACE(way);
        // The game's music, an effect, and music the script itself paused.
        for (int32_t ch : {10, 11, 12}) Sound_Load(ch, "sound.dat", 0, 1, 100, ch == 11 ? 1 : 0);
        for (int32_t ch : {10, 11, 12}) Sound_Play(ch, 1, -1, -1);
        // This pause belongs to the script. Ending the preview may lift only the pause it made
        // itself, so channel 12 must still be paused afterwards.
        Sound_Pause(12, SOUND_PAUSE_SCRIPT);
        Enter();
        Click(14);
        // Channel 10 is music and gives way to the preview, while the effect on channel 11 plays
        // on.
        EXPECT_EQ(Sound_GetState(10), SOUND_STATE_PAUSED);
        EXPECT_EQ(Sound_GetState(11), SOUND_STATE_PLAYING);
        switch (way) {
        case BUTTON: Click(14); break;
        case OWN_END:
            // Stopping the channel directly imitates a preview that has run out; the screen
            // notices it on the next frame.
            Sound_Stop(SOUND_CH_PREVIEW_MUSIC);
            Frame();
            break;
        case LEAVING:
            Cancel();
            for (int i = 0; i < SCREEN_FADE_FRAMES + 1; i++) Frame();
            EXPECT_EQ(manager.GetMode(), MODE_GAME);
            break;
        case RESET: Click(33); break;  // the question stops every preview
        }
        EXPECT_EQ(Sound_GetState(10), SOUND_STATE_PLAYING);
        EXPECT_EQ(Sound_GetState(11), SOUND_STATE_PLAYING);
        EXPECT_EQ(Sound_GetState(12), SOUND_STATE_PAUSED);
        // Frees the game channels so that the next way loads them afresh.
        for (int32_t ch : {10, 11, 12}) Sound_Release(ch);
        manager.ChangeNow(MODE_GAME);
        while (manager.GetStackDepth() > 0) manager.Pop();
        // The reset way ends with an open question, which is popped above; clearing the flag keeps
        // the next visit from treating it as an answer.
        Dlg_SetJustClosed(0);
    }
    // Without the keep word the screen does not touch the script's channels.
    g_CfgOption.keepSounds = 0;
    Sound_Load(10, "sound.dat", 0, 1, 100, 0);
    Sound_Play(10, 1, -1, -1);
    Enter();
    // Channel 10 has to keep playing beside the preview in this setup.
    Click(14);
    EXPECT_EQ(Sound_GetState(10), SOUND_STATE_PLAYING);
}

TEST_F(OptionTest, DisplayModeSwitchesOrKeepsTheSetting)
{
    Enter();
    Click(28);
    // Button 28 asks for mode 0; the mode is the row minus 28.
    EXPECT_EQ(g_DisplayCalls, std::vector<uint32_t>{0});
    EXPECT_EQ(g_SystemData.settings.displayMode, 0u);
    EXPECT_FALSE(g_ButtonSet.IsEnabled(28));
    EXPECT_TRUE(g_ButtonSet.IsEnabled(29));
    // From here on the switch is refused, so button 30 must neither change the setting nor become
    // the current choice.
    g_DisplayResult = 1;
    Click(30);
    EXPECT_EQ(g_SystemData.settings.displayMode, 0u);
    EXPECT_TRUE(g_ButtonSet.IsEnabled(30));
    EXPECT_FALSE(g_ButtonSet.IsEnabled(28));
}

TEST_F(OptionTest, VoicePageOffersOnlyCharactersWhoseFlagIsSet)
{
    // Character c is offered if flag 600 + c is set, so this allows characters 0 and 2.
    SysFlag_Set(600, 1);
    SysFlag_Set(602, 1);
    SysFlag_Set(604, 1);  // character 4 is past the count of 4
    Enter();
    Click(27);
    EXPECT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_VOICE));
    // Entering the page speaks from the second list: 3 mod 1 = 0, entry 50.
    EXPECT_TRUE(fake.Logged("voice:50"));
    // Rows 0 and 2 are the two allowed characters and row 16 leads back to the main page.
    EXPECT_EQ(EnabledRows(), (std::set<int32_t>{0, 2, 16}));
    fake.NewFrame();
    Option_DrawVoicePage(-1);
    EXPECT_EQ(fake.CountSrc(OPTION_SURF_NO_CHARACTER), 2);  // characters 1 and 3
    EXPECT_TRUE(Drawn(OPTION_SURF_CHARACTER + 2));          // character 0 on
    // Row 1 is disabled, so the click changes nothing. Character c has its switch at index 3 + c,
    // which makes this one index 4 and the next one index 5.
    Click(1);
    EXPECT_EQ(g_SystemData.settings.enabled[4], 1u);
    Click(2);
    EXPECT_EQ(g_SystemData.settings.enabled[5], 0u);
    EXPECT_EQ(g_HelpBar.shownId, 30);
    Click(16);
    EXPECT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_MAIN));
    EXPECT_EQ(g_ButtonSet.GetCount(), OPTION_MAIN_ROWS);
    EXPECT_FALSE(g_ButtonSet.IsEnabled(2));  // the main page's states are kept
    Click(27);
    // Cancel on the voice page goes back to the main page; it does not leave the screen.
    Cancel();
    EXPECT_EQ(manager.GetPhase(), static_cast<uint32_t>(OPTION_PHASE_MAIN));
}

TEST_F(OptionTest, ResetThroughTheDialogBox)
{
    struct Case {
        const char* name;
        uint32_t voiceLevel;
        int32_t answer;  // dialog button
    };
    const Case cases[] = {{"yes", 2, 0}, {"no", 2, 1}, {"yes without voice items", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_CfgOption.voiceLevel = c.voiceLevel;
        // A character volume of its own, to show that the reset reaches the groups behind the
        // voice group, even when the voice items are hidden.
        g_SystemData.settings.volume[5] = 7;
        Enter();
        // Kept for the "no" answer, which must leave the whole block identical, and for undoing
        // the reset after the case.
        const ENV_SETTINGS before = g_SystemData.settings;
        Click(33);
        ASSERT_EQ(manager.GetMode(), MODE_DLG);
        EXPECT_STREQ(Dlg_GetLine(1), "　すべての設定を初期状態に戻します。");
        // Lets the dialog finish its opening animation before it is clicked.
        for (int i = 0; i < DLG_ANIM_FRAMES + 1; i++) Frame();
        int32_t x, y, w, h;
        // The dialog has a button set of its own, so PointAt, which reads the screen's set, cannot
        // be used here.
        g_DlgButtonSet.GetRect(c.answer, &x, &y, &w, &h);
        fake.mouseX = x + w / 2;
        fake.mouseY = y + h / 2;
        Frame();
        fake.pressed = 1u << ACTION_DECIDE;
        Frame();
        // Waits out the closing animation but stops as soon as the dialog is gone, so the frame
        // after the loop is the first one checked on the option screen.
        for (int i = 0; i < DLG_ANIM_FRAMES + 2 && manager.GetMode() == MODE_DLG; i++) Frame();
        ASSERT_EQ(manager.GetMode(), MODE_OPTION);
        Frame();
        EXPECT_EQ(g_ButtonSet.GetCount(), OPTION_MAIN_ROWS);
        const ENV_SETTINGS& s = g_SystemData.settings;
        if (c.answer == 1) {
            EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
        } else {
            EXPECT_EQ(s.messageSpeed, 4u);
            EXPECT_EQ(s.skipMode, 1u);
            EXPECT_EQ(s.voiceOnAdvance, 1u);
            EXPECT_EQ(s.runInBackground, 1u);
            EXPECT_EQ(s.displayMode, 1u);  // not reset
            for (uint32_t g = 0; g < ENV_GROUP_COUNT; g++) EXPECT_EQ(s.volume[g], 80u) << g;
            // The reset volumes reach the sound manager at once, not on leaving.
            EXPECT_EQ(g_Sound->GetGroupVolume(1), 80);
            EXPECT_FALSE(g_ButtonSet.IsEnabled(4));
            EXPECT_TRUE(g_ButtonSet.IsEnabled(2));
            EXPECT_FALSE(g_ButtonSet.IsEnabled(32));
            EXPECT_TRUE(g_ButtonSet.IsEnabled(31));
            EXPECT_EQ(g_OptionSliders[1].GetKnobX(), 100 + 180 * 80 / 100);
            // Hidden voice items stay disabled.
            const bool voice = c.voiceLevel != 0;
            // After the reset the voice choice is 1, so button 7 is no longer the current one and
            // would be enabled; without voice items it must stay off along with the switch and the
            // knob.
            for (int32_t r : {7, 21, 24}) EXPECT_EQ(g_ButtonSet.IsEnabled(r) != 0, voice) << r;
            EXPECT_FALSE(g_ButtonSet.IsEnabled(8));  // the current choice, or hidden
        }
        manager.ChangeNow(MODE_GAME);
        Option_Uninit(&manager, MODE_OPTION);
        // Undoes the reset so that the next case starts from the stored settings and not from the
        // defaults.
        std::memcpy(&g_SystemData.settings, &before, sizeof before);
        g_SystemData.settings.messageSpeed = 2;
    }
}

TEST_F(OptionTest, HelpTextsByHoveredButton)
{
    struct Case {
        int32_t from, row, id;
    };
    // Covers a choice, a knob, a preview, the reset and row 34, whose text is the same from the
    // game and from the title. The last case hovers nothing and expects text 99.
    const Case cases[] = {
        {MODE_GAME, 0, 0},   {MODE_GAME, 12, 10},  {MODE_GAME, 26, 17}, {MODE_GAME, 33, 24},
        {MODE_GAME, 34, 98}, {MODE_TITLE, 34, 98}, {MODE_GAME, -1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Enter(c.from);
        if (c.row < 0) {
            // Outside the screen, so no button is hovered.
            fake.mouseX = fake.mouseY = -100;
        } else {
            PointAt(c.row);
        }
        Frame();
        EXPECT_EQ(g_HelpBar.shownId, c.id);
        manager.ChangeNow(MODE_GAME);
    }
    // With help off, hovering row 0, which showed text 0 above, leaves no text shown.
    g_CfgOption.help = 0;
    HelpBar_SetPos(0, 0);
    Enter();
    PointAt(0);
    Frame();
    EXPECT_EQ(g_HelpBar.shownId, -1);
}

// --- leaving: system.sav only when something changed ---

class OptionSaveTest : public OptionTest {
protected:
    void SetUp() override
    {
        // Runs first because it clears the save configuration and the system data and sets the
        // storage path that the steps below depend on.
        OptionTest::SetUp();
        const uint32_t on = 1;
        std::memcpy(g_CfgSaveData.bytes, &on, sizeof on);
        // The work memory is allocated before the first save; the base class frees it in TearDown.
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        // The header has to be filled before saving, as the saved image is later checked against
        // this kind.
        Save_SetHeader(&g_SystemData.header, SAVE_KIND_SYSTEM);
        // Writes the file that the tests compare with.
        ASSERT_EQ(SystemData_Save(), 0);
        g_Msg = new CMSG();
    }
    void TearDown() override
    {
        delete g_Msg;
        g_Msg = nullptr;
        OptionTest::TearDown();
    }
    std::vector<uint8_t> File() const
    {
        FILE* f = std::fopen(folder.Host("system.sav").c_str(), "rb");
        // Room for 16 bytes more than expected, so a file that is too long shows up in the size
        // check. If the file cannot be opened, the result is empty.
        std::vector<uint8_t> bytes(SYSTEM_DATA_FILE_SIZE + 16);
        bytes.resize(f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
        if (f) std::fclose(f);
        return bytes;
    }
    void Leave()
    {
        Cancel();
        for (int i = 0; i < SCREEN_FADE_FRAMES + 1; i++) Frame();
        ASSERT_EQ(manager.GetMode(), MODE_GAME);
    }
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    // Copies the bytes instead of casting the pointer, so the offset need not be aligned.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST_F(OptionSaveTest, AVisitWithoutChangesLeavesTheFileUntouched)
{
    const auto path = std::filesystem::path(folder.Host("system.sav"));
    // Set back by an hour, so even a rewrite with identical bytes would show in the time stamp.
    const auto stamp = std::filesystem::last_write_time(path) - std::chrono::hours(1);
    std::filesystem::last_write_time(path, stamp);
    const std::vector<uint8_t> before = File();
    Enter();
    Click(1);
    Click(2);  // changed and changed back
    Leave();
    EXPECT_EQ(File(), before);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TEST_F(OptionSaveTest, ChangesReachTheFileAtTheirOffsetsAndAreApplied)
{
    struct Case {
        const char* name;
        int32_t row;    // clicked
        // The settings start at byte 44: speed at 0, skip mode at 4, the switches from 12, the
        // volumes from 88 and the background setting at 164. With 19 groups of 4 bytes this adds
        // up: 12 + 76 = 88 and 88 + 76 = 164. The effect switch is group 1, hence 44 + 12 + 4 =
        // 60.
        size_t offset;  // in system.sav
        uint32_t value;
    };
    const Case cases[] = {
        {"message speed", 0, 44, 0},
        {"skip mode", 6, 48, 1},
        {"effect switch", 15, 44 + 12 + 4, 0},
        {"background", 32, 44 + 164, 1},
        {"character switch", 21, 44 + 12 + 4 * 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes of earlier cases stay in the settings, so each visit differs from the file by
        // its own click and is compared with the state at its own start.
        Enter();
        Click(c.row);
        Leave();
        const std::vector<uint8_t> file = File();
        ASSERT_EQ(file.size(), static_cast<size_t>(SYSTEM_DATA_FILE_SIZE));
        EXPECT_EQ(U32(file, c.offset), c.value);
        // Checks the image as a loader would, so a value at the right offset is not enough if the
        // file around it is not valid.
        EXPECT_EQ(Save_CheckImage(file.data(), static_cast<uint32_t>(file.size()), SYSTEM_DATA_FILE_SIZE,
                                  sizeof(SYSTEM_DATA), SAVE_KIND_SYSTEM, 40),
                  SAVE_CHECK_OK);
    }
    // A volume moved with the knob: the file, and the sound manager.
    Enter();
    fake.mouseX = GrabKnob(18) + 90;  // 30 % + 50 %
    Frame();
    // Releases the knob and gives the screen a frame to end the drag before leaving.
    g_LeftHeld = 0;
    Frame();
    g_Sound->SetGroupVolumes(1, 1, 1);  // whatever the manager held is replaced on leaving
    Leave();
    // Group 1 in the volumes: 44 + 88 + 4 = 136.
    EXPECT_EQ(U32(File(), 44 + 88 + 4), 80u);
    EXPECT_EQ(g_Sound->GetGroupVolume(0), 50);
    EXPECT_EQ(g_Sound->GetGroupVolume(1), 80);
}

}  // namespace
