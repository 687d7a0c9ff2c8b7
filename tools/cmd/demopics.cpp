// demopics: the demo game's pictures and its scene.
//   demopics pictures DIR WIDTH HEIGHT
//     writes the pictures of graphic.dat as DIR/00.bmp, DIR/01.bmp, ... for a screen of
//     WIDTH x HEIGHT (entries 0 to 49 the system pictures, 50 to 53 the scene, 385 on the
//     select screens; tools/lib/demo_pictures.h lists them)
//   demopics compose ROOT WIDTH HEIGHT FRAMES OUT.bmp
//     loads the scene from ROOT/graphic.dat into layers, runs FRAMES frames of its fade in and
//     writes the composed surface 0 as a 24-bit BMP
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/surf.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "tools/lib/demo_scene.h"

static const char kHelp[] =
    "usage: demopics pictures DIR WIDTH HEIGHT\n"
    "       demopics compose ROOT WIDTH HEIGHT FRAMES OUT.bmp\n";

static int Pictures(const std::string& dir, int w, int h)
{
    for (int i = 0; i < DEMO_GRAPHIC_COUNT; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "/%02d.bmp", i);
        const std::vector<uint8_t> bmp = DemoPic_Bmp(DemoPic_Make(i, w, h));
        if (bmp.empty() || !DemoPic_WriteFile(dir + name, bmp)) {
            std::fprintf(stderr, "demopics: cannot write %s%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}

static int Compose(const std::string& root, int w, int h, int frames, const char* out)
{
    std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s/", root.c_str());
    if (g_WorkMemory.Alloc(16) != 0) return 1;
    CG2D g(w, h, 32);
    Layer_SetRenderer(&g);
    for (uint32_t s = 0; s <= 3; ++s) {
        g.CreateSurface(s, w, h);
        g.FillSurface(s, 0, 0, 0, 0);
    }
    std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
    if (Layers_Create() != 0) return 1;
    Effects_Init();
    int result = DemoScene_Load(w, h);
    if (result != 0) std::fprintf(stderr, "demopics: the scene did not load from %s\n", root.c_str());
    for (int i = 0; result == 0 && i < frames; ++i) DemoScene_Frame();
    if (result == 0 && g.SaveSurface(SURF_BACKBUFFER, out, 24, nullptr) != 0) {
        std::fprintf(stderr, "demopics: cannot write %s\n", out);
        result = 1;
    }
    Layers_Destroy();
    Layer_SetRenderer(nullptr);
    return result;
}

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "pictures") == 0)
        return Pictures(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc >= 7 && std::strcmp(argv[1], "compose") == 0)
        return Compose(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    std::fputs(kHelp, stderr);
    return 2;
}
