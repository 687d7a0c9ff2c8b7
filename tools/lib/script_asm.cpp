// Assembler and disassembler of compiled scripts (see script_asm.h for the text form).
#include "tools/lib/script_asm.h"

#include "script/command_table.h"
#include "script/opcodes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "platform/util/bytes.h"
#include "platform/util/path.h"

namespace {

// The opcode table: the core instructions and the engine commands, from the machine's lists.
const SASM_OPCODE kOpcodes[] = {
#define SASM_CORE_ROW(n, id, name, mnemonic, kinds) {n, mnemonic, kinds},
    SCRIPT_OPCODE_ALL(SASM_CORE_ROW)
#undef SASM_CORE_ROW
#define SASM_COMMAND_ROW(n, name, kinds, args, results, handler) {n, #name, kinds},
        SCRIPT_COMMANDS(SASM_COMMAND_ROW)
#undef SASM_COMMAND_ROW
};

// Opcodes that have no instruction at all; the disassembler shows them as raw bytes.
bool IsHole(int op) { return op >= 0 && op < SCRIPT_COMMAND_FIRST && !kScriptOpcodeLookup.core[op]; }

// Kinds after expanding dispatch: 'd' becomes 'n' followed by the operands of opcode n.
std::string ExpandDispatch(const std::string& kinds, size_t at, uint32_t n)
{
    // An n above 255 or without a table row adds nothing, so the dispatch then keeps just its own
    // operand. With kinds "sd", at = 1 and a target that takes "rn", the result is "snrn"; the 'd'
    // is gone, so the same position is not expanded twice.
    std::string rest;
    const SASM_OPCODE* target = n < 256 ? Sasm_FindOpcode(static_cast<int>(n)) : nullptr;
    if (target) rest = target->operands;
    return kinds.substr(0, at) + "n" + rest + kinds.substr(at + 1);
}

// ---------------------------------------------------------------------------------------------
// Assembler

enum TokenKind { TK_IDENT, TK_STRING, TK_TYPE, TK_COMMA, TK_COLON };

// One lexical unit of a line. Numbers, registers, labels, directives and mnemonics all arrive as
// TK_IDENT; Sasm_Assemble tells them apart by their place in the line and their spelling.
struct Token {
    TokenKind kind;
    std::string text;  // identifier or number text; for strings the code page 932 bytes
    uint32_t type;     // TK_TYPE
};

bool HexDigit(char c, int* v)
{
    if (c >= '0' && c <= '9') *v = c - '0';
    else if (c >= 'a' && c <= 'f') *v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') *v = c - 'A' + 10;
    else return false;
    return true;
}

// Converts the UTF-8 text of a literal; ASCII passes through unchanged.
bool FlushText(std::string* text, std::string* out)
{
    if (text->empty()) return true;
    bool ascii = true;
    for (unsigned char c : *text) ascii = ascii && c < 0x80;
    if (ascii) {
        *out += *text;
    } else {
        std::string converted;
        if (!Sasm_Utf8ToCp932(*text, &converted)) return false;
        *out += converted;
    }
    // Emptying the pending text keeps a later flush from adding it a second time.
    text->clear();
    return true;
}

// Splits one line, without its newline, into tokens. Blanks, including the '\r' of a CRLF file,
// only separate, and ';' ends the line. A string is consumed whole by its own branch, so a ';',
// ',' or ':' between quotes is plain text. On false, *error is set and tokens may hold the part
// read so far.
bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == ',') {
            tokens->push_back({TK_COMMA, ",", 0});
            ++i;
        } else if (c == ':') {
            tokens->push_back({TK_COLON, ":", 0});
            ++i;
        } else if (c == '{') {
            const size_t close = line.find('}', i);
            if (close == std::string::npos) {
                *error = "unclosed type prefix";
                return false;
            }
            const std::string digits = line.substr(i + 1, close - i - 1);
            char* end = nullptr;
            // Base 0 also accepts hex and leading-zero octal, so {010} is type 8, while
            // ParseNumber reads 010 as ten.
            const unsigned long t = std::strtoul(digits.c_str(), &end, 0);
            if (digits.empty() || *end || t > 255) {
                *error = "bad type prefix {" + digits + "}";
                return false;
            }
            tokens->push_back({TK_TYPE, digits, static_cast<uint32_t>(t)});
            i = close + 1;
        } else if (c == '"') {
            // text gathers UTF-8 that still needs conversion, bytes the finished code page 932
            // result. Converting whole runs instead of single chars keeps multi-byte sequences
            // together.
            std::string bytes, text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d != '\\') {
                    text += d;
                    ++i;
                    continue;
                }
                if (i + 1 >= line.size()) {
                    *error = "escape at the end of the line";
                    return false;
                }
                const char e = line[i + 1];
                i += 2;
                if (e == 'x') {
                    int hi, lo;
                    if (i + 2 > line.size() || !HexDigit(line[i], &hi) || !HexDigit(line[i + 1], &lo)) {
                        *error = "\\x needs two hex digits";
                        return false;
                    }
                    i += 2;
                    // The text before the escape is converted first so that the raw byte lands
                    // after it. The byte itself skips conversion, which lets a literal hold bytes
                    // that have no UTF-8 form.
                    if (!FlushText(&text, &bytes)) {
                        *error = "text without a code page 932 form";
                        return false;
                    }
                    bytes += static_cast<char>(hi * 16 + lo);
                    continue;
                }
                if (e == 'n') text += '\n';
                else if (e == 't') text += '\t';
                else if (e == '"' || e == '\\') text += e;
                else {
                    *error = std::string("unknown escape \\") + e;
                    return false;
                }
            }
            if (!closed) {
                *error = "unclosed string";
                return false;
            }
            if (!FlushText(&text, &bytes)) {
                *error = "text without a code page 932 form";
                return false;
            }
            // A NUL ends a string in the string area, so one inside a literal, possible through
            // \x00, would split it in two when read back.
            if (bytes.find('\0') != std::string::npos) {
                *error = "a string cannot hold a NUL byte (use .sbytes)";
                return false;
            }
            tokens->push_back({TK_STRING, bytes, 0});
        } else {
            size_t j = i;
            // '.', '-' and '+' count as word characters so that .header and -5 come out as one
            // token; 5-3 also becomes one token, which ParseNumber refuses. The casts are needed
            // because isalnum is undefined for negative values.
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_' ||
                                       line[j] == '.' || line[j] == '-' || line[j] == '+'))
                ++j;
            if (j == i) {
                *error = std::string("unexpected character '") + c + "'";
                return false;
            }
            tokens->push_back({TK_IDENT, line.substr(i, j - i), 0});
            i = j;
        }
    }
    return true;
}

// Takes an optional sign and then decimal or 0x hex digits, and gives the 32-bit pattern. The
// range runs from -2147483648 to 4294967295, so -1 and 0xFFFFFFFF yield the same value. *out is
// written only on success.
bool ParseNumber(const std::string& s, uint32_t* out)
{
    if (s.empty()) return false;
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // strtoull would itself skip spaces and take a second sign, so a digit is demanded here first.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    errno = 0;
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    const unsigned long long v = std::strtoull(p, &end, hex ? 16 : 10);
    if (*end || errno) return false;
    if (negative) {
        if (v > 0x80000000ull) return false;
        *out = static_cast<uint32_t>(0u - static_cast<uint32_t>(v));
    } else {
        if (v > 0xFFFFFFFFull) return false;
        *out = static_cast<uint32_t>(v);
    }
    return true;
}

// Matches r0 to r15 only: r05 falls to the leading-zero test and r16 to the range test, by which
// time *n has been written. Both of those words then count as label names.
bool IsRegister(const std::string& s, uint32_t* n)
{
    if (s.size() < 2 || s.size() > 3 || s[0] != 'r') return false;
    for (size_t i = 1; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    if (s.size() == 3 && s[1] == '0') return false;
    *n = static_cast<uint32_t>(std::atoi(s.c_str() + 1));
    return *n < 16;
}

// A name that reads as a register is refused, because as an operand it would be taken for the
// register and the label could not be reached.
bool IsLabelName(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    uint32_t n;
    return !IsRegister(s, &n);
}

// One parsed operand. value holds the register number, the number or the string-area offset; for
// LABEL it stays 0 and the offset is looked up by name once all lines are read. hasType means that
// a {n} prefix was given, and type then replaces the default.
struct Operand {
    bool hasType = false;
    uint8_t type = 0;
    enum { REG, NUM, LABEL, STR } form = NUM;
    uint32_t value = 0;
    std::string label;
};

// One piece of the code section, kept until all label offsets are known. Raw items use bytes
// alone; instructions use opcode, kinds and operands, with one operand for each letter of kinds
// after dispatch is expanded.
struct Item {
    int line = 0;
    bool raw = false;            // raw bytes
    std::vector<uint8_t> bytes;  // raw
    int opcode = 0;
    std::string kinds;
    std::vector<Operand> operands;
};

// The strings that follow the code; first maps a text to the offset of its earliest copy. Literal
// reuses that copy, while Append adds a new one in any case. Literal calls with ab, c and ab
// return 0, 3 and 0 and leave 5 bytes.
struct StringArea {
    std::string bytes;
    std::map<std::string, uint32_t> first;

    uint32_t Literal(const std::string& s)
    {
        auto it = first.find(s);
        if (it != first.end()) return it->second;
        return Append(s);
    }
    uint32_t Append(const std::string& s)
    {
        const uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes += s;
        bytes += '\0';
        // emplace leaves an existing entry alone, so a repeated text keeps pointing at its
        // earliest copy; the disassembler's literalAt relies on that.
        first.emplace(s, at);
        return at;
    }
};

// Values sit at even distances from the start of the list and commas at odd ones. A directive with
// nothing after it is accepted as an empty list.
bool ParseByteList(const std::vector<Token>& t, size_t from, std::vector<uint8_t>* out, std::string* error)
{
    for (size_t i = from; i < t.size(); ++i) {
        if ((i - from) % 2 == 1) {
            if (t[i].kind != TK_COMMA) {
                *error = "expected ','";
                return false;
            }
            continue;
        }
        uint32_t v;
        if (t[i].kind != TK_IDENT || !ParseNumber(t[i].text, &v) || v > 255) {
            *error = "expected a byte value";
            return false;
        }
        out->push_back(static_cast<uint8_t>(v));
    }
    // An even count means that the list ends in a comma: "1,2" is 3 tokens and passes, "1," is 2
    // and fails.
    if (t.size() > from && (t.size() - from) % 2 == 0) {
        *error = "trailing ','";
        return false;
    }
    return true;
}

}  // namespace

// Scans the table in order, so the first matching row wins, and the pointer stays valid because
// the table is constant. Null means that the opcode has no row.
const SASM_OPCODE* Sasm_FindOpcode(int opcode)
{
    for (const SASM_OPCODE& o : kOpcodes) {
        if (o.opcode == opcode) return &o;
    }
    return nullptr;
}

// The comparison is exact, so upper and lower case differ.
const SASM_OPCODE* Sasm_FindMnemonic(const std::string& name)
{
    for (const SASM_OPCODE& o : kOpcodes) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

// Works in two passes. The first reads the lines, collects items and strings and advances offset
// by the size of each item, so that labels get their final code offsets. The second writes the
// bytes and fills in the labels, which may therefore be used before they are defined. out is
// changed only once the whole source has been accepted.
bool Sasm_Assemble(const std::string& source, std::vector<uint8_t>* out, std::string* error)
{
    std::vector<Item> items;
    std::map<std::string, uint32_t> labels;
    StringArea strings;
    uint32_t header[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Size of the code so far, the head not counted. It has to grow by exactly what the second
    // pass writes, or labels would point to the wrong places.
    uint32_t offset = 0;
    int lineNo = 0;
    std::string err;
    // Returns false so that a caller can report and leave in one statement. lineNo is captured by
    // reference, so the message names the line being handled in either pass.
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };

    size_t pos = 0;
    while (pos <= source.size()) {
        size_t eol = source.find('\n', pos);
        // A last line without a newline ends at the end of the source; pos then becomes size + 1,
        // which stops the loop.
        if (eol == std::string::npos) eol = source.size();
        const std::string line = source.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;

        std::vector<Token> t;
        if (!Tokenize(line, &t, &err)) return fail(err);
        size_t i = 0;
        if (t.size() >= 2 && t[0].kind == TK_IDENT && t[1].kind == TK_COLON) {
            if (!IsLabelName(t[0].text)) return fail("bad label name '" + t[0].text + "'");
            // The label takes the offset before this line's instruction, which may follow on the
            // same line. A label alone on its line marks the next item or the end of the code.
            if (!labels.emplace(t[0].text, offset).second) return fail("label '" + t[0].text + "' defined twice");
            i = 2;
        }
        if (i >= t.size()) continue;
        if (t[i].kind != TK_IDENT) return fail("expected an instruction");
        const std::string word = t[i].text;
        ++i;

        if (word == ".header") {
            uint32_t n, v;
            // Word 2 is the code length, which is filled in after the second pass, so the source
            // may not set it.
            if (t.size() != i + 2 || t[i].kind != TK_IDENT || t[i + 1].kind != TK_IDENT ||
                !ParseNumber(t[i].text, &n) || !ParseNumber(t[i + 1].text, &v) || n > 7 || n == 2)
                return fail(".header takes a word number (0, 1, 3 to 7) and a value");
            header[n] = v;
            continue;
        }
        if (word == ".byte" || word == ".sbytes") {
            std::vector<uint8_t> bytes;
            if (!ParseByteList(t, i, &bytes, &err)) return fail(err);
            if (word == ".sbytes") {
                // These bytes get no terminator and no entry in first, so no literal reuses them,
                // yet they shift the offsets of later strings.
                strings.bytes.append(bytes.begin(), bytes.end());
            } else {
                Item item;
                item.line = lineNo;
                item.raw = true;
                item.bytes = bytes;
                offset += static_cast<uint32_t>(bytes.size());
                items.push_back(item);
            }
            continue;
        }
        if (word == ".string") {
            if (t.size() != i + 1 || t[i].kind != TK_STRING) return fail(".string takes one string");
            // Appends even when the text is already there, so a source can rebuild an area that
            // holds duplicates.
            strings.Append(t[i].text);
            continue;
        }

        Item item;
        item.line = lineNo;
        if (word == "cmd") {
            uint32_t n;
            if (t.size() != i + 1 || t[i].kind != TK_IDENT || !ParseNumber(t[i].text, &n) || n > 255)
                return fail("cmd takes an opcode number 0 to 255");
            // kinds stays empty, so only the opcode byte is written, whatever operands the table
            // lists for that opcode.
            item.opcode = static_cast<int>(n);
            items.push_back(item);
            offset += 1;
            continue;
        }
        const SASM_OPCODE* op = Sasm_FindMnemonic(word);
        if (!op) return fail("unknown instruction '" + word + "'");
        item.opcode = op->opcode;
        item.kinds = op->operands;
        // Operands, separated by commas.
        while (i < t.size()) {
            if (!item.operands.empty()) {
                if (t[i].kind != TK_COMMA) return fail("expected ','");
                if (++i >= t.size()) return fail("operand expected after ','");
            }
            Operand o;
            if (t[i].kind == TK_TYPE) {
                o.hasType = true;
                o.type = static_cast<uint8_t>(t[i].type);
                if (++i >= t.size()) return fail("operand expected after the type prefix");
            }
            const size_t index = item.operands.size();
            if (index >= item.kinds.size()) return fail("too many operands for '" + word + "'");
            const Token& v = t[i++];
            uint32_t n;
            if (v.kind == TK_STRING) {
                o.form = Operand::STR;
                // Literals enter the area in the order of their first use; the disassembler
                // replays this order to decide whether it needs .string lines.
                o.value = strings.Literal(v.text);
            } else if (v.kind != TK_IDENT) {
                return fail("expected an operand");
            } else if (IsRegister(v.text, &n)) {
                o.form = Operand::REG;
                o.value = n;
            } else if (ParseNumber(v.text, &n)) {
                o.form = Operand::NUM;
                o.value = n;
            } else if (IsLabelName(v.text)) {
                o.form = Operand::LABEL;
                o.label = v.text;
            } else {
                return fail("bad operand '" + v.text + "'");
            }
            if (item.kinds[index] == 'd') {
                // The opcode fixes how many operands follow, so it must be known at this point; a
                // label's offset is not settled until all lines are read.
                if (o.form != Operand::NUM && o.form != Operand::REG) return fail("dispatch takes an opcode number");
                // A target with two operands turns a one-letter kinds into three letters, so the
                // loop accepts two more operands and the item takes 16 bytes.
                item.kinds = ExpandDispatch(item.kinds, index, o.value);
            }
            item.operands.push_back(o);
        }
        // Tested after expansion, so the operands of a dispatched opcode are required too.
        if (item.operands.size() != item.kinds.size())
            return fail("'" + word + "' takes " + std::to_string(item.kinds.size()) + " operand(s)");
        // One opcode byte, then a type byte and a 32-bit value for each operand: two operands make
        // 11 bytes.
        offset += 1 + 5 * static_cast<uint32_t>(item.kinds.size());
        items.push_back(item);
    }

    std::vector<uint8_t> code;
    code.reserve(offset);
    for (const Item& item : items) {
        // Gives fail the source line again; in this pass it reports undefined labels.
        lineNo = item.line;
        if (item.raw) {
            code.insert(code.end(), item.bytes.begin(), item.bytes.end());
            continue;
        }
        code.push_back(static_cast<uint8_t>(item.opcode));
        for (size_t k = 0; k < item.operands.size(); ++k) {
            const Operand& o = item.operands[k];
            uint32_t value = o.value;
            if (o.form == Operand::LABEL) {
                auto it = labels.find(o.label);
                if (it == labels.end()) return fail("undefined label '" + o.label + "'");
                value = it->second;
            }
            // The default type is 2 for a register, 16 for kind 'q' and 1 for the rest, labels and
            // strings included. formatOperand omits the prefix by the same defaults, so the two
            // must change together.
            uint8_t type = o.form == Operand::REG ? 2 : (item.kinds[k] == 'q' ? 16 : 1);
            if (o.hasType) type = o.type;
            code.push_back(type);
            Bytes_AppendU32(code, value);
        }
    }
    header[2] = static_cast<uint32_t>(code.size());
    out->clear();
    for (uint32_t w : header) Bytes_AppendU32(*out, w);
    out->insert(out->end(), code.begin(), code.end());
    out->insert(out->end(), strings.bytes.begin(), strings.bytes.end());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Disassembler

namespace {

// One decoded item. Dispatch is already expanded in kinds, so kinds[k] belongs to operands[k], a
// pair of type byte and value.
struct Decoded {
    uint32_t offset;
    int opcode;  // -1: a raw byte
    std::string kinds;
    std::vector<std::pair<uint8_t, uint32_t>> operands;
};

// Some characters have two codes in code page 932 that share one Unicode character, and only one
// of them comes back. Equality with the original bytes is therefore required, not just two
// successful conversions.
bool CodePageCharRoundTrips(const std::string& cp, std::string* utf8)
{
    std::string back;
    return Sasm_Cp932ToUtf8(cp, utf8) && Sasm_Utf8ToCp932(*utf8, &back) && back == cp;
}

// A literal whose assembly gives back exactly these bytes.
std::string Literal(const std::string& s)
{
    std::string out = "\"";
    char hex[8];
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::string utf8;
            // If the character does not round-trip, just its first byte becomes an \x escape and
            // the loop goes on with the next byte. The skip by n - 1 belongs to the other case,
            // where the whole character was written.
            const size_t n = Str_CharBytes(&s[i], s.data() + s.size());
            if (c >= 0x80 && CodePageCharRoundTrips(s.substr(i, n), &utf8)) {
                out += utf8;
                i += n - 1;
            } else {
                std::snprintf(hex, sizeof(hex), "\\x%02X", c);
                out += hex;
            }
        }
    }
    return out + "\"";
}

}  // namespace

// Produces source for Sasm_Assemble in stages: decode the code, choose the offsets that become
// labels, decide how to write the string area, then print. Printing waits for the complete item
// list because a target may lie ahead of or behind the operand that names it. *text is set only on
// success.
bool Sasm_Disassemble(const std::vector<uint8_t>& script, std::string* text, std::string* error)
{
    if (script.size() < 32) {
        if (error) *error = "shorter than the 32-byte head";
        return false;
    }
    const uint32_t codeLength = Bytes_GetU32(script.data() + 8);
    // The size is at least 32 here, so the subtraction cannot wrap.
    if (codeLength > script.size() - 32) {
        if (error) *error = "code length beyond the end of the script";
        return false;
    }
    const uint8_t* code = script.data() + 32;
    const std::string area(reinterpret_cast<const char*>(code + codeLength), script.size() - 32 - codeLength);

    // Decode the code linearly; what does not decode is shown as raw bytes.
    std::vector<Decoded> items;
    uint32_t pc = 0;
    while (pc < codeLength) {
        Decoded d;
        d.offset = pc;
        d.opcode = code[pc];
        // There are three outcomes: a table row supplies the operand kinds, a hole becomes -1 and
        // prints as a raw byte, and another opcode without a row keeps its number and prints as
        // cmd.
        const SASM_OPCODE* op = Sasm_FindOpcode(d.opcode);
        if (op) d.kinds = op->operands;
        else if (IsHole(d.opcode)) d.opcode = -1;
        uint32_t at = pc + 1;
        bool fits = true;
        for (size_t k = 0; d.opcode >= 0 && k < d.kinds.size(); ++k) {
            // at does not pass codeLength, so the difference cannot wrap. An operand needs 5
            // bytes, one for the type and four for the value.
            if (codeLength - at < 5) {
                fits = false;
                break;
            }
            const uint8_t type = code[at];
            const uint32_t value = Bytes_GetU32(code + at + 1);
            at += 5;
            // Expands by the raw value whatever the type, as the assembler does, so both count the
            // same operands. kinds may grow here, and the loop reads its size again each round.
            if (d.kinds[k] == 'd') d.kinds = ExpandDispatch(d.kinds, k, value);
            d.operands.emplace_back(type, value);
        }
        if (!fits) {
            d.opcode = -1;
            d.kinds.clear();
            d.operands.clear();
            // Only the opcode byte becomes raw; decoding resumes at the very next byte.
            at = pc + 1;
        }
        items.push_back(d);
        pc = at;
    }

    // A label can stand only before an item or at the end of the code. A target that points inside
    // an instruction therefore stays a plain number.
    std::set<uint32_t> starts;
    for (const Decoded& d : items) starts.insert(d.offset);
    starts.insert(codeLength);
    std::set<uint32_t> labels;
    for (const Decoded& d : items) {
        for (size_t k = 0; k < d.operands.size(); ++k) {
            if (d.kinds[k] == 't' && starts.count(d.operands[k].second)) labels.insert(d.operands[k].second);
        }
    }

    // The string area as NUL-terminated strings and a tail without a terminator.
    std::map<uint32_t, std::string> chunks;
    std::vector<uint32_t> chunkOrder;
    size_t p = 0;
    while (p < area.size()) {
        const size_t nul = area.find('\0', p);
        // No NUL is left, so what starts at p is the tail. An area of ab, NUL, c, NUL, x gives
        // strings at 0 and 3 and the tail x.
        if (nul == std::string::npos) break;
        chunks[static_cast<uint32_t>(p)] = area.substr(p, nul - p);
        chunkOrder.push_back(static_cast<uint32_t>(p));
        p = nul + 1;
    }
    const std::string tail = area.substr(p);

    // Literals in place are enough when placing them at their first use rebuilds the area.
    bool inlineOnly = tail.empty();
    if (inlineOnly) {
        // Replays the assembler's placement: each literal, in operand order, must land on the
        // offset that the script holds. If the area is b, NUL, a, NUL and the code uses a first, a
        // would land at 0 instead of 2, so explicit .string lines are needed.
        StringArea sim;
        for (const Decoded& d : items) {
            for (size_t k = 0; k < d.operands.size() && inlineOnly; ++k) {
                if (d.kinds[k] != 's') continue;
                auto it = chunks.find(d.operands[k].second);
                if (it == chunks.end() || sim.Literal(it->second) != d.operands[k].second) inlineOnly = false;
            }
        }
        // Catches strings that no operand names: the offsets may all match while sim holds fewer
        // bytes than the area.
        inlineOnly = inlineOnly && sim.bytes == area;
    }
    // Offsets that a literal reproduces: in explicit mode, the first string with its text.
    std::map<uint32_t, std::string> literalAt;
    {
        std::set<std::string> seen;
        for (uint32_t off : chunkOrder) {
            // A later copy of the same text is left out, because a literal would assemble to the
            // first copy's offset. Operands that name the later copy are printed as numbers.
            if (seen.insert(chunks[off]).second) literalAt[off] = chunks[off];
        }
    }

    // Picks a form that assembles back to the same value and adds a {type} prefix when the type
    // differs from the default of that form. Kind 'n' with type 2 and value 3 gives r3; value 20
    // is no register, so it gives {2}20.
    auto formatOperand = [&](char kind, uint8_t type, uint32_t value) {
        std::string base;
        uint8_t defaultType = kind == 'q' ? 16 : 1;
        char num[32];
        if (kind == 't' && labels.count(value)) {
            base = "L" + std::to_string(value);
        } else if (kind == 's' && literalAt.count(value)) {
            base = Literal(literalAt[value]);
        } else if (kind != 't' && kind != 's' && type == 2 && value < 16) {
            base = "r" + std::to_string(value);
            defaultType = 2;
        } else if (kind == 't' || kind == 's' || kind == 'r') {
            std::snprintf(num, sizeof(num), "%u", value);
            base = num;
        } else {
            // Printed signed, so 0xFFFFFFFF reads as -1; ParseNumber turns that back into the same
            // bits.
            std::snprintf(num, sizeof(num), "%d", static_cast<int32_t>(value));
            base = num;
        }
        if (type != defaultType) base = "{" + std::to_string(type) + "}" + base;
        return base;
    };

    std::string o;
    o += "; " + std::to_string(codeLength) + " bytes of code, " + std::to_string(area.size()) + " bytes of strings\n";
    char buf[64];
    for (int w = 0; w < 8; ++w) {
        // The assembler computes word 2 itself and starts the others at zero, so neither word 2
        // nor a zero word needs a line.
        if (w == 2) continue;
        const uint32_t v = Bytes_GetU32(script.data() + 4 * w);
        if (v) {
            std::snprintf(buf, sizeof(buf), ".header %d 0x%08X\n", w, v);
            o += buf;
        }
    }
    if (!inlineOnly) {
        // These lines come before the code so that its literals find existing copies and add
        // nothing to the area.
        for (uint32_t off : chunkOrder) o += ".string " + Literal(chunks[off]) + "\n";
        if (!tail.empty()) {
            o += ".sbytes ";
            for (size_t i = 0; i < tail.size(); ++i) {
                std::snprintf(buf, sizeof(buf), "%s0x%02X", i ? ", " : "", static_cast<unsigned char>(tail[i]));
                o += buf;
            }
            o += "\n";
        }
    }
    for (const Decoded& d : items) {
        if (labels.count(d.offset)) o += "L" + std::to_string(d.offset) + ":\n";
        if (d.opcode < 0) {
            std::snprintf(buf, sizeof(buf), "    .byte 0x%02X\n", code[d.offset]);
            o += buf;
            continue;
        }
        const SASM_OPCODE* op = Sasm_FindOpcode(d.opcode);
        if (!op) {
            o += "    cmd " + std::to_string(d.opcode) + "\n";
            continue;
        }
        o += "    ";
        o += op->name;
        for (size_t k = 0; k < d.operands.size(); ++k) {
            o += k ? ", " : " ";
            o += formatOperand(d.kinds[k], d.operands[k].first, d.operands[k].second);
        }
        o += "\n";
    }
    // A target equal to the code length has no item to stand before, so its label follows the last
    // one.
    if (labels.count(codeLength)) o += "L" + std::to_string(codeLength) + ":\n";
    *text = o;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Code page conversion

#ifdef _WIN32

namespace {

// Converts by way of UTF-16, with one call for the size and one for the data at each step.
// Characters that cannot be converted make it fail instead of being replaced. in is a copy, so out
// may be the caller's input string.
bool Convert(std::string in, UINT from, DWORD fromFlags, UINT to, std::string* out)
{
    out->clear();
    // The Windows calls treat a zero length as an error, so empty text is answered here.
    if (in.empty()) return true;
    const int wn = MultiByteToWideChar(from, fromFlags, in.data(), static_cast<int>(in.size()), nullptr, 0);
    if (wn <= 0) return false;
    std::wstring w(static_cast<size_t>(wn), L'\0');
    MultiByteToWideChar(from, fromFlags, in.data(), static_cast<int>(in.size()), &w[0], wn);
    BOOL usedDefault = FALSE;
    // For CP_UTF8 Windows rejects both the used-default pointer and the no-best-fit flag, so they
    // are passed only for 932. There they make a character without an exact form fail rather than
    // turn into a similar one.
    BOOL* used = to == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD toFlags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(to, toFlags, w.data(), wn, nullptr, 0, nullptr, used);
    if (n <= 0 || usedDefault) return false;
    out->resize(static_cast<size_t>(n));
    WideCharToMultiByte(to, toFlags, w.data(), wn, &(*out)[0], n, nullptr, used);
    return !usedDefault;
}

}  // namespace

bool Sasm_Utf8ToCp932(const std::string& in, std::string* out)
{
    return Convert(in, CP_UTF8, MB_ERR_INVALID_CHARS, 932, out);
}

bool Sasm_Cp932ToUtf8(const std::string& in, std::string* out)
{
    return Convert(in, 932, MB_ERR_INVALID_CHARS, CP_UTF8, out);
}

#else

namespace {

// The iconv counterpart, with the same treatment of empty input and of characters that do not
// convert. out is left empty on failure.
bool Convert(std::string in, const char* to, const char* from, std::string* out)
{
    out->clear();
    if (in.empty()) return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string src = in;
    char* inp = &src[0];
    size_t inLeft = src.size();
    // Four output bytes for each input byte leave enough room; a one-byte half-width kana, for
    // example, takes three in UTF-8.
    std::string buffer(in.size() * 4 + 16, '\0');
    char* outp = &buffer[0];
    size_t outLeft = buffer.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // iconv returns the number of inexact conversions, or -1 cast to size_t on an error, so a
    // non-zero result covers both.
    if (r != 0 || inLeft != 0) return false;
    // outLeft is the unused room, so the difference is the length written.
    buffer.resize(buffer.size() - outLeft);
    *out = buffer;
    return true;
}

}  // namespace

bool Sasm_Utf8ToCp932(const std::string& in, std::string* out) { return Convert(in, "CP932", "UTF-8", out); }

bool Sasm_Cp932ToUtf8(const std::string& in, std::string* out) { return Convert(in, "UTF-8", "CP932", out); }

#endif
