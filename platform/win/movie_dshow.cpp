// The DirectShow graph behind CMOVIE_DSHOW: one filter graph per open movie, with its video
// window as a child of the game window. COM is already initialised on the main thread.
#include <windows.h>

#include <dshow.h>

#include "platform/movie.h"

namespace {

template <class T>
void ReleaseOne(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// 1 when any pin of the filter is connected.
int IsConnected(IBaseFilter* filter)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) return 0;
    int connected = 0;
    IPin* pin = nullptr;
    while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
        IPin* other = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&other)) && other) {
            connected = 1;
            other->Release();
        }
        pin->Release();
    }
    pins->Release();
    return connected;
}

class DSHOW_MOVIE_GRAPH : public MOVIE_GRAPH {
public:
    ~DSHOW_MOVIE_GRAPH() override { Release(); }

    int Build(const char* path) override
    {
        Release();
        // The path must fit whole; a cut path could name another file.
        wchar_t wide[MOVIE_PATH_CHARS];
        if (!path || MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MOVIE_PATH_CHARS) == 0) return 1;
        if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(&graph))))
            return 1;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&videoWindow));
        graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
        // The GDI video renderer goes into the graph first, so that rendering connects the video
        // to it: its child window paints through GDI like the game's own frame, where the
        // default renderer's Direct3D surface can stay off screen in a child window (Wine).
        // A file without video leaves it unconnected, and it is taken out again.
        IBaseFilter* renderer = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&renderer))) &&
            FAILED(graph->AddFilter(renderer, L"Video Renderer")))
            ReleaseOne(renderer);
        const HRESULT rendered = graph->RenderFile(wide, nullptr);
        if (renderer) {
            if (!IsConnected(renderer)) graph->RemoveFilter(renderer);
            renderer->Release();
        }
        if (FAILED(rendered)) return 1;
        return 0;
    }

    void AttachWindow(void* owner) override
    {
        if (!videoWindow) return;
        videoWindow->put_Owner(reinterpret_cast<OAHWND>(owner));
        videoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        long w = 0, h = 0;
        IBasicVideo* video = nullptr;
        if (graph && SUCCEEDED(graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)))) {
            video->GetVideoSize(&w, &h);
            video->Release();
        }
        videoWindow->SetWindowPosition(0, 0, w, h);
        videoWindow->put_Visible(OAFALSE);  // it shows itself when the graph runs
    }

    int HasVideoWindow() override { return videoWindow ? 1 : 0; }

    void SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        if (videoWindow) videoWindow->SetWindowPosition(x, y, w, h);
    }

    void Run() override
    {
        if (control) control->Run();
    }
    void Pause() override
    {
        if (control) control->Pause();
    }
    void Stop() override
    {
        if (control) control->Stop();
    }

    void SeekStart() override
    {
        if (!seeking) return;
        LONGLONG start = 0;
        seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }

    int TakeEvent(int32_t* code) override
    {
        if (!events) return 0;
        long c = 0;
        LONG_PTR p1 = 0, p2 = 0;
        if (events->GetEvent(&c, &p1, &p2, 0) != S_OK) return 0;
        events->FreeEventParams(c, p1, p2);
        *code = static_cast<int32_t>(c);
        return 1;
    }

    void SetVolume(int32_t level) override
    {
        if (audio) audio->put_Volume(level);
    }

    void Release() override
    {
        if (videoWindow) {
            videoWindow->put_Visible(OAFALSE);
            // Detached before it goes, so the graph sends nothing more to the game window.
            videoWindow->put_Owner(0);
        }
        if (events) events->SetNotifyWindow(0, 0, 0);
        ReleaseOne(audio);
        ReleaseOne(control);
        ReleaseOne(seeking);
        ReleaseOne(videoWindow);
        ReleaseOne(events);
        ReleaseOne(graph);
    }

    void RepaintOwner(void* owner) override
    {
        HWND wnd = static_cast<HWND>(owner);
        if (wnd && IsWindow(wnd)) UpdateWindow(wnd);
    }

    void RaiseOwner(void* owner, int focus) override
    {
        HWND wnd = static_cast<HWND>(owner);
        if (!wnd || !IsWindow(wnd)) return;
        ShowWindow(wnd, SW_SHOWNORMAL);
        UpdateWindow(wnd);
        SetForegroundWindow(wnd);
        if (focus) SetFocus(wnd);
    }

private:
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaSeeking* seeking = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IBasicAudio* audio = nullptr;
};

}  // namespace

MOVIE_GRAPH* MovieGraph_Create() { return new DSHOW_MOVIE_GRAPH; }
