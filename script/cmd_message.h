// Engine commands for message text and its settings, the backlog switches, the string and
// integer message variables, the text overlay, the script buttons' state and rectangle, the
// auto-free layers and the choice time limit; and the overlay and auto-free functions that the
// game data and the game mode call.
//
// Every number a script passes (button, variable, table and layer indices, colour slots,
// string offsets) is checked before use; one outside its range stops the run with a trace line.
// Texts are copied into their fixed arrays bounded and terminated; one that does not fit stops
// the run rather than being cut.
#pragma once
#include <cstdint>

class CSCRIPT;
struct TEXT_OVERLAY;

// What the message command reaches in the game mode (filled by the start-up's wiring); each
// entry left null is skipped.
struct CMD_MESSAGE_LINKS {
    // Lays out the choice rows and the script buttons of the message just parsed.
    void (*layoutChoices)();
    // Hands the click-wait icon to the game's message window once the engine is made.
    void (*handWaitIcon)();
};
extern CMD_MESSAGE_LINKS g_CmdMessageLinks;

// Enters the commands of this module into the machine's handler table.
void Cmd_RegisterMessageCommands(CSCRIPT* script);

// Target layer -1, inactive, offset 0.
void TextOverlay_Reset();
// Draws an active record's text into a new surface 299 of its size. 0 done or inactive; 1 when
// the surface cannot be made.
int TextOverlay_Render(const TEXT_OVERLAY* record);
// After a game load: redraws the saved record of the game data, only when its size is that of
// its target layer's picture.
void TextOverlay_RenderSaved();
// Detaches an active overlay from its layer, marks it inactive and releases surface 299.
void TextOverlay_Remove();

void AutoFreeLayers_Reset();
// Releases each named layer; the entries keep their values.
void AutoFreeLayers_Release();
