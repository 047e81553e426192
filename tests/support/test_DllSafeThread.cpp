/*
 * Exercises TDllSafeThread through its life: creation running or suspended, start, resume, wait,
 * termination and priority, and the handing of calls to the main thread. Most tests give TWorker a
 * function as its Execute and then read counters or flags which that function set. The tests run
 * on the main thread of the process, so their WaitFor and CheckSynchronize calls are what runs the
 * work that other threads hand over. Results of another thread are read after a wait, a join or a
 * bounded poll. The last test covers TDllSafeThreadList by itself.
 */
#include "../TestTime.h"
#include "unit_DllSafeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// On Linux the first thread of a process has a thread id equal to the process id, which answers
// the question without relying on the class under test.
bool OnMainThread() {
    return ::gettid() == ::getpid();
}

// Runs a procedure as its Execute; counts the runs.
class TWorker : public TDllSafeThread {
public:
    TWorker(bool aCreateSuspended, std::function<void(TWorker&)> aWork)
        : TDllSafeThread(aCreateSuspended), mWork(std::move(aWork)) {}
    // Atomic because the worker raises it while the test thread reads it, in one test in a loop.
    std::atomic<int> mRuns{0};
    bool IsTerminated() const { return Terminated(); }

protected:
    // The count goes up before the work begins, so 1 means that Execute was entered, not that it
    // is done. A worker made with nullptr has an empty function, and calling that would throw
    // std::bad_function_call, hence the check.
    void Execute() override {
        ++mRuns;
        if (mWork)
            mWork(*this);
    }

private:
    std::function<void(TWorker&)> mWork;
};

// Turns a raised EDllSafeThread into its message, so that a test can compare the outcome in one
// line. Exceptions of other types pass through. The text for no error equals none of the expected
// messages, so a call that wrongly succeeds fails the comparison.
template <class TFunction> QString ErrorOf(TFunction aFunction) {
    try {
        aFunction();
    } catch (const EDllSafeThread& error) {
        return error.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// Keeps a worker busy for tests that need a running thread. Those tests never call Terminate, so
// destroying the worker at the end of the test has to set the flag that ends this loop.
void WaitUntilTerminated(TWorker& aWorker) {
    while (!aWorker.IsTerminated())
        TDllSafeThread::Sleep(1);
}

TEST(DllSafeThread, SuspendedThreadDestroyedWithoutStartNeverRunsExecute) {
    std::atomic<int> runs{0};
    auto worker = TDllSafeThread::Create<TWorker>(true, [&](TWorker&) { ++runs; });
    EXPECT_TRUE(worker->Suspended());
    // A thread that ran anyway would do so within this time.
    EXPECT_FALSE(PollUntil([&] { return runs != 0; }, QDeadlineTimer(TestMs(20))));
    worker.reset(); // lets the thread run only to see Terminated
    // Checked a second time because destroying the worker let its thread go on; the procedure must
    // still not have run.
    EXPECT_EQ(runs, 0);
}

// Fails in its own constructor, after the base has made the thread.
class TFailingWorker : public TWorker {
public:
    // The base is complete when this throws, so C++ destroys the base part while a thread for it
    // already exists. FreeOnTerminate is set first, so the object is also marked to free itself,
    // and that must not clash with the clean-up of the failed construction.
    explicit TFailingWorker(bool aCreateSuspended) : TWorker(aCreateSuspended, nullptr) {
        SetFreeOnTerminate(true);
        throw std::runtime_error("subclass constructor failed");
    }
};

TEST(DllSafeThread, FailingSubclassConstructorReachesTheCaller) {
    for (const bool createSuspended : {false, true}) {
        // On a thread of its own, so that a hang fails the test instead of stopping the test program; the wait is a
        // watchdog, far above the milliseconds this takes.
        auto outcome = std::make_shared<std::promise<std::string>>();
        std::future<std::string> result = outcome->get_future();
        // The shared pointer is captured by value because a timeout makes the test return while
        // this detached thread may still be running; the promise has to outlive whichever of the
        // two ends first.
        std::thread([outcome, createSuspended] {
            try {
                TDllSafeThread::Create<TFailingWorker>(createSuspended);
                outcome->set_value("(nothing raised)");
            } catch (const std::runtime_error& error) {
                outcome->set_value(error.what());
            }
        }).detach();
        // Leaves the test on a timeout, as get below would otherwise block for as long as the
        // thread hangs.
        ASSERT_EQ(result.wait_for(std::chrono::milliseconds(TestMs(10000))), std::future_status::ready)
            << createSuspended;
        EXPECT_EQ(result.get(), "subclass constructor failed");
    }
}

TEST(DllSafeThread, StartOnlyStartsASuspendedThreadOnce) {
    auto running = TDllSafeThread::Create<TWorker>(false, WaitUntilTerminated);
    EXPECT_EQ(ErrorOf([&] { running->Start(); }), "Cannot call Start on a running or suspended thread");

    auto suspended = TDllSafeThread::Create<TWorker>(true, nullptr);
    suspended->Start();
    EXPECT_EQ(suspended->WaitFor(), 0u);
    EXPECT_EQ(suspended->mRuns, 1);
    // The thread has run and finished by now. Start still refuses, with the same message as for a
    // running thread, and does not run Execute again.
    EXPECT_EQ(ErrorOf([&] { suspended->Start(); }), "Cannot call Start on a running or suspended thread");
}

TEST(DllSafeThread, RunningThreadCannotBeSuspendedOnLinux) {
    auto worker = TDllSafeThread::Create<TWorker>(false, WaitUntilTerminated);
    EXPECT_EQ(ErrorOf([&] { worker->Suspend(); }), "Thread Error: The request is not supported. (50)");
    // A refused Suspend must leave no trace in the object: the thread went on running, so it may
    // not count as suspended.
    EXPECT_FALSE(worker->Suspended());
}

TEST(DllSafeThread, ThreadHeldTwiceIsNotStartedByOneResume) {
    auto worker = TDllSafeThread::Create<TWorker>(true, nullptr);
    // Suspend is accepted here because the thread has not started yet, and it adds a second hold
    // to the one from creation. Start finds two holds and raises its error, but it does release
    // one of them: the single Resume further down is then enough to set the thread going.
    worker->Suspend();
    EXPECT_EQ(ErrorOf([&] { worker->Start(); }), "Cannot call Start on a running or suspended thread");
    // A thread that ran anyway would do so within this time.
    EXPECT_FALSE(PollUntil([&] { return worker->mRuns != 0; }, QDeadlineTimer(TestMs(20))));
    worker->Resume();
    EXPECT_EQ(worker->WaitFor(), 0u);
    EXPECT_EQ(worker->mRuns, 1);
}

TEST(DllSafeThread, WaitForOnMainThreadRunsTheWorkersSynchronizeThenReturns) {
    ASSERT_TRUE(OnMainThread());
    std::atomic<bool> ranOnMainThread{false};
    std::atomic<bool> returnedAfterCall{false};
    auto worker = TDllSafeThread::Create<TWorker>(false, [&](TWorker& aWorker) {
        // Synchronize holds the worker until the main thread has run the call, and the main thread
        // is in WaitFor or about to enter it. WaitFor therefore has to run waiting calls itself;
        // if it only waited for the thread to end, each would wait for the other forever.
        TDllSafeThread::Synchronize(&aWorker, TDllSafeThreadProcedure([&] { ranOnMainThread = OnMainThread(); }));
        returnedAfterCall = true;
        // Becomes the result of WaitFor, in place of the 0 that workers without a value of their
        // own give.
        TDllSafeThread::SetReturnValue(7);
    });
    EXPECT_EQ(worker->WaitFor(), 7u);
    EXPECT_TRUE(ranOnMainThread);
    EXPECT_TRUE(returnedAfterCall);
    EXPECT_TRUE(worker->Finished());
}

TEST(DllSafeThread, FailureOfASynchronizedCallIsRaisedInTheWorker) {
    QString caught;
    // Two failures take two routes. The one raised on the main thread comes out of Synchronize and
    // can be caught in the worker; the one that leaves Execute is kept in FatalException.
    auto worker = TDllSafeThread::Create<TWorker>(false, [&](TWorker& aWorker) {
        try {
            TDllSafeThread::Synchronize(&aWorker, TDllSafeThreadProcedure([] { throw EDllSafeThread("main failed"); }));
        } catch (const EDllSafeThread& error) {
            caught = error.Message();
        }
        throw EDllSafeThread("worker failed");
    });
    // Returns normally although the worker failed, so a caller has to look at FatalException to
    // learn of it. Reading caught without a lock is fine only after this wait, since the worker
    // writes it.
    worker->WaitFor();
    EXPECT_EQ(caught, "main failed");
    ASSERT_TRUE(worker->FatalException());
    EXPECT_EQ(ErrorOf([&] { std::rethrow_exception(worker->FatalException()); }), "worker failed");
}

TEST(DllSafeThread, OnTerminateRunsOnTheMainThreadWhileItWaits) {
    std::atomic<bool> ranOnMainThread{false};
    auto worker = TDllSafeThread::Create<TWorker>(true, nullptr);
    // Set while the thread is still suspended, as a running thread could end before the handler is
    // in place. WaitFor has to run the handler before it returns, because the flag is read right
    // after it.
    worker->SetOnTerminate([&](TDllSafeThread* aSender) { ranOnMainThread = OnMainThread() && aSender != nullptr; });
    worker->Start();
    worker->WaitFor();
    EXPECT_TRUE(ranOnMainThread);
}

TEST(DllSafeThread, AnonymousThreadFreesItselfAfterItsProcedure) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    std::promise<void> ran;
    // The token shows when the procedure is destroyed: after the reset below, only copies of the
    // lambda hold it, and watch expires once they are gone. The test does not own the returned
    // pointer. Once Start is called the object may delete itself at any moment, so FreeOnTerminate
    // is read before that and the pointer is not used afterwards.
    TAnonymousThread* thread = TDllSafeThread::CreateAnonymousThread([token, &ran] { ran.set_value(); });
    token.reset();
    EXPECT_TRUE(thread->FreeOnTerminate());
    thread->Start();
    ran.get_future().wait();
    // The procedure, held by the thread object, is gone with it.
    EXPECT_TRUE(PollUntil([&] { return watch.expired(); }, QDeadlineTimer(TestMs(5000))));
}

class TCounter {
public:
    void Increment() { ++mCount; }
    void Add10() { mCount += 10; }
    int mCount = 0;
};

TEST(DllSafeThread, QueuedCallsRunInCheckSynchronizeUnlessRemoved) {
    TCounter counter;
    const auto increment = TDllSafeThreadMethod::Of<&TCounter::Increment>(&counter);
    const auto add10 = TDllSafeThreadMethod::Of<&TCounter::Add10>(&counter);
    // Both are bound to the same counter and must still differ, since equality has to take in the
    // method as well as the object. RemoveQueuedEvents needs this to pick out one of them.
    EXPECT_FALSE(increment == add10);
    int procedureRuns = 0;
    auto owner = TDllSafeThread::Create<TWorker>(true, nullptr);
    // The join makes sure that all four calls are queued before any is removed.
    std::thread([&] {
        TDllSafeThread::Queue(owner.get(), increment);
        TDllSafeThread::Queue(owner.get(), add10);
        TDllSafeThread::Queue(nullptr, add10);
        TDllSafeThread::Queue(owner.get(), TDllSafeThreadProcedure([&] { ++procedureRuns; }));
    }).join();

    // Takes out both add10 calls, the one queued for owner and the one queued without a thread.
    // The increment and the procedure remain, so the count becomes 1 instead of 21.
    TDllSafeThread::RemoveQueuedEvents(add10);
    EXPECT_TRUE(TDllSafeThread::CheckSynchronize());
    EXPECT_EQ(counter.mCount, 1);
    EXPECT_EQ(procedureRuns, 1);
    // The queue is empty after the first pass, and the result says that nothing was run.
    EXPECT_FALSE(TDllSafeThread::CheckSynchronize());

    std::thread([&] {
        TDllSafeThread::Queue(owner.get(), increment);
        TDllSafeThread::Queue(nullptr, add10);
    }).join();
    // Removes by thread this time: increment was queued for owner and goes, while add10 was queued
    // with nullptr and stays. The count therefore moves from 1 to 11.
    TDllSafeThread::RemoveQueuedEvents(owner.get());
    EXPECT_TRUE(TDllSafeThread::CheckSynchronize());
    EXPECT_EQ(counter.mCount, 11);
}

TEST(DllSafeThread, CheckSynchronizeBelongsToTheMainThread) {
    QString error;
    // The error has to be caught inside the thread, because an exception that leaves a std::thread
    // function ends the program. The thread id in the message varies, so only the text around it
    // is compared.
    std::thread([&] { error = ErrorOf([] { TDllSafeThread::CheckSynchronize(); }); }).join();
    EXPECT_TRUE(error.startsWith("CheckSynchronize called from thread $")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(", which is NOT the main thread"));
}

TEST(DllSafeThread, WrapperOfAForeignThreadRefusesWhatOnlyOwnThreadsCanDo) {
    // The class did not create this thread, yet it hands out an object for it, and the same object
    // on the next call. That object can be asked for its id but refuses to terminate, wait or
    // start.
    TDllSafeThread* main = TDllSafeThread::CurrentThread();
    ASSERT_TRUE(main->ExternalThread());
    EXPECT_EQ(TDllSafeThread::CurrentThread(), main);
    EXPECT_EQ(main->ThreadID(), static_cast<quint32>(::gettid()));
    EXPECT_EQ(ErrorOf([&] { main->Terminate(); }), "Cannot terminate an externally created thread");
    EXPECT_EQ(ErrorOf([&] { main->WaitFor(); }), "Cannot wait for an externally created thread");
    EXPECT_EQ(ErrorOf([&] { main->Start(); }), "Cannot call Start on a running or suspended thread");
    EXPECT_THROW(TDllSafeThread::CheckTerminated(), EDllSafeThreadExternalException);
    EXPECT_EQ(ErrorOf([] { TDllSafeThread::SetReturnValue(1); }),
              "Cannot call SetReturnValue on an externally create thread");
}

TEST(DllSafeThread, TerminateIsSeenByCheckTerminatedInTheThread) {
    std::atomic<bool> seen{false};
    auto worker = TDllSafeThread::Create<TWorker>(false, [&](TWorker&) {
        while (!TDllSafeThread::CheckTerminated())
            TDllSafeThread::Yield();
        seen = true;
    });
    // Waits until Execute has been entered. A Terminate that came earlier could end the thread
    // without running its procedure, and seen would stay false.
    while (worker->mRuns == 0)
        TDllSafeThread::Yield();
    worker->Terminate();
    worker->WaitFor();
    EXPECT_TRUE(seen);
}

TEST(DllSafeThread, LoweredPriorityReadsBack) {
    auto worker = TDllSafeThread::Create<TWorker>(false, WaitUntilTerminated);
    EXPECT_EQ(worker->Priority(), TDllSafeThreadPriority::tpNormal);
    // The steps only go down, from normal to lower to idle, because raising a priority on Linux
    // generally needs rights that a test run may not have.
    worker->SetPriority(TDllSafeThreadPriority::tpLower);
    EXPECT_EQ(worker->Priority(), TDllSafeThreadPriority::tpLower);
    worker->SetPriority(TDllSafeThreadPriority::tpIdle);
    EXPECT_EQ(worker->Priority(), TDllSafeThreadPriority::tpIdle);
}

TEST(DllSafeThreadList, DuplicatesFollowThePolicy) {
    TDllSafeThreadList list;
    int a = 0;
    int b = 0;
    list.Add(&a);
    list.Add(&a);
    // LockList leaves the list locked after it returns, so each call needs its own UnlockList. The
    // size is 1 because a new list silently ignores a second Add of the same pointer.
    EXPECT_EQ(list.LockList().size(), 1u);
    list.UnlockList();

    list.SetDuplicates(TDllSafeThreadList::TDuplicates::dupError);
    const QString error = ErrorOf([&] { list.Add(&a); });
    EXPECT_EQ(error, QString::asprintf("List does not allow duplicates ($0%llx)",
                                       static_cast<unsigned long long>(reinterpret_cast<quintptr>(&a))));

    list.SetDuplicates(TDllSafeThreadList::TDuplicates::dupAccept);
    list.Add(&b);
    list.Add(&a);
    // The list holds a, b, a at this point, as the refused Add changed nothing. Removing from the
    // end takes the last a and leaves a, b; removing from the start would leave b, a.
    list.RemoveItem(&a, TDllSafeThreadList::TDirection::FromEnd);
    EXPECT_EQ(list.LockList(), (std::vector<void*>{&a, &b}));
    list.UnlockList();
    list.Remove(&a);
    EXPECT_EQ(list.LockList(), (std::vector<void*>{&b}));
    list.UnlockList();
    list.Clear();
    EXPECT_TRUE(list.LockList().empty());
    list.UnlockList();
}

} // namespace
