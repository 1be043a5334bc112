/*
 * Pins down an event whose set is used up by the wait that sees it, and worker threads that are
 * tracked and joined as a group. The event tests poll with a zero timeout to read the state
 * without blocking, and a successful poll also resets the event. The thread tests hand workers a
 * pointer to data on the test's stack, so they join them before that data goes away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/events.h"
#include "platform/kernel/threads.h"

namespace {

TEST(CEvent, OneWaitPerSet) {
    win::CEvent event;
    EXPECT_EQ(win::WaitForSingleObject(event, 0), win::WAIT_TIMEOUT);
    win::SetEvent(event);
    EXPECT_EQ(win::WaitForSingleObject(event, 0), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(event, 0), win::WAIT_TIMEOUT);
}

TEST(CEvent, AZeroWaitTestsWithoutTakingALaterSet) {
    win::CEvent event;
    std::thread setter([&] { win::SetEvent(event); });
    setter.join();
    // A set made by another thread is seen by the poll and reset by it.
    EXPECT_EQ(win::WaitForSingleObject(event, 0), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(event, 10), win::WAIT_TIMEOUT);
    // A poll of an unset event leaves the next set for the next wait.
    EXPECT_EQ(win::WaitForSingleObject(event, 0), win::WAIT_TIMEOUT);
    win::SetEvent(event);
    EXPECT_EQ(win::WaitForSingleObject(event, win::INFINITE), win::WAIT_OBJECT_0);
}

TEST(CEvent, TwoSetsSatisfyOneWait) {
    win::CEvent event;
    win::SetEvent(event);
    // Sets are not counted: the second finds the event already set and adds nothing.
    win::SetEvent(event);
    EXPECT_EQ(win::WaitForSingleObject(event, win::INFINITE), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(event, 10), win::WAIT_TIMEOUT);
}

TEST(CEvent, ASetWakesAWaiterOnAnotherThread) {
    win::CEvent request;
    win::CEvent answer;
    std::thread other([&] {
        // Waits until the main thread sets, then answers; each set is consumed once.
        EXPECT_EQ(win::WaitForSingleObject(request, win::INFINITE), win::WAIT_OBJECT_0);
        win::SetEvent(answer);
    });
    // May run before the other thread waits; the event then stays set until that wait takes it.
    win::SetEvent(request);
    EXPECT_EQ(win::WaitForSingleObject(answer, win::INFINITE), win::WAIT_OBJECT_0);
    other.join();
    EXPECT_EQ(win::WaitForSingleObject(request, 0), win::WAIT_TIMEOUT);
}

struct Job {
    win::CEvent go;
    std::atomic<int> runs{0};
};

win::UINT RunJob(void* parameter) {
    auto* job = static_cast<Job*>(parameter);
    win::WaitForSingleObject(job->go, win::INFINITE);
    ++job->runs;
    return 0;
}

TEST(AfxBeginThread, WorkersRunTheirProcedureAndAreJoined) {
    Job job;
    ASSERT_NE(win::AfxBeginThread(RunJob, &job), nullptr);
    // The worker is held at its wait on go, so it cannot have returned yet.
    EXPECT_TRUE(win::WorkerThreadsRunning());
    win::JoinWorkerThreads(false);  // joins only workers that have returned: none yet
    EXPECT_TRUE(win::WorkerThreadsRunning());
    win::SetEvent(job.go);
    win::JoinWorkerThreads(true);
    EXPECT_FALSE(win::WorkerThreadsRunning());
    EXPECT_EQ(job.runs.load(), 1);
}

win::UINT CountUp(void* parameter) {
    ++*static_cast<std::atomic<int>*>(parameter);
    return 0;
}

win::UINT StartAnother(void* parameter) {
    win::AfxBeginThread(CountUp, parameter);
    return 0;
}

TEST(AfxBeginThread, ManyWorkersAndWorkersThatStartWorkers) {
    std::atomic<int> count{0};
    for (int i = 0; i < 50; ++i) {
        // Even i starts a worker that starts a second one: 25 direct counts and 25 through a chain
        // make 50.
        ASSERT_NE(win::AfxBeginThread(i % 2 ? CountUp : StartAnother, &count), nullptr);
    }
    // Has to cover workers started while it is joining, or the count could fall short of 50.
    win::JoinWorkerThreads(true);
    EXPECT_FALSE(win::WorkerThreadsRunning());
    EXPECT_EQ(count.load(), 50);
}

}  // namespace
