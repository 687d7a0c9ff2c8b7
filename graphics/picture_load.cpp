#include "graphics/picture_load.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/config.h"
#include "core/env.h"
#include "core/util/debug.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/surf.h"
#include "platform/dat.h"
#include "platform/workmem.h"

namespace {

uint32_t LayerSurface(int32_t layer) { return SURF_LAYER + static_cast<uint32_t>(layer); }

// Sets layer up for the picture now in its surface.
void SetupLayer(CG2D* g, int32_t group, int32_t layer, const char* name, int32_t fid, int32_t raw, int32_t keepSrt)
{
    const uint32_t id = LayerSurface(layer);
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    g->GetSurfaceSize(id, &w, &h);
    g->GetScreenSize(&sw, &sh);
    g_Layers[layer]->Setup(group, static_cast<int32_t>(id), name, fid, raw, keepSrt, w, h, g->GetSurfaceBpp(id), sw,
                           sh);
}

// The first other script layer that shows entry fid of name with no composites, or -1.
int32_t FindShowing(int32_t layer, const char* name, int32_t fid)
{
    for (int32_t j = 0; j < LAYER_SCRIPT_COUNT; ++j) {
        if (j == layer || !g_Layers[j] || g_Layers[j]->IsEmpty()) continue;
        const LAYER_STATE* s = g_Layers[j]->GetState();
        if (s->fid == fid && s->compositeCount == 0 && std::strcmp(s->name, name) == 0) return j;
    }
    return -1;
}

// Unpacks or takes entry `entry` of the loaded range and decodes it into surface id.
// 0 made; 1 failed with its trace.
int MakeSurface(CG2D* g, CDAT* dat, uint32_t entry, int32_t raw, uint32_t id)
{
    const uint8_t* blob = dat->GetCachedEntry(entry);
    const uint32_t stored = dat->GetEntrySize(entry);
    if (!blob) {
        Debug_Printf("[error] gLoad: 画像 (FID = %u) が読み込まれていません。\n", entry);
        return 1;
    }
    if (raw) {
        if (g->LoadSurface(id, nullptr, blob, stored, 0, 0, 0) != 0) {
            Debug_Printf("[error] gLoad: 画像 (FID = %u) を展開できません。\n", entry);
            return 1;
        }
        return 0;
    }
    const uint32_t unpacked = Dat_GetUnpackedSize(blob, stored);
    const uint64_t room = g_WorkMemory.GetBuffer() ? g_WorkMemory.GetSizeBytes() : 0;
    if (unpacked > room) {
        Debug_Printf(
            "[error] gLoad: 画像 (FID = %d) のファイル サイズ (%d MB) がワーク バッファー "
            "(%d MB) より大きいです。\n",
            static_cast<int>(entry), static_cast<int>(unpacked / 1048576u), static_cast<int>(g_WorkMemory.GetSizeMB()));
        return 1;
    }
    const uint32_t cap = room > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(room);
    const uint32_t got = Dat_Decode(dat, entry, g_WorkMemory.GetBuffer(), cap, dat->GetEntryDecoder(entry));
    if (got == 0 || got == 0xFFFFFFFFu || g->LoadSurface(id, nullptr, g_WorkMemory.GetBuffer(), got, 0, 0, 0) != 0) {
        Debug_Printf("[error] gLoad: 画像 (FID = %u) を展開できません。\n", entry);
        return 1;
    }
    return 0;
}

}  // namespace

void Layer_Release(int32_t layer)
{
    if (layer < 0 || layer >= LAYER_COUNT) return;
    if (CG2D* g = Layer_GetRenderer()) g->DeleteSurface(LayerSurface(layer));
    if (g_Layers[layer]) g_Layers[layer]->Reset();
}

int gLoad(int32_t group, int32_t layer, const char* name, int32_t fid, int32_t raw, int32_t count, int32_t keepSrt)
{
    CG2D* g = Layer_GetRenderer();
    if (Config_GetEngineKind() != ENGINE_G2D || !g) return 1;

    // The request comes from a script or a saved game: layers, count, entry and name are
    // checked before anything changes. The scratch layer takes one picture.
    const bool scratch = layer == LAYER_SCRATCH && count == 1;
    if (layer < 0 || count < 1 || (!scratch && (layer >= LAYER_SCRIPT_COUNT || count > LAYER_SCRIPT_COUNT - layer)) ||
        fid < -1 || (fid == -1 && count != 1) || !name || name[0] == '\0' ||
        std::memchr(name, '\0', LAYER_NAME_BYTES) == nullptr) {
        Debug_Printf("[error] gLoad: 読み込み要求が不正です (layer = %d, count = %d, FID = %d)。\n", layer, count, fid);
        return 1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!g_Layers[layer + i]) return 1;

    // Another layer already shows this picture: its pixels are copied.
    if (count == 1) {
        const int32_t j = FindShowing(layer, name, fid);
        if (j >= 0 && g->DuplicateSurface(LayerSurface(layer), LayerSurface(j)) == 0) {
            SetupLayer(g, group, layer, name, fid, raw, keepSrt);
            return 0;
        }
    }

    char path[ENV_PATH_BYTES + LAYER_NAME_BYTES];
    const int n = std::snprintf(path, sizeof(path), "%s%s", g_Env.rootPath, name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) return 1;

    if (fid == -1) {
        if (g->LoadSurface(LayerSurface(layer), path, nullptr, 0, 0, 0, 0) != 0) {
            Debug_Printf("[error] gLoad: 画像ファイル [%s] を読み込めません。\n", path);
            Layer_Release(layer);
            return 1;
        }
        SetupLayer(g, group, layer, name, fid, raw, keepSrt);
        return 0;
    }

    CDAT* dat = Dat_FindOpen(path);
    CDAT* temporary = nullptr;
    if (!dat) {
        temporary = new (std::nothrow) CDAT();
        if (!temporary || temporary->Open(path) != 0) {
            Debug_Printf("[error] gLoad: アーカイブ [%s] を開けません。\n", path);
            delete temporary;
            return 1;
        }
        dat = temporary;
    }
    const uint32_t first = static_cast<uint32_t>(fid);
    const uint32_t end = first + static_cast<uint32_t>(count);
    int32_t made = 0;
    bool read = false;
    if (end > dat->GetCount()) {
        Debug_Printf("[error] gLoad: 画像 (FID = %d) はアーカイブにありません (%u 件)。\n", static_cast<int>(end - 1),
                     dat->GetCount());
    } else if (dat->LoadRange(first, end) == 0) {
        read = true;
        while (made < count &&
               MakeSurface(g, dat, first + static_cast<uint32_t>(made), raw, LayerSurface(layer + made)) == 0)
            ++made;
        dat->FreeCache();
    }
    if (temporary) {
        temporary->Close();
        delete temporary;
    }
    // Nothing was read: every layer keeps what it had.
    if (!read) return 1;

    // Every layer that got its new picture is set up for it; the one whose picture failed is
    // emptied rather than left showing its previous picture; the ones after it are untouched.
    for (int32_t i = 0; i < made; ++i) SetupLayer(g, group, layer + i, name, fid + i, raw, keepSrt);
    if (made < count) {
        Layer_Release(layer + made);
        return 1;
    }
    return 0;
}
