/*
 * Scans a command line once from left to right and hands each argument to a list as its own
 * string. The first character fixes the form for the whole line, and with it the delimiter: a
 * quotation mark or a blank. Each round cuts the text up to the next delimiter, then skips blanks
 * to the next argument. The list owns the stored strings, and arguments found before an error stay
 * in it.
 */
#include "platform/util/cmdline.h"

#include <cstdlib>
#include <cstring>

#include "core/util/debug.h"
#include "platform/util/list.h"
#include "platform/util/path.h"

static int CommandLine_Append(CLIST* list, const char* start, size_t length)
{
    // The list releases its data with free, so the token must come from malloc; until Append
    // succeeds it still belongs to this function.
    char* token = static_cast<char*>(malloc(length + 1));
    if (!token) return 1;
    memcpy(token, start, length);
    token[length] = 0;
    if (list->Append(token) != 0) {
        free(token);
        return 1;
    }
    return 0;
}

int CommandLine_Parse(const char* line, CLIST* list)
{
    if (!list) return 0;
    if (!line || !line[0]) {
        Debug_Printf("    command-line: no parameter.\n");
        return 0;
    }
    const unsigned char* text = reinterpret_cast<const unsigned char*>(line);
    const bool quoted = text[0] == '"';
    const unsigned char delimiter = quoted ? '"' : ' ';
    size_t pos = quoted ? 1 : 0;

    for (;;) {
        // Find the delimiter, stepping over double-byte characters whole.
        const size_t start = pos;
        size_t i = pos;
        bool found = false;
        while (text[i]) {
            if (Str_CharBytes(line + i, nullptr) == 2) {  // a lone lead byte is one byte
                i += 2;
                continue;
            }
            if (text[i] == delimiter) {
                found = true;
                break;
            }
            i++;
        }
        if (!found) {
            // In the blank form the end of the text closes the last argument.
            if (quoted) Debug_Printf("error: 括弧の対応が不正\n");
            else CommandLine_Append(list, line + start, i - start);
            break;
        }
        if (CommandLine_Append(list, line + start, i - start)) break;
        pos = i + 1;
        if (!text[pos]) break;
        while (text[pos] == ' ') pos++;
        if (!text[pos]) break;
        if (quoted) {
            if (text[pos] != '"') {
                if (Str_IsLeadByte(text[pos])) Debug_Printf("[error] 括弧で始まっていない\n");
                else Debug_Printf("error: 括弧で始まっていない\n");
                break;
            }
            pos++;
        }
    }
    return static_cast<int>(list->GetCount());
}
