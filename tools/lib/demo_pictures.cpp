#include "tools/lib/demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/image.h"

namespace {

uint32_t Argb(int a, int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(std::min(255, std::max(0, v))); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

DEMO_PICTURE Blank(int32_t w, int32_t h, bool alpha, uint32_t fill)
{
    DEMO_PICTURE p;
    p.width = w;
    p.height = h;
    p.alpha = alpha;
    p.pixels.assign(static_cast<size_t>(w) * h, fill);
    return p;
}

void Rect(DEMO_PICTURE& p, int x0, int y0, int x1, int y1, uint32_t v)
{
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] = v;
}

// A filled ellipse with a soft one-pixel edge in the alpha channel.
void Ellipse(DEMO_PICTURE& p, float cx, float cy, float rx, float ry, int r, int g, int b, int a)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float edge = (1.0f - d) * std::min(rx, ry);
            if (edge <= -1.0f) continue;
            const int alpha = edge >= 0.0f ? a : static_cast<int>(a * (1.0f + edge));
            uint32_t& px = p.pixels[static_cast<size_t>(y) * p.width + x];
            if (static_cast<int>(px >> 24) < alpha) px = Argb(alpha, r, g, b);
            else px = Argb(static_cast<int>(px >> 24), r, g, b);
        }
}

// A small system picture: a framed box in a colour of its own, some with a mark.
DEMO_PICTURE SystemPicture(int32_t i)
{
    int w = 48, h = 48;
    if (i == 1) {
        w = 800;
        h = 32;
    }  // help-bar frame
    else if (i == 3) {
        w = 200;
        h = 360;
    }  // system-menu panel
    else if (i >= 31 && i <= 44) {
        w = 64;
        h = 32;
    } else if (i == 45) {
        w = 400;
        h = 200;
    }  // dialog frame
    else if (i >= 46) {
        w = 120;
        h = 40;
    }  // dialog buttons
    const int r = 40 + (i * 53) % 200, g = 40 + (i * 97) % 200, b = 40 + (i * 31) % 200;
    if (i == 0) {
        // The loading icon: a ring.
        DEMO_PICTURE p = Blank(w, h, true, 0);
        Ellipse(p, 24, 24, 22, 22, 250, 250, 250, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = x + 0.5f - 24, dy = y + 0.5f - 24;
                if (dx * dx + dy * dy < 12 * 12) p.pixels[static_cast<size_t>(y) * w + x] = 0;
            }
        return p;
    }
    DEMO_PICTURE p = Blank(w, h, true, Argb(200, r, g, b));
    Rect(p, 0, 0, w, 2, Argb(255, 255, 255, 255));
    Rect(p, 0, h - 2, w, h, Argb(255, 255, 255, 255));
    Rect(p, 0, 0, 2, h, Argb(255, 255, 255, 255));
    Rect(p, w - 2, 0, w, h, Argb(255, 255, 255, 255));
    if (i >= 4 && i <= 29) {
        // Menu icons in three forms: normal, hovered (lighter), switched on (a dot).
        const int form = (i - 4) % 3;
        if (form == 1) Rect(p, 2, 2, w - 2, h - 2, Argb(230, r + 40, g + 40, b + 40));
        if (form == 2) Ellipse(p, w / 2.0f, h / 2.0f, 8, 8, 255, 255, 0, 255);
    }
    return p;
}

DEMO_PICTURE Background(int32_t w, int32_t h)
{
    DEMO_PICTURE p = Blank(w, h, false, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sky = y * 255 / std::max(1, h - 1);
            uint32_t v = Argb(255, 40 + sky / 3, 80 + sky / 4, 200 - sky / 2);
            if (y > h * 2 / 3) v = Argb(255, 60 + (x * 40 / std::max(1, w)), 120, 50);  // ground
            p.pixels[static_cast<size_t>(y) * w + x] = v;
        }
    // A sun and a row of houses.
    for (int k = 0; k < 6; ++k)
        Rect(p, w * k / 6 + 20, h * 2 / 3 - h / 8, w * k / 6 + w / 8, h * 2 / 3,
             Argb(255, 150 + k * 15, 90 + k * 10, 70));
    DEMO_PICTURE sun = Blank(w, h, true, 0);
    Ellipse(sun, w * 0.8f, h * 0.2f, h * 0.08f, h * 0.08f, 255, 230, 120, 255);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        if (sun.pixels[i] >> 24) p.pixels[i] = sun.pixels[i] | 0xFF000000u;
    return p;
}

DEMO_PICTURE Character(int which, int32_t screenH)
{
    const int h = screenH * 5 / 6, w = h * 3 / 5;
    DEMO_PICTURE p = Blank(w, h, true, 0);
    const int r = which ? 220 : 90, g = which ? 120 : 110, b = which ? 140 : 220;
    Ellipse(p, w / 2.0f, h * 0.68f, w * 0.42f, h * 0.32f, r, g, b, 255);                   // body
    Ellipse(p, w / 2.0f, h * 0.22f, w * 0.24f, h * 0.17f, 250, 220, 190, 255);             // face
    Ellipse(p, w / 2.0f, h * 0.12f, w * 0.27f, h * 0.10f, which ? 120 : 60, 60, 40, 255);  // hair
    Ellipse(p, w * 0.42f, h * 0.23f, w * 0.03f, h * 0.02f, 30, 30, 30, 255);
    Ellipse(p, w * 0.58f, h * 0.23f, w * 0.03f, h * 0.02f, 30, 30, 30, 255);
    return p;
}

DEMO_PICTURE WindowFrame(int32_t screenW, int32_t screenH)
{
    const int w = screenW - 40, h = screenH / 4;
    DEMO_PICTURE p = Blank(w, h, true, Argb(160, 10, 20, 60));
    Rect(p, 0, 0, w, 3, Argb(255, 220, 220, 255));
    Rect(p, 0, h - 3, w, h, Argb(255, 220, 220, 255));
    Rect(p, 0, 0, 3, h, Argb(255, 220, 220, 255));
    Rect(p, w - 3, 0, w, h, Argb(255, 220, 220, 255));
    // A name plate; the text is the game's own.
    Rect(p, 16, 12, 160, 36, Argb(230, 80, 90, 160));
    return p;
}

// An option-screen button: a framed box, lighter when lit or hovered, with a mark of its own.
DEMO_PICTURE OptionButton(int w, int h, int hue, bool lit, int mark)
{
    const int r = 40 + (hue * 53) % 150, g = 60 + (hue * 97) % 150, b = 90 + (hue * 31) % 150;
    const int up = lit ? 80 : 0;
    DEMO_PICTURE p = Blank(w, h, true, Argb(220, r + up, g + up, b + up));
    const uint32_t edge = lit ? Argb(255, 255, 240, 120) : Argb(255, 200, 200, 220);
    Rect(p, 0, 0, w, 2, edge);
    Rect(p, 0, h - 2, w, h, edge);
    Rect(p, 0, 0, 2, h, edge);
    Rect(p, w - 2, 0, w, h, edge);
    // The mark: a row of dots, one per unit, in the box's middle.
    for (int k = 0; k < mark; ++k) Rect(p, 10 + k * 10, h / 2 - 3, 16 + k * 10, h / 2 + 3, Argb(255, 250, 250, 250));
    return p;
}

// Picture k (0 to 45) of the option screen; the sizes are those of its buttons in the demo's
// configuration.
DEMO_PICTURE OptionPicture(int k, int32_t screenW, int32_t screenH)
{
    if (k == 0) {
        DEMO_PICTURE p = Blank(screenW, screenH, false, Argb(255, 24, 30, 48));
        // A band behind each row of settings.
        const int rows[] = {56, 106, 156, 216, 276, 336, 396, 446};
        for (int y : rows) Rect(p, 40, y, screenW - 40, y + 44, Argb(255, 36, 46, 72));
        return p;
    }
    if (k <= 4) return OptionButton(90, 36, 3, k % 2 == 0, k <= 2 ? 1 : 2);                    // previews
    if (k <= 6) return OptionButton(100, 36, 5, k == 6, 3);                                    // voice page
    if (k <= 8) return OptionButton(140, 36, 7, k == 8, 4);                                    // reset
    if (k <= 18) return OptionButton(90, 36, 9, (k - 9) % 2 == 1, 1 + (k - 9) / 2);            // speeds
    if (k <= 22) return OptionButton(90, 36, 11, (k - 19) % 2 == 1, 1 + (k - 19) / 2);         // skip
    if (k <= 26) return OptionButton(90, 36, 13, (k - 23) % 2 == 1, 1 + (k - 23) / 2);         // advance
    if (k <= 30) return OptionButton(80, 36, k <= 28 ? 15 : 16, k % 2 == 0, k <= 28 ? 0 : 1);  // switch
    if (k <= 36) return OptionButton(90, 36, 17, (k - 31) % 2 == 1, 1 + (k - 31) / 2);         // display
    if (k <= 40) return OptionButton(90, 36, 19, (k - 37) % 2 == 1, 1 + (k - 37) / 2);         // background
    if (k == 41) {
        DEMO_PICTURE p = Blank(300, 20, true, 0);
        Rect(p, 0, 8, 300, 12, Argb(255, 160, 170, 200));
        return p;
    }
    if (k <= 43) return OptionButton(24, 32, 21, k == 43, 0);  // knob
    return OptionButton(140, 36, 23, k == 45, 2);              // back
}

// A title button: a panel with a frame and k + 1 marks that tell the buttons apart; the hovered
// form is lighter with a gold frame. The corners are transparent.
DEMO_PICTURE TitleButton(int k, bool hovered)
{
    const int w = DEMO_TITLE_BUTTON_W, h = DEMO_TITLE_BUTTON_H;
    DEMO_PICTURE p = Blank(w, h, true, 0);
    const uint32_t frame = hovered ? Argb(255, 250, 210, 80) : Argb(255, 230, 230, 240);
    Rect(p, 4, 0, w - 4, h, frame);
    Rect(p, 0, 4, w, h - 4, frame);
    Rect(p, 3, 3, w - 3, h - 3, hovered ? Argb(230, 90, 110, 200) : Argb(180, 20, 30, 80));
    const int step = k < 7 ? 28 : 24;  // eight marks still fit inside the frame
    for (int m = 0; m <= k; ++m)
        Rect(p, 24 + m * step, h / 2 - 8, 40 + m * step, h / 2 + 8, hovered ? Argb(255, 255, 240, 160) : frame);
    Rect(p, std::max(150, 32 + (k + 1) * step), h / 2 - 3, w - 24, h / 2 + 3, frame);
    return p;
}

// A framed box: border colour on the outer two pixels, fill inside.
DEMO_PICTURE FramedBox(int32_t w, int32_t h, uint32_t border, uint32_t fill)
{
    DEMO_PICTURE p = Blank(w, h, true, border);
    Rect(p, 2, 2, w - 2, h - 2, fill);
    return p;
}

// The save and load screen's pictures, entries 83 to 110 (sizes match the demo's rows).
DEMO_PICTURE SaveScreenPicture(int32_t entry, int32_t screenW, int32_t screenH)
{
    switch (entry) {
    case 83:    // the save background: blue, with a band for the page buttons
    case 84: {  // the load background: green
        const bool load = entry == 84;
        DEMO_PICTURE p = Blank(screenW, screenH, false, load ? Argb(255, 20, 60, 40) : Argb(255, 20, 30, 70));
        Rect(p, 0, screenH - 56, screenW, screenH, load ? Argb(255, 30, 90, 60) : Argb(255, 30, 50, 110));
        return p;
    }
    case 85: return FramedBox(370, 96, Argb(255, 200, 200, 220), Argb(160, 10, 10, 30));
    case 86: return FramedBox(370, 96, Argb(255, 255, 230, 120), Argb(190, 40, 40, 70));
    case 87: return FramedBox(96, 72, Argb(255, 120, 140, 200), Argb(255, 60, 70, 110));
    case 88: return FramedBox(96, 72, Argb(255, 90, 90, 90), Argb(255, 40, 40, 40));
    case 109: return FramedBox(100, 36, Argb(255, 220, 220, 220), Argb(255, 90, 40, 40));
    case 110: return FramedBox(100, 36, Argb(255, 255, 230, 120), Argb(255, 160, 70, 70));
    default: {
        // Page button i (89 + 2i normal, 90 + 2i hovered): i + 1 marks in a box.
        const int32_t i = (entry - 89) / 2;
        const bool hover = (entry - 89) % 2 == 1;
        DEMO_PICTURE p = FramedBox(36, 28, hover ? Argb(255, 255, 230, 120) : Argb(255, 200, 200, 220),
                                   Argb(255, 40, 50, 90));
        for (int32_t k = 0; k <= i; k++) Rect(p, 4 + 3 * k, 10, 6 + 3 * k, 18, Argb(255, 240, 240, 240));
        return p;
    }
    }
}

// A button of the select screens: a framed bar, brighter when hovered.
DEMO_PICTURE Button(int w, int h, int r, int g, int b, bool hovered)
{
    const int lift = hovered ? 70 : 0;
    DEMO_PICTURE p = Blank(w, h, true, Argb(230, r + lift, g + lift, b + lift));
    const uint32_t edge = Argb(255, 240, 240, 250);
    Rect(p, 0, 0, w, 2, edge);
    Rect(p, 0, h - 2, w, h, edge);
    Rect(p, 0, 0, 2, h, edge);
    Rect(p, w - 2, 0, w, h, edge);
    return p;
}

// A screen-sized picture: a vertical gradient between two colours.
DEMO_PICTURE Gradient(int32_t w, int32_t h, int r0, int g0, int b0, int r1, int g1, int b1)
{
    DEMO_PICTURE p = Blank(w, h, false, 0);
    for (int y = 0; y < h; ++y) {
        const int t = h > 1 ? y * 255 / (h - 1) : 0;
        Rect(p, 0, y, w, y + 1,
             Argb(255, r0 + (r1 - r0) * t / 255, g0 + (g1 - g0) * t / 255, b0 + (b1 - b0) * t / 255));
    }
    return p;
}

DEMO_PICTURE NameEntryPicture(int32_t i, int32_t w, int32_t h)
{
    if (i == 0) return Gradient(w, h, 30, 30, 70, 70, 40, 90);
    if (i == 11) return Blank(24, 28, true, Argb(150, 255, 255, 160));  // the cursor
    const int k = (i - 1) / 2;                                          // 0 delete, 1 OK, 2 to 4 the page tabs
    static const int colour[5][3] = {{150, 40, 40}, {40, 120, 60}, {150, 90, 40}, {40, 90, 150}, {110, 60, 140}};
    return Button(120, 40, colour[k][0], colour[k][1], colour[k][2], (i - 1) % 2 == 1);
}

DEMO_PICTURE ChapterPicture(int32_t i, int32_t w, int32_t h)
{
    if (i == 0) return Gradient(w, h, 20, 50, 40, 10, 20, 30);
    if (i >= 33) return Button(200, 50, 90, 90, 90, i == 34);  // back
    const int c = (i - 1) / 2;
    return Button(200, 50, 40 + c * 40, 70, 160 - c * 30, (i - 1) % 2 == 1);
}

DEMO_PICTURE MapPicture(int32_t entry, int32_t w, int32_t h)
{
    switch (entry) {
    case DEMO_FID_MAP_TITLE: return Button(200, 50, 120, 100, 40, false);
    case DEMO_FID_MAP: {
        DEMO_PICTURE p = Gradient(w, h, 120, 170, 90, 200, 190, 120);
        Ellipse(p, w * 0.75f, h * 0.5f, w * 0.2f, h * 0.3f, 60, 110, 200, 255);  // a lake
        return p;
    }
    case DEMO_FID_MAP_ICON:
    case DEMO_FID_MAP_ICON + 1: {
        DEMO_PICTURE p = Blank(96, 96, true, 0);
        const bool hovered = entry != DEMO_FID_MAP_ICON;
        Ellipse(p, 48, 48, 44, 44, hovered ? 255 : 200, hovered ? 220 : 60, 60, 255);
        return p;
    }
    case DEMO_FID_MAP_LABELS: {
        // Four cells of a marker that grows.
        DEMO_PICTURE p = Blank(32, 128, true, 0);
        for (int c = 0; c < 4; ++c)
            Rect(p, 14 - 3 * c, 32 * c + 14 - 3 * c, 18 + 3 * c, 32 * c + 18 + 3 * c, Argb(255, 255, 255, 255));
        return p;
    }
    case DEMO_FID_MAP_LABELS + 1: return Button(160, 36, 60, 60, 120, false);
    case DEMO_FID_MAP_LABELS + 2: return Button(160, 36, 120, 60, 60, false);
    case DEMO_FID_MAP_SCENE: return Gradient(w, h, 40, 170, 60, 20, 90, 30);  // forest
    default: return Gradient(w, h, 30, 90, 220, 10, 40, 120);                 // sea
    }
}

// The digits 0 to 9 stacked in cells of 24 x 32, drawn as seven segments.
DEMO_PICTURE Digits()
{
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    DEMO_PICTURE p = Blank(24, 320, true, 0);
    const uint32_t on = Argb(255, 250, 250, 250);
    for (int d = 0; d < 10; ++d) {
        const int y = d * 32, s = kSegments[d];
        if (s & 0x01) Rect(p, 5, y + 3, 19, y + 6, on);     // top
        if (s & 0x02) Rect(p, 16, y + 3, 19, y + 16, on);   // upper right
        if (s & 0x04) Rect(p, 16, y + 16, 19, y + 29, on);  // lower right
        if (s & 0x08) Rect(p, 5, y + 26, 19, y + 29, on);   // bottom
        if (s & 0x10) Rect(p, 5, y + 16, 8, y + 29, on);    // lower left
        if (s & 0x20) Rect(p, 5, y + 3, 8, y + 16, on);     // upper left
        if (s & 0x40) Rect(p, 5, y + 15, 19, y + 18, on);   // middle
    }
    return p;
}

DEMO_PICTURE Percent()
{
    DEMO_PICTURE p = Blank(24, 32, true, 0);
    Ellipse(p, 6, 8, 4, 4, 250, 250, 250, 255);
    Ellipse(p, 18, 24, 4, 4, 250, 250, 250, 255);
    for (int y = 4; y < 28; ++y)
        Rect(p, 20 - (y - 4) * 16 / 24, y, 23 - (y - 4) * 16 / 24, y + 1, Argb(255, 250, 250, 250));
    return p;
}

// The shared part of the album, replay and theatre pictures: k counts from the screen's first
// entry (0 background, 1 locked thumbnail, 2 digits, 3 percent sign, 4 + 2i the character
// buttons, 36 + 2p the page buttons, 52 the name plate, 53 to 56 the arrows, 57 to 60 the back
// buttons); r, g, b the screen's own colour.
DEMO_PICTURE PagedScreenPicture(int32_t k, int32_t w, int32_t h, int r, int g, int b)
{
    if (k == 0) return Gradient(w, h, r / 2, g / 2, b / 2, r / 5, g / 5, b / 5);
    if (k == 1) {
        DEMO_PICTURE p = FramedBox(160, 120, Argb(255, 150, 150, 150), Argb(255, 50, 50, 50));
        Rect(p, 68, 50, 92, 80, Argb(255, 120, 120, 120));  // a padlock
        return p;
    }
    if (k == 2) return Digits();
    if (k == 3) return Percent();
    const bool hovered = k % 2 == 1;
    if (k < 36) return Button(120, 36, r, g, b, hovered);
    if (k < 52) return Button(36, 28, r / 2, g / 2, b, hovered);
    if (k == 52) return Button(200, 40, r, g, b, false);
    if (k < 57) return Button(48, 48, r / 2, g, b / 2, k % 2 == 0);
    return Button(140, 40, 90, 90, 90, k % 2 == 0);
}

// A music-room picture, k from 218: background, stop, play, pause, previous, next (normal and
// hovered), the slider frame, the knob (normal and dragged), the locked track and back.
DEMO_PICTURE MusicPicture(int32_t k, int32_t w, int32_t h)
{
    if (k == 0) return Gradient(w, h, 50, 20, 60, 15, 10, 25);
    if (k <= 10) return Button(64, 48, 120, 60, 140, k % 2 == 0);
    if (k == 11) return FramedBox(300, 20, Argb(255, 200, 200, 220), Argb(255, 40, 30, 60));
    if (k <= 13) return Button(24, 32, 200, 170, 60, k == 13);
    if (k == 14) return Button(240, 40, 60, 60, 60, false);
    return Button(140, 40, 90, 90, 90, k == 16);
}

// A picture of a gallery screen (entries 157 to 384).
DEMO_PICTURE GalleryPicture(int32_t entry, int32_t w, int32_t h)
{
    if (entry < DEMO_FID_MUSIC) return PagedScreenPicture(entry - DEMO_FID_ALBUM, w, h, 200, 120, 60);
    if (entry < DEMO_FID_REPLAY) return MusicPicture(entry - DEMO_FID_MUSIC, w, h);
    if (entry < DEMO_FID_THEATRE) return PagedScreenPicture(entry - DEMO_FID_REPLAY, w, h, 60, 140, 200);
    if (entry < DEMO_FID_HOME) {
        // The theatre has no name plate or arrows: its back button follows the page buttons.
        const int32_t k = entry - DEMO_FID_THEATRE;
        return k < 52 ? PagedScreenPicture(k, w, h, 140, 200, 80) : Button(140, 40, 90, 90, 90, k == 53);
    }
    const int32_t k = entry - DEMO_FID_HOME;
    if (k == 0) return Gradient(w, h, 70, 60, 30, 20, 15, 10);
    if (k <= 32) return Button(240, 48, 40 + ((k - 1) / 2) * 30, 110, 120, k % 2 == 0);
    return Button(140, 40, 90, 90, 90, k == 34);
}

// A thumbnail: the picture it stands for, reduced to 160 x 120.
DEMO_PICTURE Thumbnail(const DEMO_PICTURE& full)
{
    DEMO_PICTURE p = Blank(160, 120, false, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] =
                full.pixels[static_cast<size_t>(y * full.height / p.height) * full.width + x * full.width / p.width] |
                0xFF000000u;
    return p;
}

}  // namespace

DEMO_PICTURE DemoPic_Make(int32_t entry, int32_t screenW, int32_t screenH)
{
    if (entry >= 0 && entry < DEMO_SYSTEM_PICTURES) return SystemPicture(entry);
    switch (entry) {
    case DEMO_FID_BACKGROUND: return Background(screenW, screenH);
    case DEMO_FID_CHARACTER_A: return Character(0, screenH);
    case DEMO_FID_CHARACTER_B: return Character(1, screenH);
    case DEMO_FID_WINDOW: return WindowFrame(screenW, screenH);
    case DEMO_FID_TITLE_PLACEHOLDER: return Blank(1, 1, true, 0);
    default: break;
    }
    if (entry >= DEMO_FID_TITLE_BUTTONS && entry < DEMO_FID_TITLE_BUTTONS + 2 * DEMO_TITLE_BUTTON_COUNT) {
        const int32_t k = entry - DEMO_FID_TITLE_BUTTONS;
        return TitleButton(k / 2, (k % 2) != 0);
    }
    if (entry >= DEMO_SAVE_FIRST && entry < DEMO_SAVE_END) return SaveScreenPicture(entry, screenW, screenH);
    if (entry >= DEMO_FID_OPTION && entry < DEMO_FID_OPTION + DEMO_OPTION_PICTURES)
        return OptionPicture(entry - DEMO_FID_OPTION, screenW, screenH);
    if (entry >= DEMO_FID_NAMEENTRY && entry < DEMO_FID_CHAPTER)
        return NameEntryPicture(entry - DEMO_FID_NAMEENTRY, screenW, screenH);
    if (entry >= DEMO_FID_CHAPTER && entry < DEMO_FID_MAP_TITLE)
        return ChapterPicture(entry - DEMO_FID_CHAPTER, screenW, screenH);
    if (entry >= DEMO_FID_ALBUM && entry < DEMO_GALLERY_END) return GalleryPicture(entry, screenW, screenH);
    if (entry >= DEMO_FID_MAP_TITLE && entry < DEMO_FID_ALBUM_THUMBS) return MapPicture(entry, screenW, screenH);
    if (entry >= DEMO_FID_ALBUM_THUMBS && entry < DEMO_FID_REPLAY_THUMB) {
        static const int32_t kShown[DEMO_ALBUM_ROWS] = {DEMO_FID_BACKGROUND, DEMO_FID_MAP_SCENE,
                                                        DEMO_FID_MAP_SCENE + 1};
        return Thumbnail(DemoPic_Make(kShown[entry - DEMO_FID_ALBUM_THUMBS], screenW, screenH));
    }
    if (entry == DEMO_FID_REPLAY_THUMB) return Thumbnail(MapPicture(DEMO_FID_MAP_SCENE, screenW, screenH));
    if (entry >= DEMO_FID_TRACK_BUTTONS && entry < DEMO_GRAPHIC_COUNT) {
        const int32_t k = entry - DEMO_FID_TRACK_BUTTONS;
        return Button(240, 40, 60 + 60 * (k / 2), 90, 160, k % 2 == 1);
    }
    // The entries that no screen uses: one transparent pixel, so the archive's numbers hold.
    if (entry > DEMO_FID_WINDOW && entry < DEMO_GRAPHIC_COUNT) return Blank(1, 1, true, 0);
    return DEMO_PICTURE();
}

std::vector<uint8_t> DemoPic_Bmp(const DEMO_PICTURE& p)
{
    const uint32_t format = p.alpha ? IMAGE_FMT_ARGB8888 : IMAGE_FMT_RGB888;
    std::vector<uint8_t> out(CBMP_CODEC::GetWriteSize(p.width, p.height, format));
    IMAGE_SAVE_PARAM req;
    std::memset(&req, 0, sizeof(req));
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = format;
    req.toMemory = 1;
    req.memory = out.data();
    req.memorySize = static_cast<uint32_t>(out.size());
    CIMAGE image;
    if (out.empty() || image.Save(p.pixels.data(), p.width, p.height, &req) != 0) return {};
    out.resize(req.written);
    return out;
}

bool DemoPic_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
