// sasm: assembles script sources into compiled scripts, packs them into a script archive, and
// disassembles compiled scripts back into source form; prints the script reference page.
#include "platform/dat.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/script_asm.h"
#include "tools/lib/script_reference.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

static const char kHelp[] =
    "usage: sasm asm IN.s OUT.bin         assemble one source into a compiled script\n"
    "       sasm pack OUT.dat IN.s...     assemble sources into an archive, entry i = i-th source\n"
    "       sasm dis IN.bin               print a compiled script as source\n"
    "       sasm dis IN.dat ENTRY         print an archive entry as source\n"
    "       sasm ref                      print the script reference (docs/script-reference.md)\n";

// Replaces *out with the bytes of the whole file. Binary mode keeps them unchanged, so one reader
// serves source text as well as compiled scripts; an empty file gives an empty vector and true.
static bool ReadAll(const std::string& path, std::vector<uint8_t>* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Reads and assembles one source, and prints the reason itself when that fails, so the asm and
// pack verbs only have to return 1. Assembler errors start with the source path, which tells the
// sources of a pack run apart.
static bool AssembleFile(const std::string& path, std::vector<uint8_t>* out)
{
    std::vector<uint8_t> text;
    if (!ReadAll(path, &text)) {
        std::fprintf(stderr, "sasm: cannot read %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!Sasm_Assemble(std::string(text.begin(), text.end()), out, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "--help" || verb == "-h") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // The argument count is part of each verb's match, so "sasm ref extra" passes every branch and
    // ends at the usage text.
    if (verb == "ref" && argc == 2) {
        std::string text, error;
        if (!ScriptReference_Markdown(&text, &error)) {
            std::fprintf(stderr, "sasm: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (verb == "asm" && argc == 4) {
        std::vector<uint8_t> bytes;
        if (!AssembleFile(argv[2], &bytes)) return 1;
        // The output is opened only after assembly has succeeded, so a source with an error leaves
        // an existing output file as it was.
        std::ofstream f(argv[3], std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f.good()) {
            std::fprintf(stderr, "sasm: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (verb == "pack" && argc >= 4) {
        CDAT_WRITER writer;
        // Argument order sets the entry numbers: argv[3] becomes entry 0, argv[4] entry 1. The
        // first source that fails ends the run before WriteTo, so no archive is written from part
        // of the list.
        for (int i = 3; i < argc; ++i) {
            std::vector<uint8_t> bytes;
            if (!AssembleFile(argv[i], &bytes)) return 1;
            writer.Add(bytes, DAT_STORE_RAW);  // scripts are used as stored
        }
        if (!writer.WriteTo(argv[2])) {
            std::fprintf(stderr, "sasm: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (verb == "dis" && (argc == 3 || argc == 4)) {
        std::vector<uint8_t> bytes;
        if (argc == 3) {
            if (!ReadAll(argv[2], &bytes)) {
                std::fprintf(stderr, "sasm: cannot read %s\n", argv[2]);
                return 1;
            }
        } else {
            char* end = nullptr;
            const unsigned long entry = std::strtoul(argv[3], &end, 10);
            CDAT dat;
            // The order of the tests matters. The number must be non-empty and read to its end
            // ("3x" stops at x), the archive must open before its count is asked for, and the
            // entry is compared at full width before the casts, so a huge number cannot shrink
            // into a valid index.
            if (!*argv[3] || *end || dat.Open(argv[2]) || entry >= dat.GetCount() ||
                dat.LoadRange(static_cast<uint32_t>(entry), static_cast<uint32_t>(entry) + 1)) {
                std::fprintf(stderr, "sasm: cannot read entry %s of %s\n", argv[3], argv[2]);
                return 1;
            }
            // The bytes are copied because dat is destroyed at the end of this block, while the
            // disassembler call that both forms share comes after it.
            const uint8_t* p = dat.GetCachedEntry(static_cast<uint32_t>(entry));
            bytes.assign(p, p + dat.GetEntrySize(static_cast<uint32_t>(entry)));
        }
        std::string text, error;
        if (!Sasm_Disassemble(bytes, &text, &error)) {
            std::fprintf(stderr, "sasm: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::fputs(kHelp, stderr);
    return 2;
}
