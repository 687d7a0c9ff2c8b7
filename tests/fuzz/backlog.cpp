// The backlog and the read history as a save file leaves them: arbitrary bytes over both
// records (counts included), then every query and the additions that shift and fill them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "script/backlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<MSGLOG> log(new MSGLOG());
    std::unique_ptr<MSG_HISTORY> history(new MSG_HISTORY());
    std::memcpy(log.get(), data, size < sizeof(MSGLOG) ? size : sizeof(MSGLOG));
    // The history's count and first pairs come from the same bytes.
    std::memcpy(history.get(), data, size < sizeof(MSG_HISTORY) ? size : sizeof(MSG_HISTORY));
    const CMSGLOG_HANDLE savedLog = g_MsgLog;
    const CMSG_HISTORY_HANDLE savedHistory = g_MsgHistory;
    g_MsgLog.record = log.get();
    g_MsgHistory.record = history.get();

    const int32_t n = Backlog_Count();
    if (n < 0 || n > MSGLOG_ENTRY_MAX) __builtin_trap();
    for (int32_t i = -1; i <= n; ++i) {
        const MSGLOG_ENTRY* e = Backlog_Get(i);
        if ((e != nullptr) != (i >= 0 && i < n)) __builtin_trap();
    }
    for (int i = 0; i < 3; ++i) Backlog_Add(uint16_t(i), uint32_t(i) * 4, 3, i, -1);
    if (Backlog_Count() < 0 || Backlog_Count() > MSGLOG_ENTRY_MAX) __builtin_trap();
    Backlog_Get(Backlog_Count() - 1);

    int found = 0;
    for (size_t i = 0; i + 6 <= size && i < 60; i += 6) {
        uint16_t script;
        uint32_t offset;
        std::memcpy(&script, data + i, 2);
        std::memcpy(&offset, data + i + 2, 4);
        MsgHistory_IsRead(script, offset, &found);
        MsgHistory_Add(script, offset);
        if (MsgHistory_IsRead(script, offset, &found) == 0 && !found) __builtin_trap();
    }
    Backlog_Clear();
    if (Backlog_Count() != 0) __builtin_trap();
    g_MsgLog = savedLog;
    g_MsgHistory = savedHistory;
    return 0;
}
