// The shared work memory: one allocation, used from its first 64-byte boundary.
#include "platform/workmem.h"

#include <cstdint>
#include <cstdlib>

// Holds one heap block at a time: Alloc frees the old one first, so earlier pointers and contents
// are lost even when it fails.
CWORK_MEMORY g_WorkMemory;

CWORK_MEMORY::CWORK_MEMORY() : raw(nullptr), buffer(nullptr), sizeMB(0) {}

CWORK_MEMORY::~CWORK_MEMORY() { Free(); }

int CWORK_MEMORY::Alloc(uint32_t mib)
{
    Free();
    const uint64_t bytes = static_cast<uint64_t>(mib) * 1048576u + 64u;
    if (bytes > static_cast<uint64_t>(SIZE_MAX)) return 1;
    raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (!raw) return 1;
    // Rounds up to a multiple of 64: 0x1010 + 63 = 0x104F, masked to 0x1040.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + 63u) & ~static_cast<uintptr_t>(63u);
    buffer = reinterpret_cast<uint8_t*>(at);
    sizeMB = mib;
    return 0;
}

void CWORK_MEMORY::Free()
{
    std::free(raw);
    raw = nullptr;
    buffer = nullptr;
    sizeMB = 0;
}
