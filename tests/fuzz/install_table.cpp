// The table reader and the install tool's table check over arbitrary bytes: every kept line and
// field is read back, and a table that passes the check has every line, field and entry that
// the tool later reads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "installer/install_job.h"
#include "installer/texttable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // An exactly sized copy, so that any read past the end is seen.
    std::vector<char> input(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    for (uint32_t flags = 0; flags < 4; flags++) {
        CTEXT_TABLE table(flags & 1 ? '\t' : ' ');
        if (table.Load(input.data(), uint32_t(input.size()), flags) != 0) __builtin_trap();
        size_t total = 0;
        for (uint32_t line = 0; line <= table.GetLineCount(); line++) {
            for (uint32_t f = 0; f <= table.GetFieldCount(line); f++) {
                const char* s = table.GetString(line, f, TEXT_SKIP_BLANKS | TEXT_SKIP_TABS);
                if (f < table.GetFieldCount(line) && !s) __builtin_trap();
                if (s) total += strlen(s);
                table.GetInt(line, f);
            }
        }
        if (total > size) __builtin_trap();  // fields never hold more than the text
        if (Install_CheckTable(table, nullptr) == 0) {
            int folders = table.GetInt(INSTALL_LINE_FOLDERS, 0);
            int files = table.GetInt(INSTALL_LINE_FILES, 0);
            for (int i = 0; i < folders + files; i++) {
                const char* entry = table.GetString(uint32_t(INSTALL_LINE_FIRST_ENTRY + i), 0);
                if (!entry || !entry[0] || Install_CheckEntry(entry) != 0) __builtin_trap();
            }
            if (!table.GetString(INSTALL_LINE_PRODUCT, 2) || !table.GetString(INSTALL_LINE_CAPTION, 0))
                __builtin_trap();
        }
    }
    return 0;
}
