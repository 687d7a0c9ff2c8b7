// The whole engine-command table: every registered number with its mnemonic and the count of
// arguments it pops and results it pushes, against the machine after Cmd_RegisterAll; every
// other number from 63 to 255 stops the script without touching the stack.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/system_links.h"
#include "core/env.h"
#include "core/system_os.h"
#include "script/command.h"
#include "script/command_table.h"
#include "script/script.h"
#include "tests/script/script_test_util.h"

namespace {

struct COMMAND_ROW {
    int id;
    const char* name;
    int args;    // popped
    int pushed;  // results
};

// Number, mnemonic, arguments popped and results pushed of each registration.
#define COMMAND_ROW_OF(n, name, kinds, args, results, handler) {n, #name, args, results},
const COMMAND_ROW kCommands[] = {SCRIPT_COMMANDS(COMMAND_ROW_OF)};
#undef COMMAND_ROW_OF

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
        const std::string name = "cmd_table_" + std::to_string(id) + "_" + std::to_string(values) +
                                 (sentinel ? "s" : "") + ".bin";
        script_test::WriteScript(name, source);
        CSCRIPT vm(".\\");
        System_LinkModules();  // the start-up's wiring enters the game-mode commands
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
        const std::vector<uint8_t> code = script_test::Assemble(std::string(c.name) + (c.id == 63 ? " \"x\"" : "") +
                                                                "\n");
        ASSERT_GT(code.size(), 32u);
        EXPECT_EQ(code[32], c.id);
    }
}

TEST_F(CommandTable, EveryCommandPopsItsArgumentsAndPushesItsResults)
{
    for (const COMMAND_ROW& c : kCommands) {
        if (c.id == 63) continue;  // its text is an inline operand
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
        if (result == 0) EXPECT_EQ(stack.size(), static_cast<size_t>(1 + c.pushed));
        else EXPECT_TRUE(stack.size() == 1 || stack.size() == static_cast<size_t>(1 + c.pushed)) << stack.size();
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
