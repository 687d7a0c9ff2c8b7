// The backlog (the last 512 texts of the current game, with their voices; in the game data) and
// the read history (every text ever shown; in the system data). Neither stores text: a text is
// named by the script archive entry that holds it and its offset in that script's string area.
// Both records come from save files, so their counts are clamped to the arrays before use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "savedata/records/backlog_record.h"

// Handles on the two records; they own nothing.
struct CMSGLOG_HANDLE {
    MSGLOG* record;
};
struct CMSG_HISTORY_HANDLE {
    MSG_HISTORY* record;
};
// The backlog in g_GameData and the history in g_SystemData.
extern CMSGLOG_HANDLE g_MsgLog;
extern CMSG_HISTORY_HANDLE g_MsgHistory;

void Backlog_SetEnabled(int on);
// Zeroes the entries and the count; the enabled word stays.
void Backlog_Clear();
// True when name is exactly "script.dat" and recording is on.
bool Backlog_IsEnabledFor(const char* name);
// Appends an entry; at 512 entries the oldest is dropped first.
void Backlog_Add(uint16_t scriptIndex, uint32_t textOffset, int32_t voiceKind, int32_t voiceId, int32_t character);
// Entries in use (a stored count outside 0 to 512 is read as clamped).
int32_t Backlog_Count();
// Entry i, or null outside 0 to count - 1.
const MSGLOG_ENTRY* Backlog_Get(int32_t i);

// 0 with *found 1 when the pair has been recorded, else 0 with *found 0; 1 when the history is
// full (with a trace line).
int MsgHistory_IsRead(uint16_t scriptIndex, uint32_t textOffset, int* found);
// Records the pair; nothing when the history is full.
void MsgHistory_Add(uint16_t scriptIndex, uint32_t textOffset);
