// The file object and the OS side of the file operations over the ANSI Windows functions.
#include "platform/util/file.h"
#include "platform/util/file_os.h"
#include "platform/util/path.h"

#include <cstring>
#include <new>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

CFILE::CFILE(const char* p) : handle(INVALID_HANDLE_VALUE)
{
    path[0] = 0;
    // A path that does not fit is not kept, so that Open fails rather than open a shorter one.
    if (p && std::strlen(p) < sizeof(path)) std::strcpy(path, p);
}

CFILE::~CFILE() { Close(); }

bool CFILE::IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

int CFILE::Open(uint32_t access)
{
    // A second open replaces the first handle instead of leaking it.
    if (IsOpen() && CloseChecked() != 0) return 1;
    if (!path[0]) return 1;
    // Only plain GENERIC_READ insists on an existing file. Every other access value, read and
    // write together included, creates a missing file and keeps the contents of an existing one.
    const DWORD disposition = access == GENERIC_READ ? OPEN_EXISTING : OPEN_ALWAYS;
    // While the file is open, others may open it for reading only. A failed call returns the same
    // value that marks a closed object, so it can be stored directly.
    handle = CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? 1 : 0;
}

static bool SeekTo(HANDLE h, uint32_t offset)
{
    LARGE_INTEGER to;
    // Going through 64 bits keeps offsets from 0x80000000 up positive; as a signed 32-bit distance
    // they would be negative.
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

// The position belongs to the handle, so each transfer seeks first and does not rely on where the
// last one ended. Reading at or past the end succeeds with bytesRead 0.
int CFILE::ReadAt(void* buffer, uint32_t offset, uint32_t size, uint32_t* bytesRead)
{
    if (bytesRead) *bytesRead = 0;
    if (!IsOpen() || !SeekTo(handle, offset)) return 1;
    DWORD got = 0;
    if (!ReadFile(handle, buffer, size, &got, nullptr)) return 1;
    if (bytesRead) *bytesRead = got;
    return 0;
}

int CFILE::WriteAt(const void* buffer, uint32_t offset, uint32_t size)
{
    if (!IsOpen() || !SeekTo(handle, offset)) return 1;
    DWORD written = 0;
    // A short write counts as a failure, though the bytes already written stay in the file.
    if (!WriteFile(handle, buffer, size, &written, nullptr) || written != size) return 1;
    return 0;
}

uint32_t CFILE::GetSize()
{
    // Pipes and consoles have no size to ask for, so they give 0.
    if (!IsOpen() || GetFileType(handle) != FILE_TYPE_DISK) return 0;
    const DWORD size = GetFileSize(handle, nullptr);
    // 0xFFFFFFFF can be a real size as well as the error value; only the last error tells the two
    // apart.
    return (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) ? 0 : size;
}

int CFILE::Flush() { return IsOpen() && FlushFileBuffers(handle) ? 0 : 1; }

void CFILE::Close()
{
    if (IsOpen() && CloseHandle(handle)) handle = INVALID_HANDLE_VALUE;
}

// On failure the handle is kept and IsOpen stays true, which makes Open give up rather than
// overwrite it.
int CFILE::CloseChecked()
{
    if (!IsOpen() || !CloseHandle(handle)) return 1;
    handle = INVALID_HANDLE_VALUE;
    return 0;
}

int File_GetSpecialFolder(void* window, int folderId, char* out)
{
    out[0] = 0;
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return 1;
    LPITEMIDLIST items = nullptr;
    // The item list is allocated by the shell and must go back through the shell's allocator,
    // which itself is released on every path after this point.
    if (FAILED(SHGetSpecialFolderLocation(static_cast<HWND>(window), folderId, &items)) || !items) {
        allocator->Release();
        return 1;
    }
    char folder[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListA(items, folder);
    allocator->Free(items);
    allocator->Release();
    // Virtual folders have no place in the file system and end here.
    if (!found || !folder[0]) return 1;
    std::strcpy(out, folder);
    Path_AddBackslash(out);
    return 0;
}

int File_GetModuleDirectory(const char* moduleName, char* out)
{
    out[0] = 0;
    // Null stands for the program itself. A named module must already be loaded, because this call
    // does not load it.
    HMODULE module = GetModuleHandleA(moduleName);
    if (moduleName && !module) return 1;
    char full[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, full, MAX_PATH);
    // A return value equal to the buffer size means that the path was cut.
    if (n == 0 || n >= MAX_PATH) return 1;
    return Path_GetDirectory(out, full);
}

int File_Delete(const char* path, int toRecycleBin)
{
    // DeleteFileA refuses read-only files, so the attribute is cleared first. If the deletion then
    // fails, the attribute stays cleared.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!toRecycleBin) return DeleteFileA(path) ? 0 : 1;

    // The shell takes a list of paths ended by an empty one.
    char from[PATH_MAX_BYTES + 2] = {};
    const size_t n = std::strlen(path);
    // At most 259 bytes are copied into 262 zeroed ones, which leaves room for the terminator and
    // the empty path after it.
    if (n >= PATH_MAX_BYTES) return 1;
    std::memcpy(from, path, n);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from;
    op.fFlags = FOF_ALLOWUNDO | FOF_SILENT;
    // The shell can return 0 although the operation was cancelled, so the abort flag is checked
    // too.
    return (SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted) ? 0 : 1;
}

int File_Replace(const char* from, const char* to)
{
    // Write-through makes the call return only after the move has reached the disk. Copying is not
    // allowed, so a move to another volume fails.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : 1;
}

// Any failed query counts as missing, denied access included.
int File_IsMissing(const char* path) { return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? 1 : 0; }

int FileOs_CreateDirectory(const char* path) { return CreateDirectoryA(path, nullptr) ? 0 : 1; }

int FileOs_CreateNewFile(const char* path)
{
    // CREATE_NEW fails when the file exists, so success means that this call made it. The handle
    // is closed at once and an empty file remains.
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(h);
    return 0;
}

static void TakeResult(const WIN32_FIND_DATAA& data, FILE_FIND_RESULT* result)
{
    std::memcpy(result->name, data.cFileName, sizeof(result->name));
    result->name[sizeof(result->name) - 1] = 0;
    result->isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

// Folder and pattern are joined without a separator, so the folder must end in a backslash:
// "C:\a\" and "*.txt" give "C:\a\*.txt". An empty folder searches the current directory.
void* FileOs_FindFirst(const char* folder, const char* pattern, FILE_FIND_RESULT* result)
{
    char spec[PATH_MAX_BYTES];
    const size_t a = std::strlen(folder), b = std::strlen(pattern);
    // Together they may take 259 bytes; the copy of b + 1 bytes below brings the terminator along.
    if (a + b >= sizeof(spec)) return nullptr;
    std::memcpy(spec, folder, a);
    std::memcpy(spec + a, pattern, b + 1);
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(spec, &data);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    TakeResult(data, result);
    return h;
}

int FileOs_FindNext(void* search, FILE_FIND_RESULT* result)
{
    WIN32_FIND_DATAA data;
    // The end of the search and an error both give 1, and the result is then left untouched.
    if (!FindNextFileA(static_cast<HANDLE>(search), &data)) return 1;
    TakeResult(data, result);
    return 0;
}

// A search handle has its own closing call; CloseHandle does not fit it.
void FileOs_FindClose(void* search) { FindClose(static_cast<HANDLE>(search)); }

// The order follows the user's locale, so it can differ between systems.
int FileOs_CompareNames(const char* a, const char* b) { return lstrcmpA(a, b); }
