// The reveal over frames at each speed: pause characters, "@T", click stops, page ends, clicks,
// skip, auto and frozen modes, the glyph fade-in, the events in order and the wait icon.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/msg.h"

namespace {

void Load(CMSG& m, const char* text, int32_t speed)
{
    m.SetSpeed(speed, 0);
    ASSERT_EQ(m.Parse(nullptr, text, static_cast<int32_t>(strlen(text)), 16, nullptr), 0);
}

// Ticks of one frame until the flags are all set (or the text ends); the number of ticks, or -1.
int TicksUntil(CMSG& m, uint32_t flags, int limit = 1000)
{
    for (int t = 1; t <= limit; ++t) {
        uint32_t mask = 0;
        const int r = m.Tick(1.0f, 0, &mask);
        if (m.TestFlags(flags) == flags || r != 1) return t;
    }
    return -1;
}

TEST(MsgReveal, SpeedOneShowsAGlyphAFrameAndStopsAfterTheLast)
{
    CMSG m;
    Load(m, "abcdefghij@I@P", 1);
    EXPECT_EQ(m.GetShownGlyphs(0), 1);
    for (int t = 1; t <= 10; ++t) {
        uint32_t mask = 1;
        ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
        EXPECT_EQ(mask, 0u);
        EXPECT_EQ(m.GetShownGlyphs(0), std::min(t + 1, 10)) << t;
        EXPECT_EQ(m.TestFlags(MSG_STOPPED), 0u) << t;
    }
    uint32_t mask;
    ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    EXPECT_EQ(m.TestFlags(MSG_SHOWN | MSG_STOPPED), static_cast<uint32_t>(MSG_SHOWN | MSG_STOPPED));
    EXPECT_TRUE(m.TestFlags(MSG_TICKED));
    EXPECT_TRUE(m.IsWaitIconShown());
    // It waits at the stop until a click.
    for (int t = 0; t < 5; ++t) ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    EXPECT_EQ(m.Click(0, 0), 0);
    EXPECT_EQ(m.Tick(1.0f, 0, &mask), 0);
    EXPECT_FALSE(m.IsTextValid());
    EXPECT_EQ(m.GetSegmentCount(), 0);
}

TEST(MsgReveal, PauseCharactersAndWaitMultiplier)
{
    struct {
        const char* text;
        int32_t speed;
        int stopTick;   // the tick on which the segment ends at its stop
        int pauseFrom;  // first tick of a pause-character wait, 0 none
    } cases[] = {
        // F = 2: two frames a glyph; after "。" (the third glyph) 30 frames.
        {"あい。@I@P", 2, 5 + 30, 5},
        // "、" waits 7 x 2.
        {"あ、い@I@P", 2, 3 + 14 + 2, 3},
        // "@T05" at F = 4: 20 frames a glyph, the pause table ignored.
        {"あ。い@T05@I@P", 3, 61, 0},
        // F = 0: no wait at all, not even after "。".
        {"あ。い@I@P", 1, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CMSG m;
        Load(m, c.text, c.speed);
        int stop = -1, pause = 0;
        for (int t = 1; t <= 200 && stop < 0; ++t) {
            uint32_t mask;
            ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
            if (!pause && m.TestFlags(MSG_PUNCT_PAUSE) && c.speed != 1) {
                pause = t;
                // While it waits, the glyph after the pause character is not shown yet.
                EXPECT_EQ(m.GetShownGlyphs(0), m.State().glyph);
            }
            if (m.TestFlags(MSG_STOPPED)) stop = t;
        }
        EXPECT_EQ(stop, c.stopTick);
        EXPECT_EQ(pause, c.pauseFrom);
    }
}

TEST(MsgReveal, InstantSpeedShowsToTheStopInOneTick)
{
    CMSG m;
    Load(m, "あ@Wい@I@Lう@I@P", 0);
    EXPECT_TRUE(m.TestFlags(MSG_INSTANT));
    uint32_t mask;
    ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    EXPECT_EQ(m.GetShownSegmentCount(), 2);
    EXPECT_TRUE(m.TestFlags(MSG_SHOWN | MSG_STOPPED));
    m.Click(0, 0);
    ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);  // leaves the stop: segment 2 starts
    ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);  // and shows at once
    EXPECT_EQ(m.GetShownSegmentCount(), 3);
    EXPECT_TRUE(m.TestFlags(MSG_STOPPED));

    // No click stop: the text ends within the first tick.
    CMSG n;
    Load(n, "あ@Wい@A04@P", 0);
    EXPECT_EQ(n.Tick(1.0f, 0, &mask), 0);
    EXPECT_EQ(mask, 0x10u);
}

TEST(MsgReveal, ClickCompletesThenAdvances)
{
    CMSG m;
    Load(m, "あいうえお@I@Lか@I@P", 4);
    uint32_t mask;
    m.Tick(1.0f, 0, &mask);
    m.SetFlags(MSG_AUTO, 1);
    EXPECT_EQ(m.Click(0, 0), 0);
    EXPECT_EQ(m.TestFlags(MSG_AUTO | MSG_ADVANCE), 0u);  // a click ends auto mode
    EXPECT_EQ(m.GetShownGlyphs(0), 5);
    EXPECT_EQ(m.State().segments[0].glyphFade[4], 0);
    ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    EXPECT_EQ(m.GetShownSegmentCount(), 1);  // still at the stop
    m.Click(0, 0);
    ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    EXPECT_EQ(m.GetShownSegmentCount(), 2);
    EXPECT_EQ(m.GetShownGlyphs(1), 1);
    EXPECT_FALSE(m.TestFlags(MSG_SHOWN));
}

TEST(MsgReveal, NoSkipTextHoldsItsStop)
{
    CMSG m;
    Load(m, "あ@F@I@P", 1);
    ASSERT_GT(TicksUntil(m, MSG_STOPPED), 0);
    m.Click(0, 0);
    m.SetFlags(MSG_SKIP, 1);
    m.SetSkipAllowed(1);
    for (int t = 0; t < 10; ++t) {
        uint32_t mask;
        ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    }
    m.SetFlags(MSG_SKIP, 0);
    m.SetFlags(MSG_AUTO, 1);
    for (int t = 0; t < 10; ++t) {
        uint32_t mask;
        ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1);
    }
    EXPECT_TRUE(m.TestFlags(MSG_STOPPED));
    EXPECT_TRUE(m.IsTextValid());
}

TEST(MsgReveal, ItemsAnswerOnlyAChoice)
{
    CMSG m;
    Load(m, "はい@S@Lいいえ@S@I@P", 0);
    uint32_t mask;
    m.Tick(1.0f, 0, &mask);
    ASSERT_TRUE(m.TestFlags(MSG_SHOWN));
    EXPECT_EQ(m.Click(0, 0), 0);  // a plain click
    EXPECT_EQ(m.Click(1, 1), 0);  // a held key
    EXPECT_FALSE(m.TestFlags(MSG_ADVANCE));
    EXPECT_EQ(m.Click(0, 1), 1);
    EXPECT_EQ(m.Tick(1.0f, 0, &mask), 0);
}

TEST(MsgReveal, AutoWaitsForTheFadeAndTheVoice)
{
    CMSG m;
    m.SetTextStyle(0, 0, 1, 0);
    Load(m, "あい@I@Lう@I@P", 1);
    m.SetFlags(MSG_AUTO, 1);
    int shown = TicksUntil(m, MSG_SHOWN);
    ASSERT_GT(shown, 0);
    // The last glyph came in on tick 2; its 32nd fade step, on tick 33, makes it opaque.
    int ticks = shown;
    uint32_t mask = 0;
    while (m.GetShownSegmentCount() == 1 && ticks < 200) {
        m.Tick(1.0f, 0, &mask);
        ++ticks;
    }
    EXPECT_EQ(ticks, 2 + 31);
    EXPECT_EQ(m.GetShownSegmentCount(), 2);
    // With the voice playing it stays at the next stop.
    for (int t = 0; t < 100; ++t) ASSERT_EQ(m.Tick(1.0f, 1, &mask), 1);
    EXPECT_TRUE(m.TestFlags(MSG_STOPPED));
    EXPECT_EQ(m.Tick(1.0f, 0, &mask), 0);
}

TEST(MsgReveal, FadeStepsAndAlphaOffsets)
{
    CMSG m;
    m.SetTextStyle(0, 0, 1, 0);
    Load(m, "あい@I@P", 1);
    uint32_t mask;
    m.Tick(1.0f, 0, &mask);  // only glyph 0 is out: it steps by 800
    int32_t rect[4], alpha;
    ASSERT_EQ(m.GetGlyphSpan(0, 0, rect, &alpha), 0);
    EXPECT_EQ(alpha, (-25500 + 800) / 100);
    m.Tick(0.5f, 0, &mask);
    EXPECT_EQ(m.State().segments[0].glyphFade[0], -25500 + 800 + 400);
    m.Tick(100.0f, 0, &mask);  // a long frame: at most 25500, clamped at 0
    EXPECT_EQ(m.State().segments[0].glyphFade[1], 0);
}

TEST(MsgReveal, EventsFireInOrderAsSegmentsAreLeft)
{
    CMSG m;
    Load(m, "a@A01@Wb@A02@Wc@A03@A31@I@Ld@P", 1);
    std::vector<uint32_t> fired;
    for (int t = 0; t < 50; ++t) {
        uint32_t mask = 0;
        const int r = m.Tick(1.0f, 0, &mask);
        if (mask) fired.push_back(mask);
        if (m.TestFlags(MSG_STOPPED) && m.GetShownSegmentCount() == 3) m.Click(0, 0);
        if (r == 0) break;
    }
    const std::vector<uint32_t> want = {0x2, 0x4, 0x80000008u};
    EXPECT_EQ(fired, want);
}

// However the reveal passes a segment (step by step, at instant speed, by a click or by skip),
// its events fire exactly once, in the order of the segments.
TEST(MsgReveal, EveryPassedSegmentFiresItsEventsOnce)
{
    enum HOW { STEPS, INSTANT, CLICK, SKIP };
    const struct {
        const char* name;
        HOW how;
    } cases[] = {{"steps", STEPS}, {"instant", INSTANT}, {"click", CLICK}, {"skip", SKIP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMSG m;
        Load(m, "a@A01@Wb@A02@Wc@A03@I@Ld@A04@I@P", c.how == INSTANT ? 0 : 2);
        if (c.how == SKIP) m.SetFlags(MSG_SKIP, 1);
        uint32_t all = 0;
        int counts[32] = {};
        for (int t = 0; t < 200; ++t) {
            if (c.how == CLICK && t % 3 == 0) m.Click(0, 0);
            if (c.how != CLICK && m.TestFlags(MSG_STOPPED)) m.Click(0, 0);
            uint32_t mask = 0;
            const int r = m.Tick(1.0f, 0, &mask);
            for (int e = 0; e < 32; ++e) counts[e] += (mask >> e) & 1;
            all |= mask;
            if (r != 1) break;
        }
        EXPECT_EQ(all, 0x1Eu);
        for (int e = 1; e <= 4; ++e) EXPECT_EQ(counts[e], 1) << "event " << e;
    }
}

// A click while a page-end timer runs reveals up to the next click stop, and that stop then
// waits for a click of its own.
TEST(MsgReveal, ClickDuringThePageTimerStopsAtTheNextStop)
{
    CMSG m;
    Load(m, "あ@Pい@I@P", 1);
    m.SetPageEndDelay(5);
    ASSERT_GT(TicksUntil(m, MSG_PAGE_TIMER), 0);
    m.Click(0, 0);
    EXPECT_EQ(m.GetShownSegmentCount(), 2);
    EXPECT_TRUE(m.TestFlags(MSG_STOPPED));
    EXPECT_FALSE(m.TestFlags(MSG_PAGE_TIMER));
    for (int t = 0; t < 20; ++t) {
        uint32_t mask;
        ASSERT_EQ(m.Tick(1.0f, 0, &mask), 1) << "left the stop without a click at tick " << t;
    }
    m.Click(0, 0);
    uint32_t mask;
    EXPECT_EQ(m.Tick(1.0f, 0, &mask), 0);
}

TEST(MsgReveal, PageEndDelayAndKeep)
{
    CMSG m;
    Load(m, "あ@P", 1);
    m.SetPageEndDelay(5);
    int t = TicksUntil(m, MSG_PAGE_TIMER);
    EXPECT_EQ(t, 2);
    int end = 0;
    for (int k = 1; k <= 10; ++k) {
        uint32_t mask;
        if (m.Tick(1.0f, 0, &mask) == 0) {
            end = k;
            break;
        }
    }
    EXPECT_EQ(end, 5);

    // A "@K" text ends with 2 and stays valid for the next one.
    CMSG k;
    Load(k, "あ@K@I@P", 0);
    uint32_t mask;
    k.Tick(1.0f, 0, &mask);
    k.Click(0, 0);
    EXPECT_EQ(k.Tick(1.0f, 0, &mask), 2);
    EXPECT_TRUE(k.IsTextValid());
    ASSERT_EQ(k.Parse(nullptr, "い@I@P", 8, 16, nullptr), 0);
    EXPECT_EQ(k.GetSegmentCount(), 2);
    EXPECT_EQ(k.GetShownSegmentCount(), 2);
}

TEST(MsgReveal, SkipFollowsTheReadRule)
{
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        CMSG m;
        m.SetAlreadyRead(read);
        m.SetSpeed(4, 1);  // skip read text only
        EXPECT_EQ(m.GetSkipAllowed(), read);
        ASSERT_EQ(m.Parse(nullptr, "あいう@I@P", 10, 16, nullptr), 0);
        m.SetFlags(MSG_SKIP, 1);
        uint32_t mask;
        const int r = m.Tick(1.0f, 0, &mask);
        EXPECT_EQ(r, read ? 0 : 1);
    }
}

TEST(MsgReveal, FrozenIgnoresThePlayerAndEndsStopsByTheTimer)
{
    CMSG m;
    Load(m, "あ@I@P", 1);
    m.SetPageEndDelay(3);
    m.SetFlags(MSG_FROZEN, 1);
    EXPECT_EQ(m.Click(0, 0), 0);
    EXPECT_FALSE(m.TestFlags(MSG_SHOWN));
    int end = 0;
    for (int t = 1; t <= 20 && !end; ++t) {
        uint32_t mask;
        if (m.Tick(1.0f, 0, &mask) == 0) end = t;
    }
    EXPECT_EQ(end, 2 + 3);
}

TEST(MsgReveal, ForcedSpeedKeepsTheDelay)
{
    CMSG m;
    m.SetPageEndDelay(9);
    m.SetForcedSpeed(4);  // row 3
    m.SetSpeed(0, 0);
    EXPECT_FALSE(m.TestFlags(MSG_INSTANT));
    EXPECT_EQ(m.State().framesPerGlyph, 4);
    EXPECT_EQ(m.State().pageEndDelay, 9.0f);
    m.SetForcedSpeed(0);
    m.SetSpeed(0, 0);
    EXPECT_TRUE(m.TestFlags(MSG_INSTANT));
    EXPECT_EQ(m.State().pageEndDelay, 60.0f);
}

TEST(MsgWaitIcon, FramesPlacementAndVisibility)
{
    CMSG m;
    m.InitWaitIcon(24, 32, 6, 3.0f);
    m.SetWaitIconPlacement(1, 4, -2);
    int32_t x, y;
    m.GetWaitIconPos(100, 50, &x, &y);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 48);
    m.SetWaitIconPlacement(0, 7, 8);
    m.GetWaitIconPos(100, 50, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    // Frames lie in columns of picture height / frame height.
    for (int t = 0; t < 12; ++t) m.AnimateWaitIcon(1.0f);
    EXPECT_EQ(m.State().waitIconFrame, 4);
    int32_t sx, sy, w, h;
    m.GetWaitIconFrame(0, 96, &sx, &sy, &w, &h);
    EXPECT_EQ(sx, 24);
    EXPECT_EQ(sy, 32);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 32);
    for (int t = 0; t < 6; ++t) m.AnimateWaitIcon(1.0f);
    EXPECT_EQ(m.State().waitIconFrame, 0);  // wrapped after six frames
    m.AnimateWaitIcon(100.0f);              // a long frame moves one frame, timer held
    EXPECT_EQ(m.State().waitIconFrame, 1);
    EXPECT_EQ(m.State().waitIconTimer, 3.0f);

    Load(m, "あ@I@P", 0);
    EXPECT_FALSE(m.IsWaitIconShown());
    uint32_t mask;
    m.Tick(1.0f, 0, &mask);
    EXPECT_TRUE(m.IsWaitIconShown());
    m.SetWaitIconPlacement(-1, 0, 0);
    EXPECT_FALSE(m.IsWaitIconShown());
}

}  // namespace
