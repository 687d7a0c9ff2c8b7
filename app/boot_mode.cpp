// The boot mode and its loading job.
#include "app/boot_mode.h"
#include "screens/game.h"

#include <cstdio>
#include <cstring>

#include "app/system.h"
#include "screens/config_data.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/modemanager.h"
#include "core/util/debug.h"
#include "core/util/thread.h"
#include "graphics/effects_fonts.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/button.h"
#include "platform/dat.h"
#include "platform/input.h"
#include "platform/workmem.h"
#include "script/script.h"
#include "sound/sound.h"

const char* g_ArchiveNames[ARCHIVE_SLOTS] = {
    "font.dat", "graphic.dat", nullptr, "sound.dat", nullptr, nullptr, nullptr, nullptr,
};

namespace {

// One entry over the whole screen, not enabled: the boot screen has no button.
BUTTON_ENTRY s_BootButton = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
bool s_BootJobNotStarted = false;

// root path + name into out; false when it does not fit.
bool DataPath(char* out, size_t cap, const char* name)
{
    int n = snprintf(out, cap, "%s%s", g_Env.rootPath, name);
    return n >= 0 && static_cast<size_t>(n) < cap;
}

void OpenArchives()
{
    for (int slot = 0; slot < ARCHIVE_SLOTS; slot++) {
        const char* name = g_ArchiveNames[slot];
        if (!name) continue;
        char path[ENV_PATH_BYTES];
        if (!DataPath(path, sizeof path, name)) continue;
        CDAT* dat = new CDAT;
        if (dat->Open(path) != 0) {
            delete dat;  // the slot stays empty; whoever needs it finds nothing
            continue;
        }
        g_Archives[slot] = dat;
    }
}

// Entries 0 to 49 of the graphic archive into surfaces 25 to 74, unpacked one by one through
// the work memory. A missing archive leaves every system picture missing and the boot goes on;
// a bad entry leaves its surface missing.
}  // namespace

void Boot_LoadSystemPictures()
{
    CDAT* dat = g_Archives[ARCHIVE_GRAPHIC];
    if (!dat) {
        Debug_Printf("[error] boot: system pictures - no archive.\n");
        return;
    }
    // An archive with fewer entries gives what it has.
    uint32_t end = dat->GetCount();
    if (end > BOOT_SYSTEM_PICTURES) end = BOOT_SYSTEM_PICTURES;
    if (end == 0 || dat->LoadRange(0, end) != 0) return;
    uint8_t* work = g_WorkMemory.GetBuffer();
    size_t bytes = g_WorkMemory.GetSizeBytes();
    uint32_t capacity = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
    for (uint32_t i = 0; i < end; i++) {
        uint32_t size = Dat_Decode(dat, i, work, capacity, dat->GetEntryDecoder(i));
        if (size == 0 || size == 0xFFFFFFFFu) continue;
        G2D_LoadSurface(SURF_SYSTEM_IMAGE + i, nullptr, work, size, 0, 0, 0, 0);
    }
    dat->FreeCache();
}

namespace {

// The whole script archive into its cache; the main thread hands it to the script machine.
uint32_t LoadScriptArchive()
{
    char path[ENV_PATH_BYTES];
    CDAT* dat = new CDAT;
    if (!DataPath(path, sizeof path, "script.dat") || dat->Open(path) != 0) {
        Debug_Printf("[error] script: cache - file open failed.\n");
        delete dat;
        return JOB_FAILED;
    }
    if (dat->LoadRange(0, dat->GetCount()) != 0) {
        Debug_Printf("[error] script: cache - file load failed.\n");
        dat->Close();
        delete dat;
        return JOB_FAILED;
    }
    g_ScriptArchive = dat;
    Debug_Printf("    script: cache - complete (files = %d).\n", static_cast<int>(dat->GetCount()));
    return JOB_OK;
}

// The five system sounds of the configuration, whole, into channels 1 to 5.
void LoadSystemSounds()
{
    for (int i = 0; i < 5; i++) {
        int32_t entry = g_CfgSystem.systemSound[i];
        if (entry == -1) continue;
        Sound_Load(SOUND_CH_SE_DECIDE + i, "sound.dat", entry, 0, 100, SOUND_GROUP_SE);
    }
}

}  // namespace

uint32_t Boot_LoadJob(void*)
{
    if (!(g_CfgSystem.flags & CFG_USE_FONT_DAT)) g_ArchiveNames[ARCHIVE_FONT] = nullptr;
    OpenArchives();
    Boot_LoadSystemPictures();
    if (Font_LoadSystemFonts() != 0) return JOB_FAILED;
    return LoadScriptArchive();
}

int Boot_Init(CMODE_MANAGER* manager, int32_t)
{
    Debug_Printf("boot: init.\n");
    s_BootButton.w = g_ScreenW;
    s_BootButton.h = g_ScreenH;
    g_ButtonSet.SetEntries(&s_BootButton, 1);
    if (g_Input) g_Input->ClearStamps();
    manager->SetPhase(0);
    // A job that cannot be handed over never reports: the boot then fails as its job would.
    s_BootJobNotStarted = !g_Worker || g_Worker->Start(Boot_LoadJob, nullptr) != 0;
    return 0;
}

int Boot_Main(CMODE_MANAGER* manager, int32_t)
{
    if (manager->GetPhase() == 0 && (g_Worker || s_BootJobNotStarted)) {
        const uint32_t result = s_BootJobNotStarted ? static_cast<uint32_t>(JOB_FAILED) : g_Worker->Sync();
        s_BootJobNotStarted = false;
        if (result == JOB_OK) {
            // The machine takes the archive here, on the main thread, not inside the job.
            if (g_Script) g_Script->SetArchive(g_ScriptArchive);
            LoadSystemSounds();
            Game_SetStartMode(START_MODE_OPENING);
            manager->SetNext(MODE_GAME);
            // The loading time is no frame time.
            if (g_FrameTimer) g_FrameTimer->Reset();
        } else if (result == JOB_FAILED) {
            Debug_Printf("[error] boot: load - failed.\n");
            manager->RequestQuit(1);
            return 0;
        }
    }
    if (g_Input) {
        int32_t x = 0, y = 0;
        g_Input->GetMousePos(&x, &y);
        int32_t hovered = g_ButtonSet.HitTest(x, y);
        g_Input->Update(hovered);
        g_Input->StampPresses(hovered);
    }
    G2D_Fill(SURF_BACKBUFFER, 0, 0, 0, 0);  // the screen stays black
    return 0;
}

int Boot_Uninit(CMODE_MANAGER*, int32_t)
{
    Debug_Printf("boot: uninit.\n");
    System_Unload();
    return 0;
}
