// The player's settings as the system data file stores them (ENV_SETTINGS, 172 bytes at
// offset 44 of "system.sav"): message speed, skip rule, voice rule, the switches and volumes of
// the 19 volume groups, background running and the display mode. Plain records only.
#pragma once
#include <cstddef>
#include <cstdint>

// The volume groups index the 19 switches and volumes of ENV_SETTINGS.
enum : uint32_t {
    ENV_GROUP_COUNT = 19,
};

#pragma pack(push, 1)

// The player's settings; defaults come from the option screen's configuration block.
struct ENV_SETTINGS {
    uint32_t messageSpeed;              // 0 fastest to 4 slowest
    uint32_t skipMode;                  // 0 skip all text, 1 read text only
    uint32_t voiceOnAdvance;            // 0 stop the voice when the text advances, 1 let it play
    uint32_t enabled[ENV_GROUP_COUNT];  // [0] music, [1] SE, [2] voice, [3 + i] character i's voice
    uint32_t volume[ENV_GROUP_COUNT];   // 0 to 100, same order
    uint32_t runInBackground;           // 1: keep running while the window is inactive
    uint32_t displayMode;               // DISPLAY_MODE at the last exit
};

#pragma pack(pop)

static_assert(sizeof(ENV_SETTINGS) == 172, "ENV_SETTINGS layout");
static_assert(offsetof(ENV_SETTINGS, enabled) == 12, "ENV_SETTINGS layout");
static_assert(offsetof(ENV_SETTINGS, volume) == 88, "ENV_SETTINGS layout");
static_assert(offsetof(ENV_SETTINGS, runInBackground) == 164, "ENV_SETTINGS layout");
static_assert(offsetof(ENV_SETTINGS, displayMode) == 168, "ENV_SETTINGS layout");
