// Fake screen services: a pointer, pressed actions, a scripted worker and a log of the draws
// and sounds, shared by the skeleton, help-bar and dialog tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/skeleton.h"

struct FakeBlit {
    uint32_t dst, src;
    int32_t dx, dy, w, h, op, p0, p1, p2;
    int32_t sx, sy, p3;
};

struct FakeScreen {
    int32_t mouseX = -100, mouseY = -100;
    uint32_t pressed = 0;  // bit per action pressed this frame
    uint32_t triggered = 0;
    int active = 1;
    std::vector<uint32_t> jobResults;  // one per poll; JOB_BUSY once used up
    size_t polls = 0;
    int started = 0;
    int32_t screenW = 800, screenH = 600;
    std::vector<FakeBlit> blits;
    std::vector<std::string> log;  // sounds, music, loading, texts, surfaces
    int32_t surfW[1024] = {}, surfH[1024] = {};

    void Install();
    void NewFrame()
    {
        blits.clear();
        log.clear();
    }
    bool Logged(const std::string& s) const;
    int CountSrc(uint32_t src) const;
};

// The fake that Install made current.
extern FakeScreen* g_Fake;
