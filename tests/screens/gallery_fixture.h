// Shared set-up of the gallery screens' tests: fake screen services, a mode manager with
// recording stand-ins for the modes around a screen, system flags forged by the save writer,
// and a block handed to its parser as a config.dat entry.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "app/system_links.h"
#include "screens/config_data.h"
#include "core/modemanager.h"
#include "platform/button.h"
#include "tests/screens/skeleton_fakes.h"

// Sets exactly the listed system flags, through a system.sav image made by the save writer.
void Gallery_SetFlags(std::initializer_list<int32_t> flags);
void Gallery_SetFlagRange(int32_t first, int32_t count);

// Hands a block to its parser as a config.dat entry (32-byte head + block).
template <typename T>
int Gallery_Parse(int (*parser)(const uint8_t*, uint32_t), const T& block)
{
    std::vector<uint8_t> entry(32 + sizeof(T), 0);
    std::memcpy(entry.data() + 32, &block, sizeof(T));
    System_LinkModules();  // the start-up hands the parsers their blocks
    return parser(entry.data(), static_cast<uint32_t>(entry.size()));
}

// Rows laid out on a grid of 80 x 40 buttons, 8 a line, none overlapping.
void Gallery_LayRows(BUTTON_ENTRY* rows, int32_t count);

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers the screen's mode with its functions; the other modes count their inits.
    void Register(int32_t mode, MODE_FUNC init, MODE_FUNC main, MODE_FUNC uninit);
    // Enters `mode` from `from` (its previous mode).
    void Enter(int32_t from, int32_t mode);
    void Frame();
    // Frames until the phase is `phase` (at most `limit`); the frames run.
    int RunTo(uint32_t phase, int limit = 60);
    // Frames until the current mode is `mode`; the log then holds the hand-over's frame.
    int RunToMode(int32_t mode, int limit = 60);
    void Hover(int32_t row);
    void Press(uint32_t action);           // pressed in the next frame only
    std::vector<int32_t> Enabled() const;  // the enabled rows of g_ButtonSet
    bool Blitted(uint32_t src) const { return fake.CountSrc(src) > 0; }
    const FakeBlit* BlitOf(uint32_t src) const;

    FakeScreen fake;
    CMODE_MANAGER manager{MODE_SLOTS};
    BUTTON_ENTRY* rows = nullptr;
    uint32_t pressNext = 0;
};

extern int g_GalleryInits[MODE_SLOTS];
