// The waits a player meets while things load, each against the frame budget of 60 Hz and beside
// one frame's memcpy measured in the same run:
//   boot_pictures  the boot job's decode of the demo's 50 system pictures from its graphic.dat
//                  into their surfaces (the job runs on the worker thread; the boot screen
//                  stays black meanwhile, so this is time before the first picture);
//   save_page      a page of ten slots shown on the save screen: each slot file read, checked
//                  and its thumbnail decoded, as a page switch does on the main thread;
//   track_change   the music room's change of track on the main thread: the streamed Ogg
//                  track opened from the demo's sound.dat, alternating between its two tracks.
// Counters: ms (per load), of_60Hz_frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/boot_mode.h"
#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/dat.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/slots.h"
#include "savedata/systemdata.h"
#include "screens/music.h"
#include "sound/manager.h"
#include "sound/sound.h"
#include "tests/sound/fake_output.h"
#include "tools/lib/save_writer.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr double kFrameMs = 1000.0 / 60.0;
const std::string kDemo = ENGINE_DEMO_BASE;

void Report(benchmark::State& state, std::chrono::steady_clock::time_point t0)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ms"] = ms;
    state.counters["of_60Hz_frame"] = ms / kFrameMs;
}

// The renderer, work memory and the demo's archives, once for the run.
struct World {
    bool ok = false;
    std::string saves = (std::filesystem::temp_directory_path() / "engine_loading_bench").string();
    FAKE_OUTPUT* out = nullptr;

    World()
    {
        g_CfgSystem.engineKind = ENGINE_G2D;
        g_CfgSystem.soundEngineKind = SOUND_ENGINE_DSOUND;
        if (g_WorkMemory.Alloc(32) != 0 || G2D_Create(nullptr, 0, kW, kH, 32, nullptr, 4) != 0) return;
        std::snprintf(g_Env.rootPath, sizeof g_Env.rootPath, "%s/", kDemo.c_str());
        CDAT* graphic = new CDAT;
        if (graphic->Open((kDemo + "/graphic.dat").c_str()) != 0) return;
        g_Archives[ARCHIVE_GRAPHIC] = graphic;

        // Ten slot files of a 160 x 90 thumbnail each, in a storage folder of the bench's own.
        std::filesystem::remove_all(saves);
        std::filesystem::create_directories(saves);
        std::snprintf(g_Env.storagePath, sizeof g_Env.storagePath, "%s/", saves.c_str());
        const std::vector<uint8_t> thumb = SaveImage_Bmp24(160, 90, 40, 90, 160);
        for (int s = 0; s < 10; ++s) {
            SAVE_IMAGE img = SaveImage_Game();
            const size_t room = SAVEW_GAME_THUMBNAIL_BYTES;
            std::memcpy(img.bytes.data() + SAVEW_GAME_THUMBNAIL, thumb.data(),
                        thumb.size() < room ? thumb.size() : room);
            SaveImage_SetCaption(img, 0, "Chapter " + std::to_string(s + 1));
            img.Seal();
            char name[32];
            std::snprintf(name, sizeof name, "/game_%03d.sav", s + 1);
            if (!SaveImage_WriteFile(saves + name, img.bytes)) return;
        }
        SaveData_ScanFiles();

        // Sound over a recording stand-in of the device, every group switched on.
        std::memset(&g_SystemData, 0, sizeof g_SystemData);
        for (uint32_t i = 0; i < ENV_GROUP_COUNT; ++i) {
            g_SystemData.settings.enabled[i] = 1;
            g_SystemData.settings.volume[i] = 100;
        }
        out = new FAKE_OUTPUT;
        g_Sound = new CSOUND_MANAGER(SOUND_ENGINE_DSOUND);
        if (g_Sound->Init(nullptr, SOUND_CHANNEL_COUNT, g_Env.rootPath, out) != 0) return;
        for (int ch = 0; ch < SOUND_CHANNEL_COUNT; ++ch)
            g_Sound->BindChannel(ch, &g_SoundChannels[ch], ch < 10 ? SOUND_KIND_SYSTEM : SOUND_KIND_GAME);
        ok = true;
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> a(static_cast<size_t>(kW) * kH * 4, 7), b(a.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Report(state, t0);
}

void BM_BootPictures(benchmark::State& state)
{
    if (!TheWorld().ok) return state.SkipWithError("no demo content");
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) Boot_LoadSystemPictures();
    Report(state, t0);
}

void BM_SavePage(benchmark::State& state)
{
    if (!TheWorld().ok) return state.SkipWithError("no demo content");
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (int32_t p = 0; p < 10; ++p) SaveData_LoadSlotInfo(p, p);
    Report(state, t0);
}

void BM_TrackChange(benchmark::State& state)
{
    if (!TheWorld().ok) return state.SkipWithError("no demo content");
    static const int32_t kTracks[2] = {0, 3};  // the demo's two music tracks in sound.dat
    int i = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g_MusicServices.load(kTracks[i++ & 1]);
        g_MusicServices.play(1);
    }
    Report(state, t0);
    g_MusicServices.stop();
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BootPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackChange)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The streamed track's refill thread ends with its manager, before the statics go.
    delete g_Sound;
    g_Sound = nullptr;
    G2D_Destroy();
    return 0;
}
