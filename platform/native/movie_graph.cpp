// Natively there is no DirectShow: a graph that builds nothing, so every movie open fails.
#include "platform/movie.h"

namespace {

class NULL_MOVIE_GRAPH : public MOVIE_GRAPH {
public:
    int Build(const char*) override { return 1; }
    void AttachWindow(void*) override {}
    int HasVideoWindow() override { return 0; }
    void SetWindowRect(int32_t, int32_t, int32_t, int32_t) override {}
    void Run() override {}
    void Pause() override {}
    void Stop() override {}
    void SeekStart() override {}
    int TakeEvent(int32_t*) override { return 0; }
    void SetVolume(int32_t) override {}
    void Release() override {}
    void RepaintOwner(void*) override {}
    void RaiseOwner(void*, int) override {}
};

}  // namespace

MOVIE_GRAPH* MovieGraph_Create() { return new NULL_MOVIE_GRAPH; }
