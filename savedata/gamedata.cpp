// The live game data record and its files game_000.sav to game_100.sav: capture of the working
// states, save, load with the rebuild of the subsystems, and the record of a new game.
#include "savedata/gamedata.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/util/debug.h"
#include "graphics/effects.h"
#include "graphics/front.h"
#include "graphics/layer.h"
#include "graphics/picture_load.h"
#include "platform/util/bytes.h"
#include "platform/util/file.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/links.h"
#include "savedata/save_config.h"
#include "savedata/savefile.h"
#include "sound/sound.h"

// 8-aligned, so that the effects' bound fields (each at an offset that is a multiple of its
// type's alignment, below) are aligned too.
alignas(8) GAME_DATA g_GameData;
SOUND_CHANNEL* const g_SoundChannels = g_GameData.soundChannels;
LAYER_STATE* const g_LayerRecords = g_GameData.layerStates;

static_assert(offsetof(GAME_DATA, backColor) % alignof(int32_t) == 0 &&
                  offsetof(GAME_DATA, screenTransformSlot) % alignof(uint32_t) == 0 &&
                  offsetof(GAME_DATA, trailOn) % alignof(uint32_t) == 0 &&
                  offsetof(GAME_DATA, trailLevel) % alignof(uint32_t) == 0 &&
                  offsetof(GAME_DATA, fadeReset) % alignof(uint16_t) == 0 &&
                  offsetof(GAME_DATA, filterOp) % alignof(uint32_t) == 0 &&
                  offsetof(GAME_DATA, particleKinds) % alignof(uint32_t) == 0 &&
                  offsetof(GAME_DATA, particleLayers) % alignof(uint32_t) == 0,
              "the effects' fields are aligned");
static_assert(sizeof(g_GameData.screenTransform) == sizeof(STEP_DATA) * SCREEN_SRT_SLOTS * SCREEN_SRT_VALUES &&
                  sizeof(g_GameData.filterSteps) == sizeof(STEP_DATA) * 4 &&
                  sizeof(g_GameData.particleKinds) == sizeof(uint32_t) * PARTICLE_EMITTER_COUNT &&
                  sizeof(g_GameData.particleLayers) == sizeof(uint32_t) * PARTICLE_EMITTER_COUNT,
              "the effects' fields hold what the effects index");

EFFECT_RECORDS GameData_EffectRecords()
{
    GAME_DATA& d = g_GameData;
    return EFFECT_RECORDS{d.backColor,       &d.screenTransformSlot,
                          d.screenTransform, &d.trailOn,
                          &d.trailLevel,     d.fadeReset,
                          &d.fadeStep,       &d.filterOp,
                          d.filterSteps,     d.particleKinds,
                          d.particleLayers};
}

namespace {

const char kGraphicArchive[] = "graphic.dat";

// A name field of a loaded record is used only when it is terminated inside its field.
bool Terminated(const char* field, size_t bytes) { return std::memchr(field, 0, bytes) != nullptr; }

bool NamesPicture(const LAYER_STATE& r) { return r.name[0] != 0 && Terminated(r.name, sizeof r.name); }

bool FromGraphicArchive(const LAYER_STATE& r)
{
    return Terminated(r.name, sizeof r.name) && std::strcmp(r.name, kGraphicArchive) == 0;
}

// Copies a caption text field into a caption line, always terminated.
void CopyCaption(char* line, const char* text)
{
    size_t n = 0;
    while (n < GAME_CAPTION_BYTES - 1 && text[n]) ++n;
    std::memcpy(line, text, n);
    std::memset(line + n, 0, GAME_CAPTION_BYTES - n);
}

// Replays composite k of layer i with its source picture: the first script layer that shows the
// source entry of "graphic.dat" (with no composites of its own when noComposites is set), or
// else the source loaded into the scratch layer for the time of the replay.
void ReplayComposite(int32_t i, int32_t k, bool noComposites)
{
    CG2DL* layer = g_Layers[i];
    const COMPOSITE_ENTRY entry = layer->GetState()->composites[k];
    int32_t source = -1;
    for (int32_t j = 0; j < LAYER_SCRIPT_COUNT && source < 0; ++j) {
        const LAYER_STATE& r = g_LayerRecords[j];
        if (noComposites && r.compositeCount != 0) continue;
        if (static_cast<uint16_t>(r.fid) == entry.srcFid && FromGraphicArchive(r)) source = j;
    }
    const bool scratch = source < 0;
    if (scratch) {
        gLoad(0, LAYER_SCRATCH, kGraphicArchive, entry.srcFid, entry.srcRaw, 1, 0);
        source = LAYER_SCRATCH;
    }
    layer->ApplyComposite(0, static_cast<int32_t>(SURF_LAYER) + source, k);
    // Surface 364 is freed and the scratch layer reset.
    if (scratch) Layer_Release(LAYER_SCRATCH);
}

void RestoreLayers()
{
    // Pictures first, so that the composites below have their sources.
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        const LAYER_STATE& r = g_LayerRecords[i];
        if (!g_Layers[i] || !NamesPicture(r)) continue;
        gLoad(r.group, i, r.name, r.fid, r.raw, 1, 0);
        g_Layers[i]->SetScaleCenter(r.scaleCenter[0], r.scaleCenter[1]);
    }

    if (g_SaveLinks.msgClearText) g_SaveLinks.msgClearText();
    if (g_SaveLinks.msgLoadState) g_SaveLinks.msgLoadState(&g_GameData.messageBlock);
    if (g_SaveLinks.loadMessageFonts) g_SaveLinks.loadMessageFonts();
    if (g_SaveLinks.renderMessageLines) g_SaveLinks.renderMessageLines();

    // States, and the leading composites that a layer burnt from its own picture.
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        if (!g_Layers[i]) continue;
        g_Layers[i]->LoadState(&g_LayerRecords[i]);
        const int32_t self = g_Layers[i]->CountSelfComposites();
        for (int32_t k = 0; k < self; ++k) ReplayComposite(i, k, true);
    }
    // Composites from other layers' pictures.
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        if (!g_Layers[i]) continue;
        const int32_t count = g_Layers[i]->GetCompositeCount();
        for (int32_t k = 0; k < count; ++k)
            if (g_Layers[i]->GetState()->composites[k].sameLayer == 0) ReplayComposite(i, k, false);
    }
}

void RestoreSounds()
{
    for (int32_t ch = SOUND_CH_SCRIPT; ch < SOUND_CHANNEL_COUNT; ++ch) {
        // Loading resets the record, so its values are taken first.
        const SOUND_CHANNEL c = g_GameData.soundChannels[ch];
        if (c.name[0] == 0 || !Terminated(c.name, sizeof c.name)) continue;
        Sound_Load(ch, c.name, c.entry, c.stream, c.volume, c.group);
        Sound_Play(ch, c.loop, c.loopStart, c.loopEnd);
    }
    const int32_t voice = Save_VoiceChannel();
    if (g_SystemData.settings.voiceOnAdvance == 1 && voice >= 0) Sound_Release(voice + SOUND_CH_SCRIPT);
}

}  // namespace

int GameData_GetSlotPath(int32_t slot, char* out)
{
    if (slot < SAVE_SLOT_QUICK || slot >= SAVE_SLOT_COUNT) return 1;
    const int n = std::snprintf(out, ENV_PATH_BYTES, "%sgame_%03d.sav", Env_GetStoragePath(), slot + 1);
    return (n > 0 && n < ENV_PATH_BYTES) ? 0 : 1;
}

void GameData_CaptureState()
{
    // Play time in whole seconds since it was last counted; the rest of a second is dropped.
    // The difference is taken modulo 2^32, so a count across the clock's wrap (every 49.7 days)
    // is kept; one of 2^31 ms or more is a clock behind the start, which adds nothing.
    const uint32_t start = Save_GetGameStartTime();
    uint32_t now = Save_Milliseconds();
    if (now - start >= 0x80000000u) now = start;
    g_GameData.playTime += (now - start) / 1000;
    Save_SetGameStartTime(now);

    CopyCaption(g_GameData.captionLines[0], g_GameData.captionText1);
    CopyCaption(g_GameData.captionLines[1], g_GameData.captionText2);
    const uint32_t seconds = g_GameData.playTime;
    const uint32_t hours = seconds / 3600;
    std::snprintf(g_GameData.captionLines[2], GAME_CAPTION_BYTES, "Play Time: %u:%02u", hours,
                  seconds / 60 - hours * 60);
    SAVE_LOCAL_TIME t = {};
    Save_LocalTime(&t);
    std::snprintf(g_GameData.captionLines[3], GAME_CAPTION_BYTES, "Date: %04d/%02d/%02d %02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute);

    // The thumbnail as a 24-bit BMP file image; what it does not fill is zero.
    IMAGE_SAVE_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.container = IMAGE_SAVE_BMP;
    param.pixelFormat = IMAGE_FMT_RGB888;
    param.toMemory = 1;
    param.memory = g_GameData.thumbnail;
    param.memorySize = GAME_THUMBNAIL_BYTES;
    if (G2D_SaveSurface(SURF_THUMBNAIL, nullptr, 24, &param) == 0 && param.written <= GAME_THUMBNAIL_BYTES)
        std::memset(g_GameData.thumbnail + param.written, 0, GAME_THUMBNAIL_BYTES - param.written);

    if (g_SaveLinks.msgSaveState) g_SaveLinks.msgSaveState(&g_GameData.messageBlock);
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i)
        if (g_Layers[i]) g_Layers[i]->SaveState(&g_LayerRecords[i]);
    if (g_SaveLinks.scriptSaveState) g_SaveLinks.scriptSaveState(&g_GameData.scriptBlock);
}

int GameData_Save(int32_t slot)
{
    char path[ENV_PATH_BYTES] = "";
    if (GameData_GetSlotPath(slot, path) != 0) {
        Debug_Printf("[error] gamedata: save %02d - file open [%s].\n", slot, path);
        return 1;
    }
    uint8_t* image = g_WorkMemory.GetBuffer();
    if (!image || g_WorkMemory.GetSizeBytes() < GAME_DATA_FILE_SIZE) {
        Debug_Printf("[error] gamedata: save %02d - work memory too small.\n", slot);
        return 1;
    }
    // A save that is refused does not count the play time: the clock and the total go back.
    const uint32_t playTime = g_GameData.playTime;
    const uint32_t start = Save_GetGameStartTime();
    GameData_CaptureState();
    g_GameData.checksum = 0;
    g_GameData.checksum = Save_Checksum(reinterpret_cast<const uint8_t*>(&g_GameData), GAME_DATA_SIZE, 0,
                                        offsetof(GAME_DATA, checksum));
    std::memcpy(image, &g_GameData, GAME_DATA_SIZE);
    std::memset(image + GAME_DATA_SIZE, 0, GAME_DATA_FILE_SIZE - GAME_DATA_SIZE);
    if (Save_WriteFileAtomic(path, image, GAME_DATA_FILE_SIZE) != 0) {
        Debug_Printf("[error] gamedata: save %02d - file open [%s].\n", slot, path);
        g_GameData.playTime = playTime;
        Save_SetGameStartTime(start);
        return 1;
    }
    return 0;
}

int GameData_Restore(const uint8_t* image, uint32_t fileSize)
{
    // The whole file is checked before anything of the running game is given up.
    const SAVE_CHECK check = Save_CheckImage(image, fileSize, GAME_DATA_FILE_SIZE, GAME_DATA_SIZE, SAVE_KIND_GAME, 0);
    if (check != SAVE_CHECK_OK) {
        Debug_Printf("[error] gamedata: load - damaged file (%d).\n", static_cast<int>(check));
        return 1;
    }

    Sound_ReleaseKind(SOUND_KIND_GAME);
    Sys_StopVoice();
    if (g_SaveLinks.scriptFreeTasks) g_SaveLinks.scriptFreeTasks();

    std::memcpy(&g_GameData, image, GAME_DATA_SIZE);

    RestoreLayers();
    if (g_SaveLinks.textOverlayRender) g_SaveLinks.textOverlayRender();
    if (g_SaveLinks.scriptRestoreState) g_SaveLinks.scriptRestoreState(&g_GameData.scriptBlock);
    RestoreSounds();

    Sound_ResumeGame(0);
    if (g_FrameTimer && g_SpeedStep.GetRecord())
        g_FrameTimer->SetSpeed(g_SpeedStep.GetDataF() * Speed_GetFactor() * 0.01f);
    if (g_SaveLinks.optionApplySettings) g_SaveLinks.optionApplySettings();
    return 0;
}

namespace {

// Reads the slot's file into a record of its own; null when it does not open or is short. The
// file's size goes to size.
std::unique_ptr<uint8_t[]> ReadSlotFile(int32_t slot, uint32_t* size)
{
    char path[ENV_PATH_BYTES] = "";
    *size = 0;
    CFILE file(GameData_GetSlotPath(slot, path) == 0 ? path : nullptr);
    if (file.Open(FILE_ACCESS_READ) != 0) {
        Debug_Printf("[error] gamedata: load %02d - file open [%s].", slot, path);
        return nullptr;
    }
    *size = file.GetSize();
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[GAME_DATA_SIZE]);
    uint32_t got = 0;
    if (!record || *size != GAME_DATA_FILE_SIZE || file.ReadAt(record.get(), 0, GAME_DATA_SIZE, &got) != 0 ||
        got != GAME_DATA_SIZE) {
        Debug_Printf("[error] gamedata: load %02d - bad file size (%d bytes).\n", slot, static_cast<int>(*size));
        return nullptr;
    }
    return record;
}

}  // namespace

int GameData_Load(int32_t slot)
{
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> record = ReadSlotFile(slot, &size);
    return record ? GameData_Restore(record.get(), size) : 1;
}

int GameData_CheckSlot(int32_t slot)
{
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> record = ReadSlotFile(slot, &size);
    if (!record) return 1;
    return Save_CheckImage(record.get(), size, GAME_DATA_FILE_SIZE, GAME_DATA_SIZE, SAVE_KIND_GAME, 0) == SAVE_CHECK_OK
               ? 0
               : 1;
}

void GameData_Clear()
{
    Debug_Printf("    savedata: ゲームデータをクリアしました。\n");
    // The system channels 0 to 9 keep their records, every channel its kind.
    SOUND_CHANNEL system[SOUND_CH_SCRIPT];
    std::memcpy(system, g_GameData.soundChannels, sizeof system);
    uint8_t kinds[SOUND_CHANNEL_COUNT];
    for (int32_t i = 0; i < SOUND_CHANNEL_COUNT; ++i) kinds[i] = g_GameData.soundChannels[i].kind;

    std::memset(&g_GameData, 0, sizeof g_GameData);
    Save_SetHeader(&g_GameData.header, SAVE_KIND_GAME);
    g_GameData.playTime = 0;

    // Game mode words: button mode 0, cancel-hides 0, then the eleven system-menu states.
    const uint32_t quick = g_CfgSaveData.quickButtons;
    for (int32_t b = 0; b < 11; ++b) {
        const uint32_t state = b <= 6 ? 1u : (b <= 8 ? 0u : quick);
        Bytes_PutU32(g_GameData.modeWords + 8 + 4 * b, state);
    }

    if (g_SaveLinks.textOverlayReset) g_SaveLinks.textOverlayReset();
    if (g_SaveLinks.autoFreeLayersReset) g_SaveLinks.autoFreeLayersReset();
    for (int32_t& c : g_GameData.backColor) c = -1;
    if (g_SaveLinks.backlogSetEnabled) g_SaveLinks.backlogSetEnabled(1);

    std::memcpy(g_GameData.soundChannels, system, sizeof system);
    for (int32_t i = 0; i < SOUND_CHANNEL_COUNT; ++i) g_GameData.soundChannels[i].kind = kinds[i];

    // The play-time clock of the new game starts now.
    Save_SetGameStartTime(Save_Milliseconds());
    GameData_CaptureState();
    Speed_Reset();
    ScreenSRT_Reset();
    GameVar_Set(503, -1);
}
