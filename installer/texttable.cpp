#include "installer/texttable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/util/debug.h"
#include "platform/util/file.h"
#include "platform/util/list.h"
#include "platform/util/path.h"

namespace {

// One kept line. Allocated with malloc (the line list frees it) and built in place, so its
// field list is cleared by hand before the record is freed.
struct TEXT_LINE {
    uint32_t isEmpty;
    CLIST fields;
};

char* CopyField(const unsigned char* begin, const unsigned char* end)
{
    size_t n = static_cast<size_t>(end - begin);
    char* s = static_cast<char*>(malloc(n + 1));
    if (!s) return nullptr;
    memcpy(s, begin, n);
    s[n] = 0;
    return s;
}

}  // namespace

CTEXT_TABLE::CTEXT_TABLE(unsigned char separator) : lines(nullptr), separator(separator) {}

CTEXT_TABLE::~CTEXT_TABLE() { Clear(); }

void CTEXT_TABLE::Clear()
{
    if (!lines) return;
    for (LIST_NODE* node = lines->GetFirst(); node; node = node->next) {
        if (node->data) static_cast<TEXT_LINE*>(node->data)->~TEXT_LINE();
    }
    delete lines;  // frees the records
    lines = nullptr;
}

int CTEXT_TABLE::Load(const char* source, uint32_t length, uint32_t flags)
{
    if (!source) return 1;
    if (length) {
        Clear();
        Cut(reinterpret_cast<const unsigned char*>(source), length, flags);
        return 0;
    }
    CFILE file(source);
    if (file.Open(FILE_ACCESS_READ)) {
        Debug_Printf("[error] table: [%s] - cannot open.\n", source);
        return 1;
    }
    uint32_t size = file.GetSize();
    unsigned char* text = static_cast<unsigned char*>(malloc(size_t(size) + 1));
    if (!text) return 1;
    uint32_t got = 0;
    if (size && file.ReadAt(text, 0, size, &got)) {
        free(text);
        return 1;
    }
    text[got] = 0;
    Clear();
    Cut(text, got, flags);
    free(text);
    return 0;
}

void CTEXT_TABLE::Cut(const unsigned char* text, uint32_t length, uint32_t flags)
{
    lines = new (std::nothrow) CLIST;
    if (!lines) return;
    const unsigned char* end = text + length;
    const unsigned char* p = text;
    for (bool last = false; !last;) {
        // The bytes up to the next terminator, or up to the end: text that ends with a
        // terminator has a last line of zero bytes.
        const unsigned char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n') lineEnd++;
        last = lineEnd >= end;
        const unsigned char* next = last ? end : lineEnd + 1;
        // A CR counts as part of the terminator only directly before the LF.
        if (lineEnd < end && lineEnd > p && lineEnd[-1] == '\r') lineEnd--;
        size_t n = static_cast<size_t>(lineEnd - p);
        if (n == 0) {
            if (!(flags & TEXT_DROP_EMPTY)) {
                void* mem = malloc(sizeof(TEXT_LINE));
                if (mem) {
                    TEXT_LINE* line = new (mem) TEXT_LINE;
                    line->isEmpty = 1;
                    if (lines->Append(line)) {
                        line->~TEXT_LINE();
                        free(mem);
                    }
                }
            }
        } else if (!((flags & TEXT_DROP_COMMENTS) && n >= 2 && p[0] == '/' && p[1] == '/')) {
            AddLine(p, lineEnd);
        }
        p = next;
    }
}

void CTEXT_TABLE::AddLine(const unsigned char* begin, const unsigned char* end)
{
    // Blanks (not tabs) come off both ends; a trail byte is never 0x20, so this cannot cut a
    // double-byte character.
    while (begin < end && *begin == ' ') begin++;
    while (end > begin && end[-1] == ' ') end--;

    void* mem = malloc(sizeof(TEXT_LINE));
    if (!mem) return;
    TEXT_LINE* line = new (mem) TEXT_LINE;
    line->isEmpty = 0;

    const unsigned char* start = begin;
    const unsigned char* p = begin;
    for (;;) {
        if (p < end && Str_IsLeadByte(*p)) {
            if (p + 1 >= end) {  // a lead byte just before the end closes the last field there
                end = p;
                continue;
            }
            p += 2;
            continue;
        }
        if (p >= end || *p == separator) {
            char* field = CopyField(start, p);
            if (field && line->fields.Append(field)) free(field);
            if (p >= end) break;
            start = ++p;
            continue;
        }
        p++;
    }
    if (lines->Append(line)) {
        line->~TEXT_LINE();
        free(mem);
    }
}

uint32_t CTEXT_TABLE::GetLineCount() const { return lines ? lines->GetCount() : 0; }

uint32_t CTEXT_TABLE::GetFieldCount(uint32_t line) const
{
    if (!lines) return 0;
    const TEXT_LINE* record = static_cast<const TEXT_LINE*>(lines->Get(line));
    return record ? record->fields.GetCount() : 0;
}

const char* CTEXT_TABLE::GetString(uint32_t line, uint32_t field, uint32_t flags) const
{
    if (!lines) return nullptr;
    const TEXT_LINE* record = static_cast<const TEXT_LINE*>(lines->Get(line));
    if (!record) return nullptr;
    const char* text = static_cast<const char*>(record->fields.Get(field));
    if (!text) return nullptr;
    for (;;) {
        if ((flags & TEXT_SKIP_BLANKS) && *text == ' ') text++;
        else if ((flags & TEXT_SKIP_TABS) && *text == '\t') text++;
        else break;
    }
    return text;
}

int32_t CTEXT_TABLE::GetInt(uint32_t line, uint32_t field, uint32_t flags) const
{
    const char* text = GetString(line, field, flags);
    if (!text) return 0;
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}
