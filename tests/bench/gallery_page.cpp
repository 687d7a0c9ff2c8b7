// A gallery page rebuild as the player sees it: the album switches between two full pages of
// 20 thumbnails, each switch being the frame that starts the thumbnail load and the frame that
// enables the new page and draws it (background, completion over 512 flags, tabs, page buttons
// and 20 thumbnails into an 800 x 600 frame). Reported in milliseconds per rebuild and as a
// fraction of a 60 Hz frame, beside one frame's memcpy measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "screens/config_data.h"
#include "app/system_links.h"
#include "core/modemanager.h"
#include "core/util/thread.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/input.h"
#include "savedata/flags.h"
#include "screens/album.h"
#include "screens/skeleton.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr double kFrameMs = 1000.0 / 60.0;

CG2D* g_R = nullptr;
int32_t g_MouseX = 0, g_MouseY = 0;
uint32_t g_Pressed = 0;

void Report(benchmark::State& state, std::chrono::steady_clock::time_point t0)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ms_per_rebuild"] = ms;
    state.counters["of_60Hz_frame"] = ms / kFrameMs;
}

struct AlbumBench {
    CG2D g{kW, kH, 32};
    CMODE_MANAGER manager{MODE_SLOTS};

    AlbumBench()
    {
        g_R = &g;
        const struct {
            uint32_t first, count;
            int32_t w, h;
        } surfaces[] = {
            {0, 1, kW, kH},    {4, 1, kW, kH},    {602, 20, 120, 90}, {623, 1, kW, kH},
            {624, 1, 120, 90}, {625, 1, 20, 300}, {626, 1, 20, 30},   {627, 56, 80, 40},
        };
        for (const auto& s : surfaces)
            for (uint32_t i = 0; i < s.count; i++) {
                g.CreateSurface(s.first + i, s.w, s.h);
                g.FillSurface(s.first + i, uint8_t(i * 9), 100, 200, 255);
            }
        SCREEN_SERVICES& sv = g_ScreenServices;
        sv.getMousePos = [](int32_t* x, int32_t* y) {
            *x = g_MouseX;
            *y = g_MouseY;
        };
        sv.inputUpdate = [](int32_t) {};
        sv.stampPresses = [](int32_t) {};
        sv.clearStamps = [] {};
        sv.actionPressed = [](uint32_t a) { return static_cast<int>((g_Pressed >> a) & 1); };
        sv.actionTriggered = [](uint32_t) { return 0; };
        sv.windowActive = [] { return 1; };
        sv.frameDelta = [] { return 1.0f; };
        sv.workerStart = [](THREAD_JOB, void*) { return 0; };
        sv.workerSync = [] { return static_cast<uint32_t>(JOB_OK); };
        sv.loadingBegin = sv.loadingUpdate = sv.loadingDraw = [] {};
        sv.playSe = [](int32_t) {};
        sv.playVoice = [](int32_t) {};
        sv.blit = [](uint32_t d, uint32_t s, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3) -> uint32_t {
            g_R->Blt(d, s, dx, dy, sx, sy, w, h, op, p0, p1, p2, p3);
            return 0;
        };
        sv.surfaceSize = [](uint32_t id, int32_t* w, int32_t* h) { return g_R->GetSurfaceSize(id, w, h); };
        sv.screenSize = [](int32_t* w, int32_t* h) {
            *w = kW;
            *h = kH;
        };

        // One character of 40 rows, 20 a page, every picture seen.
        std::vector<uint8_t> entry(32 + sizeof(ALBUM_CONFIG), 0);
        ALBUM_CONFIG* c = reinterpret_cast<ALBUM_CONFIG*>(entry.data() + 32);
        c->enabled = 1;
        for (int r = 0; r < ALBUM_ROW_COUNT; r++) {
            c->buttons[r].x = 10 + (r % 8) * 95;
            c->buttons[r].y = 10 + (r / 8) * 95;
            c->buttons[r].w = 90;
            c->buttons[r].h = 90;
        }
        c->backBase = 0xFFFFFFFFu;
        c->perPage = 20;
        c->charRows[0] = 40;
        c->music = 0xFFFFFFFFu;
        c->rowCount = 40;
        for (int r = 0; r < 40; r++) c->variants[r] = 12;
        System_LinkModules();  // the start-up hands the parsers their blocks
        Album_LoadConfig(entry.data(), static_cast<uint32_t>(entry.size()));
        for (int32_t k = 0; k < 480; k++) SysFlag_Set(1024 + k, 1);
        manager.Register(MODE_ALBUM, Album_Init, Album_Main, Album_Uninit);
        manager.ChangeNow(MODE_ALBUM);
        for (int i = 0; i < 40 && manager.GetPhase() != ALBUM_PHASE_PAGE; i++) manager.FrameMove();
    }
};

void BM_AlbumPageRebuild(benchmark::State& state)
{
    static AlbumBench bench;
    if (bench.manager.GetPhase() != ALBUM_PHASE_PAGE) {
        state.SkipWithError("the album page did not come in");
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The page button that is not the current page, decided; then the new page comes in.
        const BUTTON_ENTRY& b = g_CfgAlbum.buttons[ALBUM_ROW_PAGE + (g_Album.page == 0 ? 1 : 0)];
        g_MouseX = b.x + 1;
        g_MouseY = b.y + 1;
        g_Pressed = 1u << ACTION_DECIDE;
        bench.manager.FrameMove();
        g_Pressed = 0;
        bench.manager.FrameMove();
        benchmark::DoNotOptimize(bench.g.GetSurfaceBits(0)[kW * kH / 2]);
    }
    if (bench.manager.GetPhase() != ALBUM_PHASE_PAGE) state.SkipWithError("the page did not rebuild");
    Report(state, t0);
}
BENCHMARK(BM_AlbumPageRebuild)->Unit(benchmark::kMillisecond);

// Reference: copying one frame's bytes.
void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 0x12345678u), b(a.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Report(state, t0);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
