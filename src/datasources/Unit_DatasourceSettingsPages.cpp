/*
 * Turns the name of a settings page into a new page object. Each row of a constant table pairs a
 * name with a function that constructs one page class, and CreateDatasourceSettingsPage walks the
 * rows until a name matches. The rows of the credential forms come from list macros, which apply
 * the row macro to one form name after another; the other pages have rows written out by hand. A
 * new page needs its header included here and a row in the table.
 */
#include "Unit_DatasourceSettingsPages.h"

#include "Unit_CredentialPagesActEssentialsToExactOnline2022.h"
#include "Unit_CredentialPagesExchangeWebServicesToNxtPeopleLIVE.h"
#include "Unit_CredentialPagesOdooToWorkbooks.h"
#include "Unit_WizardStepDataSourceSettingsBrightpearlFrame.h"
#include "Unit_WizardStepDataSourceSettingsDatevFrame.h"
#include "Unit_WizardStepDataSourceSettingsKinabaseFrame.h"
#include "Unit_WizardStepDataSourceSettingsMondayFrame.h"
#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"
#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"
#include "Unit_WizardStepDataSourceSettingsTheOfficeManagerFrame.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"
#include "Unit_WizardStepDataSourceSettingsAdsolutFrame.h"
#include "Unit_WizardStepDataSourceSettingsClioFrame.h"
#include "Unit_WizardStepDataSourceSettingsHelpScoutFrame.h"
#include "Unit_WizardStepDataSourceSettingsNeoCRMFrame.h"
#include "Unit_WizardStepDataSourceSettingsServiceNowFrame.h"
#include "Unit_WizardStepDataSourceSettingsSmokeballFrame.h"
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"
#include "Unit_WizardStepDataSourceSettingsExquiseFrame.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"
#include "Unit_WizardStepDataSourceSettingsOutlookFrame.h"
#include "Unit_WizardStepDataSourceSettingsTextFileFrame.h"

namespace {

using TCreatePage = TWizardStepDataSourceSettingsFrame* (*)(QWidget*, const QString&, const QString&);

// A constructor has no address to put in a table, so each page class gets a plain function of the
// one type TCreatePage. The class must be complete here and derive from the frame class, else the
// returned pointer does not convert.
template <class TPage>
TWizardStepDataSourceSettingsFrame* Create(QWidget* aOwner, const QString& aIdentifier, const QString& aHeader) {
    return new TPage(aOwner, aIdentifier, aHeader);
}

// Holds only pointers to a literal and a function, so the whole table can be constexpr.
struct TPageRow {
    const char* Page;
    TCreatePage CreatePage;
};

// The row of the credential form named Name.
#define QRV_CREDENTIAL_PAGE_ROW(Name) {#Name, Create<TWizardStepDataSourceSettings##Name##Frame>},

// The pages by the name the table of kinds gives them.
constexpr TPageRow cPages[] = {
    QRV_CREDENTIAL_PAGES_ACTESSENTIALS_TO_EXACTONLINE2022(QRV_CREDENTIAL_PAGE_ROW)
    QRV_CREDENTIAL_PAGES_EXCHANGEWEBSERVICES_TO_NXTPEOPLELIVE(QRV_CREDENTIAL_PAGE_ROW)
    QRV_CREDENTIAL_PAGES_ODOO_TO_WORKBOOKS(QRV_CREDENTIAL_PAGE_ROW)
    {"WebConfiguratorOnly", Create<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame>},
    {"Adsolut", Create<TWizardStepDataSourceSettingsAdsolutFrame>},
    {"Clio", Create<TWizardStepDataSourceSettingsClioFrame>},
    {"HelpScout", Create<TWizardStepDataSourceSettingsHelpScoutFrame>},
    {"NeoCRM", Create<TWizardStepDataSourceSettingsNeoCRMFrame>},
    {"ServiceNow", Create<TWizardStepDataSourceSettingsServiceNowFrame>},
    {"Smokeball", Create<TWizardStepDataSourceSettingsSmokeballFrame>},
    {"Brightpearl", Create<TWizardStepDataSourceSettingsBrightpearlFrame>},
    {"Datev", Create<TWizardStepDataSourceSettingsDatevFrame>},
    {"Kinabase", Create<TWizardStepDataSourceSettingsKinabaseFrame>},
    {"Monday", Create<TWizardStepDataSourceSettingsMondayFrame>},
    {"PerfectViewOnline", Create<TWizardStepDataSourceSettingsPerfectViewOnlineFrame>},
    {"Redtail", Create<TWizardStepDataSourceSettingsRedtailFrame>},
    {"TheOfficeManager", Create<TWizardStepDataSourceSettingsTheOfficeManagerFrame>},
    {"Excel", Create<TWizardStepDataSourceSettingsExcelFrame>},
    {"Exquise", Create<TWizardStepDataSourceSettingsExquiseFrame>},
    {"TextFile", Create<TWizardStepDataSourceSettingsTextFileFrame>},
    {"Odbc", Create<TWizardStepDataSourceSettingsOdbcFrame>},
    {"Outlook", Create<TWizardStepDataSourceSettingsOutlookFrame>},
};

} // namespace

// The comparison regards case and the first matching row wins, so a second row with the same name
// would never be reached. "Excel" leads to Create<TWizardStepDataSourceSettingsExcelFrame>, while
// "excel" does not match that row.
TWizardStepDataSourceSettingsFrame* CreateDatasourceSettingsPage(const QString& aPage, QWidget* aOwner,
                                                                 const QString& aIdentifier, const QString& aHeader) {
    for (const TPageRow& row : cPages)
        if (aPage == QLatin1String(row.Page))
            return row.CreatePage(aOwner, aIdentifier, aHeader);
    // A caller must be ready for this: the kinds of the datasource pool hand the result on without
    // a check.
    return nullptr;
}
