// Mode manager transitions: switches during main, immediate switches, push and pop, the
// previous mode, the phase words and the quit request, as one table of scenarios.
#include "core/modemanager.h"
#include "app/system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string g_log;
// What each mode's main does in the current frame (set per step by the scenario).
std::function<void(CMODE_MANAGER*, int32_t)> g_mainAction[MODE_SLOTS];
// Value that a mode's init puts into its phase word (to see that it ran in the right slot).
uint32_t g_initPhase[MODE_SLOTS];

void Log(const char* what, int32_t id)
{
    if (!g_log.empty()) g_log += ' ';
    g_log += what + std::to_string(id);
}

int Init(CMODE_MANAGER* m, int32_t id)
{
    Log("i", id);
    m->SetPhase(g_initPhase[id]);
    return 100 + id;
}
int Main(CMODE_MANAGER* m, int32_t id)
{
    Log("m", id);
    if (g_mainAction[id]) {
        auto action = g_mainAction[id];
        g_mainAction[id] = nullptr;  // one shot
        action(m, id);
    }
    return 0;
}
int Uninit(CMODE_MANAGER*, int32_t id)
{
    Log("u", id);
    return 0;
}

using Action = std::function<void(CMODE_MANAGER*, int32_t)>;

// One step of a scenario: either an action done on the manager from outside a mode function
// (the entry, a test), or a frame in which the current mode's main performs `inMain`.
struct Step {
    bool frame;
    Action act;
};

Step Outside(Action a) { return {false, std::move(a)}; }
Step Frame(Action inMain = nullptr) { return {true, std::move(inMain)}; }

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    const char* log;  // calls made after the set-up
    int32_t current;
    int32_t prev;
    int32_t depth;
    uint32_t lastQuit;  // what the last frame returned
};

class ModeManagerTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(ModeManagerTest, Transitions)
{
    const Scenario& s = GetParam();
    g_log.clear();
    for (int i = 0; i < MODE_SLOTS; i++) {
        g_mainAction[i] = nullptr;
        g_initPhase[i] = 10 + i;
    }
    uint32_t quit = 0;
    {
        CMODE_MANAGER m(MODE_SLOTS);
        for (int i = 0; i < MODE_COUNT; i++) m.Register(i, Init, Main, Uninit);
        EXPECT_EQ(m.GetMode(), MODE_NONE);
        EXPECT_EQ(m.GetPrevMode(), MODE_NONE);
        for (const Step& st : s.steps) {
            if (st.frame) {
                int32_t cur = m.GetMode();
                if (cur >= 0) g_mainAction[cur] = st.act;
                quit = m.FrameMove();
            } else {
                st.act(&m, m.GetMode());
            }
        }
        EXPECT_EQ(g_log, s.log);
        EXPECT_EQ(m.GetMode(), s.current);
        EXPECT_EQ(m.GetPrevMode(), s.prev);
        EXPECT_EQ(m.GetStackDepth(), s.depth);
        EXPECT_EQ(quit, s.lastQuit);
        g_log.clear();
    }
}

const Scenario kScenarios[] = {
    {"ChangeNowEntersWithoutUninit",
     {Outside([](CMODE_MANAGER* m, int32_t) { EXPECT_EQ(m->ChangeNow(MODE_BOOT), 100); }),
      Outside([](CMODE_MANAGER* m, int32_t) { EXPECT_EQ(m->ChangeNow(MODE_GAME), 102); })},
     "i0 i2",
     MODE_GAME,
     MODE_BOOT,
     0,
     0},
    {"SwitchDuringMainTakesEffectAfterMain",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_BOOT); }), Frame([](CMODE_MANAGER* m, int32_t) {
          m->SetNext(MODE_GAME);
          EXPECT_EQ(m->GetMode(), MODE_BOOT);  // still the boot mode until main returns
      }),
      Frame()},
     "i0 m0 u0 i2 m2",
     MODE_GAME,
     MODE_BOOT,
     0,
     0},
    {"SecondSetNextReplacesFirst",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_BOOT); }), Frame([](CMODE_MANAGER* m, int32_t) {
          m->SetNext(MODE_GAME);
          m->SetNext(MODE_TITLE);
      })},
     "i0 m0 u0 i1",
     MODE_TITLE,
     MODE_BOOT,
     0,
     0},
    {"SwitchToItselfReinitialises",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_TITLE); }),
      Frame([](CMODE_MANAGER* m, int32_t) { m->SetNext(MODE_TITLE); })},
     "i1 m1 u1 i1",
     MODE_TITLE,
     MODE_TITLE,
     0,
     0},
    {"SwitchAndQuitInOneMain",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_TITLE); }), Frame([](CMODE_MANAGER* m, int32_t) {
          m->SetNext(MODE_GAME);
          m->RequestQuit(0);
      })},
     "i1 m1 u1 i2",
     MODE_GAME,
     MODE_TITLE,
     0,
     1},
    {"RequestOutsideMainIsDropped",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_TITLE); }), Outside([](CMODE_MANAGER* m, int32_t) {
          m->SetNext(MODE_GAME);
          m->RequestQuit(0);
      }),
      Frame()},
     "i1 m1",
     MODE_TITLE,
     MODE_NONE,
     0,
     0},
    {"PushAndPopKeepPrevAndPhase",
     {Outside([](CMODE_MANAGER* m, int32_t) {
          m->ChangeNow(MODE_TITLE);
          m->ChangeNow(MODE_GAME);
      }),
      Frame([](CMODE_MANAGER* m, int32_t) {
          m->SetPhase(7);
          EXPECT_EQ(m->Push(MODE_DLG), 0);
          EXPECT_EQ(m->GetPhase(), 21u);  // the dialog's own word
          EXPECT_EQ(m->SetPhase(3), 21u);
          EXPECT_EQ(m->GetPhaseOf(MODE_GAME), 7u);
      }),
      Frame([](CMODE_MANAGER* m, int32_t) {
          m->Pop();
          EXPECT_EQ(m->GetPhase(), 7u);  // the game goes on in its phase
          EXPECT_EQ(m->GetPhaseOf(MODE_DLG), 3u);
      }),
      Frame()},
     "i1 i2 m2 i11 m11 u11 m2",
     MODE_GAME,
     MODE_TITLE,
     0,
     0},
    {"PushOverPushedMode",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_GAME); }),
      Frame([](CMODE_MANAGER* m, int32_t) { m->Push(MODE_MSGLOG); }),
      Frame([](CMODE_MANAGER* m, int32_t) { m->Push(MODE_DLG); }), Frame([](CMODE_MANAGER* m, int32_t) { m->Pop(); }),
      Frame()},
     "i2 m2 i10 m10 i11 m11 u11 m10",
     MODE_MSGLOG,
     MODE_NONE,
     1,
     0},
    {"MapPopsItselfThenChangesNow",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_GAME); }),
      Frame([](CMODE_MANAGER* m, int32_t) { m->Push(MODE_MAP); }), Frame([](CMODE_MANAGER* m, int32_t) {
          m->Pop();
          m->ChangeNow(MODE_TITLE);
      })},
     "i2 m2 i14 m14 u14 i1",
     MODE_TITLE,
     MODE_GAME,
     0,
     0},
    {"FifthPushRefusedPopOnEmptyIgnored",
     {Outside([](CMODE_MANAGER* m, int32_t) {
         m->ChangeNow(MODE_GAME);
         m->Pop();  // nothing pushed: no uninit
         for (int i = 0; i < 4; i++) EXPECT_EQ(m->Push(MODE_DLG), 0);
         EXPECT_EQ(m->Push(MODE_MAP), 1);
     })},
     "i2 i11 i11 i11 i11",
     MODE_DLG,
     MODE_NONE,
     4,
     0},
    {"QuitCodeAndCancel",
     {Outside([](CMODE_MANAGER* m, int32_t) { m->ChangeNow(MODE_TITLE); }), Frame([](CMODE_MANAGER* m, int32_t) {
          m->RequestQuit(1);
          EXPECT_EQ(m->GetQuitCode(), 1u);
          m->CancelQuit();
          EXPECT_EQ(m->GetQuitCode(), 1u);  // the code stays
      })},
     "i1 m1",
     MODE_TITLE,
     MODE_NONE,
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, ModeManagerTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& i) { return i.param.name; });

TEST(ModeManager, DestructorUninitialisesStackTopFirst)
{
    for (auto& a : g_mainAction) a = nullptr;
    g_log.clear();
    {
        CMODE_MANAGER m(MODE_SLOTS);
        for (int i = 0; i < MODE_COUNT; i++) m.Register(i, Init, Main, Uninit);
        m.ChangeNow(MODE_TITLE);
        m.ChangeNow(MODE_GAME);
        m.Push(MODE_MSGLOG);
        m.Push(MODE_DLG);
        g_log.clear();
    }
    // The title, entered by ChangeNow and left by another ChangeNow, is never uninitialised.
    EXPECT_EQ(g_log, "u11 u10 u2");
}

TEST(ModeManager, ModesWithAnEmptyRowAreRefused)
{
    // A row with at least one function counts as built, an empty one does not.
    CMODE_MANAGER m(MODE_SLOTS);
    m.Register(MODE_GAME, nullptr, Main, nullptr);
    m.Register(MODE_TITLE, Init, nullptr, nullptr);
    m.Register(MODE_MSGLOG, nullptr, nullptr, nullptr);
    m.ChangeNow(MODE_GAME);
    const struct {
        int32_t mode;
        bool built;
    } cases[] = {{MODE_TITLE, true}, {MODE_MSGLOG, false}, {MODE_SAVEDATA, false}, {MODE_COUNT + 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(m.IsBuilt(c.mode), c.built);
        m.SetNext(MODE_NONE);
        m.SetNext(c.mode);
        EXPECT_EQ(m.GetNext(), c.built ? c.mode : MODE_NONE);
        m.SetNext(MODE_NONE);
        if (!c.built) {
            EXPECT_EQ(m.Push(c.mode), 1);
            EXPECT_EQ(m.GetMode(), MODE_GAME);
            EXPECT_EQ(m.GetStackDepth(), 0);
        }
    }
    // The real table leaves the screens that are not built yet empty.
    CMODE_MANAGER real(MODE_SLOTS);
    System_RegisterModes(&real);
    EXPECT_TRUE(real.IsBuilt(MODE_GAME));
    EXPECT_TRUE(real.IsBuilt(MODE_MSGLOG));
    EXPECT_TRUE(real.IsBuilt(MODE_DLG));
}

TEST(ModeManager, UnregisteredSlotsAreSkipped)
{
    CMODE_MANAGER m(MODE_SLOTS);
    EXPECT_EQ(m.ChangeNow(15), 0);
    EXPECT_EQ(m.FrameMove(), 0u);
    m.SetNext(MODE_BOOT);
    EXPECT_EQ(m.GetMode(), 15);
}

}  // namespace
