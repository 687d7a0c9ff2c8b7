// The movie player's place in the start-up, the frame tick, the window procedure, the
// activation and the shutdown.
#pragma once

// Makes g_Movie with the DirectShow player.
int System_InitMovie();
// Closes and deletes g_Movie; safe to run twice.
int System_ReleaseMovie();
// 1 while a movie is open and playing or paused: the frame ends before presenting and the
// movie's window paints.
int System_MovieActive();
// Losing the activation pauses an open movie, regaining it resumes it and repaints the window.
void System_ActivateMovie(int active);
// Closes an open movie, rebuilds the presenter's memory bitmap and restarts the frame timer,
// so the first frame after the movie does not count its duration.
void System_StopMovie();
