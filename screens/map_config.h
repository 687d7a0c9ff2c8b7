// The map select's block of config.dat (block 12): the 24-row button table (its first 11 rows
// are the game block's), the picture bases of the area icons and labels, the area flags, help
// placement, voices, 32 label kinds and 64 maps of up to 10 areas.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum MAP_ROW : int32_t {
    MAP_ROW_HANDLE = 0,  // hovering it opens the system menu
    MAP_ROW_SAVE = 1,
    MAP_ROW_LOAD = 2,
    MAP_ROW_OPTION = 3,
    MAP_ROW_QSAVE = 10,
    MAP_ROW_QLOAD = 11,
    MAP_ROW_PANEL = 12,
    MAP_ROW_TITLE = 13,
    MAP_ROW_AREA = 14,  // + area
    MAP_ROW_COUNT = 24,
    MAP_ROWS_FROM_GAME = 11,
};

enum {
    MAP_COUNT = 64,
    MAP_AREA_MAX = 10,
    MAP_LABEL_KIND_COUNT = 32,
};

#pragma pack(push, 1)
struct MAP_LABEL_KIND {
    int16_t stripX, label1X, label2X;
    int16_t stripY, label1Y, label2Y;
    int16_t frames;  // cells of the strip; 0 no strip and no labels
    int16_t hold;    // frame units the last cell stays; 0 the strip loops at once
};

struct MAP_AREA {
    int16_t iconKind;
    int16_t x, y, w, h;  // the area's button rectangle
    int16_t labelKind;
    // Working fields, changed in the loaded block while the screen runs.
    uint32_t animState;  // 0 running, 1 holding
    float frame;
    float holdTime;
};

struct MAP_RECORD {
    int32_t background;  // graphic.dat entry
    int32_t musicEntry;  // sound.dat entry, -1 none
    int32_t areaCount;   // 0 to 10
    MAP_AREA areas[MAP_AREA_MAX];
};

struct MAP_CONFIG {
    uint32_t unused0;
    BUTTON_ENTRY buttons[MAP_ROW_COUNT];  // MAP_ROW
    uint32_t iconBase;                    // icon kind k: base + 2k normal, + 1 hovered
    uint32_t labelBase;                   // label kind k: base + 3k strip, + 1 and + 2 labels
    uint32_t flagBase;                    // area a is open when game flag base + a is set
    uint32_t help;                        // 0: no help texts
    int32_t helpBarX;
    int32_t helpBarY;
    int32_t hoverVoice;  // sound.dat entries, -1 none
    int32_t chooseVoice;
    MAP_LABEL_KIND labelKinds[MAP_LABEL_KIND_COUNT];
    MAP_RECORD maps[MAP_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(MAP_LABEL_KIND) == 16, "MAP_LABEL_KIND layout");
static_assert(sizeof(MAP_AREA) == 24, "MAP_AREA layout");
static_assert(sizeof(MAP_RECORD) == 252, "MAP_RECORD layout");
static_assert(sizeof(MAP_CONFIG) == 18404, "MAP_CONFIG layout");
static_assert(offsetof(MAP_CONFIG, iconBase) == 1732, "MAP_CONFIG layout");
static_assert(offsetof(MAP_CONFIG, hoverVoice) == 1756, "MAP_CONFIG layout");
static_assert(offsetof(MAP_CONFIG, labelKinds) == 1764, "MAP_CONFIG layout");
static_assert(offsetof(MAP_CONFIG, maps) == 2276, "MAP_CONFIG layout");
