#pragma once

// What the controller's concern files share: request identifiers, time-outs and the second timer's countdowns.

#include "Unit_HttpsWithCertCheck.h"
#include "Unit_QuorvaneConfiguration2014Parts.h"

#include <QString>

#include <memory>

namespace QuorvaneConfiguration2014Private {

// Request identifiers of the background client's answers.
constexpr int cReplicatorListIdentifier = 1000;
constexpr int cReplicatorProgressIdentifier = 2000;

constexpr int cTokenTimeout = 2000;
constexpr int cReplicatorTimeout = 10000;
constexpr int cReplicatorListAsyncTimeout = 5000;
constexpr int cCheckSchedulerTimeout = 2000;
constexpr int cReplicatorProgressTimeout = 1000;

// Countdowns of the second timer, in ticks.
constexpr int cReplicatorListInterval = 30;
constexpr int cReplicatorListIntervalForeign = 10;
constexpr int cReplicatorProgressInterval = 15;
constexpr int cReplicatorProgressIntervalRunning = 3;
constexpr int cReplicatorProgressIntervalLocal = 2;

// The token is renewed below this many seconds left, and the user signed out below the second.
constexpr int cTokenRenewSeconds = 300;
constexpr int cTokenSignOutSeconds = 60;

const QString cJsonContentType = QStringLiteral("application/json");
const QString cDefaultScriptsId = QStringLiteral("DefaultScripts");

// Why a synchronous request failed: its body, status and code.
inline QString ResponseFailureText(const THttpsWithCertCheckResponse& aResponse) {
    return aResponse.ResponseBody + QStringLiteral(" (Status=") +
           HttpsWithCertCheckResponseStatusText(aResponse.ResponseStatus) + QStringLiteral(", Code=") +
           THttpsWithCertCheck::ResponseCodeText(aResponse.ResponseCode) + u')';
}

// The text with its ASCII letters in lower case, others unchanged.
inline QString AsciiLowerCase(QString aText) {
    for (QChar& character : aText)
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + (u'a' - u'A'));
    return aText;
}

// A command of one update kind for a recognition; the caller sets what that kind changes.
inline TQuorvane2014CommunicationCommandReplicatorInfoRecord
ReplicatorCommand(const QString& aReplicatorId, TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command;
    InitReplicatorInfoCommandRecord(command);
    command.ReplicatorId = aReplicatorId;
    command.UpdateType = aUpdateType;
    return command;
}

// The name of the uninstall entry of an installed program.
inline QString UninstallEntry(const QString& aInstallerId) {
    return aInstallerId + QStringLiteral("_is1");
}

// The program's own recognition wizard.
std::unique_ptr<IQuorvaneConfiguration2014WizardForm> CreateProgramWizardForm();

} // namespace QuorvaneConfiguration2014Private
