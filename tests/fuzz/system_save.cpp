// "system.sav" over arbitrary records: the input lands behind a valid head and is sealed with
// its check-sum (so it passes the file checks), then the image check, the bounding of every
// value and the read history's queries; the raw input is also checked as a file image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "savedata/systemdata.h"
#include "script/backlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t record = sizeof(SYSTEM_DATA);
    // The raw input as a whole file image, as short or as long as it is.
    if (size >= record)
        Save_CheckImage(data, static_cast<uint32_t>(size), SYSTEM_DATA_FILE_SIZE, record, SAVE_KIND_SYSTEM, 40);

    std::unique_ptr<SYSTEM_DATA> d(new SYSTEM_DATA());
    uint8_t* bytes = reinterpret_cast<uint8_t*>(d.get());
    const size_t head = sizeof(SAVE_HEADER), room = record - head - 4;
    std::memcpy(bytes + head, data, size < room ? size : room);
    Save_SetHeader(&d->header, SAVE_KIND_SYSTEM);
    d->checksum = Save_Checksum(bytes, record, 40, record - 4);
    if (Save_CheckImage(bytes, SYSTEM_DATA_FILE_SIZE, SYSTEM_DATA_FILE_SIZE, record, SAVE_KIND_SYSTEM, 40) !=
        SAVE_CHECK_OK)
        __builtin_trap();
    SystemData_Bound(d.get());
    const ENV_SETTINGS& e = d->settings;
    if (d->saveScreenPage >= SAVE_SCREEN_PAGES || e.messageSpeed > SETTING_SPEED_MAX || e.skipMode > 1 ||
        e.displayMode > SETTING_DISPLAY_MODE_MAX || d->readHistory.count < 0 || d->readHistory.count > MSG_HISTORY_MAX)
        __builtin_trap();
    for (uint32_t i = 0; i < ENV_GROUP_COUNT; ++i)
        if (e.enabled[i] > 1 || e.volume[i] > SETTING_VOLUME_MAX) __builtin_trap();

    CMSG_HISTORY_HANDLE saved = g_MsgHistory;
    g_MsgHistory.record = &d->readHistory;
    int found = 0;
    MsgHistory_IsRead(1, 2, &found);
    MsgHistory_Add(1, 2);
    g_MsgHistory = saved;
    return 0;
}
