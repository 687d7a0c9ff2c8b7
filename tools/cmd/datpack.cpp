// datpack: builds a ".dat" archive from files, one entry per file in the order given.
#include "tools/lib/dat_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Walks the arguments once from left to right, and each file is read and queued with the mode and
// decoder id in force at that point. The archive is written only after the last argument, so a bad
// option or an unreadable file ends the run with no output made. Usage errors exit with 2, read
// and write failures with 1.
static const char kHelp[] =
    "usage: datpack OUT.dat [options and files...]\n"
    "Writes one archive entry per file, numbered from 0 in the order given.\n"
    "A mode option applies to the files after it (default --raw):\n"
    "  --raw          the file's bytes as they are, no blob header\n"
    "  --store        a blob: 16-byte header, bytes unpacked\n"
    "  --lzss         a blob with an LZSS payload (decoder id 10)\n"
    "  --zlib         a blob with a zlib payload (decoder id 0)\n"
    "  --decoder N    the decoder id written for the files after it (N >= 0),\n"
    "                 or 'auto' for the mode's own (10 for --lzss, else 0)\n"
    "  --help         this text\n";

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kHelp, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string outPath = argv[1];
    DAT_STORE_MODE mode = DAT_STORE_RAW;
    // -1 means the mode's own id; it lies outside the 32-bit range that --decoder accepts, so it
    // cannot clash with a given one.
    int64_t decoder = -1;
    CDAT_WRITER writer;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--raw") {
            mode = DAT_STORE_RAW;
        } else if (arg == "--store") {
            mode = DAT_STORE_BLOB;
        } else if (arg == "--lzss") {
            mode = DAT_STORE_LZSS;
        } else if (arg == "--zlib") {
            mode = DAT_STORE_ZLIB;
        } else if (arg == "--decoder") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "datpack: --decoder needs a value\n");
                return 2;
            }
            const std::string v = argv[++i];
            if (v == "auto") {
                decoder = -1;
            } else {
                char* end = nullptr;
                // Base 0 takes decimal, 0x hex and octal with a leading 0: "0x10" is 16, "010" is
                // 8.
                const unsigned long long n = std::strtoull(v.c_str(), &end, 0);
                // An empty value needs its own test, because end then points at the terminator
                // just as after a good number. "-1" wraps to the largest 64-bit value and fails
                // the upper bound.
                if (v.empty() || *end || n > 0xFFFFFFFFull) {
                    std::fprintf(stderr, "datpack: bad decoder id '%s'\n", v.c_str());
                    return 2;
                }
                decoder = static_cast<int64_t>(n);
            }
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "datpack: unknown option '%s'\n", arg.c_str());
            return 2;
        } else {
            std::ifstream in(arg, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "datpack: cannot read '%s'\n", arg.c_str());
                return 1;
            }
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            writer.Add(bytes, mode, decoder);
        }
    }
    try {
        if (!writer.WriteTo(outPath)) {
            std::fprintf(stderr, "datpack: cannot write '%s'\n", outPath.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
