#include "core/util/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/util/debug.h"
#include "core/util/thread_os.h"

CTHREAD* g_Worker = nullptr;

// Everything the worker touches lives here, owned jointly by the CTHREAD and the worker, so a
// worker left running after a stop never reads freed memory of its own.
struct THREAD_CORE {
    std::mutex lock;
    std::condition_variable wake;  // the worker waits on it between jobs; Stop waits for the exit
    std::thread thread;
    bool hasThread = false;
    bool exited = false;
    bool detached = false;  // Stop left the thread running
    THREAD_JOB job = nullptr;
    void* arg = nullptr;
    uint32_t result = 0;
    uint32_t state = THREAD_IDLE;
};

static void Thread_Body(std::shared_ptr<THREAD_CORE> core, int priority)
{
    Thread_SetCurrentPriority(priority);
    std::unique_lock<std::mutex> hold(core->lock);
    for (;;) {
        core->wake.wait(hold, [&] { return core->state == THREAD_RUN || core->state == THREAD_QUIT; });
        if (core->state == THREAD_QUIT) break;
        THREAD_JOB job = core->job;
        void* arg = core->arg;
        hold.unlock();
        uint32_t result = job ? job(arg) : JOB_FAILED;
        hold.lock();
        // The result is stored before the done mark, both under the lock that the poll takes.
        core->result = result;
        if (core->state == THREAD_RUN) core->state = THREAD_DONE;
        // A stop request that came during the job stays set, and the loop ends the thread.
    }
    core->exited = true;
    core->wake.notify_all();
}

CTHREAD::CTHREAD() : core(std::make_shared<THREAD_CORE>()) {}

CTHREAD::~CTHREAD() { Stop(); }

int CTHREAD::Create(int priority)
{
    std::lock_guard<std::mutex> hold(core->lock);
    if (core->hasThread) return 0;
    try {
        core->thread = std::thread(Thread_Body, core, priority);
    } catch (const std::system_error&) {
        Debug_Printf("[error] thread: create - failed.\n");
        return 1;
    }
    core->hasThread = true;
    return 0;
}

int CTHREAD::Start(THREAD_JOB job, void* arg)
{
    std::lock_guard<std::mutex> hold(core->lock);
    // A running job keeps its hand-over; a finished one that was never collected is replaced.
    if (!core->hasThread || core->exited || core->state == THREAD_RUN || core->state == THREAD_QUIT) return 1;
    core->job = job;
    core->arg = arg;
    core->state = THREAD_RUN;
    core->wake.notify_all();
    return 0;
}

uint32_t CTHREAD::Sync()
{
    std::lock_guard<std::mutex> hold(core->lock);
    if (core->state != THREAD_DONE) return JOB_BUSY;
    core->state = THREAD_COLLECTED;
    return core->result;
}

int CTHREAD::Stop()
{
    std::unique_lock<std::mutex> hold(core->lock);
    if (!core->hasThread) return 0;
    core->state = THREAD_QUIT;
    core->wake.notify_all();
    for (int i = 0; i < 10 && !core->exited; i++)
        core->wake.wait_for(hold, std::chrono::milliseconds(100), [&] { return core->exited; });
    bool ended = core->exited;
    core->hasThread = false;
    std::thread thread = std::move(core->thread);
    hold.unlock();
    if (ended) {
        thread.join();
        return 0;
    }
    Debug_Printf("[error] thread: stop - the job did not return; thread left running.\n");
    thread.detach();
    hold.lock();
    core->detached = true;
    return 1;
}

uint32_t CTHREAD::GetState() const
{
    std::lock_guard<std::mutex> hold(core->lock);
    return core->state;
}

int CTHREAD::LeftRunning() const
{
    std::lock_guard<std::mutex> hold(core->lock);
    return core->detached && !core->exited ? 1 : 0;
}
