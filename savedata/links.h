// What the save data reaches in other subsystems that hold working state of their own: the
// message engine, the script machine, the text overlay, the backlog, the option settings and the game mode's
// play-time clock. The start-up's wiring (app/system_links.cpp) fills every entry; an entry
// left null is skipped (the clock entries fall back to the OS clock and a start time kept here).
#pragma once
#include <cstdint>

struct SCRIPT_SAVE_BLOCK;

// Local calendar time for the save captions.
struct SAVE_LOCAL_TIME {
    int32_t year, month, day, hour, minute;
};

struct SAVEDATA_LINKS {
    // Message engine: its save block at 0x51c0 of the game data.
    void (*msgSaveState)(void* block);
    void (*msgLoadState)(const void* block);
    void (*msgClearText)();
    // Message fonts made again from the loaded state, and the message lines redrawn.
    void (*loadMessageFonts)();
    void (*renderMessageLines)();
    // Script machine: its save block at 0x134 of the game data, and its tasks freed.
    void (*scriptSaveState)(SCRIPT_SAVE_BLOCK* block);
    void (*scriptRestoreState)(const SCRIPT_SAVE_BLOCK* block);
    void (*scriptFreeTasks)();
    // Text overlay and auto-free layers.
    void (*textOverlayRender)();
    void (*textOverlayReset)();
    void (*autoFreeLayersReset)();
    // Backlog recording on (1) or off (0).
    void (*backlogSetEnabled)(int on);
    // Hands the settings of the system data to the message engine and the sound channels.
    void (*optionApplySettings)();
    // The game mode's play-time start (timeGetTime when the play time was last counted).
    uint32_t (*getGameStartTime)();
    void (*setGameStartTime)(uint32_t ms);
    // The game's voice channel (0 to 15 of the script's channels), -1 none; the script's
    // commands take it from here too.
    int32_t (*voiceChannel)();
    // Clocks; null uses the OS (timeGetTime and the local time).
    uint32_t (*milliseconds)();
    void (*localTime)(SAVE_LOCAL_TIME* out);
};

extern SAVEDATA_LINKS g_SaveLinks;

// The OS clocks behind the save data (savedata/win, savedata/native).
uint32_t SaveOs_Milliseconds();
void SaveOs_LocalTime(SAVE_LOCAL_TIME* out);

// The clocks as the save data uses them: the linked ones when set, else the OS's.
uint32_t Save_Milliseconds();
void Save_LocalTime(SAVE_LOCAL_TIME* out);
// The game's voice channel as linked: 0 to 15 of the script's channels, or -1 when the game has
// none, the value is outside them or the link is not set.
int32_t Save_VoiceChannel();
// The play-time start: the game mode's when linked, else the one kept here.
uint32_t Save_GetGameStartTime();
void Save_SetGameStartTime(uint32_t ms);
