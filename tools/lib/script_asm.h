// Assembler and disassembler of compiled scripts, used by the tests and the demo game's build.
//
// Text form (UTF-8):
//   ; comment to the end of the line
//   .header N value     u32 word N of the 32-byte head (N = 0, 1, 3 to 7; word 2 is the code
//                       length, which the assembler fills in)
//   name:               a label: the code offset of what follows
//   mnemonic a, b, ...  an instruction by name (core instructions and named engine commands)
//   cmd N               an engine command by number (engine commands have no operands)
//   .byte n, ...        raw code bytes
//   .string "text"      appends a string to the string area
//   .sbytes n, ...      appends raw bytes to the string area
// Operands: rN (a register: type 2), a number (decimal, negative or 0x hex), a label, or a
// "string" (its string-area offset; a literal is placed once, at its first use). A prefix {T}
// sets the operand's type byte; otherwise it is 2 for rN, 16 for the push16 operand and 1 for
// everything else. In literals \" \\ \n \t and \xNN (a raw byte) are escapes; all other text
// is converted from UTF-8 to code page 932.
// dispatch takes the opcode number and then that instruction's operands: dispatch 33, r1, 5.
//
// The disassembler prints a compiled script in this form so that assembling the text gives the
// same bytes again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Operand kinds: v value, r register number, t code target, s string offset, n number,
// p push operand, q push16 operand, d dispatch (a number, then the operands of that opcode).
struct SASM_OPCODE {
    int opcode;
    const char* name;
    const char* operands;
};

// The opcode table: the core instructions and the engine commands that have names.
const SASM_OPCODE* Sasm_FindOpcode(int opcode);
const SASM_OPCODE* Sasm_FindMnemonic(const std::string& name);

bool Sasm_Assemble(const std::string& source, std::vector<uint8_t>* out, std::string* error);
bool Sasm_Disassemble(const std::vector<uint8_t>& script, std::string* text, std::string* error);

// Text conversion between UTF-8 and code page 932; false when a character has no counterpart.
bool Sasm_Utf8ToCp932(const std::string& in, std::string* out);
bool Sasm_Cp932ToUtf8(const std::string& in, std::string* out);
