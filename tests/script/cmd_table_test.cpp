// The whole engine-command table: every registered number with its mnemonic and the count of
// arguments it pops and results it pushes, against the machine after Cmd_RegisterAll; every
// other number from 63 to 255 stops the script without touching the stack.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/system_os.h"
#include "script/command.h"
#include "script/script.h"
#include "tests/script/script_test_util.h"

namespace {

struct COMMAND_ROW {
    int id;
    const char* name;
    int args;     // popped
    int pushed;   // results
};

// Number, mnemonic, arguments popped and results pushed of each registration.
const COMMAND_ROW kCommands[] = {
    {63, "msg", 0, 0},              {64, "msgVisible", 1, 0},      {65, "msgFont", 5, 0},
    {66, "msgStyle", 4, 0},         {67, "msgLayout", 4, 0},       {68, "msgWaitIcon", 3, 0},
    {69, "txtOverlay", 1, 0},       {70, "btnState", 2, 0},        {71, "btnRect", 5, 0},
    {72, "msgActive", 1, 0},        {73, "msgSpeed", 2, 0},        {74, "msgWindow", 5, 0},
    {75, "msgColor", 4, 0},         {76, "strVarSet", 2, 0},       {77, "intVarSet", 2, 0},
    {78, "msgRubyLayout", 3, 0},    {79, "msgRuby", 2, 0},         {80, "msgPauseChar", 3, 0},
    {81, "logEnable", 1, 0},        {82, "logClear", 1, 0},        {83, "msgEvent", 5, 0},
    {84, "timerSet", 2, 0},         {85, "timerWait", 3, 0},       {86, "timerGet", 1, 1},
    {87, "txtOverlayTarget", 3, 0}, {88, "autoFreeLayer", 2, 0},   {89, "selectTimeLimit", 1, 0},
    {90, "cursorLoad", 1, 0},       {91, "cursorUnload", 1, 0},    {92, "btnMode", 2, 0},
    {93, "btnDefine", 6, 0},        {94, "btnAction", 4, 0},       {95, "btnGetHit", 0, 1},
    {96, "sysFlagGet", 1, 1},       {97, "sysFlagSet", 4, 0},      {98, "sysVarGet", 1, 1},
    {99, "sysVarSet", 4, 0},        {100, "flagGet", 1, 1},        {101, "flagSet", 3, 0},
    {102, "varGet", 1, 1},          {103, "varSet", 3, 0},         {104, "sysSave", 1, 0},
    {105, "gameSave", 1, 0},        {106, "nameSet", 2, 0},        {107, "varRankDesc", 3, 1},
    {108, "varRankAsc", 3, 1},      {110, "varSet2", 3, 0},        {111, "varSet3", 4, 0},
    {112, "gLoad", 6, 0},           {113, "gFree", 1, 0},          {114, "gShow", 2, 0},
    {115, "gType", 2, 0},           {116, "gClip", 7, 0},          {117, "gPos", 6, 0},
    {118, "gMoveLayer", 2, 0},      {119, "gScale", 6, 0},         {120, "gRotate", 6, 0},
    {121, "gFade", 5, 0},           {122, "gBlend", 2, 0},         {123, "gBlendParam", 6, 0},
    {124, "gComposite", 9, 0},      {125, "gAnim", 5, 0},          {127, "gStep", 3, 0},
    {128, "gGetInfo", 1, 2},        {129, "gGetSize", 1, 2},       {130, "gGetPos", 2, 2},
    {132, "gCopySRT", 2, 0},        {133, "gScaleCenter", 3, 0},   {134, "gRotCenter", 3, 0},
    {135, "gGroup", 1, 0},          {136, "gFillColor", 4, 0},     {137, "gTrail", 2, 0},
    {138, "gDim", 4, 0},            {139, "gDimColor", 3, 0},      {140, "gVfxT", 7, 0},
    {141, "gVfxStep", 6, 0},        {142, "gFilterMode", 1, 0},    {143, "gFilter", 5, 0},
    {144, "sndStop", 1, 0},         {145, "sndPlayStream", 8, 0},  {146, "sndPlayStatic", 6, 0},
    {147, "voice", 3, 0},           {148, "sndVolume", 2, 0},      {149, "sndFade", 3, 0},
    {150, "sndReloadLoop", 1, 0},   {152, "movie", 2, 0},          {160, "modeCall", 1, 0},
    {161, "timeScale", 4, 0},       {162, "timeMode", 1, 0},       {163, "sysQuery", 1, 1},
    {164, "exec", 2, 1},            {165, "workMemory", 1, 0},     {168, "dialog", 4, 0},
    {169, "sysMenuButton", 2, 0},   {176, "stub176", 4, 0},        {177, "stub177", 1, 0},
    {178, "stub178", 3, 0},         {179, "stub179", 1, 0},        {180, "stub180", 3, 0},
    {181, "stub181", 3, 0},         {182, "stub182", 6, 0},        {183, "stub183", 6, 0},
    {184, "stub184", 6, 0},         {185, "stub185", 5, 0},        {192, "gScreenSlot", 1, 0},
    {193, "gScreenScale", 6, 0},    {194, "gScreenRotate", 5, 0},  {195, "gScreenCenter", 6, 0},
    {200, "gScreenGetCenter", 1, 2},
};

const uint32_t kSentinel = 0x5E47;

int RecordBox(const char*, const char*, uint32_t, int) { return 1; }

class CommandTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEnv = g_Env;
        savedOs = g_SystemOs;
        g_SystemOs.messageBox = RecordBox;
        std::filesystem::create_directories("cmd_table_save");
        std::strcpy(g_Env.rootPath, ".\\");
        std::strcpy(g_Env.storagePath, "cmd_table_save\\");
    }
    void TearDown() override
    {
        g_Env = savedEnv;
        g_SystemOs = savedOs;
    }
    // Runs `values` zeros (above the sentinel when one is asked for) and the command once; the
    // stack afterwards.
    std::vector<uint32_t> RunWith(int id, int values, int* result, bool sentinel = true)
    {
        std::string source = sentinel ? "push1 " + std::to_string(kSentinel) + "\n" : std::string();
        for (int i = 0; i < values; i++) source += "push1 0\n";
        source += "cmd " + std::to_string(id) + "\nwait 1000\n";
        const std::string name =
            "cmd_table_" + std::to_string(id) + "_" + std::to_string(values) + (sentinel ? "s" : "") + ".bin";
        script_test::WriteScript(name, source);
        CSCRIPT vm(".\\");
        Cmd_RegisterAll(&vm);
        EXPECT_EQ(vm.Load(0, name.c_str(), -1, 1), 0);
        *result = vm.Run(1.0f, 0);
        const CSCRIPT_TASK* t = vm.GetTask(0);
        return t ? std::vector<uint32_t>(t->stack, t->stack + t->sp) : std::vector<uint32_t>();
    }
    ENV_INFO savedEnv;
    SYSTEM_OS savedOs;
};

TEST_F(CommandTable, MnemonicsNameTheirNumbers)
{
    for (const COMMAND_ROW& c : kCommands) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> code = script_test::Assemble(std::string(c.name) + (c.id == 63 ? " \"x\"" : "") + "\n");
        ASSERT_GT(code.size(), 32u);
        EXPECT_EQ(code[32], c.id);
    }
}

TEST_F(CommandTable, EveryCommandPopsItsArgumentsAndPushesItsResults)
{
    for (const COMMAND_ROW& c : kCommands) {
        if (c.id == 63) continue;   // its text is an inline operand
        SCOPED_TRACE(c.name);
        int result = 0;
        // One value short: the pop is refused before the command acts, the stack stays.
        if (c.args > 0) {
            const std::vector<uint32_t> shortStack = RunWith(c.id, c.args - 1, &result, false);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(shortStack.size(), static_cast<size_t>(c.args - 1));
        }
        // Exactly its arguments: all of them are taken and the results pushed (or none, when
        // the zeros are refused after the pop).
        const std::vector<uint32_t> stack = RunWith(c.id, c.args, &result);
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack[0], kSentinel);
        if (result == 0)
            EXPECT_EQ(stack.size(), static_cast<size_t>(1 + c.pushed));
        else
            EXPECT_TRUE(stack.size() == 1 || stack.size() == static_cast<size_t>(1 + c.pushed)) << stack.size();
    }
}

TEST_F(CommandTable, OtherNumbersStopTheScriptAndTouchNothing)
{
    std::set<int> registered;
    for (const COMMAND_ROW& c : kCommands) registered.insert(c.id);
    for (int id = 63; id < SCRIPT_OPCODE_MAX; id++) {
        if (registered.count(id)) continue;
        SCOPED_TRACE(id);
        int result = 0;
        const std::vector<uint32_t> stack = RunWith(id, 9, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(stack.size(), 10u);
    }
}

}  // namespace
