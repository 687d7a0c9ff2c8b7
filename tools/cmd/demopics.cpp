// demopics: the demo game's pictures and its scene.
//   demopics pictures DIR WIDTH HEIGHT
//     writes the pictures of graphic.dat as DIR/00.bmp, DIR/01.bmp, ... for a screen of
//     WIDTH x HEIGHT (demo/graphic.cmake lists what each entry is)
//   demopics compose ROOT WIDTH HEIGHT FRAMES OUT.bmp
//     loads the scene from ROOT/graphic.dat into layers, runs FRAMES frames of its fade in and
//     writes the composed surface 0 as a 24-bit BMP
//   demopics option ROOT WIDTH HEIGHT SYSTEM.SAV OUT.bmp
//     runs the option screen over ROOT's config.dat, graphic.dat and font.dat with the settings
//     of SYSTEM.SAV ("-": those of a new system data file) until it has faded in, with no button
//     under the pointer, and writes surface 0 as a 24-bit BMP
//   demopics title ROOT WIDTH HEIGHT ENTRIES HOVER OUT.bmp
//     draws the built-in title as its main phase shows it, from ROOT/config.dat and
//     ROOT/graphic.dat, with the entries whose bits are set in ENTRIES (system flags 976 + i)
//     and entry HOVER hovered at the end of its cross-fade (-1 none); writes surface 0
//   demopics story ROOT OUT.bmp [--entry N] [--name NAME] [STEP...]
//     runs the demo's opening script (script.dat entry 0 under ROOT, or entry N, with
//     ROOT/config.dat and ROOT/font.dat) natively with every engine command, the message engine
//     and the game's message window, frame by frame, string variable 0 holding NAME (UTF-8) when
//     given; at each page at rest the next step is taken ("c" a click, a digit k the choice of
//     item k); with no step left the frame is written as a 24-bit BMP
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/boot_mode.h"
#include "app/config_blocks.h"
#include "screens/config_data.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "app/system.h"
#include "graphics/effects_fonts.h"
#include "graphics/front.h"
#include "platform/dat.h"
#include "savedata/systemdata.h"
#include "screens/option.h"
#include "screens/skeleton.h"
#include "savedata/flags.h"
#include "screens/title.h"
#include "app/system_links.h"
#include "screens/game.h"
#include "screens/game_window.h"
#include "savedata/links.h"
#include "script/command.h"
#include "script/msg.h"
#include "script/script.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/surf.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "tools/lib/demo_scene.h"
#include "tools/lib/script_asm.h"

static const char kHelp[] =
    "usage: demopics pictures DIR WIDTH HEIGHT\n"
    "       demopics compose ROOT WIDTH HEIGHT FRAMES OUT.bmp\n"
    "       demopics option ROOT WIDTH HEIGHT SYSTEM.SAV OUT.bmp\n"
    "       demopics title ROOT WIDTH HEIGHT ENTRIES HOVER OUT.bmp\n"
    "       demopics story ROOT OUT.bmp [--entry N] [--name NAME] [STEP...]\n";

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
    System_LinkModules();  // the effects' records in the game data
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

static int OptionPage(const std::string& root, int w, int h, const char* sav, const char* out)
{
    std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s/", root.c_str());
    if (g_WorkMemory.Alloc(16) != 0 || Config_Load() != 0) {
        std::fprintf(stderr, "demopics: no configuration in %s\n", root.c_str());
        return 1;
    }
    if (std::strcmp(sav, "-") == 0) {
        SystemData_MakeNew();
    } else {
        FILE* f = std::fopen(sav, "rb");
        const bool read = f && std::fread(&g_SystemData, 1, sizeof g_SystemData, f) == sizeof g_SystemData;
        if (f) std::fclose(f);
        if (!read) {
            std::fprintf(stderr, "demopics: cannot read %s\n", sav);
            return 1;
        }
    }
    if (G2D_Create(nullptr, 0, w, h, 32, nullptr, 0) != 0) return 1;
    for (uint32_t s = 1; s <= SURF_MODE_FADE; ++s) G2D_CreateSurface(s, w, h, 0);
    Font_LoadSystemFonts();
    CDAT graphic;
    if (graphic.Open((root + "/graphic.dat").c_str()) != 0) {
        std::fprintf(stderr, "demopics: no graphic.dat in %s\n", root.c_str());
        return 1;
    }
    g_Archives[ARCHIVE_GRAPHIC] = &graphic;
    // The loading job runs at once; the pointer is over no button.
    g_ScreenServices.workerStart = [](THREAD_JOB job, void* arg) {
        job(arg);
        return 0;
    };
    g_ScreenServices.workerSync = [] { return static_cast<uint32_t>(JOB_OK); };
    g_ScreenServices.getMousePos = [](int32_t* x, int32_t* y) { *x = *y = -10000; };
    g_ScreenServices.windowActive = [] { return 0; };
    CMODE_MANAGER modes(MODE_SLOTS);
    modes.Register(MODE_OPTION, Option_Init, Option_Main, Option_Uninit);
    modes.ChangeNow(MODE_OPTION);
    for (int i = 0; i < 2 * SCREEN_FADE_FRAMES + 4; ++i) modes.FrameMove();
    int result = 0;
    if (G2D_SaveSurface(SURF_BACKBUFFER, out, 24, nullptr) != 0) {
        std::fprintf(stderr, "demopics: cannot write %s\n", out);
        result = 1;
    }
    g_Archives[ARCHIVE_GRAPHIC] = nullptr;
    G2D_Destroy();
    return result;
}

static int NoMode(CMODE_MANAGER*, int32_t) { return 0; }

// One frame of the game's main phase as the game mode moves and draws it, the menu closed and
// nothing hovered.
static void StoryFrame()
{
    ScreenSRT_FrameMove(1.0f);
    Layer_FrameMove(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_FrameMove();
    Game_UpdateMessage();
    Fade_FrameMove();
    Layer_DrawFrame(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_Apply(SURF_BACKBUFFER);
    Game_DrawMessage(-1);
    Trail_Draw();
    Fade_Draw(SURF_BACKBUFFER);
}

static int Story(const std::string& root, const char* out, int stepCount, char** steps)
{
    std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s/", root.c_str());
    if (Config_Load() != 0) {
        std::fprintf(stderr, "demopics: no configuration in %s\n", root.c_str());
        return 1;
    }
    const int w = g_ScreenW, h = g_ScreenH;
    if (g_WorkMemory.Alloc(16) != 0 || G2D_Create(nullptr, 0, w, h, 32, nullptr, 4) != 0) return 1;
    Layer_SetRenderer(g_G2D);
    for (uint32_t s = 1; s <= 4; ++s) {
        G2D_CreateSurface(s, w, h, 0);
        G2D_Fill(s, 0, 0, 0, 0);
    }
    const std::vector<uint8_t> icon = DemoPic_Bmp(DemoPic_Make(30, w, h));
    G2D_LoadSurface(SURF_SYSTEM_IMAGE + 30, nullptr, icon.data(), static_cast<uint32_t>(icon.size()), 0, 0, 0, 0);
    System_LinkModules();  // the effects' records in the game data
    std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
    if (Layers_Create() != 0) return 1;
    Effects_Init();

    CMODE_MANAGER modes(MODE_SLOTS);
    modes.Register(MODE_GAME, NoMode, NoMode, NoMode);
    modes.ChangeNow(MODE_GAME);
    g_ModeManager = &modes;
    g_Msg = new CMSG();
    Game_HandWaitIcon();
    g_GameServices.milliseconds = Save_Milliseconds;
    CSCRIPT vm(g_Env.rootPath);
    Cmd_RegisterAll(&vm);
    g_Script = &vm;
    // A new game's record, with the resets the commands linked into the save data.
    GameData_Clear();
    std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
    int32_t entry = 0;
    int result = 0;
    while (stepCount >= 2 && steps[0][0] == '-') {
        std::string name;
        if (std::strcmp(steps[0], "--entry") == 0) {
            entry = std::atoi(steps[1]);
        } else if (std::strcmp(steps[0], "--name") == 0 && Sasm_Utf8ToCp932(steps[1], &name) &&
                   name.size() < sizeof(g_GameData.stringVars[0])) {
            std::memcpy(g_GameData.stringVars[0], name.c_str(), name.size() + 1);
        } else {
            std::fprintf(stderr, "demopics: bad story option %s %s\n", steps[0], steps[1]);
            result = 1;
        }
        steps += 2;
        stepCount -= 2;
    }
    vm.SetMainTask(0);
    if (result == 0) result = vm.Load(0, "script.dat", entry, 1);
    if (result != 0) std::fprintf(stderr, "demopics: the script did not load from %s\n", root.c_str());

    int step = 0, rest = 0;
    for (int frame = 0; result == 0 && frame < 100000; ++frame) {
        if (vm.Run(1.0f, 0) == 1) {
            std::fprintf(stderr, "demopics: the script ended before its steps\n");
            result = 1;
            break;
        }
        StoryFrame();
        const bool atRest = g_Msg->IsTextValid() && g_Msg->TestFlags(MSG_SHOWN) && !g_Msg->TestFlags(MSG_PAGE_TIMER);
        rest = atRest ? rest + 1 : 0;
        if (rest < 2) continue;
        if (step == stepCount) break;
        const char* st = steps[step++];
        rest = 0;
        if (st[0] == 'c') {
            g_Msg->Click(0, 0);
        } else if (g_Msg->Click(0, 1)) {
            vm.SetTaskReg(vm.GetMainTask(), SCRIPT_RESULT_REG, static_cast<uint32_t>(std::atoi(st)));
        }
    }
    if (result == 0 && g_G2D->SaveSurface(SURF_BACKBUFFER, out, 24, nullptr) != 0) {
        std::fprintf(stderr, "demopics: cannot write %s\n", out);
        result = 1;
    }
    g_Script = nullptr;
    g_ModeManager = nullptr;
    delete g_Msg;
    g_Msg = nullptr;
    Layers_Destroy();
    Layer_SetRenderer(nullptr);
    G2D_Destroy();
    return result;
}

static int ComposeTitle(const std::string& root, int w, int h, uint32_t entries, int hover, const char* out)
{
    std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s/", root.c_str());
    if (g_WorkMemory.Alloc(16) != 0) return 1;
    CDAT config, pictures;
    if (config.Open((root + "/config.dat").c_str()) != 0 || config.LoadRange(CONFIG_TITLE, CONFIG_TITLE + 1) != 0 ||
        config.GetEntrySize(CONFIG_TITLE) < CONFIG_ENTRY_HEAD + sizeof(TITLE_CONFIG) ||
        pictures.Open((root + "/graphic.dat").c_str()) != 0) {
        std::fprintf(stderr, "demopics: cannot read the title from %s\n", root.c_str());
        return 1;
    }
    Title_LoadConfig(config.GetCachedEntry(CONFIG_TITLE), config.GetEntrySize(CONFIG_TITLE));
    CG2D g(w, h, 32);
    g_G2D = &g;
    g_ScreenW = w;
    g_ScreenH = h;
    g.CreateSurface(SURF_BACKBUFFER, w, h);
    g.CreateSurface(SURF_MODE_FADE, w, h);
    g_Archives[ARCHIVE_GRAPHIC] = &pictures;
    Title_LoadJob(nullptr);
    g_Archives[ARCHIVE_GRAPHIC] = nullptr;
    for (int32_t i = 0; i < TITLE_ENTRY_COUNT; i++) SysFlag_Set(SFLAG_TITLE_ENTRY + i, (entries >> i) & 1);
    g_ButtonSet.SetEntries(g_CfgTitle.buttons, TITLE_ROW_COUNT);
    g_ButtonSet.SetAllEnabled(0);
    Title_EnableEntries();
    Title_DrawEntries(SURF_BACKBUFFER, hover);
    int result = 0;
    if (g.SaveSurface(SURF_BACKBUFFER, out, 24, nullptr) != 0) {
        std::fprintf(stderr, "demopics: cannot write %s\n", out);
        result = 1;
    }
    g_ButtonSet.SetEntries(nullptr, 0);
    g_G2D = nullptr;
    return result;
}

int main(int argc, char** argv)
{
    Config_SetBlocks(g_ConfigBlocks);  // the configuration's blocks, as the program's start-up hands them over
    if (argc >= 7 && std::strcmp(argv[1], "option") == 0)
        return OptionPage(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    if (argc >= 5 && std::strcmp(argv[1], "pictures") == 0)
        return Pictures(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc >= 7 && std::strcmp(argv[1], "compose") == 0)
        return Compose(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    if (argc >= 8 && std::strcmp(argv[1], "title") == 0)
        return ComposeTitle(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                            static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 0)), std::atoi(argv[6]), argv[7]);
    if (argc >= 4 && std::strcmp(argv[1], "story") == 0) return Story(argv[2], argv[3], argc - 4, argv + 4);
    std::fputs(kHelp, stderr);
    return 2;
}
