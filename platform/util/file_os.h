// The few OS calls under the shared file operations (folder creation, exclusive creation,
// directory search, the locale's name comparison). Windows: platform/util/win/file.cpp;
// native stand-in: platform/util/native/file.cpp.
#pragma once
#include <cstdint>

struct FILE_FIND_RESULT {
    char name[260];
    uint32_t isDirectory;
};

// 0 when the folder was created; 1 otherwise (also when it exists).
int FileOs_CreateDirectory(const char* path);
// Creates the file with read and write access, failing when it exists; closes it at once.
int FileOs_CreateNewFile(const char* path);
// Starts a search of folder + pattern and yields its first result; null when the search
// cannot start or finds nothing. The caller ends a non-null search with FileOs_FindClose.
void* FileOs_FindFirst(const char* folder, const char* pattern, FILE_FIND_RESULT* result);
// 0 with the next result, 1 at the end.
int FileOs_FindNext(void* search, FILE_FIND_RESULT* result);
void FileOs_FindClose(void* search);
// The system's locale comparison of two names (<0, 0, >0).
int FileOs_CompareNames(const char* a, const char* b);
