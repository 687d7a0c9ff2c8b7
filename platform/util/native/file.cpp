// POSIX stand-in for the file object and the OS side of the file operations, so that code over
// files runs in the native build. Paths keep the program's backslashes; they become slashes
// just before each system call.
#include "platform/util/file.h"
#include "platform/util/file_os.h"
#include "platform/util/path.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Minus one marks a closed object. Null cannot do so, because descriptor 0 is a valid one and
// casts to a null pointer.
void* const kInvalid = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

// Single-byte backslashes become slashes; a trail byte 0x5C of a double-byte character stays.
std::string HostPath(const char* path)
{
    // A null path turns into an empty one, which the system calls refuse.
    std::string s(path ? path : "");
    for (size_t i = 0; i < s.size(); ++i) {
        // For the bytes 83 5C 5C the first two form one character and stay as they are; only the
        // third becomes a slash.
        if (Str_CharBytes(&s[i], s.data() + s.size()) == 2) ++i;
        else if (s[i] == '\\') s[i] = '/';
    }
    return s;
}

// Undoes the cast made in Open; meaningful only while IsOpen holds.
inline int Fd(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

}  // namespace

CFILE::CFILE(const char* p) : handle(kInvalid)
{
    path[0] = 0;
    // A path that does not fit is not kept, so that Open fails rather than open a shorter one.
    if (p && std::strlen(p) < sizeof(path)) std::strcpy(path, p);
}

CFILE::~CFILE() { Close(); }

bool CFILE::IsOpen() const { return handle != kInvalid; }

int CFILE::Open(uint32_t access)
{
    // A second open replaces the first handle instead of leaking it.
    if (IsOpen() && CloseChecked() != 0) return 1;
    // An empty path also stands for one that the constructor refused as too long.
    if (!path[0]) return 1;
    int flags;
    // Read access alone needs an existing file. Any other request creates a missing file, and no
    // case truncates, so the old contents stay.
    if (access == FILE_ACCESS_READ) flags = O_RDONLY;
    else if (access & FILE_ACCESS_READ) flags = O_RDWR | O_CREAT;
    else flags = O_WRONLY | O_CREAT;
    const int fd = ::open(HostPath(path).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
    return 0;
}

// Loops until size bytes have arrived or the file ends, since pread may deliver less than asked.
// Reaching the end early is a success, and only bytesRead shows the shortage. After an error
// bytesRead stays 0, even if part of the buffer was filled.
int CFILE::ReadAt(void* buffer, uint32_t offset, uint32_t size, uint32_t* bytesRead)
{
    if (bytesRead) *bytesRead = 0;
    if (!IsOpen()) return 1;
    uint32_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(Fd(handle), static_cast<char*>(buffer) + done, size - done,
                                  static_cast<off_t>(offset) + done);
        if (n < 0) {
            // A signal came in before any byte was moved; the same range is tried again.
            if (errno == EINTR) continue;
            return 1;
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    if (bytesRead) *bytesRead = done;
    return 0;
}

// Succeeds only when all size bytes are written. After a failure, the part written so far stays in
// the file.
int CFILE::WriteAt(const void* buffer, uint32_t offset, uint32_t size)
{
    if (!IsOpen()) return 1;
    uint32_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(Fd(handle), static_cast<const char*>(buffer) + done, size - done,
                                   static_cast<off_t>(offset) + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        // Without this exit, a call that makes no progress would repeat forever.
        if (n == 0) return 1;
        done += static_cast<uint32_t>(n);
    }
    return 0;
}

// 0 is ambiguous: it stands for an empty file as well as for a closed object, a failed query or
// something other than a regular file.
uint32_t CFILE::GetSize()
{
    struct stat st;
    if (!IsOpen() || ::fstat(Fd(handle), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<uint32_t>(st.st_size);
}

int CFILE::Flush() { return IsOpen() && ::fsync(Fd(handle)) == 0 ? 0 : 1; }

void CFILE::Close()
{
    if (IsOpen() && ::close(Fd(handle)) == 0) handle = kInvalid;
}

// Reports the outcome that Close drops. An object that is not open also gives 1, so Open asks
// IsOpen before calling this.
int CFILE::CloseChecked()
{
    if (!IsOpen() || ::close(Fd(handle)) != 0) return 1;
    handle = kInvalid;
    return 0;
}

int File_GetSpecialFolder(void* window, int folderId, char* out)
{
    // Every special folder is the home folder here.
    out[0] = 0;
    const char* home = std::getenv("HOME");
    // The 2 extra bytes are the added backslash and the terminator: a home path of 258 bytes just
    // fits into 260.
    if (!home || !home[0] || std::strlen(home) + 2 > PATH_MAX_BYTES) return 1;
    std::strcpy(out, home);
    for (char* p = out; *p; ++p) {
        if (*p == '/') *p = '\\';
    }
    Path_AddBackslash(out);
    return 0;
}

int File_GetModuleDirectory(const char* moduleName, char* out)
{
    out[0] = 0;
    // Only the running program itself, asked for with null, can be located here.
    if (moduleName) return 1;
    char full[PATH_MAX_BYTES] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    const ssize_t n = ::readlink("/proc/self/exe", full, sizeof(full) - 1);
    // A result that fills all 259 bytes may have been cut, so it is refused.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof(full) - 1)) return 1;
    for (char* p = full; *p; ++p) {
        if (*p == '/') *p = '\\';
    }
    return Path_GetDirectory(out, full);
}

// The recycle bin flag has no effect here: the file is removed for good.
int File_Delete(const char* path, int toRecycleBin) { return ::unlink(HostPath(path).c_str()) == 0 ? 0 : 1; }

int File_Replace(const char* from, const char* to)
{
    // An existing target is replaced in one step; a move to another file system fails.
    return ::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0 ? 0 : 1;
}

int File_IsMissing(const char* path)
{
    struct stat st;
    // Any failure of stat counts as missing, including a folder on the way that may not be
    // searched.
    return ::stat(HostPath(path).c_str(), &st) == 0 ? 0 : 1;
}

// Makes the last folder only: its parents must exist, and a folder that is already there gives 1.
int FileOs_CreateDirectory(const char* path) { return ::mkdir(HostPath(path).c_str(), 0755) == 0 ? 0 : 1; }

int FileOs_CreateNewFile(const char* path)
{
    // O_EXCL joins the test and the creation in one step, so an existing file is never opened or
    // changed.
    const int fd = ::open(HostPath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    ::close(fd);
    return 0;
}

namespace {

// The state behind the opaque search pointer: FileOs_FindFirst allocates it, and FileOs_FindClose
// must free it.
struct NativeSearch {
    DIR* dir;
    std::string folder;
    std::string pattern;
};

// Reads on to the next fitting entry and gives 0, or 1 when the folder is exhausted. The order is
// whatever readdir yields, not sorted.
int NextMatch(NativeSearch* s, FILE_FIND_RESULT* result)
{
    while (struct dirent* e = ::readdir(s->dir)) {
        // A name too long for the result is passed over, since a shortened one would point to a
        // different file.
        if (std::strlen(e->d_name) >= sizeof(result->name)) continue;
        // "." and ".." pass through like on Windows; the walk skips them.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            ::fnmatch(s->pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0)
            continue;
        struct stat st;
        const std::string full = s->folder + "/" + e->d_name;
        // stat follows links, so a link to a folder counts as a folder; an entry that cannot be
        // queried counts as a file.
        result->isDirectory = (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
        std::strcpy(result->name, e->d_name);
        return 0;
    }
    return 1;
}

}  // namespace

void* FileOs_FindFirst(const char* folder, const char* pattern, FILE_FIND_RESULT* result)
{
    std::string host = HostPath(folder);
    DIR* dir = ::opendir(host.empty() ? "." : host.c_str());
    if (!dir) return nullptr;
    NativeSearch* s = new NativeSearch{dir, host.empty() ? "." : host, pattern ? pattern : "*"};
    // With no match the caller gets null and has nothing to close, so the folder and the state are
    // released here.
    if (NextMatch(s, result) != 0) {
        ::closedir(dir);
        delete s;
        return nullptr;
    }
    return s;
}

int FileOs_FindNext(void* search, FILE_FIND_RESULT* result)
{
    return NextMatch(static_cast<NativeSearch*>(search), result);
}

void FileOs_FindClose(void* search)
{
    // Needs a pointer from a successful FileOs_FindFirst; null is not accepted.
    NativeSearch* s = static_cast<NativeSearch*>(search);
    ::closedir(s->dir);
    delete s;
}

int FileOs_CompareNames(const char* a, const char* b)
{
    // The locale comparison of Windows orders letters without regard to case first.
    const int c = ::strcasecmp(a, b);
    // "A" and "a" tie in the first comparison, and the byte order then decides, so only identical
    // names compare equal.
    return c != 0 ? c : std::strcmp(a, b);
}
