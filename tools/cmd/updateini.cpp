// Writes an install table ("update.ini") for the install tool. Texts are given in UTF-8 and
// written in code page 932; paths take backslashes.
//   updateini OUT [--caption T] [--title T] [--folder NAME] [--key KEY] [--mb N]
//             [--question LINE]... [--status LINE]... [--dir PATH]... [--file PATH]...
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lib/table_writer.h"

namespace {

// Converts the whole text in one iconv call. On failure, such as malformed UTF-8, it returns false
// and leaves *out as it was.
bool ToCp932(const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input
    // length is enough; the 4 extra bytes keep the buffer non-empty for an empty text.
    std::string result(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &result[0];
    size_t dstLeft = result.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    // Cuts the unused tail: one kanji of 3 UTF-8 bytes gets a buffer of 10, iconv writes 2 and
    // leaves 8, and the result is 2 bytes long.
    result.resize(result.size() - dstLeft);
    *out = result;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr,
                "usage: updateini OUT [--caption T] [--title T] [--folder NAME] [--key KEY] [--mb N]\n"
                "       [--question LINE]... [--status LINE]... [--dir PATH]... [--file PATH]...\n");
        return 2;
    }
    INSTALL_TABLE_SPEC spec;
    bool question = false, status = false;
    for (int i = 2; i < argc; i++) {
        std::string option = argv[i];
        // Every option takes exactly one value, so an option in last place is refused here, before
        // argv[++i] would step past the arguments.
        if (i + 1 >= argc) {
            fprintf(stderr, "updateini: %s needs a value\n", option.c_str());
            return 2;
        }
        std::string value;
        // The ++i leaves i on the value, so the loop's own step reaches the next option, and the
        // message below names the value that failed.
        if (!ToCp932(argv[++i], &value)) {
            fprintf(stderr, "updateini: %s is not convertible to code page 932\n", argv[i]);
            return 2;
        }
        if (option == "--caption") spec.caption = value;
        else if (option == "--title") spec.title = value;
        else if (option == "--folder") spec.folderName = value;
        else if (option == "--key") spec.uninstallKey = value;
        else if (option == "--mb") spec.requiredMB = atoi(value.c_str());
        else if (option == "--question") {
            // The first --question drops the lines that spec started with and later ones append,
            // so given lines replace the defaults instead of following them. --status works the
            // same way.
            if (!question) spec.question.clear();
            question = true;
            spec.question.push_back(value);
        } else if (option == "--status") {
            if (!status) spec.status.clear();
            status = true;
            spec.status.push_back(value);
        } else if (option == "--dir") spec.folders.push_back(value);
        else if (option == "--file") spec.files.push_back(value);
        else {
            fprintf(stderr, "updateini: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (TextTable_WriteFile(argv[1], InstallTable_Build(spec))) {
        fprintf(stderr, "updateini: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
