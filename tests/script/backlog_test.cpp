// The backlog ring at its limit, the recording switch, and the read history's lookups, with
// counts from damaged save files.
#include <gtest/gtest.h>

#include <cstring>

#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "script/backlog.h"

namespace {

// Each test works straight on the global save records behind g_MsgLog and g_MsgHistory, so SetUp
// clears both to keep entries of an earlier test out. The tests add entries through the functions
// or plant a count in the record itself, then read back through the lookups. A full log drops its
// oldest entry, while a full history takes no more pairs.
class BacklogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(g_MsgLog.record, 0, sizeof(MSGLOG));
        memset(g_MsgHistory.record, 0, sizeof(MSG_HISTORY));
        // Zeroing the record also turned recording off, and SwitchAndClear expects it on at its
        // start.
        g_MsgLog.record->enabled = 1;
    }
};

TEST_F(BacklogTest, HandlesPointIntoTheSaveRecords)
{
    EXPECT_EQ(static_cast<void*>(g_MsgLog.record), static_cast<void*>(&g_GameData.msgLog));
    EXPECT_EQ(static_cast<void*>(g_MsgHistory.record), static_cast<void*>(&g_SystemData.readHistory));
}

TEST_F(BacklogTest, RingKeepsTheNewest512InOrder)
{
    // With i * 4 as the offset, an entry's place can be read from its text offset: entry k holds
    // 4k.
    for (uint32_t i = 0; i < 512; ++i) Backlog_Add(7, i * 4, 3, static_cast<int32_t>(i), 2);
    EXPECT_EQ(Backlog_Count(), 512);
    EXPECT_EQ(Backlog_Get(0)->textOffset, 0u);
    Backlog_Add(9, 9999, -1, -1, -1);
    EXPECT_EQ(Backlog_Count(), 512);
    EXPECT_EQ(Backlog_Get(0)->textOffset, 4u);  // the former entry 1
    EXPECT_EQ(Backlog_Get(510)->textOffset, 511u * 4);
    const MSGLOG_ENTRY* last = Backlog_Get(511);
    EXPECT_EQ(last->scriptIndex, 9);
    EXPECT_EQ(last->textOffset, 9999u);
    EXPECT_EQ(last->voiceKind, -1);
    EXPECT_EQ(last->voiceId, -1);
    EXPECT_EQ(last->character, -1);
    EXPECT_EQ(Backlog_Get(512), nullptr);
    EXPECT_EQ(Backlog_Get(-1), nullptr);
    for (int i = 0; i < 600; ++i) Backlog_Add(1, 100000 + i, 6, i, 1);
    // 600 adds into 512 places push out the first 88 of them, so the oldest one left has i = 88.
    EXPECT_EQ(Backlog_Get(0)->textOffset, 100000u + 88);
    EXPECT_EQ(Backlog_Get(511)->voiceKind, 6);
}

TEST_F(BacklogTest, SwitchAndClear)
{
    EXPECT_TRUE(Backlog_IsEnabledFor("script.dat"));
    // The name has to match exactly: other letter case, a longer name or a folder in front all
    // fail.
    EXPECT_FALSE(Backlog_IsEnabledFor("SCRIPT.DAT"));
    EXPECT_FALSE(Backlog_IsEnabledFor("script.dat2"));
    EXPECT_FALSE(Backlog_IsEnabledFor("base\\script.dat"));
    EXPECT_FALSE(Backlog_IsEnabledFor(nullptr));
    Backlog_Add(1, 2, 3, 4, 5);
    Backlog_SetEnabled(0);
    EXPECT_FALSE(Backlog_IsEnabledFor("script.dat"));
    Backlog_Clear();
    EXPECT_EQ(Backlog_Count(), 0);
    // This entry held offset 2 before, so clearing wipes the entries as well as the count.
    EXPECT_EQ(g_MsgLog.record->entries[0].textOffset, 0u);
    EXPECT_EQ(g_MsgLog.record->enabled, 0u);  // clearing leaves the switch
    Backlog_SetEnabled(1);
    EXPECT_TRUE(Backlog_IsEnabledFor("script.dat"));
}

TEST_F(BacklogTest, DamagedCountsStayInsideTheRing)
{
    for (int32_t bad : {-5, 513, 0x7fffffff, static_cast<int32_t>(0x80000000u)}) {
        SCOPED_TRACE(bad);
        g_MsgLog.record->count = bad;
        const int32_t expect = bad < 0 ? 0 : 512;
        EXPECT_EQ(Backlog_Count(), expect);
        // The add starts from the corrected count: -5 counts as 0 and the entry lands at index 0,
        // while 513 counts as 512 and the oldest entry gives way.
        Backlog_Add(3, 77, -1, -1, -1);
        EXPECT_EQ(Backlog_Count(), bad < 0 ? 1 : 512);
        EXPECT_EQ(Backlog_Get(Backlog_Count() - 1)->textOffset, 77u);
    }
}

TEST_F(BacklogTest, HistoryRemembersPairs)
{
    int found = -1;
    EXPECT_EQ(MsgHistory_IsRead(1, 100, &found), 0);
    // The -1 set above shows that found is written even when the history is empty.
    EXPECT_EQ(found, 0);
    MsgHistory_Add(1, 100);
    MsgHistory_Add(2, 100);
    MsgHistory_Add(1, 200);
    struct {
        uint16_t index;
        uint32_t offset;
        int found;
    } cases[] = {{1, 100, 1}, {2, 100, 1}, {1, 200, 1}, {2, 200, 0}, {3, 100, 0}, {1, 101, 0}};
    // (2, 200) must fail although both numbers are stored, because they belong to different pairs.
    for (const auto& c : cases) {
        EXPECT_EQ(MsgHistory_IsRead(c.index, c.offset, &found), 0);
        EXPECT_EQ(found, c.found) << c.index << " " << c.offset;
    }
    EXPECT_EQ(g_MsgHistory.record->count, 3);
}

TEST_F(BacklogTest, FullOrDamagedHistory)
{
    MSG_HISTORY* h = g_MsgHistory.record;
    // Only the last slot in use gets the pair, so the lookup has to reach index count - 1.
    h->count = MSG_HISTORY_MAX - 1;
    h->scriptIndex[MSG_HISTORY_MAX - 2] = 5;
    h->textOffset[MSG_HISTORY_MAX - 2] = 6;
    int found = 0;
    EXPECT_EQ(MsgHistory_IsRead(5, 6, &found), 0);
    EXPECT_EQ(found, 1);
    MsgHistory_Add(8, 9);
    EXPECT_EQ(h->count, MSG_HISTORY_MAX);
    EXPECT_EQ(MsgHistory_IsRead(8, 9, &found), 1);  // full: every lookup answers 1
    // The pair was stored just above, yet found is 0, so callers have to look at the return value
    // first.
    EXPECT_EQ(found, 0);
    MsgHistory_Add(10, 11);  // nothing is written past the arrays
    EXPECT_EQ(h->count, MSG_HISTORY_MAX);
    h->count = 0x7fffffff;
    EXPECT_EQ(MsgHistory_IsRead(1, 1, &found), 1);
    MsgHistory_Add(1, 1);
    EXPECT_EQ(h->count, 0x7fffffff);
    h->count = -3;  // read as empty
    EXPECT_EQ(MsgHistory_IsRead(5, 6, &found), 0);
    EXPECT_EQ(found, 0);
    MsgHistory_Add(5, 6);
    EXPECT_EQ(h->count, 1);
    EXPECT_EQ(h->scriptIndex[0], 5);
}

}  // namespace
