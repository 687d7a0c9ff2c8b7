// The saved record of one sound channel. The 26 records live inside the game data, so saving a
// game saves the channels as they are and loading one can rebuild them.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/step_record.h"

enum : int32_t {
    SOUND_CHANNEL_COUNT = 26,
    SOUND_NAME_BYTES = 64,
};

enum SOUND_STATE : int16_t {
    SOUND_STATE_EMPTY = 0,    // nothing loaded
    SOUND_STATE_STOPPED = 1,  // loaded, not playing
    SOUND_STATE_PLAYING = 2,
    SOUND_STATE_PAUSED = 3,     // paused by the script or a screen, or started while switched off
    SOUND_STATE_SUSPENDED = 4,  // paused by the system when the window lost the activation
};

enum SOUND_PAUSE_MODE : int32_t {
    SOUND_PAUSE_SCRIPT = 0,  // by the script or a screen
    SOUND_PAUSE_SYSTEM = 1,  // by the activation handler
};

enum SOUND_KIND : uint8_t {
    SOUND_KIND_SYSTEM = 1,  // channels 0 to 9
    SOUND_KIND_GAME = 2,    // channels 10 to 25, the script's
};

enum SOUND_FLAG : uint8_t {
    SOUND_FLAG_FADING = 1,
    SOUND_FLAG_AUTO_UNLOAD = 2,
};

// Volume groups: the indices of ENV_SETTINGS' switches and volumes.
enum SOUND_GROUP : int32_t {
    SOUND_GROUP_MUSIC = 0,
    SOUND_GROUP_SE = 1,
    SOUND_GROUP_VOICE = 2,
    SOUND_GROUP_CHARA = 3,  // 3 + i: the voice of character i (i = 0 to 15)
    SOUND_GROUP_COUNT = 19,
};

#pragma pack(push, 1)
struct SOUND_CHANNEL {
    char name[SOUND_NAME_BYTES];  // archive or loose file, relative to the data folder
    int32_t entry;                // entry index in the archive; -1 for a loose file
    uint8_t format;               // SOUND_FORMAT of the loader that opened it
    uint8_t stream;               // 0 whole-sound buffer, 1 streamed
    int16_t group;                // SOUND_GROUP
    uint8_t kind;                 // SOUND_KIND bits, kept by every reset
    uint8_t flags;                // SOUND_FLAG bits
    int16_t state;                // SOUND_STATE
    int32_t volume;               // 0 to 100, before the group volume
    STEP_DATA fade;               // in frames
    int32_t loop;                 // as last given to play
    int32_t loopStart;            // sample frames, -1 = whole sound
    int32_t loopEnd;              // sample frames, -1 = whole sound
};
#pragma pack(pop)

static_assert(offsetof(SOUND_CHANNEL, entry) == 64, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, format) == 68, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, stream) == 69, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, group) == 70, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, kind) == 72, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, flags) == 73, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, state) == 74, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, volume) == 76, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, fade) == 80, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, loop) == 108, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, loopStart) == 112, "SOUND_CHANNEL layout");
static_assert(offsetof(SOUND_CHANNEL, loopEnd) == 116, "SOUND_CHANNEL layout");
static_assert(sizeof(SOUND_CHANNEL) == 120, "SOUND_CHANNEL layout");
