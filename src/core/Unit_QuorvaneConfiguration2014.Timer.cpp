/*
 * Drives the periodic work of the controller from one timer tick per second and handles the
 * answers of the background requests. SecondTick lowers the countdown members and starts a token
 * check, list request, log upload or progress poll when its turn comes. The answers arrive later
 * in HttpsWithCertCheckAsyncResponse, which sorts them by identifier and may shorten the next
 * progress interval. Other code speeds up, delays or stops a poll by writing its countdown.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_DantroLogQueue.h"
#include "Unit_HttpsWithCertCheckAsync.h"
#include "Unit_MaskLogText.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_SystemHelpers.h"
#include "Unit_ZARNApi.h"

#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <exception>

using namespace QuorvaneConfiguration2014Private;

namespace {

// The countdown rule: a countdown of 0 or more is lowered; it fires when it goes from 0 to -1.
bool CountDown(int& aCountdown) {
    // A start value of 2 goes 1, 0, -1 and fires on the third call, so a value of n takes n + 1
    // ticks. After that it rests at -1 until it is set again.
    if (aCountdown < 0)
        return false;
    --aCountdown;
    return aCountdown < 0;
}

// The reply that stands for "no synchronisation running" of a recognition: the default of a failed progress poll.
QString IdleProgressText(const QString& aReplicatorId) {
    // The progress object travels as text inside the outer object, so the value of Message is
    // itself a JSON string that has to be parsed a second time.
    TJsonValue progress = TJsonValue::MakeObject();
    progress.Add(QStringLiteral("IntegrationGuid"), TJsonValue::MakeString(aReplicatorId));
    progress.Add(QStringLiteral("TaskStatus"), TJsonValue::MakeString(QStringLiteral("Idle")));
    TJsonValue message = TJsonValue::MakeObject();
    message.Add(QStringLiteral("Message"), TJsonValue::MakeString(JsonObjectToText(progress)));
    return JsonObjectToText(message);
}

} // namespace

void TQuorvaneConfiguration2014::SecondTimerTimer() {
    // With the timer stopped, a tick that runs an event loop cannot be entered a second time. The
    // next second is counted from the end of this tick.
    mSecondTimer->stop();
    // Whatever happens in a tick, the next one comes: one failure must not end token checks, polls and uploads.
    const auto restart = qScopeGuard([this] { mSecondTimer->start(); });
    try {
        SecondTick();
    } catch (const std::exception& aException) {
        qWarning("Second tick failed: %s", aException.what());
    } catch (...) {
        qWarning("Second tick failed");
    }
}

void TQuorvaneConfiguration2014::SecondTick() {
    // 86400 is a multiple of 10, 20 and 30, so the wrap from 86399 to 0 keeps those rhythms even.
    mSecondCounter = (mSecondCounter + 1) % 86400;
    mConfigurationForm->SecondTick();
    if (mWizardForm)
        mWizardForm->SecondTick();
    // Comes before the polls so that they use a renewed token. If it signs out, the list and
    // progress countdowns are already -1 when they are looked at below.
    if (mSecondCounter % 20 == 0)
        CheckSecurityToken();
    if (CountDown(mSecondsUntilCheckScheduler))
        CheckScheduler(mSecondsUntilCheckSchedulerIntegrationGuid);
    if (CountDown(mSecondsUntilRequestReplicatorList)) {
        RequestReplicatorListAsync();
        mSecondsUntilRequestReplicatorList = cReplicatorListInterval;
    }
    if (mSecondCounter % 10 == 0)
        mDantroQueue->FlushDantroQueue(false);
    if (CountDown(mSecondsUntilRequestReplicatorProgress)) {
        // Set before the call, because RequestReplicatorProgress may replace it with the local
        // interval.
        mSecondsUntilRequestReplicatorProgress = cReplicatorProgressInterval;
        RequestReplicatorProgress();
    }
    if (mSecondCounter % 30 == 0)
        mConfigurationForm->RepaintOpenClient();
}

void TQuorvaneConfiguration2014::UpdateReplicatorListInterval(int aValue) {
    // An empty Email means that nobody is signed in, so there is no list to ask for.
    if (mSignInResultRecord.Email.isEmpty()) {
        mSecondsUntilRequestReplicatorList = -1;
        return;
    }
    if (aValue != 0) {
        mSecondsUntilRequestReplicatorList = aValue;
        return;
    }
    // Leaves a countdown alone that is already short enough, and also one that is stopped at -1.
    if (mSecondsUntilRequestReplicatorList <= cReplicatorListIntervalForeign)
        return;
    mSecondsUntilRequestReplicatorList = std::min(mSecondsUntilRequestReplicatorList, cReplicatorListInterval);
    // What other computers change reaches this one only through the list.
    const QString computerName = GetLocalComputerName(QString());
    if (std::any_of(mReplicatorList.begin(), mReplicatorList.end(), [&](const auto& aRecord) {
            return aRecord.Enabled && aRecord.CreatorComputerName != computerName;
        }))
        mSecondsUntilRequestReplicatorList = cReplicatorListIntervalForeign;
}

void TQuorvaneConfiguration2014::RequestReplicatorProgress() {
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record =
        GetReplicatorInfoRecord(mConfigurationForm->SelectedReplicatorId());
    const bool reportedByCloud = record.CreatorComputerName != GetLocalComputerName(QString()) || record.CloudSync;
    // The answer comes back through HttpsWithCertCheckAsyncResponse; the idle text passed here
    // takes its place when the poll fails.
    if (reportedByCloud && !record.ProgressUrl.isEmpty()) {
        mHttpsWithCertCheckAsync->GetNoAuth(cReplicatorProgressIdentifier, record.ProgressUrl, cJsonContentType,
                                            IdleProgressText(record.ReplicatorId), cReplicatorProgressTimeout);
        return;
    }
    // Without an address there is nothing to poll, so the recognition is reported as idle at once.
    if (reportedByCloud)
        mZARNApi->ProcessProgressUrl(IdleProgressText(record.ReplicatorId));
    mSecondsUntilRequestReplicatorProgress = cReplicatorProgressIntervalLocal;
}

void TQuorvaneConfiguration2014::ReplicatorProgressAnswered(const QString& aResponse) {
    mLogForm->AddLogLine(QStringLiteral("[PURL RX] ") + MaskLogText(aResponse));
    // A true result shortens the wait until the next poll to the running interval.
    if (mZARNApi->ProcessProgressUrl(aResponse))
        mSecondsUntilRequestReplicatorProgress = cReplicatorProgressIntervalRunning;
}

void TQuorvaneConfiguration2014::HttpsWithCertCheckAsyncResponse(QObject*, int aIdentifier, const QString& aResponse,
                                                                 const QString&) {
    // The log queue hears of each answer, even while stopping, since Stop waits for the last
    // upload.
    mDantroQueue->BulkLogAnswered(aIdentifier);
    if (mStopping)
        return;
    if (aIdentifier == cReplicatorListIdentifier)
        ReplicatorListAnswered(aResponse);
    else if (aIdentifier == cReplicatorProgressIdentifier)
        ReplicatorProgressAnswered(aResponse);
}
