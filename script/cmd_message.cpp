// Message, message-setting, backlog, variable, text-overlay, script-button, auto-free-layer and
// choice-time-limit commands.
#include "script/cmd_message.h"

#include <cstdio>
#include <cstring>

#include "core/modemanager.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/effects_fonts.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/layer.h"
#include "graphics/picture_load.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/font.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "script/backlog.h"
#include "script/msg.h"
#include "script/command_table.h"
#include "script/script.h"

// Script commands that drive the message engine and the saved game state around it. A handler
// takes its arguments from the task, checks them in a short-circuit chain, then writes to g_Msg or
// g_GameData and returns SCRIPT_OK, or SCRIPT_STOP when a check or call fails. The msg command
// does the most: it logs the text, decides whether it may be skipped, lays it out, restarts bound
// animations and usually pauses its task. The overlay commands share one record in g_GameData: a
// target is chosen first, then a text is drawn to a surface attached to that layer. The functions
// outside the namespace redraw, reset or remove that state.
CMD_MESSAGE_LINKS g_CmdMessageLinks = {nullptr, nullptr};

namespace {

typedef CSCRIPT S;
typedef CSCRIPT_TASK T;

enum : int32_t { MSG_FONT_SLOT = 4, RUBY_FONT_SLOT = 5, SCRIPT_VOICE_BASE = 10, SCRIPT_CHANNELS = 16 };

// Reads an argument word as signed, so 0xFFFFFFFF becomes -1, the value several commands take as
// "none".
int32_t I(uint32_t v) { return static_cast<int32_t>(v); }

// The array holds usable values only after this returns true, so it stands first in each chain of
// checks.
bool Pop(S* s, T* t, uint32_t* a, int n) { return s->PopArgs(t, a, n) == 0; }

// Each failed check stops the run with a trace line naming the command.
bool Bad(S* s, T* t, const char* cmd, const char* what)
{
    char line[112];
    std::snprintf(line, sizeof(line), "%s: %s", cmd, what);
    s->Fault(t, line);
    // The constant false lets a checker return this call directly; an int handler writes
    // "Bad(...), SCRIPT_STOP" to turn it into its own result.
    return false;
}

bool Index(S* s, T* t, const char* cmd, uint32_t v, int32_t count, const char* what)
{
    // Valid values run from 0 to count - 1. Going through the signed form makes a word such as
    // 0xFFFFFFFF fail as -1.
    const int32_t n = I(v);
    if (n < 0 || n >= count) return Bad(s, t, cmd, what);
    return true;
}

bool Int16(S* s, T* t, const char* cmd, const uint32_t* v, int n)
{
    for (int i = 0; i < n; ++i) {
        // Both limits are accepted. Callers later narrow such values to int16_t, where an
        // unchecked 40000 would turn into -25536.
        if (I(v[i]) < -32768 || I(v[i]) > 32767) return Bad(s, t, cmd, "value outside 16 bits");
    }
    return true;
}

bool Engine(S* s, T* t, const char* cmd) { return g_Msg ? true : Bad(s, t, cmd, "no message engine"); }

// A string of the task's string area with its length, bounded by the end of the area.
bool Text(S* s, T* t, const char* cmd, uint32_t offset, const char** out, size_t* len)
{
    // The string area is what remains of the task after its code. With an area of 0 every offset
    // fails the next test, which also keeps area - offset from wrapping below.
    const uint32_t area = t->size - t->codeLength;
    if (offset >= area) return Bad(s, t, cmd, "string offset outside the string area");
    const char* p = s->GetString(t, offset);
    // The scan stops at the end of the area. With an area of 100 and an offset of 96, four bytes
    // remain: a length of 3 has its terminator inside, a length of 4 means none was found.
    const size_t n = strnlen(p, area - offset);
    if (n == area - offset) return Bad(s, t, cmd, "string without its terminator");
    *out = p;
    if (len) *len = n;
    return true;
}

// Copies text into a fixed array, zero-filled; a text that does not fit stops the run.
bool CopyText(S* s, T* t, const char* cmd, char* dst, size_t dstBytes, const char* text, size_t len)
{
    // A length equal to dstBytes is refused too, since the terminator needs a byte. The test comes
    // before the fill, so a refused text leaves the old content as it was.
    if (len >= dstBytes) return Bad(s, t, cmd, "text too long");
    std::memset(dst, 0, dstBytes);
    std::memcpy(dst, text, len);
    return true;
}

// The window's device context with a GDI font selected, released on leaving.
class FontDc {
public:
    // The font starts as null because Select first deselects whatever the member holds. The
    // context stays null when the platform supplies no getWindowDC.
    explicit FontDc(int32_t fontSlot) : dc(g_SystemOs.getWindowDC ? g_SystemOs.getWindowDC() : nullptr), font(nullptr)
    {
        Select(fontSlot);
    }
    ~FontDc()
    {
        // The font has to leave the context before the context is given back.
        Deselect();
        if (dc && g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
    }
    // A copy would release the same device context a second time.
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    void Select(int32_t fontSlot)
    {
        // One font at a time: the previous one is taken out before the next goes in, so a single
        // object can serve message text and then ruby.
        Deselect();
        font = g_Fonts[fontSlot];
        if (dc && font) font->Select(dc);
    }
    void* Get() const { return dc; }

private:
    void Deselect()
    {
        // The same test as in Select, so a font is deselected only if it was selected.
        if (dc && font) font->Deselect(dc);
        font = nullptr;
    }
    void* dc;
    CFONT* font;
};

TEXT_OVERLAY_BLOCK& Overlay() { return g_GameData.textOverlay; }

// Every layer (record and live object) that shows surface 299 lets it go, except keep.
void DetachOverlay(int32_t keep)
{
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        // A keep of -1 matches no layer, so the surface is then detached from all of them.
        if (i == keep) continue;
        if (g_LayerRecords[i].overlaySurface == SURF_TEXT_OVERLAY) g_LayerRecords[i].overlaySurface = -1;
        if (g_Layers[i] && g_Layers[i]->GetState()->overlaySurface == SURF_TEXT_OVERLAY)
            g_Layers[i]->GetState()->overlaySurface = -1;
    }
}

// --- message --------------------------------------------------------------------------------

bool IsVoiceArchive(const char* name)
{
    // The bound stops the compare after SOUND_NAME_BYTES, even if the name fills its array without
    // a terminator.
    return std::strncmp(name, "sound.dat", SOUND_NAME_BYTES) == 0 ||
           std::strncmp(name, "update.dat", SOUND_NAME_BYTES) == 0;
}

int Cmd_msg(S* s, T* t)
{
    uint32_t type = 0, offset = 0;
    if (s->FetchOperand(t, &type, &offset)) return SCRIPT_STOP;
    const char* text;
    size_t length;
    if (!Text(s, t, "msg", offset, &text, &length) || !Engine(s, t, "msg")) return SCRIPT_STOP;
    if (length > 0x7FFFFFFF) return Bad(s, t, "msg", "text too long"), SCRIPT_STOP;
    CMSG* msg = g_Msg;
    // Cleared first, so a text that is new or not tracked does not inherit the mark of the message
    // before it.
    msg->SetAlreadyRead(0);

    char name[64] = "";
    int index = -1;
    // The text is filed under the main task's script, even when another task runs the command. The
    // history key is this 16-bit index together with the string offset.
    s->GetTaskName(s->GetMainTask(), name, &index);
    const uint16_t scriptIndex = static_cast<uint16_t>(index);
    const bool readOnlySkip = g_SystemData.settings.skipMode == 1;
    // Skipping is allowed unless skipMode is 1 and the text is not known to be read. On a first
    // visit found is 0 and skip becomes 0; on the second the text is found and skip stays 1.
    int skip = 1;
    if (Backlog_IsEnabledFor(name)) {
        int32_t kind = -1, id = -1, character = -1;
        const int32_t vc = Save_VoiceChannel();
        // A voice is logged with the text only when the script's voice channel holds a voice
        // archive. Channel 3, for example, is looked up at entry 13 of g_SoundChannels.
        if (vc >= 0 && vc < SCRIPT_CHANNELS && IsVoiceArchive(g_SoundChannels[SCRIPT_VOICE_BASE + vc].name)) {
            msg->GetVoice(&kind, &id, &character);
            // The voice is used up by this entry; left in place, it would be logged again with the
            // next message.
            if (id != -1) msg->SetVoice(-1, -1, -1);
        }
        Backlog_Add(scriptIndex, offset, kind, id, character);
        int found = 0;
        // A nonzero return is a failure and stops the run; whether the text was read comes back in
        // found.
        if (MsgHistory_IsRead(scriptIndex, offset, &found)) return SCRIPT_STOP;
        if (!found) {
            MsgHistory_Add(scriptIndex, offset);
            if (readOnlySkip) skip = 0;
        } else {
            msg->SetAlreadyRead(1);
        }
    } else if (readOnlySkip) {
        // No history is kept for this script, so its text counts as unread.
        skip = 0;
    }
    msg->SetSkipAllowed(skip);

    int failed;
    // Font kinds below FONT_MESSAGE_FACES are measured with GDI fonts through a device context and
    // a size of -1. The others need no context and take their size from the font slot.
    if (msg->GetFontKind() < FONT_MESSAGE_FACES) {
        FontDc dc(MSG_FONT_SLOT);
        failed = msg->Parse(dc.Get(), text, static_cast<int32_t>(length), -1, Msg_GameVariables());
        if (!failed) {
            // Ruby is laid out with its own font, and only after Parse has succeeded.
            dc.Select(RUBY_FONT_SLOT);
            msg->LayoutRuby(dc.Get(), -1);
        }
    } else {
        failed = msg->Parse(nullptr, text, static_cast<int32_t>(length), G2D_GetFontSize(0, FONT_SLOT_MESSAGE),
                            Msg_GameVariables());
        if (!failed) msg->LayoutRuby(nullptr, G2D_GetFontSize(0, FONT_SLOT_RUBY));
    }
    if (failed) {
        Debug_Printf("[error] msg: text error at string %u.\n", offset);
        return SCRIPT_STOP;
    }

    // Both hooks are optional, and both run after the new text has been parsed and laid out.
    // Choices are laid out only in the game mode.
    if (g_SaveLinks.renderMessageLines) g_SaveLinks.renderMessageLines();
    if (g_ModeManager && g_ModeManager->GetMode() == MODE_GAME && g_CmdMessageLinks.layoutChoices)
        g_CmdMessageLinks.layoutChoices();

    // Cell animations bound to messages start their driving task again.
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        if (!g_Layers[i]) continue;
        LAYER_ANIM anim;
        // This is a local copy, so the changed active flag takes effect only through SetAnim
        // below.
        g_Layers[i]->GetAnim(&anim);
        if (static_cast<uint16_t>(anim.taskId) == TID_NONE || anim.mode != 1) continue;
        anim.active = 1;
        g_Layers[i]->SetAnim(anim);
        // The driving task may no longer exist; a negative slot means there is nothing to resume.
        const int slot = s->FindTaskByTid(static_cast<uint16_t>(anim.taskId));
        if (slot >= 0) s->SetTaskPaused(slot, 0);
    }

    bool noWait = false;
    for (int32_t i = 0; i < msg->GetSegmentCount(); ++i) {
        // One segment with SEG_NOWAIT is enough to let the script run on past the whole message.
        if (msg->TestSegmentFlags(i, SEG_NOWAIT)) noWait = true;
    }
    // Pauses the task that ran the command, which need not be the main task. The handler still
    // returns SCRIPT_OK.
    if (!noWait) t->flags |= TASK_PAUSED;
    return SCRIPT_OK;
}

// --- message engine settings ----------------------------------------------------------------

int Cmd_msgVisible(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1) || !Engine(s, t, "msgVisible")) return SCRIPT_STOP;
    // With no segments there is no text to show or hide, so the flag is left alone and the script
    // continues.
    if (g_Msg->GetSegmentCount() >= 1) g_Msg->SetFlags(MSG_TEXT_VALID, a[0] != 0);
    return SCRIPT_OK;
}

int Cmd_msgFont(S* s, T* t)
{
    uint32_t a[5];
    if (!Pop(s, t, a, 5) || !Engine(s, t, "msgFont")) return SCRIPT_STOP;
    for (int i = 0; i < 5; ++i) {
        if (I(a[i]) < 0) return Bad(s, t, "msgFont", "negative font value"), SCRIPT_STOP;
    }
    // The engine and the font loader must get the same five values, because msg and txtOverlay
    // later choose their drawing path from the engine's font kind.
    g_Msg->SetFontParams(I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]));
    return Font_LoadMessageFonts(I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4])) ? SCRIPT_STOP : SCRIPT_OK;
}

int Cmd_msgStyle(S* s, T* t)
{
    uint32_t a[4];
    if (!Pop(s, t, a, 4) || !Engine(s, t, "msgStyle")) return SCRIPT_STOP;
    // txtOverlay copies this style into its record, so a change reaches overlays made afterwards
    // and not the one already drawn.
    g_Msg->SetTextStyle(I(a[0]), I(a[1]), I(a[2]), I(a[3]));
    return SCRIPT_OK;
}

int Cmd_msgLayout(S* s, T* t)
{
    uint32_t a[4];
    if (!Pop(s, t, a, 4) || !Engine(s, t, "msgLayout") || !Int16(s, t, "msgLayout", a, 4)) return SCRIPT_STOP;
    g_Msg->SetTextLayout(I(a[0]), I(a[1]), I(a[2]), I(a[3]));
    return SCRIPT_OK;
}

int Cmd_msgWaitIcon(S* s, T* t)
{
    uint32_t a[3];
    // Only the two placement values are held to 16 bits; the mode has its own narrower range, -1
    // to 1.
    if (!Pop(s, t, a, 3) || !Engine(s, t, "msgWaitIcon") || !Int16(s, t, "msgWaitIcon", a + 1, 2)) return SCRIPT_STOP;
    if (I(a[0]) < -1 || I(a[0]) > 1) return Bad(s, t, "msgWaitIcon", "bad mode"), SCRIPT_STOP;
    g_Msg->SetWaitIconPlacement(I(a[0]), I(a[1]), I(a[2]));
    return SCRIPT_OK;
}

int Cmd_msgActive(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1) || !Engine(s, t, "msgActive")) return SCRIPT_STOP;
    // The sense is reversed: argument 0 sets MSG_FROZEN and any other value clears it.
    g_Msg->SetFlags(MSG_FROZEN, a[0] == 0);
    return SCRIPT_OK;
}

int Cmd_msgSpeed(S* s, T* t)
{
    uint32_t a[2];
    if (!Pop(s, t, a, 2) || !Engine(s, t, "msgSpeed")) return SCRIPT_STOP;
    // The count is one higher than usual, so values from 0 up to and including MSG_SPEED_COUNT
    // pass.
    if (!Index(s, t, "msgSpeed", a[0], MSG_SPEED_COUNT + 1, "bad forced speed")) return SCRIPT_STOP;
    if (I(a[1]) < 0) return Bad(s, t, "msgSpeed", "negative page delay"), SCRIPT_STOP;
    g_Msg->SetForcedSpeed(I(a[0]));
    // A forced speed of 0 keeps the current page delay, though the second argument must still be
    // non-negative.
    if (a[0] != 0) g_Msg->SetPageEndDelay(static_cast<float>(I(a[1])));
    // The new speed takes effect through the options hook if one is set, otherwise directly.
    if (g_SaveLinks.optionApplySettings) g_SaveLinks.optionApplySettings();
    else Msg_ApplySpeed();
    return SCRIPT_OK;
}

// A layer argument that may be -1 for none.
bool OptionalLayer(S* s, T* t, const char* cmd, uint32_t v)
{
    // The test for -1 has to come first, since Index refuses negative numbers.
    return I(v) == -1 || Index(s, t, cmd, v, LAYER_SCRIPT_COUNT, "bad layer number");
}

int Cmd_msgWindow(S* s, T* t)
{
    uint32_t a[5];
    if (!Pop(s, t, a, 5) || !Engine(s, t, "msgWindow")) return SCRIPT_STOP;
    if (!Index(s, t, "msgWindow", a[0], MSG_WINDOW_COUNT, "bad window") || !OptionalLayer(s, t, "msgWindow", a[1]) ||
        !OptionalLayer(s, t, "msgWindow", a[2]))
        return SCRIPT_STOP;
    const int32_t frame = I(a[1]), name = I(a[2]);
    int32_t w = 0, h = 0;
    // The window takes its size from the frame layer's picture. With no frame, or no readable
    // surface, the size passed on is 0 by 0.
    if (frame >= 0 && G2D_GetSurfaceSize(SURF_LAYER + static_cast<uint32_t>(frame), &w, &h) != 0) w = h = 0;
    g_Msg->SetWindowDef(I(a[0]), frame, name, I(a[3]), I(a[4]), w, h);
    // Both layers are hidden once the window refers to them. A layer number without a live object
    // is still stored in the definition.
    if (frame >= 0 && g_Layers[frame]) g_Layers[frame]->SetVisible(0);
    if (name >= 0 && g_Layers[name]) g_Layers[name]->SetVisible(0);
    return SCRIPT_OK;
}

int Cmd_msgColor(S* s, T* t)
{
    uint32_t a[4];
    if (!Pop(s, t, a, 4) || !Engine(s, t, "msgColor")) return SCRIPT_STOP;
    if (!Index(s, t, "msgColor", a[0], MSG_COLOUR_SLOT_COUNT, "bad colour slot")) return SCRIPT_STOP;
    for (int i = 1; i < 4; ++i) {
        // The unsigned compare also catches negative values: -1 arrives as 4294967295.
        if (a[i] > 255) return Bad(s, t, "msgColor", "colour outside 0 to 255"), SCRIPT_STOP;
    }
    g_Msg->SetColour(I(a[0]), I(a[1]), I(a[2]), I(a[3]));
    return SCRIPT_OK;
}

int Cmd_msgRubyLayout(S* s, T* t)
{
    uint32_t a[3];
    if (!Pop(s, t, a, 3) || !Engine(s, t, "msgRubyLayout") || !Int16(s, t, "msgRubyLayout", a, 3)) return SCRIPT_STOP;
    g_Msg->SetRubyLayout(I(a[0]), I(a[1]), I(a[2]));
    return SCRIPT_OK;
}

int Cmd_msgRuby(S* s, T* t)
{
    uint32_t a[2];
    const char* text;
    size_t len;
    if (!Pop(s, t, a, 2) || !Engine(s, t, "msgRuby") ||
        !Index(s, t, "msgRuby", a[0], MSG_RUBY_COUNT, "bad ruby index") || !Text(s, t, "msgRuby", a[1], &text, &len))
        return SCRIPT_STOP;
    // A text of exactly MSG_RUBY_BYTES is refused as well, leaving room for the terminator.
    if (len >= static_cast<size_t>(MSG_RUBY_BYTES)) return Bad(s, t, "msgRuby", "text too long"), SCRIPT_STOP;
    g_Msg->SetRubyString(I(a[0]), text);
    return SCRIPT_OK;
}

int Cmd_msgPauseChar(S* s, T* t)
{
    uint32_t a[3];
    const char* text;
    if (!Pop(s, t, a, 3) || !Engine(s, t, "msgPauseChar") ||
        !Index(s, t, "msgPauseChar", a[0], MSG_PAUSE_CHAR_COUNT, "bad table index") ||
        !Text(s, t, "msgPauseChar", a[1], &text, nullptr))
        return SCRIPT_STOP;
    // -1 is the one negative multiplier accepted.
    if (I(a[2]) < -1) return Bad(s, t, "msgPauseChar", "bad multiplier"), SCRIPT_STOP;
    g_Msg->SetPauseChar(I(a[0]), text, I(a[2]));
    return SCRIPT_OK;
}

int Cmd_msgEvent(S* s, T* t)
{
    uint32_t a[5];
    if (!Pop(s, t, a, 5) || !Engine(s, t, "msgEvent") ||
        !Index(s, t, "msgEvent", a[0], MSG_EVENT_COUNT, "bad event index"))
        return SCRIPT_STOP;
    // Only the index is checked here; the four values go to the engine as raw words.
    g_Msg->SetEvent(I(a[0]), a[1], a[2], a[3], a[4]);
    return SCRIPT_OK;
}

// --- backlog and variables ------------------------------------------------------------------

int Cmd_logEnable(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    Backlog_SetEnabled(a[0] != 0);
    return SCRIPT_OK;
}

int Cmd_logClear(S* s, T* t)
{
    uint32_t a[1];
    // The argument must be taken off even though its value plays no part in clearing.
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    Backlog_Clear();
    return SCRIPT_OK;
}

int Cmd_strVarSet(S* s, T* t)
{
    uint32_t a[2];
    const char* text;
    size_t len;
    // The order matters: the variable's address is formed in the last call, which runs only after
    // Index has accepted the number.
    if (!Pop(s, t, a, 2) || !Index(s, t, "strVarSet", a[0], MSG_STRING_VAR_COUNT, "bad variable") ||
        !Text(s, t, "strVarSet", a[1], &text, &len) ||
        !CopyText(s, t, "strVarSet", g_GameData.stringVars[I(a[0])], MSG_STRING_VAR_BYTES, text, len))
        return SCRIPT_STOP;
    return SCRIPT_OK;
}

int Cmd_intVarSet(S* s, T* t)
{
    uint32_t a[2];
    if (!Pop(s, t, a, 2) || !Index(s, t, "intVarSet", a[0], MSG_INT_VAR_COUNT, "bad variable")) return SCRIPT_STOP;
    g_GameData.intVars[I(a[0])] = I(a[1]);
    return SCRIPT_OK;
}

// --- text overlay ---------------------------------------------------------------------------

int Cmd_txtOverlayTarget(S* s, T* t)
{
    uint32_t a[3];
    if (!Pop(s, t, a, 3) || !OptionalLayer(s, t, "txtOverlayTarget", a[0]) ||
        !Int16(s, t, "txtOverlayTarget", a + 1, 2))
        return SCRIPT_STOP;
    TEXT_OVERLAY_BLOCK& o = Overlay();
    // This only stores the target and position. They reach a layer when txtOverlay next draws a
    // text; with a target of -1, that command stops the run.
    o.targetLayer = I(a[0]);
    o.x = static_cast<int16_t>(I(a[1]));
    o.y = static_cast<int16_t>(I(a[2]));
    return SCRIPT_OK;
}

int Cmd_txtOverlay(S* s, T* t)
{
    uint32_t a[1];
    const char* text;
    size_t len;
    if (!Pop(s, t, a, 1) || !Text(s, t, "txtOverlay", a[0], &text, &len)) return SCRIPT_STOP;
    // An empty text removes the overlay. This comes before the engine and target checks, so
    // removal works without either.
    if (len == 0) {
        TextOverlay_Remove();
        return SCRIPT_OK;
    }
    if (!Engine(s, t, "txtOverlay")) return SCRIPT_STOP;
    TEXT_OVERLAY_BLOCK& o = Overlay();
    const int32_t layer = o.targetLayer;
    if (layer < 0 || layer >= LAYER_SCRIPT_COUNT || !g_Layers[layer])
        return Bad(s, t, "txtOverlay", "no target layer"), SCRIPT_STOP;
    int32_t w = 0, h = 0;
    // The overlay is made as large as the layer's picture. The upper limit is there because the
    // record keeps both sizes in 16 bits.
    if (G2D_GetSurfaceSize(SURF_LAYER + static_cast<uint32_t>(layer), &w, &h) != 0 || w <= 0 || h <= 0 || w > 32767 ||
        h > 32767)
        return Bad(s, t, "txtOverlay", "target layer has no picture"), SCRIPT_STOP;

    // Expanded into room enough for every variable, then held to the record's 31 bytes.
    char expanded[TEXT_OVERLAY_TEXT_BYTES + MSG_STRING_VAR_COUNT * MSG_STRING_VAR_BYTES];
    // Goes in as the room available and comes back as the length of the expanded text.
    int32_t n = sizeof(expanded);
    Msg_ExpandVariables(Msg_GameVariables(), expanded, &n, text);
    // The last check before anything is changed, so a refused text leaves the previous overlay in
    // place.
    if (n < 0 || n >= TEXT_OVERLAY_TEXT_BYTES) return Bad(s, t, "txtOverlay", "text too long"), SCRIPT_STOP;

    // Keeps the overlay surface on one layer: when the target has changed, the old layer lets go
    // before the new one is attached.
    DetachOverlay(layer);
    // The link is written twice, to the layer's record and to its live object, which have to
    // agree.
    g_LayerRecords[layer].overlaySurface = SURF_TEXT_OVERLAY;
    g_LayerRecords[layer].overlayX = o.x;
    g_LayerRecords[layer].overlayY = o.y;
    LAYER_STATE* live = g_Layers[layer]->GetState();
    live->overlaySurface = SURF_TEXT_OVERLAY;
    live->overlayX = o.x;
    live->overlayY = o.y;

    TEXT_OVERLAY& r = o.overlay;
    // Must be set before the render call, which returns at once for an inactive record.
    r.active = 1;
    r.width = static_cast<int16_t>(w);
    r.height = static_cast<int16_t>(h);
    // Font kind, style, spacing and colours are copied from the engine, so the record can be drawn
    // again after a load whatever the engine's settings are then.
    r.fontKind = static_cast<uint32_t>(g_Msg->GetFontKind());
    r.style = g_Msg->GetTextStyle();
    r.charSpacing = static_cast<uint32_t>(g_Msg->GetCharSpacing());
    for (int32_t slot = 0; slot < 2; ++slot) {
        int32_t c[3];
        g_Msg->GetColour(slot, &c[0], &c[1], &c[2]);
        uint8_t* dst = slot == 0 ? r.colour0 : r.colour1;
        for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>(c[k]);
    }
    // The length is below the array size, so this fill also supplies the terminator.
    std::memset(r.text, 0, sizeof(r.text));
    std::memcpy(r.text, expanded, static_cast<size_t>(n));
    TextOverlay_Render(&r);
    return SCRIPT_OK;
}

// --- script buttons, auto-free layers, choice time limit ------------------------------------

int Cmd_btnState(S* s, T* t)
{
    uint32_t a[2];
    if (!Pop(s, t, a, 2) || !Index(s, t, "btnState", a[0], SCRIPT_BUTTON_COUNT, "bad button")) return SCRIPT_STOP;
    static const uint32_t kStates[3] = {SCRIPT_BUTTON_HIDDEN, SCRIPT_BUTTON_SELECTABLE, SCRIPT_BUTTON_SHOWN_ONLY};
    // The value is unsigned, so a negative state fails here too and never indexes the table.
    if (a[1] > 2) {
        Debug_Printf("[error] btnState: bad state (%d).\n", I(a[1]));
        return SCRIPT_STOP;
    }
    g_GameData.scriptButtons[I(a[0])].state = kStates[a[1]];
    return SCRIPT_OK;
}

int Cmd_btnRect(S* s, T* t)
{
    uint32_t a[5];
    if (!Pop(s, t, a, 5) || !Index(s, t, "btnRect", a[0], SCRIPT_BUTTON_COUNT, "bad button") ||
        !Int16(s, t, "btnRect", a + 1, 4))
        return SCRIPT_STOP;
    SCRIPT_BUTTON& b = g_GameData.scriptButtons[I(a[0])];
    b.x = static_cast<int16_t>(I(a[1]));
    b.y = static_cast<int16_t>(I(a[2]));
    b.w = static_cast<int16_t>(I(a[3]));
    b.h = static_cast<int16_t>(I(a[4]));
    const int32_t row = SCRIPT_BUTTON_ROW_FIRST + I(a[0]);
    // The rectangle is always kept in the game data. The button set is updated only if its present
    // table reaches this row; button 2, for instance, needs SCRIPT_BUTTON_ROW_FIRST + 3 rows.
    if (row < g_ButtonSet.GetCount()) g_ButtonSet.SetRect16(row, b.x, b.y, b.w, b.h);
    return SCRIPT_OK;
}

int Cmd_autoFreeLayer(S* s, T* t)
{
    uint32_t a[2];
    if (!Pop(s, t, a, 2) || !Index(s, t, "autoFreeLayer", a[0], AUTO_FREE_LAYER_COUNT, "bad entry") ||
        !OptionalLayer(s, t, "autoFreeLayer", a[1]))
        return SCRIPT_STOP;
    // -1 empties the entry. A layer named here is released when AutoFreeLayers_Release runs.
    Overlay().autoFreeLayers[I(a[0])] = I(a[1]);
    return SCRIPT_OK;
}

int Cmd_selectTimeLimit(S* s, T* t)
{
    uint32_t a[1];
    if (!Pop(s, t, a, 1)) return SCRIPT_STOP;
    const int32_t frames = I(a[0]);
    // frames x 1000 must stay inside 32 bits.
    if (frames < 0 || frames > 0x7FFFFFFF / 1000) return Bad(s, t, "selectTimeLimit", "bad frame count"), SCRIPT_STOP;
    // Frames count as sixtieths of a second. Multiplying first keeps the fraction: 100 frames give
    // 100000 / 60 = 1666, while dividing first would give 1000.
    const int32_t ms = frames * 1000 / 60;
    g_GameData.choiceTimeLimit = static_cast<uint32_t>(ms);
    // The clock starts when the limit is set, so time before the choice appears counts as well.
    g_GameData.choiceStartTime = Save_Milliseconds();
    Debug_Printf("    msg: select - time limit = %d msec.\n", ms);
    return SCRIPT_OK;
}

}  // namespace

// After a game load: the saved record is outside data, so it is drawn only when its size is
// that of its target layer's picture, as the overlay command made it.
void TextOverlay_RenderSaved()
{
    const TEXT_OVERLAY_BLOCK& o = Overlay();
    if (!o.overlay.active) return;
    int32_t w = 0, h = 0;
    const int32_t layer = o.targetLayer;
    // The range test guards the surface lookup that follows it. The layer pictures must already be
    // loaded when this runs, or the sizes cannot match.
    if (layer < 0 || layer >= LAYER_SCRIPT_COUNT ||
        G2D_GetSurfaceSize(SURF_LAYER + static_cast<uint32_t>(layer), &w, &h) != 0 || w != o.overlay.width ||
        h != o.overlay.height) {
        Debug_Printf("[error] txtOverlay: saved overlay does not match its layer.\n");
        return;
    }
    TextOverlay_Render(&o.overlay);
}

void TextOverlay_Reset()
{
    TEXT_OVERLAY_BLOCK& o = Overlay();
    o.targetLayer = -1;
    // Only the record is reset; the surface and the layers' links stay. TextOverlay_Remove does
    // nothing once active is 0, so it has to be called before this if those must go too.
    o.overlay.active = 0;
    o.x = o.y = 0;
}

int TextOverlay_Render(const TEXT_OVERLAY* r)
{
    // No record or an inactive one counts as success. A result of 1 means a size of zero or less,
    // or a surface that could not be created.
    if (!r || !r->active) return 0;
    if (r->width <= 0 || r->height <= 0) return 1;
    // The old surface goes first because the new one uses the same slot and may have another size.
    G2D_ReleaseSurface(SURF_TEXT_OVERLAY);
    if (G2D_CreateSurface(SURF_TEXT_OVERLAY, r->width, r->height, 0) != 0) return 1;
    G2D_Fill(SURF_TEXT_OVERLAY, 0, 0, 0, 0);
    // The record may come from a saved game: its text is drawn only up to its own end.
    char text[TEXT_OVERLAY_TEXT_BYTES];
    std::memcpy(text, r->text, sizeof(text));
    text[sizeof(text) - 1] = 0;
    // Only these four effect bits reach the drawing call; other bits in the stored style are
    // dropped.
    const uint32_t flags = r->style & (G2D_TEXT_SHADOW | G2D_TEXT_BORDER | G2D_TEXT_OUTLINE | G2D_TEXT_GRADIENT);
    const int32_t spacing = static_cast<int32_t>(r->charSpacing);
    // The same split as in msg: the lower font kinds draw through GDI and need a device context,
    // the others draw without one.
    if (r->fontKind < static_cast<uint32_t>(FONT_MESSAGE_FACES)) {
        FontDc dc(MSG_FONT_SLOT);
        G2D_DrawText(0, SURF_TEXT_OVERLAY, 0, 0, 0, dc.Get(), text, flags, r->colour0[0], r->colour0[1], r->colour0[2],
                     r->colour1[0], r->colour1[1], r->colour1[2], FONT_SLOT_GDI, spacing, 0);
    } else {
        G2D_DrawText(0, SURF_TEXT_OVERLAY, 0, 0, 0, nullptr, text, flags, r->colour0[0], r->colour0[1], r->colour0[2],
                     r->colour1[0], r->colour1[1], r->colour1[2], FONT_SLOT_MESSAGE, spacing, 0);
    }
    return 0;
}

void TextOverlay_Remove()
{
    TEXT_OVERLAY_BLOCK& o = Overlay();
    if (!o.overlay.active) return;
    // Layers let go before the surface is released, so none is left pointing at a slot that has
    // been emptied.
    DetachOverlay(-1);
    o.overlay.active = 0;
    G2D_ReleaseSurface(SURF_TEXT_OVERLAY);
}

void AutoFreeLayers_Reset()
{
    // Empty is -1 because 0 is a valid layer; zeroed entries would release layer 0.
    for (int32_t& e : Overlay().autoFreeLayers) e = -1;
}

void AutoFreeLayers_Release()
{
    for (int32_t e : Overlay().autoFreeLayers) {
        // The range test skips empty entries and any number outside the script layers. The entries
        // are kept, so a second call releases the same layers again unless AutoFreeLayers_Reset
        // runs in between.
        if (e >= 0 && e < LAYER_SCRIPT_COUNT) Layer_Release(e);
    }
}

// SCRIPT_MESSAGE_COMMANDS is a list macro that applies the registration macro to its entries, so a
// new handler also needs an entry there to be reachable from scripts.
void Cmd_RegisterMessageCommands(CSCRIPT* script) { SCRIPT_MESSAGE_COMMANDS(SCRIPT_REGISTER_COMMAND) }
