/*
 * Signs the user in and out and keeps the session's token fresh. SignIn and RenewToken both go
 * through RequestToken, which posts the credentials held in mSignInUsername and mSignInPassword
 * and hands back a reply or an error text. The parsed reply lands in mSignInResultRecord, from
 * which the process-wide token and the fingerprints are set. CheckSecurityToken, called from the
 * second timer, renews a token that is about to expire and signs out when that does not help.
 * SignOut empties the same state and stops the polls.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_BrandingConfig.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_MaskLogText.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_QuorvaneConfiguration2014SplashForm.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SecurityHelpers.h"
#include "Unit_SystemHelpers.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

using namespace QuorvaneConfiguration2014Private;

namespace {

// The value of the first line named aName (ignoring letter case) of name=value lines.
QString LineValue(const QString& aLines, const QString& aName) {
    for (const QString& line : aLines.split(u'\n')) {
        // An equals sign in first position is skipped because such a line has no name. The split
        // is at the first one, so "a=b=c" gives "b=c" for the name "a". A missing name and an
        // empty value both give an empty string.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).compare(aName, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).remove(u'\r');
    }
    return QString();
}

} // namespace

// Success is an empty aError. A filled aReply proves nothing, since a refusal with an Exception
// fills both, so callers test aError first.
void TQuorvaneConfiguration2014::RequestToken(QString& aReply, QString& aError) {
    aReply.clear();
    aError.clear();
    TOsVersionInfoEx versionInfo{};
    ReadOsVersionInfo(versionInfo);
    TQuorvane2014CommunicationCommandGetTokenRecord command;
    InitGetTokenCommandRecord(command);
    command.ApplicationType = eQuorvane2014CommunicationApplicationQuorvaneConfigurationTool;
    command.SigninMethod = BrandSigninMethod;
    command.ProductName = BrandProduct;
    // For a computer PC1 with major version 10 this gives "PC1 (Windows 10)".
    command.ComputerDescription = GetLocalComputerName(QString()) + QStringLiteral(" (Windows ") +
                                  QString::number(versionInfo.dwMajorVersion) + u')';
    command.SessionCookie = ReadSessionCookie();

    const THttpsWithCertCheckResponse response =
        THttpsWithCertCheck::PostBasicAuth(mSignInApi + QStringLiteral("token"), GetTokenCommandToJson(command),
                                           mSignInUsername, mSignInPassword, cJsonContentType, cTokenTimeout, mLibrary);
    const QString& body = response.ResponseBody;
    // A refusal that explains itself is an answer too, whatever its HTTP status.
    const bool answered = response.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess ||
                          (response.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError &&
                           !GetTokenResultFromJson(body.toUtf8()).Exception.isEmpty());
    if (answered) {
        aReply = body;
        // The reply carries the security token, so its text is masked before it enters the log
        // queue.
        QueueLogRecord(eQuorvane2014CommunicationLogTypeOlvan,
                       QStringLiteral("gettoken response: ") + MaskLogText(aReply));
        const TQuorvane2014CommunicationEventGetTokenResultRecord result = GetTokenResultFromJson(aReply.toUtf8());
        if (!result.Exception.isEmpty())
            aError = Translated(result.Exception);
        else if (result.SecurityToken.isEmpty())
            aError = Translated(QStringLiteral("Unable to sign in"));
        return;
    }
    if (response.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError) {
        // Any other HTTP error: its body is both the failure's message and its error reply.
        QueueLogRecord(eQuorvane2014CommunicationLogTypeOlvan,
                       QStringLiteral("gettoken http error: Error=") + MaskLogText(body) +
                           QStringLiteral(", ErrorMessage=") + MaskLogText(body));
        aError = body;
    } else {
        aError = body.isEmpty() ? HttpsWithCertCheckResponseStatusText(response.ResponseStatus) : body;
        QueueLogRecord(eQuorvane2014CommunicationLogTypeOlvan,
                       QStringLiteral("gettoken error: ") + MaskLogText(aError));
    }
    // An HTTP error with an empty body leaves aError empty up to here, and the callers would take
    // that for success.
    if (aError.isEmpty())
        aError = Translated(QStringLiteral("Unable to sign in"));
}

bool TQuorvaneConfiguration2014::SignIn() {
    // Log records of an earlier session go first; otherwise the flush further down would send them
    // under the new sign-in. What RequestToken queues comes after this point and is kept.
    mDantroQueue->ClearDantroQueue();
    ForgetTenantData();
    mLoginForm->ShowState(Translated(QStringLiteral("Contacting the verification server")), BrandColorStatus);
    mLoginForm->hide();
    mSplashForm->show();
    mSplashForm->raise();
    mSplashForm->ShowState(Translated(QStringLiteral("Signing in")),
                           Translated(QStringLiteral("Verifying credentials")));
    // Covers the early return of a refused sign-in as well as an exception from one of the
    // requests.
    const auto hideSplash = qScopeGuard([this] { mSplashForm->hide(); });

    // The credentials outlive this call because RenewToken sends them again without asking the
    // user.
    mSignInUsername = mLoginForm->Username();
    WipeText(mSignInPassword);
    mSignInPassword = mLoginForm->Password();
    QString reply;
    QString error;
    RequestToken(reply, error);
    if (!error.isEmpty()) {
        mConfigurationForm->SetVisible(false);
        ShowLoginForm(Translated(error), BrandColorStatus);
        return false;
    }
    mSignInResultRecord = GetTokenResultFromJson(reply.toUtf8());

    // The requests below depend on these process-wide values, so they are set before the
    // recognition list is fetched.
    SetConfigurationHost(mSignInResultRecord.Host);
    SetSecurityToken(mSignInResultRecord.SecurityToken);
    SetTenantGuid(mSignInResultRecord.TenantGuid);
    WriteSessionCookie(mSignInResultRecord.SessionCookie);
    ApplyWhitelistedFingerprints();
    // The name matches in any letter case, but the value must read exactly "True"; "true" or a
    // missing line gives false.
    mStoreDatasourceSettingsLocal = LineValue(mSignInResultRecord.ApiSettings,
                                              QStringLiteral("StoreDatasourceSettingsLocal")) == QStringLiteral("True");
    mDantroQueue->FlushDantroQueue(false);
    mSecondsUntilRequestReplicatorList = cReplicatorListInterval;
    mSecondsUntilRequestReplicatorProgress = cReplicatorProgressInterval;
    mLoginForm->ShowState(Translated(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);

    mSplashForm->ShowState(Translated(QStringLiteral("Signing in")),
                           Translated(QStringLiteral("Retrieving recognition data")));
    RequestReplicatorList();
    mSplashForm->ShowState(Translated(QStringLiteral("Initializing")), Translated(QStringLiteral("Reading scripts")));
    ReadScriptCatalogue();

    mConfigurationForm->ZARNStartGracePeriod();
    mConfigurationForm->StateSignedIn();
    mConfigurationForm->SetVisible(true);
    CreatePipeExtraPass();
    AnnouncePipeExtraPass();
    return true;
}

// The form's data is stored after a successful sign-in, so refused credentials do not replace the
// remembered ones.
void TQuorvaneConfiguration2014::LoginFormSignIn(QObject*) {
    if (SignIn())
        WriteSignInData({mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()});
}

// On failure the old record and token stay in force, and CheckSecurityToken judges by the time
// they have left.
void TQuorvaneConfiguration2014::RenewToken() {
    QString reply;
    QString error;
    RequestToken(reply, error);
    if (!error.isEmpty())
        return;
    mSignInResultRecord = GetTokenResultFromJson(reply.toUtf8());
    ApplyWhitelistedFingerprints();
    // Uploads and every other request authorise with the process-wide token: the one about to expire must go.
    SetSecurityToken(mSignInResultRecord.SecurityToken);
}

qint64 TQuorvaneConfiguration2014::SecurityTokenSecondsLeft() const {
    // A token valid until the year 9999 is simply valid: clamp far beyond any threshold instead of overflowing.
    constexpr double cLimit = 1e15;
    // Both times are in days: a token that expires in half a day gives 0.5 * 86400 = 43200
    // seconds. An expired one gives a negative number.
    const double seconds = (mSignInResultRecord.SecurityTokenExpirationTime - mUtcNow()) * 86400.0;
    // Converting NaN to an integer is undefined, so an unusable time counts as no time left.
    if (std::isnan(seconds))
        return 0;
    return static_cast<qint64>(std::trunc(std::clamp(seconds, -cLimit, cLimit)));
}

void TQuorvaneConfiguration2014::CheckSecurityToken() {
    if (mSignInResultRecord.SecurityTokenExpirationTime <= 0 || SecurityTokenSecondsLeft() >= cTokenRenewSeconds)
        return;
    RenewToken();
    // The time left is measured again after the attempt. Below the sign-out limit the session
    // ends, and above the renewal limit the scripts and texts are refreshed. In between nothing
    // happens, so the next check tries to renew again.
    if (mSignInResultRecord.SecurityTokenExpirationTime <= 0 || SecurityTokenSecondsLeft() < cTokenSignOutSeconds)
        SignOut();
    else if (SecurityTokenSecondsLeft() > cTokenRenewSeconds)
        RefreshScriptsAndLanguage();
}

void TQuorvaneConfiguration2014::ApplyWhitelistedFingerprints() {
    // Fingerprints of the previous reply must not stay accepted beside the new ones.
    ClearWhitelistedFingerprints();
    for (const QString& fingerprint : CommaTextToStrings(mSignInResultRecord.WhitelistedFingerprints))
        AddWhitelistedFingerprint(fingerprint);
}

void TQuorvaneConfiguration2014::SignOut() {
    // The log queue reads mSignInResultRecord, so it is flushed before that record is reset.
    mDantroQueue->FlushDantroQueue(false);
    RemoveForwardingPages();
    // The data written below therefore holds an empty password, and Start needs a password to sign
    // in by itself.
    mLoginForm->SetPassword(QString());
    mSignInUsername.clear();
    WipeText(mSignInPassword);
    InitGetTokenResultRecord(mSignInResultRecord);
    ForgetTenantData();
    WriteSignInData({mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()});
    mConfigurationForm->StateSignedOut();
    ShowLoginForm(Translated(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);
    // A negative countdown does not fire, so both polls rest until SignIn sets them again.
    mSecondsUntilRequestReplicatorList = -1;
    mSecondsUntilRequestReplicatorProgress = -1;
}

void TQuorvaneConfiguration2014::ForgetTenantData() {
    // The next user may belong to another tenant: nothing of this one may be shown to them.
    mReplicatorList.clear();
    mReplicatorIndex.clear();
    mZARNLocalDatasourceSettings.clear();
    mSelvorState = eSelvorStateNeverOk;
    mSelvorAsyncErrorCounter = 0;
    // The window reads the list back through its events, so it repaints after the list has been
    // emptied.
    mConfigurationForm->RepaintReplicators();
}

void TQuorvaneConfiguration2014::ShowLoginForm(const QString& aState, quint32 aColor) {
    // The text is set before the window appears, so no earlier message shows up first.
    mLoginForm->ShowState(aState, aColor);
    mLoginForm->ShowEx();
    mLoginForm->raise();
    mLoginForm->activateWindow();
}
