/*
 * Manages the life of the single player in g_Movie; pausing, resuming and stopping first ask
 * System_MovieActive and do nothing without an active movie.
 */
#include "app/system_movie.h"

#include "core/frametimer.h"
#include "app/system.h"
#include "graphics/front.h"
#include "platform/movie.h"

int System_InitMovie()
{
    if (!g_Movie) g_Movie = new CMOVIE(MOVIE_KIND_DSHOW);
    return 0;
}

int System_ReleaseMovie()
{
    // The player's destructor closes an open movie.
    delete g_Movie;
    g_Movie = nullptr;
    return 0;
}

int System_MovieActive() { return g_Movie && g_Movie->IsActive() ? 1 : 0; }

void System_ActivateMovie(int active)
{
    if (!System_MovieActive()) return;
    // The call is the same in both directions; active only decides the repaint.
    g_Movie->TogglePlay(0);
    if (active) G2D_InvalidateWindow(g_hWnd);
}

void System_StopMovie()
{
    if (!System_MovieActive()) return;
    g_Movie->Close();
    G2D_ResizeDisplay(0, 0, 0, 0, 0);
    if (g_FrameTimer) g_FrameTimer->Reset();
}
