// The home menu's block of config.dat (block 9): 16 menu buttons and a back button, the help
// position and the target mode of each menu button.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum {
    HOME_MENU_COUNT = 16,
    HOME_ROW_BACK = 16,
    HOME_ROW_COUNT = 17,
};

#pragma pack(push, 1)
union HOME_CONFIG {
    struct {
        uint32_t unused0;
        BUTTON_ENTRY buttons[HOME_ROW_COUNT];
        int32_t menuCount;  // 0 to 16
        uint32_t unused1;
        int32_t helpBarX;
        int32_t helpBarY;
        uint8_t unused2[8];
        uint32_t target[HOME_MENU_COUNT];  // MODE_ID, 0 off
    };
    uint8_t bytes[1380];
};
#pragma pack(pop)
static_assert(sizeof(HOME_CONFIG) == 1380, "HOME_CONFIG layout");
static_assert(offsetof(HOME_CONFIG, menuCount) == 1228, "HOME_CONFIG layout");
static_assert(offsetof(HOME_CONFIG, helpBarX) == 1236, "HOME_CONFIG layout");
static_assert(offsetof(HOME_CONFIG, target) == 1252, "HOME_CONFIG layout");
