// The demo's scene script, run by the script machine with the layer commands, composes the
// same frames as the scene that the demo tools build directly with the picture loader.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/surf.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "script/cmd_layer.h"
#include "script/script.h"
#include "tests/graphics/image_test_util.h"
#include "tests/script/script_test_util.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/demo_pictures.h"
#include "tools/lib/demo_scene.h"

namespace {

// The archive's pictures, the renderer, its surfaces and the demo scene all take this size, so the
// two runs can be compared pixel by pixel.
constexpr int kW = 800, kH = 600;

// The test composes the scene twice on one renderer and compares copies of the frames. SetUp makes
// the renderer first, because Fresh creates its surfaces there; Fresh then brings the global state
// back to the same start before each run.
class SceneScriptTest : public ::testing::Test {
protected:
    static std::string Dir() { return std::string(ENGINE_TEST_DATA_DIR) + "/cmd_layer_scene"; }

    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(Dir());
        CDAT_WRITER w;
        // The order of the adds gives the entry numbers, so picture i has to become entry i.
        for (int32_t i = 0; i < DEMO_GRAPHIC_COUNT; ++i) w.Add(DemoPic_Bmp(DemoPic_Make(i, kW, kH)), DAT_STORE_BLOB);
        ASSERT_TRUE(w.WriteTo(Dir() + "/graphic.dat"));
    }

    void SetUp() override
    {
        const std::string root = image_test::HostPath(Dir() + "/");
        std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s", root.c_str());
        ASSERT_EQ(g_WorkMemory.Alloc(16), 0);
        g.reset(new CG2D(kW, kH, 32));
        Layer_SetRenderer(g.get());
    }

    void TearDown() override
    {
        // The layers go while their renderer is still set, and the global pointer is cleared
        // before the renderer is deleted, so it never points to a freed object.
        Layers_Destroy();
        Layer_SetRenderer(nullptr);
        g.reset();
        g_WorkMemory.Free();
    }

    // A fresh game: cleared records, screen surfaces, layers and effects.
    void Fresh()
    {
        Layers_Destroy();
        std::memset(&g_GameData, 0, sizeof(g_GameData));
        std::memset(&g_SystemData, 0, sizeof(g_SystemData));
        std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
        // Without the refill, pixels from the first run would still be there when the second one
        // starts.
        for (uint32_t s = 0; s <= 3; ++s) {
            g->CreateSurface(s, kW, kH);
            g->FillSurface(s, 0, 0, 0, 0);
        }
        ASSERT_EQ(Layers_Create(), 0);
        Effects_Init();
    }

    // Returns a copy, because the next frame overwrites the back buffer.
    std::vector<uint32_t> Frame()
    {
        const uint32_t* p = g->GetSurfaceBits(SURF_BACKBUFFER);
        return std::vector<uint32_t>(p, p + kW * kH);
    }

    std::unique_ptr<CG2D> g;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(SceneScriptTest, ScriptComposesTheSceneFrames)
{
    const int kSteps[] = {1, 15, 40};  // first frame, mid-fade, faded in

    Fresh();
    ASSERT_EQ(DemoScene_Load(kW, kH), 0);
    std::vector<std::vector<uint32_t>> expected;
    int done = 0;
    for (int n : kSteps) {
        // done carries on between the steps, so this composes 1, then 14, then 25 frames; kSteps
        // has to stay in ascending order.
        for (; done < n; ++done) DemoScene_Frame();
        expected.push_back(Frame());
    }

    Fresh();
    const std::string source = ReadText(std::string(ENGINE_SOURCE_DIR) + "/demo/script/01_scene.s");
    ASSERT_FALSE(source.empty());
    CSCRIPT vm(script_test::BaseDir());
    Cmd_RegisterLayerCommands(&vm);
    script_test::WriteScript("cmd_layer_scene.bin", source);
    ASSERT_EQ(vm.Load(0, "cmd_layer_scene.bin", -1, 1), 0);
    done = 0;
    for (size_t k = 0; k < expected.size(); ++k) {
        for (; done < kSteps[k]; ++done) {
            // The script runs before the frame is composed, so that its layers are there from
            // frame 1. DemoScene_Load is not called in this run, which leaves the script as the
            // source of the layers.
            vm.Run(1.0f, 0);
            DemoScene_Frame();
        }
        SCOPED_TRACE(kSteps[k]);
        const std::vector<uint32_t> got = Frame();
        size_t diff = 0;
        // Counting the differences keeps a failure to one number instead of a dump of 480000
        // pixels.
        for (size_t i = 0; i < got.size(); ++i) diff += got[i] != expected[k][i];
        EXPECT_EQ(diff, 0u) << "pixels differ";
    }
    EXPECT_EQ(g_Layers[DEMO_LAYER_WINDOW]->GetType(), LAYER_TYPE_WINDOW);
    // Two blank runs would match as well, so at least one pixel has to differ from the first.
    EXPECT_NE(Frame(), std::vector<uint32_t>(kW * kH, Frame()[0])) << "the scene shows something";
}

}  // namespace
