#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// The base of the long-running workers. Its calls to the main thread go through a queue, lock and event of its own,
// and only run while the main thread waits for one of these threads (WaitFor) or calls CheckSynchronize.

class EDllSafeThread : public std::runtime_error {
public:
    explicit EDllSafeThread(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

class EDllSafeThreadExternalException : public EDllSafeThread {
public:
    using EDllSafeThread::EDllSafeThread;
};

enum class TDllSafeThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A method pointer without arguments: the object plus one trampoline per method, so that two compare equal exactly
// when they name the same method of the same object (RemoveQueuedEvents needs that).
class TDllSafeThreadMethod {
public:
    TDllSafeThreadMethod() = default;
    template <auto aMethod, class TObject> static TDllSafeThreadMethod Of(TObject* aObject) {
        TDllSafeThreadMethod method;
        method.mData = aObject;
        method.mCode = [](void* aData) { (static_cast<TObject*>(aData)->*aMethod)(); };
        return method;
    }
    explicit operator bool() const { return mCode != nullptr; }
    bool operator==(const TDllSafeThreadMethod&) const = default;
    void operator()() const { mCode(mData); }

private:
    void* mData = nullptr;
    void (*mCode)(void*) = nullptr;
};

using TDllSafeThreadProcedure = std::function<void()>;

class TAnonymousThread;

class TDllSafeThread {
public:
    struct TSynchronizeRecord {
        class TDllSafeThread* mThread = nullptr;
        TDllSafeThreadMethod mMethod;
        TDllSafeThreadProcedure mProcedure;
        std::exception_ptr mSynchronizeException;
    };
    using TNotifyEvent = std::function<void(TDllSafeThread* aSender)>;

    // Frees a thread the way Destroy does; lets a std::unique_ptr own one.
    struct TDeleter {
        void operator()(TDllSafeThread* aThread) const { aThread->Destroy(); }
    };
    template <class TThread> using TPtr = std::unique_ptr<TThread, TDeleter>;

    // Constructs the thread object, then runs AfterConstruction, so that Execute only ever sees a whole object.
    template <class TThread, class... TArguments> static TPtr<TThread> Create(TArguments&&... aArguments) {
        TPtr<TThread> thread(new TThread(std::forward<TArguments>(aArguments)...));
        thread->AfterConstruction();
        return thread;
    }

    TDllSafeThread(const TDllSafeThread&) = delete;
    TDllSafeThread& operator=(const TDllSafeThread&) = delete;

    // Stops a started, unfinished thread (Terminate, let a suspended one run, WaitFor) and frees the object.
    // Never call it from the thread itself.
    void Destroy();

    void Start();
    void Suspend();
    void Resume();
    void Terminate();
    quint32 WaitFor();

    bool ExternalThread() const { return mExternalThread; }
    std::exception_ptr FatalException() const { return mFatalException; }
    bool FreeOnTerminate() const { return mFreeOnTerminate; }
    void SetFreeOnTerminate(bool aValue) { mFreeOnTerminate = aValue; }
    bool Finished() const { return mFinished; }
    std::thread::native_handle_type Handle() const { return mHandle; }
    quint32 ThreadID() const { return mThreadID; }
    TDllSafeThreadPriority Priority() const;
    void SetPriority(TDllSafeThreadPriority aValue);
    bool Suspended() const { return mSuspended; }
    void SetSuspended(bool aValue);
    const TNotifyEvent& OnTerminate() const { return mOnTerminate; }
    void SetOnTerminate(TNotifyEvent aEvent) { mOnTerminate = std::move(aEvent); }

    // The object of the calling thread; a thread not made by this class gets a wrapper kept until program end.
    static TDllSafeThread* CurrentThread();
    // Created suspended and freeing itself when done: call Start, then leave the object alone.
    static TAnonymousThread* CreateAnonymousThread(TDllSafeThreadProcedure aProcedure);
    static bool CheckTerminated();
    static void SetReturnValue(int aValue);

    static void Synchronize(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod);
    static void StaticSynchronize(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod) {
        Synchronize(aThread, aMethod);
    }
    static void Synchronize(TDllSafeThread* aThread, TDllSafeThreadProcedure aProcedure);
    static void Queue(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod);
    static void StaticQueue(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod) { Queue(aThread, aMethod); }
    static void Queue(TDllSafeThread* aThread, TDllSafeThreadProcedure aProcedure);
    static void RemoveQueuedEvents(TDllSafeThread* aThread, TDllSafeThreadMethod aMethod);
    static void RemoveQueuedEvents(TDllSafeThread* aThread) { RemoveQueuedEvents(aThread, TDllSafeThreadMethod()); }
    static void RemoveQueuedEvents(TDllSafeThreadMethod aMethod) { RemoveQueuedEvents(nullptr, aMethod); }
    // Main thread only: runs the queued calls; with aTimeout > 0 first waits that long for one.
    static bool CheckSynchronize(int aTimeout = 0);

    // Names the thread (0: the calling one) only while a debugger is attached.
    static void NameThreadForDebugging(const QString& aName, quint32 aThreadId = 0);
    static void SpinWait(int aIterations);
    static void Sleep(int aMilliseconds);
    static void Yield();
    static int ProcessorCount();

protected:
    explicit TDllSafeThread(bool aCreateSuspended = false);
    virtual ~TDllSafeThread();

    virtual void AfterConstruction();
    virtual void DoTerminate();
    virtual void Execute() = 0;
    // Runs in Terminate, on the terminating thread: a subclass whose Execute blocks releases it here.
    virtual void TerminatedSet() {}
    bool Terminated() const { return mTerminated; }

private:
    friend class TExternalThread;
    friend struct TDllSafeThreadProcessState;
    struct TExternal {};
    explicit TDllSafeThread(TExternal);

    void ThreadProcedure();
    // The stand-in for the system's suspend count of a thread that has not run yet; returns the count before.
    int ReleaseStartGate();
    static void Synchronize(TSynchronizeRecord aRecord);
    static void Queue(TSynchronizeRecord aRecord);

    std::thread mThread;
    std::thread::native_handle_type mHandle{};
    std::atomic<quint32> mThreadID{0};
    std::atomic<bool> mCreateSuspended;
    std::atomic<bool> mTerminated{false};
    std::atomic<bool> mSuspended;
    std::atomic<bool> mFreeOnTerminate{false};
    std::atomic<bool> mFinished{false};
    std::atomic<int> mReturnValue{0};
    TNotifyEvent mOnTerminate;
    std::exception_ptr mFatalException;
    const bool mExternalThread;

    std::mutex mStartLock;
    std::condition_variable mStartChanged;
    int mSuspendCount = 1;
    bool mAbandoned = false; // released by the destructor: the thread ends without touching the object
};

// Stands for a thread this class did not create, such as the main thread.
class TExternalThread : public TDllSafeThread {
protected:
    TExternalThread() : TDllSafeThread(TExternal{}) {}
    void Execute() override {}

private:
    friend struct TDllSafeThreadProcessState;
};

class TAnonymousThread : public TDllSafeThread {
public:
    explicit TAnonymousThread(TDllSafeThreadProcedure aProcedure);

protected:
    void Execute() override;

private:
    TDllSafeThreadProcedure mProc;
};

// A pointer list whose operations each run under its lock.
class TDllSafeThreadList {
public:
    enum class TDuplicates { dupIgnore, dupAccept, dupError };
    enum class TDirection { FromBeginning, FromEnd };

    void Add(void* aItem);
    void Clear();
    std::vector<void*>& LockList();
    void UnlockList();
    void Remove(void* aItem) { RemoveItem(aItem, TDirection::FromBeginning); }
    void RemoveItem(void* aItem, TDirection aDirection);
    TDuplicates Duplicates() const { return mDuplicates; }
    void SetDuplicates(TDuplicates aValue) { mDuplicates = aValue; }

private:
    std::vector<void*> mList;
    std::recursive_mutex mLock;
    TDuplicates mDuplicates = TDuplicates::dupIgnore;
};
