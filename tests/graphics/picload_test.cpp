// The picture loader over a small archive written by the archive writer: ranged reads of
// several entries, stored and packed entries, the copy from another layer, the work-memory
// limit, hostile requests and the save and restore of a composed frame.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/config_data.h"
#include "core/env.h"
#include "app/system.h"
#include "graphics/layer_frame.h"
#include "graphics/picture_load.h"
#include "platform/dat.h"
#include "platform/workmem.h"
#include "tests/graphics/image_test_util.h"
#include "tests/graphics/layer_test_util.h"
#include "tools/lib/dat_writer.h"

using namespace layertest;

namespace {

const uint32_t kRed = Px(220, 10, 10), kGreen = Px(10, 220, 10, 128), kBlue = Px(10, 10, 220),
               kYellow = Px(230, 230, 0);

// A BMP padded with zeros to exactly `size` bytes.
std::vector<uint8_t> PaddedBmp(size_t size)
{
    std::vector<uint8_t> b = Bmp24(4, 4, 0x404040);
    b.resize(size, 0);
    return b;
}

class PicLoadTest : public LayerScreen {
protected:
    static std::string Dir() { return std::string(ENGINE_TEST_DATA_DIR) + "/picload"; }
    static std::string Archive() { return image_test::HostPath(Dir() + "/graphic.dat"); }

    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(Dir());
        CDAT_WRITER w;
        w.Add(Bmp24(16, 12, kRed & 0xFFFFFF), DAT_STORE_LZSS);  // 0
        w.Add(Bmp(8, 8, IMAGE_FMT_ARGB8888, [](int, int) { return kGreen; }),
              DAT_STORE_ZLIB);                                   // 1
        w.Add(Bmp24(10, 10, kBlue & 0xFFFFFF), DAT_STORE_BLOB);  // 2
        std::vector<uint8_t> junk(300, 0x5A);
        w.Add(junk, DAT_STORE_LZSS);                            // 3
        w.Add(Bmp24(6, 6, kYellow & 0xFFFFFF), DAT_STORE_RAW);  // 4
        w.Add(PaddedBmp(1048576), DAT_STORE_BLOB);              // 5
        w.Add(PaddedBmp(1048577), DAT_STORE_BLOB);              // 6
        ASSERT_TRUE(w.WriteTo(Dir() + "/graphic.dat"));
        std::vector<uint8_t> loose = Bmp24(5, 3, 0x123456);
        FILE* f = std::fopen((Dir() + "/loose.bmp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(loose.data(), 1, loose.size(), f);
        std::fclose(f);
    }

    void SetUp() override
    {
        LayerScreen::SetUp();
        const std::string root = image_test::HostPath(Dir() + "/");
        std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s", root.c_str());
        ASSERT_EQ(g_WorkMemory.Alloc(2), 0);
    }

    void TearDown() override
    {
        g_WorkMemory.Free();
        LayerScreen::TearDown();
    }

    int Load(int layer, int fid, int count = 1, int raw = 0, const char* name = "graphic.dat")
    {
        return gLoad(0, layer, name, fid, raw, count, 0);
    }

    void ExpectShows(int layer, int fid, int w, int h, uint32_t pixel)
    {
        SCOPED_TRACE("layer " + std::to_string(layer));
        CG2DL& L = *g_Layers[layer];
        EXPECT_EQ(L.GetSurface(), 300 + layer);
        EXPECT_EQ(L.GetFID(), fid);
        int32_t x, y, sw, sh;
        L.GetSrcRect(&x, &y, &sw, &sh);
        EXPECT_EQ(sw, w);
        EXPECT_EQ(sh, h);
        int32_t gw = 0, gh = 0;
        ASSERT_EQ(g.GetSurfaceSize(300 + layer, &gw, &gh), 0);
        EXPECT_EQ(gw, w);
        EXPECT_EQ(Pixel(300 + layer, w - 1, h - 1), pixel);
    }

    void ExpectEmpty(int layer)
    {
        EXPECT_EQ(g_Layers[layer]->GetSurface(), -1) << "layer " << layer;
        EXPECT_EQ(g.FindSurface(300 + layer), nullptr) << "layer " << layer;
    }
};

TEST_F(PicLoadTest, SeveralEntriesGoToConsecutiveLayers)
{
    ASSERT_EQ(Load(5, 0, 3), 0);
    ExpectShows(5, 0, 16, 12, kRed);
    ExpectShows(6, 1, 8, 8, kGreen);
    ExpectShows(7, 2, 10, 10, kBlue);
    EXPECT_EQ(g_Layers[5]->GetBlendMode(), static_cast<uint32_t>(G2D_OP_COPY | G2D_OP_CLIP));
    EXPECT_EQ(g_Layers[6]->GetBlendMode(), static_cast<uint32_t>(G2D_OP_ALPHA | G2D_OP_CLIP));
    EXPECT_STREQ(g_Layers[7]->GetState()->name, "graphic.dat");

    // Through an archive the boot opened: it stays open and its cache is given back.
    CDAT* open = new CDAT();
    ASSERT_EQ(open->Open(Archive().c_str()), 0);
    g_Archives[0] = open;
    EXPECT_EQ(Load(10, 1, 2), 0);
    ExpectShows(11, 2, 10, 10, kBlue);
    EXPECT_EQ(open->GetFirstCached(), -1);
    EXPECT_EQ(open->GetCount(), 7u);
    g_Archives[0] = nullptr;
    delete open;

    // The scratch layer takes one picture into surface 364.
    EXPECT_EQ(Load(LAYER_SCRATCH, 2), 0);
    EXPECT_NE(g.FindSurface(364), nullptr);
    EXPECT_EQ(Load(LAYER_SCRATCH, 1, 2), 1);
}

TEST_F(PicLoadTest, StoredAndPackedEntries)
{
    EXPECT_EQ(Load(0, 4, 1, 1), 0);  // taken as stored
    ExpectShows(0, 4, 6, 6, kYellow);
    EXPECT_EQ(g_Layers[0]->GetState()->raw, 1);

    EXPECT_EQ(Load(1, 2, 1, 0), 0);  // unpacked from a blob with a stored payload
    ExpectShows(1, 2, 10, 10, kBlue);

    // A packed entry taken as stored is no picture: the layer does not keep its old one.
    ASSERT_EQ(Load(2, 2), 0);
    EXPECT_EQ(Load(2, 0, 1, 1), 1);
    ExpectEmpty(2);
}

TEST_F(PicLoadTest, LooseFile)
{
    ASSERT_EQ(Load(8, -1, 1, 0, "loose.bmp"), 0);
    ExpectShows(8, -1, 5, 3, Px(0x12, 0x34, 0x56));
    EXPECT_EQ(Load(8, -1, 2, 0, "loose.bmp"), 1);
}

TEST_F(PicLoadTest, PictureShownByAnotherLayerIsCopiedWithoutReading)
{
    ASSERT_EQ(Load(0, 2), 0);
    const std::string moved = Dir() + "/graphic.moved";
    std::filesystem::rename(Dir() + "/graphic.dat", moved);
    struct Restore {
        std::string from, to;
        ~Restore() { std::filesystem::rename(from, to); }
    } restore{moved, Dir() + "/graphic.dat"};

    EXPECT_EQ(Load(3, 2), 0);
    ExpectShows(3, 2, 10, 10, kBlue);
    EXPECT_EQ(g.GetSurfaceBpp(303), 24);

    // Another name, a layer with composites, or more than one picture: no copy, so the read
    // fails now that the archive is gone.
    EXPECT_EQ(Load(4, 2, 1, 0, "Graphic.dat"), 1);
    EXPECT_EQ(Load(4, 2, 2), 1);
    COMPOSITE_ENTRY e{};
    g_Layers[0]->AddComposite(e);
    g_Layers[3]->AddComposite(e);
    EXPECT_EQ(Load(4, 2), 1);
}

TEST_F(PicLoadTest, UnpackedSizeAgainstTheWorkMemory)
{
    ASSERT_EQ(g_WorkMemory.Alloc(1), 0);
    EXPECT_EQ(Load(0, 5), 0);  // exactly 1 MiB
    ExpectShows(0, 5, 4, 4, Px(0x40, 0x40, 0x40));
    EXPECT_EQ(Load(0, 6), 1);  // one byte more
    ExpectEmpty(0);
    g_WorkMemory.Free();
    EXPECT_EQ(Load(1, 2), 1);  // no work memory at all
}

TEST_F(PicLoadTest, FailurePartWayLeavesEachLayerMatchingItsPicture)
{
    ASSERT_EQ(Load(22, 4, 1, 1), 0);
    ASSERT_EQ(Load(23, 4, 1, 1), 0);
    EXPECT_EQ(Load(20, 1, 3), 1);  // entries 1, 2 load; entry 3 is not a picture
    ExpectShows(20, 1, 8, 8, kGreen);
    ExpectShows(21, 2, 10, 10, kBlue);
    ExpectEmpty(22);
    ExpectShows(23, 4, 6, 6, kYellow);
}

TEST_F(PicLoadTest, HostileRequestsChangeNothing)
{
    ASSERT_EQ(Load(9, 2), 0);
    char longName[80];
    std::memset(longName, 'a', sizeof(longName));
    longName[79] = '\0';
    struct Case {
        const char* what;
        int layer, fid, count;
        const char* name;
    } cases[] = {
        {"negative layer", -1, 0, 1, "graphic.dat"},
        {"layer past the script layers", 65, 0, 1, "graphic.dat"},
        {"scratch layer with two", 64, 0, 2, "graphic.dat"},
        {"count past layer 63", 62, 0, 3, "graphic.dat"},
        {"count 0", 9, 0, 0, "graphic.dat"},
        {"negative count", 9, 0, -1, "graphic.dat"},
        {"huge count", 1, 0, 0x7FFFFFFF, "graphic.dat"},
        {"entry below -1", 9, -2, 1, "graphic.dat"},
        {"entry past the archive", 9, 7, 1, "graphic.dat"},
        {"range past the archive", 8, 5, 3, "graphic.dat"},
        {"huge entry", 9, 0x7FFFFFFF, 1, "graphic.dat"},
        {"empty name", 9, 0, 1, ""},
        {"null name", 9, 0, 1, nullptr},
        {"name longer than its field", 9, 0, 1, longName},
        {"missing archive", 9, 0, 1, "missing.dat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gLoad(0, c.layer, c.name, c.fid, 0, c.count, 0), 1) << c.what;
        ExpectShows(9, 2, 10, 10, kBlue);
        ExpectEmpty(8);
    }

    // A loose file that does not open or an entry that does not decode: the layer is emptied
    // instead of keeping its old picture.
    EXPECT_EQ(Load(9, -1, 1, 0, "missing.bmp"), 1);
    ExpectEmpty(9);
    ASSERT_EQ(Load(9, 2), 0);
    EXPECT_EQ(Load(9, 3), 1);
    ExpectEmpty(9);

    // Another engine kind loads nothing.
    g_CfgSystem.engineKind = 1;
    EXPECT_EQ(Load(9, 2), 1);
    g_CfgSystem.engineKind = 0;
    ExpectEmpty(9);
}

// Composes surface 0 from the layers.
std::vector<uint32_t> Compose(CG2D& g)
{
    g.FillSurface(0, 0, 0, 0, 0);
    Layer_DrawAll(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW, -1);
    int32_t w, h;
    g.GetSurfaceSize(0, &w, &h);
    const uint32_t* p = g.GetSurfaceBits(0);
    return std::vector<uint32_t>(p, p + w * h);
}

TEST_F(PicLoadTest, SavedLayersRestoreTheSameFrame)
{
    ASSERT_EQ(Load(0, 0), 0);
    ASSERT_EQ(Load(1, 1, 2), 0);
    ASSERT_EQ(Load(3, 4, 1, 1), 0);
    g_Layers[1]->MovePos(40, 30, 20, STEP_SINE_OUT);
    g_Layers[2]->SetLayerType(LAYER_BITS_WINDOW);
    g_Layers[2]->MovePos(30, 4, 0, STEP_LINEAR);
    g_Layers[2]->SetClip(30, 4, 2, 2, 0, STEP_LINEAR);
    g_Layers[2]->SetClip(30, 4, 10, 10, 12, STEP_LINEAR);
    g_Layers[3]->SetBlend(G2D_OP_BLEND_RGB | G2D_OP_CLIP, 0, 0, 0, 0);
    g_Layers[3]->SetBlendParam(-2, 0, 256, 16, STEP_LINEAR);
    g_Layers[3]->MovePos(2, 30, 0, STEP_LINEAR);
    for (int i = 0; i < 6; ++i) Layer_FrameMove(3);
    const std::vector<uint32_t> atSave = Compose(g);

    for (int i = 0; i < LAYER_SCRIPT_COUNT; ++i) g_Layers[i]->SaveState(&g_LayerRecords[i]);
    for (int i = 0; i < 10; ++i) Layer_FrameMove(3);
    const std::vector<uint32_t> later = Compose(g);
    EXPECT_NE(later, atSave);

    for (int i = 0; i < LAYER_SCRIPT_COUNT; ++i) Layer_Release(i);
    EXPECT_NE(Compose(g), atSave);

    // The game load's order: each named record's picture again, then the states over them.
    for (int i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        const LAYER_STATE& r = g_LayerRecords[i];
        if (!r.name[0]) continue;
        ASSERT_EQ(gLoad(r.group, i, r.name, r.fid, r.raw, 1, 0), 0) << i;
        g_Layers[i]->SetScaleCenter(r.scaleCenter[0], r.scaleCenter[1]);
    }
    for (int i = 0; i < LAYER_SCRIPT_COUNT; ++i) g_Layers[i]->LoadState(&g_LayerRecords[i]);
    EXPECT_EQ(Compose(g), atSave);
    for (int i = 0; i < 10; ++i) Layer_FrameMove(3);
    EXPECT_EQ(Compose(g), later);
}

}  // namespace
