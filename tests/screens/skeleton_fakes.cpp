/*
 * Fills the screen service table with lambdas that read scripted input from one FakeScreen and
 * write what the screens do back into it. Sounds, music, loading steps, surfaces and texts become
 * strings in one log, in call order, while blits are kept as records. NewFrame empties both, so a
 * test that calls it before a frame sees that frame's output alone. Job results and surface sizes
 * outlast it.
 */
#include "tests/screens/skeleton_fakes.h"

#include <algorithm>

// Set by Install and used by the service lambdas, which cannot capture. The installed object has
// to outlive their use.
FakeScreen* g_Fake = nullptr;

namespace {

const char* SeName(int32_t which)
{
    static const char* names[] = {"se:decide", "se:cancel", "se:select", "se:cursor"};
    // An index outside the table is logged as unknown instead of being read out of bounds.
    return which >= 0 && which < 4 ? names[which] : "se:?";
}

}  // namespace

bool FakeScreen::Logged(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }

int FakeScreen::CountSrc(uint32_t src) const
{
    int n = 0;
    for (const FakeBlit& b : blits) n += b.src == src;
    return n;
}

void FakeScreen::Install()
{
    g_Fake = this;
    SCREEN_SERVICES& s = g_ScreenServices;
    s.getMousePos = [](int32_t* x, int32_t* y) {
        *x = g_Fake->mouseX;
        *y = g_Fake->mouseY;
    };
    s.inputUpdate = [](int32_t) {};
    s.stampPresses = [](int32_t) {};
    s.clearStamps = [] { g_Fake->log.push_back("clearStamps"); };
    // Actions are bit numbers, not masks: action 1 is down when pressed is 2.
    s.actionPressed = [](uint32_t a) { return static_cast<int>((g_Fake->pressed >> a) & 1); };
    s.actionTriggered = [](uint32_t a) { return static_cast<int>((g_Fake->triggered >> a) & 1); };
    s.windowActive = [] { return g_Fake->active; };
    s.frameDelta = [] { return 1.0f; };
    // The job is counted but never run; its outcome comes from jobResults.
    s.workerStart = [](THREAD_JOB, void*) {
        g_Fake->started++;
        return 0;
    };
    s.workerSync = [] {
        FakeScreen* f = g_Fake;
        // The index stops at the end of the list, so an exhausted script keeps answering JOB_BUSY.
        return f->polls < f->jobResults.size() ? f->jobResults[f->polls++] : static_cast<uint32_t>(JOB_BUSY);
    };
    s.loadingBegin = [] { g_Fake->log.push_back("loading:begin"); };
    s.loadingUpdate = [] {};
    s.loadingDraw = [] { g_Fake->log.push_back("loading:draw"); };
    s.playSe = [](int32_t w) { g_Fake->log.push_back(SeName(w)); };
    s.playVoice = [](int32_t e) { g_Fake->log.push_back("voice:" + std::to_string(e)); };
    s.musicStart = [](int32_t e) { g_Fake->log.push_back("music:" + std::to_string(e)); };
    s.musicFadeOut = [](int32_t f) { g_Fake->log.push_back("musicfade:" + std::to_string(f)); };
    s.musicRelease = [] { g_Fake->log.push_back("music:release"); };
    s.blit = [](uint32_t dst, uint32_t src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3) -> uint32_t {
        // The order differs from the parameters: FakeBlit keeps sx, sy and p3 last.
        g_Fake->blits.push_back({dst, src, dx, dy, w, h, op, p0, p1, p2, sx, sy, p3});
        return 0;
    };
    s.createSurface = [](uint32_t id, int32_t w, int32_t h) {
        g_Fake->log.push_back("create:" + std::to_string(id) + ":" + std::to_string(w) + "x" + std::to_string(h));
        // The size tables hold 1024 ids; a larger id is logged, but its size is not kept.
        if (id < 1024) {
            g_Fake->surfW[id] = w;
            g_Fake->surfH[id] = h;
        }
        return 0;
    };
    s.fill = [](uint32_t id, uint8_t, uint8_t, uint8_t, uint8_t a) {
        // Of the fill colour only the alpha is logged, so a test cannot tell black from white
        // here.
        g_Fake->log.push_back("fill:" + std::to_string(id) + ":" + std::to_string(a));
    };
    s.releaseSurface = [](uint32_t id) {
        g_Fake->log.push_back("release:" + std::to_string(id));
        if (id < 1024) g_Fake->surfW[id] = g_Fake->surfH[id] = 0;
    };
    s.surfaceSize = [](uint32_t id, int32_t* w, int32_t* h) {
        *w = *h = 0;
        // A width of 0 stands for no surface. The caller then gets 1 with both sizes already set
        // to 0.
        if (id >= 1024 || g_Fake->surfW[id] == 0) return 1;
        *w = g_Fake->surfW[id];
        *h = g_Fake->surfH[id];
        return 0;
    };
    s.screenSize = [](int32_t* w, int32_t* h) {
        *w = g_Fake->screenW;
        *h = g_Fake->screenH;
    };
    s.drawText = [](uint32_t surface, int32_t x, int32_t y, int keep, const char* text, uint8_t r, uint8_t, uint8_t,
                    uint8_t r2, uint8_t, uint8_t) {
        // Only the red part of the two colours is logged. Text "Hi" on surface 5 at 10,20 with
        // keep 1 and reds 255 and 0 gives "text:5:10,20:1:255/0:Hi".
        g_Fake->log.push_back("text:" + std::to_string(surface) + ":" + std::to_string(x) + "," + std::to_string(y) +
                              ":" + std::to_string(keep) + ":" + std::to_string(r) + "/" + std::to_string(r2) + ":" +
                              text);
    };
}
