// Script layer commands with arbitrary arguments: each input is a list of commands, each with
// arguments drawn from edge values or raw bytes, compiled into a script and run on the machine
// over layers with pictures, then the layers are moved and drawn.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/system_links.h"
#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/particle.h"
#include "graphics/picture_load.h"
#include "graphics/surf.h"
#include "savedata/gamedata.h"
#include "script/cmd_layer.h"
#include "script/script.h"

namespace {

// Turns the fuzz input into a small script file, loads it into a fresh CSCRIPT and runs it for up
// to three frames, moving and drawing the layers after each run. A COMMAND row gives the opcode,
// how many values are pushed before it and how many results are popped after it. The renderer and
// effect records are built once and shared by all inputs, while surfaces 0 to 3 and the script
// layers are set up again for each.
struct COMMAND {
    uint8_t id;
    uint8_t args;
    uint8_t results;
};

// An input byte selects a row by index, not by opcode: byte 40 modulo 38 rows is row 2, opcode
// 115. The counts have to agree with what each command takes and leaves, or the script stack
// drifts.
const COMMAND kCommands[] = {
    {113, 1, 0}, {114, 2, 0}, {115, 2, 0}, {116, 7, 0}, {117, 6, 0}, {118, 2, 0}, {119, 6, 0}, {120, 6, 0},
    {121, 5, 0}, {122, 2, 0}, {123, 6, 0}, {124, 9, 0}, {125, 5, 0}, {127, 3, 0}, {128, 1, 2}, {129, 1, 2},
    {130, 2, 2}, {132, 2, 0}, {133, 3, 0}, {134, 3, 0}, {135, 1, 0}, {136, 4, 0}, {137, 2, 0}, {138, 4, 0},
    {139, 3, 0}, {140, 7, 0}, {141, 6, 0}, {142, 1, 0}, {143, 5, 0}, {176, 4, 0}, {181, 3, 0}, {182, 6, 0},
    {185, 5, 0}, {192, 1, 0}, {193, 6, 0}, {194, 5, 0}, {195, 6, 0}, {200, 1, 2},
};

// Chosen by the raw byte modulo the 21 entries, so raw 41 gives entry 20, INT32_MIN. 63 and 64 lie
// on either side of the surface width's limit.
const int32_t kEdges[] = {-2, -1, 0,   1,   2,    3,     4,     5,     10,        16,       17,
                          63, 64, 255, 256, 1000, 32767, 32768, 65536, INT32_MAX, INT32_MIN};

// Appends five bytes, the type and then the value with its low byte first: type 1 with -2 becomes
// 01 FE FF FF FF.
void Operand(std::vector<uint8_t>& code, uint8_t type, uint32_t v)
{
    code.push_back(type);
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

CG2D* Setup()
{
    // The static initialiser runs on the first input only, and the renderer is kept until the
    // process ends. The modules are linked before the effects and emitters that use the game
    // data's records.
    static CG2D* g = [] {
        CG2D* r = new CG2D(64, 48, 32);
        Layer_SetRenderer(r);
        Layers_Create();
        System_LinkModules();  // the effects' records in the game data
        Effects_Init();
        Particle_CreateEmitters(r, g_GameData.particleSets, 4);
        return r;
    }();
    return g;
}

void Picture(CG2D* g, int n, int w, int h, int bpp)
{
    const uint32_t id = SURF_LAYER + static_cast<uint32_t>(n);
    g->CreateSurface(id, w, h);
    uint32_t* p = g->GetSurfaceBits(id);
    // The unsigned product wraps, giving varied colours and alpha that are the same on every run,
    // so a finding can be reproduced.
    for (int i = 0; i < w * h; ++i) p[i] = 0x80402010u ^ static_cast<uint32_t>(i * 2654435761u);
    g_Layers[n]->Setup(0, static_cast<int32_t>(id), "graphic.dat", n, 0, 0, w, h, bpp, 64, 48);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CG2D* g = Setup();
    for (uint32_t s = 0; s <= 3; ++s) g->CreateSurface(s, 64, 48);
    // Layers left by the previous input are released before the pictures are set; the other order
    // would drop the new ones.
    for (int n = 0; n < LAYER_SCRIPT_COUNT; ++n) Layer_Release(n);
    Picture(g, 0, 16, 24, 24);
    Picture(g, 1, 8, 9, 32);
    Picture(g, 2, 64, 48, 24);

    // The program: each command takes 1 + 2 x args bytes (command, then a selector and a value
    // per argument); a string area of "" and a name follows the code.
    std::vector<uint8_t> code;
    size_t i = 0;
    // The limit is checked between commands, so the last one is always whole. The longest has 9
    // arguments, 9 * 6 + 1 = 55 bytes, so the code ends at 4054 bytes or fewer.
    while (i < size && code.size() < 4000) {
        const COMMAND& c = kCommands[data[i++] % (sizeof(kCommands) / sizeof(kCommands[0]))];
        for (int a = 0; a < c.args; ++a) {
            uint32_t v = 0;
            // When the input runs out, the remaining arguments are pushed as 0 so that the command
            // still gets its full count.
            if (i + 1 < size) {
                const uint8_t sel = data[i], raw = data[i + 1];
                // An odd selector picks an edge value; an even one sign-extends the raw byte, so
                // 0xF0 becomes -16.
                v = sel & 1 ? static_cast<uint32_t>(kEdges[raw % (sizeof(kEdges) / sizeof(kEdges[0]))])
                            : static_cast<uint32_t>(static_cast<int8_t>(raw));
                i += 2;
            }
            code.push_back(3);  // push1
            Operand(code, 1, v);
        }
        code.push_back(c.id);
        for (int r = 0; r < c.results; ++r) {
            code.push_back(7);  // pop
            Operand(code, 1, 0);
        }
    }
    std::vector<uint8_t> file(SCRIPT_HEADER_SIZE, 0);
    const uint32_t length = static_cast<uint32_t>(code.size());
    // The length at byte 8 counts the code alone, without header or strings.
    std::memcpy(&file[8], &length, 4);
    file.insert(file.end(), code.begin(), code.end());
    // Offset 0 is the empty string and offset 1 the name. sizeof includes the literal's closing
    // zero, so 13 bytes are appended and the name is terminated.
    static const char kStrings[] = "\0graphic.dat";
    file.insert(file.end(), kStrings, kStrings + sizeof(kStrings));

    FILE* f = std::fopen("fuzz_cmd_layer.bin", "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the buffered bytes, which must be on disk before Load opens the file by
    // name.
    std::fclose(f);

    CSCRIPT vm(".\\");
    Cmd_RegisterLayerCommands(&vm);
    if (vm.Load(0, "fuzz_cmd_layer.bin", -1, 1) != 0) return 0;
    for (int frame = 0; frame < 3; ++frame) {
        const int stopped = vm.Run(1.0f, 0);
        ScreenSRT_FrameMove(1.0f);
        Layer_FrameMove(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
        Filter_FrameMove();
        Fade_FrameMove();
        Gx_ClearToBackColor(0);
        Layer_DrawAll(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW, -1);
        Filter_Apply(0);
        Trail_Draw();
        Fade_Draw(0);
        // Tested after the drawing, so a script that stops in its first frame still has its layers
        // moved and drawn once.
        if (stopped) break;
    }
    return 0;
}
