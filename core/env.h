// The run-time environment record: paths, the start-up failure text and the application's
// run-time flags. One instance, g_Env, zeroed by the entry function before anything else and
// given its defaults by the boot.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    ENV_PATH_BYTES = 260,
    ENV_MESSAGE_BYTES = 1024,
};

// Lets the system choose the window position (CW_USEDEFAULT).
static const int32_t ENV_WINDOW_POS_DEFAULT = INT32_MIN;

struct ENV_INFO {
    char execPath[ENV_PATH_BYTES];     // folder of the running program, ends in a backslash
    char rootPath[ENV_PATH_BYTES];     // execPath + "base\": archives and loose data files
    char storagePath[ENV_PATH_BYTES];  // folder of the save files, ends in "savedata\"
    char message[ENV_MESSAGE_BYTES];   // text of the start-up failure box
    uint32_t running;                  // 1 while the message loop runs
    uint32_t windowActive;             // 1 while the main window holds the activation
    uint32_t appActive;                // 1 while frames run
    uint32_t activateTime;             // timeGetTime() of the last activation
    uint32_t displayChanging;          // 1 while a display-mode switch is under way
    int32_t windowX;                   // window position for its creation
    int32_t windowY;
    int32_t gdiOffsetX;  // letterbox offset of the logical screen, client pixels
    int32_t gdiOffsetY;
    float gdiScaleX;  // client pixels per logical pixel
    float gdiScaleY;
    int32_t speedIndex;         // index into the speed factor table; 4 from start-up on
    uint32_t thumbnailRequest;  // the game asks for a save thumbnail; cleared by the frame
};

static_assert(offsetof(ENV_INFO, rootPath) == 260, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, storagePath) == 520, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, message) == 780, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, running) == 1804, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, windowX) == 1824, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, gdiOffsetX) == 1832, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, gdiScaleX) == 1840, "ENV_INFO layout");
static_assert(offsetof(ENV_INFO, speedIndex) == 1848, "ENV_INFO layout");
static_assert(sizeof(ENV_INFO) == 1856, "ENV_INFO layout");

extern ENV_INFO g_Env;

// Handles of the module and of the one main window (HINSTANCE, HWND), null until made. Kept
// beside the record, whose layout is fixed.
extern void* g_hInstance;
extern void* g_hWnd;

const char* Env_GetExecPath();
const char* Env_GetRootPath();
const char* Env_GetStoragePath();

// Writes a formatted text into the start-up message buffer (always terminated, cut to fit).
void Env_SetMessage(const char* format, ...);
