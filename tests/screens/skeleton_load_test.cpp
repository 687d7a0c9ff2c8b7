// The loading job's common part over a real archive and renderer: entries into surfaces by the
// screen's constant, a damaged entry and entries past the archive's end left out, the range
// cache freed and the fade surface filled with opaque black.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/boot_mode.h"
#include "screens/config_data.h"
#include "app/system.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/dat.h"
#include "platform/workmem.h"
#include "screens/skeleton.h"
#include "tests/graphics/image_test_util.h"
#include "tools/lib/bmp_palette_writer.h"
#include "tools/lib/dat_writer.h"

namespace {

TEST(SkeletonLoad, PicturesIntoTheScreensSurfacesAndABlackFade)
{
    std::filesystem::create_directories(ENGINE_TEST_DATA_DIR);
    const std::string path = image_test::HostPath(std::string(ENGINE_TEST_DATA_DIR) + "/skeleton_graphic.dat");
    CDAT_WRITER pictures;
    for (int i = 0; i < 6; i++) {
        BMP_PALETTE_PICTURE p;
        p.width = 2 + i;
        p.height = 3;
        p.palette = {0x000000, 0xFFFFFF};
        p.indexes.assign(static_cast<size_t>(p.width * p.height), 1);
        if (i == 3) pictures.Add(std::vector<uint8_t>(64, 0x42), DAT_STORE_ZLIB);         // no picture
        else pictures.Add(BmpPalette_Write(p), i % 2 ? DAT_STORE_LZSS : DAT_STORE_ZLIB);  // both packings
    }
    const std::vector<uint8_t> bytes = pictures.Build();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);

    CDAT dat;
    ASSERT_EQ(dat.Open(path.c_str()), 0);
    g_Archives[ARCHIVE_GRAPHIC] = &dat;
    ASSERT_EQ(g_WorkMemory.Alloc(1), 0);
    g_CfgSystem.engineKind = ENGINE_G2D;
    ASSERT_EQ(G2D_Create(nullptr, 0, 64, 48, 32, nullptr, 4), 0);
    G2D_CreateSurface(SURF_MODE_FADE, 64, 48, 0);
    G2D_Fill(SURF_MODE_FADE, 255, 255, 255, 0);

    // Entries 2 to 8 with the constant 598; the archive ends at entry 5.
    EXPECT_EQ(Screen_LoadPictures(2, 9, 598, 1), static_cast<uint32_t>(JOB_OK));
    for (int entry = 0; entry < 9; entry++) {
        int32_t w = 0, h = 0;
        const bool loaded = G2D_GetSurfaceSize(static_cast<uint32_t>(entry + 598), &w, &h) == 0;
        EXPECT_EQ(loaded, entry >= 2 && entry <= 5 && entry != 3) << "entry " << entry;
        if (loaded) EXPECT_EQ(w, 2 + entry) << "entry " << entry;
    }
    EXPECT_EQ(dat.GetCachedEnd(), 0u);
    EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_MODE_FADE)[0], 0xFF000000u);
    EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_MODE_FADE)[64 * 48 - 1], 0xFF000000u);

    // A range wholly past the end and an empty range load nothing and still succeed.
    EXPECT_EQ(Screen_LoadPictures(10, 20, 600, 0), static_cast<uint32_t>(JOB_OK));
    EXPECT_EQ(Screen_LoadPictures(4, 4, 600, 0), static_cast<uint32_t>(JOB_OK));
    int32_t w = 0, h = 0;
    EXPECT_NE(G2D_GetSurfaceSize(610, &w, &h), 0);

    G2D_Destroy();
    g_WorkMemory.Free();
    g_Archives[ARCHIVE_GRAPHIC] = nullptr;
    dat.Close();
}

}  // namespace
