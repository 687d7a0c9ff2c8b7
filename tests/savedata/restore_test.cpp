// A game load rebuilds the script layers from a saved slot: their pictures come back from the
// archive, their states return over them, and a composite whose source no layer shows is
// replayed through the scratch layer, which is then emptied again.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/picture_load.h"
#include "tests/graphics/layer_test_util.h"
#include "tests/savedata/save_fixture.h"
#include "tools/lib/dat_writer.h"

using namespace layertest;

namespace {

class RestoreTest : public LayerScreen {
protected:
    void SetUp() override
    {
        LayerScreen::SetUp();
        savedEnv = g_Env;
        std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s", folder.Path().c_str());
        std::snprintf(g_Env.rootPath, sizeof g_Env.rootPath, "%s", folder.Path().c_str());
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
        g_SaveLinks = SAVEDATA_LINKS{};
        CDAT_WRITER w;
        w.Add(Bmp24(16, 12, 0xDC0A0A), DAT_STORE_ZLIB);  // 0: red
        w.Add(Bmp24(4, 4, 0x0A0ADC), DAT_STORE_LZSS);    // 1: blue
        ASSERT_TRUE(w.WriteTo(folder.Host("graphic.dat")));
        GameData_Clear();
    }
    void TearDown() override
    {
        g_WorkMemory.Free();
        g_Env = savedEnv;
        LayerScreen::TearDown();
    }

    TempFolder folder;
    ENV_INFO savedEnv;
};

}  // namespace

TEST_F(RestoreTest, LoadRebuildsPicturesStatesAndComposites)
{
    ASSERT_EQ(gLoad(0, 0, "graphic.dat", 0, 0, 1, 0), 0);
    ASSERT_EQ(gLoad(0, 5, "graphic.dat", 0, 0, 1, 0), 0);
    g_Layers[5]->MovePos(7, 9, 0, STEP_LINEAR);
    g_Layers[5]->SetScaleCenter(3, 4);
    // Layer 0 has the blue entry burnt in at (2, 2); no layer shows that entry.
    COMPOSITE_ENTRY e = {};
    e.srcFid = 1;
    e.x = 2;
    e.y = 2;
    e.op = G2D_OP_COPY;
    ASSERT_EQ(g_Layers[0]->AddComposite(e), 0);

    ASSERT_EQ(GameData_Save(2), 0);
    for (int i = 0; i < LAYER_SCRIPT_COUNT; ++i) Layer_Release(i);
    ASSERT_EQ(g.FindSurface(SURF_LAYER), nullptr);

    ASSERT_EQ(GameData_Load(2), 0);
    ASSERT_NE(g.FindSurface(SURF_LAYER), nullptr);
    EXPECT_EQ(Pixel(SURF_LAYER, 0, 0), Px(0xDC, 0x0A, 0x0A));
    EXPECT_EQ(Pixel(SURF_LAYER, 2, 2), Px(0x0A, 0x0A, 0xDC));
    EXPECT_EQ(Pixel(SURF_LAYER, 5, 5), Px(0x0A, 0x0A, 0xDC));
    EXPECT_EQ(Pixel(SURF_LAYER, 6, 6), Px(0xDC, 0x0A, 0x0A));
    EXPECT_EQ(g_Layers[0]->GetCompositeCount(), 1);
    // Layer 5 is a copy of the same picture with its own position and centre.
    EXPECT_EQ(Pixel(SURF_LAYER + 5, 2, 2), Px(0xDC, 0x0A, 0x0A));
    int32_t x = 0, y = 0;
    ASSERT_EQ(g_Layers[5]->GetPos(&x, &y), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    g_Layers[5]->GetScaleCenter(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // The scratch layer is empty again.
    EXPECT_EQ(g.FindSurface(SURF_LAYER + LAYER_SCRATCH), nullptr);
    EXPECT_EQ(g_Layers[LAYER_SCRATCH]->IsLoaded(), 0);
    EXPECT_EQ(g_Layers[1]->IsLoaded(), 0);
}

TEST_F(RestoreTest, UnterminatedNamesInALoadedRecordAreNotUsed)
{
    ASSERT_EQ(gLoad(0, 0, "graphic.dat", 0, 0, 1, 0), 0);
    ASSERT_EQ(GameData_Save(0), 0);
    // Forge a slot whose layer 1 and sound channel 12 names run to the end of their fields.
    SAVE_IMAGE f{folder.Read("game_001.sav"), SAVEW_GAME_RECORD, 0};
    const size_t layer1 = offsetof(GAME_DATA, layerStates) + sizeof(LAYER_STATE);
    std::memset(&f.bytes[layer1], 'g', LAYER_NAME_BYTES);
    std::memset(&f.bytes[offsetof(GAME_DATA, soundChannels) + 12 * sizeof(SOUND_CHANNEL)], 's', SOUND_NAME_BYTES);
    f.Seal();
    ASSERT_TRUE(folder.Write("game_001.sav", f.bytes));
    for (int i = 0; i < LAYER_SCRIPT_COUNT; ++i) Layer_Release(i);

    ASSERT_EQ(GameData_Load(0), 0);
    EXPECT_NE(g.FindSurface(SURF_LAYER), nullptr);
    EXPECT_EQ(g.FindSurface(SURF_LAYER + 1), nullptr);
}
