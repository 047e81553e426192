/*
 * Starts and feeds the programs around the tool: the updater, the client application, the Outlook
 * exporter and the browser. Updating the tool and installing the client both ask the products
 * service for a version and a link first, and start the updater only when that link is https. The
 * exporter is started or stopped according to the replicator list, and its start-up entry can
 * follow. The web configurator opens in the browser with the current sign-in token, so that token
 * has to be in the sign-in result by then.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_BrandingConfig.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_DialogService.h"
#include "Unit_FormSupport.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_InstallationSettings.h"
#include "Unit_InstanceWindow.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_RegistrySettings.h"
#include "Unit_Shell.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemHelpers.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <exception>

using namespace QuorvaneConfiguration2014Private;

namespace {

const QString cPartnerProduct = QStringLiteral("Palvoro Tallyline");
constexpr int cProductTimeout = 2000;
const QString cUpdaterFile = QStringLiteral("Updater.exe");
const QString cOutlookExporterFile = QStringLiteral("OutlookExporter.exe");
const QString cOutlookExporterClass = QStringLiteral("QuorvaneOutlookExporter2016_$$#OE#$$");
const QString cOutlookExporterKind = QStringLiteral("outlook exporter");
constexpr quint32 WM_QUIT = 18;

// The updater runs with administrator rights: it may fetch only over https.
bool IsDownloadLink(const QString& aLink) {
    const QUrl link(aLink, QUrl::StrictMode);
    return link.isValid() && link.scheme() == QStringLiteral("https") && !link.host().isEmpty();
}

} // namespace

QString TQuorvaneConfiguration2014::ProgramFile(const QString& aName) const {
    return mProgramFolder + u'/' + aName;
}

// On success aVersion and aLink are filled and aError is empty. On failure aError holds a
// translated message and the other two keep what the caller put in them.
bool TQuorvaneConfiguration2014::RequestProductVersion(const QString& aApplication, QString& aVersion, QString& aError,
                                                       QString& aLink) {
    // Set before the request, so that each early return already carries the message.
    aError = Translated(QStringLiteral("Unable to verify product version"));
    // Both names are percent-encoded, as a blank or an ampersand would otherwise break the query:
    // "Palvoro Tallyline" goes out as "Palvoro%20Tallyline". The encoded text is plain ASCII, so
    // fromLatin1 loses nothing.
    const QString url = mSignInApi + QStringLiteral("products?product=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(BrandProduct)) + QStringLiteral("&application=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(aApplication));
    // Also asked before a sign-in, when there is no token to show.
    const QString& token = mSignInResultRecord.SecurityToken;
    const THttpsWithCertCheckResponse response =
        token.isEmpty() ? THttpsWithCertCheck::GetNoAuth(url, cJsonContentType, cProductTimeout, mLibrary)
                        : THttpsWithCertCheck::GetBearerAuth(url, token, cJsonContentType, cProductTimeout, mLibrary);
    if (response.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess || response.ResponseBody.isEmpty())
        return false;
    const TQuorvane2014CommunicationEventProductResultRecord product =
        ProductResultFromJson(response.ResponseBody.toUtf8());
    // A reply without a version is no answer: no update may be offered for it.
    if (product.CurrentVersion.isEmpty())
        return false;
    aVersion = product.CurrentVersion;
    // The link is not checked here and may be empty even when the result is true; callers put it
    // through IsDownloadLink before they use it.
    aLink = product.CurrentVersionUpdateLink;
    aError.clear();
    return true;
}

void TQuorvaneConfiguration2014::LoginFormCheckForUpdates() {
    // Without an installed version there is nothing to compare or replace, so the cloud is not
    // even asked.
    if (mInstalledProgramVersion.isEmpty()) {
        TDialogService::ShowMessage(
            mLoginForm.get(),
            {eDialogWarning, QString(),
             Translated(QStringLiteral("$BrandApplication is not installed on this computer")) + u'\n' +
                 Translated(QStringLiteral("You cannot update when running from a shared location"))});
        return;
    }
    QString version;
    QString error;
    QString link;
    if (!RequestProductVersion(QStringLiteral("QuorvaneConfigurationTool"), version, error, link)) {
        TDialogService::ShowMessage(mLoginForm.get(), {eDialogError, QString(), error});
        return;
    }
    // Any other text counts as newer: the cloud decides what the current version is.
    if (version != mInstalledProgramVersion) {
        if (TDialogService::ShowMessage(mLoginForm.get(),
                                        {eDialogConfirmation, QString(),
                                         Translated(QStringLiteral("A newer version is available")) + u'\n' +
                                             Translated(QStringLiteral("Do you want to update now?")),
                                         QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes)
            StartUpdater(version, link);
        return;
    }
    TDialogService::ShowMessage(mLoginForm.get(), {eDialogInformation, QString(),
                                                   Translated(QStringLiteral("This application is up-to-date"))});
}

void TQuorvaneConfiguration2014::StartUpdater(const QString& aVersion, const QString& aLink) {
    const QString updater = ProgramFile(cUpdaterFile);
    // A missing updater ends the update without a message to the user.
    if (!QFileInfo(updater).isFile())
        return;
    // The link comes from the cloud's reply and is checked before anything runs elevated. A
    // refused link goes to the log queue only; no box is shown.
    if (!IsDownloadLink(aLink)) {
        QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib,
                       QStringLiteral("No update started: the download link is no https address: ") + aLink);
        return;
    }
    // Each value is one argument: no text of the cloud is read as a command line.
    mRunElevated(updater, {QStringLiteral("/applicationname=") + BrandApplication,
                           QStringLiteral("/applicationwindowname=Configuration2014_$$#QRV#$$"),
                           QStringLiteral("/downloadurl=") + aLink,
                           QStringLiteral("/languageid=") + QString::number(mTranslator->LanguageId()),
                           QStringLiteral("/servicename=ZarnService"), QStringLiteral("/showupdater"),
                           QStringLiteral("/version=") + aVersion});
}

// The client counts as installed when its uninstall entry has a display version that is not empty.
bool TQuorvaneConfiguration2014::ConfigurationFormGetClientInstalled() const {
    return !GetUninstallDisplayVersion(UninstallEntry(InstallationSettings().ClientInstallerId)).isEmpty();
}

void TQuorvaneConfiguration2014::ConfigurationFormRunClient() {
    // The icon path of the uninstall entry doubles as the path of the client program, so it has to
    // name an existing file.
    const QString client = GetUninstallDisplayIcon(UninstallEntry(InstallationSettings().ClientInstallerId));
    if (client.isEmpty() || !QFileInfo(client).isFile()) {
        TDialogService::ShowMessage(
            nullptr, {eDialogError, QString(), Translated(QStringLiteral("Unable to find Client file"))});
        return;
    }
    // Written before the start, so that the data is in place when the client comes up.
    WriteClientSignInData(mLoginForm->Username(), mLoginForm->Password());
    const QString failure = Translated(QStringLiteral("Unable to start the application"));
    // A file that is no program goes to the opener, whose failure is told as for the other openings.
    if (!QFileInfo(client).isExecutable()) {
        OpenOrShowFailure(nullptr, client, failure);
        return;
    }
    // Only a start that failed is told: how a started client ends later is its own affair.
    qint64 processId = 0;
    // A result below 32 counts as a failed start. The process id is only there because the call
    // wants it.
    if (ShellOpen(client, QString(), QString(), processId) < 32)
        ShowOpenFailure(nullptr, client, failure);
}

void TQuorvaneConfiguration2014::ConfigurationFormInstallClient() {
    const QString updater = ProgramFile(cUpdaterFile);
    if (!QFileInfo(updater).isFile())
        return;
    QString version;
    QString error;
    QString link;
    // The link is looked at only after a successful request. Any failure up to here ends the
    // installation silently, error text included.
    if (!RequestProductVersion(QStringLiteral("Client"), version, error, link) || !IsDownloadLink(link))
        return;
    // Written only after the checks have passed, so an installation that does not start leaves the
    // client's sign-in data as it was.
    WriteClientSignInData(mLoginForm->Username(), mLoginForm->Password());
    qint64 processId = 0;
    ShellRun(updater,
             {QStringLiteral("/applicationname=") + BrandClientApplication, QStringLiteral("/downloadurl=") + link,
              QStringLiteral("/languageid=") + QString::number(mTranslator->LanguageId()),
              QStringLiteral("/version=") + version},
             QString(), processId);
}

// The exporter should run while the list holds at least one outlook exporter record created on
// this computer. One created on PC-A does not count on PC-B, where the exporter is told to quit;
// an empty list has the same effect.
void TQuorvaneConfiguration2014::CheckOutlookExporter() {
    const QString computer = GetLocalComputerName(QString());
    const bool madeHere = std::any_of(mReplicatorList.begin(), mReplicatorList.end(), [&](const auto& aRecord) {
        return aRecord.DatasourceType == cOutlookExporterKind && aRecord.CreatorComputerName == computer;
    });
    SetOutlookExporterRunning(madeHere, true);
}

void TQuorvaneConfiguration2014::WizardFormDatasourceConfigurationStarted(const QString& aKind) {
    // The settings page reads the address books through the exporter; it starts with the session only once saved.
    if (aKind == cOutlookExporterKind)
        SetOutlookExporterRunning(true, false);
}

// aRun starts or stops the exporter; aSetEntry says whether the start-up entry is to follow.
// CheckOutlookExporter changes both, while the settings page only needs the program running for
// now.
void TQuorvaneConfiguration2014::SetOutlookExporterRunning(bool aRun, bool aSetEntry) {
    const QString directory = StandInSettings().PipeDirectory;
    const QString exporter = ProgramFile(cOutlookExporterFile);
    QString entry;
    if (aRun) {
        // Without the program file nothing is changed, the start-up entry included.
        if (!QFileInfo(exporter).isFile())
            return;
        // The exporter is recognised by its window class, which keeps a running one from being
        // started a second time.
        if (!TInstanceWindow::Exists(directory, cOutlookExporterClass)) {
            qint64 processId = 0;
            ShellRun(exporter, {}, QString(), processId);
        }
        // Also set when the exporter was already running, so that its start-up entry is still
        // written.
        entry = exporter;
    } else {
        // The exporter is asked to quit by a message to its window rather than being ended from
        // outside; entry stays empty in this case.
        TInstanceWindow::Post(directory, cOutlookExporterClass, WM_QUIT);
    }
    if (!aSetEntry)
        return;
    // A failure here is only logged: the exporter has already been started or told to quit, and
    // that stands.
    try {
        SetOutlookExporterAutoRun(entry);
    } catch (const std::exception& aError) {
        QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib,
                       QStringLiteral("The Outlook exporter's start-up entry could not be changed: ") +
                           QString::fromLocal8Bit(aError.what()));
    }
}

void TQuorvaneConfiguration2014::OpenWebConfigurator(TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame* aPage) {
    const QString& base = BrandProduct == cPartnerProduct ? mWebConfiguratorPartner : mWebConfigurator;
    // Encoding keeps the token whole inside the query: a "+" in it goes out as "%2B" and cannot be
    // read as a blank.
    const QString address = base + QStringLiteral("?handover_token=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(mSignInResultRecord.SecurityToken));
    // The token must not stand in the opener's arguments: the browser is sent on by a page only this user can read.
    // A failure is told later, and only while the page lives.
    std::function<void()> failed;
    if (aPage != nullptr)
        failed = [aPage] { aPage->BrowserNotOpened(); };
    OpenInBrowserPrivately(address, aPage, std::move(failed));
}

TWizardStepDataSourceSettingsFrame*
TQuorvaneConfiguration2014::WizardFormGetDatasourceTypeStepFrame(QWidget* aOwner, const QString& aKind) {
    TWizardStepDataSourceSettingsFrame* page = mDatasourcePool->CreateWizardStepFrame(aKind, aOwner);
    // The cast gives null for other page types, and for a null page, which are then returned as
    // they came. The handler is kept by the page it points to, but it also holds this controller,
    // which must outlive the page.
    if (auto* webConfiguratorOnly = dynamic_cast<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame*>(page))
        webConfiguratorOnly->SetOnOpenWebconfigurator(
            [this, webConfiguratorOnly](QObject*) { OpenWebConfigurator(webConfiguratorOnly); });
    return page;
}
