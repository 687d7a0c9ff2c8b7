// The chapter select's block of config.dat (block 11): the 19-row button table, the chapter
// count, help placement, music, the start voice and the preview pictures.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/button.h"

enum CHAPTER_ROW : int32_t {
    CHAPTER_ROW_CHAPTER = 0,  // + chapter
    CHAPTER_MAX = 16,
    CHAPTER_ROW_PREVIEW = 16,
    CHAPTER_ROW_START = 17,
    CHAPTER_ROW_BACK = 18,
    CHAPTER_ROW_COUNT = 19,
};

#pragma pack(push, 1)
struct CHAPTER_CONFIG {
    uint32_t unused0;
    BUTTON_ENTRY buttons[CHAPTER_ROW_COUNT];  // CHAPTER_ROW
    int32_t count;                            // chapters, 0 to 16
    uint32_t help;                            // 0: no help texts
    int32_t helpBarX;
    int32_t helpBarY;
    int32_t musicEntry;    // sound.dat entry, -1 none
    int32_t voiceEntry;    // played when a chapter starts, -1 none
    int32_t previewEntry;  // first graphic.dat entry of the previews, -1 none
    uint32_t previewMode;  // 0 direct, else preview
};
#pragma pack(pop)
static_assert(sizeof(CHAPTER_CONFIG) == 1404, "CHAPTER_CONFIG layout");
static_assert(offsetof(CHAPTER_CONFIG, count) == 1372, "CHAPTER_CONFIG layout");
static_assert(offsetof(CHAPTER_CONFIG, musicEntry) == 1388, "CHAPTER_CONFIG layout");
static_assert(offsetof(CHAPTER_CONFIG, previewMode) == 1400, "CHAPTER_CONFIG layout");
