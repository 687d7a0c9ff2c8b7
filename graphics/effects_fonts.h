// The system fonts and the message fonts: GDI fonts in g_Fonts, or font-atlas slots of the text
// renderer loaded from "font.dat". Pure code: the device context comes through g_SystemOs.
#pragma once
#include <cstdint>

enum : int32_t {
    FONT_MESSAGE_FACES = 5,  // face indices 0 to 4 are GDI faces; 5 and up take atlases
};

// The GDI face name and pitch-and-family value of a message face index (0 to 4); null when
// the index is outside the table.
const char* Font_GetMessageFace(int32_t face, uint32_t* pitchAndFamily);
// Point size of system font i (0 to 2) for a logical screen of the given height.
int32_t Font_GetSystemFontPoints(int32_t i, int32_t screenHeight);

// The three system fonts by the system configuration's font sources (boot job). 0 ok, 1 an
// atlas did not load.
int Font_LoadSystemFonts();
// The message text and ruby fonts (game load): with a face index below 5 GDI fonts of that face
// at size / weight and rubySize / rubyWeight in g_Fonts slots 4 and 5; otherwise size and
// rubySize are font.dat entries loaded into the message and ruby atlas slots. 0 ok, 1 failure.
int Font_LoadMessageFonts(int32_t face, int32_t size, int32_t weight, int32_t rubySize, int32_t rubyWeight);
