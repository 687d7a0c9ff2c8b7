// The picture and layer commands run by the script machine against real layers, a real
// renderer and a small archive: layer states, pushed results, yields, the skip rule and hostile
// arguments.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/system_links.h"
#include "screens/config_data.h"
#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/layer_frame.h"
#include "graphics/particle.h"
#include "graphics/picture_load.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "screens/album.h"
#include "script/cmd_layer.h"
#include "script/msg.h"
#include "script/script.h"
#include "tests/graphics/image_test_util.h"
#include "tests/graphics/layer_test_util.h"
#include "tests/script/script_test_util.h"
#include "tools/lib/dat_writer.h"

using namespace layertest;

namespace {

// The red goes into the archive as a 24-bit picture but is compared with its whole 32-bit value on
// the surface. The green has an alpha of 128, so its picture takes the alpha route in the fade
// test.
const uint32_t kRed = Px(220, 10, 10), kGreen = Px(10, 220, 10, 128);

// Entries of the test archive.
enum { FID_RED = 0, FID_ALPHA = 1, FID_WIDE = 2, FID_JUNK = 3 };

// The stack is copied out because the next Run replaces the machine that holds it.
struct RunResult {
    bool ended;                   // ran to the end of its code (false: stopped early)
    std::vector<uint32_t> stack;  // bottom first
};

// Run turns program text into a script file, loads it as task 0 of a new machine and drives it for
// some frames; the tests then look at the returned stack, the layers and the global records.
// Registers and stack start anew with each Run, but layers and save data stay, and several tests
// build their second program on what the first one left.
class CmdLayerTest : public LayerScreen {
protected:
    static std::string Dir() { return std::string(ENGINE_TEST_DATA_DIR) + "/cmd_layer"; }

    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(Dir());
        CDAT_WRITER w;
        // The order of these adds has to match the FID_ values. The third picture has odd sides so
        // that halving them shows the rounding, and the fourth entry is 200 equal bytes, which
        // unpack but do not decode as a picture.
        w.Add(Bmp24(16, 12, kRed & 0xFFFFFF), DAT_STORE_LZSS);
        w.Add(Bmp(8, 8, IMAGE_FMT_ARGB8888, [](int, int) { return kGreen; }), DAT_STORE_ZLIB);
        w.Add(Bmp24(101, 51, 0x203040), DAT_STORE_LZSS);
        w.Add(std::vector<uint8_t>(200, 0x5A), DAT_STORE_LZSS);
        ASSERT_TRUE(w.WriteTo(Dir() + "/graphic.dat"));
    }

    void SetUp() override
    {
        LayerScreen::SetUp();
        std::memset(&g_SystemData, 0, sizeof(g_SystemData));
        const std::string root = image_test::HostPath(Dir() + "/");
        std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s", root.c_str());
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        // The album's table: row r holds the archive's entry r alone, so entry r marks flag 1024 + r.
        std::vector<uint8_t> album(32 + sizeof(ALBUM_CONFIG), 0);
        // The table begins 32 bytes into the block; the bytes before it stay zero.
        ALBUM_CONFIG* c = reinterpret_cast<ALBUM_CONFIG*>(album.data() + 32);
        c->enabled = 1;
        c->rowCount = 4;
        for (int r = 0; r < 4; r++) {
            c->pictures[r][0] = static_cast<uint16_t>(r);
            c->variants[r] = 1;
        }
        System_LinkModules();  // the start-up hands the parsers their blocks
        ASSERT_EQ(Album_LoadConfig(album.data(), static_cast<uint32_t>(album.size())), 0);
    }

    void TearDown() override
    {
        // g_Msg and g_CfgAlbum outlive the fixture. Left as they are, the first would point to a
        // deleted object and the second would go on marking flags in later tests.
        SetSkip(false);
        std::memset(&g_CfgAlbum, 0, sizeof g_CfgAlbum);
        g_WorkMemory.Free();
        LayerScreen::TearDown();
    }

    // Switching on creates the message object at first use and publishes it through g_Msg, where
    // the commands can find the skip flag. Switching off clears g_Msg before it deletes the
    // object, and does no harm when nothing was created.
    void SetSkip(bool on)
    {
        if (on && !msg) {
            msg.reset(new CMSG());
            g_Msg = msg.get();
        }
        if (msg) msg->SetFlags(MSG_SKIP, on ? 1 : 0);
        if (!on) {
            g_Msg = nullptr;
            msg.reset();
        }
    }

    // Assembles and runs a program as the main task until it ends, stops or has yielded
    // `yields` times.
    RunResult Run(const std::string& source, int frames = 1)
    {
        vm.reset(new CSCRIPT(script_test::BaseDir()));
        System_LinkModules();  // the picture command records into the album through its link
        Cmd_RegisterLayerCommands(vm.get());
        // The counter gives each program of a test its own file name. It starts again with every
        // test, so files of earlier tests are overwritten.
        const std::string name = "cmd_layer_" + std::to_string(++counter) + ".bin";
        // The marker after the program tells a run to its end from a stop in its last command.
        script_test::WriteScript(name, source + "\nmov r14, 12345\n");
        RunResult r{false, {}};
        if (vm->Load(0, name.c_str(), -1, 1) != 0) {
            ADD_FAILURE() << "load failed";
            return r;
        }
        // A program that yields needs one more frame for each yield; with the default of 1 it is
        // left waiting and counts as not ended.
        for (int i = 0; i < frames; ++i)
            if (vm->Run(1.0f, 0)) break;
        CSCRIPT_TASK* t = vm->GetTask(0);
        r.ended = vm->IsTaskUsed(0) && static_cast<uint32_t>(t->pc) == t->codeLength && t->regs[14] == 12345;
        // sp is the number of values on the stack. Commands take their arguments off, so what
        // remains is their results in the order they were pushed.
        r.stack.assign(t->stack, t->stack + t->sp);
        return r;
    }

    CG2DL& Layer(int n) { return *g_Layers[n]; }
    // Gives the value a step has now, not the end it is moving to; axis is LSTEP_X or LSTEP_Y.
    int32_t Pos(int n, int axis) { return Layer(n).GetStep(axis); }

    std::unique_ptr<CSCRIPT> vm;
    std::unique_ptr<CMSG> msg;
    int counter = 0;
};

// The script stack holds unsigned words, so an expected -1 has to be written as 0xFFFFFFFF.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

TEST_F(CmdLayerTest, LoadWritesTheRecordAndAnswersQueries)
{
    RunResult r = Run(
        "push1 7\ncmd 135\n"                        // gGroup 7
        "push3 2, \"\", 0\npush3 0, 2, 0\ngLoad\n"  // entries 0 and 1 into layers 2, 3
        "push1 2\ngGetInfo\npush1 3\ngGetSize\n"
        "push1 10\ngGetInfo\npush1 10\ngGetSize\n");
    ASSERT_TRUE(r.ended);
    // In pairs: layer 2 is loaded from entry 0, layer 3 is 8 by 8, and the empty layer 10 answers
    // 0 with entry -1 and a size of 0 by 0.
    EXPECT_EQ(r.stack, (std::vector<uint32_t>{1, 0, 8, 8, 0, U(-1), 0, 0}));
    EXPECT_STREQ(g_LayerRecords[2].name, "graphic.dat");
    EXPECT_EQ(g_LayerRecords[2].fid, 0);
    EXPECT_EQ(g_LayerRecords[2].group, 7);
    EXPECT_EQ(Layer(3).GetFID(), 1);
    EXPECT_EQ(SysFlag_Get(1024), 1);
    EXPECT_EQ(SysFlag_Get(1025), 0);  // only the first entry of the load is recorded
}

TEST_F(CmdLayerTest, FailedLoadStopsTheScriptButKeepsTheRecord)
{
    RunResult r = Run("push3 5, \"graphic.dat\", 3\npush3 0, 1, 0\ngLoad\nmov r0, 1\n");
    EXPECT_FALSE(r.ended);
    // The program sets r0 right after the load, so a 0 here proves that nothing ran past the
    // failed command.
    EXPECT_EQ(vm->GetTaskReg(0, 0), 0u);
    EXPECT_EQ(g_LayerRecords[5].fid, FID_JUNK);
    EXPECT_STREQ(g_LayerRecords[5].name, "graphic.dat");
    // The album flag is set although the picture could not be decoded, just as the record keeps
    // its name and entry.
    EXPECT_EQ(SysFlag_Get(1024 + FID_JUNK), 1);
    EXPECT_EQ(Layer(5).IsLoaded(), 0);
}

TEST_F(CmdLayerTest, PositionOrigins)
{
    // A 101 x 51 picture first placed at (10, 20), then moved to (60, 30) by origin.
    const struct {
        // Origin 1 adds to the present place: 10 + 60 = 70 and 20 + 30 = 50. Origins 2, 3 and 4
        // centre the picture across, down or both ways, with the half rounded down: 60 - 101 / 2 =
        // 10 and 30 - 51 / 2 = 5. The unknown origin 9 acts like 0.
        int origin;
        int32_t x, y;
    } cases[] = {{0, 60, 30}, {1, 70, 50}, {2, 10, 30}, {3, 60, 5}, {4, 10, 5}, {9, 60, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        RunResult r = Run(
            "push3 0, \"\", 2\npush3 0, 1, 0\ngLoad\n"
            "push3 0, 10, 20\npush3 0, 0, 0\ngPos\n"
            "push3 0, 60, 30\npush3 0, 0, " +
            std::to_string(c.origin) +
            "\ngPos\n"
            "push2 0, 0\ngGetPos\n");
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.stack, (std::vector<uint32_t>{U(c.x), U(c.y)}));
    }
}

TEST_F(CmdLayerTest, MovesRunOverFramesAndFinishAtOnceWhileSkipping)
{
    const std::string load = "push3 0, \"\", 0\npush3 0, 1, 0\ngLoad\n";
    // 10 frames to (40, 20); after one frame the end is reported, the position is between.
    RunResult r = Run(load + "push3 0, 40, 20\npush3 10, 0, 0\ngPos\npush2 0, 1\ngGetPos\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.stack, (std::vector<uint32_t>{40, 20}));
    EXPECT_LT(Pos(0, LSTEP_X), 40);
    // One call can carry the time of many frames; 10.0 covers the whole move.
    Layer(0).FrameMove(10.0f);
    EXPECT_EQ(Pos(0, LSTEP_X), 40);

    // gStep finishes (op 0) a running move; an unknown op stops the script.
    r = Run(load +
            "push3 0, 40, 20\npush3 100, 0, 0\ngPos\npush3 0, 0, 0\ngStep\n"
            "push3 0, 1, 1\ngStep\npush3 0, 1, 7\ngStep\nmov r0, 1\n");
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 0u);
    // gStep takes layer, step and operation. Operation 0 put x at its end, 1 paused y, and 7
    // stopped the script before it could set r0.
    EXPECT_EQ(Pos(0, LSTEP_X), 40);
    EXPECT_TRUE(Layer(0).Step(LSTEP_Y).GetRecord()->flags & STEP_PAUSED);

    // While skipping, commands under the skip rule take no time; the clip and the particle
    // steps keep their durations.
    SetSkip(true);
    r = Run(load +
            "push3 0, 40, 20\npush3 10, 0, 0\ngPos\n"
            "push3 0, 0, 50\npush3 200, 10, 0\ncmd 119\n"  // gScale
            "push4 0, 0, 0, 0\npush3 4, 10, 0\ngClip\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Pos(0, LSTEP_X), 40);
    EXPECT_EQ(Pos(0, LSTEP_Y), 20);
    // The scaling runs from 50 to 200 over 10 frames, yet it stands at 200 although no frame was
    // moved after the script ran.
    EXPECT_EQ(Layer(0).GetStep(LSTEP_SCALE_X), 200);
    EXPECT_EQ(Layer(0).Step(LSTEP_CLIP_W).GetRecord()->duration, 10u);
}

TEST_F(CmdLayerTest, FadeAnimatesTheBlendByTheKindOfPicture)
{
    // Without alpha: the three colour weights from 256 (nothing shown) down to 0.
    RunResult r = Run(
        "push3 0, \"\", 0\npush3 0, 1, 0\ngLoad\n"
        "push3 0, 0, 255\npush2 30, 0\ngFade\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Layer(0).GetBlendMode(), static_cast<uint32_t>(G2D_OP_BLEND_RGB | G2D_OP_CLIP));
    // The weights run against the level: level 0 gives 256 and level 255 gives 0. All three
    // colours get the same values, so the picture fades without a change of tint.
    for (int i = LSTEP_PARAM0; i <= LSTEP_PARAM2; ++i) {
        EXPECT_EQ(Layer(0).GetStep(i), 256) << i;
        EXPECT_EQ(Layer(0).GetStepEnd(i), 0) << i;
    }
    EXPECT_EQ(Layer(0).GetStepEnd(LSTEP_PARAM3), 0);

    // With alpha: parameter 0 from -255 to 0, the others untouched.
    r = Run(
        "push3 1, \"\", 1\npush3 0, 1, 0\ngLoad\n"
        "push3 1, 0, 255\npush2 30, 0\ngFade\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Layer(1).GetBlendMode(), static_cast<uint32_t>(G2D_OP_ALPHA | G2D_OP_CLIP));
    // With alpha the parameter is the level minus 255, so level 0 gives -255 and level 255 gives
    // 0.
    EXPECT_EQ(Layer(1).GetStep(LSTEP_PARAM0), -255);
    EXPECT_EQ(Layer(1).GetStepEnd(LSTEP_PARAM0), 0);

    // Levels at the ends of the 32-bit range: the weights stop there instead of overflowing.
    r = Run(
        "push3 0, \"\", 0\npush3 0, 1, 0\ngLoad\n"
        "push3 0, -2147483648, 2147483647\npush2 0, 0\ngFade\n"
        "push3 1, \"\", 1\npush3 0, 1, 0\ngLoad\n"
        "push3 1, -2147483648, 2147483647\npush2 0, 0\ngFade\n");
    ASSERT_TRUE(r.ended);
    // The end levels still fit: 255 - 2147483647 is -2147483392. The start level is the one that
    // would overflow, since 255 + 2147483648 is above the largest int32, and with alpha
    // -2147483648 - 255 is below the smallest.
    EXPECT_EQ(Layer(0).GetStepEnd(LSTEP_PARAM0), 255 - 2147483647);
    EXPECT_EQ(Layer(1).GetStepEnd(LSTEP_PARAM0), 2147483647 - 255);

    // An empty layer is left as it is.
    const uint32_t before = Layer(7).GetBlendMode();
    r = Run("push3 7, 0, 255\npush2 30, 0\ngFade\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Layer(7).GetBlendMode(), before);
}

TEST_F(CmdLayerTest, MoveLayerCarriesPictureAndStateAndEmptiesTheSource)
{
    RunResult r = Run(
        "push3 1, \"\", 0\npush3 0, 1, 0\ngLoad\n"
        "push3 1, 5, 6\npush3 0, 0, 0\ngPos\n"
        "push2 1, 9\ngMoveLayer\npush1 9\ngGetInfo\npush1 9\ngGetSize\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.stack, (std::vector<uint32_t>{1, FID_RED, 16, 12}));
    EXPECT_EQ(Pos(9, LSTEP_X), 5);
    EXPECT_EQ(Pos(9, LSTEP_Y), 6);
    // A layer's surface number is 300 plus the layer number. The picture therefore has to change
    // surfaces, from 301 to 309, and is not just handed over with the layer's state.
    EXPECT_EQ(Layer(9).GetSurface(), 309);
    EXPECT_EQ(Pixel(309, 3, 3), kRed);
    EXPECT_TRUE(Layer(1).IsEmpty());
    EXPECT_EQ(Layer(1).IsLoaded(), 0);
    int32_t w, h;
    // A result other than 0 means that the surface no longer exists, so the move leaves no second
    // copy of the picture.
    EXPECT_NE(g.GetSurfaceSize(301, &w, &h), 0);
    const std::vector<uint8_t> zero(sizeof(LAYER_STATE), 0);
    // The whole record has to be zero, or a save would still describe a picture in the layer that
    // was emptied.
    EXPECT_EQ(std::memcmp(&g_LayerRecords[1], zero.data(), zero.size()), 0);

    // An empty source empties the destination.
    r = Run("push3 4, \"\", 0\npush3 0, 1, 0\ngLoad\npush2 30, 4\ngMoveLayer\n");
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(Layer(4).IsEmpty());
    EXPECT_EQ(Layer(4).IsLoaded(), 0);
    EXPECT_NE(g.GetSurfaceSize(304, &w, &h), 0);

    // Onto itself: nothing is lost.
    r = Run("push2 9, 9\ngMoveLayer\n");
    // Layer 9 still holds the picture from the first program. A move that emptied its source
    // without checking for the same layer would lose it here.
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Layer(9).IsLoaded(), 1);
    EXPECT_EQ(Pixel(309, 3, 3), kRed);
}

TEST_F(CmdLayerTest, FreeOneOrAll)
{
    RunResult r = Run(
        "push3 0, \"\", 0\npush3 0, 1, 0\ngLoad\npush3 63, \"\", 2\npush3 0, 1, 0\ngLoad\n"
        "push3 20, \"\", 1\npush3 0, 1, 0\ngLoad\npush1 20\ngFree\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Layer(20).IsLoaded(), 0);
    EXPECT_EQ(Layer(0).IsLoaded(), 1);
    // For gFree, -1 stands for all layers. Layers 0 and 63 are the first and the last, so both
    // ends of the range are covered.
    r = Run("push1 -1\ngFree\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Layer(0).IsLoaded(), 0);
    EXPECT_EQ(Layer(63).IsLoaded(), 0);
}

TEST_F(CmdLayerTest, CompositeBurnsTheSourceAndRecordsTheEntry)
{
    RunResult r = Run(
        "push3 0, \"\", 0\npush3 0, 1, 0\ngLoad\npush3 1, \"\", 1\npush3 0, 1, 0\ngLoad\n"
        "push3 1, 0, 2\npush3 3, 0, 0\npush3 0, 0, 0\ngComposite\n");
    ASSERT_TRUE(r.ended);
    const LAYER_STATE* s = Layer(0).GetState();
    ASSERT_EQ(Layer(0).GetCompositeCount(), 1);
    // The command took source layer 1, destination layer 0 and the place (2, 3). The entry keeps
    // the number of the source's picture in the archive, so it can still be named after layer 1
    // changes.
    EXPECT_EQ(s->composites[0].srcFid, FID_ALPHA);
    EXPECT_EQ(s->composites[0].sameLayer, 0);
    EXPECT_EQ(s->composites[0].x, 2);
    EXPECT_EQ(s->otherLayerComposite, 1);
    // The source's top left pixel lands at (2, 3) unchanged, alpha included, so this mode copies
    // and does not mix. The pixel to its left lies outside the copied area and stays red.
    EXPECT_EQ(Pixel(300, 2, 3), Pixel(301, 0, 0));
    EXPECT_EQ(Pixel(300, 1, 3), kRed);

    // A full list stops the script instead of dropping the entry.
    std::string src;
    for (int i = 0; i < LAYER_COMPOSITE_MAX; ++i) src += "push3 0, 0, 0\npush3 0, 0, 0\npush3 0, 0, 0\ngComposite\n";
    // Layer 0 already has one entry from the first program, so the last of these
    // LAYER_COMPOSITE_MAX commands is one too many.
    r = Run(src);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(Layer(0).GetCompositeCount(), LAYER_COMPOSITE_MAX);
}

TEST_F(CmdLayerTest, CopySrtAndCentres)
{
    RunResult r = Run(
        "push3 0, \"\", 0\npush3 0, 1, 0\ngLoad\npush3 1, \"\", 0\npush3 0, 1, 0\ngLoad\n"
        "push3 0, -1, 150\npush3 150, 0, 0\ncmd 119\n"  // scale x, y to 150
        "push3 0, 2, 90\npush3 90, 0, 0\ncmd 120\n"     // rotation z to 90
        "push3 0, 12, 14\npush3 0, 0, 0\ngPos\n"
        "push3 0, 3, 4\ngScaleCenter\npush3 0, 5, 6\ngRotCenter\n"
        "push2 1, 0\ngCopySRT\n");
    ASSERT_TRUE(r.ended);
    // gCopySRT takes the destination first and the source second, the reverse of gMoveLayer.
    // Position and both centres are copied along with scale and rotation.
    EXPECT_EQ(Layer(1).GetStep(LSTEP_SCALE_X), 150);
    EXPECT_EQ(Layer(1).GetStep(LSTEP_SCALE_Y), 150);
    EXPECT_EQ(Layer(1).GetStep(LSTEP_ROT_Z), 90);
    EXPECT_EQ(Pos(1, LSTEP_X), 12);
    EXPECT_EQ(Pos(1, LSTEP_Y), 14);
    int32_t x, y;
    Layer(1).GetScaleCenter(&x, &y);
    // Packs both coordinates into one number: 3 * 100 + 4 = 304.
    EXPECT_EQ(x * 100 + y, 304);
    Layer(1).GetRotCenter(&x, &y);
    EXPECT_EQ(x * 100 + y, 506);
}

TEST_F(CmdLayerTest, CellAnimationBindsTheLayerToAnotherLayersPicture)
{
    RunResult r = Run("push3 4, \"\", 0\npush3 0, 1, 0\ngLoad\npush3 4, 6, 3\npush2 12, 1\ngAnim\n");
    ASSERT_TRUE(r.ended);
    LAYER_ANIM a;
    Layer(4).GetAnim(&a);
    EXPECT_EQ(a.cells, 3);
    EXPECT_EQ(a.taskId, 12);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.active, 1);
    // The target is the surface of layer 6, 300 + 6. That layer has no picture in this test, so
    // binding does not ask for one.
    EXPECT_EQ(Layer(4).GetState()->target, 306);
    EXPECT_EQ(Layer(4).GetBlendMode(), static_cast<uint32_t>(G2D_OP_COPY | G2D_OP_CLIP));
}

TEST_F(CmdLayerTest, FrameLoopShowsTheCellItsTaskHolds)
{
    // Layer 4 shows the 16 x 12 picture in three cells of 4 rows, driven by task 12.
    RunResult r = Run("push3 4, \"\", 0\npush3 0, 1, 0\ngLoad\npush3 4, 6, 3\npush2 12, 1\ngAnim\n");
    ASSERT_TRUE(r.ended);
    CSCRIPT_TASK* task = vm->GetTask(0);
    // The cases run in this order and build on each other: the two that expect the cell to stay
    // see row 8 only because the case before them left it there.
    const struct {
        CSCRIPT* script;
        uint16_t tid;
        uint32_t r0;
        int32_t rowShown;
    } cases[] = {
        {vm.get(), 12, 1, 4},
        {vm.get(), 12, 0, 0},
        {vm.get(), 12, 9, 8},            // past the last cell: the last
        {vm.get(), 13, 0, 8},            // no task 12 runs: the cell stays
        {nullptr, 12, 0, 8},             // no script machine: the same
        {vm.get(), 12, 0xFFFFFFFFu, 0},  // a negative cell: the first
    };
    for (const auto& c : cases) {
        // The frame loop finds the task through this global, so it is set by hand here and cleared
        // after the loop, before the fixture deletes the machine.
        g_Script = c.script;
        // The main task poses as the task with this number, and its r0 names the wanted cell. The
        // row shown is the cell times 4: cell 1 starts at row 4, and 9 is limited to cell 2, which
        // starts at row 8.
        task->tid = c.tid;
        task->regs[0] = c.r0;
        Layer_FrameMove(LAYER_TYPE_SCENE);
        int32_t x = -1, y = -1, w = 0, h = 0;
        Layer(4).GetSrcRect(&x, &y, &w, &h);
        EXPECT_EQ(y, c.rowShown) << c.tid << " " << c.r0;
        EXPECT_EQ(h, 4);
    }
    g_Script = nullptr;
}

TEST_F(CmdLayerTest, ScreenEffectsStoreTheirState)
{
    RunResult r = Run(
        "push4 10, 20, 30, 40\ngFillColor\npush2 1, 999\ngTrail\n"
        "push4 0, 80, 12, 0\ngDim\npush3 1, 2, 3\ngDimColor\n"
        "push1 5\ngFilterMode\npush3 -2, 0, 9\npush2 6, 0\ngFilter\n"
        "push1 3\ngGroup\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(g_GameData.backColor[0], 10);
    EXPECT_EQ(g_GameData.backColor[3], 40);
    EXPECT_EQ(g_GameData.trailOn, 1u);
    // The script asked for 999; the level is limited to 256.
    EXPECT_EQ(g_GameData.trailLevel, 256u);
    EXPECT_EQ(g_GameData.fadeStep.duration, 12u);
    EXPECT_EQ(g_FadeStep.GetEndI(), 80);
    EXPECT_EQ(g_GameData.filterOp, 5u);
    // Index -2 selects the first three filter steps together, and the fourth has to stay as it
    // was.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_FilterSteps[i].GetEndI(), 9) << i;
    EXPECT_NE(g_FilterSteps[3].GetEndI(), 9);
    EXPECT_EQ(g_GameData.nextLayerGroup, 3);
}

TEST_F(CmdLayerTest, ScreenTransformMovesAndReportsTheCentre)
{
    RunResult r = Run(
        "push1 2\ncmd 192\n"
        "push3 2, 10, 21\npush3 0, 0, 0\ncmd 195\n"
        "push3 1, 50, 200\npush3 4, 0, 0\ncmd 193\n"
        "push1 2\ncmd 200\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.stack, (std::vector<uint32_t>{10, 21}));
    EXPECT_EQ(g_GameData.screenTransformSlot, 2u);
    // The scaling names slot 1 itself, so it lands there although slot 2 was made the current one.
    const STEP_DATA* d = g_ScreenSrt[1][1].GetRecord();
    EXPECT_EQ(d->duration, 4u);
    EXPECT_EQ(d->unit, STEP_UNIT_FRAMES);
    EXPECT_EQ(g_ScreenSrt[1][1].GetEndI(), 200);
    // The command starts a move of 4 frames and does not jump, so before the first frame the value
    // is still 100.
    EXPECT_EQ(g_ScreenSrt[1][0].GetDataI(), 100);

    SetSkip(true);
    r = Run("push3 1, 45, 30\npush2 0, 0\ncmd 194\n");  // rotation 45 over 30 frames
    ASSERT_TRUE(r.ended);
    // The 30 frames of the rotation are dropped while skipping, so the angle is reached at once.
    EXPECT_EQ(g_ScreenSrt[1][2].GetDataI(), 45);
}

TEST_F(CmdLayerTest, ScreenCentreOutsideThe32BitRangeIsReportedSaturated)
{
    // The centre is a float: 2147483647 is stored as 2^31, which does not fit an int32.
    const struct {
        const char* x;
        const char* y;
        uint32_t cx, cy;
    } cases[] = {
        {"2147483647", "-2147483648", 2147483647u, 0x80000000u},
        {"-7", "7", U(-7), 7u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        RunResult r = Run(std::string("push3 0, ") + c.x + ", " + c.y +
                          "\npush3 0, 0, 0\ncmd 195\n"
                          "push1 0\ncmd 200\n");
        ASSERT_TRUE(r.ended);
        // In C++ the result of casting a float outside the int32 range is undefined, so the value
        // has to be limited first. The smallest int32 is an exact float and comes back as it is,
        // and the pair with -7 shows that the sign survives.
        EXPECT_EQ(r.stack, (std::vector<uint32_t>{c.cx, c.cy}));
    }
}

TEST_F(CmdLayerTest, ParticleEffectTakesItsCellsFromTheImageLayer)
{
    Particle_CreateEmitters(&g, g_GameData.particleSets, 4);
    RunResult r = Run(
        "push3 5, \"\", 0\npush3 0, 1, 0\ngLoad\n"
        "push4 1, 2, 3, 5\npush3 10, 3, 4\ngVfxT\n"
        "push3 1, 0, 10\npush3 20, 5, 0\ngVfxStep\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(g_GameData.particleKinds[1], 2u);
    EXPECT_EQ(g_GameData.particleLayers[1], 3u);
    const PARTICLE_PARAMS& p = g_GameData.particleSets[1].params;
    EXPECT_EQ(p.cellWidth, 16);
    // The image layer's picture is cut into 3 rows: 12 / 3 = 4 pixels high, each over the full
    // width of 16.
    EXPECT_EQ(p.cellHeight, 4);
    EXPECT_EQ(p.frameRows, 3);
    EXPECT_EQ(p.frameTime, 4);
    EXPECT_EQ(p.spawnW, kW);
    // The 10 given to gVfxT becomes a strip along the bottom edge: it starts 10 pixels above the
    // end of the screen and is 10 high.
    EXPECT_EQ(p.targetY, kH - 10);
    EXPECT_EQ(p.targetH, 10);
    EXPECT_EQ(p.fadeMode, 1);
    EXPECT_EQ(g_GameData.particleSets[1].sheet, 305u);
    EXPECT_EQ(g_GameData.particleSets[1].steps[0].duration, 5u);
    // The image layer only supplies the cells, so the command hides it; otherwise the whole sheet
    // would be drawn as well.
    EXPECT_EQ(Layer(5).GetFlags() & LAYER_FLAG_VISIBLE, 0);

    // An unknown kind is stored and stops the script; kind 0 clears the slot.
    r = Run("push4 2, 7, 3, 5\npush3 10, 3, 4\ngVfxT\n");
    EXPECT_FALSE(r.ended);
    // The kind is written before it is refused, so the record shows 7 even though the script
    // stopped.
    EXPECT_EQ(g_GameData.particleKinds[2], 7u);
    r = Run("push4 1, 0, 3, 5\npush3 10, 3, 4\ngVfxT\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(g_GameData.particleKinds[1], 0u);
    Particle_DestroyEmitters();
}

TEST_F(CmdLayerTest, CommandsWithoutEffectReturnOnlyTheirResults)
{
    const struct {
        const char* source;
        bool ended;
    } cases[] = {
        {"push4 1, \"x\", 2, 3\ncmd 176\n", true},  // yields, then ends on the next frame
        {"push4 1, \"x\", 2, 4\ncmd 176\n", false},
        {"push1 1\ncmd 177\npush3 1, 2, 3\ncmd 178\npush1 1\ncmd 179\npush3 1, 2, 3\ncmd 180\n"
         "push3 1, \"y\", 2\ncmd 181\npush4 1, 2, 3, 4\npush1 5\ncmd 185\n",
         true},
        {"push3 0, -2, 0\npush3 0, 0, 0\ncmd 182\npush3 0, 2, 0\npush3 0, 0, 0\ncmd 184\n", true},
        {"push3 0, 3, 0\npush3 0, 0, 0\ncmd 183\n", false},
        {"push3 0, -1, 0\npush3 0, 0, 0\ncmd 182\n", false},
        {"cmd 126\n", false},
        {"cmd 151\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Two frames, because command 176 yields and would never reach the end of its program in
        // one.
        RunResult r = Run(c.source, 2);
        EXPECT_EQ(r.ended, c.ended);
        // The stack has to be empty in the stopped cases too: a command takes its arguments off
        // even when it then refuses them.
        EXPECT_TRUE(r.stack.empty());
    }
    // 176 yields: after one frame the task is still before its end.
    RunResult r = Run("push4 1, \"x\", 2, 0\ncmd 176\nmov r0, 1\n", 1);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(vm->GetTaskReg(0, 0), 0u);
    // Here a false ended means waiting, not stopped: the task is still in use and would go on in
    // the next frame.
    EXPECT_TRUE(vm->IsTaskUsed(0));
}

TEST_F(CmdLayerTest, HostileArgumentsStopTheScriptCleanly)
{
    // Layers run from 0 to 63, so 64 is the first number too high, and a load of 5 pictures from
    // layer 60 would reach 64. Strings are passed as offsets into the script's string area, so a
    // plain 9999 or 5000 in their place points outside it.
    const char* cases[] = {
        "push2 64, 1\ngShow\n",
        "push2 -2, 1\ngShow\n",
        "push1 64\ngFree\n",
        "push1 -2\ngFree\n",
        "push3 0, 1, 2\npush3 -1, 0, 0\ngPos\n",  // negative duration
        "push3 0, 1, 2\npush3 5, 9, 0\ngPos\n",   // unknown curve
        "push3 0, 1, 2\ngPos\n",                  // too few arguments
        "push3 70, \"\", 0\npush3 0, 1, 0\ngLoad\n",
        "push3 0, 9999, 0\npush3 0, 1, 0\ngLoad\n",  // string offset outside the area
        "push3 0, \"\", 40000\npush3 0, 1, 0\ngLoad\n",
        "push3 0, \"0123456789012345678901234567890123456789012345678901234567890123.bmp\", -1\n"
        "push3 0, 1, 0\ngLoad\n",
        "push3 60, \"\", 0\npush3 0, 5, 0\ngLoad\n",  // count past layer 63
        "push3 0, 17, 0\ngStep\n",
        "push3 0, 3, 0\npush3 10, 0, 0\ncmd 119\n",
        "push3 0, 4, 0\npush3 10, 0, 0\ngBlendParam\n",
        "push3 0, 64, 0\npush3 0, 0, 0\npush3 0, 0, 0\ngComposite\n",
        "push3 0, 0, 40000\npush3 0, 0, 0\npush3 0, 0, 0\ngComposite\n",
        "push3 0, 1, 0\npush2 1, 0\ngAnim\n",  // no cells
        "push3 0, 99, 3\npush2 1, 0\ngAnim\n",
        "push2 0, 64\ngMoveLayer\n",
        "push2 64, 0\ngGetPos\n",
        "push1 64\ngGetInfo\n",
        "push2 0, -1\ngCopySRT\n",
        "push4 4, 1, 3, 5\npush3 10, 3, 4\ngVfxT\n",
        "push4 0, 1, 3, -1\npush3 10, 3, 4\ngVfxT\n",
        "push4 0, 1, 3, 7\npush3 10, 0, 4\ngVfxT\n",  // no cells
        "push4 0, 1, 3, 7\npush3 10, 1, 4\ngVfxT\n",  // image layer without picture
        "push3 4, 0, 0\npush3 1, 0, 0\ngVfxStep\n",
        "push3 0, 5, 0\npush3 1, 0, 0\ngVfxStep\n",
        "push3 4, 0, 0\npush2 1, 0\ngFilter\n",
        "push1 4\ncmd 192\n",
        "push3 0, 1, 1\npush3 0, 0, 2\ncmd 193\n",  // unknown clock
        "push1 -1\ncmd 200\n",
        "push3 256, 0, 0\ngDimColor\n",
        "push1 \"..\\\\x.cur\"\ncmd 90\n",
        "push4 1, 5000, 2, 0\ncmd 176\n",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // With two frames, a command that merely yielded would reach the end in the second one and
        // fail the check, so only a real stop passes.
        RunResult r = Run(c, 2);
        EXPECT_FALSE(r.ended);
    }
}

}  // namespace
