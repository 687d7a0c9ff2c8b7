// The user settings of the system data handed to the engine that uses them.
#pragma once

// The message speed and skip mode to the message engine, then the stored music, effect and
// voice volumes to the sound manager. Called after a game or the system data is loaded, by the
// system unload and by the script's speed command.
void Option_ApplySettings();
