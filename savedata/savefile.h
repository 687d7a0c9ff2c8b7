// Whole-file writes of the save files that never leave a torn file behind: the image goes into a
// temporary file beside the target, every write, the flush to the disk and the close are
// checked, and only then does the temporary file replace the old one, so that neither a killed
// program nor a power cut can leave a replaced file without its bytes. A failure leaves the old
// file as it was.
//
// The file calls go through g_SaveFileOs, whose entries start at the real file object and
// File_Replace; tests replace single entries (a write that fails like a full disk) and put the
// defaults back with Save_ResetFileOs.
#pragma once
#include <cstdint>

class CFILE;

struct SAVE_FILE_OS {
    int (*write)(CFILE* file, const void* data, uint32_t size);  // 0 all bytes written at 0
    int (*flush)(CFILE* file);                                   // 0 the bytes are on the disk
    int (*close)(CFILE* file);                                   // 0 closed
    int (*replace)(const char* from, const char* to);            // 0 from now stands as to
};
extern SAVE_FILE_OS g_SaveFileOs;
void Save_ResetFileOs();

// Suffix of the temporary file: "<target>.new~".
#define SAVE_TEMP_SUFFIX ".new~"

// Writes size bytes of image as the whole file path (created or replaced). 0 written; 1 nothing
// changed (the temporary file is removed again).
int Save_WriteFileAtomic(const char* path, const uint8_t* image, uint32_t size);
