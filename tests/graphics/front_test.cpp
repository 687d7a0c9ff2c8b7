// The graphics front: the order of creation and release, a presenter that cannot be made,
// the engine-kind gate, the present of surface 0 and the text front's style rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/config_data.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "tests/graphics/font_test_util.h"
#include "tests/graphics/g2d_fixture.h"
#include "tools/lib/font_atlas_writer.h"

namespace {

// Calls in the order they happen, written by FakePresenter and MakeFake. Tests compare the whole
// vector, so an extra, missing or reordered call fails as surely as a wrong one. The fixture
// empties it before each test, and a test clears it again where only later calls matter.
std::vector<std::string> g_log;
// What FakePresenter::Create returns. The value 1 set by one test makes G2D_Create fail; SetUp
// puts it back to 0.
int g_createResult = 0;
struct DrawCall {
    const void* pixels;
    int32_t w, h, stride;
};
// Kept apart from g_log, so a present does not disturb comparisons of the log. The address is
// stored, not the pixels, so an entry can only be compared while the surface lives.
std::vector<DrawCall> g_draws;

// Logs each call with what of the other graphics objects existed at that moment.
class FakePresenter : public CG2D_PRESENTER {
public:
    ~FakePresenter() override { g_log.push_back("delete"); }
    int Create(int32_t w, int32_t h, int32_t bpp, int32_t mx, int32_t my) override
    {
        // State() adds a suffix for whatever already exists. The tests expect none here, which
        // proves that the presenter is created before the renderer and the font cache.
        g_log.push_back("create " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bpp) + " " +
                        std::to_string(mx) + "," + std::to_string(my) + State());
        return g_createResult;
    }
    int Recreate(int resize, int32_t w, int32_t h, int32_t mx, int32_t my) override
    {
        g_log.push_back("recreate " + std::to_string(resize) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
                        std::to_string(mx) + "," + std::to_string(my));
        return 0;
    }
    void Draw(const void* pixels, int32_t w, int32_t h, int32_t stride) override
    {
        g_draws.push_back({pixels, w, h, stride});
    }
    void Flip() override { g_log.push_back("flip"); }
    // A bare "destroy" means the renderer and fonts were already gone. Releasing the presenter too
    // early would log "destroy +renderer" or "destroy +fonts" and fail the comparison.
    void Destroy() override { g_log.push_back("destroy" + State()); }

private:
    static std::string State()
    {
        std::string s;
        if (g_G2D) s += " +renderer";
        if (g_FontCache[0]) s += " +fonts";
        return s;
    }
};

CG2D_PRESENTER* MakeFake(void* window)
{
    // The window is a token that is compared and never dereferenced. The object returned belongs
    // to the front: no test deletes it, and G2D_Destroy is expected to log its "delete".
    g_log.push_back(window == reinterpret_cast<void*>(0x77) ? "new for window" : "new for another window");
    return new FakePresenter;
}

struct Front : ::testing::Test {
    uint32_t savedKind = 0;
    void SetUp() override
    {
        savedKind = g_CfgSystem.engineKind;
        g_CfgSystem.engineKind = ENGINE_G2D;
        g_log.clear();
        g_draws.clear();
        g_createResult = 0;
        G2D_SetPresenterFactory(MakeFake);
        G2D_ClearGlobals();
    }
    // Runs after tests that have already destroyed everything too, which relies on a second
    // G2D_Destroy doing nothing. The engine kind is put back to ENGINE_G2D first because a test
    // may have left another, and the saved kind is restored last.
    void TearDown() override
    {
        g_CfgSystem.engineKind = ENGINE_G2D;
        G2D_Destroy();
        G2D_SetPresenterFactory(nullptr);
        g_CfgSystem.engineKind = savedKind;
    }
    void Create(int w = 32, int h = 16)
    {
        // A failed ASSERT in a helper returns from the helper only: the test is marked failed, but
        // its body goes on.
        ASSERT_EQ(G2D_Create(reinterpret_cast<void*>(0x77), 0, w, h, 32, nullptr, 4), 0);
    }
};

TEST_F(Front, CreateAndDestroyInOrderTwiceIsSafe)
{
    Create(32, 16);
    EXPECT_EQ(g_log, (std::vector<std::string>{"new for window", "create 32x16 32 0,0"}));
    ASSERT_NE(g_Screen, nullptr);
    ASSERT_NE(g_G2D, nullptr);
    ASSERT_NE(g_FontCache[0], nullptr);
    int32_t w = 0, h = 0;
    EXPECT_EQ(G2D_GetSurfaceSize(SURF_BACKBUFFER, &w, &h), 0);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // A new surface 0 starts as all zero pixels, alpha included.
    for (uint32_t p : g2dtest::All(*g_G2D, SURF_BACKBUFFER)) ASSERT_EQ(p, 0u);
    G2D_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 32);
    // No font has been loaded into this slot, so its size is -1.
    EXPECT_EQ(G2D_GetFontSize(0, 0), -1);
    char name[16] = {};
    G2D_GetName(name);
    EXPECT_STREQ(name, "G2D");

    g_log.clear();
    G2D_Destroy();
    // Font cache and renderer are gone before the presenter is released.
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "delete"}));
    EXPECT_EQ(g_Screen, nullptr);
    EXPECT_EQ(g_G2D, nullptr);
    EXPECT_EQ(g_FontCache[0], nullptr);
    G2D_Destroy();
    // The count is still 2: the second release found no presenter to destroy.
    EXPECT_EQ(g_log.size(), 2u);
    // After the release every getter answers "none".
    EXPECT_EQ(G2D_GetSurfaceSize(SURF_BACKBUFFER, &w, &h), 1);
    // The engine kind is still ENGINE_G2D here, so it is the missing renderer that refuses these
    // calls and not the gate.
    EXPECT_EQ(G2D_CreateSurface(600, 4, 4, 0), 1);
    EXPECT_EQ(G2D_DrawText(0, 600, 0, 0, 0, nullptr, "A", 0, 1, 2, 3, 4, 5, 6, -1, 0, 0), 0);
}

TEST_F(Front, PresenterThatCannotBeMadeIsReported)
{
    g_createResult = 1;
    EXPECT_EQ(G2D_Create(reinterpret_cast<void*>(0x77), 0, 32, 16, 32, nullptr, 4), 1);
    // A presenter whose Create failed is still destroyed and deleted, and the lack of suffixes
    // shows that no renderer or font cache was made before the failure.
    EXPECT_EQ(g_log, (std::vector<std::string>{"new for window", "create 32x16 32 0,0", "destroy", "delete"}));
    EXPECT_EQ(g_Screen, nullptr);
    EXPECT_EQ(g_G2D, nullptr);
    EXPECT_EQ(g_FontCache[0], nullptr);
    // With the right engine kind and no presenter, a present returns 0 and draws nothing. The 1
    // that OtherEngineKindDoesNothing expects is the answer of the gate.
    EXPECT_EQ(G2D_Present(nullptr, 32, 16), 0u);
    EXPECT_TRUE(g_draws.empty());
}

// Checks the gate twice: first on creation, which reports success and makes nothing, then on every
// call below with live objects behind it, so that a call slipping through would have something to
// change.
TEST_F(Front, OtherEngineKindDoesNothing)
{
    g_CfgSystem.engineKind = 1;
    EXPECT_EQ(G2D_Create(reinterpret_cast<void*>(0x77), 0, 32, 16, 32, nullptr, 4), 0);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(g_G2D, nullptr);

    g_CfgSystem.engineKind = ENGINE_G2D;
    Create(8, 8);
    ASSERT_EQ(G2D_CreateSurface(600, 4, 4, 0), 0);
    G2D_Fill(600, 1, 2, 3, 4);
    g_log.clear();
    g_CfgSystem.engineKind = 1;
    EXPECT_EQ(G2D_CreateSurface(601, 4, 4, 0), 1);
    EXPECT_EQ(G2D_GetSurfaceBpp(600), -1);
    EXPECT_EQ(G2D_GetSurfaceInfo(600), nullptr);
    EXPECT_EQ(G2D_AlphaTest(600, 0, 0, 0, 0), 0);
    // Values no size can have, so an output written by either refused getter would show.
    int32_t w = -5, h = -5;
    EXPECT_EQ(G2D_GetSurfaceSize(600, &w, &h), 1);
    G2D_GetScreenSize(&w, &h);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(G2D_LoadFont(0, 0, "x", -1, nullptr, nullptr, 0), 1);
    EXPECT_EQ(G2D_GetFontSize(0, 0), -1);
    EXPECT_EQ(G2D_DuplicateSurface(602, 600), 1);
    EXPECT_EQ(G2D_SwapSurfaces(600, 0), 1);
    EXPECT_EQ(G2D_Present(nullptr, 8, 8), 1u);
    EXPECT_EQ(G2D_Flip(), 1u);
    EXPECT_EQ(G2D_ResizeDisplay(1, 8, 8, 0, 0), 1u);
    EXPECT_EQ(G2D_NoOp(600, 1.0f, 2.0f, 3.0f), 1u);
    EXPECT_EQ(G2D_Blit(600, 0, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0), 1u);
    // These return nothing, so the pixel read further down judges them: a fill would change it,
    // and a release or rename would leave no surface 600 to read. That read goes straight to
    // g_G2D, past the gate.
    G2D_Fill(600, 9, 9, 9, 9);
    G2D_FillRgb(600, 9, 9, 9);
    G2D_ReleaseSurface(600);
    G2D_RenameSurface(600, 603);
    EXPECT_EQ(G2D_DrawText(0, 600, 0, 0, 0, nullptr, "A", 0, 9, 9, 9, 9, 9, 9, -1, 0, 0), 0);
    char name[16] = {};
    G2D_GetName(name);
    EXPECT_STREQ(name, "unknown");
    EXPECT_TRUE(g_draws.empty());
    EXPECT_TRUE(g_log.empty());
    // The surface is untouched.
    EXPECT_EQ(g2dtest::Get(*g_G2D, 600, 3, 3), g2dtest::Px(1, 2, 3, 4));
    // The release is not gated.
    G2D_Destroy();
    EXPECT_EQ(g_G2D, nullptr);
}

TEST_F(Front, PresentHandsSurfaceZeroOnAndForwardsTheRest)
{
    Create(32, 16);
    EXPECT_EQ(G2D_Present(nullptr, 32, 16), 0u);
    ASSERT_EQ(g_draws.size(), 1u);
    // The same address, so the presenter is handed the surface's own pixels and not a copy. The
    // stride is in bytes: 32 pixels of 4 bytes make 128.
    EXPECT_EQ(g_draws[0].pixels, g_G2D->GetSurfaceBits(SURF_BACKBUFFER));
    EXPECT_EQ(g_draws[0].w, 32);
    EXPECT_EQ(g_draws[0].h, 16);
    EXPECT_EQ(g_draws[0].stride, 128);
    // A frame larger than surface 0 is cut to it.
    G2D_Present(nullptr, 64, 64);
    EXPECT_EQ(g_draws[1].w, 32);
    EXPECT_EQ(g_draws[1].h, 16);
    // Without surface 0 nothing is presented.
    G2D_ReleaseSurface(SURF_BACKBUFFER);
    G2D_Present(nullptr, 32, 16);
    EXPECT_EQ(g_draws.size(), 2u);
    g_log.clear();
    G2D_ResizeDisplay(1, 800, 600, 10, 20);
    G2D_Flip();
    EXPECT_EQ(g_log, (std::vector<std::string>{"recreate 1 800x600 10,20", "flip"}));
    // Creating the thumbnail surface again with another size replaces it.
    ASSERT_EQ(G2D_CreateSurface(SURF_THUMBNAIL, 160, 90, 0), 0);
    ASSERT_EQ(G2D_CreateSurface(SURF_THUMBNAIL, 96, 72, 0), 0);
    int32_t w = 0, h = 0;
    G2D_GetSurfaceSize(SURF_THUMBNAIL, &w, &h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 72);
}

// Slot 3 holds an 8 x 8 font loaded from memory, so no font file is needed, and surface 600 is the
// 40 x 40 target. Front::SetUp must run before Create, since it installs the fake presenter's
// factory.
struct FrontText : Front {
    void SetUp() override
    {
        Front::SetUp();
        Create(64, 64);
        FONT_ATLAS_IMAGE img = fonttest::SolidAtlas(0x08, 8, 8, 64);  // kanji only, solid cells
        const std::vector<uint8_t> f = FontAtlas_Write(img);
        ASSERT_EQ(g_FontCache[0]->LoadFontMemory(3, f.data(), f.size()), 0);
        ASSERT_EQ(G2D_CreateSurface(600, 40, 40, 0), 0);
    }
    // Draws one two-byte character at (10, 10) in red with blue as the outline colour. With keep 0
    // the surface is cleared first, so successive draws do not add up. Returns the box of changed
    // pixels and, through end, the x where the next character would go.
    fonttest::Box Draw(uint32_t flags, int32_t* end, int keep = 0)
    {
        *end = G2D_DrawText(0, 600, 10, 10, keep, reinterpret_cast<void*>(0x55), "\x88\x9F", flags, 255, 0, 0, 0, 0,
                            255, 3, 0, 0);
        // The background left by the clear: alpha 0 in the text or the outline colour.
        const uint32_t bg = g2dtest::Get(*g_G2D, 600, 0, 0);
        return fonttest::Changed(*g_G2D, 600, bg);
    }
};

TEST_F(FrontText, FlagsPickOneEffect)
{
    struct Case {
        uint32_t flags;
        int x1;
        int32_t end;
        uint32_t background;
    };
    // Worked from the 8-pixel cell at x 10: plain text covers 10 to 17 and ends at 18. A shadow
    // one pixel over reaches 18 without moving the end; a border two pixels over reaches 19 and
    // moves the end to 19. With 0x6 both the border and outline bits are set and the border's
    // result is expected. Bit 0x1000 leaves the box as it was.
    const Case cases[] = {
        {0, 17, 18, 0x00FF0000},      {0x1, 18, 18, 0x00FF0000},  // shadow at (1, 1)
        {0x3, 18, 18, 0x00FF0000},                                // shadow wins over border
        {0x2, 19, 19, 0x000000FF},                                // border at (2, 2), cleared in the outline colour
        {0x6, 19, 19, 0x000000FF},    {0x4, 21, 19, 0x000000FF},  // outline
        {0x1004, 21, 19, 0x000000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        int32_t end = 0;
        const fonttest::Box b = Draw(c.flags, &end);
        EXPECT_EQ(g2dtest::Get(*g_G2D, 600, 0, 0), c.background);
        EXPECT_EQ(b.x0, 10);
        EXPECT_EQ(b.x1, c.x1);
        // The cell is square and drawn at equal x and y, so one expected number serves both edges.
        EXPECT_EQ(b.y1, c.x1);
        EXPECT_EQ(end, c.end);
        // Back in GDI mode on the device context passed.
        EXPECT_EQ(g_FontCache[0]->GetActiveSlot(), FONT_SLOT_GDI);
        EXPECT_EQ(g_FontCache[0]->GetDC(), reinterpret_cast<void*>(0x55));
    }
    // With the gradient the face's bottom row runs toward white; without it, it does not.
    int32_t end = 0;
    Draw(0x1004, &end);
    EXPECT_EQ(g2dtest::Get(*g_G2D, 600, 11, 18), g2dtest::Px(255, 223, 223, 255));
    Draw(0x0004, &end);
    EXPECT_EQ(g2dtest::Get(*g_G2D, 600, 11, 18), g2dtest::Px(255, 0, 0, 255));
}

TEST_F(FrontText, KeepBackgroundAndGdiMode)
{
    G2D_Fill(600, 1, 2, 3, 4);
    int32_t end = 0;
    Draw(0, &end, 1);
    EXPECT_EQ(g2dtest::Get(*g_G2D, 600, 0, 0), g2dtest::Px(1, 2, 3, 4));
    EXPECT_EQ(g2dtest::Get(*g_G2D, 600, 10, 10), 0xFFFF0000u);
    // Slot -1: GDI glyphs on the device context (natively there are none); the cache stays in
    // GDI mode on that context.
    EXPECT_EQ(G2D_DrawText(0, 600, 5, 5, 1, reinterpret_cast<void*>(0x66), "\x88\x9F", 0, 1, 1, 1, 0, 0, 0, -1, 0, 0),
              5);
    EXPECT_EQ(g_FontCache[0]->GetActiveSlot(), FONT_SLOT_GDI);
    EXPECT_EQ(g_FontCache[0]->GetDC(), reinterpret_cast<void*>(0x66));
    // Cache numbers other than 0 have no cache.
    EXPECT_EQ(G2D_DrawText(1, 600, 5, 5, 1, nullptr, "A", 0, 1, 1, 1, 0, 0, 0, 3, 0, 0), 0);
    EXPECT_EQ(G2D_GetFontSize(1, 3), -1);
    // The height of the atlas cells loaded in SetUp; after the release the slot answers -1 like
    // one never filled.
    EXPECT_EQ(G2D_GetFontSize(0, 3), 8);
    G2D_ReleaseFont(0, 3);
    EXPECT_EQ(G2D_GetFontSize(0, 3), -1);
}

}  // namespace
