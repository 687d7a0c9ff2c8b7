/*
 * Drives one gallery screen through a mode manager over fake services. SetUp gives the modes below
 * MODE_COUNT a counting init and empty main and uninit; a test then puts its screen's own
 * functions in with Register, changes to it with Enter and steps it with Frame, directly or
 * through RunTo and RunToMode. Hover and Press set the input for the frames that follow. The init
 * counters, button set and system data are globals, so SetUp zeroes the counters and TearDown
 * empties the other two.
 */
#include "tests/screens/gallery_fixture.h"

#include "savedata/systemdata.h"
#include "screens/helpbar.h"
#include "tools/lib/save_writer.h"

int g_GalleryInits[MODE_SLOTS];

namespace {
int CountInit(CMODE_MANAGER* m, int32_t)
{
    g_GalleryInits[m->GetMode()]++;
    return 0;
}
int Nothing(CMODE_MANAGER*, int32_t) { return 0; }

void SetFlagsFrom(const std::vector<int32_t>& flags)
{
    SAVE_IMAGE image = SaveImage_System();
    enum : uint32_t { FLAGS_AT = 216 };
    // One bit per flag, lowest bit first: flag 13 sets bit 5 of byte 216 + 1 = 217.
    for (int32_t f : flags) image.bytes[FLAGS_AT + static_cast<uint32_t>(f) / 8] |= uint8_t(1u << (f % 8));
    image.Seal();
    std::memcpy(&g_SystemData, image.bytes.data(), sizeof g_SystemData);
}
}  // namespace

void Gallery_SetFlags(std::initializer_list<int32_t> flags) { SetFlagsFrom(flags); }

void Gallery_SetFlagRange(int32_t first, int32_t count)
{
    std::vector<int32_t> f;
    for (int32_t i = 0; i < count; i++) f.push_back(first + i);
    SetFlagsFrom(f);
}

void Gallery_LayRows(BUTTON_ENTRY* r, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        r[i].x = 10 + (i % 8) * 90;
        r[i].y = 10 + (i / 8) * 50;
        r[i].w = 80;
        r[i].h = 40;
    }
}

void GalleryTest::SetUp()
{
    fake.Install();
    std::memset(g_GalleryInits, 0, sizeof g_GalleryInits);
    for (int32_t m = 0; m < MODE_COUNT; m++) manager.Register(m, CountInit, Nothing, Nothing);
    Gallery_SetFlags({});
    g_CfgSystem.flags = CFG_HELPBAR;
    const uint32_t bar[6] = {10, 500, 300, 40, 8, 4};
    std::memcpy(g_HelpBarConfig, bar, sizeof bar);
    HelpBar_Create();
}

void GalleryTest::TearDown()
{
    Screen_ResetServices();
    g_CfgSystem.flags = 0;
    g_ButtonSet.SetEntries(nullptr, 0);
    std::memset(&g_SystemData, 0, sizeof g_SystemData);
}

void GalleryTest::Register(int32_t mode, MODE_FUNC init, MODE_FUNC main, MODE_FUNC uninit)
{
    manager.Register(mode, init, main, uninit);
}

void GalleryTest::Enter(int32_t from, int32_t mode)
{
    // Changing to `from` first makes it the previous mode of the screen; its init is counted too.
    manager.ChangeNow(from);
    fake.NewFrame();
    manager.ChangeNow(mode);
}

void GalleryTest::Frame()
{
    fake.NewFrame();
    fake.pressed = pressNext;
    // Cleared before the manager runs, so a Press made during FrameMove is kept for the next
    // frame.
    pressNext = 0;
    manager.FrameMove();
    fake.pressed = 0;
}

int GalleryTest::RunTo(uint32_t phase, int limit)
{
    int n = 0;
    // A phase already reached runs no frame and returns 0.
    while (manager.GetPhase() != phase && n < limit) {
        Frame();
        n++;
    }
    return n;
}

int GalleryTest::RunToMode(int32_t mode, int limit)
{
    int n = 0;
    while (manager.GetMode() != mode && n < limit) {
        Frame();
        n++;
    }
    return n;
}

void GalleryTest::Hover(int32_t row)
{
    if (row < 0) {
        fake.mouseX = fake.mouseY = -100;
        return;
    }
    fake.mouseX = rows[row].x + 1;
    fake.mouseY = rows[row].y + 1;
}

void GalleryTest::Press(uint32_t action) { pressNext = 1u << action; }

std::vector<int32_t> GalleryTest::Enabled() const
{
    std::vector<int32_t> on;
    for (int32_t i = 0; i < g_ButtonSet.GetCount(); i++)
        if (g_ButtonSet.IsEnabled(i)) on.push_back(i);
    return on;
}

const FakeBlit* GalleryTest::BlitOf(uint32_t src) const
{
    for (const FakeBlit& b : fake.blits)
        if (b.src == src) return &b;
    return nullptr;
}
