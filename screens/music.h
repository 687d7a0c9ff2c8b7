// The music room (MODE_MUSIC): the unlocked music tracks, either in a player with previous,
// stop, play/pause and next, a volume slider, track art and title, where a finished track
// leads to the next; or in a plain list where a track toggles between playing and stopped.
// The music group is forced on while the screen runs and restored when it ends.
#pragma once
#include <cstdint>

class CMODE_MANAGER;

// Configuration parser of block 6: copies the block and bounds its counts (see music.cpp).
int Music_LoadConfig(const uint8_t* entry, uint32_t entrySize);

int Music_Init(CMODE_MANAGER* manager, int32_t id);
int Music_Main(CMODE_MANAGER* manager, int32_t id);
int Music_Uninit(CMODE_MANAGER* manager, int32_t id);
uint32_t Music_LoadJob(void* arg);
void Music_OnInput(int32_t hovered);
void Music_OnListInput(int32_t hovered);

// Channel 0 as the player uses it. Entries start at the real channel functions; tests replace
// single entries and put the defaults back with Music_ResetServices.
struct MUSIC_SERVICES {
    void (*load)(int32_t entry);  // streamed, volume 100, music group
    void (*play)(int32_t loop);
    void (*stop)();
    void (*pause)();
    void (*resume)();
    int32_t (*state)();          // SOUND_STATE
    int32_t (*bufferPlaying)();  // the device still plays the sound
    float (*durationMs)();
    void (*applyVolumes)();
    int (*leftHeld)();  // the left mouse button is held
};
extern MUSIC_SERVICES g_MusicServices;
void Music_ResetServices();

struct MUSIC_SCREEN {
    int32_t backMode;
    uint32_t savedSwitch, savedVolume;  // the settings' music switch and volume at init
    int32_t current;                    // current track, -1 none
    uint32_t lengthMs;
    int32_t art;  // current art picture
};
extern MUSIC_SCREEN g_Music;
