#include "Unit_QuorvaneConfiguration2014.h"

#include "Unit_BrandingConfig.h"
#include "Unit_Shell.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"

#include <QFile>
#include <QUrl>

namespace {

const QString cPartnerProduct = QStringLiteral("Palvoro Tallyline");

} // namespace

void TQuorvaneConfiguration2014::OpenWebConfigurator() {
    const QString& base = BrandProduct == cPartnerProduct ? mWebConfiguratorPartner : mWebConfigurator;
    const QString address = base + QStringLiteral("?handover_token=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(mSignInResultRecord.SecurityToken));
    // The token must not stand in the opener's arguments: the browser is sent on by a page only this user can read.
    if (!mForwardingPage.isEmpty())
        QFile::remove(mForwardingPage);
    mForwardingPage = WriteForwardingPage(address);
    if (mForwardingPage.isEmpty()) {
        qWarning("The hand-over page could not be written");
        return;
    }
    qint64 processId = 0;
    ShellOpen(mForwardingPage, QString(), QString(), processId);
}

TWizardStepDataSourceSettingsFrame*
TQuorvaneConfiguration2014::WizardFormGetDatasourceTypeStepFrame(QWidget* aOwner, const QString& aKind) {
    TWizardStepDataSourceSettingsFrame* page = mDatasourcePool->CreateWizardStepFrame(aKind, aOwner);
    if (auto* webConfiguratorOnly = dynamic_cast<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame*>(page))
        webConfiguratorOnly->SetOnOpenWebconfigurator([this](QObject*) { OpenWebConfigurator(); });
    return page;
}
