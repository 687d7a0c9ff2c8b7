// Path and string scanners over code page 932 text. Each scanner walks from the start and steps
// over a double-byte character as a whole, so that a trail byte equal to '\\' or '.' is never
// taken for one. A lead byte directly before the terminator ends the walk there.
#include "platform/util/path.h"

#include <cstring>

namespace {

// Length in bytes of the character at p (0 at the terminator). A lead byte followed by the
// terminator counts as the end of the text, so that no scanner's result keeps half a character.
inline size_t CharLength(const char* p)
{
    const size_t n = Str_CharBytes(p, nullptr);
    return n == 1 && Str_IsLeadByte(static_cast<unsigned char>(*p)) ? 0 : n;
}

// Position of the last single-byte occurrence of ch, or null; *end receives the end of the text
// as the walk found it.
const char* FindLast(const char* text, char ch, const char** end)
{
    const char* found = nullptr;
    const char* p = text;
    for (size_t n; (n = CharLength(p)) != 0; p += n) {
        if (n == 1 && *p == ch) found = p;
    }
    if (end) *end = p;
    return found;
}

// out := bytes [begin, end) when they fit in a path buffer; otherwise an empty text.
int CopyBounded(char* out, const char* begin, const char* end)
{
    const size_t n = static_cast<size_t>(end - begin);
    if (n >= PATH_MAX_BYTES) {
        out[0] = 0;
        return 1;
    }
    std::memmove(out, begin, n);
    out[n] = 0;
    return 0;
}

}  // namespace

size_t Str_CharBytes(const char* p, const char* end)
{
    if ((end && p >= end) || *p == 0) return 0;
    if (!Str_IsLeadByte(static_cast<unsigned char>(*p))) return 1;
    return ((end && p + 1 >= end) || p[1] == 0) ? 1 : 2;
}

int Path_GetDirectory(char* out, const char* path)
{
    const char* slash = FindLast(path, '\\', nullptr);
    if (!slash) {
        out[0] = 0;
        return 1;
    }
    return CopyBounded(out, path, slash + 1);
}

int Path_GetFileName(char* out, const char* path)
{
    const char* end = nullptr;
    const char* slash = FindLast(path, '\\', &end);
    if (!slash) {
        out[0] = 0;
        return 1;
    }
    return CopyBounded(out, slash + 1, end);
}

int Path_StripExtension(char* out, const char* text, int fileNameOnly)
{
    char name[PATH_MAX_BYTES];
    if (fileNameOnly) {
        Path_GetFileName(name, text);
        text = name;
    }
    const char* dot = FindLast(text, '.', nullptr);
    if (!dot) {
        out[0] = 0;
        return 1;
    }
    return CopyBounded(out, text, dot);
}

void Str_ToLowerAscii(char* text)
{
    for (size_t n; (n = CharLength(text)) != 0; text += n) {
        if (n == 1 && *text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

int Path_AddBackslash(char* text)
{
    const char* last = nullptr;
    size_t lastLength = 0;
    const char* p = text;
    for (size_t n; (n = CharLength(p)) != 0; p += n) {
        last = p;
        lastLength = n;
    }
    if (!last) return 1;
    if (lastLength == 1 && *last == '\\') return 0;
    // A dangling lead byte would swallow the backslash as its trail byte.
    if (*p != 0) return 1;
    const size_t length = static_cast<size_t>(p - text);
    if (length + 1 >= PATH_MAX_BYTES) return 1;
    text[length] = '\\';
    text[length + 1] = 0;
    return 0;
}

uint32_t Str_Hash37(const char* text)
{
    uint32_t h = 0;
    for (const char* p = text; *p; ++p)
        h = h * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    // Absolute value as a signed 32-bit number; 0x80000000 maps to itself.
    return (h & 0x80000000u) ? (0u - h) : h;
}

int Path_GetExtension(char* out, const char* text, int lower)
{
    const char* end = nullptr;
    const char* dot = FindLast(text, '.', &end);
    if (!dot || CopyBounded(out, dot, end) != 0) {
        out[0] = 0;
        return 0;
    }
    if (lower) Str_ToLowerAscii(out);
    return static_cast<int>(end - dot);
}
