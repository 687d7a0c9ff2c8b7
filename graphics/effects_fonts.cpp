/*
 * Fills the system and message font slots from one of two sources: GDI fonts held in g_Fonts, or
 * glyph atlases read from font.dat into the text renderer's slots. The configured source or the
 * face index decides which one is used. GDI fonts need a window device context, which is borrowed
 * for the call and given back before it returns; atlases are decoded through the shared work
 * memory.
 */
#include "graphics/effects_fonts.h"

#include <cstdio>
#include <new>

#include "core/config.h"
#include "core/env.h"
#include "platform/dat.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "platform/font.h"
#include "platform/workmem.h"

namespace {

struct MESSAGE_FACE {
    const char* name;
    uint32_t pitchAndFamily;
};
// The position in this table is the face index that saved games store, so reordering the rows
// would change the font of existing saves.
const MESSAGE_FACE kMessageFaces[FONT_MESSAGE_FACES] = {
    {"ＭＳ ゴシック", 49}, {"ＭＳ 明朝", 17}, {"ＭＳ Ｐゴシック", 50}, {"ＭＳ Ｐ明朝", 18}, {"メイリオ", 50},
};

// Replaces g_Fonts[slot] with a new GDI font; a font that cannot be made leaves the slot empty.
void MakeGdiFont(void* dc, int slot, const char* face, int32_t points, int32_t weight, uint32_t pitchAndFamily)
{
    // The old font goes before the new one is tried, so a failure never leaves a stale font
    // behind. A null device context counts as a failure, and failures are only logged.
    delete g_Fonts[slot];
    g_Fonts[slot] = nullptr;
    CFONT* font = new (std::nothrow) CFONT;
    if (font && dc && font->Create(dc, face, points, weight, 0, pitchAndFamily, 0) == 0) {
        g_Fonts[slot] = font;
        return;
    }
    Debug_Printf("[error] font: create - failed (slot %d).\n", slot);
    delete font;
}

// An atlas from entry `entry` of font.dat under the root path into font-cache slot `slot`.
int LoadAtlas(int32_t slot, int32_t entry)
{
    char path[ENV_PATH_BYTES + 16];
    std::snprintf(path, sizeof(path), "%sfont.dat", g_Env.rootPath);
    const size_t bytes = g_WorkMemory.GetSizeBytes();
    // The buffer size is passed as 32 bits, so a larger work memory is reported as 0xFFFFFFFF
    // bytes and not as its truncated low half.
    return G2D_LoadFont(0, slot, path, entry, Dat_FindOpen(path), g_WorkMemory.GetBuffer(),
                        bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes));
}

int32_t ScreenHeight()
{
    // The configured height serves until a renderer can give the real one.
    int32_t w = 0, h = g_ScreenH;
    if (CG2D* g = Layer_GetRenderer()) g->GetScreenSize(&w, &h);
    return h;
}

}  // namespace

const char* Font_GetMessageFace(int32_t face, uint32_t* pitchAndFamily)
{
    if (face < 0 || face >= FONT_MESSAGE_FACES) return nullptr;
    if (pitchAndFamily) *pitchAndFamily = kMessageFaces[face].pitchAndFamily;
    return kMessageFaces[face].name;
}

int32_t Font_GetSystemFontPoints(int32_t i, int32_t screenHeight)
{
    static const int32_t kSmall[3] = {9, 12, 15}, kLarge[3] = {11, 15, 18};
    if (i < 0 || i > 2) return 0;
    // The limit belongs to the small set: at height 600 font 0 has 9 points, at 720 it has 11.
    return screenHeight <= 600 ? kSmall[i] : kLarge[i];
}

int Font_LoadSystemFonts()
{
    void* dc = nullptr;
    int result = 0;
    // Stops at the first atlas that fails, and later slots then keep what they held. A GDI font
    // that fails does not stop the loop or change the result.
    for (int32_t i = 0; i < 3 && result == 0; ++i) {
        const int32_t source = g_CfgSystem.systemFontSource[i];
        if (source == -1) {
            // Fetched only when the first GDI font needs it, then shared by the rest and released
            // once after the loop.
            if (!dc && g_SystemOs.getWindowDC) dc = g_SystemOs.getWindowDC();
            MakeGdiFont(dc, 1 + i, FONT_FACE_GOTHIC, Font_GetSystemFontPoints(i, ScreenHeight()), 400,
                        FONT_PITCH_FIXED_MODERN);
        } else if (LoadAtlas(FONT_SLOT_SYSTEM_0 + i, source) != 0) {
            Debug_Printf("[error] font: system font - load.\n");
            result = 1;
        }
    }
    if (dc && g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
    return result;
}

int Font_LoadMessageFonts(int32_t face, int32_t size, int32_t weight, int32_t rubySize, int32_t rubyWeight)
{
    // Done before any check, so the GDI slots are also emptied when the face is refused or atlases
    // take over.
    for (int slot : {4, 5}) {
        delete g_Fonts[slot];
        g_Fonts[slot] = nullptr;
    }
    // The face index comes from a saved game: one below the table is refused.
    if (face < 0) {
        Debug_Printf("[error] font: message font - bad face (%d).\n", face);
        return 1;
    }
    if (face >= FONT_MESSAGE_FACES) {
        // Here the two sizes are entry numbers in font.dat and the weights are unused. The ruby
        // atlas is not tried when the message atlas fails.
        if (LoadAtlas(FONT_SLOT_MESSAGE, size) != 0 || LoadAtlas(FONT_SLOT_RUBY, rubySize) != 0) {
            Debug_Printf("[error] font: message font - load.\n");
            return 1;
        }
        return 0;
    }
    uint32_t pitch = 0;
    const char* name = Font_GetMessageFace(face, &pitch);
    void* dc = g_SystemOs.getWindowDC ? g_SystemOs.getWindowDC() : nullptr;
    MakeGdiFont(dc, 4, name, size, weight, pitch);
    MakeGdiFont(dc, 5, name, rubySize, rubyWeight, pitch);
    if (dc && g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
    return 0;
}
