// Hostile message texts and damaged save blocks: each is parsed or restored, laid out, revealed
// to its end and queried, and must stay inside the engine's arrays (the sanitizers watch the
// reads and writes) and end in a bounded number of frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "script/msg.h"

namespace {

// Feeds the message engine broken texts and edited save blocks and checks that its counts, lengths
// and terminators stay within limits. The text test measures glyphs with this oversized measure,
// while the other tests use the engine's default. A text that Parse accepts, and each save block
// whether loaded or refused, goes through Exercise, which queries it with numbers just outside the
// valid range and then ticks and clicks until the reveal ends. The save tests start from one good
// block, taken partway through a reveal, and damage a fresh copy for each case.
class CWIDE_MEASURE : public CMSG_MEASURE {
public:
    int TextExtent(void*, const char*, int32_t bytes, int32_t* w, int32_t* h) override
    {
        *w = 30000 * bytes;  // wide enough to overflow 16-bit edges
        *h = 40000;
        return 0;
    }
};

// Everything a caller may ask of a laid-out text, then the reveal run to its end with clicks.
void Exercise(CMSG& m)
{
    // One buffer serves all segments, so GetSegmentText must write a count and a terminator even
    // for a bad number. Otherwise the checks below would read an unset n or the previous segment's
    // text.
    char text[MSG_SEGMENT_TEXT_BYTES];
    // Both ends are deliberately one step outside the valid numbers 0 to MSG_SEGMENT_MAX - 1. The
    // glyph loop inside does the same with MSG_GLYPH_MAX.
    for (int32_t i = -1; i <= MSG_SEGMENT_MAX; ++i) {
        int32_t n, x, y, w, h;
        m.GetSegmentText(i, text, &n);
        ASSERT_LT(n, MSG_SEGMENT_TEXT_BYTES);
        ASSERT_EQ(text[n], 0);
        m.GetSegmentRect(i, &x, &y, &w, &h);
        m.GetRubyRect(i, &x, &y, &w, &h);
        ASSERT_LT(strlen(m.GetRubyText(i)), static_cast<size_t>(MSG_RUBY_BYTES));
        m.GetSegmentWindow(i);
        m.GetSegmentColour(i, 0);
        m.GetShownGlyphs(i);
        for (int32_t k = -1; k <= MSG_GLYPH_MAX; ++k) {
            int32_t r[4], alpha;
            m.GetGlyphSpan(i, k, r, &alpha);
        }
    }
    m.LayoutRuby(nullptr, 12);
    m.LayoutRuby(nullptr, -1);
    m.AnimateWaitIcon(1.0f);
    int32_t sx, sy, w, h;
    m.GetWaitIconFrame(0, 96, &sx, &sy, &w, &h);
    // Starts at 1, the value Tick returns while the text is still running, so that the loop is
    // entered.
    int result = 1;
    for (int t = 0; t < 20000 && result == 1; ++t) {
        uint32_t mask;
        result = m.Tick(1.0f, 0, &mask);
        // A stopped text waits for a click, so without this the loop would use up its 20000 frames
        // and the test would fail.
        if (m.TestFlags(MSG_STOPPED)) m.Click(0, 1);
    }
    EXPECT_NE(result, 1) << "the text did not end";
}

TEST(MsgHostile, TextsStayInsideTheEngine)
{
    // Entries with an explicit length keep exactly that many bytes. The last one needs it: built
    // from the literal alone, the string would end at the NUL with 2 bytes instead of 7.
    std::vector<std::string> texts = {
        std::string("abc\x81", 4),   // a lead byte before the end
        std::string("ab\x81@L", 5),  // the trail byte is '@': no terminator
        "@",
        "@@",
        "@@@",
        "a@",
        "a@C",
        "a@Ct",
        "a@Ct9",
        "a@R3",
        "a@X999",
        "@L@L",
        std::string("\xff\xfe\xfd@L\xe0@@P", 8),
        std::string(600, 'x') + "@I@P",   // one long segment
        std::string(300, '\x82') + "@L",  // lead bytes pairing with themselves
        std::string("ab\0cd@L", 7),       // a NUL before the given length
    };
    std::string many;
    for (int i = 0; i < 40; ++i) many += "x@A31@A00@R31@B3@S@T99@X9999@Y9999@K@F@N@Ct9@Cs9@W";
    texts.push_back(many);
    std::string vars;
    for (int i = 0; i < 30; ++i) vars += "@Vs00@Vc15@Vi99";
    texts.push_back(vars + "@L");
    MSG_VARIABLES v{};
    memset(v.strings, '\x88', sizeof(v.strings));  // no terminators, lead bytes throughout
    // INT32_MIN takes 11 characters in decimal and has no positive counterpart in 32 bits, so
    // negating it to print the digits would overflow.
    v.ints[15] = INT32_MIN;
    for (const std::string& t : texts) {
        SCOPED_TRACE(t.substr(0, 40));
        // 16 is an ordinary cell size; the zero and negative sizes must not upset the layout
        // either.
        for (int32_t cell : {16, -1, 0, -7}) {
            // Declared before the engine that is given its address, so it is destroyed after it.
            CWIDE_MEASURE measure;
            CMSG m(&measure);
            m.SetTextLayout(30000, 30000, 30000, 30000);
            m.SetTextStyle(0, 0, 1, 0);
            m.SetSpeed(2, 0);
            const int r = m.Parse(nullptr, t.data(), static_cast<int32_t>(t.size()), cell, &v);
            // Either answer is allowed, since the test asks for bounds and not for a certain
            // parse. The segment checks below also run after a refusal, but Exercise needs an
            // accepted text.
            ASSERT_TRUE(r == 0 || r == 1);
            ASSERT_GE(m.GetSegmentCount(), 0);
            ASSERT_LE(m.GetSegmentCount(), MSG_SEGMENT_MAX);
            for (int32_t i = 0; i < m.GetSegmentCount(); ++i) {
                const MSG_SEGMENT* g = m.GetSegment(i);
                // One byte stays free for the terminator. A glyph takes at least one byte, so the
                // glyph count can't exceed the length; two-byte characters make it smaller.
                ASSERT_LE(g->length, MSG_SEGMENT_TEXT_BYTES - 1);
                ASSERT_EQ(g->text[g->length], 0);
                ASSERT_LE(g->glyphCount, g->length);
            }
            if (r == 0) Exercise(m);
        }
    }
}

TEST(MsgHostile, ContinuationsStopAtThirtyTwoSegments)
{
    CMSG m;
    m.SetSpeed(0, 0);
    int failed = 0;
    for (int i = 0; i < 40; ++i) {
        const char text[] = "a@K@I@P";
        // Accepted rounds add their segment to those already there. The first 32 of the 40 rounds
        // fit and the last 8 are refused, which must leave the stored segments alone.
        if (m.Parse(nullptr, text, 7, 16, nullptr) != 0) {
            ++failed;
            continue;
        }
        uint32_t mask;
        m.Tick(1.0f, 0, &mask);
        // The click releases the wait at the end of the text, and the next Tick reports the end
        // with 2. Only then does the next round parse its continuation.
        m.Click(0, 0);
        EXPECT_EQ(m.Tick(1.0f, 0, &mask), 2);
    }
    EXPECT_EQ(m.GetSegmentCount(), MSG_SEGMENT_MAX);
    EXPECT_EQ(failed, 40 - MSG_SEGMENT_MAX);
    EXPECT_EQ(m.GetShownSegmentCount(), MSG_SEGMENT_MAX);  // the current segment stays among them
}

// A saved block in the middle of a text, to be damaged.
std::vector<uint8_t> GoodBlock()
{
    CMSG m;
    m.SetSpeed(3, 0);
    m.SetRubyString(1, "るび");
    m.InitWaitIcon(16, 16, 4, 2.0f);
    const char text[] = "一二三@R01@Lあいう@S@B1@I@P";
    EXPECT_EQ(m.Parse(nullptr, text, static_cast<int32_t>(strlen(text)), 16, nullptr), 0);
    uint32_t mask;
    // Nine frames at this speed leave the reveal at glyph 3 of segment 0, the position the last
    // test expects after loading. Changing the speed, the text or the frame count moves it.
    for (int t = 0; t < 9; ++t) m.Tick(1.0f, 0, &mask);
    std::vector<uint8_t> block(MSG_SAVE_BLOCK_SIZE);
    m.SaveState(block.data());
    return block;
}

TEST(MsgHostile, SaveBlocksAreRefusedOrClamped)
{
    using EDIT = std::function<void(MSG_SAVE_BLOCK&)>;
    // Each edit damages one aspect of a good block, and refused is the value LoadState must
    // return. Bad segment counts and a bad current number are refused, while the other damage is
    // clamped and the block still loads. The good block has two segments, so a current of 2 is
    // already one past the last.
    struct {
        const char* name;
        EDIT edit;
        int refused;
    } cases[] = {
        {"untouched", [](MSG_SAVE_BLOCK&) {}, 0},
        {"segment count 33", [](MSG_SAVE_BLOCK& b) { b.segmentCount = 33; }, 1},
        {"segment count -1", [](MSG_SAVE_BLOCK& b) { b.segmentCount = -1; }, 1},
        {"item count above segments", [](MSG_SAVE_BLOCK& b) { b.itemCount = 3; }, 1},
        {"current past the last", [](MSG_SAVE_BLOCK& b) { b.current = 2; }, 1},
        {"current negative", [](MSG_SAVE_BLOCK& b) { b.current = -1; }, 1},
        {"long segment",
         [](MSG_SAVE_BLOCK& b) {
             b.segments[0].length = 5000;
             b.segments[0].glyphCount = 5000;
             // Filling the whole array removes the terminator, so cutting the length to fit isn't
             // enough: Exercise also expects a zero at text[n].
             memset(b.segments[0].text, 'x', sizeof(b.segments[0].text));
         },
         0},
        {"negative lengths",
         [](MSG_SAVE_BLOCK& b) {
             b.segments[1].length = -9;
             b.segments[1].glyphCount = -9;
         },
         0},
        {"indices out of range",
         [](MSG_SAVE_BLOCK& b) {
             for (MSG_SEGMENT& g : b.segments) {
                 g.ruby = 77;
                 g.window = -5;
                 g.textColour = 10;
                 g.shadowColour = -1;
                 // The flags make each segment claim the ruby and window whose numbers were just
                 // spoiled.
                 g.flags |= SEG_RUBY | SEG_WINDOW;
             }
         },
         0},
        {"reveal position",
         [](MSG_SAVE_BLOCK& b) {
             b.glyph = 999;
             b.bytePos = -40;
             // The largest 32-bit value: adding it to any glyph position above 0 would overflow.
             b.glyphsPerStep = 0x7fffffff;
         },
         0},
        {"no glyphs per step", [](MSG_SAVE_BLOCK& b) { b.glyphsPerStep = -3; }, 0},
        {"unterminated strings",
         [](MSG_SAVE_BLOCK& b) {
             // Exercise calls strlen on the ruby texts, which would run off the array if loading
             // left them without a terminator.
             memset(b.rubyStrings, '\x81', sizeof(b.rubyStrings));
             memset(b.pauseChars, '\x81', sizeof(b.pauseChars));
             for (int32_t& k : b.pauseMultipliers) k = 1;
         },
         0},
        {"wait icon",
         [](MSG_SAVE_BLOCK& b) {
             b.waitIconFrameCount = -4;
             b.waitIconFrame = 1000;
             b.waitIconHeight = 0;
             // Exercise advances the icon by 1.0 and asks for its frame, so these values reach the
             // animation unless loading repairs them.
             b.waitIconFrameTime = -1.0f;
         },
         0},
        {"forced speed", [](MSG_SAVE_BLOCK& b) { b.forcedSpeed = 99; }, 0},
        {"fades",
         [](MSG_SAVE_BLOCK& b) {
             // 32000 is only 767 below the 16-bit limit, so a fade that adds a larger step before
             // clamping would wrap to a negative value.
             for (MSG_SEGMENT& g : b.segments)
                 for (int16_t& f : g.glyphFade) f = 32000;
         },
         0},
    };
    const std::vector<uint8_t> good = GoodBlock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSG_SAVE_BLOCK b;
        memcpy(&b, good.data(), sizeof(b));
        c.edit(b);
        CMSG m;
        // A marker set before loading, to show that a refused block doesn't overwrite the ruby
        // strings.
        m.SetRubyString(0, "前");
        EXPECT_EQ(m.LoadState(&b), c.refused);
        if (c.refused) {
            EXPECT_FALSE(m.IsTextValid());
            EXPECT_EQ(m.GetSegmentCount(), 0);
            EXPECT_STREQ(m.State().rubyStrings[0], "前");  // the rest stays as it was
        } else {
            const MSG_SAVE_BLOCK& s = m.State();
            EXPECT_EQ(s.segmentCount, 2);
            for (int32_t i = 0; i < s.segmentCount; ++i) {
                EXPECT_LE(s.segments[i].length, MSG_SEGMENT_TEXT_BYTES - 1);
                EXPECT_LE(s.segments[i].glyphCount, s.segments[i].length);
                EXPECT_GE(s.segments[i].glyphCount, 0);
            }
            EXPECT_GE(s.glyphsPerStep, 1);
            // Equality is allowed: it means that the current segment is fully revealed.
            EXPECT_LE(s.glyph, s.segments[s.current].glyphCount);
        }
        // This also runs after a refusal, where the engine holds no text: the queries must still
        // answer and Tick must not keep returning 1.
        Exercise(m);
    }
    // The untouched block resumes where it stood and round-trips byte for byte.
    CMSG m;
    ASSERT_EQ(m.LoadState(good.data()), 0);
    std::vector<uint8_t> again(MSG_SAVE_BLOCK_SIZE);
    m.SaveState(again.data());
    // A fresh engine with none of the setup calls must give back the same bytes, so speed, ruby
    // strings and wait icon have to come from the block itself.
    EXPECT_EQ(again, good);
    EXPECT_EQ(m.State().current, 0);
    EXPECT_EQ(m.State().glyph, 3);
}

}  // namespace
