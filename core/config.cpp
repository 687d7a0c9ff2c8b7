// Reading "config.dat": the container, the system block and the desktop-size question.
#include "core/config.h"

#include <cstdio>
#include <cstring>

#include "core/env.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "platform/dat.h"

SYSTEM_CONFIG g_CfgSystem;
// Both sides stay 0 until System_LoadConfig accepts a system block.
int32_t g_ScreenW = 0;
int32_t g_ScreenH = 0;
uint8_t g_HelpBarConfig[28];

namespace {

// The screens' blocks are handed over by the start-up (Config_SetBlocks).
CONFIG_BLOCK s_blocks[CONFIG_BLOCK_COUNT] = {
    {&g_CfgSystem, sizeof(SYSTEM_CONFIG), System_LoadConfig},
};

}  // namespace

// The parameter is a reference to an array of exactly CONFIG_BLOCK_COUNT entries, so a shorter
// table does not compile. Entry 0 is replaced too, so the table must bring the system block along.
void Config_SetBlocks(const CONFIG_BLOCK (&blocks)[CONFIG_BLOCK_COUNT])
{
    for (uint32_t id = 0; id < CONFIG_BLOCK_COUNT; id++) s_blocks[id] = blocks[id];
}

const CONFIG_BLOCK* Config_GetBlock(uint32_t id) { return id < CONFIG_BLOCK_COUNT ? &s_blocks[id] : nullptr; }

void Config_CopyBlock(uint32_t id, const uint8_t* entry)
{
    // An unknown id or a block without a place is passed over silently. The entry's length is not
    // checked here; the copy relies on the size test in Config_Load.
    if (id >= CONFIG_BLOCK_COUNT || !s_blocks[id].place) return;
    memcpy(s_blocks[id].place, entry + CONFIG_ENTRY_HEAD, s_blocks[id].size);
}

int32_t Config_FieldLength(const char* field, uint32_t n)
{
    // The search stops at n bytes, so an unterminated field is not read past its end. In a field
    // of 4, "ab" gives 2 and four letters without a zero give -1.
    const void* end = memchr(field, 0, n);
    return end ? static_cast<int32_t>(static_cast<const char*>(end) - field) : -1;
}

int System_LoadConfig(const uint8_t* entry, uint32_t entrySize)
{
    // The checks run on a local copy, so a refused block reaches neither g_CfgSystem nor the
    // values derived from it.
    SYSTEM_CONFIG c;
    memcpy(&c, entry + CONFIG_ENTRY_HEAD, sizeof c);

    // Texts must end inside their fields; the title leaves room for its suffix.
    int32_t titleLen = Config_FieldLength(c.windowTitle, sizeof c.windowTitle);
    // The limit is 128 - 9 - 1 = 118: a title of 118 bytes, the suffix of 9 and the terminator
    // fill the field exactly.
    if (titleLen < 0 || titleLen > CONFIG_TITLE_MAX_LEN) {
        Debug_Printf("[error] config: system - window title too long.\n");
        return 1;
    }
    if (Config_FieldLength(c.myGamesFolder, sizeof c.myGamesFolder) < 0 ||
        Config_FieldLength(c.iconFile, sizeof c.iconFile) < 0 ||
        Config_FieldLength(c.dxSetupProgram, sizeof c.dxSetupProgram) < 0) {
        Debug_Printf("[error] config: system - text field not terminated.\n");
        return 1;
    }
    // Every surface and the window are made from the logical size; the work memory must hold
    // at least one picture.
    if (c.screenWidth == 0 || c.screenHeight == 0 || c.screenWidth > CONFIG_SCREEN_MAX ||
        c.screenHeight > CONFIG_SCREEN_MAX) {
        Debug_Printf("[error] config: system - screen size %ux%u.\n", c.screenWidth, c.screenHeight);
        Env_SetMessage("[error]\n　システム設定ファイルの画面サイズ (%ux%u) が不正です。", c.screenWidth,
                       c.screenHeight);
        return 1;
    }
    if (c.workMemoryMB == 0) {
        Debug_Printf("[error] config: system - no work memory.\n");
        Env_SetMessage("[error]\n　システム設定ファイルの作業用メモリのサイズが 0 です。");
        return 1;
    }

    g_CfgSystem = c;
    // The casts cannot overflow, as both sides were checked to lie between 1 and
    // CONFIG_SCREEN_MAX.
    g_ScreenW = static_cast<int32_t>(c.screenWidth);
    g_ScreenH = static_cast<int32_t>(c.screenHeight);
    memcpy(g_HelpBarConfig, c.helpBar, sizeof g_HelpBarConfig);
    // Written over the title's own terminator, with one byte more than the suffix to bring a new
    // one. A title of 3 bytes becomes 12, with the zero at index 12.
    memcpy(g_CfgSystem.windowTitle + titleLen, CONFIG_TITLE_SUFFIX, CONFIG_TITLE_SUFFIX_LEN + 1);
    return 0;
}

int Config_Load()
{
    // All places are checked before the first block is cleared. Until Config_SetBlocks has run,
    // blocks 1 to 12 have no place and the load ends here.
    for (uint32_t id = 0; id < CONFIG_BLOCK_COUNT; id++) {
        if (!s_blocks[id].place) {
            Debug_Printf("[error] config: block %u - no place.\n", id);
            return 1;
        }
    }
    for (const CONFIG_BLOCK& b : s_blocks) memset(b.place, 0, b.size);

    char path[ENV_PATH_BYTES];
    int n = snprintf(path, sizeof path, "%sconfig.dat", g_Env.rootPath);
    // A path that was cut short is refused instead of being opened.
    if (n < 0 || n >= static_cast<int>(sizeof path)) return 1;

    CDAT dat;
    if (dat.Open(path) != 0) {
        Debug_Printf("[error] config: open - failed [%s].\n", path);
        return 1;
    }
    // The whole set of blocks must be there and read; a block is never read past its entry.
    if (dat.GetCount() < CONFIG_BLOCK_COUNT || dat.LoadRange(0, CONFIG_BLOCK_COUNT) != 0) {
        Debug_Printf("[error] config: load - %u entries.\n", dat.GetCount());
        dat.Close();
        return 1;
    }
    for (uint32_t id = 0; id < CONFIG_BLOCK_COUNT; id++) {
        const uint8_t* entry = dat.IsCached(id) ? dat.GetCachedEntry(id) : nullptr;
        uint32_t size = dat.GetEntrySize(id);
        // The system block needs at least 32 + 1108 = 1140 bytes; a longer entry is accepted.
        if (!entry || size < CONFIG_ENTRY_HEAD + s_blocks[id].size) {
            Debug_Printf("[error] config: block %u - size %u.\n", id, size);
            dat.Close();
            return 1;
        }
        CONFIG_PARSER parse = s_blocks[id].parse;
        // A block without a parser passes and stays zeroed, since only parsers copy bytes. When a
        // later block is refused the earlier ones stay filled, so after a 1 the configuration is
        // only partly valid.
        if (parse && parse(entry, size) != 0) {
            Debug_Printf("[error] config: block %u - refused.\n", id);
            dat.Close();
            return 1;
        }
    }
    dat.Close();

    int32_t dw = 0, dh = 0;
    g_SystemOs.getDesktopSize(&dw, &dh);
    Debug_Printf("    env: desktop size = %dx%d.\n", dw, dh);
    // Asked last, because the sizes and the box's title come from the system block. One short side
    // is enough: for 1280x720 a desktop of 1024x768 asks, while one of exactly 1280x720 does not.
    if (dw < g_ScreenW || dh < g_ScreenH) {
        char text[ENV_MESSAGE_BYTES];
        snprintf(text, sizeof text,
                 "「画面の解像度」が必須環境を満たしていません。\nグラフィックが正しく表示されない可能性があります。\n"
                 "このまま続けますか？\n\n必要な「画面の解像度」: %dx%d\n現在の「画面の解像度」: %dx%d",
                 g_ScreenW, g_ScreenH, dw, dh);
        if (!g_SystemOs.messageBox(text, g_CfgSystem.windowTitle, BOX_WARNING_YESNO, 0)) {
            Env_SetMessage("必須環境を満たした環境にて、再度、実行してください。");
            return 2;
        }
    }
    return 0;
}

uint32_t Config_GetEngineKind() { return g_CfgSystem.engineKind; }
uint32_t Config_GetSoundEngineKind() { return g_CfgSystem.soundEngineKind; }
