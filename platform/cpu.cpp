/*
 * Fills the caller's record with a fixed answer, without querying the processor.
 */
#include "platform/cpu.h"

#include <cstring>

int Cpu_Detect(CPU_INFO* info)
{
    if (!info) return 0;
    std::memset(info, 0, sizeof *info);
    info->vendor = CPU_VENDOR_UNKNOWN;
    std::strcpy(info->vendorName, "Unknown");
    return 1;
}
