// The replace-after-write of the save files.
#include "savedata/savefile.h"

#include <cstdio>

#include "core/env.h"
#include "core/util/debug.h"
#include "platform/util/file.h"

namespace {

int DefWrite(CFILE* file, const void* data, uint32_t size) { return file->WriteAt(data, 0, size); }
int DefFlush(CFILE* file) { return file->Flush(); }
int DefClose(CFILE* file) { return file->CloseChecked(); }

const SAVE_FILE_OS kDefaults = {DefWrite, DefFlush, DefClose, File_Replace};

}  // namespace

SAVE_FILE_OS g_SaveFileOs = kDefaults;

void Save_ResetFileOs() { g_SaveFileOs = kDefaults; }

int Save_WriteFileAtomic(const char* path, const uint8_t* image, uint32_t size)
{
    char temp[ENV_PATH_BYTES];
    const int n = path ? std::snprintf(temp, sizeof temp, "%s%s", path, SAVE_TEMP_SUFFIX) : -1;
    if (n <= 0 || n >= static_cast<int>(sizeof temp) || !image) return 1;

    // A temporary file left by an earlier failure goes first, so the new one starts empty.
    if (!File_IsMissing(temp)) File_Delete(temp, 0);
    CFILE file(temp);
    if (file.Open(FILE_ACCESS_WRITE) != 0) {
        Debug_Printf("[error] save: temporary file open [%s].\n", temp);
        return 1;
    }
    int bad = g_SaveFileOs.write(&file, image, size);
    // A stale temporary file that could not be removed would still be longer than the image.
    if (bad == 0 && file.GetSize() != size) bad = 1;
    // The bytes reach the disk before the new file takes the old one's name; otherwise a power
    // cut after the replace could leave the name on an empty or partial file.
    if (bad == 0 && g_SaveFileOs.flush(&file) != 0) bad = 1;
    if (g_SaveFileOs.close(&file) != 0) bad = 1;
    file.Close();
    if (bad == 0 && g_SaveFileOs.replace(temp, path) != 0) bad = 1;
    if (bad) {
        Debug_Printf("[error] save: write failed [%s].\n", path);
        File_Delete(temp, 0);
        return 1;
    }
    return 0;
}
