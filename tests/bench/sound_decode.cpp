// Decode speed of the sound loaders, in seconds of sound decoded per second of time, against
// sox decoding the same files to 16-bit raw in the same run ("sox in -e signed -b 16 -t raw
// /dev/null" as a subprocess, so its start-up is included; the files are 60 s long to keep that
// small). Counters: sound_s_per_s, and vs_sox (above 1: faster than sox).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "sound/loader.h"

namespace {

// This must agree with the 60 in the synth text and in the buffer size in Run, otherwise the
// speeds come out wrong or the output no longer fits.
const double kSeconds = 60.0;

struct Files {
    std::string dir = "/tmp/snd_bench";
    std::string pcm = dir + "/pcm.wav", ima = dir + "/ima.wav", ogg = dir + "/ogg.ogg";
    Files()
    {
        // The first channel sweeps from 300 to 3000 Hz and the second holds 440 Hz, so the coders
        // get a stereo signal that is not constant.
        std::string synth = " synth 60 sine 300:3000 sine 440 vol 0.7";
        if (system(("mkdir -p " + dir).c_str()) != 0 ||
            system(("sox -R -n -r 44100 -c 2 -b 16 -e signed " + pcm + synth).c_str()) != 0 ||
            system(("sox -R -n -r 44100 -c 2 -e ima-adpcm " + ima + synth).c_str()) != 0 ||
            system(("sox -R -n -r 44100 -c 2 -C 4 " + ogg + synth).c_str()) != 0)
            abort();
    }
};

Files& Data()
{
    // The files are made on the first call and kept for the whole process, so all benchmarks
    // decode the same input.
    static Files f;
    return f;
}

std::map<std::string, double>& Measured()
{
    static std::map<std::string, double> m;
    return m;
}

template <class F>
void Run(benchmark::State& state, const std::string& name, const std::string& ref, F&& once)
{
    // Forces the files into existence before the clock starts, as their creation would otherwise
    // fall into the first measurement.
    Data();
    // One minute of 16-bit stereo at 44100 Hz is 10584000 bytes. The extra 65536 leave room for
    // one more 55128-byte request once the streamed loop has reached the end.
    std::vector<uint8_t> out(60 * 44100 * 4 + 65536);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        once(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Wall time is taken here because the CPU time of this process would leave out the work of the
    // sox subprocess.
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                     (double)state.iterations();
    // The library may call a benchmark repeatedly with growing iteration counts; each call
    // overwrites the entry, so the last one stays.
    Measured()[name] = s;
    state.counters["sound_s_per_s"] = kSeconds / s;
    auto it = Measured().find(ref);
    // With sox at 0.3 s and a loader at 0.1 s this gives 3. The counter is left out when the
    // reference has not run, for example when a filter excludes it.
    if (it != Measured().end() && name != ref) state.counters["vs_sox"] = it->second / s;
}

void Sox(benchmark::State& state, const std::string& file, const std::string& name)
{
    Run(state, name, name, [&](std::vector<uint8_t>&) {
        if (system(("sox " + file + " -e signed -b 16 -t raw /dev/null").c_str()) != 0) abort();
    });
}

void BM_SoxPcm(benchmark::State& state) { Sox(state, Data().pcm, "sox_pcm"); }
void BM_SoxAdpcm(benchmark::State& state) { Sox(state, Data().ima, "sox_ima"); }
void BM_SoxOgg(benchmark::State& state) { Sox(state, Data().ogg, "sox_ogg"); }

void BM_LoaderPcm(benchmark::State& state)
{
    Run(state, "pcm", "sox_pcm", [](std::vector<uint8_t>& out) {
        CSOUND_LOADER_PCM l;
        if (!l.Open(Data().pcm.c_str(), nullptr, 0, 0)) abort();
        uint32_t got = 0;
        l.Read(out.data(), l.GetDataSize(), &got);
        if (got != l.GetDataSize()) abort();
    });
}

void BM_LoaderAdpcm(benchmark::State& state)
{
    Run(state, "ima", "sox_ima", [](std::vector<uint8_t>& out) {
        CSOUND_LOADER_ADPCM l;
        if (!l.Open(Data().ima.c_str(), nullptr, 0, 0) || out.size() < l.GetDataSize()) abort();
        if (l.DecodeAll(out.data()) != l.GetDataSize()) abort();
    });
}

void BM_LoaderAdpcmStreamed(benchmark::State& state)
{
    // The way a stream reads it: block by block, in 55128-byte pieces.
    Run(state, "ima_stream", "sox_ima", [](std::vector<uint8_t>& out) {
        CSOUND_LOADER_ADPCM l;
        if (!l.Open(Data().ima.c_str(), nullptr, 0, 0)) abort();
        uint32_t got = 0, at = 0;
        while (l.Read(out.data() + at, 55128, &got) && got) at += got;
        if (at != l.GetDataSize()) abort();
    });
}

void BM_LoaderOgg(benchmark::State& state)
{
    Run(state, "ogg", "sox_ogg", [](std::vector<uint8_t>& out) {
        CSOUND_LOADER_OGG l;
        if (!l.Open(Data().ogg.c_str(), nullptr, 0, 0)) abort();
        // Another piece is requested only if it fits whole behind what is already there. The total
        // is not compared with the data size, unlike in the ADPCM runs.
        uint32_t got = 0, at = 0;
        while (l.Read(out.data() + at, 55128, &got) && got && at + got + 55128 <= out.size()) at += got;
    });
}

}  // namespace

// Registration order matters: each sox run stands before the loaders that look up its time for
// vs_sox.
BENCHMARK(BM_SoxPcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderPcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxAdpcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderAdpcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderAdpcmStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxOgg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderOgg)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
