// Every screen's loading job on the real worker thread, as the screens run it: the job loads
// its pictures through the renderer, the archive and the work memory while the main thread
// polls it each frame and draws the loading indicator into the frame through the same
// renderer. Under the thread sanitizer any unguarded sharing between the two shows here.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/boot_mode.h"
#include "core/config.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "core/util/thread.h"
#include "graphics/effects.h"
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

const uint32_t kEntries = 440;  // past the last screen's pictures

class LoadingJobsOnTheWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(ENGINE_TEST_DATA_DIR);
        const std::string file = std::string(ENGINE_TEST_DATA_DIR) + "/jobs_graphic.dat";
        CDAT_WRITER pictures;
        for (uint32_t i = 0; i < kEntries; i++) {
            BMP_PALETTE_PICTURE p;
            p.width = 60 + static_cast<int32_t>(i % 5);  // large enough to take a few frames
            p.height = 40;
            p.palette = {0x102030, 0xFFFFFF};
            p.indexes.assign(static_cast<size_t>(p.width * p.height), static_cast<uint8_t>(i & 1));
            pictures.Add(BmpPalette_Write(p), i % 2 ? DAT_STORE_LZSS : DAT_STORE_ZLIB);
        }
        ASSERT_TRUE(pictures.WriteTo(file));
        ASSERT_EQ(dat.Open(image_test::HostPath(file).c_str()), 0);
        g_Archives[ARCHIVE_GRAPHIC] = &dat;
        ASSERT_EQ(g_WorkMemory.Alloc(1), 0);
        g_CfgSystem.engineKind = ENGINE_G2D;
        ASSERT_EQ(G2D_Create(nullptr, 0, 96, 64, 32, nullptr, 4), 0);
        G2D_CreateSurface(SURF_BACKBUFFER, 96, 64, 0);
        G2D_CreateSurface(SURF_SYSTEM_IMAGE, 8, 4, 0);  // the loading icon
        G2D_Fill(SURF_SYSTEM_IMAGE, 255, 255, 255, 255);
        Screen_ResetServices();  // the program's own: the worker, the renderer, the indicator
        g_Worker = new CTHREAD;
        ASSERT_EQ(g_Worker->Create(0), 0);
    }

    void TearDown() override
    {
        delete g_Worker;
        g_Worker = nullptr;
        G2D_Destroy();
        g_WorkMemory.Free();
        g_Archives[ARCHIVE_GRAPHIC] = nullptr;
        dat.Close();
    }

    CDAT dat;
};

TEST_F(LoadingJobsOnTheWorker, EachScreenLoadsWhileItsMainDrawsTheIndicator)
{
    // Each screen entered as the program enters it: its init starts the job on the worker, its
    // main polls it once per frame and meanwhile draws the loading indicator.
    CMODE_MANAGER manager(MODE_SLOTS);
    System_RegisterModes(&manager);
    const struct {
        const char* name;
        int32_t mode;
        bool loads;      // name entry finds no font in this folder: its job fails
        bool fillsFade;  // the theatre and the map blend pictures of their own over black
    } screens[] = {
        {"title", MODE_TITLE, true, true},
        {"savedata", MODE_SAVEDATA, true, true},
        {"option", MODE_OPTION, true, true},
        {"album", MODE_ALBUM, true, true},
        {"music", MODE_MUSIC, true, true},
        {"replay", MODE_REPLAY, true, true},
        {"theatre", MODE_THEATRE, true, false},
        {"home", MODE_HOME, true, true},
        {"nameentry", MODE_NAMEENTRY, false, false},
        {"chapter", MODE_CHAPTER, true, true},
        {"map", MODE_MAP, true, false},
    };
    for (const auto& c : screens) {
        SCOPED_TRACE(c.name);
        G2D_CreateSurface(SURF_MODE_FADE, 96, 64, 0);
        G2D_Fill(SURF_MODE_FADE, 255, 255, 255, 0);
        manager.CancelQuit();
        manager.ChangeNow(c.mode);
        ASSERT_EQ(manager.GetMode(), c.mode);
        int frames = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (manager.GetPhase() == 0 && !manager.IsQuitRequested() && std::chrono::steady_clock::now() < limit) {
            manager.FrameMove();
            frames++;
        }
        // The job has ended and its result was taken: from here the main thread owns it all.
        ASSERT_EQ(g_Worker->GetState(), static_cast<uint32_t>(THREAD_COLLECTED)) << frames << " frames";
        if (c.loads) {
            EXPECT_EQ(manager.IsQuitRequested(), 0u);
            EXPECT_NE(manager.GetPhase(), 0u);
        } else {
            EXPECT_EQ(manager.IsQuitRequested(), 1u);
            EXPECT_EQ(manager.GetQuitCode(), 1u);
        }
        const uint32_t* fade = g_G2D->GetSurfaceBits(SURF_MODE_FADE);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade[0] == 0xFF000000u, c.fillsFade);
        if (c.mode == MODE_TITLE) {  // its pictures 50 to 82 into surfaces 600 to 632
            int32_t w = 0, h = 0;
            EXPECT_EQ(G2D_GetSurfaceSize(600, &w, &h), 0);
            EXPECT_EQ(w, 60 + 50 % 5);
        }
    }
}

}  // namespace
