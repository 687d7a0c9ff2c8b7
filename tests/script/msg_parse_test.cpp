// Message texts to segments: the "@" attributes, terminators, errors, variable expansion,
// continuation and the glyph and ruby layout over a measure of fixed widths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/msg.h"

namespace {

// One-byte glyphs 7 x 14, two-byte glyphs 15 x 18, a whole string as the sum of its characters.
class CFIXED_MEASURE : public CMSG_MEASURE {
public:
    // The length given decides where the walk ends, not a NUL. "漢字a" comes to 15 + 15 + 7 = 37
    // wide and 18 high, because one two-byte character is enough to raise the height of the whole
    // string.
    int TextExtent(void* dc, const char* text, int32_t bytes, int32_t* w, int32_t* h) override
    {
        dcs.push_back(dc);
        int32_t x = 0, y = 0;
        for (int32_t i = 0; i < bytes;) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // These are the lead byte ranges of Shift-JIS. Bytes 0xA1 to 0xDF lie between them and
            // count as one-byte glyphs, which is right for half-width katakana.
            const bool dbcs = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
            x += dbcs ? 15 : 7;
            y = std::max(y, dbcs ? 18 : 14);
            // Stepping over the trail byte keeps it from being measured as a character of its own.
            // A lead byte at the very end moves i past bytes, which ends the loop without another
            // read.
            i += dbcs ? 2 : 1;
        }
        *w = x;
        *h = y;
        return 0;
    }
    // One entry for each TextExtent call, in call order, so a test can see both how often the
    // layout measured and which device context it passed on.
    std::vector<void*> dcs;
};

// The null device context goes with a cell size of 0 or more, where widths come from the cell: 16
// for a two-byte glyph and 8 for a one-byte glyph at the default. The Japanese literals must
// compile to two bytes a character, since the lengths, cuts and widths expected below count on it.
int ParseText(CMSG& m, const char* text, int32_t cell = 16, const MSG_VARIABLES* vars = nullptr)
{
    return m.Parse(nullptr, text, static_cast<int32_t>(strlen(text)), cell, vars);
}

std::string SegText(const CMSG& m, int32_t i)
{
    char buf[MSG_SEGMENT_TEXT_BYTES];
    // A string length is never -1, so a call that leaves n unwritten fails the check below.
    int32_t n = -1;
    m.GetSegmentText(i, buf, &n);
    EXPECT_EQ(n, static_cast<int32_t>(strlen(buf)));
    return buf;
}

struct SEG_EXPECT {
    const char* text;
    int32_t line;
    uint32_t flags;
    // Colour slots. Without "@C" a plain segment has 0 and 1 and an item has 2 and 3; "@Ct"
    // replaces the first of the pair and "@Cs" the second.
    int32_t textColour, shadowColour;
    // Each is -1 when the segment lacks the attribute, since 0 is a number that the attribute can
    // give.
    int32_t wait, ruby, window;
    // Bit n stands for "@A" with number n: "@A03@A05" gives 0x08 + 0x20 = 0x28.
    uint32_t events;
};

struct PARSE_CASE {
    const char* name;
    const char* text;
    std::vector<SEG_EXPECT> segments;
    uint32_t textFlags;  // of MSG_HAS_STOP, MSG_HAS_ITEMS, MSG_NO_SKIP
    int32_t items;
};

TEST(MsgParse, AttributesGiveSegments)
{
    const std::vector<PARSE_CASE> cases = {
        {"two lines",
         "今日は@Ct2@I@L晴れです。@I@P",
         {{"今日は", 0, SEG_STOP, 2, 1, -1, -1, -1, 0}, {"晴れです。", 1, SEG_STOP | SEG_TIMED, 0, 1, -1, -1, -1, 0}},
         MSG_HAS_STOP,
         0},
        {"one segment", "あいう@I@P", {{"あいう", 0, SEG_STOP | SEG_TIMED, 0, 1, -1, -1, -1, 0}}, MSG_HAS_STOP, 0},
        {"at before a small letter is text", "a@b@L", {{"a@b", 0, 0, 0, 1, -1, -1, -1, 0}}, 0, 0},
        {"events", "A@A03@A05@L", {{"A", 0, SEG_EVENT, 0, 1, -1, -1, -1, 0x28}}, 0, 0},
        {"same line", "ab@Wcd@L", {{"ab", 0, 0, 0, 1, -1, -1, -1, 0}, {"cd", 0, 0, 0, 1, -1, -1, -1, 0}}, 0, 0},
        {"items take slots 2 and 3",
         "はい@S@Lいいえ@S@Cs7@L",
         {{"はい", 0, SEG_ITEM, 2, 3, -1, -1, -1, 0}, {"いいえ", 1, SEG_ITEM, 2, 7, -1, -1, -1, 0}},
         MSG_HAS_ITEMS,
         2},
        {"the rest",
         "x@K@N@F@B2@R31@T05@L",
         {{"x", 0, SEG_KEEP | SEG_NOWAIT | SEG_NOSKIP | SEG_WINDOW | SEG_RUBY, 0, 1, 5, 31, 2, 0}},
         MSG_NO_SKIP,
         0},
        {"collapsed at", "a@@Lb@L", {{"a", 0, 0, 0, 1, -1, -1, -1, 0}, {"b", 1, 0, 0, 1, -1, -1, -1, 0}}, 0, 0},
        // A trail byte 0x40 ('@') and a trail byte 'L' are part of their characters.
        {"trail bytes",
         "\x81\x40@L\x83L@L",
         {{"\x81\x40", 0, 0, 0, 1, -1, -1, -1, 0}, {"\x83L", 1, 0, 0, 1, -1, -1, -1, 0}},
         0,
         0},
        {"text after the last terminator is dropped", "a@Lbcd", {{"a", 0, 0, 0, 1, -1, -1, -1, 0}}, 0, 0},
        {"empty text", "", {}, 0, 0},
        {"attributes cut from the end", "ab@Ic@L", {{"ab@", 0, SEG_STOP, 0, 1, -1, -1, -1, 0}}, MSG_HAS_STOP, 0},
    };
    for (const PARSE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CMSG m;
        ASSERT_EQ(ParseText(m, c.text), 0);
        EXPECT_TRUE(m.IsTextValid());
        // A wrong count has to end the test here, because the loop below dereferences GetSegment
        // for each expected segment.
        ASSERT_EQ(m.GetSegmentCount(), static_cast<int32_t>(c.segments.size()));
        // The result is masked to these three flags, so others, such as the MSG_INSTANT a new CMSG
        // starts with, do not disturb the comparison.
        EXPECT_EQ(m.TestFlags(MSG_HAS_STOP | MSG_HAS_ITEMS | MSG_NO_SKIP), c.textFlags);
        EXPECT_EQ(m.GetItemCount(), c.items);
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const SEG_EXPECT& e = c.segments[i];
            const MSG_SEGMENT* g = m.GetSegment(static_cast<int32_t>(i));
            EXPECT_EQ(SegText(m, static_cast<int32_t>(i)), e.text) << i;
            // The length leaves out the attribute bytes, and these are taken off the end wherever
            // the attribute stood. "ab@Ic" has five bytes before its terminator; less the two of
            // "@I" that leaves three, "ab@".
            EXPECT_EQ(g->length, static_cast<int32_t>(strlen(e.text))) << i;
            EXPECT_EQ(g->line, e.line) << i;
            EXPECT_EQ(g->flags, e.flags) << i;
            EXPECT_EQ(m.GetSegmentColour(static_cast<int32_t>(i), 0), e.textColour) << i;
            EXPECT_EQ(m.GetSegmentColour(static_cast<int32_t>(i), 1), e.shadowColour) << i;
            EXPECT_EQ(g->waitMultiplier, e.wait) << i;
            EXPECT_EQ(g->ruby, e.ruby) << i;
            EXPECT_EQ(g->window, e.window) << i;
            EXPECT_EQ(g->eventMask, e.events) << i;
        }
    }
}

TEST(MsgParse, SyntaxErrorsKeepEarlierSegmentsAndLeaveTheTextInvalid)
{
    struct {
        const char* text;
        // Segments already closed by a terminator when the error is met. The one being read is not
        // counted: "ok@Lab@Cx1@L" leaves only "ok".
        int32_t segmentsBefore;
    } cases[] = {
        {"@I@P", 0},                        // a segment of length 0
        {"ok@Lab@Cx1@L", 1},                // a colour that is neither t nor s
        {"abc@Ct@L", 0},                    // no digit
        {"abc@A3@L", 0},                    // one digit where two stand
        {"abc@A32@L", 0},                   // no event 32
        {"abc@B4@L", 0},                    // no window 4
        {"abc@R32@L", 0},                   // no ruby 32
        {"abc@X12a4@L", 0},  {"abc@T", 0},  // the text ends inside the attribute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CMSG m;
        EXPECT_EQ(ParseText(m, c.text), 1);
        EXPECT_FALSE(m.IsTextValid());
        EXPECT_EQ(m.GetSegmentCount(), c.segmentsBefore);
        EXPECT_EQ(m.GetItemCount(), 0);
    }
}

TEST(MsgParse, ThirtyTwoSegmentsAtMost)
{
    std::string text;
    for (int i = 0; i < 32; ++i) text += "a@W";
    CMSG m;
    ASSERT_EQ(ParseText(m, text.c_str()), 0);
    EXPECT_EQ(m.GetSegmentCount(), 32);
    text += "b@L";
    // The first text has no "@K", so this parse starts over instead of appending. It takes the
    // same 32 segments again and fails on the 33rd.
    EXPECT_EQ(ParseText(m, text.c_str()), 1);
    EXPECT_EQ(m.GetSegmentCount(), 32);
    EXPECT_FALSE(m.IsTextValid());
}

TEST(MsgParse, LongSegmentIsCutAtACharacter)
{
    // 1 + 70 two-byte characters: 141 bytes, cut to 127 on a character boundary (1 + 63 x 2).
    std::string text = "a";
    for (int i = 0; i < 70; ++i) text += "あ";
    text += "@L";
    CMSG m;
    // An overlong segment is shortened and Parse still returns 0, unlike a segment too many, which
    // is an error.
    ASSERT_EQ(ParseText(m, text.c_str()), 0);
    EXPECT_EQ(m.GetSegment(0)->length, 127);
    EXPECT_EQ(m.GetSegment(0)->glyphCount, 64);
    EXPECT_EQ(SegText(m, 0), text.substr(0, 127));
}

TEST(MsgParse, ContinuationAppendsAndNumbersLinesOn)
{
    CMSG m;
    ASSERT_EQ(ParseText(m, "一@L二@K@P"), 0);
    // Puts the message in the state of a finished reveal without running any ticks, so that the
    // check below can show that appending clears both flags.
    m.SetFlags(MSG_SHOWN | MSG_STOPPED, 1);
    ASSERT_EQ(ParseText(m, "三@W四@I@P"), 0);
    ASSERT_EQ(m.GetSegmentCount(), 4);
    EXPECT_EQ(m.GetSegment(1)->flags, static_cast<uint32_t>(SEG_KEEP));  // lost SEG_TIMED
    EXPECT_EQ(m.GetSegment(2)->line, 2);
    EXPECT_EQ(m.GetSegment(3)->line, 2);
    EXPECT_EQ(SegText(m, 2), "三");
    // The position moves to segment 1, the last of the kept text, so the reveal goes on from there
    // and not from the start.
    EXPECT_EQ(m.State().current, 1);
    EXPECT_EQ(m.TestFlags(MSG_SHOWN | MSG_STOPPED), 0u);
    // Without "@K" a new text starts over.
    ASSERT_EQ(ParseText(m, "五@I@P"), 0);
    EXPECT_EQ(m.GetSegmentCount(), 1);
    EXPECT_EQ(m.GetSegment(0)->line, 0);
    EXPECT_EQ(m.State().current, 0);
}

TEST(MsgParse, CollapseAtStepsOverCharacters)
{
    char text[] = "@@a\x81@@@@@";  // 0x81 0x40 is one character
    const int32_t n = CMSG::CollapseAt(text, static_cast<int32_t>(strlen(text)));
    // The nine bytes shrink in place to six: the first pair becomes one "@", 0x81 0x40 is copied
    // whole, and the four left become two. The result is read by the returned length.
    EXPECT_EQ(std::string(text, n), "@a\x81@@@");
    char lone[] = "a\x81";  // a lead byte before the end ends the text
    EXPECT_EQ(CMSG::CollapseAt(lone, 2), 1);
}

MSG_VARIABLES MakeVars()
{
    // Zeroing makes each variable not set below an empty string or 0.
    MSG_VARIABLES v{};
    strcpy(v.strings[0], "太郎");
    strcpy(v.strings[15], "@L");
    v.ints[1] = 1500;
    v.ints[2] = 1234567;
    v.ints[3] = 999;
    // Six digits put a group border right behind the sign, so counting the sign as a digit would
    // give "-,123,456".
    v.ints[4] = -123456;
    v.ints[5] = 0;
    return v;
}

TEST(MsgExpand, Variables)
{
    const MSG_VARIABLES vars = MakeVars();
    struct {
        const char* src;
        const char* out;
    } cases[] = {
        {"価格@Vc01円", "価格1,500円"},
        {"@Vc02", "1,234,567"},
        {"@Vc03", "999"},
        {"@Vc04", "-123,456"},  // digits are grouped, not the sign
        {"@Vi02/@Vi05", "1234567/0"},
        {"@Vs00さん", "太郎さん"},
        {"@Vs0x", "太郎"},  // reading stops at the first non-digit
        {"@Vs15", "@L"},    // not expanded again
        {"@Vs16!", "!"},    // no such variable: nothing
        {"@Vx01@V", "@Vx01@V"},
        {"\x81@Vs00", "\x81@Vs00"},  // 0x81 0x40 is one character, no attribute
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        char out[256];
        // Goes in as the buffer size with room for the NUL and comes back as the length of the
        // text without it.
        int32_t n = sizeof(out);
        Msg_ExpandVariables(&vars, out, &n, c.src);
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(n, static_cast<int32_t>(strlen(c.out)));
    }
}

TEST(MsgExpand, TooLongResultIsCutInsideItsBuffer)
{
    MSG_VARIABLES vars{};
    for (int i = 0; i < 31; ++i) strcat(vars.strings[1], "あ");  // 62 bytes
    struct {
        const char* src;
        int32_t cap;
        const char* out;
    } cases[] = {
        {"ab@Vs01", 8, "abああ"},  // 7 bytes fit: a half character is not written
        {"@Vi02@Vi02", 2, "0"},
        {"あい", 4, "あ"},
        {"x", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        // Eight guard bytes follow the part the function is told about; a changed one shows a
        // write past the end.
        std::vector<char> out(c.cap + 8, 'Z');
        int32_t n = c.cap;
        EXPECT_EQ(Msg_ExpandVariables(&vars, out.data(), &n, c.src), 1) << "a cut result is reported";
        EXPECT_STREQ(out.data(), c.out);
        EXPECT_EQ(n, static_cast<int32_t>(strlen(c.out)));
        for (int32_t k = c.cap; k < c.cap + 8; ++k) EXPECT_EQ(out[k], 'Z') << "written past the buffer at " << k;
    }
    // Parsing gives the expansion room for every variable: three long names do not cut the
    // terminator away, and the segment holds as much as a segment can (127 bytes, whole
    // characters).
    CMSG m;
    ASSERT_EQ(ParseText(m, "@Vs01@Vs01@Vs01@L", 16, &vars), 0);
    // The names alone take 3 x 62 = 186 bytes. If the expansion lost the "@L" behind them, the
    // text would have no terminator and so no segment.
    ASSERT_EQ(m.GetSegmentCount(), 1);
    // Whole two-byte characters reach 126 bytes, 63 of them; a 64th would pass the limit of 127.
    EXPECT_GE(m.GetSegment(0)->length, 126);
    EXPECT_TRUE(m.IsTextValid());
    ASSERT_EQ(ParseText(m, "@Vs01@L", 16, &vars), 0);
    EXPECT_EQ(m.GetSegment(0)->length, 62);
}

TEST(MsgParse, VariablesInsertedBeforeParsing)
{
    const MSG_VARIABLES vars = MakeVars();
    CMSG m;
    ASSERT_EQ(ParseText(m, "@Vs00@@Vs15x@L", 16, &vars), 0);  // "@@Vs15" collapses first, then expands
    // Parsing sees "太郎@Lx@L", so an "@L" that comes out of a variable ends a segment like one
    // written in the text.
    ASSERT_EQ(m.GetSegmentCount(), 2);
    EXPECT_EQ(SegText(m, 0), "太郎");
    EXPECT_EQ(SegText(m, 1), "x");
}

TEST(MsgLayout, LinesAndPositionsWithAtlasCells)
{
    CMSG m;
    // The arguments are left, top, the gap after each glyph and the extra gap between lines.
    m.SetTextLayout(100, 50, 2, 6);
    ASSERT_EQ(ParseText(m, "あa@Wいい@Lう@X0300@Y0010@Lえ@P", 16), 0);
    ASSERT_EQ(m.GetSegmentCount(), 4);
    struct {
        int32_t x, y, w, h, glyphs;
        // Right edges counted from the segment's left and including the gap: 16 + 2 = 18, then 18
        // + 8 + 2 = 28.
        std::vector<int16_t> right;
    } want[] = {
        {100, 50, 16 + 2 + 8 + 2, 20, 2, {18, 28}},
        {128, 50, 36, 20, 2, {18, 36}},           // after "@W": first's x + width
        {300, 10, 18, 20, 1, {18}},               // fixed x and y
        {100, 50 + 6 + 20, 18 + 4, 20, 1, {22}},  // a fixed y moves no pen; the last grows by 4
    };
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        int32_t x, y, w, h;
        m.GetSegmentRect(i, &x, &y, &w, &h);
        EXPECT_EQ(x, want[i].x);
        EXPECT_EQ(y, want[i].y);
        EXPECT_EQ(w, want[i].w);
        EXPECT_EQ(h, want[i].h);
        const MSG_SEGMENT* g = m.GetSegment(i);
        ASSERT_EQ(g->glyphCount, want[i].glyphs);
        for (int32_t k = 0; k < g->glyphCount; ++k) EXPECT_EQ(g->glyphRight[k], want[i].right[k]) << k;
    }
    // Glyph spans: x from the previous glyph's right edge.
    int32_t r[4], alpha = 1;
    // The span is x, y, width and height, not two corners: glyph 1 runs from 18 to 36 within its
    // segment, so its width is 18.
    ASSERT_EQ(m.GetGlyphSpan(1, 1, r, &alpha), 0);
    EXPECT_EQ(r[0], 128 + 18);
    EXPECT_EQ(r[2], 18);
    EXPECT_EQ(r[1], 50);
    EXPECT_EQ(r[3], 20);
    EXPECT_EQ(alpha, 0);
    // An index equal to the count is out of range and returns 1, for glyphs here and for segments
    // in the next line.
    EXPECT_EQ(m.GetGlyphSpan(1, 2, r, &alpha), 1);
    EXPECT_EQ(m.GetGlyphSpan(4, 0, r, &alpha), 1);
}

TEST(MsgLayout, LineBreakLowersByLineSpacingAndHeight)
{
    CMSG m;
    m.SetTextLayout(10, 20, 0, 5);
    // Cell 12 gives a height of 12 + 4 = 16, so each "@L" lowers the pen by 5 + 16 = 21, from 20
    // to 41 and 62.
    ASSERT_EQ(ParseText(m, "ab@Lc@Ld@P", 12), 0);
    int32_t y[3];
    for (int32_t i = 0; i < 3; ++i) m.GetSegmentRect(i, nullptr, &y[i], nullptr, nullptr);
    EXPECT_EQ(y[0], 20);
    EXPECT_EQ(y[1], 20 + 5 + 16);
    EXPECT_EQ(y[2], 20 + 2 * (5 + 16));
    int32_t x;
    m.GetSegmentRect(2, &x, nullptr, nullptr, nullptr);
    EXPECT_EQ(x, 10);
}

TEST(MsgLayout, GdiMeasureAndRuby)
{
    CFIXED_MEASURE measure;
    CMSG m(&measure);
    int dc = 0;
    m.SetRubyLayout(1, -2, 3);
    m.SetRubyString(0, "かんじ");
    m.SetRubyString(1, "ながいながいルビ");  // 16 bytes: cut to 7 characters
    // The cell size of -1 selects the measure object in place of fixed cells. 19 is the byte count
    // of the text.
    ASSERT_EQ(m.Parse(&dc, "漢字a@R00@W字@R01@P", 19, -1, nullptr), 0);
    ASSERT_EQ(m.GetSegmentCount(), 2);
    EXPECT_EQ(m.GetSegment(0)->rect[2], 15 + 15 + 7);
    EXPECT_EQ(m.GetSegment(0)->rect[3], 18 + 4);
    // One call for each glyph, three in the first segment and one in the second.
    EXPECT_EQ(measure.dcs.size(), 4u);
    EXPECT_EQ(measure.dcs[0], &dc);
    EXPECT_STREQ(m.GetRubyText(1), "ながいながいル");
    // Runs after Parse because ruby is placed from the segment rectangles that Parse lays out.
    m.LayoutRuby(&dc, -1);
    int32_t x, y, w, h;
    m.GetRubyRect(0, &x, &y, &w, &h);
    EXPECT_EQ(w, 3 * 15 + 2 * 3);  // wider than the segment (37): not centred
    EXPECT_EQ(h, 18);
    EXPECT_EQ(x, 0 + 1);
    EXPECT_EQ(y, 0 - 18 - 2);
    // Atlas ruby over a wider segment is centred.
    CMSG a;
    a.SetRubyString(2, "る");
    ASSERT_EQ(ParseText(a, "長い言葉@R02@P", 20), 0);
    a.LayoutRuby(nullptr, 10);
    // The index is that of the segment, not of the ruby string: segment 0 shows string 2 here. Its
    // width of 84 is four cells of 20 plus the 4 added to the last segment.
    a.GetRubyRect(0, &x, &y, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(x, (84 - 10) / 2);
    EXPECT_EQ(y, -10);
}

TEST(MsgLayout, FadeStyleStartsGlyphsHidden)
{
    for (int fade = 0; fade < 2; ++fade) {
        CMSG m;
        // Set before Parse, which gives the glyphs their starting fade. The fade counts in
        // hundredths of an alpha step, so -25500 is 255 steps below full.
        m.SetTextStyle(1, 0, fade, 1);
        EXPECT_EQ(m.GetTextStyle(), 0x101u | (fade ? 0x10u : 0u));
        ASSERT_EQ(ParseText(m, "あい@I@P"), 0);
        for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(m.GetSegment(0)->glyphFade[k], fade ? -25500 : 0);
    }
}

TEST(MsgSettings, DefaultsAndStores)
{
    CMSG m;
    const MSG_SAVE_BLOCK& s = m.State();
    EXPECT_EQ(s.flags, static_cast<uint32_t>(MSG_INSTANT));
    EXPECT_EQ(s.textStyle, 0x100u);
    EXPECT_EQ(m.GetRubySpacing(), -1);
    EXPECT_EQ(s.waitIconMode, 1);
    int32_t f, sz, w, rs, rw;
    m.GetFontParams(&f, &sz, &w, &rs, &rw);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(sz, 16);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(rs, 16);
    EXPECT_EQ(rw, 400);
    EXPECT_EQ(s.pauseMultipliers[0], 7);
    EXPECT_STREQ(s.pauseChars[0], "、");
    EXPECT_STREQ(s.pauseChars[3], "！");
    EXPECT_EQ(s.pauseMultipliers[3], 15);
    EXPECT_EQ(s.pauseMultipliers[4], -1);
    int32_t r, g, b;
    m.GetColour(2, &r, &g, &b);
    // Packing the channels checks all three at once: red 238, green and blue 0.
    EXPECT_EQ(r * 65536 + g * 256 + b, 238 * 65536);
    m.GetColour(8, &r, &g, &b);
    EXPECT_EQ(r + g + b, 765);
    m.SetColour(9, 1, 2, 3);
    m.SetColour(10, 4, 5, 6);  // no slot 10
    // Reads slot 9 after the store to slot 10, so it also shows that the rejected store left its
    // neighbour alone.
    m.GetColour(9, &r, &g, &b);
    EXPECT_EQ(r * 65536 + g * 256 + b, 0x010203);
    EXPECT_EQ(s.colours[9].a, 255);
    EXPECT_EQ(m.SetEvent(31, MSG_EVENT_SOUND, 1, 12, 40), 0);
    EXPECT_EQ(m.SetEvent(32, MSG_EVENT_SOUND, 1, 12, 40), 1);
    EXPECT_EQ(m.GetEvent(31)->c, 40u);
    EXPECT_EQ(m.GetEvent(-1), nullptr);
    m.SetWindowDef(3, 7, 8, 0, 0, 640, 200);
    ASSERT_EQ(ParseText(m, "a@B3@Lb@L"), 0);
    ASSERT_NE(m.GetSegmentWindow(0), nullptr);
    EXPECT_EQ(m.GetSegmentWindow(0)->width, 640);
    // Null for a segment without "@B", and in the next line for a segment that does not exist, so
    // callers must test the pointer.
    EXPECT_EQ(m.GetSegmentWindow(1), nullptr);
    EXPECT_EQ(m.GetSegmentWindow(2), nullptr);
    m.SetTextStyle(3, 1, 0, 0);
    EXPECT_EQ(m.GetTextStyle(), 0x1004u);
    // Only the effect bit 0x4 survives the unknown mode; the second argument is still applied, and
    // its 0 clears 0x1000.
    m.SetTextStyle(9, 0, 0, 0);  // another mode keeps the effect
    EXPECT_EQ(m.GetTextStyle(), 0x4u);
    m.ClearText();
    EXPECT_FALSE(m.IsTextValid());
    EXPECT_EQ(m.GetSegmentCount(), 0);
}

}  // namespace
