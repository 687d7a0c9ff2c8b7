// The live system data record and its file "system.sav": check-sum and validation shared with
// the game data files, load, create, full save and the settings-only save.
#include "savedata/systemdata.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/config.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "platform/util/bytes.h"
#include "platform/util/file.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/save_config.h"
#include "savedata/savefile.h"

SYSTEM_DATA g_SystemData;
uint32_t g_SystemDataIsNew = 0;
SAVEDATA_CONFIG g_CfgSaveData;

namespace {

ENV_SETTINGS s_defaults = {};

const char kSystemFileName[] = "system.sav";
// The window position (offsets 32 to 39) lies before the summed range, so it can be rewritten
// in place.
const uint32_t kSystemSumFirst = 40;

// storage path + "system.sav"; false when it does not fit a path buffer.
bool SystemFilePath(char* out)
{
    const int n = std::snprintf(out, ENV_PATH_BYTES, "%s%s", Env_GetStoragePath(), kSystemFileName);
    return n > 0 && n < ENV_PATH_BYTES;
}

// The staging buffer for a whole system data file, or null when the work memory is smaller.
uint8_t* StagingBuffer()
{
    uint8_t* buffer = g_WorkMemory.GetBuffer();
    if (!buffer || g_WorkMemory.GetSizeBytes() < SYSTEM_DATA_FILE_SIZE) return nullptr;
    return buffer;
}

}  // namespace

uint32_t Save_Checksum(const uint8_t* record, uint32_t size, uint32_t first, uint32_t sumOffset)
{
    uint32_t sum = 0;
    for (uint32_t i = first; i < size; ++i) {
        // The field itself counts as zero.
        if (i >= sumOffset && i < sumOffset + 4) continue;
        sum += record[i];
    }
    return ~sum;
}

SAVE_CHECK Save_CheckImage(const uint8_t* data, uint32_t fileSize, uint32_t expectedFileSize, uint32_t recordSize,
                           uint32_t kind, uint32_t sumFirst)
{
    if (fileSize != expectedFileSize || recordSize < sizeof(SAVE_HEADER) + 4 || recordSize > fileSize)
        return SAVE_CHECK_BAD_SIZE;
    const uint32_t version = Bytes_GetU32(data + 12);
    if (Bytes_GetU32(data) != SAVE_MAGIC || Bytes_GetU32(data + 4) != kind || Bytes_GetU32(data + 8) != SAVE_FORMAT ||
        version > SAVE_DATA_VERSION)
        return SAVE_CHECK_BAD_HEADER;
    const uint32_t sumOffset = recordSize - 4;
    if (Save_Checksum(data, recordSize, sumFirst, sumOffset) != Bytes_GetU32(data + sumOffset))
        return SAVE_CHECK_BAD_SUM;
    if (version != SAVE_DATA_VERSION) return SAVE_CHECK_OLD_VERSION;
    return SAVE_CHECK_OK;
}

void Save_SetHeader(SAVE_HEADER* header, uint32_t kind)
{
    std::memset(header, 0, sizeof *header);
    header->magic = SAVE_MAGIC;
    header->kind = kind;
    header->format = SAVE_FORMAT;
    header->version = SAVE_DATA_VERSION;
}

int Save_IsEnabled() { return g_CfgSaveData.enabled != 0 ? 1 : 0; }

int SystemData_Save()
{
    if (!Save_IsEnabled()) return 0;
    uint8_t* image = StagingBuffer();
    if (!image) {
        Debug_Printf("[error] systemdata: save - work memory too small.\n");
        return 1;
    }
    char path[ENV_PATH_BYTES] = "";
    g_SystemData.checksum = 0;
    g_SystemData.checksum = Save_Checksum(reinterpret_cast<const uint8_t*>(&g_SystemData), sizeof g_SystemData,
                                          kSystemSumFirst, offsetof(SYSTEM_DATA, checksum));
    std::memcpy(image, &g_SystemData, sizeof g_SystemData);
    std::memset(image + sizeof g_SystemData, 0, SYSTEM_DATA_FILE_SIZE - sizeof g_SystemData);
    if (!SystemFilePath(path) || Save_WriteFileAtomic(path, image, SYSTEM_DATA_FILE_SIZE) != 0) {
        Debug_Printf("[error] systemdata: save - file open [%s].\n", path);
        return 1;
    }
    return 0;
}

int SystemData_SaveEnv()
{
    if (!Save_IsEnabled()) return 0;
    char path[ENV_PATH_BYTES] = "";
    const char* name = SystemFilePath(path) ? path : nullptr;
    uint8_t* image = StagingBuffer();
    CFILE in(name);
    if (!image || in.Open(FILE_ACCESS_READ) != 0) {
        Debug_Printf("[error] systemdata: save (env only) - file open [%s].\n", path);
        return 1;
    }
    // What the file lacks stays zero rather than whatever the work memory held.
    std::memset(image, 0, SYSTEM_DATA_FILE_SIZE);
    in.ReadAt(image, 0, SYSTEM_DATA_FILE_SIZE);
    in.Close();

    Bytes_PutU32(image + offsetof(SYSTEM_DATA, saveScreenPage), g_SystemData.saveScreenPage);
    std::memcpy(image + offsetof(SYSTEM_DATA, settings), &g_SystemData.settings, sizeof(ENV_SETTINGS));
    const uint32_t sumOffset = offsetof(SYSTEM_DATA, checksum);
    Bytes_PutU32(image + sumOffset, Save_Checksum(image, sizeof(SYSTEM_DATA), kSystemSumFirst, sumOffset));

    if (Save_WriteFileAtomic(name, image, SYSTEM_DATA_FILE_SIZE) != 0) {
        Debug_Printf("[error] systemdata: save (env only) - file open [%s].\n", path);
        return 1;
    }
    return 0;
}

int SystemData_Load()
{
    if (!Save_IsEnabled()) return 0;
    char path[ENV_PATH_BYTES];
    CFILE file(SystemFilePath(path) ? path : nullptr);
    if (file.Open(FILE_ACCESS_READ) != 0) {
        Debug_Printf("[error] systemdata: load - file open [%s].\n", path);
        return 1;
    }
    const uint32_t size = file.GetSize();
    if (size != SYSTEM_DATA_FILE_SIZE) {
        Debug_Printf("[error] systemdata: load - bad file size (%d bytes).\n", static_cast<int>(size));
        file.Close();
        return 1;
    }
    // Read into a buffer of its own so that a file that fails a check leaves the live record
    // as it was.
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[sizeof(SYSTEM_DATA)]);
    uint32_t got = 0;
    if (!record || file.ReadAt(record.get(), 0, sizeof(SYSTEM_DATA), &got) != 0 || got != sizeof(SYSTEM_DATA)) {
        Debug_Printf("[error] systemdata: load - read failed [%s].\n", path);
        file.Close();
        return 1;
    }
    file.Close();
    // The size was checked above; the image check sees the file's size.
    switch (Save_CheckImage(record.get(), size, SYSTEM_DATA_FILE_SIZE, sizeof(SYSTEM_DATA), SAVE_KIND_SYSTEM,
                            kSystemSumFirst)) {
    case SAVE_CHECK_OK: break;
    case SAVE_CHECK_BAD_SIZE:
        Debug_Printf("[error] systemdata: load - bad file size (%d bytes).\n", static_cast<int>(size));
        return 1;
    case SAVE_CHECK_BAD_HEADER: Debug_Printf("[error] systemdata: load - bad header.\n"); return 1;
    case SAVE_CHECK_BAD_SUM: Debug_Printf("[error] systemdata: load - bad data.\n"); return 1;
    case SAVE_CHECK_OLD_VERSION:
        Debug_Printf("[error] systemdata: load - old version (%d).\n",
                     static_cast<int>(Bytes_GetU32(record.get() + 12)));
        return 1;
    }
    std::memcpy(&g_SystemData, record.get(), sizeof g_SystemData);
    g_SystemData.checksum = 0;
    SystemData_Bound(&g_SystemData);
    return 0;
}

void SystemData_Bound(SYSTEM_DATA* d)
{
    // A page, switch or level that a valid sum still cannot make sensible falls back to the
    // nearest value the game can show; the read history keeps at most what its arrays hold.
    if (d->saveScreenPage >= SAVE_SCREEN_PAGES) d->saveScreenPage = 0;
    ENV_SETTINGS& e = d->settings;
    if (e.messageSpeed > SETTING_SPEED_MAX) e.messageSpeed = SETTING_SPEED_MAX;
    if (e.skipMode > 1) e.skipMode = 1;
    if (e.voiceOnAdvance > 1) e.voiceOnAdvance = 1;
    for (uint32_t i = 0; i < ENV_GROUP_COUNT; ++i) {
        if (e.enabled[i] > 1) e.enabled[i] = 1;
        if (e.volume[i] > SETTING_VOLUME_MAX) e.volume[i] = SETTING_VOLUME_MAX;
    }
    if (e.runInBackground > 1) e.runInBackground = 1;
    if (e.displayMode > SETTING_DISPLAY_MODE_MAX) e.displayMode = 0;
    MSG_HISTORY& h = d->readHistory;
    if (h.count < 0) h.count = 0;
    if (h.count > MSG_HISTORY_MAX) h.count = MSG_HISTORY_MAX;
}

void SystemData_SetDefaults(const ENV_SETTINGS& settings) { s_defaults = settings; }

void SystemData_MakeNew()
{
    std::memset(&g_SystemData, 0, sizeof g_SystemData);
    Save_SetHeader(&g_SystemData.header, SAVE_KIND_SYSTEM);
    g_SystemData.windowX = ENV_WINDOW_POS_DEFAULT;
    g_SystemData.windowY = ENV_WINDOW_POS_DEFAULT;
    g_SystemData.settings = s_defaults;
    if (g_CfgSystem.flags & CFG_FORCE_WINDOW) g_SystemData.settings.displayMode = 0;
    else if (g_CfgSystem.flags & CFG_START_FULLSCREEN) g_SystemData.settings.displayMode = 1;
}

int SystemData_LoadOrCreate()
{
    char path[ENV_PATH_BYTES];
    const bool havePath = SystemFilePath(path);
    bool loaded = false;
    if (Save_IsEnabled()) {
        if (havePath && !File_IsMissing(path)) {
            if (SystemData_Load() != 0) {
                File_Delete(path, 0);
                return 1;
            }
            loaded = true;
            g_SystemDataIsNew = 0;
            Debug_Printf("    savedata: システムデータをロードしました。\n");
        } else {
            File_CreateDirectoryTree(Env_GetStoragePath());
        }
    }
    if (!loaded) {
        SystemData_MakeNew();
        if (SystemData_Save() != 0) {
            Debug_Printf("[error] systemdata → create failed.\n");
            return 1;
        }
        g_SystemDataIsNew = 1;
        Debug_Printf("    savedata: システムデータを新規作成しました。\n");
    }

    // A new game: the channels' kind bytes were set when they were bound and stay.
    uint8_t kinds[SOUND_CHANNEL_COUNT];
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) kinds[i] = g_GameData.soundChannels[i].kind;
    std::memset(&g_GameData, 0, sizeof g_GameData);
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) g_GameData.soundChannels[i].kind = kinds[i];
    GameData_Clear();
    if (g_SaveLinks.optionApplySettings) g_SaveLinks.optionApplySettings();

    const uint32_t mode = g_SystemData.settings.displayMode;
    if (mode == 0) return 0;
    g_SystemData.settings.displayMode = 0;
    if (Device_SetDisplayMode(mode) == 0) {
        g_SystemData.settings.displayMode = mode;
        return 0;
    }
    const int yes = g_SystemOs.messageBox(
        "[warning]\n　フル スクリーンへの切り替えに失敗しました。\n　ウィンドウ モードで実行しますか？",
        g_CfgSystem.windowTitle, BOX_WARNING_YESNO, 1);
    return yes ? 0 : -1;
}

int SystemData_InitStep()
{
    int result = SystemData_LoadOrCreate();
    // The first call deleted a damaged file; the second creates a new one.
    if (result == 1) result = SystemData_LoadOrCreate();
    if (result == 1) {
        Env_SetMessage("[error]\n　初期セーブデータの生成に失敗しました。\n　HDD に問題がある可能性があります。");
        return 1;
    }
    if (result == -1) {
        g_Env.message[0] = 0;  // the player chose to end: no further box
        return 1;
    }
    return 0;
}

uint32_t SystemData_IsNew() { return g_SystemDataIsNew; }
