// The name entry over frames: the starting name read into keys (lengths and names a hostile
// script may give), the phases to the pop, typing, delete and OK with the name stored, the empty
// name's dialog and the pages' enabled keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screens/config_data.h"
#include "graphics/g2d.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "screens/dialog.h"
#include "screens/mode_args.h"
#include "screens/nameentry.h"
#include "screens/skeleton.h"
#include "tests/screens/select_harness.h"

namespace {

// Drives the name entry screen through a harness whose font, glyph and fill services are replaced
// by lambdas that record into the globals below. Open seeds a string variable and two mode
// arguments and then pushes the mode; the tests step frames or press buttons and read back the key
// pairs, the button states, the harness log and the stored name. The load job runs during the
// push, so configuration, services and the wanted font result must be in place before Open. The
// records are shared by the tests, which is why SetUp empties them.
int g_FontResult = 0;
std::vector<std::string> g_Glyphs;  // "surface:text" drawn by the job
std::vector<std::string> g_Fills;   // "surface:red" recolourings

class NameEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&g_CfgNameEntry, 0, sizeof g_CfgNameEntry);
        NAMEENTRY_CONFIG& c = g_CfgNameEntry;
        // The field row gives the first cell of the typed name; later characters step right by its
        // width of 24, so position 1 is drawn at 100 + 24 = 124.
        c.buttons[NAMEENTRY_ROW_FIELD] = {100, 10, 24, 24, 1};
        // Ten keys to a line, 30 pixels apart and 28 wide, so neighbours do not touch. Key 36
        // lands at x 20 + 6 * 30 = 200, y 60 + 3 * 30 = 150.
        for (int32_t k = 0; k < NAMEENTRY_KEYS; k++)
            c.buttons[NAMEENTRY_ROW_KEY + k] = {20 + (k % 10) * 30, 60 + (k / 10) * 30, 28, 28, 1};
        for (int32_t p = 0; p < NAMEENTRY_PAGES; p++) c.buttons[NAMEENTRY_ROW_TAB + p] = {400, 60 + p * 40, 80, 30, 1};
        c.buttons[NAMEENTRY_ROW_DELETE] = {400, 200, 80, 30, 1};
        c.buttons[NAMEENTRY_ROW_OK] = {400, 240, 80, 30, 1};
        c.fontEntry = 3;
        // The two colours differ in their first byte because the recorded fills keep just that
        // byte: 10 reads as normal, 200 as hovered.
        c.glyphColor[0] = 10;
        c.hoverColor[0] = 200;
        c.musicEntry = -1;
        c.voiceEntry = 7;
        g_FontResult = 0;
        g_Glyphs.clear();
        g_Fills.clear();
        NAMEENTRY_SERVICES& s = g_NameEntryServices;
        // Reads the global when called, so a test can choose a failing font load after SetUp has
        // run.
        s.loadFont = [](uint32_t) { return g_FontResult; };
        s.releaseFont = [] {};
        s.drawGlyph = [](uint32_t id, const char* text, const uint8_t*) {
            g_Glyphs.push_back(std::to_string(id) + ":" + text);
        };
        s.fillRgb = [](uint32_t id, const uint8_t* rgb) {
            g_Fills.push_back(std::to_string(id) + ":" + std::to_string(rgb[0]));
        };
    }
    // The screen pushed with a starting name in string variable `var` and a maximum length.
    void Open(const std::string& start, int32_t maxLen, int32_t var = 3)
    {
        // An index outside 0 to 15 has no storage to seed, but it is still passed on as the
        // argument so that the screen's own handling of it is tested.
        if (var >= 0 && var < 16) {
            std::memset(g_GameData.stringVars[var], 0, 64);
            // At most 64 bytes are copied, the whole variable. A shorter name ends in the zeros
            // written above; one of exactly 64 bytes has no terminator.
            std::memcpy(g_GameData.stringVars[var], start.data(), std::min<size_t>(start.size(), 64));
        }
        GameVar_Set(GVAR_MODE_ARG0, var);
        GameVar_Set(GVAR_MODE_ARG1, maxLen);
        h.Push(MODE_NAMEENTRY);
    }
    void OpenToMain(const std::string& start, int32_t maxLen)
    {
        Open(start, maxLen);
        ASSERT_TRUE(h.RunUntilPhase(PHASE_MAIN));
    }
    // Lists the occupied positions as position=page/key, so "1=2/0 " means position 1 holds key 0
    // of page 2. A negative key marks an empty position and is skipped, which makes a gap visible
    // as an absent index.
    std::string Keys() const
    {
        std::string s;
        for (int32_t i = 0; i < NAMEENTRY_POSITIONS; i++) {
            const NAMEENTRY_PAIR& p = g_NameEntry.pairs[i];
            if (p.key >= 0) s += std::to_string(i) + "=" + std::to_string(p.page) + "/" + std::to_string(p.key) + " ";
        }
        return s;
    }
    std::string Var(int32_t i) const
    {
        // The length is bounded because a name may fill all 64 bytes without a terminator.
        return std::string(g_GameData.stringVars[i], strnlen(g_GameData.stringVars[i], 64));
    }
    SelectHarness h;
};

// The expected cursor is the smaller of the character count and the last position: three
// characters with maximum 8 give 3, with maximum 3 give 2. A character found in no page still
// takes up its position, so the kanji case ends at cursor 2 with position 0 empty. Characters are
// two bytes here, and a lone trailing byte is dropped.
TEST_F(NameEntry, StartingNamesBecomeKeysWithinTheMaximum)
{
    std::string full;
    for (int i = 0; i < 32; i++) full += "あ";  // 64 bytes, no terminator in the variable
    struct Case {
        const char* what;
        std::string start;
        int32_t maxLen;
        int32_t wantMax, wantCursor;
        std::string wantKeys;
    } cases[] = {
        {"empty", "", 8, 8, 0, ""},
        {"three hiragana", "あいう", 8, 8, 3, "0=0/0 1=0/1 2=0/2 "},
        {"pages in order", "アＡ－", 8, 8, 3, "0=1/0 1=2/0 2=0/89 "},
        {"as long as the maximum", "あいう", 3, 3, 2, "0=0/0 1=0/1 2=0/2 "},
        {"longer than the maximum", "あいうえ", 2, 2, 1, "0=0/0 1=0/1 "},
        {"first character in no page", "漢あ", 8, 8, 2, "1=0/0 "},
        {"odd byte count", "あA", 8, 8, 1, "0=0/0 "},
        {"maximum 0 held to 1", "あい", 0, 1, 0, "0=0/0 "},
        {"negative maximum held to 1", "", -5, 1, 0, ""},
        {"maximum 99 held to 31", "", 99, 31, 0, ""},
        {"unterminated 64-byte name", full, 0x7FFFFFFF, 31, 30, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.start, c.maxLen);
        h.Frame();
        EXPECT_EQ(g_NameEntry.maxLen, c.wantMax);
        EXPECT_EQ(g_NameEntry.cursor, c.wantCursor);
        // The long name skips the text comparison: its 32 characters are cut to the largest
        // maximum, 31, so positions 0 to 30 hold key 0 and any later one is empty.
        if (c.start != full) {
            EXPECT_EQ(Keys(), c.wantKeys);
        } else {
            for (int32_t i = 0; i < NAMEENTRY_POSITIONS; i++) EXPECT_EQ(g_NameEntry.pairs[i].key, i < 31 ? 0 : -1);
        }
        // Leaves the screen so that the next case can push it afresh with new arguments.
        h.manager.Pop();
    }
}

TEST_F(NameEntry, JobDrawsEveryPresentKeyAndFailsWithoutItsFont)
{
    Open("", 8);  // the job runs as the screen is pushed
    // 85 hiragana, 86 katakana, 72 alphabet keys; the glyphs have row 1's size.
    EXPECT_EQ(g_Glyphs.size(), 85u + 86u + 72u);
    // Glyph surfaces are numbered 600 + page * 90 + key, so 636 is page 0 key 36 and 869 is 600 +
    // 2 * 90 + 89.
    EXPECT_TRUE(h.fake.Logged("create:600:28x28"));
    EXPECT_FALSE(h.fake.Logged("create:636:28x28"));  // page 0 key 36 has no character
    EXPECT_FALSE(h.fake.Logged("create:869:28x28"));  // page 2 key 89 neither
    EXPECT_EQ(g_Glyphs.front(), "600:" + std::string(NameEntry_KeyChar(0, 0)));
    h.manager.Pop();

    // Must be set before Open, since the job loads the font during the push. The failure then
    // shows as a quit request with code 1.
    g_FontResult = 1;
    Open("", 8);
    h.Frame();
    EXPECT_EQ(h.manager.GetQuitCode(), 1u);
    EXPECT_TRUE(h.manager.IsQuitRequested());
}

TEST_F(NameEntry, PhasesFromLoadToThePopStoreTheName)
{
    g_CfgNameEntry.musicEntry = 5;
    Open("あい", 8);
    EXPECT_EQ(h.Phase(), PHASE_LOAD);
    h.Frame();
    EXPECT_EQ(h.Phase(), PHASE_IN);
    EXPECT_TRUE(h.fake.Logged("music:5"));
    EXPECT_FALSE(NameEntry_Seq(2)->IsRunning());  // the blink waits for the end of the fade in
    ASSERT_TRUE(h.RunUntilPhase(PHASE_MAIN));
    EXPECT_TRUE(NameEntry_Seq(2)->IsRunning());
    EXPECT_EQ(g_ButtonSet.IsEnabled(NAMEENTRY_ROW_FIELD), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(NAMEENTRY_ROW_TAB), 0);  // the current page's tab
    EXPECT_EQ(g_ButtonSet.IsEnabled(NAMEENTRY_ROW_TAB + 1), 1);

    h.Decide(NAMEENTRY_ROW_OK);
    EXPECT_TRUE(h.fake.Logged("voice:7"));
    EXPECT_TRUE(h.fake.Logged("musicfade:15"));
    EXPECT_EQ(h.Phase(), PHASE_OUT);
    // The name is in the variable as soon as OK is taken, while the fade out is still to run.
    EXPECT_EQ(Var(3), "あい");
    ASSERT_TRUE(h.RunUntilPopped());
    EXPECT_EQ(h.Mode(), MODE_GAME);
    EXPECT_EQ(h.Calls("init 2"), 1);  // the game resumes without a new init
    EXPECT_TRUE(h.fake.Logged("release:870"));
    // Surface 869 belongs to a key without a character and is not created by the job, yet it is
    // released: the release does not depend on a glyph having been drawn.
    EXPECT_TRUE(h.fake.Logged("release:869"));
    EXPECT_TRUE(h.fake.Logged("music:release"));
}

// The steps run through real button presses. With maximum 3, keys 0, 1 and 2 fill the field and
// leave the cursor at 2, so keys 3 and 4 both overwrite position 2 and the name ends in key 4's
// character.
TEST_F(NameEntry, KeysDeleteAndOkOverFrames)
{
    // Negative values keep the commands apart from key numbers, which start at 0.
    enum { TAB = -1, DEL = -2, OK = -3 };
    struct Step {
        int32_t what;  // a key, or TAB with page, DEL, OK
        int32_t page;
    };
    struct Case {
        const char* what;
        std::string start;
        int32_t maxLen;
        std::vector<Step> steps;
        int32_t wantCursor;
        std::string wantName;
    } cases[] = {
        {"typing at the last position replaces it", "", 3, {{0}, {1}, {2}, {3}, {4}, {OK}}, 2, "あいお"},
        {"a full starting name: typing replaces the last", "あいう", 3, {{9}, {OK}}, 2, "あいこ"},
        {"delete behind the name only moves back", "あい", 8, {{DEL}, {OK}}, 1, "あい"},
        {"delete twice removes the last character", "あい", 8, {{DEL}, {DEL}, {OK}}, 0, "あ"},
        {"pages mix", "", 8, {{TAB, 1}, {0}, {TAB, 2}, {0}, {TAB, 0}, {89}, {OK}}, 3, "アＡ－"},
        {"a name ends at its first empty position", "漢あ", 8, {{OK}}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenToMain(c.start, c.maxLen);
        // Written after the starting name was read, so the final value can come from nothing but
        // the store on OK.
        std::strcpy(g_GameData.stringVars[3], "old");
        // For the double delete, the cursor starts at 2 on an empty position; the first press
        // moves it to 1, the second clears position 1 and moves to 0, leaving one character.
        for (const Step& s : c.steps) {
            if (s.what == TAB) h.Decide(NAMEENTRY_ROW_TAB + s.page);
            else if (s.what == DEL) h.Decide(NAMEENTRY_ROW_DELETE);
            else if (s.what == OK) h.Decide(NAMEENTRY_ROW_OK);
            else h.Decide(NAMEENTRY_ROW_KEY + s.what);
        }
        EXPECT_EQ(g_NameEntry.cursor, c.wantCursor);
        // The fade out shows that OK was accepted without the dialog, even in the case that stores
        // an empty name because position 0 is empty while position 1 is not.
        EXPECT_EQ(h.Phase(), PHASE_OUT);
        EXPECT_EQ(Var(3), c.wantName);
        ASSERT_TRUE(h.RunUntilPopped());
    }
}

TEST_F(NameEntry, AnEmptyNameOpensTheDialogAndTheScreenTakesItsTableBack)
{
    OpenToMain("", 8);
    h.Decide(NAMEENTRY_ROW_OK);
    EXPECT_EQ(h.Mode(), MODE_DLG);
    EXPECT_STREQ(Dlg_GetLine(0), "　名前が入力されていません。");
    EXPECT_EQ(h.manager.GetPhaseOf(MODE_NAMEENTRY), PHASE_MAIN);
    // The dialog closes; the next frame hands the screen's table back.
    h.manager.Pop();
    // The test pops the dialog itself, so it also raises the flag by which the screen learns of
    // the closing. The next frame consumes the flag and reinstalls the table.
    Dlg_SetJustClosed(1);
    h.Frame();
    EXPECT_EQ(Dlg_GetJustClosed(), 0);
    EXPECT_EQ(g_ButtonSet.GetCount(), NAMEENTRY_ROW_COUNT);
    EXPECT_TRUE(h.fake.Logged("clearStamps"));
    EXPECT_EQ(h.Phase(), PHASE_MAIN);
}

TEST_F(NameEntry, CancelDoesNothingAndTheCursorSoundFollowsTheHover)
{
    OpenToMain("あ", 8);
    h.Frame(NAMEENTRY_ROW_KEY, 1u << ACTION_CANCEL);
    EXPECT_EQ(h.Phase(), PHASE_MAIN);
    EXPECT_FALSE(h.fake.Logged("se:cancel"));
    EXPECT_FALSE(h.fake.Logged("se:cursor"));
    h.Frame(NAMEENTRY_ROW_KEY + 1);
    EXPECT_TRUE(h.fake.Logged("se:cursor"));
    // The hover has not moved since the last frame, so no second sound is due. The log covers one
    // frame here, otherwise the earlier entry would still be found.
    h.Frame(NAMEENTRY_ROW_KEY + 1);
    EXPECT_FALSE(h.fake.Logged("se:cursor"));
    EXPECT_EQ(Keys(), "0=0/0 ");
}

TEST_F(NameEntry, PageSwitchEnablesThePagesKeysAndDrawsTheHoverColour)
{
    OpenToMain("", 8);
    struct Case {
        int32_t page, key, enabled;
    } cases[] = {
        {0, 36, 0}, {0, 35, 1}, {1, 74, 1}, {0, 74, 0}, {2, 26, 0}, {2, 85, 0}, {2, 80, 1}, {2, 0, 1},
    };
    // Order matters: the last case leaves page 2 current, and the glyph checked after the loop is
    // that page's key 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.key));
        h.Decide(NAMEENTRY_ROW_TAB + c.page);
        EXPECT_EQ(g_NameEntry.page, c.page);
        EXPECT_EQ(g_ButtonSet.IsEnabled(NAMEENTRY_ROW_KEY + c.key), c.enabled);
        EXPECT_EQ(g_ButtonSet.IsEnabled(NAMEENTRY_ROW_TAB + c.page), 0);
    }
    // The glyphs fade in after a page switch; the hovered glyph is drawn in the hover colour.
    h.Frame(NAMEENTRY_ROW_KEY);
    const uint32_t glyph = SURF_NAMEENTRY_GLYPH + 2 * NAMEENTRY_KEYS;
    // One hovered glyph costs two fills: to the hover colour before drawing, then back to the
    // normal one, so the shared surface is unchanged for later frames. The exact comparison also
    // rules out fills during the page switches.
    EXPECT_EQ(g_Fills, (std::vector<std::string>{std::to_string(glyph) + ":200", std::to_string(glyph) + ":10"}));
    bool drawn = false;
    for (const FakeBlit& b : h.fake.blits)
        if (b.src == glyph) {
            drawn = true;
            // A value strictly between -255 and 0 catches the glyph in the middle of its fade, at
            // neither end.
            EXPECT_LT(b.p0, 0);
            EXPECT_GT(b.p0, -255);
        }
    EXPECT_TRUE(drawn);
}

TEST_F(NameEntry, ABadStringVariableStoresNothing)
{
    // Just below the range, just past it and far past it.
    for (int32_t var : {-1, 16, 100000}) {
        SCOPED_TRACE(var);
        GameData_Clear();
        Open("", 4, var);
        ASSERT_TRUE(h.RunUntilPhase(PHASE_MAIN));
        // One typed key makes the name non-empty; otherwise OK would open the dialog instead of
        // leaving.
        h.Decide(NAMEENTRY_ROW_KEY);
        h.Decide(NAMEENTRY_ROW_OK);
        for (int i = 0; i < 16; i++) EXPECT_EQ(g_GameData.stringVars[i][0], 0);
        ASSERT_TRUE(h.RunUntilPopped());
    }
}

}  // namespace

namespace {

// The glyphs are created at key size, 28 by 28, but must be drawn at the field cell's 24 by 24.
// The cursor follows the two characters at 100 + 2 * 24 = 148.
TEST_F(NameEntry, TheTypedNameAndTheCursorStandInTheFieldCells)
{
    OpenToMain("あい", 8);
    h.Frame();
    struct Want {
        uint32_t src;
        int32_t dx;
    } wants[] = {
        {SURF_NAMEENTRY_GLYPH + 0, 100},
        {SURF_NAMEENTRY_GLYPH + 1, 124},
        {SURF_NAMEENTRY_CURSOR, 148},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.src);
        // The row test on dy picks the field, since the same glyph surfaces are also drawn in the
        // key grid, which starts at y 60.
        bool found = false;
        for (const FakeBlit& b : h.fake.blits)
            if (b.src == w.src && b.dy == 10) {
                found = true;
                EXPECT_EQ(b.dx, w.dx);
                EXPECT_EQ(b.w, 24);
                EXPECT_EQ(b.h, 24);
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace
