#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"

#include <QString>

#include <functional>
#include <vector>

class THttpsWithCertCheckAsync;

// The controller's cloud log: records wait here, in the order they were made, until an upload moment while
// signed in sends them all as one batch to the log service's "bulklog". Callers mask what they log first
// (MaskLogText). Main thread only; the upload runs on the asynchronous client's worker.
class TDantroLogQueue {
public:
    using TSignInResultEvent = std::function<const TQuorvane2014CommunicationEventGetTokenResultRecord&()>;
    // The local time now, in days since 1899-12-30.
    using TClock = std::function<double()>;

    // aHttpsWithCertCheckAsync carries the uploads; aSignInResult gives the controller's current sign-in result.
    TDantroLogQueue(THttpsWithCertCheckAsync& aHttpsWithCertCheckAsync, TSignInResultEvent aSignInResult,
                    TClock aClock = LocalNow);

    // A record of aSource with aText, made now for the signed-in user.
    TQuorvane2014CommunicationCommandLogRecord FillLogRecord(TQuorvane2014CommunicationLogTypeEnum aSource,
                                                             const QString& aText) const;
    void QueueLogRecord(const TQuorvane2014CommunicationCommandLogRecord& aRecord);
    // Uploads and empties the queue while signed in; drops it when the sign-in result names no log host.
    // With aWait (at program end), waits until every upload has been answered, at most a few seconds; the answers
    // reach the client's response event meanwhile, whose owner hands them on to BulkLogAnswered.
    void FlushDantroQueue(bool aWait);
    // An answer of the asynchronous client; counts when aIdentifier is the upload's.
    void BulkLogAnswered(int aIdentifier);
    void ClearDantroQueue();

    // The log service's address: the sign-in result's DantroHost as an https address ending in "/"; empty
    // when there is no log host.
    QString GetDantroBaseUrl() const;

    const std::vector<TQuorvane2014CommunicationCommandLogRecord>& Records() const { return mDantroQueue; }

    // Now, in days since 1899-12-30.
    static double LocalNow();
    static double UtcNow();

private:
    void PostBulkLog(const QString& aBody, const QString& aAddress);
    void UploadDantroQueue();
    void WaitForUploads();

    THttpsWithCertCheckAsync& mHttpsWithCertCheckAsync;
    TSignInResultEvent mSignInResult;
    TClock mClock;
    std::vector<TQuorvane2014CommunicationCommandLogRecord> mDantroQueue;
    int mUploadsUnanswered = 0;
};
