// The long-lived worker thread that runs one job at a time: a screen's loading job in the game
// program, the copy job in the install tool. The thread sleeps between jobs; the owner hands a
// job over with Start and polls it with Sync once per frame.
#pragma once
#include <cstdint>
#include <memory>

// A job: returns JOB_OK or JOB_FAILED.
typedef uint32_t (*THREAD_JOB)(void* arg);

enum JOB_RESULT : uint32_t {
    JOB_OK = 0,
    JOB_FAILED = 1,
    JOB_BUSY = 2,  // only from CTHREAD::Sync: the job has not finished (or none was started)
};

enum THREAD_STATE : uint32_t {
    THREAD_IDLE = 0,       // no job yet
    THREAD_RUN = 1,        // a job was handed over
    THREAD_QUIT = 2,       // the thread is asked to end
    THREAD_DONE = 4,       // the job has returned and its result is stored
    THREAD_COLLECTED = 8,  // the poll has taken the result; the thread sleeps
};

struct THREAD_CORE;

class CTHREAD {
public:
    CTHREAD();
    ~CTHREAD();  // Stop()
    CTHREAD(const CTHREAD&) = delete;
    CTHREAD& operator=(const CTHREAD&) = delete;

    // Starts the thread asleep with the given OS priority (0 is normal). 0; 1 when the thread
    // cannot be made.
    int Create(int priority);
    // Hands a job over and wakes the thread. 0; 1 when there is no thread or the previous job
    // is still running (one job at a time). The result of a finished job that was not
    // collected is dropped.
    int Start(THREAD_JOB job, void* arg);
    // The poll: the job's result once it has finished (the thread then sleeps again), else
    // JOB_BUSY. After the result was taken it answers JOB_BUSY until the next Start.
    uint32_t Sync();
    // Asks the thread to end and waits for it, at most 10 waits of 100 ms. A job that has not
    // returned by then is left running on its own (the thread is detached, never killed), and
    // Stop answers 1: whatever that job still uses must then stay allocated. 0 when the thread
    // has ended or there was none.
    int Stop();

    uint32_t GetState() const;
    // 1 while the job that Stop left running has not returned yet (its thread then ends).
    int LeftRunning() const;

private:
    std::shared_ptr<THREAD_CORE> core;  // shared with the thread, which may outlive this object
};

// The program's one worker thread, made by the start-up and deleted by the shutdown.
extern CTHREAD* g_Worker;
