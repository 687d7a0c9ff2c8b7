// The run-time choice of the renderer's wider vector paths. SSE2 is part of every x86-64
// processor; AVX2 is asked of the processor once. The compiler's query also checks that the
// system saves the wide registers (OSXSAVE and XCR0) before it reports AVX2.
#pragma once

inline bool G2D_CpuHasAvx2()
{
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}
