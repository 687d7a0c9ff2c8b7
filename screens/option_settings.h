// The player's settings as the option screen keeps them: the copy taken when the screen has
// loaded, the save on leaving when something differs from it, and the hand-over of the settings
// to the message engine and the sound channels that the start-up, the save data and the
// script's speed command use too.
#pragma once
#include <cstdint>

struct ENV_SETTINGS;

// The settings as they were when the option screen finished loading.
extern ENV_SETTINGS g_OptionBackup;

// Configuration parser of block 4: copies the block; 0.
int Option_LoadConfig(const uint8_t* entry, uint32_t entrySize);
// g_OptionBackup := the live settings (the loading job is its only caller).
void Option_CopySettings(int32_t toBackup);
// The live message speed and skip mode into the message engine, then the music, effect and
// voice volumes into the sound manager.
void Option_ApplySettings();
// When a setting differs from g_OptionBackup: rewrites the settings in "system.sav" and applies
// them. Returns 1 when it wrote, 0 when nothing had changed (or the write failed).
int Option_SaveIfChanged();

// What the game mode reads of the block.
int Option_IsEnabled();    // the system menu offers the option screen
int Option_KeepsSounds();  // the script's sounds play on while the option screen is open
