// What the game-record targets share: the small screen with the 66 layers they restore over
// (made once per process, with data and storage folders that do not exist) and the sealed restore.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/env.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"

inline CG2D* FuzzGameScreen()
{
    static CG2D* g = [] {
        CG2D* r = new CG2D(64, 48, 32);
        Layer_SetRenderer(r);
        Layers_Create();
        g_WorkMemory.Alloc(1);
        std::strcpy(g_Env.rootPath, "/nonexistent/fuzz/base\\");
        std::strcpy(g_Env.storagePath, "/nonexistent/fuzz/savedata\\");
        return r;
    }();
    return g;
}

// Gives a game record image the current head and its check-sum, so that it passes every file
// check, and restores it; a sealed record must always be taken.
inline void FuzzRestoreSealed(std::vector<uint8_t>& image)
{
    SAVE_HEADER header;
    Save_SetHeader(&header, SAVE_KIND_GAME);
    std::memcpy(&image[0], &header, sizeof header);
    const uint32_t sum = Save_Checksum(image.data(), GAME_DATA_SIZE, 0, GAME_DATA_SIZE - 4);
    std::memcpy(&image[GAME_DATA_SIZE - 4], &sum, 4);
    if (GameData_Restore(image.data(), GAME_DATA_FILE_SIZE) != 0) __builtin_trap();
}
