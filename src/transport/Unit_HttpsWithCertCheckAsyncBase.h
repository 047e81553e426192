#pragma once

#include "Unit_HttpsWithCertCheck.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What the two asynchronous HTTPS clients share: they differ only in the error text of a failed request and in
// the name of their log event.

// Posted to the creating thread: a response record, and the log record of a failed request before its response.
constexpr QEvent::Type WM_HTTPS_ASYNC_RESPONSE = static_cast<QEvent::Type>(2524);
constexpr QEvent::Type WM_HTTPS_ASYNC_LOG = static_cast<QEvent::Type>(2525);

// HTTP methods of a queued request.
enum : int {
    HTTPS_ASYNC_COMMAND_GET = 2,
    HTTPS_ASYNC_COMMAND_POST = 3,
    HTTPS_ASYNC_COMMAND_DELETE = 4,
    HTTPS_ASYNC_COMMAND_PUT = 5,
};

struct THttpsWithCertCheckAsyncThreadRequestRecord {
    int Identifier = 0; // chosen by the caller, handed back unchanged
    int CommandType = 0;
    QString Url;
    QString Body;
    QString ContentType;
    QString AuthParam1;    // user name or bearer token
    QString AuthParam2;    // password
    QString DefaultResult; // the response when the request fails
    int Timeout = 0;       // milliseconds
};
using PHttpsWithCertCheckAsyncThreadRequestRecord = std::unique_ptr<THttpsWithCertCheckAsyncThreadRequestRecord>;

struct THttpsWithCertCheckAsyncThreadResponseRecord {
    int Identifier = 0;
    QString Response;
    QString Error; // empty on success
};

struct THttpsWithCertCheckAsyncThreadLogRecord {
    QString LogMessage;
};

// A posted message that owns its record; Qt frees both, also when the receiver is gone first.
template <typename TRecord> class THttpsAsyncMessage : public QEvent {
public:
    THttpsAsyncMessage(QEvent::Type aType, std::unique_ptr<TRecord> aRecord)
        : QEvent(aType), mRecord(std::move(aRecord)) {}
    const TRecord& Record() const { return *mRecord; }

private:
    std::unique_ptr<TRecord> mRecord;
};

// The error text of a failed request, from its response and the text of its log record.
using THttpsAsyncErrorText = QString (*)(const THttpsWithCertCheckResponse& aResponse, const QString& aLogText);

// The worker: performs queued requests one at a time, in order, and posts each result to the receiver.
class THttpsWithCertCheckAsyncThread {
public:
    THttpsWithCertCheckAsyncThread(QObject* aMessageReceiver, THttpsAsyncErrorText aErrorText,
                                   const TCompanionLibrary& aLibrary);
    // Discards the requests still queued without any message and waits for the one in progress.
    ~THttpsWithCertCheckAsyncThread();
    THttpsWithCertCheckAsyncThread(const THttpsWithCertCheckAsyncThread&) = delete;
    THttpsWithCertCheckAsyncThread& operator=(const THttpsWithCertCheckAsyncThread&) = delete;

    void AddRequest(PHttpsWithCertCheckAsyncThreadRequestRecord aRequest);

private:
    void Execute();
    void ProcessNextRequest();
    THttpsWithCertCheckResponse Perform(const THttpsWithCertCheckAsyncThreadRequestRecord& aRequest) const;

    QObject* mMessageReceiver;
    THttpsAsyncErrorText mErrorText;
    const TCompanionLibrary& mLibrary;
    std::mutex mThreadCS;
    std::condition_variable mNewRequestEvent;
    std::deque<PHttpsWithCertCheckAsyncThreadRequestRecord> mRequests;
    bool mTerminated = false;
    std::thread mThread;
};

// A client: queues requests for its worker and fires its events on the thread that created it.
class THttpsWithCertCheckAsyncClient : public QObject {
public:
    using TResponseEvent =
        std::function<void(QObject* aSender, int aIdentifier, const QString& aResponse, const QString& aError)>;
    using TLogEvent = std::function<void(QObject* aSender, const QString& aMessage)>;

    // No event fires once destruction has begun; queued requests are never sent.
    ~THttpsWithCertCheckAsyncClient() override;

    void SetOnResponse(TResponseEvent aEvent) { mResponseEvent = std::move(aEvent); }

    void GetNoAuth(int aIdentifier, const QString& aUrl, const QString& aContentType, const QString& aDefaultResult,
                   int aTimeout);
    void GetBasicAuth(int aIdentifier, const QString& aUrl, const QString& aUserName, const QString& aPassword,
                      const QString& aContentType, const QString& aDefaultResult, int aTimeout);
    void GetBearerAuth(int aIdentifier, const QString& aUrl, const QString& aToken, const QString& aContentType,
                       const QString& aDefaultResult, int aTimeout);
    void PostNoAuth(int aIdentifier, const QString& aUrl, const QString& aBody, const QString& aContentType,
                    const QString& aDefaultResult, int aTimeout);
    void PostBasicAuth(int aIdentifier, const QString& aUrl, const QString& aBody, const QString& aUserName,
                       const QString& aPassword, const QString& aContentType, const QString& aDefaultResult,
                       int aTimeout);
    void PostBearerAuth(int aIdentifier, const QString& aUrl, const QString& aBody, const QString& aToken,
                        const QString& aContentType, const QString& aDefaultResult, int aTimeout);
    void PutNoAuth(int aIdentifier, const QString& aUrl, const QString& aBody, const QString& aContentType,
                   const QString& aDefaultResult, int aTimeout);
    void PutBasicAuth(int aIdentifier, const QString& aUrl, const QString& aBody, const QString& aUserName,
                      const QString& aPassword, const QString& aContentType, const QString& aDefaultResult,
                      int aTimeout);
    void PutBearerAuth(int aIdentifier, const QString& aUrl, const QString& aBody, const QString& aToken,
                       const QString& aContentType, const QString& aDefaultResult, int aTimeout);
    void DeleteNoAuth(int aIdentifier, const QString& aUrl, const QString& aContentType, const QString& aDefaultResult,
                      int aTimeout);
    void DeleteBasicAuth(int aIdentifier, const QString& aUrl, const QString& aUserName, const QString& aPassword,
                         const QString& aContentType, const QString& aDefaultResult, int aTimeout);
    void DeleteBearerAuth(int aIdentifier, const QString& aUrl, const QString& aToken, const QString& aContentType,
                          const QString& aDefaultResult, int aTimeout);

protected:
    THttpsWithCertCheckAsyncClient(THttpsAsyncErrorText aErrorText, const TCompanionLibrary& aLibrary);
    void SetLogEvent(TLogEvent aEvent) { mLogEvent = std::move(aEvent); }
    bool event(QEvent* aEvent) override;

private:
    void QueueRequest(int aIdentifier, int aCommandType, const QString& aUrl, const QString& aBody,
                      const QString& aAuthParam1, const QString& aAuthParam2, const QString& aContentType,
                      const QString& aDefaultResult, int aTimeout);

    TResponseEvent mResponseEvent;
    TLogEvent mLogEvent;
    std::unique_ptr<THttpsWithCertCheckAsyncThread> mThread;
};
