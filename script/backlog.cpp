// Backlog ring of the current game and the read history of all games.
#include "script/backlog.h"

#include <cstring>

#include "core/util/debug.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"

// Keeps two fixed-size records inside the save structures: a backlog that drops its oldest entry
// when full and a read history that stops growing when full. Both are reached through handles
// pointing into g_GameData and g_SystemData, so a write lands directly in that data. A stored
// count passes through ClampCount before it bounds an array access.
static_assert(sizeof(g_GameData.msgLog) == sizeof(MSGLOG), "the game data holds one MSGLOG");
static_assert(sizeof(g_SystemData.readHistory) == sizeof(MSG_HISTORY), "the system data holds one MSG_HISTORY");

CMSGLOG_HANDLE g_MsgLog = {&g_GameData.msgLog};
CMSG_HISTORY_HANDLE g_MsgHistory = {&g_SystemData.readHistory};

namespace {

int32_t ClampCount(int32_t count, int32_t max) { return count < 0 ? 0 : (count > max ? max : count); }

}  // namespace

void Backlog_SetEnabled(int on) { g_MsgLog.record->enabled = on ? 1u : 0u; }

void Backlog_Clear()
{
    memset(g_MsgLog.record->entries, 0, sizeof(g_MsgLog.record->entries));
    g_MsgLog.record->count = 0;
}

bool Backlog_IsEnabledFor(const char* name)
{
    return name && strcmp(name, "script.dat") == 0 && g_MsgLog.record->enabled != 0;
}

void Backlog_Add(uint16_t scriptIndex, uint32_t textOffset, int32_t voiceKind, int32_t voiceId, int32_t character)
{
    MSGLOG* log = g_MsgLog.record;
    int32_t count = ClampCount(log->count, MSGLOG_ENTRY_MAX);
    if (count >= MSGLOG_ENTRY_MAX) {
        // The newest 511 entries survive: 1 to 511 move down to 0 to 510 and the new text takes
        // slot 511. The count is then stored as 512, which also replaces a stored count that was
        // too large.
        count = MSGLOG_ENTRY_MAX - 1;
        memmove(&log->entries[0], &log->entries[1], sizeof(MSGLOG_ENTRY) * (MSGLOG_ENTRY_MAX - 1));
    }
    MSGLOG_ENTRY& e = log->entries[count];
    e.voiceKind = static_cast<int16_t>(voiceKind);
    e.voiceId = static_cast<int16_t>(voiceId);
    e.character = static_cast<int16_t>(character);
    e.scriptIndex = scriptIndex;
    e.textOffset = textOffset;
    log->count = count + 1;
}

int32_t Backlog_Count() { return ClampCount(g_MsgLog.record->count, MSGLOG_ENTRY_MAX); }

const MSGLOG_ENTRY* Backlog_Get(int32_t i)
{
    if (i < 0 || i >= Backlog_Count()) return nullptr;
    return &g_MsgLog.record->entries[i];
}

int MsgHistory_IsRead(uint16_t scriptIndex, uint32_t textOffset, int* found)
{
    const MSG_HISTORY* h = g_MsgHistory.record;
    if (found) *found = 0;
    // This test comes before the search, so a full history answers 1 with found still 0, even for
    // a pair it holds. Past this point the clamp only has negative counts left to catch.
    if (h->count >= MSG_HISTORY_MAX) {
        Debug_Printf("[error] msg-history: 既読情報の記録バッファが足りません。(%d)\n", h->count);
        return 1;
    }
    const int32_t count = ClampCount(h->count, MSG_HISTORY_MAX);
    // The 16-bit indices first; the offsets only on a match.
    for (int32_t i = 0; i < count; ++i) {
        if (h->scriptIndex[i] == scriptIndex && h->textOffset[i] == textOffset) {
            if (found) *found = 1;
            break;
        }
    }
    return 0;
}

void MsgHistory_Add(uint16_t scriptIndex, uint32_t textOffset)
{
    MSG_HISTORY* h = g_MsgHistory.record;
    const int32_t count = ClampCount(h->count, MSG_HISTORY_MAX);
    if (count >= MSG_HISTORY_MAX) return;
    h->scriptIndex[count] = scriptIndex;
    h->textOffset[count] = textOffset;
    h->count = count + 1;
}
