// A recording fake of the movie player's graph: every call is logged by name, events are
// served from a queue.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/movie.h"

namespace movie_test {

// Stands in for the real graph so that the player can run without any media. Most calls append a
// short text to a log that the test owns and that must outlive this object, which lets a test
// compare exact call sequences. Build and Release switch the flag that HasVideoWindow reports,
// while events and volume are exchanged through plain fields.
struct FakeGraph : MOVIE_GRAPH {
    std::vector<std::string>* log;
    std::deque<int32_t> events;  // pending event codes
    int buildResult = 0;
    bool built = false;
    int32_t volume = 12345;

    explicit FakeGraph(std::vector<std::string>* l) : log(l) {}
    void Add(const std::string& s) { log->push_back(s); }

    int Build(const char* path) override
    {
        Add(std::string("build ") + path);
        // Zero counts as success, so a test sets buildResult to nonzero beforehand to make an open
        // fail.
        built = buildResult == 0;
        return buildResult;
    }
    void AttachWindow(void*) override { Add("attach"); }
    int HasVideoWindow() override { return built ? 1 : 0; }
    void SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Add("rect " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h));
    }
    void Run() override { Add("run"); }
    void Pause() override { Add("pause"); }
    void Stop() override { Add("stop"); }
    void SeekStart() override { Add("seek0"); }
    int TakeEvent(int32_t* code) override
    {
        if (events.empty()) return 0;
        *code = events.front();
        events.pop_front();
        return 1;
    }
    // Kept as a value and not logged, so volume changes leave the expected call sequences alone.
    void SetVolume(int32_t level) override { volume = level; }
    void Release() override
    {
        Add("release");
        built = false;
    }
    void RepaintOwner(void*) override { Add("repaint"); }
    void RaiseOwner(void*, int focus) override { Add(focus ? "raise+focus" : "raise"); }
};

}  // namespace movie_test
