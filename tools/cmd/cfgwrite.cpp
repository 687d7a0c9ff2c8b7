// Writes "config.dat" from a text description (see tools/lib/config_writer.h). The description
// is UTF-8; its texts are stored in code page 932.
//   cfgwrite IN.txt OUT.dat
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/lib/config_writer.h"

namespace {

// Turns the description into a binary configuration in two steps: the whole text is converted in
// memory, then the converted text goes to the config writer. Text that does not convert stops the
// run before the writer is called. Wrong usage exits with 2, a failure with 1.
bool ToCp932(const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Room for the worst case: no character grows in code page 932, as a kana takes 3 bytes in
    // UTF-8 and 2 here.
    std::string result(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &result[0];
    size_t dstLeft = result.size();
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    // iconv counts dstLeft down, so the difference is the length written: 22 - 20 = 2 for one
    // kana.
    result.resize(result.size() - dstLeft);
    *out = result;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: cfgwrite IN.txt OUT.dat\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "cfgwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string sjis;
    if (!ToCp932(text.str(), &sjis)) {
        fprintf(stderr, "cfgwrite: %s is not UTF-8 text that code page 932 can hold\n", argv[1]);
        return 1;
    }
    std::string error;
    if (ConfigWriter_WriteFile(sjis, argv[2], &error) != 0) {
        fprintf(stderr, "cfgwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
