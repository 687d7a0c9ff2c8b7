// Flags and variables: bit placement inside the words, neighbours untouched, and numbers
// outside the arrays (which read 0 and write nothing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"

namespace {

// Lets one test body run over both flag arrays. The pointer to the words goes round the get and
// set functions, so the test sees where a bit really lands.
struct FlagSet {
    const char* name;
    int32_t (*get)(int32_t);
    void (*set)(int32_t, int32_t);
    uint32_t* words;
};

}  // namespace

TEST(SaveFlags, BitIIsBitIMod32OfWordIDiv32)
{
    const FlagSet sets[] = {
        {"system", SysFlag_Get, SysFlag_Set, g_SystemData.systemFlags},
        {"game", GameFlag_Get, GameFlag_Set, g_GameData.gameFlags},
    };
    // Flag 1000 shows the rule: 1000 / 32 is word 31, which starts at flag 992, and the remainder
    // 8 gives bit 1 << 8. The other rows are the first and last bits of a word and the last flag
    // of the array.
    struct Row {
        int32_t flag;
        uint32_t word;
        uint32_t bit;
    } rows[] = {
        {0, 0, 0x1}, {31, 0, 0x80000000u}, {32, 1, 0x1}, {1000, 31, 1u << 8}, {2047, 63, 0x80000000u},
    };
    for (const FlagSet& s : sets) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(s.name) + " flag " + std::to_string(r.flag));
            // 256 bytes are the whole array: 64 words of 32 bits, flags 0 to 2047.
            std::memset(s.words, 0, 256);
            s.set(r.flag, 5);  // any non-zero value sets
            EXPECT_EQ(s.words[r.word], r.bit);
            // The answer is exactly 1, neither the 5 that was passed in nor the masked bit, which
            // for flag 31 would be negative as a signed number.
            EXPECT_EQ(s.get(r.flag), 1);
            s.set(r.flag, 1);  // setting again changes nothing
            EXPECT_EQ(s.words[r.word], r.bit);

            // Clearing can be seen only against set bits, so the second half starts from all ones.
            // It also exposes a set that overwrites the whole word instead of one bit.
            std::memset(s.words, 0xFF, 256);
            s.set(r.flag, 0);
            EXPECT_EQ(s.words[r.word], ~r.bit);
            EXPECT_EQ(s.get(r.flag), 0);
            s.set(r.flag, 0);
            EXPECT_EQ(s.words[r.word], ~r.bit);
            for (int w = 0; w < 64; ++w) {
                if (static_cast<uint32_t>(w) != r.word) {
                    ASSERT_EQ(s.words[w], 0xFFFFFFFFu) << w;
                }
            }
        }
    }
}

TEST(SaveFlags, NumbersOutsideTheArraysReadZeroAndWriteNothing)
{
    // The fill makes stray access visible: a read past an array would find set bits, and a write
    // of 0 would change them. The flag numbers below fall on bits 0, 1 and 31 of a word, all set
    // in this pattern. The whole structures are filled and compared, so damage to a neighbouring
    // field shows too.
    std::memset(&g_SystemData, 0xAB, sizeof g_SystemData);
    std::memset(&g_GameData, 0xAB, sizeof g_GameData);
    const std::vector<uint8_t> sys(reinterpret_cast<const uint8_t*>(&g_SystemData),
                                   reinterpret_cast<const uint8_t*>(&g_SystemData) + sizeof g_SystemData);
    const std::vector<uint8_t> game(reinterpret_cast<const uint8_t*>(&g_GameData),
                                    reinterpret_cast<const uint8_t*>(&g_GameData) + sizeof g_GameData);
    // 2048 is the first number past the end, and the extreme values catch an index calculation
    // that overflows or a check that tests only one side.
    for (int32_t i : {-1, -32, INT32_MIN, 2048, 2049, INT32_MAX}) {
        EXPECT_EQ(SysFlag_Get(i), 0) << i;
        EXPECT_EQ(GameFlag_Get(i), 0) << i;
        SysFlag_Set(i, 0);
        GameFlag_Set(i, 0);
    }
    // The two variable arrays differ in size: system variables end at 255, game variables at 511.
    for (int32_t i : {-1, 256, INT32_MIN}) {
        EXPECT_EQ(SysVar_Get(i), 0) << i;
        SysVar_Set(i, 0);
    }
    for (int32_t i : {-1, 512, INT32_MAX}) {
        EXPECT_EQ(GameVar_Get(i), 0) << i;
        GameVar_Set(i, 0);
    }
    EXPECT_EQ(std::memcmp(sys.data(), &g_SystemData, sys.size()), 0);
    EXPECT_EQ(std::memcmp(game.data(), &g_GameData, game.size()), 0);

    // The last numbers inside still work, with the full 32 bits.
    SysVar_Set(255, -2);
    GameVar_Set(511, INT32_MIN);
    EXPECT_EQ(SysVar_Get(255), -2);
    EXPECT_EQ(GameVar_Get(511), INT32_MIN);
    // The words are unsigned, so a negative value is kept as its two's complement: -2 is
    // 0xFFFFFFFE.
    EXPECT_EQ(g_SystemData.systemVars[255], 0xFFFFFFFEu);
    EXPECT_EQ(g_GameData.gameVars[511], 0x80000000u);
}
