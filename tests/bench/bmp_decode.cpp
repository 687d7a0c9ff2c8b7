// Decoding speed of a 1280 x 720 24-bit BMP from memory (load, decode, release), beside a
// memcpy of the same number of output bytes measured in the same run; the ratio is printed at
// the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/image.h"

namespace {

// Times decoding against a plain copy of equally many 32-bit pixels. Picture() encodes one
// synthetic image to a BMP in memory on first use, and the decode benchmark loads that same buffer
// in each iteration. RatioReporter collects the time per iteration of both benchmarks while they
// run, and main() divides one by the other once they have finished.
constexpr int kW = 1280;
constexpr int kH = 720;

const std::vector<uint8_t>& Picture()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
        uint32_t s = 1;
        // Each pixel is the next state of a linear congruential generator modulo 2^32, so the
        // picture is identical in every run; the first pixel is 214013 + 2531011 = 2745024.
        for (auto& p : px) p = s = s * 214013 + 2531011;
        std::vector<uint8_t> mem(CBMP_CODEC::GetWriteSize(kW, kH, IMAGE_FMT_RGB888));
        IMAGE_SAVE_PARAM req;
        std::memset(&req, 0, sizeof(req));
        req.container = IMAGE_SAVE_BMP;
        req.pixelFormat = IMAGE_FMT_RGB888;
        req.toMemory = 1;
        req.memory = mem.data();
        req.memorySize = static_cast<uint32_t>(mem.size());
        CIMAGE writer;
        // A failed save leaves an empty vector, which is then kept for the whole run because the
        // initialiser executes once.
        if (writer.Save(px.data(), kW, kH, &req) != 0) mem.clear();
        return mem;
    }();
    return file;
}

void BM_Decode24(benchmark::State& state)
{
    const std::vector<uint8_t>& file = Picture();
    std::vector<uint32_t> out(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        CIMAGE img;
        // The capacity passed to Decode is counted in pixels, 921600 here, not in bytes.
        if (img.Load(nullptr, file.data(), file.size(), 0) != 0 || img.Decode(out.data(), out.size()) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        img.Release();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // kIsRate divides the total by the elapsed time, so the iterations have to be multiplied in
    // here.
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(kW) * kH * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode24)->Unit(benchmark::kMicrosecond);

void BM_MemcpyReference(benchmark::State& state)
{
    std::vector<uint32_t> src(static_cast<size_t>(kW) * kH, 0x12345678u), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(kW) * kH * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of each run to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Times are in the unit each benchmark was registered with, so both must keep kMicrosecond
        // for the ratio and the printed text to hold.
        for (const Run& r : runs)
            if (r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto d = reporter.times.find("BM_Decode24");
    auto m = reporter.times.find("BM_MemcpyReference");
    // A command-line filter can leave either benchmark out, and then no ratio is printed. Pixels
    // per microsecond equal megapixels per second: 921600 pixels in 500 us is 1843 Mpixel/s.
    if (d != reporter.times.end() && m != reporter.times.end() && m->second > 0)
        std::printf(
            "decode 1280x720 24-bit: %.0f Mpixel/s, %.2f times the time of a memcpy of its "
            "output (%.0f vs %.0f us)\n",
            kW * kH / d->second, d->second / m->second, d->second, m->second);
    benchmark::Shutdown();
    return 0;
}
