/*
 * Runs threads that can have calls carried out on the main thread. A new thread first waits at a
 * start gate, so Execute cannot run before the object is fully constructed; AfterConstruction or
 * Start opens it. After Execute the terminate handler runs, then the thread marks itself finished
 * and, if asked, deletes itself. Synchronize and Queue put calls from other threads in one
 * process-wide queue and set a shared event; the main thread empties the queue in
 * CheckSynchronize, which WaitFor also calls while it waits there. A lockable list of pointers
 * stands beside the threads.
 */
#include "unit_DllSafeThread.h"

#include "Unit_SystemErrors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <list>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

thread_local TDllSafeThread* tCurrentThread = nullptr;

// The system priorities in enumeration order; nice values run the other way round.
constexpr int cPriorities[] = {-15, -2, -1, 0, 1, 2, 15};

bool IsMainThread() {
    return ::gettid() == ::getpid();
}

[[noreturn]] void RaiseThreadError(quint32 aCode) {
    throw EDllSafeThread(QStringLiteral("Thread Error: %1 (%2)").arg(SysErrorMessage(aCode)).arg(aCode));
}

// One call for the main thread. With mQueued the entry is on the heap and whoever takes it out of
// the queue deletes it; without, it lives on the stack of the thread blocked in Synchronize and
// must not be deleted.
struct TSynchronizeEntry {
    TDllSafeThread::TSynchronizeRecord mRecord;
    bool mQueued = false;     // nobody waits: the queue owns and frees the entry
    std::promise<void> mDone; // the waiter's signal, carrying the call's failure
};

void Run(const TDllSafeThread::TSynchronizeRecord& aRecord) {
    if (aRecord.mMethod)
        aRecord.mMethod();
    else if (aRecord.mProcedure)
        aRecord.mProcedure();
}

} // namespace

// The state that all threads share, only touched under its locks.
struct TDllSafeThreadProcessState {
    std::mutex mQueueLock;
    std::list<TSynchronizeEntry*> mQueue;

    // The synchronisation event (manual reset); finishing threads set it too, so that WaitFor wakes.
    std::mutex mEventLock;
    std::condition_variable mEventChanged;
    bool mEventSet = false;

    std::mutex mExternalLock;
    std::vector<TExternalThread*> mExternalThreads;
    const int mProcessorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    ~TDllSafeThreadProcessState() {
        for (TExternalThread* thread : mExternalThreads)
            delete thread;
        for (TSynchronizeEntry* entry : mQueue)
            if (entry->mQueued)
                delete entry;
    }

    void SetEvent() {
        {
            const std::lock_guard lock(mEventLock);
            mEventSet = true;
        }
        mEventChanged.notify_all();
    }

    // The constructor records the calling thread and sets tCurrentThread, so this must run on the
    // thread to be represented. The list owns the object until the process state is destroyed.
    TExternalThread* NewExternalThread() {
        auto* thread = new TExternalThread();
        const std::lock_guard lock(mExternalLock);
        mExternalThreads.push_back(thread);
        return thread;
    }

    static TDllSafeThreadProcessState& Get() {
        static TDllSafeThreadProcessState state;
        return state;
    }
};

TDllSafeThread::TDllSafeThread(bool aCreateSuspended)
    : mCreateSuspended(aCreateSuspended), mSuspended(aCreateSuspended), mExternalThread(false) {
    TDllSafeThreadProcessState::Get(); // exists before any thread of ours does, and so outlives them
    try {
        mThread = std::thread(&TDllSafeThread::ThreadProcedure, this);
    } catch (const std::system_error& error) {
        throw EDllSafeThread(QStringLiteral("Thread creation error: %1")
                                 .arg(SysErrorMessage(WindowsErrorFromErrno(error.code().value()))));
    }
    mHandle = mThread.native_handle();
    std::unique_lock lock(mStartLock);
    mStartChanged.wait(lock, [this] { return mThreadID != 0; });
}

TDllSafeThread::TDllSafeThread(TExternal)
    : mHandle(::pthread_self()), mThreadID(static_cast<quint32>(::gettid())), mCreateSuspended(false),
      mSuspended(false), mExternalThread(true), mSuspendCount(0) {
    tCurrentThread = this;
}

TDllSafeThread::~TDllSafeThread() {
    // Queued calls naming this object must not run after it is gone.
    RemoveQueuedEvents(this);
    if (mThread.joinable()) {
        // A thread that frees itself arrives here on its own stack, where join would wait for
        // itself.
        if (mThread.get_id() == std::this_thread::get_id()) {
            mThread.detach();
        } else {
            // Still held at the start gate only when a subclass constructor failed: the object never became whole,
            // so the thread is let go without running anything of it.
            {
                const std::lock_guard lock(mStartLock);
                if (mSuspendCount > 0) {
                    mAbandoned = true;
                    mSuspendCount = 0;
                }
            }
            mStartChanged.notify_all();
            mThread.join();
        }
    }
}

// Must be called once the object is complete, as CreateAnonymousThread does; opening the gate from
// the constructor would let the thread call Execute before the subclass exists.
void TDllSafeThread::AfterConstruction() {
    if (!mCreateSuspended && !mExternalThread)
        ReleaseStartGate();
}

// The object must come from new. A thread still held is marked terminated before the gate opens,
// so it skips Execute but still runs its terminate handler.
void TDllSafeThread::Destroy() {
    if (!mExternalThread && !mFinished) {
        Terminate();
        // Every suspension must go, or WaitFor would never return.
        while (ReleaseStartGate() > 1) {
        }
        mSuspended = false;
        WaitFor();
    }
    delete this;
}

void TDllSafeThread::ThreadProcedure() {
    {
        std::unique_lock lock(mStartLock);
        mThreadID = static_cast<quint32>(::gettid());
        mStartChanged.notify_all();
        mStartChanged.wait(lock, [this] { return mSuspendCount == 0; });
        if (mAbandoned)
            return;
    }
    tCurrentThread = this;
    if (!mTerminated) {
        try {
            Execute();
        } catch (...) {
            // An exception leaving the thread function would end the process, so it is kept here;
            // one from the handler is kept only when Execute left none.
            mFatalException = std::current_exception();
        }
    }
    // Read before the handler runs, so a change the handler makes comes too late.
    const bool freeThread = mFreeOnTerminate;
    try {
        DoTerminate();
    } catch (...) {
        if (!mFatalException)
            mFatalException = std::current_exception();
    }
    TDllSafeThreadProcessState& state = TDllSafeThreadProcessState::Get();
    {
        // WaitFor tests mFinished under this same lock; setting it outside could let the wake-up
        // fall between the test and the wait.
        const std::lock_guard lock(state.mEventLock);
        mFinished = true;
        state.mEventSet = true;
    }
    state.mEventChanged.notify_all();
    if (freeThread)
        delete this;
}

// Returns the count before the call, which tells Destroy when to stop: from 3 its calls return 3,
// 2 and 1, and the last has brought the count to 0.
int TDllSafeThread::ReleaseStartGate() {
    // Everything happens under the lock: once it is released, a thread that frees itself may already be gone.
    const std::lock_guard lock(mStartLock);
    const int before = mSuspendCount;
    if (mSuspendCount > 0)
        --mSuspendCount;
    if (mSuspendCount == 0)
        mSuspended = false;
    mStartChanged.notify_all();
    return before;
}

// The finishing thread blocks here until the main thread has run the handler; an exception from it
// comes back through Synchronize into ThreadProcedure.
void TDllSafeThread::DoTerminate() {
    if (mOnTerminate)
        Synchronize(this, TDllSafeThreadProcedure([this] { mOnTerminate(this); }));
}

void TDllSafeThread::Start() {
    if (!mCreateSuspended || mFinished || mExternalThread)
        throw EDllSafeThread(QStringLiteral("Cannot call Start on a running or suspended thread"));
    // Both flags are cleared before the gate opens: afterwards a self-freeing thread may already
    // have deleted the object. With mCreateSuspended cleared, a second Start throws.
    mSuspended = false;
    mCreateSuspended = false;
    if (ReleaseStartGate() != 1)
        throw EDllSafeThread(QStringLiteral("Cannot call Start on a running or suspended thread"));
}

void TDllSafeThread::Suspend() {
    // Linux cannot stop a running thread from outside; only one that has not run yet can stay held.
    {
        const std::lock_guard lock(mStartLock);
        if (mSuspendCount == 0 || mExternalThread)
            RaiseThreadError(cErrorNotSupported);
        ++mSuspendCount;
    }
    mSuspended = true;
}

// Takes back one suspension: at a count of 2 the thread stays held, at 1 it runs.
void TDllSafeThread::Resume() {
    ReleaseStartGate();
}

void TDllSafeThread::SetSuspended(bool aValue) {
    if (aValue == mSuspended)
        return;
    if (aValue)
        Suspend();
    else
        Resume();
}

void TDllSafeThread::Terminate() {
    if (mExternalThread)
        throw EDllSafeThread(QStringLiteral("Cannot terminate an externally created thread"));
    mTerminated = true;
    TerminatedSet();
}

// Not for a thread that frees itself, whose members would be read here after it is gone.
quint32 TDllSafeThread::WaitFor() {
    if (mExternalThread)
        throw EDllSafeThread(QStringLiteral("Cannot wait for an externally created thread"));
    TDllSafeThreadProcessState& state = TDllSafeThreadProcessState::Get();
    if (IsMainThread()) {
        // The main thread has to keep serving the queue, or a thread blocked in Synchronize would
        // never finish. The one-second limit makes it look at mFinished again even when the event
        // was already reset.
        while (!mFinished) {
            bool eventSet;
            {
                std::unique_lock lock(state.mEventLock);
                eventSet = state.mEventChanged.wait_for(lock, std::chrono::milliseconds(1000),
                                                        [&state] { return state.mEventSet; });
            }
            if (eventSet)
                CheckSynchronize();
        }
    } else {
        std::unique_lock lock(state.mEventLock);
        state.mEventChanged.wait(lock, [this] { return mFinished.load(); });
    }
    return static_cast<quint32>(mReturnValue.load());
}

TDllSafeThreadPriority TDllSafeThread::Priority() const {
    // -1 is a valid nice value as well as the error result, so only errno tells them apart.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, mThreadID);
    if (nice == -1 && errno != 0)
        RaiseThreadError(WindowsErrorFromErrno(errno));
    const auto* found = std::find(std::begin(cPriorities), std::end(cPriorities), -nice);
    if (found == std::end(cPriorities))
        return TDllSafeThreadPriority::tpNormal;
    return static_cast<TDllSafeThreadPriority>(found - std::begin(cPriorities));
}

void TDllSafeThread::SetPriority(TDllSafeThreadPriority aValue) {
    // Linux applies PRIO_PROCESS with a thread id to that thread alone. Lowering the nice value
    // normally needs a privilege, and a refusal is raised as an error.
    if (::setpriority(PRIO_PROCESS, mThreadID, -cPriorities[static_cast<int>(aValue)]) != 0)
        RaiseThreadError(WindowsErrorFromErrno(errno));
}

TDllSafeThread* TDllSafeThread::CurrentThread() {
    if (tCurrentThread == nullptr)
        TDllSafeThreadProcessState::Get().NewExternalThread();
    return tCurrentThread;
}

// The thread is returned still held, because it was created suspended. The caller starts it and
// after that must not rely on the pointer, since the thread frees itself.
TAnonymousThread* TDllSafeThread::CreateAnonymousThread(TDllSafeThreadProcedure aProcedure) {
    auto* thread = new TAnonymousThread(std::move(aProcedure));
    thread->AfterConstruction();
    return thread;
}

bool TDllSafeThread::CheckTerminated() {
    TDllSafeThread* thread = CurrentThread();
    if (thread->mExternalThread)
        throw EDllSafeThreadExternalException(
            QStringLiteral("Cannot call CheckTerminated on an externally created thread"));
    return thread->mTerminated;
}

void TDllSafeThread::SetReturnValue(int aValue) {
    TDllSafeThread* thread = CurrentThread();
    if (thread->mExternalThread)
        throw EDllSafeThreadExternalException(
            QStringLiteral("Cannot call SetReturnValue on an externally create thread"));
    thread->mReturnValue = aValue;
}

void TDllSafeThread::Synchronize(TSynchronizeRecord aRecord) {
    if (IsMainThread()) {
        Run(aRecord);
        return;
    }
    TDllSafeThreadProcessState& state = TDllSafeThreadProcessState::Get();
    TSynchronizeEntry entry;
    entry.mRecord = std::move(aRecord);
    std::future<void> done = entry.mDone.get_future();
    {
        const std::lock_guard lock(state.mQueueLock);
        state.mQueue.push_back(&entry);
    }
    state.SetEvent();
    // Blocks until CheckSynchronize has run the call, and throws here what the call threw; entry
    // has to stay alive until then.
    done.get();
}

void TDllSafeThread::Synchronize(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod) {
    Synchronize(TSynchronizeRecord{aThread, aMethod, {}, {}});
}

void TDllSafeThread::Synchronize(TDllSafeThread* aThread, TDllSafeThreadProcedure aProcedure) {
    Synchronize(TSynchronizeRecord{aThread, {}, std::move(aProcedure), {}});
}

// From another thread this returns without waiting, and CheckSynchronize drops an exception the
// call throws. On the main thread the call runs at once and its exception reaches the caller.
void TDllSafeThread::Queue(TSynchronizeRecord aRecord) {
    if (IsMainThread()) {
        Run(aRecord);
        return;
    }
    TDllSafeThreadProcessState& state = TDllSafeThreadProcessState::Get();
    auto* entry = new TSynchronizeEntry;
    entry->mRecord = std::move(aRecord);
    entry->mQueued = true;
    {
        const std::lock_guard lock(state.mQueueLock);
        state.mQueue.push_back(entry);
    }
    state.SetEvent();
}

void TDllSafeThread::Queue(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod) {
    Queue(TSynchronizeRecord{aThread, aMethod, {}, {}});
}

void TDllSafeThread::Queue(TDllSafeThread* aThread, TDllSafeThreadProcedure aProcedure) {
    Queue(TSynchronizeRecord{aThread, {}, std::move(aProcedure), {}});
}

// A null aThread or an empty aMethod matches anything, but with both missing nothing is removed.
// Calls somebody waits for stay, as their waiter would never be signalled.
void TDllSafeThread::RemoveQueuedEvents(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod) {
    TDllSafeThreadProcessState& state = TDllSafeThreadProcessState::Get();
    const std::lock_guard lock(state.mQueueLock);
    for (auto entry = state.mQueue.end(); entry != state.mQueue.begin();) {
        --entry;
        const TSynchronizeRecord& record = (*entry)->mRecord;
        const bool matches =
            (aThread == nullptr || record.mThread == aThread) && (!aMethod || record.mMethod == aMethod);
        if ((*entry)->mQueued && matches && (aThread != nullptr || aMethod)) {
            delete *entry;
            // erase gives the element after the removed one, and the next step back reaches the
            // one before it: removing B from A, B, C goes on with A.
            entry = state.mQueue.erase(entry);
        }
    }
}

bool TDllSafeThread::CheckSynchronize(int aTimeout) {
    if (!IsMainThread())
        throw EDllSafeThread(QString::asprintf("CheckSynchronize called from thread $%x, which is NOT the main thread",
                                               static_cast<unsigned>(::gettid())));
    TDllSafeThreadProcessState& state = TDllSafeThreadProcessState::Get();
    {
        std::unique_lock lock(state.mEventLock);
        if (aTimeout > 0)
            state.mEventChanged.wait_for(lock, std::chrono::milliseconds(aTimeout),
                                         [&state] { return state.mEventSet; });
        // Reset before the queue is taken: a call added in between sets the event again. In the
        // other order its signal would be lost.
        state.mEventSet = false;
    }
    std::list<TSynchronizeEntry*> entries;
    {
        const std::lock_guard lock(state.mQueueLock);
        entries.swap(state.mQueue);
    }
    for (TSynchronizeEntry* entry : entries) {
        // A waited entry lives on its waiter's stack: once signalled it may be gone.
        if (entry->mQueued) {
            try {
                Run(entry->mRecord);
            } catch (...) {
            }
            delete entry;
            continue;
        }
        try {
            Run(entry->mRecord);
            entry->mDone.set_value();
        } catch (...) {
            // Stored before the signal, since the entry may vanish right after it.
            entry->mRecord.mSynchronizeException = std::current_exception();
            entry->mDone.set_exception(entry->mRecord.mSynchronizeException);
        }
    }
    return !entries.empty();
}

void TDllSafeThread::NameThreadForDebugging(const QString& aName, quint32 aThreadId) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    const QByteArray tracer = status.readAll();
    const qsizetype at = tracer.indexOf("TracerPid:");
    // Goes on only while the process is being traced: "TracerPid:" has 10 characters, and what
    // follows up to the line's end is 0 when nobody traces it.
    if (at < 0 || tracer.mid(at + 10, tracer.indexOf('\n', at) - at - 10).trimmed() == "0")
        return;
    const quint32 threadId = aThreadId != 0 ? aThreadId : static_cast<quint32>(::gettid());
    QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(threadId));
    // The kernel keeps a thread name in 16 bytes including its terminator, hence at most 15.
    if (name.open(QIODevice::WriteOnly))
        name.write(aName.toUtf8().left(15));
}

void TDllSafeThread::SpinWait(int aIterations) {
    for (int i = 0; i < aIterations; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
}

void TDllSafeThread::Sleep(int aMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
}

void TDllSafeThread::Yield() {
    ::sched_yield();
}

int TDllSafeThread::ProcessorCount() {
    return TDllSafeThreadProcessState::Get().mProcessorCount;
}

// The base constructor already starts the thread while mProc is not yet set; the start gate keeps
// it from Execute until Start.
TAnonymousThread::TAnonymousThread(TDllSafeThreadProcedure aProcedure)
    : TDllSafeThread(true), mProc(std::move(aProcedure)) {
    SetFreeOnTerminate(true);
}

void TAnonymousThread::Execute() {
    mProc();
}

void TDllSafeThreadList::Add(void* aItem) {
    const std::lock_guard lock(mLock);
    if (mDuplicates != TDuplicates::dupAccept && std::find(mList.begin(), mList.end(), aItem) != mList.end()) {
        if (mDuplicates == TDuplicates::dupIgnore)
            return;
        throw EDllSafeThread(QString::asprintf("List does not allow duplicates ($0%llx)",
                                               static_cast<unsigned long long>(reinterpret_cast<quintptr>(aItem))));
    }
    mList.push_back(aItem);
}

void TDllSafeThreadList::Clear() {
    const std::lock_guard lock(mLock);
    mList.clear();
}

// The lock stays held on return: the caller must call UnlockList, and use the reference only until
// then.
std::vector<void*>& TDllSafeThreadList::LockList() {
    mLock.lock();
    return mList;
}

void TDllSafeThreadList::UnlockList() {
    mLock.unlock();
}

void TDllSafeThreadList::RemoveItem(void* aItem, TDirection aDirection) {
    const std::lock_guard lock(mLock);
    if (aDirection == TDirection::FromBeginning) {
        const auto found = std::find(mList.begin(), mList.end(), aItem);
        if (found != mList.end())
            mList.erase(found);
    } else {
        const auto found = std::find(mList.rbegin(), mList.rend(), aItem);
        // A reverse iterator's base is one place further on, so it is advanced first: in A, B, A
        // this erases the last A, at index 2.
        if (found != mList.rend())
            mList.erase(std::next(found).base());
    }
}
