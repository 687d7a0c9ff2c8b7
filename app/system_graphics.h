// The graphics front's place in the start-up, the frame tick and the shutdown.
#pragma once

// G2D_Create on the main window at the logical screen size and 32 bits, with the four particle
// sets of the game data. 0 done; 1 with the failure text in g_Env.message.
int System_InitGraphics();
// The fixed surfaces: 1 to 4 and 8 of the screen size (8 opaque black), the thumbnail 5 of
// 160 x 90 (opaque black), and the 32 message lines 100 + k and their ruby lines 200 + k.
int System_InitFixedSurfaces();
// G2D_Destroy; safe to run twice.
int System_ReleaseGraphics();
// Surface 0 into the back buffer, and the window invalidated (once per frame).
void System_PresentFrame();
// The save thumbnail: surface 0 scaled (bilinear) to 160 x 90, or 96 x 72 when the logical
// screen is at most 600 rows high, through a short-lived renderer, into surface 5. On any
// failure surface 5 keeps its old picture. 0 made; 1 failed.
int System_CaptureThumbnail();
