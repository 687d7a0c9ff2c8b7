// fontatlas: renders the Shift-JIS glyph ranges of a TrueType font into a font atlas file.
#include "tools/hostlib/font_atlas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Collects the options into one build request, renders the atlas in memory and writes it out as a
// single block. Fields with no option keep the defaults of FONT_ATLAS_BUILD. The output file is
// opened only after the build has succeeded, so a bad option or a failed build leaves an existing
// atlas untouched.
static const char kHelp[] =
    "usage: fontatlas FONT.ttf OUT.atlas [options]\n"
    "Renders the glyphs of the Shift-JIS ranges into an atlas of square cells.\n"
    "  --cell N       cell size and pixel size of the face (default 24)\n"
    "  --ranges M     mask of the ranges: bit 0 0x20-0x7E, 1 0xA1-0xDF, 2 0x8140-0x84BE,\n"
    "                 3 0x889F-0x9872, 4 0x989F-0x9FFC, 5 0xE040-0xEAA4 (default 0x3F)\n"
    "  --advances     write a table of each glyph's advance\n"
    "  --columns N    cells per row (default: a near-square grid)\n"
    "  --help         this text\n";

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, argc < 3 ? stderr : stdout);
        return argc < 3 ? 2 : 0;
    }
    FONT_ATLAS_BUILD req;
    req.fontPath = argv[1];
    const std::string outPath = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference: reading the value also steps the loop past it, so the value is
        // not taken for the next option. A missing value or trailing characters such as "24px"
        // give false.
        auto number = [&](uint32_t* v) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            unsigned long n = std::strtoul(argv[++i], &end, 0);
            if (!end || *end) return false;
            *v = static_cast<uint32_t>(n);
            return true;
        };
        bool ok = true;
        if (arg == "--cell") ok = number(&req.cellSize);
        else if (arg == "--ranges") ok = number(&req.rangeMask);
        else if (arg == "--columns") ok = number(&req.columns);
        else if (arg == "--advances") req.withAdvances = true;
        else if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else ok = false;
        // Unknown options and bad numbers both end here, and the message names the option rather
        // than its value.
        if (!ok) {
            std::fprintf(stderr, "fontatlas: bad argument %s\n%s", arg.c_str(), kHelp);
            return 2;
        }
    }
    FONT_ATLAS_IMAGE image;
    std::string error;
    if (FontAtlas_Build(req, &image, &error) != 0) {
        std::fprintf(stderr, "fontatlas: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = FontAtlas_Write(image);
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state in which write does nothing, so this one
    // check catches that as well.
    if (!out) {
        std::fprintf(stderr, "fontatlas: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
