// The game's message window: the rows of the message's items and of the script buttons, the
// segment strips drawn from the message engine's layout, the per-frame reveal with its events
// and the choice time limit, and the draw of frames, glyphs, ruby and the wait icon.
#include <cstring>

#include "screens/config_data.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/effects_fonts.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/font.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "screens/game.h"
#include "screens/game_window.h"
#include "screens/skeleton.h"
#include "script/cmd_message.h"
#include "script/msg.h"
#include "sound/sound.h"

namespace {

enum : int32_t { GDI_MSG_FONT = 4, GDI_RUBY_FONT = 5, PULSE_ALPHA_DISABLED = -128 };

// The item display states.
enum ITEM_DRAW : int32_t { ITEM_PLAIN = 0, ITEM_HOVERED = 1, ITEM_GREYED = 2, ITEM_HIDDEN = 3 };

// Layer numbers in window definitions may be -1 for none, so both ends are tested before one is
// used as an index.
bool ScriptLayer(int32_t layer) { return layer >= 0 && layer < LAYER_SCRIPT_COUNT; }

// The window definition of a segment inside a message window, null when it has none.
const MSG_WINDOW_DEF* WindowOf(int32_t i)
{
    if (!g_Msg->TestSegmentFlags(i, SEG_WINDOW)) return nullptr;
    return g_Msg->GetSegmentWindow(i);
}

// Draws one text into a fresh strip surface; a GDI face goes through the window's device
// context with the font of gdiFont selected.
void DrawStrip(uint32_t surface, int32_t w, int32_t h, const char* text, int32_t gdiFont, int32_t atlasSlot,
               int32_t spacing, int32_t textSlot, int32_t shadowSlot)
{
    // The old surface goes first, so an empty size or a failed creation leaves the line without a
    // strip instead of with its former text.
    G2D_ReleaseSurface(surface);
    if (w <= 0 || h <= 0 || G2D_CreateSurface(surface, w, h, 0) != 0) return;
    G2D_Fill(surface, 0, 0, 0, 0);
    int32_t r = 255, g = 255, b = 255, r2 = 0, g2 = 0, b2 = 0;
    g_Msg->GetColour(textSlot, &r, &g, &b);
    g_Msg->GetColour(shadowSlot, &r2, &g2, &b2);
    // Only these four effects are passed on to the text drawing; other style bits are dropped.
    const uint32_t flags = g_Msg->GetTextStyle() &
                           (G2D_TEXT_SHADOW | G2D_TEXT_BORDER | G2D_TEXT_OUTLINE | G2D_TEXT_GRADIENT);
    // Font kinds below FONT_MESSAGE_FACES are drawn through GDI with a device context. The others
    // take their glyphs from atlasSlot, and dc stays null.
    const bool gdi = g_Msg->GetFontKind() < FONT_MESSAGE_FACES;
    void* dc = gdi && g_SystemOs.getWindowDC ? g_SystemOs.getWindowDC() : nullptr;
    CFONT* font = dc ? g_Fonts[gdiFont] : nullptr;
    if (font) font->Select(dc);
    G2D_DrawText(0, surface, 0, 0, 0, dc, text, flags, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                 static_cast<uint8_t>(b), static_cast<uint8_t>(r2), static_cast<uint8_t>(g2), static_cast<uint8_t>(b2),
                 gdi ? FONT_SLOT_GDI : atlasSlot, spacing, 0);
    // The font has to be taken out of the device context before the context is given back.
    if (font) font->Deselect(dc);
    if (dc && g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
}

// The rows of the items are disabled once a choice is made or has run out.
void DisableItemRows()
{
    const int32_t n = g_Msg->GetItemCount();
    // The second bound keeps the loop within the button slots when a message has more items than
    // that.
    for (int32_t k = 0; k < n && k < SCRIPT_BUTTON_COUNT; ++k) g_CfgGame.buttons[GAME_ROW_ITEM + k].enabled = 0;
}

void RunEvents(uint32_t mask)
{
    for (int32_t e = 0; e < MSG_EVENT_COUNT; ++e) {
        // Bit e stands for event e, and lower numbers run first: a mask of 5 runs events 0 and 2.
        if (!(mask & (1u << e))) continue;
        const MSG_EVENT* ev = g_Msg->GetEvent(e);
        if (!ev) continue;
        // A call event uses a as the script position to call; the two sound kinds use b and c.
        if (ev->kind == MSG_EVENT_CALL) {
            g_GameServices.scriptCall(static_cast<int32_t>(ev->a));
        } else if (ev->kind == MSG_EVENT_SOUND || ev->kind == MSG_EVENT_SOUND2) {
            g_GameServices.eventSound(static_cast<int32_t>(ev->b), static_cast<int32_t>(ev->c));
        }
    }
}

void OnTextFinished()
{
    const int32_t vc = Game_VoiceChannel();
    // The voice is cut off at the end of the text unless the setting voiceOnAdvance is 1.
    if (vc >= 0 && g_SystemData.settings.voiceOnAdvance != 1) g_GameServices.soundRelease(SOUND_CH_SCRIPT + vc);
    g_GameServices.setMainPaused(0);
    // A limit left standing would run on into the next message.
    g_GameData.choiceTimeLimit = 0;
    // The script's per-message colours fall back to the defaults.
    int32_t r, g, b;
    // Slots 8 and 9 hold the default text and shadow colours, which are copied back over the
    // working slots 0 and 1.
    g_Msg->GetColour(8, &r, &g, &b);
    g_Msg->SetColour(0, r, g, b);
    g_Msg->GetColour(9, &r, &g, &b);
    g_Msg->SetColour(1, r, g, b);
    TextOverlay_Remove();
    AutoFreeLayers_Release();
}

// Layers whose cell animation restarts with each message stop once their cell is back at the
// top: mouths close when the text is out.
void StopMessageAnimations()
{
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        CG2DL* layer = g_Layers[i];
        if (!layer) continue;
        LAYER_ANIM anim;
        layer->GetAnim(&anim);
        // An animation in the middle of its cells is left running. This function is called with
        // each draw while the text is fully shown, so it is caught when its source y returns to 0.
        if (anim.mode != 1 || !anim.active || anim.taskId == -1 || layer->GetState()->src[1] != 0) continue;
        anim.active = 0;
        layer->SetAnim(anim);
        g_GameServices.setTaskPaused(anim.taskId, 1);
    }
}

// Rows are set in the game's full table, whichever table the button set uses now.
void SetRow(int32_t row, int32_t x, int32_t y, int32_t w, int32_t h, int32_t enabled)
{
    BUTTON_ENTRY& e = g_CfgGame.buttons[row];
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.enabled = enabled;
}

int32_t ItemDrawState(int32_t item, int32_t row, int32_t hovered)
{
    // Callers pass -1 for a segment that is no item, which is drawn plainly whatever the rows say.
    if (item < 0) return ITEM_PLAIN;
    if (item >= SCRIPT_BUTTON_COUNT) return ITEM_HIDDEN;
    if (g_CfgGame.buttons[row].enabled) return row == hovered ? ITEM_HOVERED : ITEM_PLAIN;
    // Once the item rows are disabled after a choice, the selectable items disappear, while those
    // marked SCRIPT_BUTTON_SHOWN_ONLY stay visible in grey.
    return g_GameData.scriptButtons[item].state == SCRIPT_BUTTON_SHOWN_ONLY ? ITEM_GREYED : ITEM_HIDDEN;
}

int32_t StateAlpha(int32_t state, int32_t own)
{
    switch (state) {
    // Hovered and greyed items ignore the glyph's own alpha. The pulse needs style bit 0x100;
    // without it a hovered item is drawn with 0.
    case ITEM_HOVERED: return (g_Msg->GetTextStyle() & 0x100) ? g_ChoicePulseSeq.GetDataI() : 0;
    case ITEM_GREYED: return PULSE_ALPHA_DISABLED;
    default: return own;
    }
}

}  // namespace

int32_t Game_VoiceChannel()
{
    const int32_t c = g_CfgGame.voiceChannel;
    // A configured channel outside the script's range counts as none, so callers only test for a
    // value of 0 or more.
    return c >= 0 && c < SOUND_CH_SCRIPT_COUNT ? c : -1;
}

// Returns 1 when the message has at least one item. Rows are filled from GAME_ROW_ITEM up, the
// items first and the script buttons in the slots left over.
int Game_LayoutChoices()
{
    if (!g_Msg) return 0;
    int32_t k = 0;
    const int32_t n = g_Msg->GetSegmentCount();
    for (int32_t i = 0; i < n && k < SCRIPT_BUTTON_COUNT; ++i) {
        // k counts items, not segments: if segments 0, 2 and 5 are items, they get slots 0, 1 and
        // 2.
        if (!g_Msg->TestSegmentFlags(i, SEG_ITEM)) continue;
        int32_t x, y, w, h;
        g_Msg->GetSegmentRect(i, &x, &y, &w, &h);
        // A window replaces the size and shifts the position. A segment at 100, 50 with window
        // values -10, -5 and size 300 by 40 gives a row at 90, 45 of 300 by 40.
        if (const MSG_WINDOW_DEF* def = WindowOf(i)) {
            x += def->value0;
            y += def->value1;
            w = def->width;
            h = def->height;
        }
        const SCRIPT_BUTTON& b = g_GameData.scriptButtons[k];
        // A rectangle given by the script, recognised by its positive width, outranks both the
        // segment and its window.
        if (b.w > 0) {
            x = b.x;
            y = b.y;
            w = b.w;
            h = b.h;
        }
        SetRow(GAME_ROW_ITEM + k, x, y, w, h, b.state == SCRIPT_BUTTON_SELECTABLE ? 1 : 0);
        ++k;
    }
    for (int32_t j = k; j < SCRIPT_BUTTON_COUNT; ++j) {
        const SCRIPT_BUTTON& b = g_GameData.scriptButtons[j];
        BUTTON_ENTRY& e = g_CfgGame.buttons[GAME_ROW_ITEM + j];
        // A layer button is only enabled here. Its rectangle comes from
        // Game_UpdateScriptButtonRects, which passes over disabled rows. Slots of any other kind
        // are disabled.
        if (b.kind == SCRIPT_BUTTON_RECT) SetRow(GAME_ROW_ITEM + j, b.x, b.y, b.w, b.h, 1);
        else e.enabled = b.kind == SCRIPT_BUTTON_LAYER ? 1 : 0;
    }
    return k > 0 ? 1 : 0;
}

void Game_RenderMessageLines()
{
    if (!g_Msg) return;
    const int32_t spacing = g_Msg->GetCharSpacing();
    const int32_t rubySpacing = g_Msg->GetRubySpacing();
    const int32_t n = g_Msg->GetSegmentCount();
    // Each segment has one strip surface of the same index, so segments beyond the number of
    // surfaces get none.
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(SURF_MSG_LINE_COUNT); ++i) {
        const MSG_SEGMENT* seg = g_Msg->GetSegment(i);
        if (!seg || seg->length <= 0) continue;
        char text[MSG_SEGMENT_TEXT_BYTES];
        int32_t length = 0;
        g_Msg->GetSegmentText(i, text, &length);
        DrawStrip(SURF_MSG_LINE + i, seg->rect[2], seg->rect[3], text, GDI_MSG_FONT, FONT_SLOT_MESSAGE, spacing,
                  g_Msg->GetSegmentColour(i, 0), g_Msg->GetSegmentColour(i, 1));
        // Ruby gets a strip of its own, in the colours of its segment but with its own font and
        // spacing.
        if (!(seg->flags & SEG_RUBY)) continue;
        const char* ruby = g_Msg->GetRubyText(i);
        if (!ruby || !ruby[0]) continue;
        DrawStrip(SURF_RUBY_LINE + i, seg->rubyRect[2], seg->rubyRect[3], ruby, GDI_RUBY_FONT, FONT_SLOT_RUBY,
                  rubySpacing, g_Msg->GetSegmentColour(i, 0), g_Msg->GetSegmentColour(i, 1));
    }
}

void Game_UpdateMessage()
{
    if (!g_Msg || !g_Msg->IsTextValid()) return;

    // The choice time limit counts wall-clock time.
    const uint32_t limit = g_GameData.choiceTimeLimit;
    // With a start at 1000 and a limit of 5000 the choice runs out in the first update at 6000 or
    // later. A limit of 0 means there is none.
    if (limit != 0 && g_GameServices.milliseconds() - g_GameData.choiceStartTime >= limit) {
        Debug_Printf("    msg: select - time over.\n");
        // The limit is cleared before the click, so the time-out is tried only once even if Click
        // refuses it.
        g_GameData.choiceTimeLimit = 0;
        if (g_Msg->Click(0, 1)) {
            // All bits set tells the script that no item was chosen; a real choice puts its index
            // from 0 upwards there.
            g_GameServices.setResultReg(0xFFFFFFFFu);
            DisableItemRows();
        }
    }

    const int32_t vc = Game_VoiceChannel();
    // Tick is told whether the voice still sounds, so this has to be asked before the call.
    const int voice = vc >= 0 && g_GameServices.soundPlaying(SOUND_CH_SCRIPT + vc) ? 1 : 0;
    uint32_t mask = 0;
    const int result = g_Msg->Tick(g_GameServices.frameDelta(), voice, &mask);
    // The events come before the clean-up, which may release the voice channel and resets the
    // colours.
    if (mask) RunEvents(mask);
    if (result == 0 || result == 2) OnTextFinished();
}

void Game_DrawMessage(int32_t hovered, int32_t firstItemRow)
{
    if (!g_Msg || !g_Msg->IsTextValid() || !g_Msg->TestFlags(MSG_TICKED)) return;
    const SCREEN_SERVICES& sv = g_ScreenServices;
    G2D_SetClipRect(0, 0, g_ScreenW, g_ScreenH);
    int32_t item = 0;
    int32_t lastRight = 0, lastTop = 0;
    const int32_t shown = g_Msg->GetShownSegmentCount();
    // Segments not yet reached by the reveal are left out, as are those that have no strip
    // surface.
    for (int32_t i = 0; i < shown && i < g_Msg->GetSegmentCount() && i < static_cast<int32_t>(SURF_MSG_LINE_COUNT);
         ++i) {
        const bool isItem = g_Msg->TestSegmentFlags(i, SEG_ITEM) != 0;
        const int32_t row = firstItemRow + item;
        int32_t first[4] = {0, 0, 0, 0}, firstAlpha = 0;
        // The first glyph's rectangle is the origin of the whole segment, for the window frame as
        // well as for the place of each glyph in the strip.
        const bool hasGlyph = g_Msg->GetGlyphSpan(i, 0, first, &firstAlpha) == 0;

        if (const MSG_WINDOW_DEF* def = WindowOf(i)) {
            const int32_t frame = def->frameLayer;
            // A definition without a name layer keeps its frame while hovered.
            const int32_t layer = isItem && row == hovered && def->nameLayer != -1 ? def->nameLayer : frame;
            int32_t w = 0, h = 0;
            // The size is that of the normal frame even when the hover layer is drawn, so only
            // that much of the hover picture is shown.
            if (ScriptLayer(frame) && ScriptLayer(layer) && hasGlyph && sv.surfaceSize(SURF_LAYER + frame, &w, &h) == 0)
                sv.blit(SURF_BACKBUFFER, SURF_LAYER + layer, first[0] + def->value0, first[1] + def->value1, 0, 0, w, h,
                        G2D_OP_ALPHA | G2D_OP_CLIP, firstAlpha, 0, 0, 0);
        }

        const int32_t state = ItemDrawState(isItem ? item : -1, row, hovered);
        // The count moves on before a hidden item is skipped; otherwise the items after it would
        // be matched with the wrong rows.
        if (isItem) ++item;
        if (state == ITEM_HIDDEN) continue;

        const int32_t glyphs = g_Msg->GetShownGlyphs(i);
        for (int32_t k = 0; k < glyphs; ++k) {
            int32_t r[4], alpha = 0;
            if (g_Msg->GetGlyphSpan(i, k, r, &alpha) != 0 || r[2] < 0) break;
            // Glyphs are copied one at a time so that each can have its own alpha. With the first
            // glyph at x 100, one at 148 is read from x 48 of the strip.
            sv.blit(SURF_BACKBUFFER, SURF_MSG_LINE + i, r[0], r[1], r[0] - first[0], 0, r[2], r[3],
                    G2D_OP_ALPHA | G2D_OP_CLIP, StateAlpha(state, alpha), 0, 0, 0);
            // The place of the last glyph drawn is kept for the wait icon below; it stays at 0, 0
            // when none was drawn.
            lastRight = r[0] + r[2];
            lastTop = r[1];
        }
        // Ruby is not revealed letter by letter: it appears whole with the segment's first glyph
        // and shares that glyph's alpha.
        if (g_Msg->TestSegmentFlags(i, SEG_RUBY) && glyphs > 0) {
            int32_t x, y, w, h;
            g_Msg->GetRubyRect(i, &x, &y, &w, &h);
            sv.blit(SURF_BACKBUFFER, SURF_RUBY_LINE + i, x, y, 0, 0, w, h, G2D_OP_ALPHA | G2D_OP_CLIP,
                    StateAlpha(state, firstAlpha), 0, 0, 0);
        }
    }

    if (g_Msg->IsWaitIconShown()) {
        const uint32_t icon = SURF_SYSTEM_IMAGE + 30;
        int32_t iw = 0, ih = 0;
        if (sv.surfaceSize(icon, &iw, &ih) == 0) {
            int32_t x, y, sx, sy, w, h;
            g_Msg->GetWaitIconPos(lastRight, lastTop, &x, &y);
            // The frame is cut from the icon picture by its height; the width is not passed.
            g_Msg->GetWaitIconFrame(0, ih, &sx, &sy, &w, &h);
            sv.blit(SURF_BACKBUFFER, icon, x, y, sx, sy, w, h, G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
        }
        // The animation moves on even when the icon's surface could not be measured and nothing
        // was drawn.
        g_Msg->AnimateWaitIcon(g_GameServices.frameDelta());
    }

    if (g_Msg->TestFlags(MSG_SHOWN)) StopMessageAnimations();
}
