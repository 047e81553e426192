#pragma once

#include "unit_PipeLib2019.h"

#include <QObject>
#include <QString>
#include <QStringConverter>

#include <functional>
#include <memory>

// One pipe server and the sends to the other side's pipe, for the controller. Sends never raise: every failure
// comes back as the returned error text (empty: sent).
class TPipeClientServer : public QObject {
public:
    using TPipeClientServerExceptionEvent = std::function<void(QObject* aSender, const QString& aException)>;
    using TPipeClientServerLogEvent = std::function<void(QObject* aSender, const QString& aLogLine)>;
    using TPipeClientServerReceivedDataEvent = std::function<void(QObject* aSender, const QString& aMessage)>;
    // aPipeHandle carries the process id of the peer.
    using TPipeClientServerVerifyPipePartnerEvent = std::function<bool(QObject* aSender, quintptr aPipeHandle)>;

    // Serves aServerPipe; when that pipe cannot be made there is no server, and the sends still work.
    TPipeClientServer(const QString& aServerPipe, QStringConverter::Encoding aEncoding);
    ~TPipeClientServer() override;

    quint32 BytesSent() const { return mBytesSent; }

    QString PostMessage(const QString& aToPipe, const QString& aMessage);
    QString PostMessageCheckCertCompany(const QString& aToPipe, const QString& aMessage);
    void ClearProcessServicePaths();

    // The verify event's answer; a message is refused when nobody set one.
    bool FireVerifyPipeServerPartnerEvent(quintptr aProcessId);
    void FireExceptionEvent(const QString& aException);
    void FireLogEvent(const QString& aLogLine);
    void FireReceivedDataEvent(const QString& aMessage);

    void SetOnException(TPipeClientServerExceptionEvent aEvent) { mExceptionEvent = std::move(aEvent); }
    void SetOnLog(TPipeClientServerLogEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnReceivedData(TPipeClientServerReceivedDataEvent aEvent) { mReceivedDataEvent = std::move(aEvent); }
    void SetOnVerifyPipeClientPartner(TPipeClientServerVerifyPipePartnerEvent aEvent) {
        mVerifyPipeClientPartnerEvent = std::move(aEvent);
    }
    void SetOnVerifyPipeServerPartner(TPipeClientServerVerifyPipePartnerEvent aEvent) {
        mVerifyPipeServerPartnerEvent = std::move(aEvent);
    }

private:
    void ReceivedData(const QString& aMessage, quintptr aProcessId);

    QStringConverter::Encoding mEncoding;
    quint32 mBytesSent = 0;
    std::unique_ptr<TPipeServer> mPipeServer;
    TPipeClientServerExceptionEvent mExceptionEvent;
    TPipeClientServerLogEvent mLogEvent;
    TPipeClientServerReceivedDataEvent mReceivedDataEvent;
    TPipeClientServerVerifyPipePartnerEvent mVerifyPipeClientPartnerEvent; // kept for the owner; not consulted here
    TPipeClientServerVerifyPipePartnerEvent mVerifyPipeServerPartnerEvent;
};
