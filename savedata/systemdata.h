// The save-file head shared by "system.sav" and the game data files, and the system data
// record: window position, save-screen page, the player's settings, system flags and
// variables, and the read history. The records are stored byte for byte, so every block sits
// at a fixed offset (checked below).
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/settings_record.h"
#include "savedata/records/backlog_record.h"

enum : uint32_t {
    SAVE_MAGIC = 0x00564551u,  // 'Q', 'E', 'V', 0
    SAVE_FORMAT = 29,
    SAVE_DATA_VERSION = 22700,
    SYSTEM_DATA_FILE_SIZE = 1048576,
};

enum SAVE_KIND : uint32_t {
    SAVE_KIND_SYSTEM = 0,
    SAVE_KIND_GAME = 1,
};

// Ranges of the values a system data file holds.
enum : uint32_t {
    SAVE_SCREEN_PAGES = 10,  // pages of the save and load screen
    SETTING_SPEED_MAX = 4,   // message speed 0 fastest to 4 slowest
    SETTING_VOLUME_MAX = 100,
    SETTING_DISPLAY_MODE_MAX = 2,  // window, full screen, screen-sized window
};

#pragma pack(push, 1)

struct SAVE_HEADER {
    uint32_t magic;    // SAVE_MAGIC
    uint32_t kind;     // SAVE_KIND
    uint32_t format;   // SAVE_FORMAT
    uint32_t version;  // SAVE_DATA_VERSION
    uint8_t reserved[16];
};

struct SYSTEM_DATA {
    SAVE_HEADER header;  // kind SAVE_KIND_SYSTEM
    int32_t windowX;     // 0x80000000: let the system choose
    int32_t windowY;
    uint32_t saveScreenPage;  // first byte under the check-sum
    ENV_SETTINGS settings;
    uint32_t systemFlags[64];  // 2048 flags
    uint32_t systemVars[256];
    MSG_HISTORY readHistory;  // the read history of the message texts
    uint32_t checksum;
};

#pragma pack(pop)

static_assert(sizeof(SAVE_HEADER) == 32, "SAVE_HEADER layout");
static_assert(offsetof(SYSTEM_DATA, windowX) == 32, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, windowY) == 36, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, saveScreenPage) == 40, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, settings) == 44, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, systemFlags) == 216, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, systemVars) == 472, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, readHistory) == 1496, "SYSTEM_DATA layout");
static_assert(offsetof(SYSTEM_DATA, checksum) == 394716, "SYSTEM_DATA layout");
static_assert(sizeof(SYSTEM_DATA) == 394720, "SYSTEM_DATA layout");

extern SYSTEM_DATA g_SystemData;
// 1 when "system.sav" was created during this run.
extern uint32_t g_SystemDataIsNew;

// What the check of a save file found, in the order the checks run: size, header (magic, kind,
// format, version not newer), check-sum, version not older.
enum SAVE_CHECK : int32_t {
    SAVE_CHECK_OK = 0,
    SAVE_CHECK_BAD_SIZE = 1,
    SAVE_CHECK_BAD_HEADER = 2,
    SAVE_CHECK_BAD_SUM = 3,
    SAVE_CHECK_OLD_VERSION = 4,
};

// The complement of the 32-bit byte sum of record[first, size) with the check-sum field (the
// u32 at sumOffset) counted as zero. Shared by both kinds of save file.
uint32_t Save_Checksum(const uint8_t* record, uint32_t size, uint32_t first, uint32_t sumOffset);
// Checks a file image: fileSize must be expectedFileSize, the record (recordSize bytes at the
// start of data) must carry the header of kind, its check-sum over [sumFirst, recordSize) must
// match the u32 at recordSize - 4, and its version must be the current one.
SAVE_CHECK Save_CheckImage(const uint8_t* data, uint32_t fileSize, uint32_t expectedFileSize, uint32_t recordSize,
                           uint32_t kind, uint32_t sumFirst);
// Fills a save header of the current format and version.
void Save_SetHeader(SAVE_HEADER* header, uint32_t kind);

// 1 when the save-screen configuration allows save files at all (its first word is non-zero).
int Save_IsEnabled();

// The system data file at start-up: 0 ready; 1 the file was bad and has been deleted, or a new
// file cannot be written; -1 the player declined to go on in window mode.
int SystemData_LoadOrCreate();
// 0 loaded and valid (or saving disabled); 1 failed, the live record unchanged.
int SystemData_Load();
// 0 written (or saving disabled); 1 the file did not open or could not be written.
int SystemData_Save();
// Rewrites only the save-screen page and the settings in the file; 0 written (or disabled).
int SystemData_SaveEnv();
// Brings every value of a loaded record into its range: the save-screen page (0 otherwise), the
// settings (switches 0 or 1, speed and volumes cut to their maximum, an unknown display mode
// the window) and the read history's count.
void SystemData_Bound(SYSTEM_DATA* d);
// The record of a new system data file, in memory only: defaults and the display mode that the
// system configuration asks a first start for.
void SystemData_MakeNew();
// The device start-up step: loads or creates the system data, a second time after a damaged
// file was deleted. 0 ready; 1 with the failure text in the environment record (empty when the
// player declined to go on in window mode).
int SystemData_InitStep();
// 1 when "system.sav" was created during this run.
uint32_t SystemData_IsNew();
