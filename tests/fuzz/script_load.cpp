// Fuzz target over the script loader, a bounded run of the machine, the saved state (restored
// after damage) and the disassembler's round trip. The input is the compiled script itself.
// The run goes on in the decoded loop and in the plain loop side by side; both must give the
// same results and the same saved state after every frame.
#include "graphics/random.h"
#include "script/script.h"
#include "tools/lib/script_asm.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kName[] = "fuzz_script_load.bin";

// An engine command in the usual convention: pops (number, string), pushes the string's length.
int CmdLength(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    s->PopArgs(t, a, 2);
    const uint32_t n = static_cast<uint32_t>(std::strlen(s->GetString(t, a[1]))) + a[0];
    s->PushValues(t, &n, 1);
    return SCRIPT_OK;
}

int CmdYield(CSCRIPT*, CSCRIPT_TASK*) { return SCRIPT_YIELD; }

void Prepare(CSCRIPT& vm)
{
    vm.SetStepBudget(4000);
    vm.SetCommand(150, CmdLength);
    vm.SetCommand(151, CmdYield);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(kName, "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CSCRIPT vm(".\\");
    Prepare(vm);
    CSCRIPT plain(".\\");
    Prepare(plain);
    plain.SetFastPath(false);
    if (vm.Load(0, kName, -1, 1) == 0) {
        if (plain.Load(0, kName, -1, 1) != 0) __builtin_trap();
        static SCRIPT_SAVE_BLOCK a, b;
        for (int frame = 0; frame < 8; ++frame) {
            const float step = frame % 3 ? 1.0f : 1.5f;
            const int skip = size && (data[0] & 1);
            G2D_SeedRandom(static_cast<uint32_t>(frame));
            const int r = vm.Run(step, skip);
            G2D_SeedRandom(static_cast<uint32_t>(frame));
            if (plain.Run(step, skip) != r) __builtin_trap();
            vm.SaveState(&a);
            plain.SaveState(&b);
            if (std::memcmp(&a, &b, sizeof(a)) != 0) __builtin_trap();
            if (r) break;
        }
    }
    vm.GetRegString(vm.GetMainTask(), 15);

    // The saved state, damaged by the input, must be refused or restored into a runnable machine.
    SCRIPT_SAVE_BLOCK block;
    vm.SaveState(&block);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&block);
    for (size_t i = 0; i < size && i < 48; ++i) bytes[(i * 2654435761u) % sizeof(block)] ^= data[i];
    CSCRIPT again(".\\");
    Prepare(again);
    if (again.RestoreState(&block) == 0) {
        for (int frame = 0; frame < 4; ++frame) {
            if (again.Run(1.0f, 0)) break;
        }
    }

    // Whatever disassembles must assemble to the same bytes.
    const std::vector<uint8_t> script(data, data + size);
    std::string text, error;
    if (Sasm_Disassemble(script, &text, &error)) {
        std::vector<uint8_t> back;
        if (!Sasm_Assemble(text, &back, &error) || back != script) __builtin_trap();
    }
    return 0;
}
