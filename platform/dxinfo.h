// The installed DirectX version, for the start-up check.
#pragma once
#include <cstdint>

class CDX_INFO {
public:
    // Major version from bit 16 up (9.0 is 0x90000); 0 when no DirectX is found.
    uint32_t GetVersion();
};

// Made by the entry function, deleted by the shutdown.
extern CDX_INFO* g_DxInfo;
