// The slot scan and the slot information of the save and load screen.
#include "savedata/slots.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/config.h"
#include "core/env.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "platform/font.h"
#include "platform/util/file.h"
#include "platform/util/list.h"
#include "savedata/save_config.h"
#include "savedata/systemdata.h"

// Finds which save slots have a file and prepares what the save and load screen shows for each
// page position. The scan sets an existence flag per slot from file names alone; filling a
// position then opens the flagged file, checks it and copies its captions and thumbnail, or puts
// placeholders there. Number and captions are drawn into the position's own surfaces last, in both
// cases. The scan has to run before positions are filled, and the mode has to be set by then too,
// because placeholders depend on it.
uint32_t g_SaveSlotExists[SAVE_SLOT_COUNT];
char g_SlotCaptions[SAVE_CAPTION_LINES][SAVE_PAGE_POSITIONS][GAME_CAPTION_BYTES];
uint32_t g_SlotThumbSurface[SAVE_PAGE_POSITIONS];
uint32_t g_SlotEnabled[SAVE_PAGE_POSITIONS];
uint32_t g_SlotFilled[SAVE_PAGE_POSITIONS];
uint32_t g_SaveDataMode = 0;

namespace {

// Where the four caption lines are drawn inside a caption surface.
const int32_t kCaptionAt[SAVE_CAPTION_LINES][2] = {{0, 0}, {0, 18}, {28, 42}, {28, 60}};

// Checks the slot's file and copies what the page shows; false when it cannot be shown.
bool ReadSlot(int32_t p, int32_t s)
{
    char path[ENV_PATH_BYTES] = "";
    CFILE file(GameData_GetSlotPath(s, path) == 0 ? path : nullptr);
    if (file.Open(FILE_ACCESS_READ) != 0) {
        Debug_Printf("[error] gamedata → file open failed.\n");
        return false;
    }
    const uint32_t size = file.GetSize();
    if (size != GAME_DATA_FILE_SIZE) {
        Debug_Printf("[error] gamedata → bad file size (%d bytes).\n", static_cast<int>(size));
        file.Close();
        return false;
    }
    // Only the record at the start of the file is read, not the whole file. A failed allocation
    // gives null and ends in the same branch as a short read.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[GAME_DATA_SIZE]);
    uint32_t got = 0;
    const bool read = buffer && file.ReadAt(buffer.get(), 0, GAME_DATA_SIZE, &got) == 0 && got == GAME_DATA_SIZE;
    file.Close();
    if (!read) {
        Debug_Printf("[error] gamedata → file open failed.\n");
        return false;
    }
    const GAME_DATA* rec = reinterpret_cast<const GAME_DATA*>(buffer.get());
    // The sum starts at byte 0, so it covers the header too. An old version is reported only once
    // the sum has matched, which makes the version printed below a checked value.
    switch (Save_CheckImage(buffer.get(), size, GAME_DATA_FILE_SIZE, GAME_DATA_SIZE, SAVE_KIND_GAME, 0)) {
    case SAVE_CHECK_OK: break;
    case SAVE_CHECK_BAD_SIZE:
        Debug_Printf("[error] gamedata → bad file size (%d bytes).\n", static_cast<int>(size));
        return false;
    case SAVE_CHECK_BAD_HEADER: Debug_Printf("[error] gamedata → bad header.\n"); return false;
    case SAVE_CHECK_BAD_SUM: Debug_Printf("[error] gamedata → bad check-sum.\n"); return false;
    case SAVE_CHECK_OLD_VERSION:
        Debug_Printf("[error] gamedata → old version (%d).\n", static_cast<int>(rec->header.version));
        return false;
    }
    // The thumbnail is the last step that can fail and comes before the page arrays are written,
    // so a rejected slot leaves no captions or flags behind.
    if (G2D_LoadSurface(SURF_SLOT_THUMB + p, nullptr, rec->thumbnail, GAME_THUMBNAIL_BYTES, 0, 0, 0, 0) != 0) {
        Debug_Printf("[error] load tn failed.\n");
        return false;
    }
    for (int32_t line = 0; line < SAVE_CAPTION_LINES; ++line) {
        // A line is shown only up to the end of its field.
        std::memcpy(g_SlotCaptions[line][p], rec->captionLines[line], GAME_CAPTION_BYTES);
        // A field filled to its last byte loses that byte to the terminator.
        g_SlotCaptions[line][p][GAME_CAPTION_BYTES - 1] = 0;
    }
    g_SlotThumbSurface[p] = SURF_SLOT_THUMB + p;
    g_SlotEnabled[p] = 1;
    g_SlotFilled[p] = 1;
    return true;
}

// An empty position stays enabled when saving, as a new file can go there, but is disabled when
// loading. The filled flag is 0 either way, which tells a new slot from an occupied one.
void SetEmpty(int32_t p)
{
    const bool save = g_SaveDataMode == 0;
    std::snprintf(g_SlotCaptions[0][p], GAME_CAPTION_BYTES, "%s", save ? "新規作成" : "データなし");
    for (int32_t line = 1; line < SAVE_CAPTION_LINES; ++line)
        std::snprintf(g_SlotCaptions[line][p], GAME_CAPTION_BYTES, "%s", "　");
    g_SlotThumbSurface[p] = save ? SURF_SLOT_NEW : SURF_SLOT_NONE;
    g_SlotEnabled[p] = save ? 1 : 0;
    g_SlotFilled[p] = 0;
}

// Draws text with a font-atlas slot, or with the GDI font gdiSlot on the window's device
// context when the slot is -1.
void DrawText(uint32_t surface, int32_t x, int32_t y, int keepBackground, const char* text, const uint8_t* rgb,
              int32_t fontSlot, int32_t gdiSlot)
{
    // Stays null for a font-atlas slot, so the release below is skipped.
    void* dc = nullptr;
    CFONT* font = nullptr;
    if (fontSlot == -1) {
        dc = g_SystemOs.getWindowDC ? g_SystemOs.getWindowDC() : nullptr;
        font = g_Fonts[gdiSlot];
        if (dc && font) font->Select(dc);
    }
    G2D_DrawText(0, surface, x, y, keepBackground, dc, text, 0, rgb[0], rgb[1], rgb[2], rgb[0], rgb[1], rgb[2],
                 fontSlot, 0, 0);
    if (dc) {
        if (font) font->Deselect(dc);
        if (g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
    }
}

// The decimal number after "game_" (its leading digits; 0 when there are none), or -1 when the
// name does not begin with "game_". Numbers that grow past the slot range stop at 1000.
int32_t SlotNumberOf(const char* name)
{
    if (std::strncmp(name, "game_", 5) != 0) return -1;
    int32_t n = 0;
    for (const char* c = name + 5; *c >= '0' && *c <= '9'; ++c) {
        n = n * 10 + (*c - '0');
        // Stopping here keeps a long run of digits from overflowing: "game_99999" goes 9, 99, 999,
        // 9999 and returns 1000.
        if (n >= 1000) return 1000;
    }
    return n;
}

}  // namespace

void SaveData_ScanFiles()
{
    // Clearing first drops slots whose files are gone; a slot that failed a check is flagged again
    // if its file is still listed.
    std::memset(g_SaveSlotExists, 0, sizeof g_SaveSlotExists);
    CLIST found;
    File_ListFiles(Env_GetStoragePath(), ".sav", nullptr, &found, FIND_FILES | FIND_SORT);
    for (LIST_NODE* node = found.GetFirst(); node; node = node->next) {
        const FIND_ENTRY* entry = static_cast<const FIND_ENTRY*>(node->data);
        if (!entry) continue;
        const int32_t n = SlotNumberOf(entry->name);
        // File numbers start at 1 and slots at 0, so "game_012.sav" sets entry 11. Results -1 and
        // 0 are dropped here.
        if (n >= 1 && n <= SAVE_SLOT_COUNT) g_SaveSlotExists[n - 1] = 1;
    }
}

void SaveData_LoadSlotInfo(int32_t p, int32_t s)
{
    if (p < 0 || p >= SAVE_PAGE_POSITIONS || s < 0 || s >= SAVE_SLOT_COUNT) return;
    // The file is opened only for a flagged slot. A failed check clears the flag, so later calls
    // go straight to the empty display until the next scan.
    if (!(g_SaveSlotExists[s] == 1 && ReadSlot(p, s))) {
        g_SaveSlotExists[s] = 0;
        SetEmpty(p);
    }

    char number[16];
    std::snprintf(number, sizeof number, "%d", s + 1);
    DrawText(SURF_SLOT_NUMBER + p, 0, 0, 0, number, g_CfgSaveData.numberColor, g_CfgSystem.numberFont, 2);

    const uint8_t* colour = g_CfgSaveData.captionColor;
    // The lines below are drawn with keepBackground 1, so this fill has to come first to clear the
    // captions of the slot shown here before.
    G2D_Fill(SURF_SLOT_CAPTION + p, colour[0], colour[1], colour[2], 0);
    for (int32_t line = 0; line < SAVE_CAPTION_LINES; ++line)
        DrawText(SURF_SLOT_CAPTION + p, kCaptionAt[line][0], kCaptionAt[line][1], 1, g_SlotCaptions[line][p], colour,
                 g_CfgSystem.captionFont, 1);
}
