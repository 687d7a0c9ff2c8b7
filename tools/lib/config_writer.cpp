// Writer of "config.dat" from its text description.
#include "tools/lib/config_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/lib/dat_writer.h"

namespace {

// Block sizes without the kHead bytes in front, indexed by block id, which is also the archive
// entry number. Entry 0 is 32 + 1108 = 1140 bytes long unless a "size" line changes it.
const uint32_t kBlockSize[CONFIG_WRITER_BLOCKS] = {
    1108, 2112, 5660, 1644, 5124, 37092, 3228, 6300, 36688, 1380, 6948, 1404, 18404,
};
// Section names in the same order as kBlockSize: [game] is block 2, with 5660 bytes.
const char* const kBlockName[CONFIG_WRITER_BLOCKS] = {
    "system", "title",   "game", "savedata",  "option",  "album", "music",
    "replay", "theatre", "home", "nameentry", "chapter", "map",
};
// Bytes in front of each block's data, left at zero here. Offsets in the text do not count them,
// so the store functions add kHead.
const uint32_t kHead = 32;

enum Kind { K_U8, K_U16, K_U32, K_I32, K_F32, K_STR };

// For a named numeric field, count is an upper limit: fewer values may be given, and the rest of
// the field stays as it was.
struct Field {
    const char* name;
    uint32_t offset;  // inside the block
    Kind kind;
    uint32_t count;  // values, or the field size for texts
};

// The system block's fields by name.
const Field kSystemFields[] = {
    {"flags", 0x000, K_U32, 1},           {"windowTitle", 0x084, K_STR, 128},
    {"myGamesFolder", 0x104, K_STR, 384}, {"iconFromFile", 0x284, K_U32, 1},
    {"iconFile", 0x288, K_STR, 64},       {"dxSetupProgram", 0x2D8, K_STR, 260},
    {"frameSleepMs", 0x3DC, K_U32, 1},    {"workMemoryMB", 0x3E0, K_U32, 1},
    {"confirmQuit", 0x3E4, K_U32, 1},     {"systemFontSource", 0x3E8, K_I32, 3},
    {"captionFont", 0x3F4, K_I32, 1},     {"numberFont", 0x3F8, K_I32, 1},
    {"textFont", 0x3FC, K_I32, 1},        {"engineKind", 0x400, K_U32, 1},
    {"screenWidth", 0x404, K_U32, 1},     {"screenHeight", 0x408, K_U32, 1},
    {"dialogLayout", 0x40C, K_U32, 4},    {"helpBar", 0x41C, K_U8, 28},
    {"soundEngineKind", 0x438, K_U32, 1}, {"systemSound", 0x43C, K_I32, 5},
    {"gamePad", 0x450, K_U32, 1},
};

// Texts are handled before this is called, so the default stands for the 32-bit kinds.
uint32_t KindSize(Kind k)
{
    switch (k) {
    case K_U8: return 1;
    case K_U16: return 2;
    default: return 4;
    }
}

// Dropping the carriage return as well makes files with CRLF line ends parse like those with LF.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Succeeds only when the whole token is a number. Integers use base 0, so 0x10 is 16 and 010 is 8;
// floats are returned as their bit pattern, 1.0 as 0x3F800000.
bool ParseNumber(const std::string& t, Kind kind, uint32_t* bits)
{
    if (t.empty()) return false;
    char* end = nullptr;
    if (kind == K_F32) {
        float f = strtof(t.c_str(), &end);
        if (*end) return false;
        memcpy(bits, &f, 4);
        return true;
    }
    long long v = strtoll(t.c_str(), &end, 0);
    if (*end) return false;
    switch (kind) {
    case K_U8:
        // The limits span the signed and the unsigned range, so -1 and 255 are both accepted and
        // both stored as 0xFF. Numbers too big for strtoll come back as its extreme values and are
        // refused by these checks too.
        if (v < -128 || v > 255) return false;
        break;
    case K_U16:
        if (v < -32768 || v > 65535) return false;
        break;
    case K_U32:
    case K_I32:
        if (v < INT32_MIN || v > 0xFFFFFFFFll) return false;
        break;
    default: break;
    }
    *bits = static_cast<uint32_t>(v);
    return true;
}

// Writes the low size bytes of v, lowest first: 0x1234 with size 2 becomes 34 12. The caller has
// already checked the range.
void PutLE(std::vector<uint8_t>& e, uint32_t at, uint32_t v, uint32_t size)
{
    for (uint32_t i = 0; i < size; i++) e[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns false so that a caller can report and leave in one statement; ConfigWriter_Parse adds a
// comma and 1 to turn that into its own error code. error may be null.
bool Fail(std::string* error, int line, const std::string& why)
{
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Stores one value list or text into the entry at block offset `offset`.
bool Store(std::vector<uint8_t>& e, uint32_t blockSize, uint32_t offset, Kind kind, uint32_t count, bool fixedCount,
           const std::string& value, std::string* error, int line)
{
    if (kind == K_STR) {
        // Testing offset first keeps the subtraction from wrapping below zero, and subtracting
        // avoids a sum of offset and count that could overflow 32 bits.
        if (count == 0 || offset > blockSize || count > blockSize - offset)
            return Fail(error, line, "text field outside the block");
        if (value.size() > count) return Fail(error, line, "text longer than its field");
        // Clearing the field first removes the tail of a longer text set by an earlier line.
        memset(&e[kHead + offset], 0, count);
        memcpy(&e[kHead + offset], value.data(), value.size());
        return true;
    }
    std::istringstream in(value);
    std::string tok;
    uint32_t n = 0, size = KindSize(kind);
    while (in >> tok) {
        uint32_t bits;
        if (!ParseNumber(tok, kind, &bits)) return Fail(error, line, "bad number '" + tok + "'");
        // Only named fields have this limit; lists given by "@" offset may run to the end of the
        // block.
        if (fixedCount && n >= count) return Fail(error, line, "too many values");
        // The position is computed in 64 bits so that a large offset cannot wrap past the check.
        // The third dialogLayout value goes to 0x40C + 2 * 4 = 0x414.
        uint64_t at = static_cast<uint64_t>(offset) + static_cast<uint64_t>(n) * size;
        if (at + size > blockSize) return Fail(error, line, "value outside the block");
        PutLE(e, kHead + static_cast<uint32_t>(at), bits, size);
        n++;
    }
    if (n == 0) return Fail(error, line, "no value");
    return true;
}

// Stores entry `index` of a button table at block offset `offset`: 5 to 18 numbers, the rest
// of the 18 fields defaulting to 0 and the neighbour links to -1.
bool StoreButton(std::vector<uint8_t>& e, uint32_t blockSize, uint32_t offset, uint32_t index, const std::string& value,
                 std::string* error, int line)
{
    // Fields 0 to 9 default to 0 and fields 10 to 17, the links, to -1. All 18 are gathered before
    // anything is stored, so a bad line never leaves half a button.
    enum { FIELDS = 18, LINKS_FROM = 10 };
    int32_t fields[FIELDS] = {};
    for (int i = LINKS_FROM; i < FIELDS; i++) fields[i] = -1;
    std::istringstream in(value);
    std::string tok;
    int n = 0;
    while (in >> tok) {
        uint32_t bits;
        if (!ParseNumber(tok, K_I32, &bits)) return Fail(error, line, "bad number '" + tok + "'");
        if (n >= FIELDS) return Fail(error, line, "too many values");
        fields[n++] = static_cast<int32_t>(bits);
    }
    if (n < 5) return Fail(error, line, "a button needs at least x y w h enabled");
    // One button takes 72 bytes: index 2 of a table at offset 256 starts at 256 + 144 = 400.
    const uint64_t at = static_cast<uint64_t>(offset) + static_cast<uint64_t>(index) * (FIELDS * 4);
    if (at + FIELDS * 4 > blockSize) return Fail(error, line, "button outside the block");
    for (int i = 0; i < FIELDS; i++)
        PutLE(e, kHead + static_cast<uint32_t>(at) + 4 * i, static_cast<uint32_t>(fields[i]), 4);
    return true;
}

}  // namespace

uint32_t ConfigWriter_BlockSize(uint32_t id) { return id < CONFIG_WRITER_BLOCKS ? kBlockSize[id] : 0; }

// Goes through the text line by line and stops at the first error, returning 1 with *out partly
// filled. A later line overwrites an earlier one at the same place, and a section may be opened
// again without losing its contents.
int ConfigWriter_Parse(const std::string& text, CONFIG_WRITER_ENTRIES* out, std::string* error)
{
    // Each entry starts at its full size, so the checks against kBlockSize hold for every store,
    // whatever a "size" line asks for.
    for (uint32_t i = 0; i < CONFIG_WRITER_BLOCKS; i++) out->entry[i].assign(kHead + kBlockSize[i], 0);
    uint32_t storedSize[CONFIG_WRITER_BLOCKS];
    for (uint32_t i = 0; i < CONFIG_WRITER_BLOCKS; i++) storedSize[i] = kHead + kBlockSize[i];

    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // -1 means that no section is open yet; values are refused until one is.
    int block = -1;
    while (std::getline(in, raw)) {
        line++;
        std::string s = Trim(raw);
        // A # starts a comment only at the beginning of a line; elsewhere it belongs to the value.
        if (s.empty() || s[0] == '#') continue;
        if (s[0] == '[') {
            size_t close = s.find(']');
            if (close == std::string::npos) return Fail(error, line, "unclosed section"), 1;
            std::string name = s.substr(1, close - 1);
            block = -1;
            for (int i = 0; i < CONFIG_WRITER_BLOCKS; i++)
                if (name == kBlockName[i]) block = i;
            if (block < 0) return Fail(error, line, "unknown block '" + name + "'"), 1;
            continue;
        }
        if (block < 0) return Fail(error, line, "value outside a section"), 1;
        // The first = splits the line, so the value may contain more of them.
        size_t eq = s.find('=');
        if (eq == std::string::npos) return Fail(error, line, "expected key = value"), 1;
        std::string key = Trim(s.substr(0, eq));
        std::string value = Trim(s.substr(eq + 1));
        std::vector<uint8_t>& e = out->entry[block];
        uint32_t bsize = kBlockSize[block];

        if (key == "size") {
            uint32_t v;
            if (!ParseNumber(value, K_U32, &v)) return Fail(error, line, "bad size"), 1;
            // The size excludes the kHead bytes: "size = 100" gives an entry of 132 bytes. It is
            // only noted here, so its place within the section does not matter.
            storedSize[block] = kHead + v;
            continue;
        }
        // Writes by raw offset, which works in any block: "@0x40 u16 = 1 2 3" fills 0x40, 0x42 and
        // 0x44.
        if (key[0] == '@') {
            // @offset kind [fieldSize]
            std::istringstream k(key.substr(1));
            std::string offText, kindText;
            uint32_t fieldSize = 0;
            k >> offText >> kindText;
            uint32_t offset;
            if (!ParseNumber(offText, K_U32, &offset)) return Fail(error, line, "bad offset"), 1;
            Kind kind;
            if (kindText == "u8") kind = K_U8;
            else if (kindText == "u16") kind = K_U16;
            else if (kindText == "u32") kind = K_U32;
            else if (kindText == "i32") kind = K_I32;
            else if (kindText == "f32") kind = K_F32;
            else if (kindText == "button") {
                uint32_t index;
                std::string indexText;
                if (!(k >> indexText) || !ParseNumber(indexText, K_U32, &index))
                    return Fail(error, line, "button without its index"), 1;
                if (!StoreButton(e, bsize, offset, index, value, error, line)) return 1;
                continue;
            } else if (kindText == "str") {
                kind = K_STR;
                // The field size is read as decimal, while the offset and the button index also
                // take the 0x form.
                if (!(k >> fieldSize)) return Fail(error, line, "text without its field size"), 1;
            } else return Fail(error, line, "unknown kind '" + kindText + "'"), 1;
            if (!Store(e, bsize, offset, kind, fieldSize, false, value, error, line)) return 1;
            continue;
        }
        if (block != 0) return Fail(error, line, "named keys exist only in [system]"), 1;
        const Field* f = nullptr;
        for (const Field& cand : kSystemFields)
            if (key == cand.name) f = &cand;
        if (!f) return Fail(error, line, "unknown key '" + key + "'"), 1;
        if (!Store(e, bsize, f->offset, f->kind, f->count, true, value, error, line)) return 1;
    }
    // Applies the noted sizes last: a smaller one cuts the end of the entry off, a larger one adds
    // zeros.
    for (uint32_t i = 0; i < CONFIG_WRITER_BLOCKS; i++) out->entry[i].resize(storedSize[i], 0);
    return 0;
}

// Archive entry i is block i, so the order of this list must not change.
std::vector<uint8_t> ConfigWriter_Archive(const CONFIG_WRITER_ENTRIES& entries)
{
    std::vector<DAT_WRITER_ENTRY> list;
    for (uint32_t i = 0; i < CONFIG_WRITER_BLOCKS; i++) list.push_back(DatWriter_Raw(entries.entry[i]));
    return DatWriter_Build(list);
}

// The file is opened only after the text has parsed, so an error in the text leaves an existing
// file alone.
int ConfigWriter_WriteFile(const std::string& text, const char* path, std::string* error)
{
    CONFIG_WRITER_ENTRIES entries;
    if (ConfigWriter_Parse(text, &entries, error) != 0) return 1;
    std::vector<uint8_t> bytes = ConfigWriter_Archive(entries);
    FILE* f = fopen(path, "wb");
    if (!f) {
        if (error) *error = std::string("cannot write ") + path;
        return 1;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it also runs after a short write; its result counts because
    // buffered bytes may fail to reach the disk only then.
    ok = (fclose(f) == 0) && ok;
    if (!ok && error) *error = std::string("cannot write ") + path;
    return ok ? 0 : 1;
}
