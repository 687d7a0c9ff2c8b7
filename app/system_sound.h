// The sound manager's place in the start-up, the frame tick, the activation and the shutdown.
#pragma once

// Makes g_Sound over the configured device and binds the 26 channels to their records in the
// game data. When the device cannot be made the player is asked whether to go on without
// sound; 0 to go on, 1 with the failure text in g_Env.message.
int System_InitSound();
// Shuts the manager down and deletes it.
int System_ReleaseSound();
// Advances the fades of the 26 channels by the frame's time step and releases the channels
// set to free themselves once their sound has ended.
void System_UpdateSound(float timeStep);
// Losing the activation suspends the playing channels; regaining it resumes those that the
// current mode allows (a channel that the script or a screen paused stays paused).
void System_ActivateSound(int active);
