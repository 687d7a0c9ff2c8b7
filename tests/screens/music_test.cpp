// The music room over frames with a fake channel 0: the first unlocked track loaded silent, the
// music switch forced on and restored, the player's buttons and the automatic move, all of
// them skipping locked tracks; the list form's toggle; the bounds of hostile blocks.
#include <gtest/gtest.h>

#include <string>

#include "core/util/thread.h"
#include "platform/input.h"
#include "savedata/systemdata.h"
#include "screens/helpbar.h"
#include "screens/music.h"
#include "sound/channel.h"
#include "tests/screens/gallery_fixture.h"

namespace {

// Track t counts as unlocked when system flag 992 + t is set. Track 2 is flag 994, which is bit 2
// of word 31 (994 / 32 = 31, 994 % 32 = 2).
const int32_t kFlag = 992;

// The services write this state and the tests read it back. ops keeps the calls in order; buffer
// is separate from state, so a test can let a track run out by clearing buffer while state still
// says playing.
struct FakeChannel {
    int32_t state = SOUND_STATE_EMPTY;
    int32_t entry = -1;
    int32_t buffer = 0;
    std::vector<std::string> ops;
};
// The service lambdas capture nothing and reach the fixture's channel through this pointer, so it
// has to be set before any of them runs.
FakeChannel* C = nullptr;
// Neither SetUp nor Open resets this, so a test that sets it has to clear it again.
int g_Held = 0;  // the left mouse button

void InstallChannel(FakeChannel* c)
{
    C = c;
    MUSIC_SERVICES& m = g_MusicServices;
    m.load = [](int32_t e) {
        C->entry = e;
        C->state = SOUND_STATE_STOPPED;
        C->ops.push_back("load:" + std::to_string(e));
    };
    // The loop argument shows up only in the logged word, "loop" or "play"; state and buffer end
    // up the same either way.
    m.play = [](int32_t loop) {
        C->state = SOUND_STATE_PLAYING;
        C->buffer = 1;
        C->ops.push_back(loop ? "loop" : "play");
    };
    // An empty channel stays empty, but the call is logged all the same, so a needless stop still
    // shows in ops. buffer keeps its value.
    m.stop = [] {
        if (C->state != SOUND_STATE_EMPTY) C->state = SOUND_STATE_STOPPED;
        C->ops.push_back("stop");
    };
    // Pause acts only on a playing channel and resume only on a paused one; a call in another
    // state changes nothing but the log.
    m.pause = [] {
        if (C->state == SOUND_STATE_PLAYING) C->state = SOUND_STATE_PAUSED;
        C->ops.push_back("pause");
    };
    m.resume = [] {
        if (C->state == SOUND_STATE_PAUSED) C->state = SOUND_STATE_PLAYING;
        C->ops.push_back("resume");
    };
    m.state = [] { return C->state; };
    m.bufferPlaying = [] { return C->buffer; };
    // 83.5 seconds, which the help text must show as 01:23 with the half second dropped.
    m.durationMs = [] { return 83500.0f; };
    m.applyVolumes = [] {};
    m.leftHeld = [] { return g_Held; };
}

MUSIC_CONFIG Block(uint32_t listForm)
{
    MUSIC_CONFIG c = {};
    c.listForm = listForm;
    Gallery_LayRows(c.buttons, MUSIC_ROW_COUNT);
    c.trackCount = 4;
    // Entry numbers differ from track indices, so mixing them up fails a test: track 1 must load
    // entry 11. All 32 are filled, which lets a test raise trackCount without adding entries.
    for (int i = 0; i < 32; i++) c.tracks[i] = 10 + i;
    c.help = 1;
    c.artBase = 0xFFFFFFFFu;
    c.titleBase = 0xFFFFFFFFu;
    return c;
}

class MusicTest : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        InstallChannel(&channel);
        Register(MODE_MUSIC, Music_Init, Music_Main, Music_Uninit);
    }
    void TearDown() override
    {
        // The services write through C into a member of this fixture, so they are reset before it
        // is destroyed.
        Music_ResetServices();
        GalleryTest::TearDown();
    }
    // Loads the block, unlocks the given track indices and runs the room up to its main phase. It
    // can be called again within one test. A failed assertion in here leaves only this helper, not
    // the calling test.
    void Open(const MUSIC_CONFIG& c, std::initializer_list<int32_t> tracks)
    {
        ASSERT_EQ(Gallery_Parse(Music_LoadConfig, c), 0);
        rows = g_CfgMusic.buttons;
        std::vector<int32_t> flags;
        for (int32_t t : tracks) flags.push_back(kFlag + t);
        Gallery_SetFlags({});
        for (int32_t f : flags) g_SystemData.systemFlags[f / 32] |= 1u << (f % 32);
        // Off and 40 differ from what the room sets while open, so both the forced switch and the
        // restoring on exit can be seen.
        g_SystemData.settings.enabled[0] = 0;
        g_SystemData.settings.volume[0] = 40;
        fake.jobResults = {JOB_OK};
        fake.polls = 0;
        Enter(MODE_TITLE, MODE_MUSIC);
        RunTo(PHASE_MAIN);
        // Drops the calls made while opening, so expectations on ops start with the first decided
        // row.
        channel.ops.clear();
    }
    // The pointer stays on the row afterwards; a test that needs it elsewhere has to move it.
    void Decide(int32_t row)
    {
        Hover(row);
        Press(ACTION_DECIDE);
        Frame();
    }
    FakeChannel channel;
};

TEST_F(MusicTest, OpensOnTheFirstUnlockedTrackAndRestoresTheSettings)
{
    Open(Block(0), {1, 2});
    EXPECT_EQ(g_Music.current, 1);
    EXPECT_EQ(channel.entry, 11);
    EXPECT_EQ(channel.state, SOUND_STATE_STOPPED);    // loaded, silent
    EXPECT_EQ(g_SystemData.settings.enabled[0], 1u);  // forced on
    // Track rows 0 and 3 are missing because their flags are not set.
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{1, 2, 32, 33, 34, 35, 36, 39}));
    EXPECT_EQ(fake.CountSrc(687), 2);  // tracks 0 and 3 locked

    // The help text names the playing track and its length.
    Decide(34);
    Hover(-1);
    Frame();
    // The number shown is the index plus one, in two digits: track 1 reads 02.
    const std::string want = "トラック 02 (01:23) を再生中";
    bool shown = false;
    for (const std::string& l : fake.log)
        shown = shown || (l.size() >= want.size() && l.compare(l.size() - want.size(), want.size(), want) == 0);
    // Only the end of a log line is compared, so whatever precedes the text does not matter; the
    // length check comes first because a shorter line would make the subtraction wrap.
    EXPECT_TRUE(shown);
    EXPECT_EQ(g_HelpBar.shownId, 8 + 1);

    Press(ACTION_CANCEL);
    Frame();
    EXPECT_TRUE(fake.Logged("se:cancel"));
    EXPECT_TRUE(fake.Logged("musicfade:15"));
    EXPECT_EQ(RunToMode(MODE_TITLE), 15);
    EXPECT_TRUE(fake.Logged("music:release"));
    EXPECT_EQ(g_SystemData.settings.enabled[0], 0u);
    EXPECT_EQ(g_SystemData.settings.volume[0], 40u);
}

TEST_F(MusicTest, NoLockedTrackIsEverPlayed)
{
    // Tracks 0, 2 and 5 of 6 unlocked.
    MUSIC_CONFIG c = Block(0);
    c.trackCount = 6;
    // Row 34 toggles play and pause, 35 is next, 32 previous and 33 stop. ops is the whole log
    // since opening, so an extra call fails too. For 34, 34, 35 the log is play, pause, then stop
    // and load:12 for track 2, then play and pause, so the new track waits paused.
    const struct {
        const char* what;
        std::vector<int32_t> rows;  // decided in turn after opening
        int32_t current;
        std::vector<std::string> ops;
    } cases[] = {
        {"next skips a locked track", {35}, 2, {"stop", "load:12"}},
        {"next twice", {35, 35}, 5, {"stop", "load:12", "stop", "load:15"}},
        {"next on the last unlocked does nothing", {35, 35, 35}, 5, {"stop", "load:12", "stop", "load:15"}},
        {"previous on the first does nothing", {32}, 0, {}},
        {"previous skips back", {35, 35, 32}, 2, {"stop", "load:12", "stop", "load:15", "stop", "load:12"}},
        {"playing moves on playing", {34, 35}, 2, {"play", "stop", "load:12", "play"}},
        {"paused: the new track waits paused", {34, 34, 35}, 2, {"play", "pause", "stop", "load:12", "play", "pause"}},
        {"stop rewinds", {34, 33, 34}, 0, {"play", "stop", "load:10", "play"}},
        {"a locked track row does nothing", {1}, 0, {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // Assigned in place, since C keeps pointing at this member.
        channel = FakeChannel();
        Open(c, {0, 2, 5});
        ASSERT_EQ(g_Music.current, 0);
        for (int32_t r : t.rows) Decide(r);
        EXPECT_EQ(g_Music.current, t.current);
        EXPECT_EQ(channel.ops, t.ops);
    }
}

TEST_F(MusicTest, AFinishedTrackMovesToTheNextUnlockedOne)
{
    MUSIC_CONFIG c = Block(0);
    c.trackCount = 5;
    Open(c, {1, 3});
    Decide(34);
    channel.ops.clear();
    // state still says playing here; the cleared buffer alone marks the end of the track.
    channel.buffer = 0;  // track 1 ends
    Frame();
    EXPECT_EQ(g_Music.current, 3);
    EXPECT_EQ(channel.ops, (std::vector<std::string>{"stop", "load:13", "play"}));
    channel.ops.clear();
    channel.buffer = 0;  // the last unlocked ends: the first stands loaded and silent
    Frame();
    EXPECT_EQ(g_Music.current, 1);
    EXPECT_EQ(channel.ops, (std::vector<std::string>{"stop", "load:11"}));
    // buffer is still 0, but the load left the channel stopped, so this must not count as another
    // finished track.
    channel.ops.clear();
    Frame();
    EXPECT_TRUE(channel.ops.empty());
}

TEST_F(MusicTest, ListFormTogglesATrack)
{
    Open(Block(1), {0, 2});
    // Of the player rows only 36 remains enabled in this form.
    EXPECT_EQ(Enabled(), (std::vector<int32_t>{0, 2, 36}));
    const struct {
        int32_t row;
        int32_t current;
        const char* last;
        int32_t state;
    } steps[] = {
        {0, 0, "loop", SOUND_STATE_PLAYING},  // the loaded track starts looped
        {0, 0, "stop", SOUND_STATE_STOPPED},
        {2, 2, "loop", SOUND_STATE_PLAYING},  // another track: loaded and looped
    };
    for (const auto& s : steps) {
        Decide(s.row);
        EXPECT_EQ(g_Music.current, s.current);
        ASSERT_FALSE(channel.ops.empty());
        // Only the last call is compared; the state check below confirms its effect.
        EXPECT_EQ(channel.ops.back(), s.last);
        EXPECT_EQ(channel.state, s.state);
    }
}

TEST_F(MusicTest, TheSliderSetsTheVolumeWhileDraggedAndLetsGoOutsideTheScreen)
{
    MUSIC_CONFIG c = Block(0);
    c.buttons[MUSIC_ROW_SLIDER] = {100, 500, 300, 20};
    c.buttons[MUSIC_ROW_KNOB] = {100, 500, 20, 20};
    Open(c, {0});
    // The knob is 20 wide on a track of 300, which leaves 280 to travel: 100 + 280 * 40 / 100 =
    // 212.
    EXPECT_EQ(rows[MUSIC_ROW_KNOB].x, 100 + 280 * 40 / 100);  // the saved volume
    Decide(34);
    Decide(MUSIC_ROW_KNOB);
    g_Held = 1;
    // The pointer is at 431 while the track ends at 400, so the volume has to stop at 100.
    fake.mouseX = 100 + 280 + 1 + 50;  // past the track's end
    Frame();
    EXPECT_EQ(g_SystemData.settings.volume[0], 100u);
    // While the button is held nothing else reacts.
    Press(ACTION_CANCEL);
    Frame();
    EXPECT_EQ(manager.GetPhase(), PHASE_MAIN);
    // Released outside the screen: the drag ends, the knob stays where it was let go.
    g_Held = 0;
    fake.mouseX = fake.mouseY = -500;
    Frame();
    Frame();
    // 380 is the right end of the travel, 100 + 280; the pointer at -500 must not pull the knob
    // back.
    EXPECT_EQ(rows[MUSIC_ROW_KNOB].x, 380);
    Press(ACTION_CANCEL);
    Frame();
    EXPECT_EQ(manager.GetPhase(), PHASE_OUT);
    EXPECT_EQ(RunToMode(MODE_TITLE), 15);
    // The dragged volume of 100 lasts only while the room is open.
    EXPECT_EQ(g_SystemData.settings.volume[0], 40u);
}

TEST_F(MusicTest, HostileBlocksAreBoundedAtLoad)
{
    MUSIC_CONFIG c = Block(0);
    c.trackCount = 99;
    c.artCount = 200;
    c.voiceCount = 0x80000000u;
    // Counts out of range do not make the load fail; they are clamped. 99 tracks become 32, -7
    // becomes 0, and 0x80000000, negative if read as signed, becomes 8.
    ASSERT_EQ(Gallery_Parse(Music_LoadConfig, c), 0);
    EXPECT_EQ(g_CfgMusic.trackCount, 32);
    EXPECT_EQ(g_CfgMusic.artCount, 8u);
    EXPECT_EQ(g_CfgMusic.voiceCount, 8u);
    c.trackCount = -7;
    ASSERT_EQ(Gallery_Parse(Music_LoadConfig, c), 0);
    EXPECT_EQ(g_CfgMusic.trackCount, 0);

    // No unlocked track at all: nothing is loaded, and play does nothing.
    Open(Block(0), {});
    // -1 stands for no current track; play, next and stop must then leave the channel alone.
    EXPECT_EQ(g_Music.current, -1);
    Decide(34);
    Decide(35);
    Decide(33);
    EXPECT_TRUE(channel.ops.empty());
}

}  // namespace
