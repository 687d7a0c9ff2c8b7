// The backlog (MSGLOG: the last 512 texts of the current game with their voices, in the game
// data) and the read history (MSG_HISTORY: every text ever shown, in the system data). A text is
// named by its script's archive entry and its offset in that script's string area. Plain
// records only.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int32_t {
    MSGLOG_ENTRY_MAX = 512,
    MSG_HISTORY_MAX = 65536,
};

#pragma pack(push, 1)
struct MSGLOG_ENTRY {
    int16_t voiceKind;     // 3 sound.dat, 6 update.dat, -1 none
    int16_t voiceId;       // archive entry, -1 none
    int16_t character;     // the voice's character (volume group), -1 none
    uint16_t scriptIndex;  // entry of the script in script.dat
    uint32_t textOffset;   // in the script's string area
};

struct MSGLOG {
    uint32_t enabled;  // 1 records texts
    int32_t count;     // entries in use, oldest first
    MSGLOG_ENTRY entries[MSGLOG_ENTRY_MAX];
};

struct MSG_HISTORY {
    int32_t count;
    uint16_t scriptIndex[MSG_HISTORY_MAX];
    uint32_t textOffset[MSG_HISTORY_MAX];
};
#pragma pack(pop)

static_assert(sizeof(MSGLOG_ENTRY) == 12 && offsetof(MSGLOG_ENTRY, voiceId) == 2 &&
                  offsetof(MSGLOG_ENTRY, character) == 4 && offsetof(MSGLOG_ENTRY, scriptIndex) == 6 &&
                  offsetof(MSGLOG_ENTRY, textOffset) == 8,
              "MSGLOG_ENTRY is 12 bytes");
static_assert(sizeof(MSGLOG) == 6152 && offsetof(MSGLOG, count) == 4 && offsetof(MSGLOG, entries) == 8,
              "MSGLOG is 6152 bytes");
static_assert(sizeof(MSG_HISTORY) == 393220 && offsetof(MSG_HISTORY, textOffset) == 131076, "MSG_HISTORY layout");
