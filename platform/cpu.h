// The processor query of the renderer's start-up. Its answer is fixed: no processor is
// identified and no feature is reported, so no processor-specific path is turned on.
#pragma once
#include <cstdint>

enum CPU_VENDOR : int32_t {
    CPU_VENDOR_UNKNOWN = -1,
    CPU_VENDOR_INTEL = 0,
    CPU_VENDOR_AMD = 1,
};

enum { CPU_NAME_BYTES = 16, CPU_FEATURE_WORDS = 4 };

struct CPU_INFO {
    int32_t vendor;                   // CPU_VENDOR
    char vendorName[CPU_NAME_BYTES];  // zero-terminated
    uint32_t features[CPU_FEATURE_WORDS];
};

// Clears the record, sets vendor -1 and the name "Unknown"; the feature words stay 0. Returns 1
// (nothing identified); 0 and nothing written for a null record.
int Cpu_Detect(CPU_INFO* info);
