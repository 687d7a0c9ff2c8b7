// The file operations whose rules do not depend on the OS: the folder tree, exclusive creation
// with its retry, and the directory walk with its filter and sort.
#include "platform/util/file.h"
#include "platform/util/file_os.h"
#include "platform/util/list.h"
#include "platform/util/path.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// out := a + b when the whole text fits in a path buffer.
bool JoinPath(char* out, const char* a, const char* b, const char* c = "")
{
    // The sum must stay below the buffer size to leave a byte for the terminator; on failure out
    // is untouched.
    const size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    if (la + lb + lc >= PATH_MAX_BYTES) return false;
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb);
    std::memcpy(out + la + lb, c, lc);
    out[la + lb + lc] = 0;
    return true;
}

// A null filter passes every name, an empty one none. The comparison is exact, case included, and
// the filter's keys must run from 0, since they are looked up by index.
bool PassesFilter(const char* name, CLIST* filter)
{
    if (!filter) return true;
    char ext[PATH_MAX_BYTES];
    Path_GetExtension(ext, name, 1);
    const uint32_t n = filter->GetCount();
    for (uint32_t k = 0; k < n; ++k) {
        const char* want = static_cast<const char*>(filter->Get(k));
        if (want && std::strcmp(ext, want) == 0) return true;
    }
    return false;
}

}  // namespace

// For "C:\a\b\" the last backslash goes, then "C:", "C:\a" and "C:\a\b" are tried in turn. The
// last attempt alone decides the result, so a folder that already exists gives 1.
int File_CreateDirectoryTree(const char* path)
{
    char copy[PATH_MAX_BYTES];
    if (!path || !path[0] || std::strlen(path) >= PATH_MAX_BYTES) return 1;
    std::strcpy(copy, path);

    // Drop one trailing single-byte backslash.
    char* last = nullptr;
    // The text is walked forward because in code page 932 the second byte of a character can have
    // the value of a backslash; looking at the last byte alone could cut such a character in half.
    size_t lastLength = 0;
    for (char* p = copy; *p;) {
        const size_t n = Str_CharBytes(p, nullptr);
        if (n == 1 && Str_IsLeadByte(static_cast<unsigned char>(*p))) {
            *p = 0;  // a dangling lead byte ends the text
            break;
        }
        last = p;
        lastLength = n;
        p += n;
    }
    if (last && lastLength == 1 && *last == '\\') *last = 0;
    if (!copy[0]) return 1;

    // Each prefix before a single-byte backslash, outermost first; failures there are expected
    // (a drive prefix, a folder that exists).
    for (char* p = copy; *p;) {
        if (Str_CharBytes(p, nullptr) == 2) {
            p += 2;
            continue;
        }
        // A backslash at the very start has no prefix before it, so it is passed over.
        if (*p == '\\' && p != copy) {
            *p = 0;
            FileOs_CreateDirectory(copy);
            *p = '\\';
        }
        ++p;
    }
    return FileOs_CreateDirectory(copy);
}

// The first attempt may fail just because the folder is missing, so the folder is made and the
// creation tried again. The tree's result is ignored, as it is also 1 for an existing folder; a
// file that already exists fails both times.
int File_CreateNew(const char* path)
{
    if (FileOs_CreateNewFile(path) == 0) return 0;
    char folder[PATH_MAX_BYTES];
    if (Path_GetDirectory(folder, path) == 0) File_CreateDirectoryTree(folder);
    return FileOs_CreateNewFile(path);
}

// The folder must end in a backslash, because names are joined straight onto it. Entries get
// consecutive keys from firstKey, and the result counts those added here and below.
int File_FindFiles(const char* folder, const char* pattern, const char* extension, CLIST* filter, CLIST* out,
                   uint32_t firstKey, uint32_t flags)
{
    FILE_FIND_RESULT found;
    void* search = FileOs_FindFirst(folder, pattern, &found);
    if (!search) return 0;
    int added = 0;
    do {
        // In a do-while loop, continue jumps to the condition, so a skipped entry still advances
        // the search. Without this test, recursion would enter the same folder or its parent
        // again.
        if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
        FIND_ENTRY entry;
        // An entry whose path does not fit a path buffer is skipped, with what lies below it.
        if (!JoinPath(entry.path, folder, found.name)) continue;
        const bool isDir = found.isDirectory != 0;
        const bool add = isDir ? (flags & FIND_DIRS) != 0
                               : (flags & FIND_FILES) != 0 && PassesFilter(found.name, filter);
        if (add) {
            FIND_ENTRY* item = static_cast<FIND_ENTRY*>(std::malloc(sizeof(FIND_ENTRY)));
            if (item) {
                std::memcpy(item->path, entry.path, sizeof(item->path));
                Path_StripExtension(item->name, found.name, 0);
                item->hash = Str_Hash37(item->path);
                item->isDirectory = isDir ? 1 : 0;
                // Set frees whatever the key already holds, so firstKey must lie beyond the keys
                // in use. On success the list owns the item; on failure it is freed here and the
                // key is used for the next one.
                if (out->Set(firstKey + static_cast<uint32_t>(added), item) == 0) ++added;
                else std::free(item);
            }
        }
        if (isDir && (flags & FIND_RECURSE)) {
            char below[PATH_MAX_BYTES];
            // The recursion carries on the numbering: with firstKey 5 and two entries added so
            // far, the subfolder starts at key 7.
            if (JoinPath(below, folder, found.name, "\\"))
                added += File_FindFiles(below, pattern, extension, filter, out, firstKey + static_cast<uint32_t>(added),
                                        flags);
        }
    } while (FileOs_FindNext(search, &found) == 0);
    FileOs_FindClose(search);
    return added;
}

int File_ListFiles(const char* folder, const char* extension, CLIST* filter, CLIST* out, uint32_t flags)
{
    CLIST* temporary = nullptr;
    // A lone extension becomes a filter of one entry, which leaves the pattern at "*" so that
    // subfolders of any name are still found. If the list cannot be allocated, the extension goes
    // into the pattern instead.
    if (!filter && extension) {
        temporary = new (std::nothrow) CLIST;
        if (temporary) {
            const size_t n = std::strlen(extension) + 1;
            char* copy = static_cast<char*>(std::malloc(n));
            if (copy) {
                std::memcpy(copy, extension, n);
                if (temporary->Append(copy) != 0) std::free(copy);
            }
            filter = temporary;
        }
    }
    char pattern[PATH_MAX_BYTES] = "*";
    if (!filter && extension && std::strlen(extension) + 1 < PATH_MAX_BYTES) std::strcat(pattern, extension);

    // The count serves as the first free key, which holds while the keys in out run from 0 without
    // gaps.
    const uint32_t firstKey = out->GetCount();
    const int added = File_FindFiles(folder, pattern, extension, filter, out, firstKey, flags);

    if ((flags & FIND_SORT) && added >= 2) {
        const uint32_t lastKey = firstKey + static_cast<uint32_t>(added) - 1;
        for (int p = 0; p <= added - 2; ++p) {
            // Each pass carries the smallest remaining name down to position p. With keys 3 to 5,
            // the first pass compares 4 with 5, then 3 with 4, and the second compares 4 with 5.
            // Entries that were in out before the call are not moved.
            for (uint32_t k = lastKey; k >= firstKey + static_cast<uint32_t>(p) + 1; --k) {
                FIND_ENTRY* a = static_cast<FIND_ENTRY*>(out->Get(k - 1));
                FIND_ENTRY* b = static_cast<FIND_ENTRY*>(out->Get(k));
                if (a && b && FileOs_CompareNames(a->name, b->name) > 0) {
                    // Replace exchanges the pointers without freeing them, while the keys stay in
                    // order; Set would free an entry still needed.
                    out->Replace(k - 1, b);
                    out->Replace(k, a);
                }
            }
        }
    }
    delete temporary;
    return 0;
}
