// The file object and the free file operations. Narrow code page 932 paths through the ANSI
// functions; folder paths end in a backslash and are built in 260-byte buffers.
// Windows build: platform/util/win/file.cpp. Native build: a POSIX stand-in
// (platform/util/native/file.cpp) that maps backslashes to slashes, so code over files can be
// tested there too.
#pragma once
#include <cstdint>

class CLIST;

// Access rights for CFILE::Open; the values are those of GENERIC_READ and GENERIC_WRITE.
enum : uint32_t {
    FILE_ACCESS_READ = 0x80000000u,
    FILE_ACCESS_WRITE = 0x40000000u,
};

class CFILE {
public:
    explicit CFILE(const char* path = nullptr);
    ~CFILE();
    CFILE(const CFILE&) = delete;
    CFILE& operator=(const CFILE&) = delete;

    int Open(uint32_t access);
    int ReadAt(void* buffer, uint32_t offset, uint32_t size, uint32_t* bytesRead = nullptr);
    int WriteAt(const void* buffer, uint32_t offset, uint32_t size);
    uint32_t GetSize();
    // 0 when the bytes written so far have reached the disk (not only the system's cache).
    int Flush();
    void Close();
    int CloseChecked();
    bool IsOpen() const;
    const char* GetPath() const { return path; }

private:
    char path[264];
    void* handle;  // the OS handle; the invalid handle value while closed
};

// FIND_FLAG bits.
enum : uint32_t {
    FIND_DIRS = 1,
    FIND_FILES = 2,
    FIND_RECURSE = 0x10,
    FIND_SORT = 0x100,
};

struct FIND_ENTRY {
    char path[260];
    char name[260];
    uint32_t hash;
    uint32_t isDirectory;
};

int File_CreateDirectoryTree(const char* path);
int File_GetSpecialFolder(void* window, int folderId, char* out);
int File_GetModuleDirectory(const char* moduleName, char* out);
int File_CreateNew(const char* path);
int File_Delete(const char* path, int toRecycleBin);
int File_IsMissing(const char* path);
// Moves from over to, replacing an existing to in one step (the new name is written through to
// the disk before it returns on Windows). 0 moved.
int File_Replace(const char* from, const char* to);
int File_FindFiles(const char* folder, const char* pattern, const char* extension, CLIST* filter, CLIST* out,
                   uint32_t firstKey, uint32_t flags);
int File_ListFiles(const char* folder, const char* extension, CLIST* filter, CLIST* out, uint32_t flags);
