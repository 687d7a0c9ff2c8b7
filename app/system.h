// The spine of the game program: the two start-up stages (System_Boot before the window exists,
// System_InitDevices after it), the per-frame tick, the quit confirmation, the activation
// handling and the shutdown. The OS-facing half (entry, window class, window procedure, message
// loop) lives in app/win/; what is decided here reaches the OS only through g_SystemOs.
#pragma once
#include <cstdint>

// The shared objects the start-up makes: the window handles, the worker, the archives, the
// fonts and the DirectX probe.
#include "core/env.h"
#include "core/util/thread.h"
#include "platform/dat.h"
#include "platform/dxinfo.h"
#include "platform/font.h"

// Model and version shown by "/i".
#define SYSTEM_MODEL_NAME "QEV_ADV_TWL"
#define SYSTEM_VERSION_TEXT "V2.27.11"
// The game title: the single-instance mutex's name and the caption of the boot's boxes.
#define SYSTEM_GAME_TITLE "Corvasse"
// The window class.
#define SYSTEM_WINDOW_CLASS "QEV_ADV_TWL"

// 0, or 1 with the failure text in g_Env.message (empty: end without a box).
int System_Boot();
// 0, or 1 with the failure text in g_Env.message.
int System_InitDevices();
// One frame; called by the message loop only.
void System_Frame();
// 1 when the program may end, 0 when the user declined.
int System_ConfirmQuit();
// Ends the game in progress and leaves the engine as after start-up.
void System_Unload();
// Releases everything in order; safe to run twice and after any partial start-up. While a
// loading job that the worker's stop left running has not returned, what such a job can touch
// stays allocated; a later run releases it.
void System_Shutdown();
// 1 while a loading job left running by the shutdown has not returned: the process must then
// end without running the static objects' destructors.
int System_JobLeftRunning();

// The window procedure's decisions, kept apart from the OS so that they can be tested.
// WM_ACTIVATE with its wParam.
void Window_OnActivate(uintptr_t wParam);
// WM_CLOSE: 1 when the window is to be destroyed (the shutdown has then run), 0 to keep it.
int Window_OnClose();
// The exit code of the process, taken from the mode manager's quit code when the window closed.
uint32_t System_ExitCode();
// Pauses (0) or resumes (1) what runs while the application is active.
void Window_Activate(int active);

// Counts the "/i" tokens of a command line (exact, case-sensitive).
int System_CountInfoRequests(const char* commandLine);
// The text of the "/i" box.
const char* System_InfoText();

// Builds the storage path into out (260 bytes): on the NT family documents + "My Games\" +
// folder + "\", otherwise (also when documents is empty) rootPath; then "savedata\". 1 when
// the result would not fit.
int System_BuildStoragePath(char* out, int isNT, const char* documents, const char* folder, const char* rootPath);
// Reads the window position from the system data file (offsets 32 and 36); both stay at the
// system's default when the file does not open or is too short.
void System_ReadWindowPosition(const char* storagePath, int32_t* x, int32_t* y);
// Writes left and top at offset 32 of the system data file when the rectangle lies on the
// virtual screen as the shutdown requires. 1 when it was written.
int System_SaveWindowPosition(const char* storagePath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t virtualWidth, int32_t virtualHeight);

// One step of the device initialisation or the shutdown, run in table order. An init step
// returns 0, or 1 with its text in g_Env.message; a shutdown step's result is ignored.
struct SYSTEM_STEP {
    const char* name;
    int (*run)();
};
enum { SYSTEM_INIT_STEPS = 17, SYSTEM_SHUTDOWN_STEPS = 20 };
extern SYSTEM_STEP g_InitSteps[SYSTEM_INIT_STEPS];
extern SYSTEM_STEP g_ShutdownSteps[SYSTEM_SHUTDOWN_STEPS];

// Registers the 15 modes in the mode manager.
void System_RegisterModes(class CMODE_MANAGER* manager);

// The user's display-mode and run-in-background settings, which live in the system data.
uint32_t System_GetDisplayModeSetting();
void System_SetDisplayModeSetting(uint32_t mode);
uint32_t System_GetRunInBackground();

// Binds the step handles of the boot to their records in the game data.
void System_BindSteps();
