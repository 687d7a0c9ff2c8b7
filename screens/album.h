// The album (MODE_ALBUM): the story's pictures by character on pages of thumbnails, each
// thumbnail a row of up to 32 variants, with a full-screen viewer over the seen variants. The
// album records every picture that the script's picture command shows in the system flags,
// so the gallery fills across all saved games.
#pragma once
#include <cstdint>

class CMODE_MANAGER;

enum ALBUM_PHASE : uint32_t {
    ALBUM_PHASE_LOAD = 0,
    ALBUM_PHASE_SELECT_IN = 1,
    ALBUM_PHASE_SELECT = 2,
    ALBUM_PHASE_SELECT_OUT = 3,
    ALBUM_PHASE_THUMBS = 4,
    ALBUM_PHASE_PICTURE = 5,
    ALBUM_PHASE_PAGE_IN = 6,
    ALBUM_PHASE_PAGE = 7,
    ALBUM_PHASE_VIEW_IN = 8,
    ALBUM_PHASE_VIEW = 9,
    ALBUM_PHASE_VIEW_OUT = 10,
    ALBUM_PHASE_PAGE_OUT = 11,
};

// Marks the album picture shown from graphic.dat entry `fid` as seen; -1 does nothing.
void Album_SetCgFlag(int32_t fid);
// The picture flag of variant v of table row r (1024 + k), -1 when there is none.
int32_t Album_FlagOf(int32_t row, int32_t variant);

// Configuration parser of block 5: copies the block, makes row 50 the whole screen and bounds
// the counts (see album.cpp).
int Album_LoadConfig(const uint8_t* entry, uint32_t entrySize);

int Album_Init(CMODE_MANAGER* manager, int32_t id);
int Album_Main(CMODE_MANAGER* manager, int32_t id);
int Album_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t Album_LoadJob(void* arg);
uint32_t Album_LoadThumbnailsJob(void* arg);
uint32_t Album_LoadImageJob(void* arg);

struct ALBUM_SCREEN {
    int32_t backMode;
    int32_t charCount;
    int32_t current;  // current character, -1 none
    int32_t pageCount;
    int32_t page;
    int32_t slot;     // the viewer's slot
    int32_t variant;  // the viewer's variant
    int32_t buffer;   // the viewer's current buffer, 0 or 1
};
extern ALBUM_SCREEN g_Album;
// The table row of `slot` on the current page, -1 none.
int32_t Album_RowOfSlot(int32_t slot);
