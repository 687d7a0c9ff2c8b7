// The save records are written and read byte for byte: their sizes and the place of every
// block must not move. The offsets are also checked at compile time; this test checks the
// same through the live records, and that the packed, unaligned fields are addressable.
#include <gtest/gtest.h>

#include <cstring>
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"

namespace {
template <typename T>
size_t At(const T& rec, const void* field)
{
    return static_cast<size_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&rec));
}
}  // namespace

TEST(SaveLayout, GameDataBlocksSitAtTheirOffsets)
{
    const GAME_DATA& g = g_GameData;
    EXPECT_EQ(sizeof(GAME_DATA), 212254u);
    struct {
        const void* field;
        size_t offset;
    } rows[] = {
        {&g.speedStep, 0xa0},        {&g.playTime, 0xbc},
        {&g.scriptBlock, 0x134},     {&g.messageBlock, 0x51c0},
        {&g.stringVars, 0xaf28},     {&g.layerStates, 0xb5b0},
        {&g.fadeStep, 0x1d25c},      {&g.particleSets, 0x1d30c},
        {&g.soundChannels, 0x2666c}, {&g.soundChannels[25], 0x2666c + 25 * 120},
        {&g.scriptTimers, 0x2729c},  {&g.msgLog, 0x27c1c},
        {&g.thumbnail, 0x29424},     {&g.checksum, 0x33d1a},
    };
    for (const auto& r : rows) EXPECT_EQ(At(g, r.field), r.offset);
    EXPECT_EQ(static_cast<const void*>(g_SoundChannels), static_cast<const void*>(g.soundChannels));
}

TEST(SaveLayout, SystemDataAndSettings)
{
    const SYSTEM_DATA& s = g_SystemData;
    EXPECT_EQ(sizeof(SYSTEM_DATA), 394720u);
    EXPECT_EQ(At(s, &s.saveScreenPage), 40u);
    EXPECT_EQ(At(s, &s.settings.enabled[0]), 56u);
    EXPECT_EQ(At(s, &s.settings.volume[0]), 132u);
    EXPECT_EQ(At(s, &s.settings.displayMode), 212u);
    EXPECT_EQ(At(s, &s.readHistory), 1496u);
    EXPECT_EQ(At(s, &s.checksum), 394716u);
}

TEST(SaveLayout, SoundChannelRecordBytes)
{
    // A channel record written field by field lands where a saved file has it.
    SOUND_CHANNEL c;
    memset(&c, 0, sizeof c);
    c.entry = -1;
    c.kind = SOUND_KIND_GAME;
    c.state = SOUND_STATE_PLAYING;
    c.volume = 80;
    c.loopEnd = 0x01020304;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_EQ(b[64], 0xFF);
    EXPECT_EQ(b[72], SOUND_KIND_GAME);
    EXPECT_EQ(b[74], SOUND_STATE_PLAYING);
    EXPECT_EQ(b[76], 80);
    EXPECT_EQ(b[116], 0x04);
    EXPECT_EQ(b[119], 0x01);
    // The magic reads 'Q', 'E', 'V', 0 in file order.
    SAVE_HEADER h{};
    h.magic = SAVE_MAGIC;
    EXPECT_EQ(0, memcmp(&h, "QEV\0", 4));
}
