// The assembler and disassembler: the exact encoding, code page 932 literals, errors, and the
// round trip assemble(disassemble(x)) == x over hand-made and random compiled scripts.
#include "tools/lib/script_asm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

std::vector<uint8_t> Asm(const std::string& s)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(Sasm_Assemble(s, &out, &error)) << error;
    return out;
}

void ExpectRoundTrip(const std::vector<uint8_t>& bytes)
{
    std::string text, error;
    ASSERT_TRUE(Sasm_Disassemble(bytes, &text, &error)) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(Sasm_Assemble(text, &again, &error)) << error << "\n" << text;
    ASSERT_EQ(again, bytes) << text;
}

std::vector<uint8_t> Script(const std::vector<uint8_t>& code, const std::vector<uint8_t>& strings, uint32_t word0 = 0)
{
    std::vector<uint8_t> b(32, 0);
    std::memcpy(&b[0], &word0, 4);
    const uint32_t n = static_cast<uint32_t>(code.size());
    std::memcpy(&b[8], &n, 4);
    b.insert(b.end(), code.begin(), code.end());
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

}  // namespace

TEST(ScriptAsm, Encoding)
{
    const std::vector<uint8_t> b = Asm(
        ".header 0 0x11223344\n"
        ".header 7 5\n"
        "start: mov r3, -2   ; comment, with \"quotes\"\n"
        "    push16 9\n"
        "    push1 {4}7\n"
        "    trace \"hi\"\n"
        "    taskcall \"hi\", -1\n"
        "    jmp start\n"
        "    msg \"a;b\"\n"
        "    cmd 77\n"
        ".byte 0x08, 255\n");
    const std::vector<uint8_t> code = {
        32, 2,    3,   0, 0, 0, 1, 0xFE, 0xFF, 0xFF, 0xFF,  // mov r3, -2
        2,  16,   9,   0, 0, 0,                             // push16 9
        3,  4,    7,   0, 0, 0,                             // push1 {4}7
        9,  1,    0,   0, 0, 0,                             // trace "hi" at 0
        30, 1,    0,   0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF,  // the same literal placed once
        17, 1,    0,   0, 0, 0,                             // jmp start
        63, 1,    3,   0, 0, 0,                             // msg at 3
        77, 0x08, 0xFF};
    std::vector<uint8_t> expected = Script(code, {'h', 'i', 0, 'a', ';', 'b', 0}, 0x11223344);
    expected[28] = 5;
    EXPECT_EQ(b, expected);
    ExpectRoundTrip(b);
}

TEST(ScriptAsm, CodePage932Literals)
{
    // "表示" in code page 932: 95 5C 8E A6; the trail byte 0x5C is not a backslash.
    const std::vector<uint8_t> b = Asm(u8".string \"表示\\n\\x81\"\n");
    const std::vector<uint8_t> area(b.begin() + 32, b.end());
    EXPECT_EQ(area, (std::vector<uint8_t>{0x95, 0x5C, 0x8E, 0xA6, '\n', 0x81, 0}));
    std::string text, error;
    ASSERT_TRUE(Sasm_Disassemble(b, &text, &error));
    EXPECT_NE(text.find(u8"\"表示\\n\\x81\""), std::string::npos) << text;
    ExpectRoundTrip(b);

    std::string out;
    ASSERT_TRUE(Sasm_Utf8ToCp932(u8"ｱ・ソ", &out));
    EXPECT_EQ(out, "\xB1\x81\x45\x83\x5C");
    ASSERT_TRUE(Sasm_Cp932ToUtf8(out, &out));
    EXPECT_EQ(out, u8"ｱ・ソ");
    EXPECT_FALSE(Sasm_Utf8ToCp932(u8"\U0001F600", &out));
}

TEST(ScriptAsm, Errors)
{
    const char* bad[] = {
        "frob r1\n",            // unknown instruction
        "mov r1\n",             // too few operands
        "mov r1, 2, 3\n",       // too many
        "jmp nowhere\n",        // undefined label
        "a:\na:\n",             // label twice
        "mov r16, 1\n",         // not a register: an undefined label
        "push1 {300}1\n",       // type out of range
        "trace \"open\n",       // unclosed string
        "trace \"\\q\"\n",      // unknown escape
        "trace \"\\x0\"\n",     // short hex escape
        "trace \"a\\x00b\"\n",  // NUL inside a string
        ".header 2 5\n",        // the code length is not set by hand
        "cmd 256\n",            // opcode out of range
        ".byte 256\n",
        "mov r1, 99999999999\n",  // beyond 32 bits
        "dispatch lbl\nlbl:\n",   // dispatch needs a number
        "mov r1,, 2\n",
        "trace \"\xF0\x9F\x98\x80\"\n",  // no code page 932 form
    };
    for (const char* s : bad) {
        SCOPED_TRACE(s);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(Sasm_Assemble(s, &out, &error));
        EXPECT_EQ(error.compare(0, 5, "line "), 0) << error;
    }
    std::string text, error;
    EXPECT_FALSE(Sasm_Disassemble(std::vector<uint8_t>(31, 0), &text, &error));
    std::vector<uint8_t> past = Script({1, 2}, {});
    past[8] = 3;  // code length past the end
    EXPECT_FALSE(Sasm_Disassemble(past, &text, &error));
}

TEST(ScriptAsm, RoundTripOfOddScripts)
{
    // Strings: duplicates, one used only by a push, a tail without NUL, an offset into a string.
    ExpectRoundTrip(
        Asm(".string \"a\"\n.string \"a\"\n.string \"b\"\n.sbytes 0x41, 0x42\n"
            "trace \"a\"\ntrace 2\ntrace 1\npush1 4\n"));
    ExpectRoundTrip(Asm("trace \"x\"\ntrace \"y\"\ntrace \"x\"\n"));
    // Targets inside instructions and at the end; registers with odd types; a dispatch chain.
    ExpectRoundTrip(
        Asm("a: jmp 3\njmp end\nmov {2}40, {7}r3\npop {1}5\ndispatch 1, 1, 36, r0, {2}17\n"
            "dispatch 8\nend:\n"));
    // A code that ends inside an instruction, and invalid opcodes.
    ExpectRoundTrip(Script({32, 2, 1, 0, 0, 0, 2, 0, 0, 26, 31, 0}, {0x82, 0xA0, 0, 0xFD, 0}));
    ExpectRoundTrip(Script({}, {}));
}

TEST(ScriptAsm, RoundTripOfRandomScripts)
{
    std::mt19937 rng(1234);
    const uint8_t likely[] = {1, 2, 3, 4, 6, 7, 9, 13, 16, 17, 18, 24, 25, 27, 28, 30, 32, 38, 59, 63, 112};
    for (int n = 0; n < 300; ++n) {
        std::vector<uint8_t> code;
        const int length = static_cast<int>(rng() % 200);
        while (static_cast<int>(code.size()) < length) {
            const uint32_t pick = rng() % 8;
            if (pick < 3) {
                code.push_back(likely[rng() % sizeof(likely)]);
            } else if (pick < 6) {
                const uint8_t types[] = {1, 2, 4, 16, 0, 99};
                code.push_back(types[rng() % 6]);
                const uint32_t v = (rng() % 2) ? rng() % 24 : rng();
                for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(v >> (8 * i)));
            } else {
                code.push_back(static_cast<uint8_t>(rng()));
            }
        }
        code.resize(static_cast<size_t>(length));
        std::vector<uint8_t> strings(rng() % 24);
        for (uint8_t& c : strings) c = (rng() % 3 == 0) ? 0 : static_cast<uint8_t>(rng());
        SCOPED_TRACE(n);
        ExpectRoundTrip(Script(code, strings, rng()));
    }
}
