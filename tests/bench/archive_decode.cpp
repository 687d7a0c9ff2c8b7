// Decode speed of archive entries: LZSS and zlib blobs of a 1024x1024 32-bit picture-like image
// (4 MiB out), measured against memcpy of the same bytes and zlib's own uncompress() of the same
// zlib stream in the same run. Counters: MB/s of output (bytes_per_second) and the speed ratios
// vs_memcpy and vs_uncompress (above 1: faster than the reference).
#include "platform/dat.h"
#include "tests/platform/sample_data.h"
#include "tools/lib/dat_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

struct Sample {
    std::vector<uint8_t> picture = MakePictureLike(1024, 1024, 7);
    std::vector<uint8_t> lzss = DatWriter_MakeBlob(picture.data(), picture.size(), DAT_STORE_LZSS);
    std::vector<uint8_t> zlib = DatWriter_MakeBlob(picture.data(), picture.size(), DAT_STORE_ZLIB);
    std::vector<uint8_t> out = std::vector<uint8_t>(picture.size());
};

Sample& Data()
{
    static Sample s;
    return s;
}

// Nanoseconds per iteration of each benchmark measured so far in this run.
std::map<std::string, double>& Measured()
{
    static std::map<std::string, double> m;
    return m;
}

template <class F>
void Run(benchmark::State& state, const char* name, F&& once)
{
    Sample& s = Data();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        once(s);
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    Measured()[name] = ns;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.picture.size()));
    for (const char* ref : {"memcpy", "uncompress"}) {
        auto it = Measured().find(ref);
        if (it != Measured().end()) state.counters[std::string("vs_") + ref] = it->second / ns;
    }
}

void BM_Memcpy(benchmark::State& state)
{
    Run(state, "memcpy", [](Sample& s) { std::memcpy(s.out.data(), s.picture.data(), s.picture.size()); });
}

void BM_ZlibUncompress(benchmark::State& state)
{
    Run(state, "uncompress", [](Sample& s) {
        uLongf n = static_cast<uLongf>(s.out.size());
        if (uncompress(s.out.data(), &n, s.zlib.data() + 16, static_cast<uLong>(s.zlib.size() - 16)) != Z_OK)
            std::abort();
    });
}

void BM_DecodeLzss(benchmark::State& state)
{
    Run(state, "lzss", [](Sample& s) {
        if (Dat_DecodeBlob(s.lzss.data(), static_cast<uint32_t>(s.lzss.size()), s.out.data(),
                           static_cast<uint32_t>(s.out.size()), DAT_DECODER_LZSS) != s.picture.size())
            std::abort();
    });
    state.counters["ratio_packed"] = static_cast<double>(Data().lzss.size()) / Data().picture.size();
}

void BM_DecodeZlib(benchmark::State& state)
{
    Run(state, "zlib", [](Sample& s) {
        if (Dat_DecodeBlob(s.zlib.data(), static_cast<uint32_t>(s.zlib.size()), s.out.data(),
                           static_cast<uint32_t>(s.out.size()), 0) != s.picture.size())
            std::abort();
    });
    state.counters["ratio_packed"] = static_cast<double>(Data().zlib.size()) / Data().picture.size();
}

// The references first, so the decoders can be set against them.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLzss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
