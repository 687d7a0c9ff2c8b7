// The processor query identifies nothing and reports no feature, whatever the record held.
#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Cpu, DetectClearsTheRecordAndIdentifiesNothing)
{
    CPU_INFO info;
    std::memset(&info, 0xA5, sizeof info);
    EXPECT_EQ(Cpu_Detect(&info), 1);
    EXPECT_EQ(info.vendor, CPU_VENDOR_UNKNOWN);
    EXPECT_STREQ(info.vendorName, "Unknown");
    for (size_t i = std::strlen("Unknown"); i < sizeof info.vendorName; ++i) EXPECT_EQ(info.vendorName[i], 0) << i;
    for (uint32_t word : info.features) EXPECT_EQ(word, 0u);
    EXPECT_EQ(Cpu_Detect(nullptr), 0);
}
