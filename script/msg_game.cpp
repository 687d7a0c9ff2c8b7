// The game's message engine: its save block, text and fonts as the save data reaches them, and
// the drawing of its lines.
#include <algorithm>
#include <new>

#include "core/system.h"
#include "core/system_os.h"
#include "graphics/effects_fonts.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/font.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "script/msg.h"
#include "screens/game.h"

static_assert(sizeof(g_GameData.messageBlock) == sizeof(MSG_SAVE_BLOCK), "the game data holds one save block");
static_assert(offsetof(GAME_DATA, intVars) == offsetof(GAME_DATA, stringVars) + sizeof(MSG_VARIABLES::strings),
              "the integer variables follow the string variables");

void Msg_SaveGameBlock(void* block)
{
    if (g_Msg) g_Msg->SaveState(block);
}

void Msg_LoadGameBlock(const void* block)
{
    if (g_Msg) g_Msg->LoadState(block);
}

void Msg_ClearGameText()
{
    if (g_Msg) g_Msg->ClearText();
}

int Msg_LoadGameFonts()
{
    if (!g_Msg) return 1;
    int32_t face = 0, size = 0, weight = 0, rubySize = 0, rubyWeight = 0;
    g_Msg->GetFontParams(&face, &size, &weight, &rubySize, &rubyWeight);
    return Font_LoadMessageFonts(face, size, weight, rubySize, rubyWeight);
}

namespace {

enum : int32_t { MSG_GDI_FONT = 4, RUBY_GDI_FONT = 5 };

// One strip from empty at (0, 0): with a GDI face the font of gdiSlot selected into dc around
// the draw, otherwise the atlas of atlasSlot.
void DrawStrip(void* dc, int32_t gdiSlot, int32_t atlasSlot, uint32_t surface, const char* text, uint32_t flags,
               int32_t textColour, int32_t shadowColour, int32_t spacing)
{
    int32_t r = 0, g = 0, b = 0, r2 = 0, g2 = 0, b2 = 0;
    g_Msg->GetColour(textColour, &r, &g, &b);
    g_Msg->GetColour(shadowColour, &r2, &g2, &b2);
    CFONT* font = dc ? g_Fonts[gdiSlot] : nullptr;
    if (font) font->Select(dc);
    G2D_DrawText(0, surface, 0, 0, 0, dc, text, flags, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                 static_cast<uint8_t>(b), static_cast<uint8_t>(r2), static_cast<uint8_t>(g2), static_cast<uint8_t>(b2),
                 dc ? FONT_SLOT_GDI : atlasSlot, spacing, 0);
    if (font) font->Deselect(dc);
}

}  // namespace

void Msg_RenderGameLines()
{
    if (!g_Msg) return;
    const bool gdi = g_Msg->GetFontKind() < FONT_MESSAGE_FACES;
    void* dc = gdi && g_SystemOs.getWindowDC ? g_SystemOs.getWindowDC() : nullptr;
    if (gdi && !dc) return;   // no device context: nothing can be drawn with a GDI face
    const uint32_t flags =
        g_Msg->GetTextStyle() & (G2D_TEXT_SHADOW | G2D_TEXT_BORDER | G2D_TEXT_OUTLINE | G2D_TEXT_GRADIENT);
    const int32_t count = std::min<int32_t>(g_Msg->GetSegmentCount(), SURF_MSG_LINE_COUNT);
    for (int32_t i = 0; i < count; ++i) {
        char text[MSG_SEGMENT_TEXT_BYTES];
        int32_t length = 0;
        g_Msg->GetSegmentText(i, text, &length);
        if (length <= 0) continue;
        const int32_t textColour = g_Msg->GetSegmentColour(i, 0), shadowColour = g_Msg->GetSegmentColour(i, 1);
        DrawStrip(dc, MSG_GDI_FONT, FONT_SLOT_MESSAGE, SURF_MSG_LINE + static_cast<uint32_t>(i), text, flags,
                  textColour, shadowColour, g_Msg->GetCharSpacing());
        if (g_Msg->TestSegmentFlags(i, SEG_RUBY))
            DrawStrip(dc, RUBY_GDI_FONT, FONT_SLOT_RUBY, SURF_RUBY_LINE + static_cast<uint32_t>(i),
                      g_Msg->GetRubyText(i), flags, textColour, shadowColour, g_Msg->GetRubySpacing());
    }
    if (dc && g_SystemOs.releaseWindowDC) g_SystemOs.releaseWindowDC(dc);
}

const MSG_VARIABLES* Msg_GameVariables()
{
    return reinterpret_cast<const MSG_VARIABLES*>(&g_GameData.stringVars);
}

void Msg_ApplySpeed()
{
    const ENV_SETTINGS& settings = g_SystemData.settings;
    if (g_Msg) g_Msg->SetSpeed(static_cast<int32_t>(settings.messageSpeed), settings.skipMode == 1 ? 1 : 0);
}

int Msg_InitStep()
{
    if (!g_Msg) g_Msg = new (std::nothrow) CMSG();
    if (!g_Msg) return 1;
    Game_HandWaitIcon();
    return 0;
}

int Msg_ReleaseStep()
{
    delete g_Msg;
    g_Msg = nullptr;
    return 0;
}
