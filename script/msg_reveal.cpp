// Message-text engine: the frame-by-frame reveal, clicks, speed, pause characters, the wait icon
// and the event mask of the segments that the reveal leaves.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/util/debug.h"
#include "platform/util/path.h"
#include "script/msg.h"

namespace {

// Bytes of the character at text[pos] within length: 2 after a lead byte, 0 at the end.
int32_t CharAt(const MSG_SEGMENT& g, int32_t pos)
{
    // Counts no further than the byte before the terminator's place, even when the segment's
    // length says more.
    const int32_t length = std::min<int32_t>(g.length, MSG_SEGMENT_TEXT_BYTES - 1);
    if (pos < 0 || pos >= length) return 0;
    const size_t n = Str_CharBytes(g.text + pos, g.text + length);
    // A size of 1 for a lead byte means that its second byte lies past the end, so the scan stops
    // here instead of splitting the character.
    return n == 1 && Str_IsLeadByte(static_cast<unsigned char>(g.text[pos])) ? 0 : static_cast<int32_t>(n);
}

// Fade 0 is fully opaque; a negative value is the alpha still missing, in hundredths.
void ShowAll(MSG_SEGMENT& g)
{
    for (int32_t k = 0; k < MSG_GLYPH_MAX; ++k) g.glyphFade[k] = 0;
}

// An empty segment gives 0, so the glyph index does not become negative.
int32_t LastGlyph(const MSG_SEGMENT& g) { return std::max(g.glyphCount - 1, 0); }

}  // namespace

// The end is exclusive because the segment a jump lands on is still current: TickReveal reports
// its mask when it advances past it.
void CMSG::PassSegments(int32_t from, int32_t to)
{
    for (int32_t i = std::max(from, 0); i < to && i < s.segmentCount; ++i) passedEvents |= s.segments[i].eventMask;
}

// Moves the reveal at once to the nearest stop, which may be in the current segment itself.
// Instant speed calls this tick after tick, and the early return keeps the calls at a stop from
// doing anything.
void CMSG::RevealToStop()
{
    if (s.flags & MSG_SHOWN) return;
    if (s.segmentCount > 0 && s.current >= 0 && s.current < s.segmentCount) {
        for (int32_t i = 0; i <= s.current; ++i) ShowAll(s.segments[i]);
        for (int32_t i = s.current; i < s.segmentCount; ++i) {
            ShowAll(s.segments[i]);
            if (s.segments[i].flags & SEG_STOP) {
                PassSegments(s.current, i);
                s.current = i;
                s.glyph = LastGlyph(s.segments[i]);
                // The stop waits for its click, whatever timer ran before it.
                s.flags &= ~MSG_PAGE_TIMER;
                s.pageTimer = 0;
                break;
            }
        }
        // Without a stop in the text the jump goes to the last segment, and MSG_ADVANCE makes step
        // 6 of TickReveal end the text.
        if (!(s.flags & MSG_HAS_STOP)) {
            PassSegments(s.current, s.segmentCount - 1);
            s.current = s.segmentCount - 1;
            s.glyph = LastGlyph(s.segments[s.current]);
            s.flags |= MSG_ADVANCE;
        }
        // With a stop in the text but none ahead, c and g stay.
    }
    s.bytePos = 0;
    s.flags &= ~MSG_PUNCT_PAUSE;
    s.flags |= MSG_SHOWN | MSG_STOPPED;
}

// Unlike RevealToStop this leaves MSG_SHOWN alone and starts the page timer, so the page is left
// by itself after pageEndDelay. Instant auto mode calls it again on later ticks, so pageTimer must
// not be reset here or the delay would not run out.
void CMSG::ShowToNextStop()
{
    if (s.segmentCount > 0 && s.current >= 0 && s.current < s.segmentCount) {
        for (int32_t i = 0; i <= s.current; ++i) ShowAll(s.segments[i]);
        for (int32_t i = s.current; i < s.segmentCount; ++i) {
            ShowAll(s.segments[i]);
            if (s.segments[i].flags & SEG_STOP) {
                PassSegments(s.current, i);
                s.current = i;
                s.glyph = LastGlyph(s.segments[i]);
                break;
            }
        }
    }
    s.bytePos = 0;
    s.flags |= MSG_PAGE_TIMER;
}

int CMSG::Tick(float dt, int voicePlaying, uint32_t* mask)
{
    // Every segment's events fire once, whether the reveal left it step by step or jumped it.
    uint32_t events = 0;
    const int result = TickReveal(dt, voicePlaying, &events);
    // Read after TickReveal because skip mode and instant speed can jump segments inside that
    // call; a Click between ticks leaves its bits here too.
    events |= passedEvents;
    passedEvents = 0;
    if (mask) *mask = events;
    return result;
}

// The numbered steps hand over to each other through s.flags, so their order matters. When an
// early step sets MSG_SHOWN and MSG_ADVANCE, step 4 is passed over and step 6 leaves the stop
// within the same tick.
int CMSG::TickReveal(float dt, int voicePlaying, uint32_t* mask)
{
    uint32_t events = 0;
    s.flags |= MSG_TICKED;
    if (s.segmentCount <= 0 || s.segmentCount > MSG_SEGMENT_MAX || s.current < 0 || s.current >= s.segmentCount) {
        // Nothing (or nothing sound) to reveal: the text has ended.
        s.flags &= ~(MSG_TEXT_VALID | MSG_TICKED);
        s.segmentCount = s.itemCount = 0;
        s.current = 0;
        if (mask) *mask = 0;
        return 0;
    }
    const bool items = (s.flags & MSG_HAS_ITEMS) != 0;

    // 1. Skip mode and instant speed.
    if (!(s.flags & MSG_FROZEN)) {
        if (s.flags & MSG_SKIP) {
            if (!(s.flags & MSG_SHOWN) && skipAllowed) RevealToStop();
            // Tested again after RevealToStop, so skip mode can reveal a page and leave it in one
            // tick. Items to choose from or MSG_NO_SKIP hold it at the stop.
            if ((s.flags & MSG_SHOWN) && skipAllowed && !items && !(s.flags & MSG_NO_SKIP)) s.flags |= MSG_ADVANCE;
        } else if (s.flags & MSG_INSTANT) {
            if ((s.flags & MSG_AUTO) && !items) {
                if (!voicePlaying) ShowToNextStop();
            } else {
                RevealToStop();
            }
        }
    }

    // 2. Glyph fade-in.
    if (s.textStyle & 0x10) {
        const float raw = 800.0f * dt;
        // At dt 1 the step is 800, so a glyph at -25500 is opaque after 32 ticks. The cap is one
        // whole fade and keeps a huge dt from overflowing the conversion.
        const int32_t step = (raw >= 25500.0f) ? 25500 : (raw > 0.0f ? static_cast<int32_t>(raw) : 0);
        const bool pausing = (s.flags & MSG_PUNCT_PAUSE) != 0;
        for (int32_t i = 0; i <= s.current; ++i) {
            MSG_SEGMENT& g = s.segments[i];
            int32_t last = (i == s.current) ? s.glyph : g.glyphCount - 1;
            if (pausing) last = s.glyph - 1;
            last = std::min(last, g.glyphCount - 1);
            for (int32_t k = 0; k <= last; ++k) {
                // The sum is made in 32 bits and cut at 0 before it is narrowed to 16 bits.
                const int32_t f = g.glyphFade[k] + step;
                g.glyphFade[k] = static_cast<int16_t>(f > 0 ? 0 : f);
            }
        }
    }

    // 3. Page-end delay.
    if (s.flags & MSG_PAGE_TIMER) {
        s.pageTimer += dt;
        // Returning here holds back both the reveal and the advance until the delay is over.
        if (s.pageTimer < s.pageEndDelay) {
            if (mask) *mask = events;
            return 1;
        }
        s.pageTimer = 0;
        s.flags &= ~MSG_PAGE_TIMER;
        s.flags |= MSG_ADVANCE | MSG_SHOWN | MSG_STOPPED;
    }

    // 4. Gradual reveal.
    if (!(s.flags & MSG_SHOWN)) {
        MSG_SEGMENT& g = s.segments[s.current];
        s.glyphTimer += dt;
        if (s.glyphTimer < s.wait) {
            if (mask) *mask = events;
            return 1;
        }
        s.glyphTimer = 0;
        s.flags &= ~MSG_PUNCT_PAUSE;
        const float frames = static_cast<float>(s.framesPerGlyph);
        s.wait = frames;
        // A wait given by the segment, 0 included, replaces the search for pause characters.
        if (g.waitMultiplier >= 0) {
            s.wait = static_cast<float>(g.waitMultiplier) * frames;
        } else {
            // Looks at the character before bytePos moves on, so a pause follows the character
            // that causes it. With framesPerGlyph 2 and a multiplier of 10, the next step comes
            // when glyphTimer reaches 20, and MSG_PUNCT_PAUSE keeps the following glyph hidden
            // until then.
            const int32_t n = CharAt(g, s.bytePos);
            for (int32_t e = 0; n > 0 && e < MSG_PAUSE_CHAR_COUNT; ++e) {
                if (s.pauseMultipliers[e] < 0) continue;
                const char* pc = s.pauseChars[e];
                if (static_cast<int32_t>(strnlen(pc, 4)) == n && memcmp(pc, g.text + s.bytePos, n) == 0) {
                    s.wait = static_cast<float>(s.pauseMultipliers[e]) * frames;
                    s.flags |= MSG_PUNCT_PAUSE;
                    break;
                }
            }
        }
        const int32_t stepGlyphs = std::min<int32_t>(std::max(s.glyphsPerStep, 1), MSG_GLYPH_MAX);
        s.glyph += stepGlyphs;
        // Reaching glyphCount still counts as a step, so that the wait after the last character
        // can pass. With 3 glyphs and one per step, glyph runs 1, 2, 3, and the segment ends when
        // it becomes 4.
        if (s.glyph <= g.glyphCount) {
            for (int32_t k = 0; k < stepGlyphs; ++k) {
                const int32_t n = CharAt(g, s.bytePos);
                if (n == 0) break;
                s.bytePos += n;
            }
            if (mask) *mask = events;
            return 1;
        }
        s.glyph = LastGlyph(g);
        if (g.flags & SEG_STOP) {
            s.flags |= MSG_SHOWN | MSG_STOPPED;
            // A frozen text ignores clicks, skip and auto mode, so the page timer has to take it
            // past the stop.
            if (s.flags & MSG_FROZEN) s.flags |= MSG_PAGE_TIMER;
        } else if (g.flags & SEG_TIMED) {
            // MSG_SHOWN stays unset during the delay; step 3 sets it together with MSG_ADVANCE
            // when the time is up.
            s.flags |= MSG_PAGE_TIMER;
        } else if (s.current + 1 < s.segmentCount) {
            events = g.eventMask;
            ++s.current;
            s.glyph = 0;
            s.bytePos = 0;
        } else {
            // The last segment has neither a stop nor a page end: the text ends on the next tick.
            s.flags |= MSG_SHOWN | MSG_ADVANCE;
        }
        if (mask) *mask = events;
        return 1;
    }

    // 5. Auto mode leaves a stop once the last glyph is in and the voice has ended.
    if ((s.flags & MSG_SHOWN) && !(s.flags & MSG_FROZEN) && (s.flags & MSG_AUTO) && !items &&
        !(s.flags & MSG_NO_SKIP) && !voicePlaying) {
        const MSG_SEGMENT& g = s.segments[s.current];
        // The last glyph's fade must have reached 0; an empty segment has nothing to wait for.
        if (g.glyphCount == 0 || g.glyphFade[g.glyphCount - 1] == 0) s.flags |= MSG_ADVANCE;
    }

    // 6. Advance past the stop.
    if (s.flags & MSG_ADVANCE) {
        s.flags &= ~(MSG_ADVANCE | MSG_SHOWN | MSG_HAS_ITEMS | MSG_STOPPED | MSG_PUNCT_PAUSE | MSG_NO_SKIP);
        s.waitIconFrame = 0;
        s.waitIconTimer = 0;
        // Taken before current moves on, since the mask belongs to the segment being left.
        events = s.segments[s.current].eventMask;
        ++s.current;
        if (s.current < s.segmentCount) {
            s.glyph = 0;
            s.bytePos = 0;
            s.wait = 0;
            s.glyphTimer = 0;
            if (mask) *mask = events;
            return 1;
        }
        // Steps back so that current stays a valid index. A segment with SEG_KEEP then returns 2
        // with the text still valid; otherwise the segments are dropped and the text has ended.
        s.current = s.segmentCount - 1;
        if (mask) *mask = events;
        if (s.segments[s.current].flags & SEG_KEEP) return 2;
        s.flags &= ~(MSG_TEXT_VALID | MSG_TICKED);
        s.segmentCount = 0;
        s.itemCount = 0;
        return 0;
    }
    if (mask) *mask = events;
    return 1;
}

// The first click completes the page and the next one leaves it, both ending auto mode. With items
// on show a click advances only if it chooses one and is not a repeat, and that is the only case
// that returns 1.
int CMSG::Click(int repeat, int choose)
{
    if (s.flags & MSG_FROZEN) return 0;
    if (!(s.flags & MSG_SHOWN)) {
        // MSG_ADVANCE is cleared before the call because RevealToStop sets it itself for a text
        // without stops.
        s.flags &= ~(MSG_ADVANCE | MSG_AUTO);
        RevealToStop();
        return 0;
    }
    if (!(s.flags & MSG_HAS_ITEMS)) {
        s.flags &= ~MSG_AUTO;
        if (!(s.flags & MSG_NO_SKIP)) s.flags |= MSG_ADVANCE;
        return 0;
    }
    if (repeat == 0 && choose != 0) {
        s.flags |= MSG_ADVANCE;
        return 1;
    }
    return 0;
}

void CMSG::SetSpeed(int32_t speed, int skipReadOnly)
{
    const bool forced = s.forcedSpeed >= 1 && s.forcedSpeed <= MSG_SPEED_COUNT;
    // A forced speed counts from 1 and the table from 0, so forced speed 3 uses row 2. The
    // player's speed is clamped instead: 7 gives row 4.
    int32_t row = forced ? s.forcedSpeed - 1 : std::min<int32_t>(std::max(speed, 0), MSG_SPEED_COUNT - 1);
    const MSG_SPEED& m = g_MsgSpeeds[row];
    // A forced speed leaves the page-end delay and a running page timer as they are.
    if (!forced) {
        s.pageEndDelay = static_cast<float>(m.pageEndDelay);
        s.pageTimer = 0;
        s.flags &= ~MSG_PAGE_TIMER;
    }
    if (m.framesPerGlyph < 0) {
        s.flags |= MSG_INSTANT;
        s.framesPerGlyph = 0;
    } else {
        s.flags &= ~MSG_INSTANT;
        s.framesPerGlyph = m.framesPerGlyph;
    }
    s.glyphsPerStep = m.glyphsPerStep;
    s.glyphTimer = 0;
    if (forced) Debug_Printf("    option: メッセージ速度を %d に強制設定しました。\n", row);
    else Debug_Printf("    option: メッセージ速度を %d に設定しました。\n", row);
    // alreadyRead is sampled here, so it must be set for the current text before this call; a
    // later change does not reach skipAllowed.
    skipAllowed = skipReadOnly ? alreadyRead : 1;
}

// Only stores the choice, which takes effect at the next SetSpeed; a value out of range becomes 0,
// meaning not forced.
void CMSG::SetForcedSpeed(int32_t f) { s.forcedSpeed = (f >= 1 && f <= MSG_SPEED_COUNT) ? f : 0; }

void CMSG::SetPageEndDelay(float frames)
{
    s.pageTimer = 0;
    s.pageEndDelay = frames;
}

void CMSG::SetPauseChar(int32_t i, const char* character, int32_t multiplier)
{
    if (i < 0 || i >= MSG_PAUSE_CHAR_COUNT) return;
    // The zero fill also ends the stored character, whose size TickReveal finds with strnlen.
    memset(s.pauseChars[i], 0, sizeof(s.pauseChars[i]));
    if (multiplier < 0 || !character) {
        s.pauseMultipliers[i] = -1;
        return;
    }
    // One character: two bytes after a lead byte.
    int32_t n = static_cast<int32_t>(Str_CharBytes(character, nullptr));
    // A lead byte without its second byte is no character, and the slot is then switched off with
    // -1.
    if (n == 1 && Str_IsLeadByte(static_cast<unsigned char>(character[0]))) n = 0;
    memcpy(s.pauseChars[i], character, n);
    s.pauseMultipliers[i] = n > 0 ? multiplier : -1;
}

int32_t CMSG::GetShownGlyphs(int32_t i) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (!g) return 0;
    // Segments after the current one report their full count too, so a caller must stop at
    // GetShownSegmentCount.
    if (i != s.current) return g->glyphCount;
    // s.glyph is an index, hence the +1. During a punctuation pause it already points at the next
    // glyph, which stays hidden: after a pause character at index 0, glyph is 1 and one glyph is
    // shown.
    const int32_t shown = ((s.flags & MSG_PUNCT_PAUSE) && !(s.flags & MSG_SHOWN)) ? s.glyph : s.glyph + 1;
    return std::min(std::max(shown, 0), g->glyphCount);
}

int CMSG::GetGlyphSpan(int32_t i, int32_t k, int32_t rect[4], int32_t* alpha) const
{
    const MSG_SEGMENT* g = Seg(i);
    if (!g || k < 0 || k >= g->glyphCount || k >= MSG_GLYPH_MAX) return 1;
    // glyphRight holds right edges measured from the segment's left, so with edges 24 and 40 glyph
    // 1 starts at 24 and is 16 wide.
    const int32_t left = k == 0 ? 0 : g->glyphRight[k - 1];
    if (rect) {
        rect[0] = g->rect[0] + left;
        rect[1] = g->rect[1];
        rect[2] = g->glyphRight[k] - left;
        rect[3] = g->rect[3];
    }
    if (alpha) *alpha = g->glyphFade[k] / 100;
    return 0;
}

void CMSG::GetVoice(int32_t* kind, int32_t* id, int32_t* character) const
{
    if (kind) *kind = s.voice[0];
    if (id) *id = s.voice[1];
    if (character) *character = s.voice[2];
}

void CMSG::SetVoice(int32_t kind, int32_t id, int32_t character)
{
    s.voice[0] = kind;
    s.voice[1] = id;
    s.voice[2] = character;
}

void CMSG::InitWaitIcon(int32_t frameWidth, int32_t frameHeight, int32_t frameCount, float frameTime)
{
    // Clamped because the saved fields have 16 bits and a larger size would wrap.
    s.waitIconWidth = static_cast<uint16_t>(std::min(std::max(frameWidth, 0), 65535));
    s.waitIconHeight = static_cast<uint16_t>(std::min(std::max(frameHeight, 0), 65535));
    s.waitIconFrameCount = std::max(frameCount, 0);
    s.waitIconFrameTime = frameTime;
    s.waitIconFrame = 0;
}

void CMSG::SetWaitIconPlacement(int32_t mode, int32_t x, int32_t y)
{
    // Hiding keeps the earlier mode and position.
    if (mode == -1) {
        s.flags |= MSG_WAIT_ICON_HIDDEN;
        return;
    }
    s.flags &= ~MSG_WAIT_ICON_HIDDEN;
    s.waitIconMode = mode;
    s.waitIconX = x;
    s.waitIconY = y;
}

int CMSG::IsWaitIconShown() const
{
    return !(s.flags & MSG_WAIT_ICON_HIDDEN) && (s.flags & (MSG_SHOWN | MSG_STOPPED)) != 0;
}

void CMSG::GetWaitIconPos(int32_t px, int32_t py, int32_t* x, int32_t* y) const
{
    // In mode 1 the stored position is an offset from px and py; in other modes it is used as it
    // is.
    const bool relative = s.waitIconMode == 1;
    if (x) *x = relative ? px + s.waitIconX : s.waitIconX;
    if (y) *y = relative ? py + s.waitIconY : s.waitIconY;
}

void CMSG::AnimateWaitIcon(float dt)
{
    s.waitIconTimer += dt;
    const float t = s.waitIconFrameTime;
    // Written as negated comparisons so that a NaN also returns here.
    if (!(t > 0.0f) || !(s.waitIconTimer >= t)) return;
    s.waitIconTimer -= t;
    // One call moves at most one frame, and the time carried over is capped at one frame. With a
    // frame time of 4 and the timer at 14, 10 remains and is cut to 4.
    if (s.waitIconTimer > t) s.waitIconTimer = t;
    ++s.waitIconFrame;
    if (s.waitIconFrame >= s.waitIconFrameCount || s.waitIconFrame < 0) s.waitIconFrame = 0;
}

void CMSG::GetWaitIconFrame(int32_t, int32_t pictureHeight, int32_t* sx, int32_t* sy, int32_t* w, int32_t* h) const
{
    const int32_t fw = s.waitIconWidth, fh = s.waitIconHeight;
    // Frames run down each column, then on to the next. A picture 128 high with frames of 32 holds
    // 4 per column, so frame 5 is in column 1, row 1. A zero frame height, or a picture lower than
    // one frame, gives position 0, 0.
    const int32_t perColumn = fh > 0 ? pictureHeight / fh : 0;
    const int32_t k = std::max(s.waitIconFrame, 0);
    if (sx) *sx = perColumn > 0 ? (k / perColumn) * fw : 0;
    if (sy) *sy = perColumn > 0 ? (k % perColumn) * fh : 0;
    if (w) *w = fw;
    if (h) *h = fh;
}
