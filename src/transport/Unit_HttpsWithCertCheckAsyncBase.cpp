/*
 * Runs HTTPS requests on a worker thread and delivers their results as Qt events on the client's
 * own thread. A public request method fills a record through QueueRequest, the worker takes it
 * from the queue, Perform picks the blocking call for its method and credentials, and event hands
 * the posted results to the handlers. Both threads share the queue and the termination flag, which
 * mThreadCS guards; the handlers are used on the client's side only. Records travel in unique
 * pointers, so each has one owner at a time. The worker must be joined before the client's QObject
 * part is destroyed, because it posts to that object.
 */
#include "Unit_HttpsWithCertCheckAsyncBase.h"

#include <QCoreApplication>

namespace {

// postEvent may be called from the worker and takes ownership of the event, which is why it is
// allocated with new. aReceiver must still exist at that moment; the client's destructor ensures
// this by joining the worker first.
template <typename TRecord> void Post(QObject* aReceiver, QEvent::Type aType, std::unique_ptr<TRecord> aRecord) {
    QCoreApplication::postEvent(aReceiver, new THttpsAsyncMessage<TRecord>(aType, std::move(aRecord)));
}

THttpsWithCertCheckResponse InvalidCommandTypeResponse() {
    // Only the body is filled; status and code keep their defaults, and ProcessNextRequest judges
    // the status as it would after a real request.
    THttpsWithCertCheckResponse response;
    response.ResponseBody = QStringLiteral("Invalid commandtype");
    return response;
}

// The reason phrase, else the number itself, so that a status the table lacks still shows in the log.
QString LoggedResponseCode(int aCode) {
    const QString text = THttpsWithCertCheck::ResponseCodeText(aCode);
    // A code of 0 without a phrase stays empty, while 599, if the table lacks it, becomes "599".
    return text.isEmpty() && aCode != 0 ? QString::number(aCode) : text;
}

} // namespace

// The worker starts running Execute within this initializer list. mThread is declared last in the
// class, so the mutex, the condition variable, the queue and the flag exist before the worker uses
// them; moving it up would break that. aLibrary is kept by reference and must outlive this object.
THttpsWithCertCheckAsyncThread::THttpsWithCertCheckAsyncThread(QObject* aMessageReceiver,
                                                               THttpsAsyncErrorText aErrorText,
                                                               const TCompanionLibrary& aLibrary)
    : mMessageReceiver(aMessageReceiver), mErrorText(aErrorText), mLibrary(aLibrary), mThread([this] { Execute(); }) {}

THttpsWithCertCheckAsyncThread::~THttpsWithCertCheckAsyncThread() {
    {
        // The flag changes under the mutex, so the worker cannot test its wait condition, miss the
        // change and then sleep through the notification.
        const std::lock_guard<std::mutex> lock(mThreadCS);
        mTerminated = true;
        mRequests.clear();
    }
    mNewRequestEvent.notify_all();
    // The members may go only after Execute has returned; destroying a std::thread that is still
    // joinable would also end the process.
    mThread.join();
}

void THttpsWithCertCheckAsyncThread::AddRequest(PHttpsWithCertCheckAsyncThreadRequestRecord aRequest) {
    {
        const std::lock_guard<std::mutex> lock(mThreadCS);
        mRequests.push_back(std::move(aRequest));
    }
    // Notified after the lock is released, so that the woken worker does not block on the mutex at
    // once.
    mNewRequestEvent.notify_one();
}

void THttpsWithCertCheckAsyncThread::Execute() {
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mThreadCS);
            // Checked between requests: termination takes effect after the current request and
            // does not interrupt it.
            if (mTerminated)
                return;
        }
        ProcessNextRequest();
    }
}

// Either performs one request or, if none is queued, only waits for one. Execute calls it again
// and again and tests the flag in between.
void THttpsWithCertCheckAsyncThread::ProcessNextRequest() {
    PHttpsWithCertCheckAsyncThreadRequestRecord request;
    {
        std::unique_lock<std::mutex> lock(mThreadCS);
        if (mRequests.empty()) {
            // The predicate covers spurious wake-ups, and also a request or a termination that
            // arrived after Execute released the lock.
            mNewRequestEvent.wait(lock, [this] { return mTerminated || !mRequests.empty(); });
            // Nothing is taken here, because the wake-up may mean termination with the queue still
            // empty, and front() of an empty deque is undefined. A new request is picked up by the
            // next call.
            return;
        }
        // Ownership moves out under the lock, but the request runs after the lock is released, so
        // AddRequest does not wait for the network.
        request = std::move(mRequests.front());
        mRequests.pop_front();
    }

    const THttpsWithCertCheckResponse response = Perform(*request);
    auto result = std::make_unique<THttpsWithCertCheckAsyncThreadResponseRecord>();
    result->Identifier = request->Identifier;
    // On success the Error field stays empty and no log record is posted.
    if (response.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess) {
        result->Response = response.ResponseBody;
    } else {
        auto log = std::make_unique<THttpsWithCertCheckAsyncThreadLogRecord>();
        log->LogMessage = QStringLiteral("Error querying ") + request->Url + QStringLiteral(". ResponseStatus=") +
                          HttpsWithCertCheckResponseStatusText(response.ResponseStatus) +
                          QStringLiteral(", ResponseCode=") + LoggedResponseCode(response.ResponseCode) +
                          QStringLiteral(", ResponseBody=") + response.ResponseBody;
        // The caller gets its own default as the response; the body received survives only in the
        // log text and in what mErrorText makes of it.
        result->Response = request->DefaultResult;
        // Has to come before the log record is posted, since the move leaves log null.
        result->Error = mErrorText(response, log->LogMessage);
        // Qt delivers events of equal priority in the order of posting, so the log handler runs
        // before the response handler.
        Post(mMessageReceiver, WM_HTTPS_ASYNC_LOG, std::move(log));
    }
    Post(mMessageReceiver, WM_HTTPS_ASYNC_RESPONSE, std::move(result));
}

// The credentials choose the variant: none, a user name with a password (Basic), or a token alone (Bearer).
THttpsWithCertCheckResponse
THttpsWithCertCheckAsyncThread::Perform(const THttpsWithCertCheckAsyncThreadRequestRecord& aRequest) const {
    using THttps = THttpsWithCertCheck;
    const auto& r = aRequest;
    // An empty AuthParam1 means no credentials, whatever AuthParam2 holds.
    const bool noAuth = r.AuthParam1.isEmpty();
    const bool basicAuth = !noAuth && !r.AuthParam2.isEmpty();
    switch (r.CommandType) {
    // GET and DELETE pass no body on; a Body in their record would be ignored.
    case HTTPS_ASYNC_COMMAND_GET:
        return noAuth      ? THttps::GetNoAuth(r.Url, r.ContentType, r.Timeout, mLibrary)
               : basicAuth ? THttps::GetBasicAuth(r.Url, r.AuthParam1, r.AuthParam2, r.ContentType, r.Timeout, mLibrary)
                           : THttps::GetBearerAuth(r.Url, r.AuthParam1, r.ContentType, r.Timeout, mLibrary);
    case HTTPS_ASYNC_COMMAND_POST:
        return noAuth      ? THttps::PostNoAuth(r.Url, r.Body, r.ContentType, r.Timeout, mLibrary)
               : basicAuth ? THttps::PostBasicAuth(r.Url, r.Body, r.AuthParam1, r.AuthParam2, r.ContentType, r.Timeout,
                                                   mLibrary)
                           : THttps::PostBearerAuth(r.Url, r.Body, r.AuthParam1, r.ContentType, r.Timeout, mLibrary);
    case HTTPS_ASYNC_COMMAND_DELETE:
        return noAuth ? THttps::DeleteNoAuth(r.Url, r.ContentType, r.Timeout, mLibrary)
               : basicAuth
                   ? THttps::DeleteBasicAuth(r.Url, r.AuthParam1, r.AuthParam2, r.ContentType, r.Timeout, mLibrary)
                   : THttps::DeleteBearerAuth(r.Url, r.AuthParam1, r.ContentType, r.Timeout, mLibrary);
    case HTTPS_ASYNC_COMMAND_PUT:
        return noAuth ? THttps::PutNoAuth(r.Url, r.Body, r.ContentType, r.Timeout, mLibrary)
               : basicAuth
                   ? THttps::PutBasicAuth(r.Url, r.Body, r.AuthParam1, r.AuthParam2, r.ContentType, r.Timeout, mLibrary)
                   : THttps::PutBearerAuth(r.Url, r.Body, r.AuthParam1, r.ContentType, r.Timeout, mLibrary);
    // Any other number, such as 1 or 6, sends nothing and yields a response made locally.
    default:
        return InvalidCommandTypeResponse();
    }
}

// The worker gets this object as its receiver and starts at once, but it posts nothing until a
// request has been queued.
THttpsWithCertCheckAsyncClient::THttpsWithCertCheckAsyncClient(THttpsAsyncErrorText aErrorText,
                                                               const TCompanionLibrary& aLibrary)
    : mThread(std::make_unique<THttpsWithCertCheckAsyncThread>(this, aErrorText, aLibrary)) {}

THttpsWithCertCheckAsyncClient::~THttpsWithCertCheckAsyncClient() {
    mResponseEvent = nullptr;
    mLogEvent = nullptr;
    // Blocks until the request in progress has ended. Once the worker is joined, no further
    // message from it can reach this object.
    mThread.reset();
    // QObject's destructor then drops the messages still waiting for this object, with their records.
}

// Called on the thread this object lives in, when its event loop delivers a message. Both the
// class and the type number must match: the cast proves which record the event carries, and the
// number tells what it was posted as.
bool THttpsWithCertCheckAsyncClient::event(QEvent* aEvent) {
    // A failure in an event handler must not unwind through the message loop.
    if (const auto* message = dynamic_cast<THttpsAsyncMessage<THttpsWithCertCheckAsyncThreadResponseRecord>*>(aEvent);
        message != nullptr && aEvent->type() == WM_HTTPS_ASYNC_RESPONSE) {
        const auto& record = message->Record();
        if (mResponseEvent) {
            try {
                // The handler receives references into the event's record, which Qt deletes after
                // delivery, so it must copy what it wants to keep.
                mResponseEvent(this, record.Identifier, record.Response, record.Error);
            } catch (...) {
            }
        }
        // The message counts as handled even if no handler is set or the handler threw; the result
        // is then dropped.
        return true;
    }
    if (const auto* message = dynamic_cast<THttpsAsyncMessage<THttpsWithCertCheckAsyncThreadLogRecord>*>(aEvent);
        message != nullptr && aEvent->type() == WM_HTTPS_ASYNC_LOG) {
        if (mLogEvent) {
            try {
                mLogEvent(this, message->Record().LogMessage);
            } catch (...) {
            }
        }
        return true;
    }
    // QObject still needs the remaining events, such as timers and deferred deletion.
    return QObject::event(aEvent);
}

// Copies the arguments into a record, gives it to the worker and returns without waiting for the
// request. Nothing is checked here: two requests with the same aIdentifier are both performed, and
// their responses carry the same number.
void THttpsWithCertCheckAsyncClient::QueueRequest(int aIdentifier, int aCommandType, const QString& aUrl,
                                                  const QString& aBody, const QString& aAuthParam1,
                                                  const QString& aAuthParam2, const QString& aContentType,
                                                  const QString& aDefaultResult, int aTimeout) {
    auto request = std::make_unique<THttpsWithCertCheckAsyncThreadRequestRecord>();
    request->Identifier = aIdentifier;
    request->CommandType = aCommandType;
    request->Url = aUrl;
    request->Body = aBody;
    request->AuthParam1 = aAuthParam1;
    request->AuthParam2 = aAuthParam2;
    request->ContentType = aContentType;
    request->DefaultResult = aDefaultResult;
    request->Timeout = aTimeout;
    mThread->AddRequest(std::move(request));
}

void THttpsWithCertCheckAsyncClient::GetNoAuth(int aIdentifier, const QString& aUrl, const QString& aContentType,
                                               const QString& aDefaultResult, int aTimeout) {
    // The empty credentials are what makes Perform choose the variant without authentication.
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_GET, aUrl, {}, {}, {}, aContentType, aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClient::GetBasicAuth(int aIdentifier, const QString& aUrl, const QString& aUserName,
                                                  const QString& aPassword, const QString& aContentType,
                                                  const QString& aDefaultResult, int aTimeout) {
    // Perform picks Basic only when both the user name and the password are non-empty.
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_GET, aUrl, {}, aUserName, aPassword, aContentType, aDefaultResult,
                 aTimeout);
}

void THttpsWithCertCheckAsyncClient::GetBearerAuth(int aIdentifier, const QString& aUrl, const QString& aToken,
                                                   const QString& aContentType, const QString& aDefaultResult,
                                                   int aTimeout) {
    // The token takes the user name's place, and the empty password marks it as a Bearer token for
    // Perform.
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_GET, aUrl, {}, aToken, {}, aContentType, aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClient::PostNoAuth(int aIdentifier, const QString& aUrl, const QString& aBody,
                                                const QString& aContentType, const QString& aDefaultResult,
                                                int aTimeout) {
    // From here on the POST and PUT methods also hand over a body; the credentials follow the same
    // pattern as for GET.
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_POST, aUrl, aBody, {}, {}, aContentType, aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClient::PostBasicAuth(int aIdentifier, const QString& aUrl, const QString& aBody,
                                                   const QString& aUserName, const QString& aPassword,
                                                   const QString& aContentType, const QString& aDefaultResult,
                                                   int aTimeout) {
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_POST, aUrl, aBody, aUserName, aPassword, aContentType, aDefaultResult,
                 aTimeout);
}

void THttpsWithCertCheckAsyncClient::PostBearerAuth(int aIdentifier, const QString& aUrl, const QString& aBody,
                                                    const QString& aToken, const QString& aContentType,
                                                    const QString& aDefaultResult, int aTimeout) {
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_POST, aUrl, aBody, aToken, {}, aContentType, aDefaultResult,
                 aTimeout);
}

void THttpsWithCertCheckAsyncClient::PutNoAuth(int aIdentifier, const QString& aUrl, const QString& aBody,
                                               const QString& aContentType, const QString& aDefaultResult,
                                               int aTimeout) {
    // Differs from PostNoAuth in the command number alone.
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_PUT, aUrl, aBody, {}, {}, aContentType, aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClient::PutBasicAuth(int aIdentifier, const QString& aUrl, const QString& aBody,
                                                  const QString& aUserName, const QString& aPassword,
                                                  const QString& aContentType, const QString& aDefaultResult,
                                                  int aTimeout) {
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_PUT, aUrl, aBody, aUserName, aPassword, aContentType, aDefaultResult,
                 aTimeout);
}

void THttpsWithCertCheckAsyncClient::PutBearerAuth(int aIdentifier, const QString& aUrl, const QString& aBody,
                                                   const QString& aToken, const QString& aContentType,
                                                   const QString& aDefaultResult, int aTimeout) {
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_PUT, aUrl, aBody, aToken, {}, aContentType, aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClient::DeleteNoAuth(int aIdentifier, const QString& aUrl, const QString& aContentType,
                                                  const QString& aDefaultResult, int aTimeout) {
    // The first empty argument is the body, which DELETE does not send; the other two are the
    // credentials.
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_DELETE, aUrl, {}, {}, {}, aContentType, aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClient::DeleteBasicAuth(int aIdentifier, const QString& aUrl, const QString& aUserName,
                                                     const QString& aPassword, const QString& aContentType,
                                                     const QString& aDefaultResult, int aTimeout) {
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_DELETE, aUrl, {}, aUserName, aPassword, aContentType, aDefaultResult,
                 aTimeout);
}

void THttpsWithCertCheckAsyncClient::DeleteBearerAuth(int aIdentifier, const QString& aUrl, const QString& aToken,
                                                      const QString& aContentType, const QString& aDefaultResult,
                                                      int aTimeout) {
    QueueRequest(aIdentifier, HTTPS_ASYNC_COMMAND_DELETE, aUrl, {}, aToken, {}, aContentType, aDefaultResult, aTimeout);
}
