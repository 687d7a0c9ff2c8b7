// The movie player: a loose movie file played by DirectShow in a child window of the game
// window. CMOVIE is the front the engine holds (g_Movie); it forwards to CMOVIE_DSHOW, whose
// state machine is pure and reaches DirectShow and the windows only through MOVIE_GRAPH, so
// its transitions run and are tested without Windows. The DirectShow graph lives in
// platform/win/movie_dshow.cpp; the native build has a graph that opens nothing.
//
// COM is not initialised here: the sound device does that on the main thread, and without it
// every open fails. All calls come from the main thread.
#pragma once
#include <cstdint>

enum MOVIE_STATE : uint32_t {
    MOVIE_STOPPED = 0x1,
    MOVIE_PLAYING = 0x2,
    MOVIE_PAUSED = 0x4,
    MOVIE_LOOP = 0x100,
};

enum MOVIE_KIND : uint32_t {
    MOVIE_KIND_DSHOW = 0,
    MOVIE_KIND_NONE = 1,  // plays nothing; every open succeeds
};

// The event code of a movie that has played to its end (EC_COMPLETE).
enum : int32_t { MOVIE_EVENT_COMPLETE = 1 };
// The longest movie path in UTF-16 characters, its terminator included.
enum : int32_t { MOVIE_PATH_CHARS = 260 };

// The audio level in hundredths of a decibel for a volume and a master factor, both in per
// cent: (volume * master / 100 - 100) * 40, and silence (-10000) at -4000 or below.
int32_t Movie_VolumeLevel(int32_t volume, int32_t master);

// What the player asks of DirectShow and of the windows. Every call is safe while nothing is
// built; results of run, pause, stop and seek are not reported.
class MOVIE_GRAPH {
public:
    virtual ~MOVIE_GRAPH() {}
    // Makes the filter graph with its control, seeking, video window, event and audio parts
    // and renders the file (a code page 932 path). 0 when the graph was built; 1 otherwise, and
    // whatever was made is left for Release.
    virtual int Build(const char* path) = 0;
    // Gives the video window to the owner as a child, at (0, 0) in the movie's native size, hidden.
    virtual void AttachWindow(void* owner) = 0;
    // 1 while a video window exists.
    virtual int HasVideoWindow() = 0;
    virtual void SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Seeks the current position to the start; the stop position stays.
    virtual void SeekStart() = 0;
    // Takes at most one pending event without waiting and frees its parameters; 1 with its code
    // in *code when one was taken.
    virtual int TakeEvent(int32_t* code) = 0;
    virtual void SetVolume(int32_t level) = 0;
    // Hides the video window, clears the event notification window and releases the audio,
    // control, seeking, video window, event and graph parts, in that order.
    virtual void Release() = 0;

    // The owner window: repaint it; show it normally, repaint it and bring it to the front (and
    // give it the keyboard focus when focus is set).
    virtual void RepaintOwner(void* owner) = 0;
    virtual void RaiseOwner(void* owner, int focus) = 0;
};

// The build's graph: DirectShow on Windows, natively one whose every build fails.
MOVIE_GRAPH* MovieGraph_Create();

class CMOVIE_DSHOW {
public:
    // Takes ownership of graph; null makes the build's graph.
    explicit CMOVIE_DSHOW(MOVIE_GRAPH* graph = nullptr);
    ~CMOVIE_DSHOW();
    CMOVIE_DSHOW(const CMOVIE_DSHOW&) = delete;
    CMOVIE_DSHOW& operator=(const CMOVIE_DSHOW&) = delete;

    // 0 when the graph was built (the video window then waits hidden at the native size);
    // 1 otherwise, and the player is closed.
    int Open(void* owner, const char* path);
    void Close();
    // Client pixels of the owner.
    void SetRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int IsActive() const;
    // Stopped -> playing (with the loop bit when loop is set); playing <-> paused.
    void TogglePlay(int loop);
    // Back to the first frame, cued; stopped.
    void Rewind();
    // 1 while the movie goes on, 0 once it has completed; a looping movie starts again.
    int Poll();
    void SetVolume(int32_t volume, int32_t master);

    uint32_t GetState() const { return state; }
    void* GetOwner() const { return owner; }

private:
    MOVIE_GRAPH* graph;
    uint32_t state;
    void* owner;
};

class CMOVIE {
public:
    // The DirectShow player is made whatever the kind.
    explicit CMOVIE(uint32_t kind, MOVIE_GRAPH* graph = nullptr);
    ~CMOVIE();
    CMOVIE(const CMOVIE&) = delete;
    CMOVIE& operator=(const CMOVIE&) = delete;

    // Kind 0: the DirectShow open; kind 1: 0 without doing anything; any other kind: 1.
    int Open(void* owner, const char* path);
    void Close();
    void SetRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int IsActive() const;
    void TogglePlay(int loop);
    int Poll();
    void SetVolume(int32_t volume, int32_t master);

    uint32_t GetKind() const { return kind; }

private:
    uint32_t kind;
    CMOVIE_DSHOW* player;
};

extern CMOVIE* g_Movie;
