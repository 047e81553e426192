#include "Unit_DantroLogQueue.h"

#include "Unit_HttpsWithCertCheckAsync.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// The upload's request identifier; its answer is not looked at.
constexpr int cBulkLogIdentifier = 1;
constexpr int cBulkLogTimeout = 3000;
// The upload's own time-out and a margin for the worker to get to it.
constexpr int cFinalUploadWait = 5000;

} // namespace

TDantroLogQueue::TDantroLogQueue(THttpsWithCertCheckAsync& aHttpsWithCertCheckAsync, TSignInResultEvent aSignInResult,
                                 TClock aClock)
    : mHttpsWithCertCheckAsync(aHttpsWithCertCheckAsync), mSignInResult(std::move(aSignInResult)),
      mClock(std::move(aClock)) {}

double TDantroLogQueue::LocalNow() {
    return DateTimeToDays(QDateTime::currentDateTime());
}

double TDantroLogQueue::UtcNow() {
    return DateTimeToDays(QDateTime::currentDateTimeUtc());
}

TQuorvane2014CommunicationCommandLogRecord TDantroLogQueue::FillLogRecord(TQuorvane2014CommunicationLogTypeEnum aSource,
                                                                          const QString& aText) const {
    const TQuorvane2014CommunicationEventGetTokenResultRecord& signIn = mSignInResult();
    return MakeLogCommandRecord(signIn.UserGuid, signIn.TenantGuid, signIn.Email, mClock(), aSource, aText);
}

void TDantroLogQueue::QueueLogRecord(const TQuorvane2014CommunicationCommandLogRecord& aRecord) {
    mDantroQueue.push_back(aRecord);
}

QString TDantroLogQueue::GetDantroBaseUrl() const {
    QString address = mSignInResult().DantroHost;
    if (address.isEmpty())
        return address;
    if (!address.contains(QStringLiteral("https://")))
        address.prepend(QStringLiteral("https://"));
    if (!address.endsWith(u'/'))
        address.append(u'/');
    return address;
}

void TDantroLogQueue::FlushDantroQueue(bool aWait) {
    UploadDantroQueue();
    // Also an earlier upload still on its way would be lost when the program ends.
    if (aWait)
        WaitForUploads();
}

void TDantroLogQueue::UploadDantroQueue() {
    const TQuorvane2014CommunicationEventGetTokenResultRecord& signIn = mSignInResult();
    // Signed out: the records wait; the next sign-in drops them.
    if (mDantroQueue.empty() || signIn.UserGuid.isEmpty())
        return;
    const QString address = GetDantroBaseUrl();
    if (!address.isEmpty()) {
        for (TQuorvane2014CommunicationCommandLogRecord& record : mDantroQueue) {
            record.UserGuid = signIn.UserGuid;
            record.TenantGuid = signIn.TenantGuid;
            record.Email = signIn.Email;
        }
        PostBulkLog(LogCommandListToJson(mDantroQueue), address);
    }
    // Never sent twice, whether or not the upload succeeds.
    ClearDantroQueue();
}

void TDantroLogQueue::WaitForUploads() {
    // Only the client's answers are delivered here, so nothing else of the program runs during the wait.
    const QDeadlineTimer deadline(cFinalUploadWait);
    for (;;) {
        QCoreApplication::sendPostedEvents(&mHttpsWithCertCheckAsync, WM_HTTPS_ASYNC_RESPONSE);
        if (mUploadsUnanswered <= 0 || deadline.hasExpired())
            return;
        QThread::msleep(10);
    }
}

void TDantroLogQueue::BulkLogAnswered(int aIdentifier) {
    if (aIdentifier == cBulkLogIdentifier && mUploadsUnanswered > 0)
        --mUploadsUnanswered;
}

void TDantroLogQueue::PostBulkLog(const QString& aBody, const QString& aAddress) {
    mHttpsWithCertCheckAsync.PostBearerAuth(cBulkLogIdentifier, aAddress + QStringLiteral("bulklog"), aBody,
                                            GetSecurityToken(), QStringLiteral("application/json"), QString(),
                                            cBulkLogTimeout);
    ++mUploadsUnanswered;
}

void TDantroLogQueue::ClearDantroQueue() {
    mDantroQueue.clear();
}
