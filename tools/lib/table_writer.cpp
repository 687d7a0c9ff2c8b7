/*
 * Lays out rows of cells, joins them into one text and stores text on disk. InstallTable_Build
 * passes its rows to TextTable_Build, which ends each with the default CR LF.
 */
#include "tools/lib/table_writer.h"

#include <cstdio>

std::string TextTable_Build(const std::vector<std::vector<std::string>>& lines, const char* eol)
{
    std::string out;
    for (const auto& line : lines) {
        for (size_t i = 0; i < line.size(); i++) {
            if (i) out += '\t';
            out += line[i];
        }
        out += eol;
    }
    return out;
}

std::string InstallTable_Build(const INSTALL_TABLE_SPEC& spec)
{
    std::vector<std::vector<std::string>> lines;
    auto comment = [&](const char* text) {
        if (spec.withComments) {
            lines.push_back({std::string("// ") + text});
            // A row without cells still gets its eol, which makes the empty line.
            lines.push_back({});
        }
    };
    comment("caption");
    lines.push_back({spec.caption});
    comment("title, folder name, uninstall key");
    lines.push_back({spec.title, spec.folderName, spec.uninstallKey});
    lines.push_back(spec.question);
    lines.push_back({std::to_string(spec.requiredMB)});
    lines.push_back(spec.status);
    // Both counts precede both lists and come from the vectors, so they match the rows below.
    lines.push_back({std::to_string(spec.folders.size())});
    lines.push_back({std::to_string(spec.files.size())});
    comment("folders");
    for (const auto& f : spec.folders) lines.push_back({f});
    comment("files");
    for (const auto& f : spec.files) lines.push_back({f});
    return TextTable_Build(lines);
}

int TextTable_WriteFile(const char* path, const std::string& text)
{
    // Binary mode keeps Windows from turning CR LF into CR CR LF.
    FILE* f = fopen(path, "wb");
    if (!f) return 1;
    size_t n = fwrite(text.data(), 1, text.size(), f);
    // Closing flushes buffered bytes, so a full disk may show only here.
    int closed = fclose(f);
    return (n == text.size() && closed == 0) ? 0 : 1;
}
