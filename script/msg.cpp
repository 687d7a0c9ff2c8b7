// Message-text engine: defaults, settings, variable expansion, the "@" attribute parser, glyph
// and ruby layout, and the save block.
#include "script/msg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/util/debug.h"
#include "platform/util/path.h"

// Turns a script's marked-up message into laid-out segments. CMSG::Parse collapses doubled "@"
// signs in a copy, expands variables, gathers attributes in the pending record until a terminator
// hands them with their text to FinishSegment, then has LayoutGlyphs place the result. Ruby is
// placed separately by LayoutRuby, which reads the rectangles LayoutGlyphs left. Text, settings
// and playback position share one flat block, s, which SaveState and LoadState copy as raw bytes,
// so a loaded block passes through SanitizeState before use. The setters store values without
// laying anything out again.
CMSG* g_Msg = nullptr;

namespace {

// Bytes of the character at p before end: 2 after a lead byte, 0 at the end of the text or for a
// lead byte whose trail is missing.
int32_t CharBytes(const char* p, const char* end)
{
    const size_t n = Str_CharBytes(p, end);
    // A length of 1 on a lead byte means the trail is missing; it becomes 0 so that the callers'
    // loops stop there. Testing n first keeps *p from being read at the end of the text.
    return n == 1 && Str_IsLeadByte(static_cast<unsigned char>(*p)) ? 0 : static_cast<int32_t>(n);
}

// Exactly `count` decimal digits at p; p is zero-terminated, so the first non-digit ends the
// read before the terminator is passed.
bool ReadDigits(const char* p, int32_t count, int32_t* value)
{
    // Works on a local, so *value keeps its old content when a non-digit turns up. With count 2,
    // "07" gives 7 and "7x" fails.
    int32_t v = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

// Rectangles and glyph edges are stored in 16 bits; an oversized value sticks at the limit instead
// of wrapping, so 40000 becomes 32767 and not a negative number.
int16_t Sat16(int64_t v) { return static_cast<int16_t>(std::min<int64_t>(32767, std::max<int64_t>(-32768, v))); }

int32_t Sat32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, v))); }

// The longest prefix of text[0, bytes) that ends on a character boundary and is at most limit
// bytes long.
int32_t CutAtChar(const char* text, int32_t bytes, int32_t limit)
{
    // Two 2-byte characters with limit 3 give 2, since the second would end at 4. A limit of 0 or
    // less gives 0, and a broken character ends the prefix before it.
    int32_t i = 0;
    while (i < bytes) {
        int32_t n = CharBytes(text + i, text + bytes);
        if (n == 0 || i + n > limit) break;
        i += n;
    }
    return i;
}

// Appends n bytes to dst at *pos when they fit before the terminator's place.
bool Put(char* dst, int32_t cap, int32_t* pos, const char* p, int32_t n)
{
    // All or nothing: a refused piece leaves dst and *pos alone. The terminator is left to the
    // caller, which is why one byte stays reserved.
    if (*pos + n > cap - 1) return false;
    memcpy(dst + *pos, p, n);
    *pos += n;
    return true;
}

}  // namespace

const MSG_SPEED g_MsgSpeeds[MSG_SPEED_COUNT] = {
    {-1, 1, 60}, {0, 1, 0}, {2, 1, 0}, {4, 1, 0}, {8, 1, 0},
};

// On entry *len is the size of dst, on return the bytes written without the terminator. Returns 1
// when something did not fit; dst is then still terminated and holds what came before the cut.
// Expanded values are not scanned again, so a variable code inside a string variable stays as
// text.
int Msg_ExpandVariables(const MSG_VARIABLES* vars, char* dst, int32_t* len, const char* src)
{
    const int32_t cap = *len;
    *len = 0;
    // With no room at all, only a non-empty source counts as cut.
    if (!dst || cap <= 0) return src && src[0] ? 1 : 0;
    dst[0] = 0;
    if (!src) return 0;
    const char* end = src + strlen(src);
    int32_t pos = 0;
    bool cut = false;
    const char* p = src;
    while (p < end && !cut) {
        // The tests run left to right and stop at the terminator, so a code broken off at the end
        // of the text is not read past it and is copied as ordinary characters.
        if (p[0] == '@' && p[1] == 'V' && (p[2] == 's' || p[2] == 'i' || p[2] == 'c') && p[3] != 0 && p[4] != 0) {
            // Two characters as a decimal number; the first non-digit ends it.
            int32_t index = 0;
            // "@Vs07" gives 7 and "@Vs1x" gives 1; both use up five bytes of the source.
            for (int k = 3; k < 5 && p[k] >= '0' && p[k] <= '9'; ++k) index = index * 10 + (p[k] - '0');
            char number[24];
            const char* insert = "";
            int32_t insertBytes = 0;
            // A number out of range expands to nothing and is logged, but does not fail the text.
            if (index >= MSG_STRING_VAR_COUNT) {
                Debug_Printf("[error] msg: 変数番号 %d は範囲外です。\n", index);
            } else if (p[2] == 's') {
                if (vars) {
                    insert = vars->strings[index];
                    insertBytes = static_cast<int32_t>(strnlen(insert, MSG_STRING_VAR_BYTES));
                    // The limit equals the length here, so the call serves just to drop a lead
                    // byte left without its trail at the end of the stored string.
                    insertBytes = CutAtChar(insert, insertBytes, insertBytes);
                }
            } else {
                // Without a variable table, numbers expand to 0 and strings to nothing.
                const int32_t v = vars ? vars->ints[index] : 0;
                char plain[16];
                const int32_t digits = snprintf(plain, sizeof(plain), "%d", v);
                if (p[2] == 'i') {
                    memcpy(number, plain, digits + 1);
                    insertBytes = digits;
                } else {
                    // A comma after every third digit from the right, never at the front
                    // (nor between a minus sign and the first digit).
                    int32_t o = 0;
                    const int32_t sign = plain[0] == '-' ? 1 : 0;
                    for (int32_t k = 0; k < digits; ++k) {
                        // digits counts the minus sign too. For -1234567 it is 8, and commas go in
                        // before k = 2 (6 characters left) and k = 5 (3 left), giving -1,234,567.
                        // For -123456 the position k = 1 has 6 left, but k > sign rules it out.
                        // The longest result, -2,147,483,648, takes 14 bytes.
                        if (k > sign && (digits - k) % 3 == 0) number[o++] = ',';
                        number[o++] = plain[k];
                    }
                    number[o] = 0;
                    insertBytes = o;
                }
                insert = number;
            }
            // Unlike a plain character, a variable may go in partly: as many whole characters as
            // fit are kept. The following Put therefore cannot fail, and the cut shows in fit
            // being smaller than insertBytes.
            const int32_t fit = CutAtChar(insert, insertBytes, cap - 1 - pos);
            Put(dst, cap, &pos, insert, fit);
            if (fit < insertBytes) cut = true;
            p += 5;
            continue;
        }
        const int32_t n = CharBytes(p, end);
        // A lead byte without its trail ends the text here and is not reported as an error.
        if (n == 0) break;
        if (!Put(dst, cap, &pos, p, n)) cut = true;
        p += n;
    }
    if (cut) Debug_Printf("[error] msg: 変数を展開したテキストが長すぎます。(%d)\n", cap - 1);
    dst[pos] = 0;
    *len = pos;
    return cut ? 1 : 0;
}

// A null measure selects the GDI one. The object is usable at once, with default fonts, colours
// and pause characters but no valid text.
CMSG::CMSG(CMSG_MEASURE* m) : skipAllowed(1), alreadyRead(0), passedEvents(0), measure(m)
{
    if (!measure) measure = Msg_GetGdiMeasure();
    // The block is saved byte for byte, so it starts fully zeroed; the lines below set just the
    // defaults that are not zero.
    memset(&s, 0, sizeof(s));
    memset(&pending, 0, sizeof(pending));
    s.flags = MSG_INSTANT;
    s.textStyle = 0x100;
    s.rubySpacing = -1;
    s.waitIconMode = 1;
    s.fontSize = 16;
    s.fontWeight = 400;
    s.rubySize = 16;
    s.rubyWeight = 400;
    s.glyphsPerStep = 1;
    s.voice[0] = s.voice[1] = s.voice[2] = -1;
    static const char* const kPause[4] = {"、", "。", "？", "！"};
    static const int32_t kPauseMul[4] = {7, 15, 15, 15};
    for (int32_t i = 0; i < MSG_PAUSE_CHAR_COUNT; ++i) s.pauseMultipliers[i] = -1;
    for (int32_t i = 0; i < 4; ++i) {
        // At most three bytes are copied; the fourth byte of the slot is still zero from the
        // memset and ends the string.
        strncpy(s.pauseChars[i], kPause[i], 3);
        s.pauseMultipliers[i] = kPauseMul[i];
    }
    // FinishSegment picks slots 0 and 1 for the text and shadow of ordinary segments, and 2 and 3
    // for items, when the script names no colour.
    static const uint8_t kColours[MSG_COLOUR_SLOT_COUNT][3] = {
        {255, 255, 255}, {0, 0, 0},       {238, 0, 0},     {0, 0, 0},       {255, 255, 255},
        {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}};
    for (int32_t i = 0; i < MSG_COLOUR_SLOT_COUNT; ++i)
        s.colours[i] = MSG_COLOUR{kColours[i][0], kColours[i][1], kColours[i][2], 255};
}

// Works in place: the write position never passes the read position, so unread bytes stay intact.
// Pairs are taken from the left, so "@@@" becomes "@@". Returns the new length; a broken character
// ends the result.
int32_t CMSG::CollapseAt(char* text, int32_t length)
{
    if (!text || length <= 0) return 0;
    const char* end = text + length;
    int32_t in = 0, out = 0;
    while (in < length) {
        const int32_t n = CharBytes(text + in, end);
        if (n == 0) break;
        text[out++] = text[in];
        if (n == 2) text[out++] = text[in + 1];
        in += (n == 1 && text[in] == '@' && in + 1 < length && text[in + 1] == '@') ? 2 : n;
    }
    // When nothing was shortened there may be no byte left for a terminator, so the caller has to
    // supply one, as Parse does.
    if (out < length) text[out] = 0;
    return out;
}

// Drops the text by its count and flag alone; the old segments' bytes and itemCount remain.
// GetItemCount answers 0 because the valid flag is down.
void CMSG::ClearText()
{
    passedEvents = 0;
    s.flags &= ~MSG_TEXT_VALID;
    s.segmentCount = 0;
}

// Makes a segment from the text since the last terminator and the attributes in pending. Returns 1
// for an empty segment or a full table, which makes Parse fail the whole text; a segment that is
// merely too long is shortened at a character boundary and kept.
int CMSG::FinishSegment(char terminator, const char* start, int32_t bytes, int32_t* line)
{
    if (bytes <= 0) {
        Debug_Printf("[error] msg: 長さが 0 の @%c が存在します。\n", terminator);
        return 1;
    }
    if (s.segmentCount >= MSG_SEGMENT_MAX) {
        Debug_Printf("[error] msg: セグメントが %d を超えました。\n", MSG_SEGMENT_MAX);
        return 1;
    }
    int32_t keep = CutAtChar(start, bytes, MSG_SEGMENT_TEXT_BYTES - 1);
    if (keep < bytes) Debug_Printf("[error] msg: セグメントが長すぎます。(%d)\n", bytes);
    MSG_SEGMENT& g = s.segments[s.segmentCount];
    // Clears what an earlier text left in the slot. It also provides the text's terminator, since
    // at most MSG_SEGMENT_TEXT_BYTES - 1 bytes are copied in.
    memset(&g, 0, sizeof(g));
    memcpy(g.text, start, keep);
    g.length = keep;
    g.line = *line;
    g.flags = pending.flags | (terminator == MSG_ATTR_PAGE ? SEG_TIMED : 0u);
    const bool item = (pending.flags & SEG_ITEM) != 0;
    // -1 in pending means the script chose no colour. An item without one gets text slot 2 and
    // shadow slot 3, other segments 0 and 1.
    g.textColour = pending.textColour >= 0 ? pending.textColour : (item ? 2 : 0);
    g.shadowColour = pending.shadowColour >= 0 ? pending.shadowColour : (item ? 3 : 1);
    g.waitMultiplier = pending.waitMultiplier;
    g.ruby = pending.ruby;
    g.eventMask = pending.eventMask;
    g.window = pending.window;
    // A fixed coordinate is stored now because LayoutGlyphs leaves it as it finds it. Four digits
    // reach 9999 at most, which fits 16 bits.
    if (pending.flags & SEG_FIXED_X) g.rect[0] = static_cast<int16_t>(pending.x);
    if (pending.flags & SEG_FIXED_Y) g.rect[1] = static_cast<int16_t>(pending.y);
    ++s.segmentCount;
    if (item) {
        ++s.itemCount;
        s.flags |= MSG_HAS_ITEMS;
    }
    // These flags answer for the text as a whole; Parse cleared them before the first segment, and
    // one segment carrying the attribute is enough to raise them.
    if (g.flags & SEG_STOP) s.flags |= MSG_HAS_STOP;
    if (g.flags & SEG_NOSKIP) s.flags |= MSG_NO_SKIP;
    // After the other two terminators the next segment keeps the same line number, and
    // LayoutGlyphs puts it to the right of this one.
    if (terminator == MSG_ATTR_LINE) ++*line;
    return 0;
}

// Returns 0 when the text is valid and laid out, 1 when expansion, an attribute or a segment
// fails. Ruby is not placed here, so LayoutRuby has to follow for texts that use it.
int CMSG::Parse(void* dc, const char* text, int32_t length, int32_t cellWidth, const MSG_VARIABLES* vars)
{
    int32_t line = 0;
    // A last segment marked SEG_KEEP makes the new text continue the old one: the finished
    // segments stay, the new ones are added behind them, and numbering resumes on the line below.
    const bool keep = s.segmentCount > 0 && s.segmentCount <= MSG_SEGMENT_MAX &&
                      (s.segments[s.segmentCount - 1].flags & SEG_KEEP) != 0;
    if (keep) {
        MSG_SEGMENT& last = s.segments[s.segmentCount - 1];
        ++s.current;
        last.flags &= ~SEG_TIMED;
        line = last.line + 1;
    } else {
        s.segmentCount = s.itemCount = s.current = 0;
        s.flags &= ~MSG_TEXT_VALID;
        passedEvents = 0;
    }
    s.flags &= ~(MSG_ADVANCE | MSG_SHOWN | MSG_HAS_ITEMS | MSG_STOPPED | MSG_PUNCT_PAUSE | MSG_HAS_STOP | MSG_NO_SKIP);

    // "@@" collapses in a copy; the script's text stays as it is.
    const int32_t given = (text && length > 0) ? static_cast<int32_t>(strnlen(text, length)) : 0;
    // The extra byte leaves room for the terminator written at copy[collapsed], even for an empty
    // text or one without any "@@".
    std::vector<char> copy(given + 1, 0);
    if (given) memcpy(copy.data(), text, given);
    const int32_t collapsed = CollapseAt(copy.data(), given);
    copy[collapsed] = 0;
    // Room for every variable at its longest, so that an expansion never cuts the text's end
    // (its terminator) away.
    size_t variables = 0;
    for (int32_t k = 0; k + 1 < collapsed; ++k) variables += copy[k] == '@' && copy[k + 1] == 'V';
    std::vector<char> buffer(collapsed + variables * MSG_STRING_VAR_BYTES + MSG_EXPAND_EXTRA + 1, 0);
    int32_t n = static_cast<int32_t>(buffer.size());
    if (Msg_ExpandVariables(vars, buffer.data(), &n, copy.data()) != 0) {
        s.flags &= ~MSG_TEXT_VALID;
        return 1;
    }
    const char* b = buffer.data();

    // Zero is a valid colour, ruby and window number, so these fields need -1 to say that the
    // attribute was not given.
    auto reset = [this]() {
        memset(&pending, 0, sizeof(pending));
        pending.textColour = pending.shadowColour = -1;
        pending.waitMultiplier = pending.ruby = pending.window = -1;
    };
    // A failed text keeps the segments completed before the error, not valid, and a current
    // segment among them.
    auto fail = [this]() {
        s.flags &= ~MSG_TEXT_VALID;
        // After SEG_KEEP, current was already moved on to the first new segment; if that one
        // failed, it has to come back to the last existing one.
        if (s.current > s.segmentCount - 1) s.current = std::max(s.segmentCount - 1, 0);
        return 1;
    };
    auto bad = [fail]() {
        Debug_Printf("error: bad attribute.\n");
        return fail();
    };
    // Needed before the first segment as well: the constructor, or a text that failed midway, may
    // have left other values in pending.
    reset();
    int32_t i = 0, segStart = 0;
    while (i < n) {
        const unsigned char ch = static_cast<unsigned char>(b[i]);
        if (ch == 0) break;
        // Two-byte characters are stepped over whole, so a trail byte equal to "@" is not taken
        // for an attribute.
        if (Str_IsLeadByte(ch)) {
            if (Str_CharBytes(b + i, b + n) != 2) break;
            i += 2;
            continue;
        }
        if (ch != '@') {
            ++i;
            continue;
        }
        const char a = b[i + 1];  // the buffer is zero-terminated past n
        int32_t v = 0;
        int32_t used = 2;
        switch (a) {
        case MSG_ATTR_LINE:
        case MSG_ATTR_WRAP:
        case MSG_ATTR_PAGE:
            // The text is taken from the segment's start, with its attributes expected between it
            // and the terminator. Three bytes of text and one 4-byte attribute put i at segStart +
            // 7, and 7 - 4 leaves the 3 bytes of text.
            if (FinishSegment(a, b + segStart, (i - segStart) - pending.attrBytes, &line) != 0) return fail();
            i += 2;
            segStart = i;
            reset();
            continue;
        case MSG_ATTR_STOP: pending.flags |= SEG_STOP; break;
        case MSG_ATTR_KEEP: pending.flags |= SEG_KEEP; break;
        case MSG_ATTR_NOWAIT: pending.flags |= SEG_NOWAIT; break;
        case MSG_ATTR_NOSKIP: pending.flags |= SEG_NOSKIP; break;
        case MSG_ATTR_ITEM: pending.flags |= SEG_ITEM; break;
        case MSG_ATTR_EVENT:
            if (!ReadDigits(b + i + 2, 2, &v) || v >= MSG_EVENT_COUNT) return bad();
            pending.flags |= SEG_EVENT;
            // Several event attributes on one segment add up: events 0 and 3 give mask 9.
            pending.eventMask |= 1u << v;
            used = 4;
            break;
        case MSG_ATTR_WINDOW:
            if (!ReadDigits(b + i + 2, 1, &v) || v >= MSG_WINDOW_COUNT) return bad();
            pending.flags |= SEG_WINDOW;
            pending.window = v;
            used = 3;
            break;
        case MSG_ATTR_COLOUR:
            // One digit reaches slots 0 to 9. The letter decides between text and shadow, so a
            // segment can carry one of both.
            if ((b[i + 2] != 't' && b[i + 2] != 's') || !ReadDigits(b + i + 3, 1, &v)) return bad();
            (b[i + 2] == 't' ? pending.textColour : pending.shadowColour) = v;
            used = 4;
            break;
        case MSG_ATTR_RUBY:
            if (!ReadDigits(b + i + 2, 2, &v) || v >= MSG_RUBY_COUNT) return bad();
            // The segment stores just the number; the ruby text itself comes from SetRubyString
            // and is looked up when it is laid out or drawn.
            pending.flags |= SEG_RUBY;
            pending.ruby = v;
            used = 4;
            break;
        case MSG_ATTR_WAIT:
            if (!ReadDigits(b + i + 2, 2, &v)) return bad();
            pending.waitMultiplier = v;
            used = 4;
            break;
        case MSG_ATTR_X:
        case MSG_ATTR_Y:
            if (!ReadDigits(b + i + 2, 4, &v)) return bad();
            pending.flags |= (a == MSG_ATTR_X ? SEG_FIXED_X : SEG_FIXED_Y);
            (a == MSG_ATTR_X ? pending.x : pending.y) = v;
            used = 6;
            break;
        default:
            // Any other character after "@" is text; a lead byte is read as a whole next.
            ++i;
            continue;
        }
        pending.attrBytes += used;
        i += used;
    }
    // Text after the last terminator is dropped.

    if (s.segmentCount > 0 && s.current > s.segmentCount - 1) s.current = s.segmentCount - 1;
    if (s.current < 0) s.current = 0;
    s.glyph = 0;
    s.bytePos = 0;
    s.wait = 0;
    // Has to come after current is settled, because the fades are reset from that segment onwards.
    LayoutGlyphs(dc, cellWidth);
    s.flags |= MSG_TEXT_VALID;
    return 0;
}

// A cellWidth of -1 asks the measure object for the real extent; other values lay out on a fixed
// grid and leave dc unused. A failed measurement counts as a glyph of size 0 by 0.
int32_t CMSG::MeasureGlyph(void* dc, const char* p, int32_t n, int32_t cellWidth, int32_t* h)
{
    if (cellWidth == -1) {
        int32_t w = 0;
        *h = 0;
        if (measure->TextExtent(dc, p, n, &w, h) != 0) w = *h = 0;
        return w;
    }
    const int32_t cell = std::max(cellWidth, 0);
    *h = cell;
    // One-byte characters take half a cell, rounded up: a cell of 25 gives 13.
    return n == 2 ? cell : (cell + 1) / 2;
}

// Places all segments afresh from the origin, kept ones included, so changed spacing moves them
// too.
void CMSG::LayoutGlyphs(void* dc, int32_t cellWidth)
{
    const int32_t count = std::min<int32_t>(std::max(s.segmentCount, 0), MSG_SEGMENT_MAX);
    // The pen is 64 bits wide so that adding widths and script-given spacing cannot overflow
    // before it is clamped.
    int64_t penX = s.originX, penY = s.originY;
    const int16_t fade = (s.textStyle & 0x10) ? MSG_FADE_HIDDEN : 0;
    for (int32_t i = 0; i < count; ++i) {
        MSG_SEGMENT& g = s.segments[i];
        if (!(g.flags & SEG_FIXED_X)) g.rect[0] = Sat16(penX);
        if (!(g.flags & SEG_FIXED_Y)) g.rect[1] = Sat16(penY);
        int64_t w = 0;
        int32_t h = 0, glyphs = 0;
        const int32_t length = std::min<int32_t>(std::max(g.length, 0), MSG_SEGMENT_TEXT_BYTES - 1);
        const char* end = g.text + length;
        for (const char* p = g.text; p < end && glyphs < MSG_GLYPH_MAX;) {
            const int32_t nb = CharBytes(p, end);
            if (nb == 0) break;
            int32_t gh = 0;
            const int32_t gw = MeasureGlyph(dc, p, nb, cellWidth, &gh);
            // glyphRight holds running right edges measured from the segment's left, spacing
            // included: two glyphs 16 wide with spacing 2 give 18 and 36.
            w += static_cast<int64_t>(gw) + s.charSpacing;
            g.glyphRight[glyphs++] = Sat16(w);
            h = std::max(h, gh);
            p += nb;
        }
        // Segments before the current one were shown already and keep their fades; resetting them
        // would hide kept text again.
        if (i >= s.current)
            for (int32_t k = 0; k < glyphs; ++k) g.glyphFade[k] = fade;
        h = Sat32(static_cast<int64_t>(h) + 4);
        // The last segment is 4 wider, and its last glyph edge moves along so that it still
        // matches the segment's width.
        if (i == count - 1) {
            w += 4;
            if (glyphs > 0) g.glyphRight[glyphs - 1] = Sat16(static_cast<int64_t>(g.glyphRight[glyphs - 1]) + 4);
        }
        g.glyphCount = glyphs;
        g.rect[2] = Sat16(w);
        g.rect[3] = Sat16(h);
        if (i + 1 < count) {
            // The step down uses the height of the line's last segment: a glyph height of 16
            // becomes 20 above, and line spacing 6 makes the step 26. A segment with a fixed y
            // does not move the pen down, nor does one with a fixed x move it right.
            if (s.segments[i + 1].line != g.line) {
                penX = s.originX;
                if (!(g.flags & SEG_FIXED_Y)) penY += static_cast<int64_t>(s.lineSpacing) + h;
            } else if (!(g.flags & SEG_FIXED_X)) {
                penX += w;
            }
            penX = std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, penX));
            penY = std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, penY));
        }
    }
}

// Places ruby over its segment from the rectangle LayoutGlyphs computed, so it must run after that
// and again whenever the layout changes. Segments without ruby are left untouched.
void CMSG::LayoutRuby(void* dc, int32_t cellWidth)
{
    const int32_t count = std::min<int32_t>(std::max(s.segmentCount, 0), MSG_SEGMENT_MAX);
    for (int32_t i = 0; i < count; ++i) {
        MSG_SEGMENT& g = s.segments[i];
        if (!(g.flags & SEG_RUBY) || g.ruby < 0 || g.ruby >= MSG_RUBY_COUNT) continue;
        const char* r = s.rubyStrings[g.ruby];
        const int32_t bytes = static_cast<int32_t>(strnlen(r, MSG_RUBY_BYTES - 1));
        // Counts ruby characters as two bytes each, and spacing goes between them: 6 bytes are 3
        // characters with 2 gaps. With cell 8 and spacing -1 the width is 24 - 2 = 22.
        const int32_t n = bytes / 2;
        const int64_t gaps = n > 0 ? static_cast<int64_t>(n - 1) * s.rubySpacing : 0;
        int64_t w = 0, h = 0;
        if (cellWidth == -1) {
            int32_t ew = 0, eh = 0;
            if (bytes > 0 && measure->TextExtent(dc, r, bytes, &ew, &eh) != 0) ew = eh = 0;
            w = ew + gaps;
            h = eh;
        } else {
            const int32_t cell = std::max(cellWidth, 0);
            w = static_cast<int64_t>(n) * cell + gaps;
            h = cell;
        }
        int64_t x = g.rect[0];
        // Narrower ruby is centred: 22 over a segment at x 100 and width 48 starts at 113. Wider
        // ruby starts at the segment's left edge.
        if (w < g.rect[2]) x += (g.rect[2] - w) / 2;
        x += s.rubyDx;
        g.rubyRect[0] = Sat16(x);
        g.rubyRect[1] = Sat16(static_cast<int64_t>(g.rect[1]) - h + s.rubyDy);
        g.rubyRect[2] = Sat16(w);
        g.rubyRect[3] = Sat16(h);
    }
}

// dst needs room for the whole block. Because the bytes are copied raw, a change to the block's
// layout changes the save format. pending, passedEvents and the other members outside s are not
// included.
void CMSG::SaveState(void* dst) const
{
    if (dst) memcpy(dst, &s, sizeof(s));
}

// Reads into a local first, so a block with bad counts never reaches s; the current text is then
// cleared while the settings stay. A null src changes nothing.
int CMSG::LoadState(const void* src)
{
    if (!src) return 1;
    MSG_SAVE_BLOCK in;
    memcpy(&in, src, sizeof(in));
    passedEvents = 0;
    // The counts and current are used as array limits and indexes, so a block where they disagree
    // is refused rather than repaired. With no segments, current has to be 0.
    const bool countsOk = in.segmentCount >= 0 && in.segmentCount <= MSG_SEGMENT_MAX && in.itemCount >= 0 &&
                          in.itemCount <= in.segmentCount && in.current >= 0 &&
                          in.current <= std::max(in.segmentCount - 1, 0);
    if (!countsOk) {
        Debug_Printf("[error] msg: 保存された状態が壊れています。\n");
        ClearText();
        return 1;
    }
    s = in;
    SanitizeState();
    return 0;
}

void CMSG::SanitizeState()
{
    auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return std::min(hi, std::max(lo, v)); };
    for (int32_t i = 0; i < MSG_SEGMENT_MAX; ++i) {
        MSG_SEGMENT& g = s.segments[i];
        // The terminator goes in before strlen runs, which keeps the scan inside the array.
        g.text[MSG_SEGMENT_TEXT_BYTES - 1] = 0;
        g.length = clamp(g.length, 0, static_cast<int32_t>(strlen(g.text)));
        // A glyph takes at least one byte, so there cannot be more glyphs than bytes.
        g.glyphCount = clamp(g.glyphCount, 0, std::min<int32_t>(MSG_GLYPH_MAX, g.length));
        if (g.textColour < 0 || g.textColour >= MSG_COLOUR_SLOT_COUNT) g.textColour = 0;
        if (g.shadowColour < 0 || g.shadowColour >= MSG_COLOUR_SLOT_COUNT) g.shadowColour = 1;
        if (g.ruby < 0 || g.ruby >= MSG_RUBY_COUNT) {
            g.ruby = -1;
            g.flags &= ~SEG_RUBY;
        }
        if (g.window < 0 || g.window >= MSG_WINDOW_COUNT) {
            g.window = -1;
            g.flags &= ~SEG_WINDOW;
        }
        if (g.waitMultiplier < 0) g.waitMultiplier = -1;
        for (int32_t k = 0; k < MSG_GLYPH_MAX; ++k)
            g.glyphFade[k] = static_cast<int16_t>(clamp(g.glyphFade[k], MSG_FADE_HIDDEN, 0));
    }
    // The position inside the current segment depends on its glyphCount and length, so it is
    // clamped after the loop has corrected them.
    if (s.segmentCount > 0) {
        const MSG_SEGMENT& c = s.segments[s.current];
        s.glyph = clamp(s.glyph, 0, c.glyphCount);
        s.bytePos = clamp(s.bytePos, 0, c.length);
    } else {
        s.glyph = s.bytePos = 0;
    }
    s.glyphsPerStep = clamp(s.glyphsPerStep, 1, MSG_GLYPH_MAX);
    s.framesPerGlyph = clamp(s.framesPerGlyph, 0, 1 << 16);
    for (int32_t i = 0; i < MSG_PAUSE_CHAR_COUNT; ++i) {
        s.pauseChars[i][3] = 0;
        if (s.pauseMultipliers[i] < -1) s.pauseMultipliers[i] = -1;
    }
    for (int32_t i = 0; i < MSG_RUBY_COUNT; ++i) s.rubyStrings[i][MSG_RUBY_BYTES - 1] = 0;
    s.waitIconFrameCount = std::max(s.waitIconFrameCount, 0);
    // With no frames the upper limit would be -1, hence the separate case.
    s.waitIconFrame = s.waitIconFrameCount > 0 ? clamp(s.waitIconFrame, 0, s.waitIconFrameCount - 1) : 0;
    // MSG_SPEED_COUNT itself is allowed, one more than the last index of g_MsgSpeeds, so this
    // value cannot index that table directly.
    if (s.forcedSpeed < 0 || s.forcedSpeed > MSG_SPEED_COUNT) s.forcedSpeed = 0;
}

// Takes effect when LayoutGlyphs next runs; segments already placed keep their rectangles until
// then.
void CMSG::SetTextLayout(int32_t x, int32_t y, int32_t charSpacing, int32_t lineSpacing)
{
    s.originX = x;
    s.originY = y;
    s.charSpacing = charSpacing;
    s.lineSpacing = lineSpacing;
}

void CMSG::SetRubyLayout(int32_t dx, int32_t dy, int32_t spacing)
{
    s.rubyDx = dx;
    s.rubyDy = dy;
    s.rubySpacing = spacing;
}

// A mode outside 0 to 3 keeps the present effect bits, while the other three switches are written
// on each call. Mode 3 with gradient and fade on and extra off gives 4 + 0x1000 + 0x10 in those
// bits. LayoutGlyphs reads the fade bit to start glyphs hidden.
void CMSG::SetTextStyle(int32_t mode, int32_t gradient, int32_t fade, int32_t extra)
{
    static const uint32_t kEffects[4] = {0, 1, 2, 4};
    if (mode >= 0 && mode <= 3) s.textStyle = (s.textStyle & ~0x7u) | kEffects[mode];
    s.textStyle = gradient ? (s.textStyle | 0x1000u) : (s.textStyle & ~0x1000u);
    s.textStyle = fade ? (s.textStyle | 0x10u) : (s.textStyle & ~0x10u);
    s.textStyle = extra ? (s.textStyle | 0x100u) : (s.textStyle & ~0x100u);
}

void CMSG::SetFontParams(int32_t face, int32_t size, int32_t weight, int32_t rubySize, int32_t rubyWeight)
{
    s.fontFace = face;
    s.fontSize = size;
    s.fontWeight = weight;
    s.rubySize = rubySize;
    s.rubyWeight = rubyWeight;
}

void CMSG::GetFontParams(int32_t* face, int32_t* size, int32_t* weight, int32_t* rubySize, int32_t* rubyWeight) const
{
    if (face) *face = s.fontFace;
    if (size) *size = s.fontSize;
    if (weight) *weight = s.fontWeight;
    if (rubySize) *rubySize = s.rubySize;
    if (rubyWeight) *rubyWeight = s.rubyWeight;
}

// Components are reduced to their low byte, so 256 becomes 0. A slot out of range is ignored.
void CMSG::SetColour(int32_t slot, int32_t r, int32_t g, int32_t b)
{
    if (slot < 0 || slot >= MSG_COLOUR_SLOT_COUNT) return;
    s.colours[slot] = MSG_COLOUR{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

void CMSG::GetColour(int32_t slot, int32_t* r, int32_t* g, int32_t* b) const
{
    const bool ok = slot >= 0 && slot < MSG_COLOUR_SLOT_COUNT;
    const MSG_COLOUR c = ok ? s.colours[slot] : MSG_COLOUR{0, 0, 0, 0};
    if (r) *r = c.r;
    if (g) *g = c.g;
    if (b) *b = c.b;
}

// The whole slot is cleared first, which ends the string and makes a null text erase it; text must
// therefore not point into the same slot. Longer text is cut at a character boundary.
void CMSG::SetRubyString(int32_t index, const char* text)
{
    if (index < 0 || index >= MSG_RUBY_COUNT) return;
    char* r = s.rubyStrings[index];
    memset(r, 0, MSG_RUBY_BYTES);
    if (!text) return;
    const int32_t given = static_cast<int32_t>(strlen(text));
    memcpy(r, text, CutAtChar(text, given, MSG_RUBY_BYTES - 1));
}

int CMSG::SetEvent(int32_t index, uint32_t kind, uint32_t a, uint32_t b, uint32_t c)
{
    if (index < 0 || index >= MSG_EVENT_COUNT) return 1;
    s.events[index] = MSG_EVENT{kind, a, b, c};
    return 0;
}

// Points into the live block, so a later SetEvent or LoadState changes what the caller sees.
const MSG_EVENT* CMSG::GetEvent(int32_t index) const
{
    return index >= 0 && index < MSG_EVENT_COUNT ? &s.events[index] : nullptr;
}

void CMSG::SetWindowDef(int32_t index, int32_t frameLayer, int32_t nameLayer, int32_t value0, int32_t value1,
                        int32_t width, int32_t height)
{
    if (index < 0 || index >= MSG_WINDOW_COUNT) return;
    s.windows[index] = MSG_WINDOW_DEF{frameLayer, nameLayer, value0, value1, width, height};
}

void CMSG::SetFlags(uint32_t mask, int on) { s.flags = on ? (s.flags | mask) : (s.flags & ~mask); }

int32_t CMSG::GetItemCount() const { return (s.flags & MSG_TEXT_VALID) ? s.itemCount : 0; }

const MSG_SEGMENT* CMSG::GetSegment(int32_t i) const { return Seg(i); }

// Returns the matching bits themselves, not 0 or 1; a missing segment answers 0.
uint32_t CMSG::TestSegmentFlags(int32_t i, uint32_t mask) const
{
    const MSG_SEGMENT* g = Seg(i);
    return g ? (g->flags & mask) : 0;
}

// dst needs up to MSG_SEGMENT_TEXT_BYTES bytes, as *length is purely an output and is not read as
// a capacity. A missing segment gives an empty string.
void CMSG::GetSegmentText(int32_t i, char* dst, int32_t* length) const
{
    const MSG_SEGMENT* g = Seg(i);
    const int32_t n = g ? std::min<int32_t>(std::max(g->length, 0), MSG_SEGMENT_TEXT_BYTES - 1) : 0;
    if (dst) {
        if (n) memcpy(dst, g->text, n);
        dst[n] = 0;
    }
    if (length) *length = n;
}

void CMSG::GetSegmentRect(int32_t i, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (x) *x = g ? g->rect[0] : 0;
    if (y) *y = g ? g->rect[1] : 0;
    if (w) *w = g ? g->rect[2] : 0;
    if (h) *h = g ? g->rect[3] : 0;
}

void CMSG::GetRubyRect(int32_t i, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (x) *x = g ? g->rubyRect[0] : 0;
    if (y) *y = g ? g->rubyRect[1] : 0;
    if (w) *w = g ? g->rubyRect[2] : 0;
    if (h) *h = g ? g->rubyRect[3] : 0;
}

// The text is looked up by number at the time of the call, so changing a ruby string also changes
// it for segments parsed earlier.
const char* CMSG::GetRubyText(int32_t i) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (!g || g->ruby < 0 || g->ruby >= MSG_RUBY_COUNT) return "";
    return s.rubyStrings[g->ruby];
}

// Returns a colour slot, not a colour; GetColour turns it into components. A missing segment
// answers with the ordinary slots, 0 for text and 1 for shadow.
int32_t CMSG::GetSegmentColour(int32_t i, int32_t which) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (!g) return which ? 1 : 0;
    return which ? g->shadowColour : g->textColour;
}

// Null means that the segment names no window. Otherwise the result is the current definition,
// including changes made by SetWindowDef after parsing.
const MSG_WINDOW_DEF* CMSG::GetSegmentWindow(int32_t i) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (!g || g->window < 0 || g->window >= MSG_WINDOW_COUNT) return nullptr;
    return &s.windows[g->window];
}
