// The boot mode (MODE_BOOT), the first mode of a run: a loading job on the worker thread opens
// the archives, loads the system pictures, the system fonts and the whole script archive; then
// the main thread loads the five system sounds and hands over to the game mode. The screen
// stays black meanwhile.
#pragma once
#include <cstdint>

#include "platform/dat.h"

class CMODE_MANAGER;

enum { BOOT_SYSTEM_PICTURES = 50 };

// File names of the archives the boot job opens into the same slots of g_Archives (null: none).
// Writable: without CFG_USE_FONT_DAT the job clears the font slot for the whole run.
extern const char* g_ArchiveNames[ARCHIVE_SLOTS];

int Boot_Init(CMODE_MANAGER* manager, int32_t id);
int Boot_Main(CMODE_MANAGER* manager, int32_t id);
int Boot_Uninit(CMODE_MANAGER* manager, int32_t id);

// Entries 0 to 49 of the graphic archive (fewer when it has fewer) decoded into the system
// picture surfaces; the archive's cache is freed afterwards. Part of the loading job.
void Boot_LoadSystemPictures();

// The loading job (its argument is not read): JOB_OK, or JOB_FAILED when a system font cannot
// be made or the script archive cannot be opened or read.
uint32_t Boot_LoadJob(void* arg);
