// The movie player's state machine and its front; DirectShow is reached through MOVIE_GRAPH.
#include "platform/movie.h"

CMOVIE* g_Movie = nullptr;

// Volume 50 at master 100 gives v = 50 and level -2000. v = 1 gives -3960 and passes, while v = 0
// gives exactly -4000 and becomes silence.
int32_t Movie_VolumeLevel(int32_t volume, int32_t master)
{
    // 64 bits: the product of two outside values must not overflow.
    int64_t v = static_cast<int64_t>(volume) * master / 100;
    int64_t level = (v - 100) * 40;
    if (level <= -4000) return -10000;
    // The largest product, 2^62, divided by 100 and times 40 still fits 64 bits, so the cap is
    // needed just for the narrowing below.
    if (level > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(level);
}

// --- CMOVIE_DSHOW ---

CMOVIE_DSHOW::CMOVIE_DSHOW(MOVIE_GRAPH* graph_)
    : graph(graph_ ? graph_ : MovieGraph_Create()), state(MOVIE_STOPPED), owner(nullptr)
{
}

CMOVIE_DSHOW::~CMOVIE_DSHOW()
{
    // Close calls Stop and Release through graph, so it must run before the delete.
    Close();
    delete graph;
}

int CMOVIE_DSHOW::Open(void* owner_, const char* path)
{
    // A movie still open is closed first, so its graph is not lost under the new one.
    Close();
    state = MOVIE_STOPPED;
    owner = owner_;
    graph->RepaintOwner(owner);
    // A null path never reaches Build. A failed Build may leave parts behind, which Close
    // releases.
    if (!path || graph->Build(path) != 0) {
        Close();
        return 1;
    }
    graph->AttachWindow(owner);
    return 0;
}

void CMOVIE_DSHOW::Close()
{
    // The constructor starts in the stopped state, so closing a player that was never opened skips
    // Stop and goes straight to Release.
    if (!(state & MOVIE_STOPPED)) graph->Stop();
    graph->Release();
    owner = nullptr;
    state = MOVIE_STOPPED;
}

void CMOVIE_DSHOW::SetRect(int32_t x, int32_t y, int32_t w, int32_t h) { graph->SetWindowRect(x, y, w, h); }

int CMOVIE_DSHOW::IsActive() const
{
    return graph->HasVideoWindow() && (state & (MOVIE_PLAYING | MOVIE_PAUSED)) ? 1 : 0;
}

void CMOVIE_DSHOW::TogglePlay(int loop)
{
    if (state & MOVIE_PLAYING) {
        graph->Pause();
        // Swapping just these two bits keeps the loop bit across a pause: 0x102 becomes 0x104, and
        // 0x102 again on resume.
        state = (state & ~static_cast<uint32_t>(MOVIE_PLAYING)) | MOVIE_PAUSED;
    } else if (state & MOVIE_PAUSED) {
        graph->RaiseOwner(owner, 0);
        graph->Run();
        state = (state & ~static_cast<uint32_t>(MOVIE_PAUSED)) | MOVIE_PLAYING;
    } else {
        graph->RaiseOwner(owner, 1);
        graph->Run();
        // The whole state is replaced, which clears the stopped bit: 0x102 with loop, 0x2 without.
        state = MOVIE_PLAYING | (loop ? static_cast<uint32_t>(MOVIE_LOOP) : 0u);
    }
}

void CMOVIE_DSHOW::Rewind()
{
    if (state & MOVIE_STOPPED) return;
    graph->Stop();
    graph->SeekStart();
    graph->Pause();  // cued at the first frame
    // This drops the loop bit too, so a looping restart has to pass loop again.
    state = MOVIE_STOPPED;
}

int CMOVIE_DSHOW::Poll()
{
    int32_t code = 0;
    // One event is taken per call; other events queued before the completion each use up a call
    // that returns 1.
    if (!graph->TakeEvent(&code) || code != MOVIE_EVENT_COMPLETE) return 1;
    if (state & MOVIE_LOOP) {
        Rewind();
        // Rewind has left the state stopped, so this takes the start branch.
        TogglePlay(1);
        return 1;
    }
    // The state still says playing here, so IsActive does not report the end; the caller acts on
    // the 0.
    return 0;
}

void CMOVIE_DSHOW::SetVolume(int32_t volume, int32_t master) { graph->SetVolume(Movie_VolumeLevel(volume, master)); }

// --- CMOVIE ---

CMOVIE::CMOVIE(uint32_t kind_, MOVIE_GRAPH* graph) : kind(kind_), player(new CMOVIE_DSHOW(graph)) {}

// The player's destructor closes it.
CMOVIE::~CMOVIE() { delete player; }

int CMOVIE::Open(void* owner, const char* path)
{
    if (kind == MOVIE_KIND_DSHOW) return player->Open(owner, path);
    return kind == MOVIE_KIND_NONE ? 0 : 1;
}

void CMOVIE::Close()
{
    if (kind == MOVIE_KIND_DSHOW) player->Close();
}

void CMOVIE::SetRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (kind == MOVIE_KIND_DSHOW) player->SetRect(x, y, w, h);
}

int CMOVIE::IsActive() const { return kind == MOVIE_KIND_DSHOW ? player->IsActive() : 0; }

void CMOVIE::TogglePlay(int loop)
{
    if (kind == MOVIE_KIND_DSHOW) player->TogglePlay(loop);
}

// Without a player in use the result is 0, the same as a completed movie, so a loop waiting on
// Poll ends at once.
int CMOVIE::Poll() { return kind == MOVIE_KIND_DSHOW ? player->Poll() : 0; }

void CMOVIE::SetVolume(int32_t volume, int32_t master)
{
    if (kind == MOVIE_KIND_DSHOW) player->SetVolume(volume, master);
}
