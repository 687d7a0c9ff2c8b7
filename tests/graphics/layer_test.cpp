// Layer objects: set-up, types, animated values, drawing, composites, cells and saved states.
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>

#include <gtest/gtest.h>

#include "graphics/layer_frame.h"
#include "script/script.h"
#include "tests/graphics/image_test_util.h"
#include "tests/graphics/layer_test_util.h"
#include "tests/script/script_test_util.h"

using namespace layertest;

namespace {

class LayerTest : public LayerScreen {};

TEST_F(LayerTest, SetupChoosesTheBlendByPictureDepthAndResetsPlacement)
{
    CG2DL& L = *g_Layers[3];
    L.MovePos(10, 20, 0, STEP_LINEAR);
    L.SetScale(-2, 50, 50, 0, STEP_LINEAR);
    L.SetAlpha(10, 10, 0, STEP_LINEAR);

    Picture(3, 21, 11, Px(1, 2, 3), 24);
    EXPECT_EQ(L.GetBlendMode(), static_cast<uint32_t>(G2D_OP_COPY | G2D_OP_CLIP));
    EXPECT_EQ(L.GetSurface(), 303);
    EXPECT_EQ(L.GetPriority(), 303);
    EXPECT_EQ(L.GetType(), LAYER_TYPE_SCENE);
    EXPECT_EQ(L.GetFlags(), LAYER_FLAG_VISIBLE);
    int32_t x, y, w, h;
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, 0, 21, 11}));
    L.GetScaleCenter(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(L.GetStep(LSTEP_X), 0);
    EXPECT_EQ(L.GetStep(LSTEP_SCALE_Y), 100);
    EXPECT_EQ(L.GetStep(LSTEP_ALPHA), 255);
    EXPECT_EQ(L.GetStep(LSTEP_CLIP_W), kW);
    EXPECT_EQ(L.GetStep(LSTEP_CLIP_H), kH);

    Picture(4, 8, 8, Px(1, 2, 3), 32);
    EXPECT_EQ(g_Layers[4]->GetBlendMode(), static_cast<uint32_t>(G2D_OP_ALPHA | G2D_OP_CLIP));

    // Keep-SRT carries position, scale, rotation and alpha over.
    L.MovePos(7, 9, 0, STEP_LINEAR);
    L.SetRotation(0, 30, 30, 0, STEP_LINEAR);
    L.Setup(0, 303, "graphic.dat", 5, 0, 1, 21, 11, 24, kW, kH);
    EXPECT_EQ(L.GetStep(LSTEP_X), 7);
    EXPECT_EQ(L.GetStep(LSTEP_Y), 9);
    EXPECT_EQ(L.GetStep(LSTEP_ROT_X), 30);
}

TEST_F(LayerTest, EmptyLayerAnswersItsNoneValues)
{
    CG2DL& L = *g_Layers[0];
    int32_t x = 5, y = 5, w, h;
    EXPECT_EQ(L.GetPos(&x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(L.GetPriority(), 32767);
    EXPECT_EQ(L.GetRect(&x, &y, &w, &h), 0);
    EXPECT_EQ(L.HitTest(0, 0, 0), 0);
    L.MovePos(10, 10, 5, STEP_LINEAR);
    EXPECT_EQ(L.FrameMove(1.0f), 0);
    EXPECT_EQ(L.IsLoaded(), 0);
}

TEST_F(LayerTest, SetLayerTypeBits)
{
    struct Case {
        uint32_t bits;
        uint16_t before;
        uint16_t after;
    } cases[] = {
        {0x01, LAYER_FLAG_VISIBLE | LAYER_FLAG_TYPE2 | LAYER_FLAG_FOLLOW_SCREEN, LAYER_FLAG_VISIBLE},
        {0x02, LAYER_FLAG_VISIBLE, LAYER_FLAG_VISIBLE | LAYER_FLAG_TYPE2},
        {0x12, 0, LAYER_FLAG_TYPE2 | LAYER_FLAG_FOLLOW_SCREEN},
        {0x21, LAYER_FLAG_TYPE2, LAYER_FLAG_OPT},
        {0x03, LAYER_FLAG_TYPE2, 0},                                                   // bit 0x01 wins
        {0x04, LAYER_FLAG_TYPE2 | LAYER_FLAG_OPT, LAYER_FLAG_TYPE2 | LAYER_FLAG_OPT},  // refused
        {0x30, LAYER_FLAG_VISIBLE, LAYER_FLAG_VISIBLE},                                // neither type bit: refused
    };
    CG2DL& L = *g_Layers[1];
    for (const Case& c : cases) {
        L.GetState()->flags = c.before;
        L.SetLayerType(c.bits);
        EXPECT_EQ(L.GetFlags(), c.after) << "bits 0x" << std::hex << c.bits;
    }
}

TEST_F(LayerTest, AnimatedValuesReachTheirEndsOverFrames)
{
    Picture(2, 8, 8, Px(9, 9, 9));
    CG2DL& L = *g_Layers[2];
    L.MovePos(40, 20, 0, STEP_LINEAR);

    // x given as 32768 keeps its value; y moves from 20 to 50 over 30 frames.
    L.MovePos(32768, 50, 30, STEP_LINEAR);
    L.SetScale(-1, -1, 150, 60, STEP_LINEAR);
    L.SetBlendParam(-2, 0, 90, 10, STEP_LINEAR);
    int frames = 0;
    while (L.FrameMove(1.0f)) {
        ++frames;
        if (frames == 15) {
            EXPECT_EQ(L.GetStep(LSTEP_X), 40);
            EXPECT_EQ(L.GetStep(LSTEP_Y), 35);
            EXPECT_EQ(L.GetStep(LSTEP_PARAM0), 90);
            EXPECT_EQ(L.GetStep(LSTEP_PARAM3), 0);  // index -2 leaves p3 alone
        }
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(L.GetStep(LSTEP_Y), 50);
    EXPECT_EQ(L.GetStep(LSTEP_SCALE_X), 150);
    EXPECT_EQ(L.GetStep(LSTEP_SCALE_Y), 150);
    EXPECT_EQ(L.GetStep(LSTEP_SCALE_Z), 100);
    int32_t x, y, w, h;
    L.GetRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 8);  // scale changes no size
    EXPECT_EQ(h, 8);

    // Both axes 32768: nothing moves.
    L.MovePos(32768, 32768, 30, STEP_LINEAR);
    EXPECT_EQ(L.FrameMove(1.0f), 0);

    // A paused step holds; finishing jumps to the end.
    L.MovePos(0, 0, 10, STEP_LINEAR);
    L.PauseStep(LSTEP_X, 1);
    for (int i = 0; i < 20; ++i) L.FrameMove(1.0f);
    EXPECT_EQ(L.GetStep(LSTEP_X), 40);
    EXPECT_EQ(L.GetStep(LSTEP_Y), 0);
    EXPECT_EQ(L.GetStepEnd(LSTEP_X), 0);
    L.FinishStep(LSTEP_X);
    EXPECT_EQ(L.GetStep(LSTEP_X), 0);
}

TEST_F(LayerTest, DrawsInIndexOrderWithEachLayersBlendAndTypeMask)
{
    // Layer 0: opaque red background (copy). Layer 1: half-transparent green square (alpha).
    // Layer 2: blue window layer. Layer 5 is below layer 6 although its priority is higher.
    Picture(0, kW, kH, Px(200, 0, 0), 24);
    Picture(1, 8, 8, Px(0, 200, 0, 128), 32);
    g_Layers[1]->MovePos(4, 4, 0, STEP_LINEAR);
    Picture(2, 8, 8, Px(0, 0, 200), 24);
    g_Layers[2]->SetLayerType(LAYER_BITS_WINDOW);
    g_Layers[2]->MovePos(20, 4, 0, STEP_LINEAR);
    Picture(6, 4, 4, Px(10, 10, 10), 24);
    Picture(5, 4, 4, Px(90, 90, 90), 24);
    g_Layers[5]->GetState()->priority = 1;
    g_Layers[5]->MovePos(40, 40, 0, STEP_LINEAR);
    g_Layers[6]->MovePos(41, 41, 0, STEP_LINEAR);

    Layer_DrawAll(LAYER_TYPE_SCENE, -1);
    EXPECT_EQ(Pixel(0, 0, 0), Px(200, 0, 0));
    const uint32_t mixed = Pixel(0, 5, 5);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 100, 2);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 100, 2);
    EXPECT_EQ(Pixel(0, 21, 5), Px(200, 0, 0)) << "window layer drawn without the window mask";
    EXPECT_EQ(Pixel(0, 40, 40), Px(90, 90, 90));
    EXPECT_EQ(Pixel(0, 41, 41), Px(10, 10, 10)) << "layer 6 is drawn after layer 5";

    Layer_DrawAll(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW, -1);
    EXPECT_EQ(Pixel(0, 21, 5), Px(0, 0, 200));

    // A hidden layer draws nothing; an override target takes the draw.
    g.CreateSurface(700, kW, kH);
    g.FillSurface(700, 0, 0, 0, 0);
    g_Layers[1]->SetVisible(0);
    Layer_DrawAll(LAYER_TYPE_SCENE, 700);
    EXPECT_EQ(Pixel(700, 5, 5), Px(200, 0, 0));
}

TEST_F(LayerTest, ClipRectangleLimitsTheDraw)
{
    Picture(0, kW, kH, Px(50, 60, 70));
    CG2DL& L = *g_Layers[0];

    L.SetClip(kW, 0, 10, 10, 0, STEP_LINEAR);  // wholly off the screen
    L.Draw(-1, nullptr, 0, 0);
    EXPECT_EQ(All(0), std::vector<uint32_t>(kW * kH, 0u));

    L.SetClip(-5, 10, 15, 1000, 0, STEP_LINEAR);  // cut to (0, 10)-(10, 48)
    L.Draw(-1, nullptr, 0, 0);
    EXPECT_EQ(Pixel(0, 9, 10), Px(50, 60, 70));
    EXPECT_EQ(Pixel(0, 9, kH - 1), Px(50, 60, 70));
    EXPECT_EQ(Pixel(0, 10, 10), 0u);
    EXPECT_EQ(Pixel(0, 9, 9), 0u);
    int32_t cx, cy, cw, ch;
    g.GetClipRect(&cx, &cy, &cw, &ch);
    EXPECT_EQ((std::vector<int32_t>{cx, cy, cw, ch}), (std::vector<int32_t>{0, 10, 10, 38}));

    // Cut to a target smaller than the screen as well.
    g.CreateSurface(701, 4, 4);
    L.SetClip(0, 0, kW, kH, 0, STEP_LINEAR);
    L.Draw(701, nullptr, 0, 0);
    g.GetClipRect(&cx, &cy, &cw, &ch);
    EXPECT_EQ(cw, 4);
    EXPECT_EQ(ch, 4);
}

TEST_F(LayerTest, OverlayIsDrawnAtItsOffsetWithTheSameRectangle)
{
    Picture(0, 8, 8, Px(1, 1, 1));
    g.CreateSurface(SURF_TEXT_OVERLAY, 8, 8);
    g.FillSurface(SURF_TEXT_OVERLAY, 250, 250, 250, 255);
    LAYER_STATE* s = g_Layers[0]->GetState();
    s->overlaySurface = SURF_TEXT_OVERLAY;
    s->overlayX = 4;
    s->overlayY = 0;
    g_Layers[0]->Draw(-1, nullptr, 0, 0);
    EXPECT_EQ(Pixel(0, 3, 0), Px(1, 1, 1));
    EXPECT_EQ(Pixel(0, 4, 0), Px(250, 250, 250));
    EXPECT_EQ(Pixel(0, 11, 7), Px(250, 250, 250));
    EXPECT_EQ(Pixel(0, 12, 0), 0u);
}

TEST_F(LayerTest, PositionsAtTheIntegerEndsDrawNothingAndDoNotOverflow)
{
    // A saved state may put the layer at the very ends of the 32-bit range, with the overlay
    // and the draw offset beyond them: the sums stop at the ends, off the screen.
    Picture(0, 8, 8, Px(1, 1, 1));
    g.CreateSurface(SURF_TEXT_OVERLAY, 8, 8);
    g.FillSurface(SURF_TEXT_OVERLAY, 250, 250, 250, 255);
    LAYER_STATE* s = g_Layers[0]->GetState();
    s->overlaySurface = SURF_TEXT_OVERLAY;
    const struct {
        int32_t x, overlayX, dx;
    } cases[] = {{INT32_MIN, -9000, 0}, {INT32_MAX, 9000, 0}, {INT32_MIN + 4, 0, -100}, {INT32_MAX - 4, 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        g.FillSurface(0, 0, 0, 0, 0);
        g_Layers[0]->Step(LSTEP_X).Set(c.x, c.x, 0, STEP_LINEAR, 0);
        s->overlayX = c.overlayX;
        g_Layers[0]->Draw(-1, nullptr, c.dx, 0);
        for (int x = 0; x < 64; x += 7) EXPECT_EQ(Pixel(0, x, 3), 0u) << x;
    }
}

TEST_F(LayerTest, HitTestReadsThePictureUnderTheShownRectangle)
{
    // Rows 0-31 opaque, rows 32 and below transparent; shown from row 32 on.
    const uint32_t id = SURF_LAYER + 7;
    g.CreateSurface(id, 10, 64);
    uint32_t* p = g.GetSurfaceBits(id);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 10; ++x) p[y * 10 + x] = y < 32 ? Px(1, 1, 1, 255) : Px(1, 1, 1, 0);
    p[33 * 10 + 2] = Px(1, 1, 1, 77);
    CG2DL& L = *g_Layers[7];
    L.Setup(0, id, "graphic.dat", 3, 0, 0, 10, 64, 32, kW, kH);
    L.SetSrcRect(0, 32, 10, 32);
    L.MovePos(20, 5, 0, STEP_LINEAR);
    EXPECT_EQ(L.HitTest(20, 5, 0), 1);
    EXPECT_EQ(L.HitTest(22, 6, 77), 1);
    EXPECT_EQ(L.HitTest(22, 6, 0), 0);
    EXPECT_EQ(L.HitTest(19, 5, 0), 0);   // left of the picture
    EXPECT_EQ(L.HitTest(20, 40, 0), 0);  // below the picture's last row
}

TEST_F(LayerTest, CompositeListKeepsToSixteenEntries)
{
    Picture(0, 8, 8, Px(1, 1, 1));
    CG2DL& L = *g_Layers[0];
    COMPOSITE_ENTRY e{};
    e.sameLayer = 1;
    for (int i = 0; i < LAYER_COMPOSITE_MAX; ++i) {
        if (i == 3) e.sameLayer = 0;
        EXPECT_EQ(L.AddComposite(e), 0);
    }
    EXPECT_EQ(L.AddComposite(e), 1);
    EXPECT_EQ(L.GetCompositeCount(), 16);
    EXPECT_EQ(L.CountSelfComposites(), 3);
    EXPECT_EQ(L.GetState()->otherLayerComposite, 1);

    // A saved state that claims more entries than the list holds, or fewer than none.
    LAYER_STATE saved;
    L.SaveState(&saved);
    saved.compositeCount = 500;
    L.LoadState(&saved);
    EXPECT_EQ(L.GetCompositeCount(), 16);
    EXPECT_EQ(L.GetState()->compositeCount, 16);
    EXPECT_EQ(L.AddComposite(e), 1);
    saved.compositeCount = -3;
    L.LoadState(&saved);
    EXPECT_EQ(L.GetCompositeCount(), 0);
    EXPECT_EQ(L.CountSelfComposites(), 0);

    // Replaying an entry past the count does nothing.
    L.ApplyComposite(0, SURF_LAYER + 0, 0);
    EXPECT_EQ(Pixel(SURF_LAYER, 0, 0), Px(1, 1, 1));
}

TEST_F(LayerTest, CompositeFromAnotherLayerAndOntoItself)
{
    Picture(0, 8, 8, Px(10, 20, 30));
    Picture(1, 2, 2, Px(200, 200, 200));
    CG2DL& L = *g_Layers[0];

    COMPOSITE_ENTRY other{};
    other.x = 6;
    other.y = 7;
    other.op = G2D_OP_COPY;
    ASSERT_EQ(L.AddComposite(other), 0);
    L.ApplyComposite(0, SURF_LAYER + 1, 0);
    EXPECT_EQ(Pixel(SURF_LAYER, 6, 7), Px(200, 200, 200));
    EXPECT_EQ(Pixel(SURF_LAYER, 7, 7), Px(200, 200, 200));  // the part below is cut off
    EXPECT_EQ(Pixel(SURF_LAYER, 5, 7), Px(10, 20, 30));
    int32_t cx, cy, cw, ch;
    g.GetClipRect(&cx, &cy, &cw, &ch);
    EXPECT_EQ((std::vector<int32_t>{cx, cy, cw, ch}), (std::vector<int32_t>{0, 0, 8, 8}));

    // Onto itself: the negation of the picture, x and y not used.
    COMPOSITE_ENTRY self{};
    self.sameLayer = 1;
    self.x = 3;
    self.op = G2D_OP_NEGATE;
    ASSERT_EQ(L.AddComposite(self), 0);
    L.ApplyComposite(0, SURF_LAYER + 0, 1);
    EXPECT_EQ(Pixel(SURF_LAYER, 0, 0) & 0xFFFFFF, 0xFFFFFFu - (Px(10, 20, 30) & 0xFFFFFF));
    EXPECT_EQ(Pixel(SURF_LAYER, 6, 7) & 0xFFFFFF, 0xFFFFFFu - (Px(200, 200, 200) & 0xFFFFFF));
    EXPECT_EQ(g.FindSurface(SURF_COMPOSITE_TEMP), nullptr);

    // A damaged state's source rectangle larger than the picture: the picture keeps its size.
    L.SetSrcRect(0, 0, 30000, 30000);
    L.ApplyComposite(0, SURF_LAYER + 0, 1);
    int32_t w = 0, h = 0;
    g.GetSurfaceSize(SURF_LAYER, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(Pixel(SURF_LAYER, 0, 0), Px(10, 20, 30) | (Pixel(SURF_LAYER, 0, 0) & 0xFF000000u));
}

TEST_F(LayerTest, CellAnimationShowsTheTasksCell)
{
    Picture(4, 6, 40, Px(1, 1, 1));  // four cells of 10 rows
    CG2DL& L = *g_Layers[4];
    LAYER_ANIM anim{4, 12, 0, 1};
    ASSERT_EQ(L.SetAnim(anim), 0);

    struct Case {
        int32_t cell;
        int32_t y;
    } cases[] = {{0, 0}, {2, 20}, {3, 30}, {9, 30}, {-4, 0}};
    for (const Case& c : cases) {
        Layer_ApplyCell(4, c.cell);
        int32_t x, y, w, h;
        L.GetSrcRect(&x, &y, &w, &h);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, c.y, 6, 10})) << "cell " << c.cell;
    }

    // No cells: refused when set, ignored when a saved state holds it.
    LAYER_ANIM none{0, 12, 0, 1};
    EXPECT_EQ(L.SetAnim(none), 1);
    LAYER_ANIM kept;
    L.GetAnim(&kept);
    EXPECT_EQ(kept.cells, 4);
    L.GetState()->anim = none;
    L.SetSrcRect(0, 0, 6, 40);
    Layer_ApplyCell(4, 1);
    int32_t x, y, w, h;
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ(h, 40);

    // More cells than rows: nothing to show, the rectangle stays.
    L.GetState()->anim.cells = 41;
    Layer_ApplyCell(4, 1);
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ(h, 40);
}

TEST_F(LayerTest, SavedStateRestoresARunningAnimation)
{
    Picture(0, 8, 8, Px(5, 5, 5));
    CG2DL& L = *g_Layers[0];
    L.MovePos(30, 0, 20, STEP_LINEAR);
    for (int i = 0; i < 10; ++i) L.FrameMove(1.0f);
    EXPECT_EQ(L.GetStep(LSTEP_X), 15);

    L.SaveState(&g_LayerRecords[0]);
    EXPECT_EQ(std::memcmp(&g_GameData.layerStates[0], L.GetState(), sizeof(LAYER_STATE)), 0);
    for (int i = 0; i < 10; ++i) L.FrameMove(1.0f);
    EXPECT_EQ(L.GetStep(LSTEP_X), 30);

    L.LoadState(&g_LayerRecords[0]);
    EXPECT_EQ(L.GetStep(LSTEP_X), 15);
    int frames = 0;
    while (L.FrameMove(1.0f)) ++frames;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(L.GetStep(LSTEP_X), 30);

    // An unterminated name in a saved state stays inside its field.
    LAYER_STATE damaged;
    L.SaveState(&damaged);
    std::memset(damaged.name, 'a', sizeof(damaged.name));
    L.LoadState(&damaged);
    EXPECT_EQ(std::strlen(L.GetState()->name), 63u);
}

}  // namespace

namespace {

// The frame loop reads the cell from register r0 of the driving task while it exists.
TEST_F(LayerTest, FrameLoopTakesTheCellFromTheDrivingTask)
{
    // The program lies in the test's data folder, which is the machine's base folder here.
    std::filesystem::create_directories(ENGINE_TEST_DATA_DIR);
    const std::string base = image_test::HostPath(std::string(ENGINE_TEST_DATA_DIR) + "/");
    ASSERT_TRUE(script_test::WriteFile(base + "layer_cells.bin", script_test::Assemble("wait 100000\n")));
    std::unique_ptr<CSCRIPT> vm(new CSCRIPT(base.c_str()));
    ASSERT_EQ(vm->Load(0, "layer_cells.bin", -1, 1), 0);
    ASSERT_NE(vm->GetTask(0), nullptr);
    vm->GetTask(0)->tid = 7;  // as a task made by taskcreate with id 7
    CSCRIPT* saved = g_Script;
    g_Script = vm.get();

    Picture(4, 6, 40, Px(1, 1, 1));
    CG2DL& L = *g_Layers[4];
    LAYER_ANIM anim{4, 7, 0, 1};
    ASSERT_EQ(L.SetAnim(anim), 0);
    int32_t x, y, w, h;

    vm->SetTaskReg(0, 0, 2);
    Layer_FrameMove(LAYER_TYPE_SCENE);
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ(y, 20);

    // A window-type mask does not visit the scene layer.
    vm->SetTaskReg(0, 0, 1);
    Layer_FrameMove(LAYER_TYPE_WINDOW);
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ(y, 20);

    // Inactive, or the task gone: the cell stays.
    L.GetState()->anim.active = 0;
    Layer_FrameMove(LAYER_TYPE_SCENE);
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ(y, 20);
    L.GetState()->anim.active = 1;
    vm->ReleaseTask(0);
    Layer_FrameMove(LAYER_TYPE_SCENE);
    L.GetSrcRect(&x, &y, &w, &h);
    EXPECT_EQ(y, 20);

    g_Script = saved;
}

}  // namespace
