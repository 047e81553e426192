/*
 * Joins one listening pipe with the sends to a peer's pipe. Incoming text arrives from the server
 * through the handlers set in the constructor, passes the owner's verify event and only then
 * reaches the owner's received-data event. Sends don't use the server: they go through the static
 * calls of TPipeClient and turn its zero counts and exceptions into returned text. Both kinds of
 * send add to one byte total.
 */
#include "Unit_PipeClientServer.h"

namespace {

const QString cEmptyMessage = QStringLiteral("empty message");
const QString cBytesSentFailed = QStringLiteral("Bytes sent failed");

} // namespace

TPipeClientServer::TPipeClientServer(const QString& aServerPipe, QStringConverter::Encoding aEncoding)
    : mEncoding(aEncoding) {
    try {
        mPipeServer = std::make_unique<TPipeServer>(aServerPipe, false, aEncoding);
    } catch (const std::exception&) {
        return;
    }
    // The server's thread is already running here, but it reports through events posted to the
    // server object, so nothing is delivered before the constructing thread returns to its event
    // loop.
    mPipeServer->SetOnException([this](QObject*, const QString& aText) { FireExceptionEvent(aText); });
    mPipeServer->SetOnLog([this](QObject*, const QString& aText) { FireLogEvent(aText); });
    mPipeServer->SetOnReceivedData(
        [this](QObject*, const QString& aMessage, quintptr aProcessId) { ReceivedData(aMessage, aProcessId); });
}

TPipeClientServer::~TPipeClientServer() {
    if (mPipeServer == nullptr)
        return;
    // The handlers capture this, so they are cleared before the server, whose destructor ends the
    // thread, goes.
    mPipeServer->SetOnException({});
    mPipeServer->SetOnLog({});
    mPipeServer->SetOnReceivedData({});
    mPipeServer.reset();
}

QString TPipeClientServer::PostMessage(const QString& aToPipe, const QString& aMessage) {
    if (aMessage.isEmpty())
        return cEmptyMessage;
    try {
        const quint32 written = TPipeClient::WriteData(aToPipe, aMessage, mEncoding);
        // Nothing written is no success, whatever the reason.
        if (written == 0)
            return cBytesSentFailed;
        // Counts encoded bytes, not characters: "abc" in UTF-16 adds 6.
        mBytesSent += written;
    } catch (const std::exception& failure) {
        return QString::fromStdString(failure.what());
    }
    return {};
}

QString TPipeClientServer::PostMessageCheckCertCompany(const QString& aToPipe, const QString& aMessage) {
    if (aMessage.isEmpty())
        return cEmptyMessage;
    QString result;
    try {
        const quint32 written = TPipeClient::WriteDataCheckCertCompany(aToPipe, aMessage, mEncoding);
        if (written == 0)
            result = cBytesSentFailed;
        else
            mBytesSent += written;
    } catch (const std::exception& failure) {
        // Leaves before the log line below; a send that wrote nothing still logs the unchanged
        // total.
        return QStringLiteral("Pipe error: ") + QString::fromStdString(failure.what());
    }
    FireLogEvent(QStringLiteral("Total bytes sent: %1").arg(mBytesSent));
    return result;
}

void TPipeClientServer::ClearProcessServicePaths() {
    TPipeClient::ClearPipeClientProcessServicePaths();
}

bool TPipeClientServer::FireVerifyPipeServerPartnerEvent(quintptr aProcessId) {
    return mVerifyPipeServerPartnerEvent && mVerifyPipeServerPartnerEvent(this, aProcessId);
}

void TPipeClientServer::FireExceptionEvent(const QString& aException) {
    if (mExceptionEvent)
        mExceptionEvent(this, aException);
}

void TPipeClientServer::FireLogEvent(const QString& aLogLine) {
    if (mLogEvent)
        mLogEvent(this, aLogLine);
}

void TPipeClientServer::FireReceivedDataEvent(const QString& aMessage) {
    if (mReceivedDataEvent)
        mReceivedDataEvent(this, aMessage);
}

void TPipeClientServer::ReceivedData(const QString& aMessage, quintptr aProcessId) {
    if (aMessage.isEmpty())
        return;
    // The peer already has its answer by now, so a message blocked here still counts as sent on
    // its side.
    if (FireVerifyPipeServerPartnerEvent(aProcessId))
        FireReceivedDataEvent(aMessage);
    else
        FireLogEvent(QStringLiteral("Incoming message blocked. FireVerifyPipeServerPartnerEvent returned false"));
}
