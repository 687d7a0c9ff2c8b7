// The configuration read once at start-up from "config.dat": 13 blocks, one archive entry each.
// Every entry begins with a 32-byte head that no parser reads; the block's bytes follow at entry
// offset 32. Block 0 is the system block, kept here; blocks 1 to 12 are the screens', whose
// parsers fill their fields, and each lives with the lowest module that reads it. The start-up
// hands the reader the place, size and parser of every block (Config_SetBlocks).
#pragma once
#include <cstddef>
#include <cstdint>

enum CONFIG_BLOCK_ID : uint32_t {
    CONFIG_SYSTEM = 0,
    CONFIG_TITLE = 1,
    CONFIG_GAME = 2,
    CONFIG_SAVEDATA = 3,
    CONFIG_OPTION = 4,
    CONFIG_ALBUM = 5,
    CONFIG_MUSIC = 6,
    CONFIG_REPLAY = 7,
    CONFIG_THEATRE = 8,
    CONFIG_HOME = 9,
    CONFIG_NAMEENTRY = 10,
    CONFIG_CHAPTER = 11,
    CONFIG_MAP = 12,
    CONFIG_BLOCK_COUNT = 13,
};

enum { CONFIG_ENTRY_HEAD = 32 };

enum SYSTEM_CONFIG_FLAG : uint32_t {
    CFG_DEMO = 0x1,
    CFG_HELPBAR = 0x10,
    CFG_TITLE_FOCUS_2D = 0x100,
    CFG_USE_FONT_DAT = 0x10000,
    CFG_FORCE_WINDOW = 0x200000,
    CFG_START_FULLSCREEN = 0x400000,
    CFG_DX_CHECK = 0x1000000,
    CFG_DX_SETUP = 0x2000000,
};

enum ENGINE_KIND : uint32_t { ENGINE_G2D = 0 };

// Appended to the window title by the system block's parser.
#define CONFIG_TITLE_SUFFIX " (64-bit)"
enum {
    CONFIG_TITLE_BYTES = 128,
    CONFIG_TITLE_SUFFIX_LEN = 9,
    // Longest title that still takes the suffix and its terminator inside the field.
    CONFIG_TITLE_MAX_LEN = CONFIG_TITLE_BYTES - CONFIG_TITLE_SUFFIX_LEN - 1,
    // Largest logical screen side accepted.
    CONFIG_SCREEN_MAX = 16384,
};

#pragma pack(push, 1)
struct SYSTEM_CONFIG {
    uint32_t flags;  // SYSTEM_CONFIG_FLAG bits
    char unused0[128];
    char windowTitle[128];    // window title and caption of the program's boxes
    char myGamesFolder[384];  // folder under "My Games\" that holds "savedata\"
    uint32_t iconFromFile;    // non-zero: the window's small icon comes from iconFile
    char iconFile[64];        // relative to the root path
    uint8_t reserved[16];
    char dxSetupProgram[260];     // relative to the exec path
    uint32_t frameSleepMs;        // milliseconds slept after every frame
    uint32_t workMemoryMB;        // size of the work memory in MiB
    uint32_t confirmQuit;         // non-zero: ask before quitting
    int32_t systemFontSource[3];  // -1 a GDI font, else the font.dat entry of its atlas
    int32_t captionFont;
    int32_t numberFont;
    int32_t textFont;
    uint32_t engineKind;   // ENGINE_KIND
    uint32_t screenWidth;  // logical screen size
    uint32_t screenHeight;
    uint32_t dialogLayout[4];
    uint8_t helpBar[28];       // the help bar's layout record
    uint32_t soundEngineKind;  // 1 = DirectSound
    int32_t systemSound[5];    // sound.dat entries of the system sounds, -1 = none
    uint32_t gamePad;          // non-zero: use a game pad
};
#pragma pack(pop)

static_assert(offsetof(SYSTEM_CONFIG, windowTitle) == 0x084, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, myGamesFolder) == 0x104, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, iconFromFile) == 0x284, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, iconFile) == 0x288, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, dxSetupProgram) == 0x2D8, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, frameSleepMs) == 0x3DC, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, workMemoryMB) == 0x3E0, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, confirmQuit) == 0x3E4, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, systemFontSource) == 0x3E8, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, captionFont) == 0x3F4, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, textFont) == 0x3FC, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, engineKind) == 0x400, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, screenWidth) == 0x404, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, screenHeight) == 0x408, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, dialogLayout) == 0x40C, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, helpBar) == 0x41C, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, soundEngineKind) == 0x438, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, systemSound) == 0x43C, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, gamePad) == 0x450, "SYSTEM_CONFIG layout");
static_assert(sizeof(SYSTEM_CONFIG) == 1108, "SYSTEM_CONFIG layout");

// The system block, filled by its parser System_LoadConfig.
extern SYSTEM_CONFIG g_CfgSystem;

// Derived from the system block: the logical screen size and the help bar's layout.
extern int32_t g_ScreenW;
extern int32_t g_ScreenH;
extern uint8_t g_HelpBarConfig[28];

// A block parser: entry points at the raw archive entry (head + block), entrySize is its stored
// size, which Config_Load has checked to hold at least the head and the block. 0 accepted,
// 1 refused.
typedef int (*CONFIG_PARSER)(const uint8_t* entry, uint32_t entrySize);

// One block of the configuration: where it lives, its size in bytes and its parser.
struct CONFIG_BLOCK {
    void* place;
    uint32_t size;
    CONFIG_PARSER parse;
};

// Hands over the table of all blocks in block order (the system block and the screens' blocks),
// before the configuration is read. Until then only the system block is known.
void Config_SetBlocks(const CONFIG_BLOCK (&blocks)[CONFIG_BLOCK_COUNT]);
// Block `id` as handed over, or null outside the block ids.
const CONFIG_BLOCK* Config_GetBlock(uint32_t id);

int System_LoadConfig(const uint8_t* entry, uint32_t entrySize);

// Copies block `id` from the entry into its place (what every parser does first).
void Config_CopyBlock(uint32_t id, const uint8_t* entry);

// Reads the whole configuration from root path + "config.dat": 0 done; 1 a block has no place,
// the file does not open, is not a whole configuration, or a parser refused its block; 2 the
// user declined to go on with a desktop smaller than the logical screen (the text is then in
// g_Env.message).
// A refusal that has a text of its own (a zero screen or work memory size) leaves it in
// g_Env.message as well.
int Config_Load();

uint32_t Config_GetEngineKind();
uint32_t Config_GetSoundEngineKind();

// Length of a zero-terminated text inside a field of n bytes, or -1 when it is not terminated.
int32_t Config_FieldLength(const char* field, uint32_t n);
