// The script reference for game authors (docs/script-reference.md): the assembler's text form,
// the core instructions and the engine commands in Markdown, made from the machine's own lists
// (script/opcodes.h, script/command_table.h) so that the page follows every change to them.
// Printed by `sasm ref`; a test compares the committed page with it.
#pragma once
#include <string>

// The whole page. False, with the reason in error, when an instruction or a command of the
// lists has no description here, when a description is left over for one the lists no longer
// have, or when a command's described arguments or results differ in number from its row.
bool ScriptReference_Markdown(std::string* out, std::string* error);
