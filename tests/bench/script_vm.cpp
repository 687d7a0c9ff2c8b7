// Speed of the script machine on arithmetic-and-branch loops over 10 million values, beside
// Lua 5.4 running the same loops in the same run. Counters: the machine's instructions per
// second, the wall time per loop of each, vs_lua, Lua's wall time over the machine's (above 1:
// the machine is faster), and vs_plain, the plain dispatch loop's wall time over the decoded
// loop's. Lua's chunk is compiled and the machine's script loaded outside the timed part.
#include "script/script.h"
#include "tools/lib/script_asm.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kCount = 10000000;

// Two loops: the sum of the multiples of 3 (a remainder per value) and of the multiples of 4
// (a bit test per value, so that the dispatch rather than the division dominates).
// r0 counts down from kCount to 1; r1 sums the values that pass the test.
struct LOOP {
    const char* name;
    const char* script;
    const char* lua;
    uint32_t step;
};

const LOOP kLoops[] = {
    {"mod3",
     "    mov r0, 10000000\n    mov r1, 0\ntop:\n    mov r2, r0\n    mod r2, 3\n"
     "    jne r2, 0, skip\n    add r1, r0\nskip:\n    loop r0, top\n",
     "local s = 0\nfor i = 10000000, 1, -1 do\n  if i % 3 == 0 then s = s + i end\nend\nreturn s\n", 3},
    {"and3",
     "    mov r0, 10000000\n    mov r1, 0\ntop:\n    mov r2, r0\n    and r2, 3\n"
     "    jne r2, 0, skip\n    add r1, r0\nskip:\n    loop r0, top\n",
     "local s = 0\nfor i = 10000000, 1, -1 do\n  if i & 3 == 0 then s = s + i end\nend\nreturn s\n", 4},
    // The values above half the count: a compare-and-branch per value.
    {"above_half",
     "    mov r0, 10000000\n    mov r1, 0\ntop:\n    jle r0, 5000000, skip\n    add r1, r0\nskip:\n"
     "    loop r0, top\n",
     "local s = 0\nfor i = 10000000, 1, -1 do\n  if i > 5000000 then s = s + i end\nend\nreturn s\n", 0},
};

// The expected sum, reduced to 32 bits as the machine keeps it (step 0: the upper half).
uint32_t ExpectedSum(uint32_t step)
{
    uint64_t s = 0;
    if (step == 0) {
        for (uint64_t i = kCount / 2 + 1; i <= static_cast<uint64_t>(kCount); ++i) s += i;
    } else {
        for (uint64_t i = step; i <= static_cast<uint64_t>(kCount); i += step) s += i;
    }
    return static_cast<uint32_t>(s);
}

// Instructions the machine runs: two moves, then per value mov, the test, jne and loop, plus
// the add for the values that pass (step 0: jle and loop, and the add for half the values).
double Instructions(uint32_t step)
{
    if (step == 0) return 2.0 + 2.0 * kCount + kCount / 2;
    return 2.0 + 4.0 * kCount + kCount / step;
}

std::string ScriptFile(const LOOP& loop)
{
    const std::string name = std::string("bench_script_vm_") + loop.name + ".bin";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Sasm_Assemble(loop.script, &bytes, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) std::abort();
    return name;
}

// Each iteration runs the loop once in Lua, once in the machine and once in its plain loop, so
// a change in the machine's load between them affects all alike; the time Google Benchmark
// reports is that of the three.
void BM_ScriptVmVsLua(benchmark::State& state)
{
    const LOOP& loop = kLoops[state.range(0)];
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, loop.lua) != LUA_OK) std::abort();
    CSCRIPT vm(".\\");
    CSCRIPT plain(".\\");
    plain.SetFastPath(false);
    const std::string file = ScriptFile(loop);
    double luaSeconds = 0, vmSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        lua_pushvalue(L, -1);  // the compiled chunk stays below for the next round
        auto start = std::chrono::steady_clock::now();
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::abort();
        luaSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const lua_Integer sum = lua_tointeger(L, -1);
        lua_pop(L, 1);
        if (static_cast<uint32_t>(sum) != ExpectedSum(loop.step)) std::abort();

        vm.FreeAllTasks();
        if (vm.Load(0, file.c_str(), -1, 1)) std::abort();
        start = std::chrono::steady_clock::now();
        const int r = vm.Run(1.0f, 0);  // the loop runs within one sweep to the end of the code
        vmSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r != 1 || vm.GetTaskReg(0, 1) != ExpectedSum(loop.step)) std::abort();

        plain.FreeAllTasks();
        if (plain.Load(0, file.c_str(), -1, 1)) std::abort();
        start = std::chrono::steady_clock::now();
        const int rp = plain.Run(1.0f, 0);
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rp != 1 || plain.GetTaskReg(0, 1) != ExpectedSum(loop.step)) std::abort();
    }
    lua_close(L);
    const double n = static_cast<double>(state.iterations());
    state.counters["vm_ms"] = vmSeconds / n * 1e3;
    state.counters["lua_ms"] = luaSeconds / n * 1e3;
    state.counters["vm_instr_per_s"] = Instructions(loop.step) * n / vmSeconds;
    state.counters["vs_lua"] = luaSeconds / vmSeconds;
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["vs_plain"] = plainSeconds / vmSeconds;
    state.SetLabel(loop.name);
}

BENCHMARK(BM_ScriptVmVsLua)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
