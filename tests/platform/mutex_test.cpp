// The single-instance mutex: a second owner is refused while the first holds it. Another
// thread stands in for another process (a named mutex is owned per thread on Windows; the
// native stand-in's file lock per open file).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/util/mutex.h"

TEST(Mutex, SecondOwnerIsRefusedUntilTheFirstLetsGo)
{
    const char* name = "engine-test-mutex-\x83\x5C";
    std::unique_ptr<CMUTEX> first(new CMUTEX);
    ASSERT_EQ(first->Acquire(name), 1);
    ASSERT_EQ(first->Acquire(name), 1);  // closes its old handle and takes the mutex again
    // Another owner.
    int other = -1;
    std::thread([&] {
        CMUTEX second;
        other = second.Acquire(name);
    }).join();
    EXPECT_EQ(other, 0);

    // Once the first holder has gone, the name is free again.
    first.reset();
    std::thread([&] {
        CMUTEX third;
        other = third.Acquire(name);
    }).join();
    EXPECT_EQ(other, 1);
}
