// The chapter select over frames: which chapters react by their flags and hostile counts, the
// answers in variable 504 for direct and preview mode, back and cancel, and the preview's fade.
#include <gtest/gtest.h>

#include <cstring>

#include "screens/config_data.h"
#include "graphics/g2d.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "screens/chapter.h"
#include "screens/mode_args.h"
#include "screens/skeleton.h"
#include "tests/screens/select_harness.h"

namespace {

// SetUp builds the block from zero for each test; a test then changes single fields and calls
// Open, which pushes the mode, so changes to the block have to come before it.
class Chapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&g_CfgChapter, 0, sizeof g_CfgChapter);
        CHAPTER_CONFIG& c = g_CfgChapter;
        // Rows are 28 high on a pitch of 30, so neighbours never overlap: row 2 covers y 80 to 107
        // and row 3 begins at 110.
        for (int32_t i = 0; i < CHAPTER_MAX; i++) c.buttons[i] = {20, 20 + i * 30, 100, 28, 1};
        c.buttons[CHAPTER_ROW_PREVIEW] = {300, 20, 200, 150, 1};
        c.buttons[CHAPTER_ROW_START] = {300, 200, 100, 30, 1};
        c.buttons[CHAPTER_ROW_BACK] = {300, 250, 100, 30, 1};
        c.count = 4;
        c.musicEntry = -1;
        c.voiceEntry = 9;
        c.previewEntry = -1;
    }
    // Only sets flags and never clears them, so a loop over cases calls GameData_Clear first. A
    // failed ASSERT here ends this helper alone, not the calling test.
    void Open(std::initializer_list<int32_t> open)
    {
        for (int32_t i : open) GameFlag_Set(GFLAG_CHAPTER + i, 1);
        // 77 is no answer any case expects, so an answer of 0 can be told from a variable nobody
        // wrote.
        GameVar_Set(GVAR_MODE_ARG0, 77);
        h.Push(MODE_CHAPTER);
        ASSERT_TRUE(h.RunUntilPhase(PHASE_MAIN));
    }
    SelectHarness h;
};

// A row reacts when its flag is set and it lies below the count. With flags 0, 2, 15, 16 and 20, a
// count of 4 leaves 0 and 2, while 1000 adds only 15, the last row of the table.
TEST_F(Chapter, OnlyOpenChaptersBelowTheCountReact)
{
    struct Case {
        const char* what;
        int32_t count;
        uint32_t preview;
        std::vector<int32_t> enabledRows;
    } cases[] = {
        {"direct", 4, 0, {0, 2, CHAPTER_ROW_BACK}},
        {"count 0", 0, 0, {CHAPTER_ROW_BACK}},
        {"negative count", -3, 0, {CHAPTER_ROW_BACK}},
        {"count past the table", 1000, 0, {0, 2, 15, CHAPTER_ROW_BACK}},
        {"preview: the current chapter is off", 4, 1, {2, CHAPTER_ROW_START, CHAPTER_ROW_BACK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData_Clear();
        g_CfgChapter.count = c.count;
        g_CfgChapter.previewMode = c.preview;
        g_CfgChapter.previewEntry = c.preview ? 500 : -1;
        Open({0, 2, 15, 16, 20});
        std::vector<int32_t> enabled;
        // Walks the preview, start and back rows too, so a flag past the chapters that switched
        // one of them on would show up as an extra entry.
        for (int32_t row = 0; row < CHAPTER_ROW_COUNT; row++)
            if (g_ButtonSet.IsEnabled(row)) enabled.push_back(row);
        EXPECT_EQ(enabled, c.enabledRows);
        h.manager.Pop();
    }
}

// The answer is the chapter plus one, which keeps 0 free for back and cancel: deciding on row 2
// gives 3, and starting without a choice gives 1.
TEST_F(Chapter, AnswersInVariable504)
{
    // Negative, so they cannot collide with chapter rows, which count from 0.
    enum { START = -1, BACK = -2, CANCEL = -3 };
    struct Case {
        const char* what;
        uint32_t preview;
        std::vector<int32_t> steps;  // chapter rows or START, BACK, CANCEL
        int32_t answer;
        const char* sound;
    } cases[] = {
        {"direct: a chapter starts at once", 0, {2}, 3, "voice:9"},
        {"direct: a closed chapter does nothing", 0, {1, BACK}, 0, "se:cancel"},
        {"back", 0, {BACK}, 0, "se:cancel"},
        {"cancel", 0, {CANCEL}, 0, "se:cancel"},
        {"preview: start without a choice is chapter 0", 1, {START}, 1, "voice:9"},
        {"preview: choose, then start", 1, {2, START}, 3, "voice:9"},
        {"preview: choosing shows, back leaves with 0", 1, {2, BACK}, 0, "se:cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData_Clear();
        g_CfgChapter.previewMode = c.preview;
        g_CfgChapter.previewEntry = c.preview ? 500 : -1;
        Open({0, 2, 3});
        for (int32_t step : c.steps) {
            // Cancel has no row of its own and goes in as an action bit; the other steps decide on
            // a row.
            if (step == CANCEL) h.Frame(-1, 1u << ACTION_CANCEL);
            else h.Decide(step == START ? CHAPTER_ROW_START : step == BACK ? CHAPTER_ROW_BACK : step);
        }
        // The answer is there before the fade out, as the game reads it when it resumes.
        EXPECT_EQ(h.Phase(), PHASE_OUT);
        EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), c.answer);
        EXPECT_TRUE(h.fake.Logged(c.sound));
        EXPECT_FALSE(h.fake.Logged("se:decide"));
        ASSERT_TRUE(h.RunUntilPopped());
        EXPECT_EQ(h.Mode(), MODE_GAME);
        EXPECT_TRUE(h.fake.Logged("release:637"));
        EXPECT_TRUE(h.fake.Logged("release:600"));
    }
}

TEST_F(Chapter, APreviewFadesInOverWhatLiesUnderIt)
{
    g_CfgChapter.previewMode = 1;
    g_CfgChapter.previewEntry = 500;
    Open({0, 1});
    h.Decide(1);
    EXPECT_TRUE(h.fake.Logged("se:select"));
    EXPECT_EQ(g_ChapterCurrent, 1);
    // The shown chapter is switched off and the one shown before, chapter 0, can be chosen again.
    EXPECT_EQ(g_ButtonSet.IsEnabled(1), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 1);
    std::vector<int32_t> levels;
    for (int i = 0; i < 16; i++) {
        h.Frame();
        for (const FakeBlit& b : h.fake.blits)
            if (b.src == SURF_CHAPTER_PREVIEW) {
                EXPECT_EQ(b.op, G2D_OP_BLEND_RGB);
                EXPECT_EQ(b.dx, 300);
                levels.push_back(b.p0);
            }
    }
    // One blend per frame; a frame without the preview, or with two, breaks the count.
    ASSERT_EQ(levels.size(), 16u);
    // The level falls as the preview appears. Equal neighbours are allowed because it stays at 0
    // once there.
    for (size_t i = 1; i < levels.size(); i++) EXPECT_LE(levels[i], levels[i - 1]);
    EXPECT_GT(levels.front(), 200);
    EXPECT_EQ(levels.back(), 0);  // held at the preview
    // A new choice starts the fade again.
    h.Decide(0);
    // Stays -1 when the preview is not drawn, which fails the check below just as a level still
    // held at 0 would.
    int32_t level = -1;
    for (const FakeBlit& b : h.fake.blits)
        if (b.src == SURF_CHAPTER_PREVIEW) level = b.p0;
    EXPECT_GT(level, 200);
}

// Without a picture entry the preview flag has no effect: start is off, chapter 0 is not held back
// as the current one, and a decide on row 2 answers 3 at once.
TEST_F(Chapter, PreviewModeWithoutPicturesWorksDirectly)
{
    g_CfgChapter.previewMode = 1;
    g_CfgChapter.previewEntry = -1;
    Open({0, 2});
    EXPECT_EQ(g_ButtonSet.IsEnabled(CHAPTER_ROW_START), 0);
    EXPECT_EQ(g_ButtonSet.IsEnabled(0), 1);
    h.Decide(2);
    EXPECT_EQ(GameVar_Get(GVAR_MODE_ARG0), 3);
}

}  // namespace
