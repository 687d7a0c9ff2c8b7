// The worker thread: hand-over, poll, one job at a time, and the stop request with and without
// a running job.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/util/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls like a mode does once per frame, for at most two seconds.
uint32_t PollUntilDone(CTHREAD& worker)
{
    auto end = Clock::now() + std::chrono::seconds(2);
    uint32_t r = JOB_BUSY;
    while ((r = worker.Sync()) == JOB_BUSY && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r;
}

struct FillJob {
    std::vector<int> data;
    uint32_t answer = JOB_OK;
};

uint32_t Fill(void* arg)
{
    FillJob* job = static_cast<FillJob*>(arg);
    for (size_t i = 0; i < job->data.size(); i++) job->data[i] = static_cast<int>(i * 3);
    return job->answer;
}

struct BlockingJob {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    int written = 0;
};

uint32_t Block(void* arg)
{
    BlockingJob* job = static_cast<BlockingJob*>(arg);
    job->started = true;
    while (!job->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    job->written = 42;  // still writes after the owner gave up on it
    job->finished = true;
    return JOB_OK;
}

void WaitFor(const std::atomic<bool>& flag)
{
    auto end = Clock::now() + std::chrono::seconds(5);
    while (!flag && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(Worker, JobsRunInTurnAndTheirResultsAreCollectedOnce)
{
    CTHREAD worker;
    ASSERT_EQ(worker.Create(0), 0);
    EXPECT_EQ(worker.GetState(), uint32_t(THREAD_IDLE));
    EXPECT_EQ(worker.Sync(), uint32_t(JOB_BUSY));  // nothing started yet

    FillJob first;
    first.data.resize(100000);
    ASSERT_EQ(worker.Start(Fill, &first), 0);
    ASSERT_EQ(PollUntilDone(worker), uint32_t(JOB_OK));
    // Everything the job wrote is visible once the poll has seen its result.
    for (size_t i = 0; i < first.data.size(); i += 997) ASSERT_EQ(first.data[i], int(i * 3));
    EXPECT_EQ(worker.GetState(), uint32_t(THREAD_COLLECTED));
    EXPECT_EQ(worker.Sync(), uint32_t(JOB_BUSY));  // the result is given only once

    FillJob second;
    second.data.resize(10);
    second.answer = JOB_FAILED;
    ASSERT_EQ(worker.Start(Fill, &second), 0);
    EXPECT_EQ(PollUntilDone(worker), uint32_t(JOB_FAILED));
    EXPECT_EQ(second.data[9], 27);
}

TEST(Worker, RefusesASecondJobWhileTheFirstRuns)
{
    CTHREAD worker;
    ASSERT_EQ(worker.Create(0), 0);
    BlockingJob running;
    ASSERT_EQ(worker.Start(Block, &running), 0);
    WaitFor(running.started);
    FillJob other;
    EXPECT_EQ(worker.Start(Fill, &other), 1);  // running
    EXPECT_EQ(worker.Sync(), uint32_t(JOB_BUSY));
    running.release = true;
    WaitFor(running.finished);
    auto end = Clock::now() + std::chrono::seconds(2);
    while (worker.GetState() != THREAD_DONE && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Finished but not collected: the next job replaces it, and the poll answers for the new one.
    other.answer = JOB_FAILED;
    EXPECT_EQ(worker.Start(Fill, &other), 0);
    EXPECT_EQ(PollUntilDone(worker), uint32_t(JOB_FAILED));
    EXPECT_EQ(worker.Sync(), uint32_t(JOB_BUSY));
}

TEST(Worker, WithoutAThreadNothingStartsAndStopIsImmediate)
{
    CTHREAD worker;
    FillJob job;
    EXPECT_EQ(worker.Start(Fill, &job), 1);
    EXPECT_EQ(worker.Sync(), uint32_t(JOB_BUSY));
    EXPECT_EQ(worker.Stop(), 0);
}

TEST(Worker, StopOfAnIdleThreadEndsItAtOnce)
{
    for (int collected = 0; collected < 2; collected++) {
        CTHREAD worker;
        ASSERT_EQ(worker.Create(0), 0);
        FillJob job;
        job.data.resize(4);
        ASSERT_EQ(worker.Start(Fill, &job), 0);
        if (collected) {
            ASSERT_EQ(PollUntilDone(worker), uint32_t(JOB_OK));
        } else {
            while (worker.GetState() != THREAD_DONE) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        auto t0 = Clock::now();
        EXPECT_EQ(worker.Stop(), 0);
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
        EXPECT_EQ(worker.Start(Fill, &job), 1);  // no thread any more
    }
}

TEST(Worker, StopDuringAJobThatReturnsSoonWaitsForIt)
{
    CTHREAD worker;
    ASSERT_EQ(worker.Create(0), 0);
    BlockingJob job;
    ASSERT_EQ(worker.Start(Block, &job), 0);
    WaitFor(job.started);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        job.release = true;
    });
    EXPECT_EQ(worker.Stop(), 0);
    EXPECT_TRUE(job.finished);  // the stop returned only after the job had ended
    EXPECT_EQ(job.written, 42);
    releaser.join();
}

TEST(Worker, StopDuringAJobThatDoesNotReturnLeavesItRunning)
{
    // The job's data outlives the worker object, as a caller must keep it when Stop answers 1.
    static BlockingJob job;
    {
        CTHREAD worker;
        ASSERT_EQ(worker.Create(0), 0);
        ASSERT_EQ(worker.Start(Block, &job), 0);
        WaitFor(job.started);
        auto t0 = Clock::now();
        EXPECT_EQ(worker.Stop(), 1);
        EXPECT_EQ(worker.LeftRunning(), 1);
        auto waited = Clock::now() - t0;
        EXPECT_GE(waited, std::chrono::milliseconds(900));
        EXPECT_LT(waited, std::chrono::milliseconds(3000));
        EXPECT_FALSE(job.finished);
    }  // the object is gone; the job goes on with its own state
    job.release = true;
    WaitFor(job.finished);
    EXPECT_EQ(job.written, 42);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the thread leave
}

TEST(Worker, LeftRunningHoldsUntilTheStrandedJobReturns)
{
    static BlockingJob job;
    CTHREAD worker;
    EXPECT_EQ(worker.LeftRunning(), 0);  // never created
    ASSERT_EQ(worker.Create(0), 0);
    ASSERT_EQ(worker.Start(Block, &job), 0);
    WaitFor(job.started);
    ASSERT_EQ(worker.Stop(), 1);
    EXPECT_EQ(worker.LeftRunning(), 1);
    job.release = true;
    WaitFor(job.finished);
    for (int i = 0; i < 500 && worker.LeftRunning(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(worker.LeftRunning(), 0);  // the thread has ended with its job
}

TEST(Worker, AStopThatEndsTheThreadLeavesNothingRunning)
{
    CTHREAD worker;
    ASSERT_EQ(worker.Create(0), 0);
    EXPECT_EQ(worker.Stop(), 0);
    EXPECT_EQ(worker.LeftRunning(), 0);
}
