// The script reference page, from the machine's lists of instructions and commands.
#include "tools/lib/script_reference.h"

#include "script/command_table.h"
#include "script/opcodes.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// What each core instruction does, by mnemonic.
struct CoreText {
    const char* mnemonic;
    const char* form;  // the operands as written, one per operand kind
    const char* effect;
};

const CoreText kCoreText[] = {
    {"dispatch", "n, ...", "runs instruction or command number n on this task; that opcode's operands follow n"},
    {"push16", "v", "pushes v (its type must be 16, which the assembler gives it); any other type stops the script"},
    {"push1", "a", "pushes a (a number, the content of a register, or a string's offset)"},
    {"push2", "a, b", "pushes a, then b"},
    {"push3", "a, b, c", "pushes a, b, c in turn"},
    {"push4", "a, b, c, d", "pushes a, b, c, d in turn"},
    {"pop", "rN", "takes the last pushed value into rN"},
    {"trace", "\"text\"", "a trace line with the string (not shown to the player)"},
    {"tracereg", "n", "a trace line with r0 to r15 (decimal when n is 10, else hexadecimal)"},
    {"nop", "n", "nothing"},
    {"tracereglines", "n", "as tracereg, on four lines"},
    {"ret", "", "returns from a call; on an empty stack ends the task (the main script's end ends the run)"},
    {"wait", "v", "waits v frames (1/60 s each)"},
    {"waitskip", "v", "as wait, but does not wait while the player skips"},
    {"loop", "rN, label", "rN := rN - 1; jumps to the label while rN is 1 or more"},
    {"jmp", "label", "jumps to the label"},
    {"jeq", "rN, v, label", "jumps when rN = v"},
    {"jne", "rN, v, label", "jumps when rN != v"},
    {"jlt", "rN, v, label", "jumps when rN < v (signed)"},
    {"jle", "rN, v, label", "jumps when rN <= v"},
    {"jgt", "rN, v, label", "jumps when rN > v"},
    {"jge", "rN, v, label", "jumps when rN >= v"},
    {"switch", "rN, label0, label1, label2, label3", "jumps to label0 to label3 when rN is 0 to 3, else goes on"},
    {"call", "label", "calls the label; ret comes back"},
    {"taskload", "tid, \"file\", entry",
     "starts entry `entry` of `file` (\"\" is script.dat; entry -1 loads `file` as a loose file) beside this task, "
     "with TID `tid`"},
    {"taskcreate", "tid, label", "starts a copy of this script at the label beside this task, with TID `tid`"},
    {"taskkill", "tid", "ends every task whose TID or parent TID is `tid`, this one included"},
    {"taskcall", "\"file\", entry",
     "runs entry `entry` of `file` (\"\" is script.dat) as a subroutine; this task waits for its end"},
    {"mov", "rN, v", "rN := v"},
    {"add", "rN, v", "rN := rN + v"},
    {"sub", "rN, v", "rN := rN - v"},
    {"mul", "rN, v", "rN := rN x v"},
    {"div", "rN, v", "rN := rN / v (signed, toward zero; v must not be 0)"},
    {"mod", "rN, v", "rN := rN % v (signed; v must not be 0)"},
    {"sum", "rN, v, w", "rN := v + w"},
    {"addmin", "rN, v, w", "rN := min(rN + v, w)"},
    {"submax", "rN, v, w", "rN := max(rN - v, w)"},
    {"addmod", "rN, v, w", "rN := (rN + v) % w"},
    {"clamp", "rN, v, w", "rN := min(max(rN, v), w)"},
    {"or", "rN, v", "rN := rN OR v"},
    {"and", "rN, v", "rN := rN AND v"},
    {"xor", "rN, v", "rN := rN XOR v"},
    {"not", "rN, v", "rN := NOT v"},
    {"shl", "rN, v", "rN := rN << (v AND 31)"},
    {"sar", "rN, v", "rN := rN >> (v AND 31), arithmetic"},
    {"rand", "rN", "rN := a random number 0 to 32767"},
    {"sin", "v, rN", "rN := sin(v degrees) x 4096"},
    {"cos", "v, rN", "rN := cos(v degrees) x 4096"},
};

// Each engine command's arguments and results, by name, comma-separated; a "$" after a name
// marks a string argument (pushed as a string). The notes say how the script goes on when it
// is not simply with the next instruction, and which commands do nothing.
struct CommandText {
    const char* name;
    const char* arguments;
    const char* results;
    const char* notes;
};

const CommandText kCommandText[] = {
    {"msg", "", "", "waits for the text; stops the script on a text error or a full read history"},
    {"msgVisible", "on", "", ""},
    {"msgFont", "face, size, weight, rubySize, rubyWeight", "", "stops the script when a font cannot be made"},
    {"msgStyle", "mode, gradient, fade, extra", "", ""},
    {"msgLayout", "x, y, charSpacing, lineSpacing", "", ""},
    {"msgWaitIcon", "mode, x, y", "", ""},
    {"txtOverlay", "text$", "", ""},
    {"btnState", "button, state", "", "stops the script on a bad state"},
    {"btnRect", "button, x, y, w, h", "", ""},
    {"msgActive", "on", "", ""},
    {"msgSpeed", "forced, pageDelay", "", ""},
    {"msgWindow", "window, frameLayer, nameLayer, value1, value2", "", ""},
    {"msgColor", "slot, r, g, b", "", ""},
    {"strVarSet", "index, text$", "", ""},
    {"intVarSet", "index, value", "", ""},
    {"msgRubyLayout", "dx, dy, spacing", "", ""},
    {"msgRuby", "index, text$", "", ""},
    {"msgPauseChar", "index, character$, multiplier", "", ""},
    {"logEnable", "on", "", ""},
    {"logClear", "unused", "", ""},
    {"msgEvent", "index, kind, a, b, c", "", ""},
    {"txtOverlayTarget", "layer, x, y", "", ""},
    {"autoFreeLayer", "entry, layer", "", ""},
    {"selectTimeLimit", "frames", "", ""},
    {"cursorLoad", "file$", "", "stops the script when the cursor does not load"},
    {"cursorUnload", "unused", "", ""},
    {"btnMode", "which, value", "", ""},
    {"btnDefine", "button, kind, a, b, c, d", "", ""},
    {"btnAction", "button, event, action, label", "", ""},
    {"btnGetHit", "", "row", ""},
    {"gLoad", "layer, file$, FID, raw, count, keepSRT", "", "stops the script when a picture does not load"},
    {"gFree", "layer", "", ""},
    {"gShow", "layer, on", "", ""},
    {"gType", "layer, bits", "", ""},
    {"gClip", "layer, x, y, w, h, frames, curve", "", ""},
    {"gPos", "layer, x, y, frames, curve, origin", "", ""},
    {"gMoveLayer", "source, destination", "", ""},
    {"gScale", "layer, index, from, to, frames, curve", "", ""},
    {"gRotate", "layer, index, from, to, frames, curve", "", ""},
    {"gFade", "layer, from, to, frames, curve", "", ""},
    {"gBlend", "layer, op", "", ""},
    {"gBlendParam", "layer, index, from, to, frames, curve", "", ""},
    {"gComposite", "source, destination, x, y, op, p0, p1, p2, p3", "", ""},
    {"gAnim", "layer, targetLayer, cells, tid, mode", "", ""},
    {"gStep", "layer, step, op", "", "stops the script on an op other than 0 to 2"},
    {"gGetInfo", "layer", "loaded, FID", ""},
    {"gGetSize", "layer", "w, h", ""},
    {"gGetPos", "layer, end", "x, y", ""},
    {"gCopySRT", "destination, source", "", ""},
    {"gScaleCenter", "layer, x, y", "", ""},
    {"gRotCenter", "layer, x, y", "", ""},
    {"gGroup", "group", "", ""},
    {"gFillColor", "r, g, b, a", "", ""},
    {"gTrail", "on, level", "", ""},
    {"gDim", "from, to, frames, curve", "", ""},
    {"gDimColor", "r, g, b", "", ""},
    {"gVfxT", "slot, kind, attachLayer, imageLayer, bandHeight, cells, frameTime", "",
     "stops the script on a bad kind"},
    {"gVfxStep", "slot, step, from, to, frames, curve", "", ""},
    {"gFilterMode", "op", "", ""},
    {"gFilter", "index, from, to, frames, curve", "", ""},
    {"stub176", "a, text$, b, c", "", "no effect; waits a frame when c is 0 to 3, else stops the script"},
    {"stub177", "a", "", "no effect"},
    {"stub178", "a, b, c", "", "no effect"},
    {"stub179", "a", "", "no effect"},
    {"stub180", "a, b, c", "", "no effect"},
    {"stub181", "a, text$, b", "", "no effect"},
    {"stub182", "a, b, c, d, e, f", "", "no effect; stops the script unless b is -2, 0, 1 or 2"},
    {"stub183", "a, b, c, d, e, f", "", "no effect; stops the script unless b is -2, 0, 1 or 2"},
    {"stub184", "a, b, c, d, e, f", "", "no effect; stops the script unless b is -2, 0, 1 or 2"},
    {"stub185", "a, b, c, d, e", "", "no effect"},
    {"gScreenSlot", "slot", "", ""},
    {"gScreenScale", "slot, sx, sy, duration, curve, clock", "", ""},
    {"gScreenRotate", "slot, angle, duration, curve, clock", "", ""},
    {"gScreenCenter", "slot, cx, cy, duration, curve, clock", "", ""},
    {"gScreenGetCenter", "slot", "cx, cy", ""},
    {"timerSet", "timer, ms", "", ""},
    {"timerWait", "timer, ms, back", "",
     "waits a frame; until the timer reaches ms it moves back by back bytes to run its pushes again"},
    {"timerGet", "timer", "elapsedMs", ""},
    {"sysFlagGet", "n", "flag", ""},
    {"sysFlagSet", "first, last, value, save", "", ""},
    {"sysVarGet", "n", "value", ""},
    {"sysVarSet", "first, last, value, save", "", ""},
    {"flagGet", "n", "flag", ""},
    {"flagSet", "first, last, value", "", ""},
    {"varGet", "n", "value", ""},
    {"varSet", "first, last, value", "", ""},
    {"sysSave", "unused", "", ""},
    {"gameSave", "slot", "", ""},
    {"nameSet", "index, text$", "", ""},
    {"varRankDesc", "first, last, rank", "index", ""},
    {"varRankAsc", "first, last, rank", "index", ""},
    {"varSet2", "n, value0, value1", "", ""},
    {"varSet3", "n, value0, value1, value2", "", ""},
    {"sndStop", "channel", "", ""},
    {"sndPlayStream", "channel, file$, id, volume, group, loop, loopStart, loopEnd", "", ""},
    {"sndPlayStatic", "channel, file$, id, volume, group, loop", "", ""},
    {"voice", "character, file$, id", "", ""},
    {"sndVolume", "channel, volume", "", ""},
    {"sndFade", "channel, volume, frames", "", ""},
    {"sndReloadLoop", "channel", "", ""},
    {"timeScale", "from, to, frames, curve", "", ""},
    {"timeMode", "mode", "", ""},
    {"sysQuery", "what", "value", ""},
    {"exec", "program$, arguments$", "exitCode", "stops the script when the program cannot be run"},
    {"workMemory", "MiB", "", ""},
    {"movie", "file$, unused", "",
     "plays the movie to its end; skipped while the player skips; stops the script when it cannot play"},
    {"modeCall", "mode", "", "waits while the screen runs"},
    {"sysMenuButton", "button, state", "", ""},
    {"dialog", "kind, line1$, line2$, line3$", "", "waits for the answer (r15: 0 the first button, 1 the second)"},
};

struct Group {
    const char* title;
    std::vector<const char*> names;
    std::vector<int> numbers, args, results;
    std::vector<std::string> kinds;
};

void AddRow(Group* g, int number, const char* name, const char* kinds, int args, int results)
{
    g->names.push_back(name);
    g->numbers.push_back(number);
    g->args.push_back(args);
    g->results.push_back(results);
    g->kinds.push_back(kinds);
}

#define REF_COMMAND_ROW(n, name, kinds, args, results, handler) AddRow(&g, n, #name, kinds, args, results);

// One section per part of the command list, in the list's order.
#define REF_GROUP(title, LIST) \
    { \
        Group g{title, {}, {}, {}, {}, {}}; \
        LIST(REF_COMMAND_ROW) \
        groups.push_back(g); \
    }

std::vector<Group> CommandGroups()
{
    std::vector<Group> groups;
    REF_GROUP("The message window, its texts and buttons", SCRIPT_MESSAGE_COMMANDS)
    REF_GROUP("Pictures, layers, screen transforms, cursors and script buttons", SCRIPT_LAYER_COMMANDS)
    REF_GROUP("Flags, variables, saves, sounds, timing, queries and timers", SCRIPT_SYSTEM_COMMANDS)
    REF_GROUP("The movie, the other screens and the system menu", SCRIPT_GAME_COMMANDS)
    REF_GROUP("The dialog box", SCRIPT_DIALOG_COMMANDS)
    return groups;
}

#undef REF_GROUP
#undef REF_COMMAND_ROW

#define REF_COUNT_ROW(n, name, kinds, args, results, handler) +1
constexpr int kCommandCount = 0 SCRIPT_COMMANDS(REF_COUNT_ROW);
#undef REF_COUNT_ROW

// The names of a comma-separated list.
std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> out;
    std::string item;
    for (const char* p = list; *p; ++p) {
        if (*p == ',') {
            out.push_back(item);
            item.clear();
        } else if (*p != ' ' || !item.empty()) {
            item += *p;
        }
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

std::string Code(const std::string& s) { return "`" + s + "`"; }

std::string ArgumentCell(const std::vector<std::string>& names)
{
    if (names.empty()) return "none";
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        if (!n.empty() && n.back() == '$') out += Code(n.substr(0, n.size() - 1)) + " (string)";
        else out += Code(n);
    }
    return out;
}

std::string OperandCell(const char* kinds)
{
    if (!*kinds) return "none";
    std::string out;
    for (const char* k = kinds; *k; ++k) {
        if (k != kinds) out += " ";
        out += *k;
    }
    return out;
}

const char kIntro[] =
    "<!-- Made by `sasm ref` from script/opcodes.h and script/command_table.h; do not edit by hand.\n"
    "     After a change to either list: build/native/bin/sasm ref > docs/script-reference.md -->\n"
    "# Script reference\n"
    "\n"
    "The scripts of script.dat are written as assembler text (UTF-8) and assembled by `sasm`\n"
    "(docs/making-a-game.md shows how). This page lists every instruction the assembler knows,\n"
    "from the same lists that the script machine runs.\n"
    "\n"
    "## Source form\n"
    "\n"
    "One statement per line:\n"
    "\n"
    "| form | meaning |\n"
    "|---|---|\n"
    "| `; text` | a comment to the end of the line |\n"
    "| `name:` | a label: the code offset of what follows (letters, digits and `_`) |\n"
    "| `mnemonic a, b, ...` | an instruction or an engine command by name, its operands separated by commas |\n"
    "| `cmd N` | an engine command by number (engine commands other than `msg` have no operands) |\n"
    "| `.header N value` | word N (0, 1, 3 to 7) of the 32-byte head; word 2, the code length, is filled in |\n"
    "| `.byte n, ...` | raw code bytes |\n"
    "| `.string \"text\"` | appends a string to the string area |\n"
    "| `.sbytes n, ...` | appends raw bytes to the string area |\n"
    "\n"
    "An operand is `r0` to `r15` (a register), a number (decimal, negative or `0x` hex), a label,\n"
    "or a `\"string\"` (the offset of the text in the string area; each text is stored once). In a\n"
    "string `\\\"`, `\\\\`, `\\n`, `\\t` and `\\xNN` (a raw byte) are escapes; the rest is converted\n"
    "from UTF-8 to code page 932, so every character must exist there. A prefix `{T}` sets an\n"
    "operand's type byte (by default 2 for a register, 16 for the push16 operand, 1 otherwise).\n"
    "`sasm dis` prints a compiled script back in this form.\n"
    "\n"
    "## Operand kinds\n"
    "\n"
    "| kind | operand |\n"
    "|---|---|\n"
    "| v | a value: a number, or `rN` for the register's content (a second one is called w) |\n"
    "| r | a register `rN`, written or read by the instruction |\n"
    "| t | a label (a code offset) |\n"
    "| s | a string |\n"
    "| n | a number |\n"
    "| p | a value to push: a number, `rN` or a string |\n"
    "| q | a value to push with type 16 (write it as a number) |\n"
    "| d | an opcode number, then that opcode's own operands |\n"
    "\n"
    "Registers and the stack are per task: each task has r0 to r15 (32-bit, signed in arithmetic)\n"
    "and a stack of 32 values. Register r15 of the main task receives the answers of choices (the\n"
    "item's index, -1 when the time ran out) and of dialogs.\n"
    "\n";

const char kCommandsIntro[] =
    "## Engine commands\n"
    "\n"
    "An engine command takes its arguments from the stack: push them first to last with push1 to\n"
    "push4, then name the command; it pops them all. Its results are pushed in the order listed;\n"
    "take them back with pop, the last first (`gGetSize` pushes `w` then `h`: `pop r1` gets `h`,\n"
    "`pop r0` then `w`). A string argument is pushed as a `\"string\"` operand. Only `msg` has an\n"
    "operand of its own: its text, with the \"@\" attributes of the message window. Durations are\n"
    "in frames of 1/60 s. The notes say how the script goes on when it is not simply with the next\n"
    "instruction; a command that stops the script ends the whole run.\n"
    "\n";

}  // namespace

bool ScriptReference_Markdown(std::string* out, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string o = kIntro;

    o += "## Core instructions\n\n";
    o += "| opcode | form | operand kinds | effect |\n|---|---|---|---|\n";
    std::set<std::string> used;
    for (const SCRIPT_OPCODE_INFO& op : kScriptOpcodes) {
        const CoreText* text = nullptr;
        for (const CoreText& t : kCoreText) {
            if (std::strcmp(t.mnemonic, op.name) == 0) text = &t;
        }
        if (!text) return fail(std::string("no description of the instruction ") + op.name);
        used.insert(op.name);
        // One written operand per kind; dispatch's trailing "..." stands for the target's own.
        std::vector<std::string> form = SplitList(text->form);
        if (!form.empty() && form.back() == "...") form.pop_back();
        if (form.size() != std::strlen(op.operands))
            return fail(std::string("the instruction ") + op.name + " takes " +
                        std::to_string(std::strlen(op.operands)) + " operand(s), unlike its description");
        const std::string written = *text->form ? std::string(op.name) + " " + text->form : std::string(op.name);
        o += "| " + std::to_string(op.opcode) + " | " + Code(written) + " | " + OperandCell(op.operands) + " | " +
             text->effect + " |\n";
    }
    for (const CoreText& t : kCoreText) {
        if (!used.count(t.mnemonic))
            return fail(std::string("a description of ") + t.mnemonic + ", which is not an instruction");
    }

    o += "\n";
    o += kCommandsIntro;
    used.clear();
    int listed = 0;
    for (const Group& g : CommandGroups()) {
        o += "### " + std::string(g.title) + "\n\n";
        o += "| number | name | arguments | results | notes |\n|---|---|---|---|---|\n";
        for (size_t i = 0; i < g.names.size(); ++i) {
            const CommandText* text = nullptr;
            for (const CommandText& t : kCommandText) {
                if (std::strcmp(t.name, g.names[i]) == 0) text = &t;
            }
            if (!text) return fail(std::string("no description of the command ") + g.names[i]);
            used.insert(g.names[i]);
            const std::vector<std::string> args = SplitList(text->arguments);
            const std::vector<std::string> results = SplitList(text->results);
            if (static_cast<int>(args.size()) != g.args[i] || static_cast<int>(results.size()) != g.results[i])
                return fail(std::string("the command ") + g.names[i] + " takes " + std::to_string(g.args[i]) +
                            " argument(s) and gives " + std::to_string(g.results[i]) +
                            " result(s), unlike its description");
            std::string argCell = ArgumentCell(args);
            if (!g.kinds[i].empty()) argCell = "operand: " + OperandCell(g.kinds[i].c_str());
            o += "| " + std::to_string(g.numbers[i]) + " | " + Code(g.names[i]) + " | " + argCell + " | " +
                 (results.empty() ? std::string("none") : ArgumentCell(results)) + " | " + text->notes + " |\n";
            ++listed;
        }
        o += "\n";
    }
    if (listed != kCommandCount) return fail("the command list has a part that the reference does not show");
    for (const CommandText& t : kCommandText) {
        if (!used.count(t.name)) return fail(std::string("a description of ") + t.name + ", which is not a command");
    }

    // The numbers that run nothing, as ranges.
    bool known[256] = {};
    for (const SCRIPT_OPCODE_INFO& op : kScriptOpcodes) known[op.opcode] = true;
    for (const Group& g : CommandGroups()) {
        for (int k : g.numbers) known[k & 255] = true;
    }
    std::string none;
    for (int n = 0; n <= 255; ++n) {
        if (known[n]) continue;
        int last = n;
        while (last < 255 && !known[last + 1]) ++last;
        if (!none.empty()) none += ", ";
        if (last == n) none += std::to_string(n);
        else none += std::to_string(n) + (last == n + 1 ? ", " : " to ") + std::to_string(last);
        n = last;
    }
    o += "## Numbers without an instruction\n\n";
    o += "Opcodes " + none + " run nothing: reaching one stops the script.\n";
    *out = o;
    return true;
}
