// The game data record: everything one game in progress keeps, at fixed offsets. Subsystems
// keep their saved state in their blocks all the time (or copy it in just before a save); a
// save writes the record as it is. Every block's type comes from a header of plain records (its
// module's, or savedata/records/ for the script's blocks), so the layout is fixed here.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/step_record.h"
#include "graphics/layer_record.h"
#include "graphics/particle_record.h"
#include "savedata/records/backlog_record.h"
#include "savedata/records/button_record.h"
#include "savedata/records/message_record.h"
#include "savedata/records/script_record.h"
#include "savedata/records/timer_record.h"
#include "savedata/systemdata.h"
#include "sound/channel.h"

enum : uint32_t {
    GAME_DATA_SIZE = 212254,
    GAME_DATA_FILE_SIZE = 262144,
    GAME_CAPTION_BYTES = 32,
    GAME_THUMBNAIL_BYTES = 43254,
};

#pragma pack(push, 1)
struct GAME_DATA {
    SAVE_HEADER header;                                // 0x0, kind SAVE_KIND_GAME
    char captionLines[4][GAME_CAPTION_BYTES];          // 0x20: caption 1, caption 2, play time, date
    STEP_DATA speedStep;                               // 0xa0: game speed in percent
    uint32_t playTime;                                 // 0xbc: seconds
    uint8_t modeWords[52];                             // 0xc0: GAME_MODE_WORDS
    char captionText1[GAME_CAPTION_BYTES];             // 0xf4
    char captionText2[GAME_CAPTION_BYTES];             // 0x114
    SCRIPT_SAVE_BLOCK scriptBlock;                     // 0x134: the script machine's state
    SCRIPT_BUTTON scriptButtons[SCRIPT_BUTTON_COUNT];  // 0x48b8
    uint32_t choiceTimeLimit;                          // 0x51b8
    uint32_t choiceStartTime;                          // 0x51bc
    MSG_SAVE_BLOCK messageBlock;                       // 0x51c0: the message engine's save block (CMSG)
    TEXT_OVERLAY_BLOCK textOverlay;                    // 0xaedc: text overlay, target layer, offset, auto-free layers
    char stringVars[16][64];                           // 0xaf28
    int32_t intVars[16];                               // 0xb328
    uint16_t nextLayerGroup;                           // 0xb368
    uint16_t unused0;                                  // 0xb36a, not read
    int32_t backColor[4];                              // 0xb36c: r, g, b, a; -1 none
    uint32_t screenTransformSlot;                      // 0xb37c
    STEP_DATA screenTransform[20];                     // 0xb380
    LAYER_STATE layerStates[64];                       // 0xb5b0: the script layers (g_LayerRecords)
    LAYER_STATE spareLayerStates[2];                   // 0x1c9b0: never used
    uint32_t trailOn;                                  // 0x1d250
    uint32_t trailLevel;                               // 0x1d254
    uint16_t fadeReset[2];                             // 0x1d258: cleared by the fade reset, not read
    STEP_DATA fadeStep;                                // 0x1d25c: the script fade
    uint32_t filterOp;                                 // 0x1d278: screen filter operation, 0 off
    STEP_DATA filterSteps[4];                          // 0x1d27c
    uint32_t particleKinds[4];                         // 0x1d2ec
    uint32_t particleLayers[4];                        // 0x1d2fc
    PARTICLE_SET particleSets[4];                      // 0x1d30c: the sets of emitters 0 to 3
    SOUND_CHANNEL soundChannels[SOUND_CHANNEL_COUNT];  // 0x2666c
    SCRIPT_TIMER scriptTimers[SCRIPT_TIMER_COUNT];     // 0x2729c
    uint32_t gameFlags[64];                            // 0x2731c
    uint32_t gameVars[512];                            // 0x2741c
    MSGLOG msgLog;                                     // 0x27c1c: the backlog
    uint8_t thumbnail[GAME_THUMBNAIL_BYTES];           // 0x29424: a 24-bit BMP file image
    uint32_t checksum;                                 // 0x33d1a, not aligned
};
#pragma pack(pop)

static_assert(offsetof(GAME_DATA, captionLines) == 0x20, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, speedStep) == 0xa0, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, playTime) == 0xbc, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, modeWords) == 0xc0, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, captionText1) == 0xf4, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, captionText2) == 0x114, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, scriptBlock) == 0x134, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, scriptButtons) == 0x48b8, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, choiceTimeLimit) == 0x51b8, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, messageBlock) == 0x51c0, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, textOverlay) == 0xaedc, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, stringVars) == 0xaf28, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, intVars) == 0xb328, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, nextLayerGroup) == 0xb368, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, backColor) == 0xb36c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, screenTransformSlot) == 0xb37c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, screenTransform) == 0xb380, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, layerStates) == 0xb5b0, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, spareLayerStates) == 0x1c9b0, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, trailOn) == 0x1d250, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, fadeReset) == 0x1d258, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, fadeStep) == 0x1d25c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, filterOp) == 0x1d278, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, filterSteps) == 0x1d27c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, particleKinds) == 0x1d2ec, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, particleSets) == 0x1d30c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, soundChannels) == 0x2666c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, scriptTimers) == 0x2729c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, gameFlags) == 0x2731c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, gameVars) == 0x2741c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, msgLog) == 0x27c1c, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, thumbnail) == 0x29424, "GAME_DATA layout");
static_assert(offsetof(GAME_DATA, checksum) == 0x33d1a, "GAME_DATA layout");
static_assert(sizeof(GAME_DATA) == GAME_DATA_SIZE, "GAME_DATA layout");

extern GAME_DATA g_GameData;
// The 64 script layer records inside the game data.
extern LAYER_STATE* const g_LayerRecords;
// The 26 sound channel records inside the game data.
extern SOUND_CHANNEL* const g_SoundChannels;

struct EFFECT_RECORDS;
// The fields of the record that the screen effects and the particle slots keep their state in
// (for the start-up's links).
EFFECT_RECORDS GameData_EffectRecords();

// Slot numbers: 0 to 99 the save slots (game_001.sav to game_100.sav), -1 the quick slot
// (game_000.sav).
enum : int32_t {
    SAVE_SLOT_QUICK = -1,
    SAVE_SLOT_COUNT = 100,
};

// Formats storage path + "game_%03d.sav" (slot + 1) into out (260 bytes); 1 for a slot outside
// -1 to 99 or a path that does not fit.
int GameData_GetSlotPath(int32_t slot, char* out);
// Copies the working states of the message engine, the script layers and the script machine,
// the captions, the play time and the thumbnail into the record.
void GameData_CaptureState();
// Writes the record into the slot's file; 0 written, 1 the file did not open or write.
int GameData_Save(int32_t slot);
// Reads the slot's file and rebuilds the game from it. The file is checked (size, header,
// check-sum, version) before anything of the running game is released; 0 loaded, 1 refused.
int GameData_Load(int32_t slot);
// 0 when the slot's file would load (size, header, check-sum and version all pass); nothing of
// the running game is touched.
int GameData_CheckSlot(int32_t slot);
// The load over a file image in memory: fileSize is the file's size, image holds at least its
// record. The same checks come first; 0 rebuilt, 1 refused with nothing changed.
int GameData_Restore(const uint8_t* image, uint32_t fileSize);
// The record of a new game.
void GameData_Clear();
