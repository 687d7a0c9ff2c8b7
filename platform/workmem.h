// The one shared, 64-byte aligned scratch buffer into which entries are unpacked and save files
// are staged. Sized in MiB from the system configuration.
#pragma once
#include <cstdint>
#include <cstddef>

class CWORK_MEMORY {
public:
    CWORK_MEMORY();
    ~CWORK_MEMORY();
    CWORK_MEMORY(const CWORK_MEMORY&) = delete;
    CWORK_MEMORY& operator=(const CWORK_MEMORY&) = delete;

    // Frees the old buffer and allocates MiB x 1048576 bytes (computed in 64 bits). A size that
    // cannot be had leaves no buffer; the result is then 1.
    int Alloc(uint32_t mib);
    void Free();
    uint8_t* GetBuffer() const { return buffer; }
    uint32_t GetSizeMB() const { return sizeMB; }
    size_t GetSizeBytes() const { return static_cast<size_t>(sizeMB) * 1048576u; }

private:
    uint8_t* raw;
    uint8_t* buffer;
    uint32_t sizeMB;
};

extern CWORK_MEMORY g_WorkMemory;
