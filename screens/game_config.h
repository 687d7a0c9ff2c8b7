// The game mode's block of config.dat (block 2): system-menu style, the 78-row button table,
// wait-icon frames, message-log colour, help placement and the voice channel. Kept apart so that
// the configuration record can hold it whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum SYSMENU_STYLE : uint32_t {
    SYSMENU_TOP = 0,
    SYSMENU_BOTTOM = 1,
    SYSMENU_FIXED = 2,
    SYSMENU_SIDE = 3,
};

enum GAME_ROW : int32_t {
    GAME_ROW_TAB = 0,
    GAME_ROW_SYSMENU = 1,  // + SYSMENU_BUTTON
    GAME_ROW_PANEL = 12,
    GAME_ROW_ITEM = 13,  // + item or script button number
    GAME_ROW_SCREEN = 77,
    GAME_ROW_COUNT = 78,
};

#pragma pack(push, 1)
// config.dat block 2, also reachable as raw bytes. The block is the live button table of the game.
union GAME_CONFIG {
    struct {
        uint32_t sysMenuStyle;                 // SYSMENU_STYLE
        BUTTON_ENTRY buttons[GAME_ROW_COUNT];  // GAME_ROW
        uint32_t waitIconWidth;
        uint32_t waitIconHeight;
        uint32_t waitIconFrames;
        uint32_t waitIconFrameTime;
        uint8_t msgLogColor[3];  // red, green, blue
        uint8_t unused0;
        uint32_t menuHelp;  // 0: the system menu shows no help texts
        int32_t helpBarX;
        int32_t helpBarY;
        int32_t voiceChannel;  // script sound channel of the voices, -1 none
        uint32_t menuByKeys;
    };
    uint8_t bytes[5660];
};

#pragma pack(pop)
static_assert(sizeof(GAME_CONFIG) == 5660, "GAME_CONFIG layout");
static_assert(offsetof(GAME_CONFIG, buttons) == 4, "GAME_CONFIG layout");
static_assert(offsetof(GAME_CONFIG, waitIconWidth) == 5620, "GAME_CONFIG layout");
static_assert(offsetof(GAME_CONFIG, msgLogColor) == 5636, "GAME_CONFIG layout");
static_assert(offsetof(GAME_CONFIG, menuHelp) == 5640, "GAME_CONFIG layout");
static_assert(offsetof(GAME_CONFIG, voiceChannel) == 5652, "GAME_CONFIG layout");
static_assert(offsetof(GAME_CONFIG, menuByKeys) == 5656, "GAME_CONFIG layout");
