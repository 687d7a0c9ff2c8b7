/*
 * Runs an on-screen keyboard: it turns a string variable's text into page and key pairs, lets the
 * player edit them at a cursor, and writes them back as text. Desc hands the callbacks to the
 * screen skeleton, which Init, Main and Uninit call with it. The load job renders one surface per
 * character and fills g_NameEntry; input then changes only pairs, cursor and page, and Draw blits
 * the ready surfaces. Which keys can be clicked is kept in g_ButtonSet, so a page change must go
 * through SwitchPage to keep both in step.
 */
#include "screens/nameentry.h"

#include <cstdio>
#include <cstring>

#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "platform/dat.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/input.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "screens/dialog.h"
#include "screens/game.h"
#include "screens/helpbar.h"
#include "screens/mode_args.h"
#include "screens/skeleton.h"

NAMEENTRY_STATE g_NameEntry;

namespace {

// Ten keys to a line, nine lines to a page; the ideographic space marks a key the page lacks.
const char* const kPages[NAMEENTRY_PAGES] = {
    "あいうえおかきくけこ"
    "さしすせそたちつてと"
    "なにぬねのはひふへほ"
    "まみむめもや　ゆ　よ"
    "らりるれろがぎぐげご"
    "ざじずぜぞだぢづでど"
    "ばびぶべぼぱぴぷぺぽ"
    "わをん　　ぁぃぅぇぉ"
    "ゃゅょ　っ！？・＆－",

    "アイウエオカキクケコ"
    "サシスセソタチツテト"
    "ナニヌネノハヒフヘホ"
    "マミムメモヤ　ユ　ヨ"
    "ラリルレロガギグゲゴ"
    "ザジズゼゾダヂヅデド"
    "バビブベボパピプペポ"
    "ワヲン　ヴァィゥェォ"
    "ャュョ　ッ！？・＆－",

    "ＡＢＣＤＥＦＧＨＩＪ"
    "ＫＬＭＮＯＰＱＲＳＴ"
    "ＵＶＷＸＹＺ　　　　"
    "０１２３４！？・＆－"
    "　　　　　ａｂｃｄｅ"
    "ｆｇｈｉｊｋｌｍｎｏ"
    "ｐｑｒｓｔｕｖｗｘｙ"
    "ｚ　　　　５６７８９"
    "、．：～＋　　　　　",
};
const char kNone[] = "　";

enum SEQ : int32_t { SEQ_FADE = 0, SEQ_GLYPH = 1, SEQ_BLINK = 2, SEQ_COUNT = 3 };
// The skeleton receives the whole array through Desc, while Animate advances only the glyph and
// blink sequences.
CSTEP_SEQ g_Seqs[SEQ_COUNT];
CMODE_MANAGER* g_Manager = nullptr;

// Draw uses -255 itself while this sequence is not running, so the fade starts from the value
// already on screen. It is started with SEQ_HOLD because the keys need the final 0 to stay in
// force afterwards.
const STEP_KEY kGlyphKey = {-255, 0, 15, STEP_LINEAR};
// One blink is 45 frames: 15 down to -128, 15 back to 0, and 15 resting at 0 before the loop
// starts again.
const STEP_KEY kBlinkKeys[3] = {
    {0, -128, 15, STEP_LINEAR},
    {-128, 0, 15, STEP_LINEAR},
    {0, 0, 15, STEP_LINEAR},
};

enum : int32_t {
    FIRST_ENTRY = 385,
    END_ENTRY = 397,
    // The offset is 870 - 385 = 485, so entry 396, the last before END_ENTRY, lands on surface
    // 881, the cursor.
    ENTRY_TO_SURFACE = SURF_NAMEENTRY_BACK - FIRST_ENTRY,
    SURF_DELETE = 871,
    SURF_OK = 873,
    // The six tab pictures fill 875 to 880: page 2 hovered is 875 + 4 + 1 = 880, directly below
    // the cursor picture.
    SURF_TAB = 875,  // + 2 x page, + 1 hovered
};

struct KEY_TEXT {
    // Two bytes of the character and a terminating zero, so that an element can be passed on as a
    // string.
    char text[NAMEENTRY_PAGES][NAMEENTRY_KEYS][3];
    bool present[NAMEENTRY_PAGES][NAMEENTRY_KEYS];
};

// Splits the page strings into single characters on the first call and returns the same table
// afterwards. It steps two bytes at a time, so the literals must be compiled in a two-byte
// encoding.
const KEY_TEXT& Keys()
{
    static const KEY_TEXT keys = [] {
        KEY_TEXT k;
        // Supplies the terminators and leaves keys beyond the end of a short page marked as
        // absent.
        std::memset(&k, 0, sizeof k);
        for (int32_t p = 0; p < NAMEENTRY_PAGES; p++) {
            const char* page = kPages[p];
            const size_t bytes = std::strlen(page);
            // A full page has 180 bytes, so the last key, 89, reads bytes 178 and 179. Testing the
            // second byte keeps half a character from being taken.
            for (int32_t i = 0; i < NAMEENTRY_KEYS && static_cast<size_t>(2 * i + 1) < bytes; i++) {
                k.text[p][i][0] = page[2 * i];
                k.text[p][i][1] = page[2 * i + 1];
                k.present[p][i] = std::memcmp(k.text[p][i], kNone, 2) != 0;
            }
        }
        return k;
    }();
    return keys;
}

NAMEENTRY_CONFIG& Cfg() { return g_CfgNameEntry; }
const BUTTON_ENTRY& Row(int32_t row) { return Cfg().buttons[row]; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The string variable that variable 504 names, or null when it names none.
char* TargetVariable()
{
    const int32_t index = GameVar_Get(GVAR_MODE_ARG0);
    // The number comes from the script, so it is checked against the array before it serves as an
    // index for either reading or writing the name.
    if (index < 0 || index >= static_cast<int32_t>(sizeof g_GameData.stringVars / sizeof g_GameData.stringVars[0])) {
        Debug_Printf("[error] nameentry: bad string variable (%d).\n", index);
        return nullptr;
    }
    return g_GameData.stringVars[index];
}

int DefLoadFont(uint32_t entry)
{
    char path[ENV_PATH_BYTES + 16];
    std::snprintf(path, sizeof path, "%sfont.dat", g_Env.rootPath);
    const size_t bytes = g_WorkMemory.GetSizeBytes();
    // The size parameter has 32 bits. Without the cap, a work memory of exactly 4 GiB would be
    // passed as 0.
    return G2D_LoadFont(0, NAMEENTRY_FONT_SLOT, path, static_cast<int32_t>(entry), Dat_FindOpen(path),
                        g_WorkMemory.GetBuffer(), bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes));
}
void DefReleaseFont() { G2D_ReleaseFont(0, NAMEENTRY_FONT_SLOT); }
void DefDrawGlyph(uint32_t surface, const char* text, const uint8_t rgb[3])
{
    G2D_DrawText(0, surface, 0, 0, 0, nullptr, text, 0, rgb[0], rgb[1], rgb[2], rgb[0], rgb[1], rgb[2],
                 NAMEENTRY_FONT_SLOT, 0, 0);
}
void DefFillRgb(uint32_t surface, const uint8_t rgb[3]) { G2D_FillRgb(surface, rgb[0], rgb[1], rgb[2]); }

const NAMEENTRY_SERVICES kDefaults = {DefLoadFont, DefReleaseFont, DefDrawGlyph, DefFillRgb};

uint32_t GlyphSurface(int32_t page, int32_t key)
{
    // The highest id is 600 + 90 * 2 + 89 = 869, just below SURF_NAMEENTRY_BACK at 870. Another
    // page or more keys would run into the pictures.
    return static_cast<uint32_t>(SURF_NAMEENTRY_GLYPH + NAMEENTRY_KEYS * page + key);
}

// Searches the pages in order and takes the first match, so a sign found on several pages, such as
// the full-width question mark, resolves to page 0. Without a match the output is left untouched,
// which the load job relies on to keep the cell empty.
int32_t FindKey(const char* ch, NAMEENTRY_PAIR* out)
{
    const KEY_TEXT& keys = Keys();
    for (int32_t p = 0; p < NAMEENTRY_PAGES; p++)
        for (int32_t k = 0; k < NAMEENTRY_KEYS; k++)
            if (keys.present[p][k] && std::memcmp(keys.text[p][k], ch, 2) == 0) {
                *out = {k, p};
                return 1;
            }
    return 0;
}

// Makes a page current: its own tab cannot be clicked, the other tabs can, and only keys that hold
// a character on this page are enabled. Draw skips disabled keys, so this also decides what is
// shown.
void SwitchPage(int32_t page)
{
    g_NameEntry.page = page;
    for (int32_t p = 0; p < NAMEENTRY_PAGES; p++) g_ButtonSet.SetEnabled(NAMEENTRY_ROW_TAB + p, p != page);
    for (int32_t k = 0; k < NAMEENTRY_KEYS; k++)
        g_ButtonSet.SetEnabled(NAMEENTRY_ROW_KEY + k, NameEntry_KeyChar(page, k) != nullptr);
    g_Seqs[SEQ_GLYPH].Start(&kGlyphKey, 1, SEQ_HOLD);
}

void RestartBlink() { g_Seqs[SEQ_BLINK].Start(kBlinkKeys, 3, SEQ_LOOP); }

// The order matters: everything is enabled first, then the name field and whatever SwitchPage
// rules out are disabled again.
void OnLoaded()
{
    g_NameEntry.page = 0;
    g_ButtonSet.SetAllEnabled(1);
    g_ButtonSet.SetEnabled(NAMEENTRY_ROW_FIELD, 0);
    SwitchPage(0);
}

void Animate(float frames)
{
    g_Seqs[SEQ_GLYPH].FrameMove(frames);
    g_Seqs[SEQ_BLINK].FrameMove(frames);
}

void Blit(uint32_t src, const BUTTON_ENTRY& r, int32_t alpha)
{
    g_ScreenServices.blit(SURF_BACKBUFFER, src, r.x, r.y, 0, 0, r.w, r.h, G2D_OP_ALPHA, alpha, 0, 0, 0);
}

void Draw(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    int32_t sw = 0, sh = 0;
    s.screenSize(&sw, &sh);
    s.blit(SURF_BACKBUFFER, SURF_NAMEENTRY_BACK, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
    for (int32_t p = 0; p < NAMEENTRY_PAGES; p++) {
        const int32_t row = NAMEENTRY_ROW_TAB + p;
        // The tab of the current page is drawn with -128, which sets it apart from the two that
        // can be chosen.
        Blit(static_cast<uint32_t>(SURF_TAB + 2 * p + (hovered == row)), Row(row), p == g_NameEntry.page ? -128 : 0);
    }
    Blit(static_cast<uint32_t>(SURF_DELETE + (hovered == NAMEENTRY_ROW_DELETE)), Row(NAMEENTRY_ROW_DELETE), 0);
    Blit(static_cast<uint32_t>(SURF_OK + (hovered == NAMEENTRY_ROW_OK)), Row(NAMEENTRY_ROW_OK), 0);

    const int32_t glyphAlpha = g_Seqs[SEQ_GLYPH].IsRunning() ? g_Seqs[SEQ_GLYPH].GetDataI() : -255;
    for (int32_t k = 0; k < NAMEENTRY_KEYS; k++) {
        const int32_t row = NAMEENTRY_ROW_KEY + k;
        if (!g_ButtonSet.IsEnabled(row)) continue;
        const uint32_t glyph = GlyphSurface(g_NameEntry.page, k);
        // The hovered key's own surface is recoloured, drawn and coloured back. The name field
        // below blits from the same surfaces, so leaving the hover colour in would show up in the
        // name.
        if (row == hovered) g_NameEntryServices.fillRgb(glyph, Cfg().hoverColor);
        Blit(glyph, Row(row), glyphAlpha);
        if (row == hovered) g_NameEntryServices.fillRgb(glyph, Cfg().glyphColor);
    }

    const BUTTON_ENTRY& field = Row(NAMEENTRY_ROW_FIELD);
    for (int32_t i = 0; i < g_NameEntry.maxLen && i < NAMEENTRY_POSITIONS; i++) {
        const NAMEENTRY_PAIR& pair = g_NameEntry.pairs[i];
        // An empty cell is skipped rather than ending the loop, so characters after a gap keep
        // their places.
        if (pair.key < 0) continue;
        s.blit(SURF_BACKBUFFER, GlyphSurface(pair.page, pair.key), field.x + i * field.w, field.y, 0, 0, field.w,
               field.h, G2D_OP_ALPHA, 0, 0, 0, 0);
    }
    if (g_Seqs[SEQ_BLINK].IsRunning())
        s.blit(SURF_BACKBUFFER, SURF_NAMEENTRY_CURSOR, field.x + g_NameEntry.cursor * field.w, field.y, 0, 0, field.w,
               field.h, G2D_OP_ALPHA, g_Seqs[SEQ_BLINK].GetDataI(), 0, 0, 0);
}

void HandOver() { Game_PopMode(); }

// Built anew on each call from the current configuration. The pointers in it refer to globals, so
// the returned copy stays usable.
SCREEN_DESC Desc()
{
    SCREEN_DESC d = {};
    d.name = "nameentry";
    d.buttons = Cfg().buttons;
    d.buttonCount = NAMEENTRY_ROW_COUNT;
    d.seqs = g_Seqs;
    d.seqCount = SEQ_COUNT;
    d.helpX = Cfg().helpBarX;
    d.helpY = Cfg().helpBarY;
    d.job = NameEntry_LoadJob;
    d.musicEntry = Cfg().musicEntry;
    d.onLoaded = OnLoaded;
    d.onInput = NameEntry_OnInput;
    d.showHelp = NameEntry_ShowHelp;
    d.animate = Animate;
    d.draw = Draw;
    d.handOver = HandOver;
    d.onShown = RestartBlink;
    return d;
}

// The name built from the pairs up to the first empty one, two bytes a character.
void StoreName()
{
    // Holds 31 characters of two bytes and the zero, 63 bytes, which fits the 64-byte string
    // variable.
    char name[2 * NAMEENTRY_MAX_LEN + 1];
    int32_t n = 0;
    const KEY_TEXT& keys = Keys();
    for (int32_t i = 0; i < g_NameEntry.maxLen && i < NAMEENTRY_MAX_LEN; i++) {
        const NAMEENTRY_PAIR& pair = g_NameEntry.pairs[i];
        if (pair.key < 0) break;
        name[n++] = keys.text[pair.page][pair.key][0];
        name[n++] = keys.text[pair.page][pair.key][1];
    }
    name[n] = 0;
    // The zero is copied along and ends the new name even if the old one was longer. Without a
    // valid target the name is only logged.
    if (char* target = TargetVariable()) std::memcpy(target, name, static_cast<size_t>(n) + 1);
    Debug_Printf("nameentry: name = [%s].\n", name);
}

}  // namespace

NAMEENTRY_SERVICES g_NameEntryServices = kDefaults;
void NameEntry_ResetServices() { g_NameEntryServices = kDefaults; }

CSTEP_SEQ* NameEntry_Seq(int32_t i) { return i >= 0 && i < SEQ_COUNT ? &g_Seqs[i] : nullptr; }

const char* NameEntry_KeyChar(int32_t page, int32_t key)
{
    if (page < 0 || page >= NAMEENTRY_PAGES || key < 0 || key >= NAMEENTRY_KEYS) return nullptr;
    const KEY_TEXT& keys = Keys();
    return keys.present[page][key] ? keys.text[page][key] : nullptr;
}

int NameEntry_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_NAMEENTRY, entry);
    return 0;
}

uint32_t NameEntry_LoadJob(void*)
{
    // The starting name, read within its 64-byte variable; the length is held to what the
    // 32 positions and the variable's terminator allow.
    char start[sizeof g_GameData.stringVars[0] + 1] = {};
    // The buffer is one zeroed byte longer than the variable, so strlen below stops even if the
    // variable has no terminator of its own.
    if (const char* var = TargetVariable()) std::memcpy(start, var, sizeof g_GameData.stringVars[0]);
    // An argument of 0 becomes 1 and 40 becomes 31. The lower bound keeps maxLen - 1, the last
    // cursor position, from going negative.
    g_NameEntry.maxLen = Clamp(GameVar_Get(GVAR_MODE_ARG1), 1, NAMEENTRY_MAX_LEN);

    if (g_NameEntryServices.loadFont(Cfg().fontEntry) != 0) {
        Debug_Printf("[error] nameentry: font (%u) - load failed.\n", Cfg().fontEntry);
        return JOB_FAILED;
    }
    // The first key's row gives the size for all glyph surfaces, so the key rows are expected to
    // share it.
    const BUTTON_ENTRY& key = Row(NAMEENTRY_ROW_KEY);
    for (int32_t p = 0; p < NAMEENTRY_PAGES; p++)
        for (int32_t k = 0; k < NAMEENTRY_KEYS; k++) {
            const char* ch = NameEntry_KeyChar(p, k);
            if (!ch) continue;
            const uint32_t id = GlyphSurface(p, k);
            if (g_ScreenServices.createSurface(id, key.w, key.h) == 0)
                g_NameEntryServices.drawGlyph(id, ch, Cfg().glyphColor);
        }
    // From here on the characters exist as surfaces and the font is no longer needed.
    g_NameEntryServices.releaseFont();
    Screen_LoadPictures(FIRST_ENTRY, END_ENTRY, ENTRY_TO_SURFACE, 0);

    // Must come before the FindKey calls, because characters that are not on the keyboard leave
    // their cell as it is.
    for (NAMEENTRY_PAIR& pair : g_NameEntry.pairs) pair = {-1, -1};
    // Two bytes make a character, so an odd last byte is dropped: 7 bytes give 3 characters.
    int32_t count = static_cast<int32_t>(std::strlen(start)) / 2;
    if (count > g_NameEntry.maxLen) count = g_NameEntry.maxLen;
    for (int32_t i = 0; i < count; i++) FindKey(start + 2 * i, &g_NameEntry.pairs[i]);
    // The cursor goes to the first free cell, or to the last cell of a full name. With maxLen 8, a
    // name of 3 puts it at 3 and a name of 8 at 7.
    g_NameEntry.cursor = count < g_NameEntry.maxLen - 1 ? count : g_NameEntry.maxLen - 1;
    g_ScreenServices.fill(SURF_MODE_FADE, 0, 0, 0, 255);
    return JOB_OK;
}

int NameEntry_Init(CMODE_MANAGER* manager, int32_t)
{
    g_Manager = manager;
    return Screen_Init(Desc(), manager, nullptr);
}

int NameEntry_Main(CMODE_MANAGER* manager, int32_t)
{
    g_Manager = manager;
    // Back from the empty-name dialog: the table is the screen's again.
    if (Dlg_GetJustClosed()) {
        g_ButtonSet.SetEntries(Cfg().buttons, NAMEENTRY_ROW_COUNT);
        g_ScreenServices.clearStamps();
        Dlg_ClearJustClosed();
    }
    return Screen_Main(Desc(), manager);
}

int NameEntry_Uninit(CMODE_MANAGER*, int32_t)
{
    const SCREEN_DESC d = Desc();
    Screen_Uninit(d, SURF_NAMEENTRY_BACK, END_ENTRY - FIRST_ENTRY);
    // Runs over all 270 ids, including those of blank keys for which the load job made no surface.
    for (uint32_t i = 0; i < NAMEENTRY_PAGES * NAMEENTRY_KEYS; i++)
        g_ScreenServices.releaseSurface(SURF_NAMEENTRY_GLYPH + i);
    return 0;
}

void NameEntry_OnInput(int32_t hovered)
{
    SCREEN_SERVICES& s = g_ScreenServices;
    Sys_MoveFocusByKeys(hovered);
    if (s.actionPressed(ACTION_DECIDE)) {
        NAMEENTRY_STATE& ne = g_NameEntry;
        if (hovered >= NAMEENTRY_ROW_TAB && hovered < NAMEENTRY_ROW_TAB + NAMEENTRY_PAGES) {
            s.playSe(SCREEN_SE_SELECT);
            SwitchPage(hovered - NAMEENTRY_ROW_TAB);
        } else if (hovered >= NAMEENTRY_ROW_KEY && hovered < NAMEENTRY_ROW_KEY + NAMEENTRY_KEYS) {
            s.playSe(SCREEN_SE_SELECT);
            ne.pairs[ne.cursor] = {hovered - NAMEENTRY_ROW_KEY, ne.page};
            // The cursor stops at the last cell, where each further key replaces the character.
            // With maxLen 8 it goes from 6 to 7 and then stays at 7.
            ne.cursor = ne.cursor + 1 < ne.maxLen - 1 ? ne.cursor + 1 : ne.maxLen - 1;
            RestartBlink();
        } else if (hovered == NAMEENTRY_ROW_DELETE) {
            s.playSe(SCREEN_SE_CANCEL);
            // Clears the cell under the cursor first and only then steps back; at cell 0 the
            // cursor stays put.
            ne.pairs[ne.cursor] = {-1, -1};
            ne.cursor = ne.cursor > 0 ? ne.cursor - 1 : 0;
            RestartBlink();
        } else if (hovered == NAMEENTRY_ROW_OK) {
            if (ne.cursor == 0 && ne.pairs[0].key < 0) {
                Dlg_Open(DLG_TYPE_OK, NameEntry_DrawForDialog, "　名前が入力されていません。", nullptr, nullptr, -1);
                return;
            }
            if (Cfg().voiceEntry != -1) s.playVoice(Cfg().voiceEntry);
            // The name has to be stored before the screen starts to leave, since handing over pops
            // back to the game that reads the variable.
            StoreName();
            Screen_BeginOut(Desc(), g_Manager);
        }
        return;
    }
    // The cancel action does nothing here: only OK leaves.
    if (s.actionPressed(ACTION_CANCEL)) return;
    Screen_CursorSound(hovered, g_ButtonSet.GetPrevious());
}

void NameEntry_ShowHelp(int32_t hovered)
{
    if (Cfg().help == 0) return;
    switch (hovered) {
    case NAMEENTRY_ROW_TAB: HelpBar_Show(2, "ひらがなを入力する"); break;
    case NAMEENTRY_ROW_TAB + 1: HelpBar_Show(3, "カタカナを入力する"); break;
    case NAMEENTRY_ROW_TAB + 2: HelpBar_Show(4, "アルファベットを入力する"); break;
    case NAMEENTRY_ROW_DELETE: HelpBar_Show(1, "文字を削除する"); break;
    case NAMEENTRY_ROW_OK: HelpBar_Show(0, "名前を決定する"); break;
    default: HelpBar_Show(999, "名前を入力してください"); break;
    }
}

// Row -1 matches no button, so everything is drawn in its plain state.
void NameEntry_DrawForDialog() { Draw(-1); }
