/*
 * Slides one strip of help text in and out over the current screen. HelpBar_Create comes first,
 * since Show, Hide, Update and Draw do nothing until the slide is bound. Show renders the text
 * once and starts the slide in, Hide starts it out, and Update and Draw carry it on frame by frame
 * until the slide out ends and the bar is hidden. The id shown, the direction and the visible flag
 * are the state they share.
 */
#include "screens/helpbar.h"

#include <cstring>

#include "screens/config_data.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "screens/skeleton.h"

HELPBAR_STATE g_HelpBar = {{}, CSTEP(), -1, 0, 0, 0, 0};

namespace {

enum : uint32_t { SURF_HELP_FRAME = SURF_SYSTEM_IMAGE + 1 };

bool Enabled() { return (g_CfgSystem.flags & CFG_HELPBAR) != 0; }

}  // namespace

HELPBAR_CONFIG HelpBar_GetConfig()
{
    HELPBAR_CONFIG c;
    static_assert(sizeof c == sizeof g_HelpBarConfig, "help-bar record size");
    std::memcpy(&c, g_HelpBarConfig, sizeof c);
    if (c.x > CONFIG_SCREEN_MAX) c.x = CONFIG_SCREEN_MAX;
    if (c.y > CONFIG_SCREEN_MAX) c.y = CONFIG_SCREEN_MAX;
    if (c.w > CONFIG_SCREEN_MAX || c.h > CONFIG_SCREEN_MAX) c.w = c.h = 0;
    // With the insets held to the size, the unsigned w - textX cannot wrap: w 400 and textX 500
    // give 400 and a text width of 0.
    if (c.textX > c.w) c.textX = c.w;
    if (c.textY > c.h) c.textY = c.h;
    return c;
}

void HelpBar_Create()
{
    g_HelpBar.slide.Attach(&g_HelpBar.slideData);
    g_HelpBar.shownId = -1;
    g_HelpBar.direction = 0;
    g_HelpBar.visible = 0;
    if (!Enabled()) return;
    const HELPBAR_CONFIG c = HelpBar_GetConfig();
    const int32_t tw = static_cast<int32_t>(c.w - c.textX), th = static_cast<int32_t>(c.h - c.textY);
    if (tw > 0 && th > 0) g_ScreenServices.createSurface(SURF_HELP_TEXT, tw, th);
}

void HelpBar_SetPos(int32_t x, int32_t y)
{
    g_HelpBar.offsetX = x;
    g_HelpBar.offsetY = y;
    g_HelpBar.visible = 0;
    // Forgetting the id lets the next Show slide in even with the same text.
    g_HelpBar.shownId = -1;
}

void HelpBar_Show(int32_t id, const char* text)
{
    // The same id is ignored, so a call in every frame does not restart the slide.
    if (!Enabled() || id == g_HelpBar.shownId || !g_HelpBar.slide.GetRecord()) return;
    const HELPBAR_CONFIG c = HelpBar_GetConfig();
    g_HelpBar.shownId = id;
    g_HelpBar.visible = 1;
    g_HelpBar.direction = 1;
    g_HelpBar.slide.Set(-static_cast<int32_t>(c.w), 0, HELPBAR_SLIDE_FRAMES, STEP_SINE_OUT, 0);
    g_ScreenServices.drawText(SURF_HELP_TEXT, 0, 0, 0, text ? text : "", c.red, c.green, c.blue, c.red, c.green,
                              c.blue);
}

void HelpBar_Hide()
{
    if (!g_HelpBar.visible || g_HelpBar.shownId == -1 || !g_HelpBar.slide.GetRecord()) return;
    const HELPBAR_CONFIG c = HelpBar_GetConfig();
    // Cleared at once, so the same text can be shown again before the slide out ends, and a second
    // Hide does not restart it.
    g_HelpBar.shownId = -1;
    g_HelpBar.direction = -1;
    g_HelpBar.slide.Set(0, -static_cast<int32_t>(c.w), HELPBAR_SLIDE_FRAMES, STEP_LINEAR, 0);
}

void HelpBar_Update(float frames)
{
    if (!g_HelpBar.visible || g_HelpBar.direction == 0 || !g_HelpBar.slide.GetRecord()) return;
    g_HelpBar.slide.FrameMove(frames, 0);
    if (!(g_HelpBar.slideData.flags & STEP_FINISHED)) return;
    if (g_HelpBar.direction < 0) {
        g_HelpBar.visible = 0;
        g_HelpBar.shownId = -1;
    }
    g_HelpBar.direction = 0;
}

void HelpBar_Draw()
{
    if (!g_HelpBar.visible || !g_HelpBar.slide.GetRecord()) return;
    const HELPBAR_CONFIG c = HelpBar_GetConfig();
    const int32_t s = g_HelpBar.slide.GetDataI();
    const int32_t x = static_cast<int32_t>(c.x) + g_HelpBar.offsetX + s;
    const int32_t y = static_cast<int32_t>(c.y) + g_HelpBar.offsetY;
    const int32_t w = static_cast<int32_t>(c.w), h = static_cast<int32_t>(c.h);
    const int32_t tx = static_cast<int32_t>(c.textX), ty = static_cast<int32_t>(c.textY);
    int32_t sw = 0, sh = 0;
    g_ScreenServices.screenSize(&sw, &sh);
    // While sliding, x can be negative: with c.x 0, no offset and w 300 it starts at -300, so both
    // blits are clipped to the screen.
    G2D_SetClipRect(0, 0, sw, sh);
    g_ScreenServices.blit(SURF_BACKBUFFER, SURF_HELP_FRAME, x, y, 0, 0, w, h, G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
    g_ScreenServices.blit(SURF_BACKBUFFER, SURF_HELP_TEXT, x + tx, y + ty, 0, 0, w - tx, h - ty,
                          G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
}
