/*
 * Holds the table of datasource kinds and answers questions about a kind by its identifier. The
 * pool's constructor makes one object for each table row, and the public methods pass a small
 * lambda to WithDatasource, which finds the object, or makes a temporary one for an unknown
 * identifier, and asks it. Flags and texts come from the row; three kinds override their subheader
 * and summary. Texts to translate go from the kind through its translate event back to the pool,
 * which uses its own mTranslateEvent. The table order is the index order that callers see.
 */
#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"

#include "Unit_DatasourceSettingsPages.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <QCoreApplication>

namespace {

// How a kind differs from the defaults (the cloud can read it, every other flag off).
enum : unsigned {
    // Each value is a bit of its own, so a row can combine them with |. The ExcelFile row has 32 +
    // 16 + 2 = 50: translated header, base method and not readable by the cloud. A new flag needs
    // the next free bit, 64.
    cLiveSearch = 1,
    // The one flag that turns something off: a row with 0 can be read by the cloud.
    cNotCloud = 2,
    cCloudOnly = 4,
    cHidden = 8,
    cBase = 16,
    // Without this bit the header is shown as it stands in the table, as a product name is; with
    // it the header is a text for the translator, marked with QT_TR_NOOP in its row.
    cHeaderTranslated = 32,
};

// One kind: its class is TQuorvaneConfiguration2014Datasource + Kind, its settings page's class
// TWizardStepDataSourceSettings + Page + Frame.
struct TDatasourceKindRow {
    // CreateDatasource chooses the class by this name. Only "ExcelFile", "Odbc" and "TextFile"
    // lead to a class of their own; renaming one of these rows without the comparison there would
    // silently give it the general texts.
    const char* Kind;
    // The key WithDatasource searches for. It must differ between rows, since the first match
    // wins, and it need not resemble Kind: the Odbc row has "adodb". A changed key no longer finds
    // the row for recognitions stored with the old one.
    const char16_t* Identifier;
    // For display only, not a key: the rows ExactOnline and ExactOnline2022 have the same header.
    const char16_t* Header;
    // Must be a name that CreateDatasourceSettingsPage knows, else the kind gets no page. Rows may
    // share a page, as the many with "WebConfiguratorOnly" do, and as Pipedrive2024 and Pipedrive
    // do.
    const char* Page;
    // A combination of the flags above; 0 for a kind that the cloud can read and that has nothing
    // else special.
    unsigned Differs;
};

// The kinds in the order the data-source type page lists them.
constexpr TDatasourceKindRow cDatasourceKinds[] = {
    {"ActEssentials", u"actessentials simple", u"Act! Essentials", "ActEssentials", 0},                            // 0
    {"Act", u"Act", u"Act! Cloud", "Act", 0},                                                                      // 1
    {"ActiveCampaign", u"activecampaign simple", u"ActiveCampaign", "ActiveCampaign", 0},                          // 2
    {"AdminConsult", u"AdminConsult", u"Admin Consult", "AdminConsult", 0},                                        // 3
    {"AdminPulse", u"AdminPulse", u"AdminPulse", "WebConfiguratorOnly", 0},                                        // 4
    {"Adsolut", u"Adsolut", u"Adsolut", "Adsolut", 0},                                                             // 5
    {"AfasOnline", u"afasonline simple", u"Afas Online", "AfasOnline", 0},                                         // 6
    {"AfasProfit", u"afas simple", u"Afas Profit", "AfasProfit", 0},                                               // 7
    {"Apex27", u"Apex27", u"Apex27", "Apex27", 0},                                                                 // 8
    {"ArchieLIVE", u"Archie LIVE", u"Archie", "ArchieLIVE", cLiveSearch},                                          // 9
    {"AssistPlanner", u"AssistPlanner", u"AssistPlanner", "AssistPlanner", 0},                                     // 10
    {"AtlasCRM", u"AtlasCRM", u"Atlas CRM", "AtlasCRM", 0},                                                        // 11
    {"AuditCaseLIVE", u"AuditCase LIVE", u"AuditCase", "AuditCaseLIVE", cLiveSearch},                              // 12
    {"Autoflex", u"Autoflex", u"Autoflex", "Autoflex", 0},                                                         // 13
    {"Autotask", u"Autotask", u"Autotask", "Autotask", 0},                                                         // 14
    {"Bitrix24", u"Bitrix24", u"Bitrix24", "Bitrix24", 0},                                                         // 15
    {"BlokkieLIVE", u"Blokkie LIVE", u"Blokkie", "BlokkieLIVE", cLiveSearch},                                      // 16
    {"Bloxs", u"Bloxs", u"Bloxs", "Bloxs", 0},                                                                     // 17
    {"BoersWebCrm", u"BoersWebCrm", u"BoersWeb CRM", "BoersWebCrm", 0},                                            // 18
    {"Brightpearl", u"Brightpearl", u"Brightpearl", "Brightpearl", 0},                                             // 19
    {"Bullhorn", u"Bullhorn", u"Bullhorn", "WebConfiguratorOnly", 0},                                              // 20
    {"BusinessCentral", u"BusinessCentral", u"Business Central", "WebConfiguratorOnly", 0},                        // 21
    {"Carerix", u"carerix", u"Carerix", "Carerix", 0},                                                             // 22
    {"Chatwoot", u"Chatwoot", u"Chatwoot", "Chatwoot", 0},                                                         // 23
    {"Clio", u"Clio", u"Clio", "Clio", 0},                                                                         // 24
    {"CobraLIVE", u"Cobra LIVE", u"Cobra", "CobraLIVE", cLiveSearch},                                              // 25
    {"ComelitLIVE", u"Comelit LIVE", u"Comelit", "ComelitLIVE", cLiveSearch},                                      // 26
    {"ConnectWise", u"connectwise simple", u"ConnectWise", "ConnectWise", 0},                                      // 27
    {"Datev", u"Datev", u"Datev", "Datev", 0},                                                                     // 28
    {"Dolibarr", u"Dolibarr", u"Dolibarr", "Dolibarr", 0},                                                         // 29
    {"DPlan", u"DPlan", u"DPlan", "DPlan", 0},                                                                     // 30
    {"DynamicsEmpireLIVE", u"DynamicsEmpire LIVE", u"Dynamics Empire", "DynamicsEmpireLIVE", cLiveSearch},         // 31
    {"DynamicsNavision", u"DynamicsNavision", u"Microsoft Dynamics Navision", "DynamicsNavision", 0},              // 32
    {"Efficy", u"Efficy", u"Efficy", "Efficy", 0},                                                                 // 33
    {"ExchangeWebServices", u"exchange web services", u"Exchange Web Services", "ExchangeWebServices", cNotCloud}, // 34
    {"ExactOnline", u"exactonline simple", u"Exact Online", "WebConfiguratorOnly", cHidden},                       // 35
    {"ExactOnline2022", u"ExactOnline", u"Exact Online", "WebConfiguratorOnly", 0},                                // 36
    {"ExcelFile", u"excel", QT_TR_NOOP(u"Excel file"), "Excel", cHeaderTranslated | cBase | cNotCloud},            // 37
    {"Exquise", u"exquise exporter", u"Exquise", "Exquise", cNotCloud},                                            // 38
    {"FasterForwardElements", u"FasterForwardElements", u"FasterForward Elements", "FasterForwardElements", 0},    // 39
    {"FileVine", u"FileVine", u"FileVine", "FileVine", 0},                                                         // 40
    {"FlexkidsLIVE", u"Flexkids LIVE", u"Flexkids", "FlexkidsLIVE", cLiveSearch},                                  // 41
    {"ForthLIVE", u"Forth LIVE", u"Forth", "ForthLIVE", cLiveSearch},                                              // 42
    {"Freshdesk", u"freshdesk simple", u"Freshdesk", "Freshdesk", 0},                                              // 43
    {"Freshsales", u"Freshsales", u"Freshsales", "Freshsales", 0},                                                 // 44
    {"FreshService", u"freshservice simple", u"FreshService", "FreshService", 0},                                  // 45
    {"Front", u"Front", u"Front", "Front", 0},                                                                     // 46
    {"Fuse5", u"fuse5 simple", u"Fuse5", "Fuse5", 0},                                                              // 47
    {"FysioManager", u"FysioManager", u"Fysio manager", "FysioManager", 0},                                        // 48
    {"GarageSoftware", u"GarageSoftware", u"Garage Software", "GarageSoftware", 0},                                // 49
    {"GoHighLevel", u"GoHighLevel", u"Go HighLevel", "WebConfiguratorOnly", 0},                                    // 50
    {"GoogleMapsLIVE", u"GoogleMaps LIVE", u"Google Maps", "GoogleMapsLIVE", cLiveSearch},                         // 51
    {"Gripp", u"Gripp", u"Gripp", "Gripp", 0},                                                                     // 52
    {"GSuite", u"GSuite", u"GSuite", "WebConfiguratorOnly", 0},                                                    // 53
    {"HaloPSA", u"HaloPSA", u"HaloPSA", "HaloPSA", 0},                                                             // 54
    {"HelpScout", u"HelpScout", u"HelpScout", "HelpScout", 0},                                                     // 55
    {"Highrise", u"highrise simple", u"Highrise", "Highrise", 0},                                                  // 56
    {"HubSpot", u"hubspot simple", u"HubSpot", "WebConfiguratorOnly", 0},                                          // 57
    {"Incwo", u"Incwo", u"Incwo", "Incwo", 0},                                                                     // 58
    {"Infolinq", u"Infolinq", u"Infolinq", "Infolinq", 0},                                                         // 59
    {"InfusionSoft", u"Infusionsoft", u"InfusionSoft", "WebConfiguratorOnly", 0},                                  // 60
    {"Insightly", u"Insightly", u"Insightly", "Insightly", 0},                                                     // 61
    {"Intercom", u"Intercom", u"Intercom", "WebConfiguratorOnly", 0},                                              // 62
    {"ITGlue", u"ITGlue", u"ITGlue", "ITGlue", 0},                                                                 // 63
    {"Jobber", u"Jobber", u"Jobber", "WebConfiguratorOnly", 0},                                                    // 64
    {"Karlia", u"Karlia", u"Karlia", "Karlia", 0},                                                                 // 65
    {"KidsVisionLIVE", u"KidsVision LIVE", u"KidsVision LIVE", "KidsVisionLIVE", cLiveSearch},                     // 66
    {"Kinabase", u"Kinabase", u"Kinabase", "Kinabase", 0},                                                         // 67
    {"Kolibri", u"Kolibri LIVE", u"Kolibri", "Kolibri", cLiveSearch},                                              // 68
    {"Kleos", u"Kleos", u"Kleos", "WebConfiguratorOnly", 0},                                                       // 69
    {"LawVu", u"LawVu", u"LawVu", "WebConfiguratorOnly", 0},                                                       // 70
    {"LeadSquared", u"LeadSquared", u"LeadSquared", "LeadSquared", 0},                                             // 71
    {"Legalsense", u"Legalsense", u"Legalsense", "Legalsense", 0},                                                 // 72
    {"Lightspeed", u"Lightspeed", u"Lightspeed", "Lightspeed", 0},                                                 // 73
    {"Lime", u"Lime", u"Lime", "Lime", 0},                                                                         // 74
    {"MicrosoftDynamicsOnline", u"msdcrmonline odata simple", u"Microsoft Dynamics Online", "WebConfiguratorOnly",
     0},                                                                                                         // 75
    {"Monday", u"Monday", u"Monday", "Monday", 0},                                                               // 76
    {"Moneybird", u"Moneybird", u"Moneybird", "WebConfiguratorOnly", 0},                                         // 77
    {"Myob", u"MYOB", u"MYOB", "WebConfiguratorOnly", 0},                                                        // 78
    {"MyobAcumatica", u"MYOBAcumatica", u"MYOB Acumatica", "MyobAcumatica", 0},                                  // 79
    {"MyPhoner", u"myphoner", u"MyPhoner", "MyPhoner", 0},                                                       // 80
    {"Nanny4All", u"Nanny4All", u"Nanny4All", "Nanny4All", 0},                                                   // 81
    {"NeoCRM", u"NeoCRM", u"NeoCRM", "NeoCRM", 0},                                                               // 82
    {"NxtPeopleLIVE", u"NxtPeople LIVE", u"NxtPeople", "NxtPeopleLIVE", cLiveSearch},                            // 83
    {"Odbc", u"adodb", QT_TR_NOOP(u"ODBC connection"), "Odbc", cHeaderTranslated | cBase | cNotCloud},           // 84
    {"Odoo", u"Odoo", u"Odoo", "Odoo", 0},                                                                       // 85
    {"Office", u"Office", u"Office", "WebConfiguratorOnly", 0},                                                  // 86
    {"OnOffice", u"OnOffice", u"OnOffice", "OnOffice", 0},                                                       // 87
    {"OnView", u"OnView", u"OnView", "OnView", 0},                                                               // 88
    {"OpenDental", u"OpenDental", u"OpenDental", "OpenDental", 0},                                               // 89
    {"Outlook", u"outlook exporter", u"Outlook", "Outlook", cNotCloud},                                          // 90
    {"Outreach", u"Outreach", u"Outreach", "WebConfiguratorOnly", 0},                                            // 91
    {"OutSmart", u"OutSmart", u"OutSmart", "OutSmart", 0},                                                       // 92
    {"PerfectViewOnline", u"perfectviewonline simple", u"PerfectView Online", "PerfectViewOnline", 0},           // 93
    {"Pipedrive2024", u"Pipedrive2024", u"Pipedrive", "Pipedrive", 0},                                           // 94
    {"Pipedrive", u"pipedrive simple", u"Pipedrive", "Pipedrive", cHidden},                                      // 95
    {"PipelineDeals", u"pipelinedeals simple", u"Pipeline Deals", "PipelineDeals", 0},                           // 96
    {"Podio", u"Podio", u"Podio", "WebConfiguratorOnly", 0},                                                     // 97
    {"QuickBase", u"QuickBase", u"QuickBase", "QuickBase", 0},                                                   // 98
    {"QuickBooks", u"QuickBooks", u"QuickBooks", "WebConfiguratorOnly", 0},                                      // 99
    {"Redtail", u"Redtail", u"Redtail", "Redtail", 0},                                                           // 100
    {"RPMTelco", u"rpmtelco simple", u"RPM Telco", "RPMTelco", 0},                                               // 101
    {"Salesforce", u"salesforce simple", u"Salesforce", "WebConfiguratorOnly", 0},                               // 102
    {"SageCRM", u"SageCRM", u"Sage CRM", "SageCRM", cNotCloud},                                                  // 103
    {"SandayLIVE", u"Sanday LIVE", u"Sanday", "SandayLIVE", cLiveSearch},                                        // 104
    {"Sap", u"Sap", u"SAP", "Sap", 0},                                                                           // 105
    {"Scibu", u"Scibu LIVE", u"Scibu", "Scibu", cLiveSearch},                                                    // 106
    {"ServiceNow", u"ServiceNow", u"ServiceNow", "ServiceNow", 0},                                               // 107
    {"Sharpspring", u"Sharpspring", u"Sharpspring", "Sharpspring", 0},                                           // 108
    {"Shopify", u"Shopify", u"Shopify", "Shopify", 0},                                                           // 109
    {"Simplicate", u"simplicate simple", u"Simplicate", "Simplicate", 0},                                        // 110
    {"Smokeball", u"Smokeball", u"Smokeball", "Smokeball", 0},                                                   // 111
    {"SnelStart", u"SnelStart", u"SnelStart", "SnelStart", 0},                                                   // 112
    {"SugarCRMOnline", u"SugarCRMOnline", u"Sugar CRM Online", "SugarCRMOnline", 0},                             // 113
    {"SuiteCRMOnline", u"SuiteCRMOnline", u"SuiteCRM Online", "SuiteCRMOnline", 0},                              // 114
    {"SupportPal", u"SupportPal", u"SupportPal", "SupportPal", 0},                                               // 115
    {"TasTms", u"TasTms", u"TAS-tms", "TasTms", 0},                                                              // 116
    {"Teamleader", u"Teamleader", u"Teamleader", "WebConfiguratorOnly", 0},                                      // 117
    {"TextFile", u"csv/text file", QT_TR_NOOP(u"Text file"), "TextFile", cHeaderTranslated | cBase | cNotCloud}, // 118
    {"TheOfficeManager", u"TheOfficeManager", u"The Office Manager", "TheOfficeManager", 0},                     // 119
    {"TimLIVE", u"Tim LIVE", u"Tim", "TimLIVE", cLiveSearch},                                                    // 120
    {"Topdesk", u"topdesk simple", u"Topdesk", "Topdesk", 0},                                                    // 121
    {"Trengo", u"Trengo", u"Trengo", "Trengo", 0},                                                               // 122
    {"TribeCRM", u"tribecrm", u"TribeCRM", "WebConfiguratorOnly", 0},                                            // 123
    {"Voze", u"Voze", u"Voze", "Voze", cCloudOnly},                                                              // 124
    {"Vtiger", u"vtiger simple", u"vtiger", "Vtiger", 0},                                                        // 125
    {"Wealthbox", u"Wealthbox", u"Wealthbox", "Wealthbox", 0},                                                   // 126
    {"WebConfiguratorOnly", u"WebConfiguratorOnly", u"Webconfigurator", "WebConfiguratorOnly", 0},               // 127
    {"WebCRM", u"webCRM", u"webCRM", "WebCRM", 0},                                                               // 128
    {"WeClapp", u"WeClapp", u"WeClapp", "WeClapp", 0},                                                           // 129
    {"Workbooks", u"Workbooks", u"Workbooks", "Workbooks", 0},                                                   // 130
    {"Zendesk", u"Zendesk", u"Zendesk", "WebConfiguratorOnly", cHidden},                                         // 131
    {"ZendeskLegacy", u"zendesklegacy simple", u"Zendesk Legacy", "WebConfiguratorOnly", cHidden},               // 132
    {"ZendeskOauth", u"ZendeskOauth", u"Zendesk", "WebConfiguratorOnly", 0},                                     // 133
    {"Zoho", u"zohocrm simple", u"Zoho", "WebConfiguratorOnly", 0},                                              // 134
    {"ZohoBigin", u"ZohoBigin", u"Zoho Bigin", "WebConfiguratorOnly", 0},                                        // 135
    {"ZohoDesk", u"ZohoDesk", u"ZohoDesk", "WebConfiguratorOnly", 0},                                            // 136
    {"ZohoEU", u"zohocrm2 simple", u"Zoho EU", "WebConfiguratorOnly", 0},                                        // 137
    {"ZohoRecruit", u"ZohoRecruit", u"Zoho Recruit", "WebConfiguratorOnly", 0},                                  // 138
};
// The constructor reads as many rows as cDatasourceTypeCount says, so a row added or removed must
// change that constant too; at present the rows run from 0 to 138, which makes 139. The check does
// not cover cTextFileIndex: a row put in or taken out before the TextFile row must change that
// index by hand, and also the numbers in the row comments.
static_assert(std::size(cDatasourceKinds) == TQuorvaneConfiguration2014DatasourcePool::cDatasourceTypeCount);

// Answers questions about an empty identifier.
constexpr int cTextFileIndex = 118;
// The page for an identifier that is in no row. The name must be one of the page table, so that an
// unknown kind still gets a settings page.
const char* const cWebConfiguratorOnlyPage = "WebConfiguratorOnly";

// A kind as its row of the table describes it.
class TTableDatasource : public TQuorvaneConfiguration2014Datasource {
public:
    // The members are values of their own, so the object does not depend on the table or on the
    // caller's strings.
    TTableDatasource(const QString& aIdentifier, const QString& aHeader, const QString& aPage, unsigned aDiffers)
        : mIdentifier(aIdentifier), mHeader(aHeader), mPage(aPage), mDiffers(aDiffers) {}

    bool BaseMethod() const override { return (mDiffers & cBase) != 0; }
    // Reversed against the other flags, because the bit says what the kind cannot do. For the
    // ExcelFile row 50 & 2 is 2, so the answer is false; for a row with 0 it is true.
    bool CloudMethod() const override { return (mDiffers & cNotCloud) == 0; }
    bool CloudOnly() const override { return (mDiffers & cCloudOnly) != 0; }
    // Translated at each call and not once in the constructor, since no translator is set yet at
    // that time and the language may differ later. The default Subheader and GetSummary put this
    // text in their sentence, so they follow the same choice.
    QString Header() const override { return (mDiffers & cHeaderTranslated) != 0 ? Translate(mHeader) : mHeader; }
    // Only a flag for those who list the kinds: a hidden kind is still found by its identifier and
    // answers every question.
    bool HiddenMethod() const override { return (mDiffers & cHidden) != 0; }
    QString Identifier() const override { return mIdentifier; }
    bool LiveSearchMethod() const override { return (mDiffers & cLiveSearch) != 0; }
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(QWidget* aOwner) const override {
        // The page gets the identifier and header as texts and no pointer to this object, so a
        // page can also be made from the temporary kind of WithDatasource. The result is nullptr
        // when mPage names no page.
        return CreateDatasourceSettingsPage(mPage, aOwner, Identifier(), Header());
    }

protected:
    // The setting aKey as text; empty when it is missing.
    static QString Setting(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aKey) {
        return GetIdentifierValue(aSettings, aKey, QString()).toString();
    }

private:
    // Constant after construction. The pool shares one object among all questions about a kind, so
    // no answer can change what a later one gives.
    const QString mIdentifier;
    const QString mHeader;
    const QString mPage;
    const unsigned mDiffers;
};

// Names the file in the summary and has its own sentences instead of the "$Application" ones, in
// which the caption "Excel file" would stand as if it were an application. The flags and the page
// still come from the row.
class TQuorvaneConfiguration2014DatasourceExcelFile : public TTableDatasource {
public:
    using TTableDatasource::TTableDatasource;

    QString Subheader() const override { return Translate(QStringLiteral("Use an excel file to gain recognition")); }
    QString GetSummary(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        // Only the sentence is translated; the path is added afterwards as it was stored. With
        // File "contacts.xlsx" this gives "Recognition from excel file contacts.xlsx", and without
        // that setting the text ends in a space.
        return Translate(QStringLiteral("Recognition from excel file")) + u' ' +
               Setting(aSettings, QStringLiteral("File"));
    }
};

// Its summary depends on the settings: a recognition reads either by a query of the user or from a
// table, and the text tells which.
class TQuorvaneConfiguration2014DatasourceOdbc : public TTableDatasource {
public:
    using TTableDatasource::TTableDatasource;

    QString Subheader() const override {
        return Translate(QStringLiteral("Use an ODBC connection to gain recognition"));
    }
    QString GetSummary(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        // The query goes before the table: when both are set, the table name is not mentioned. The
        // test is for an empty text only, so a query of just spaces still counts as a custom
        // query.
        if (!Setting(aSettings, QStringLiteral("query")).isEmpty())
            return Translate(QStringLiteral("Recognition from ODBC by custom query"));
        // With no query and tablename "Contacts" this gives "Recognition from ODBC table
        // Contacts".
        return Translate(QStringLiteral("Recognition from ODBC table")) + u' ' +
               Setting(aSettings, QStringLiteral("tablename"));
    }
};

// Also the kind that answers for an empty identifier, so its texts and flags are what a
// recognition without a stored type shows.
class TQuorvaneConfiguration2014DatasourceTextFile : public TTableDatasource {
public:
    using TTableDatasource::TTableDatasource;

    QString Subheader() const override { return Translate(QStringLiteral("Use a text file to gain recognition")); }
    QString GetSummary(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        // The key here is "filename", while the Excel kind keeps its path under "File"; the two
        // are not interchangeable.
        return Translate(QStringLiteral("Recognition from import file")) + u' ' +
               Setting(aSettings, QStringLiteral("filename"));
    }
};

// The kind of a row: the kinds with texts of their own are their own classes.
std::unique_ptr<TQuorvaneConfiguration2014Datasource> CreateDatasource(const TDatasourceKindRow& aRow) {
    // The literals of the table become strings here, once for each row when the pool is made. Kind
    // and Page are plain char literals; Identifier and Header are UTF-16.
    const QString kind = QString::fromLatin1(aRow.Kind);
    const QString identifier = QString::fromUtf16(aRow.Identifier);
    const QString header = QString::fromUtf16(aRow.Header);
    const QString page = QString::fromLatin1(aRow.Page);
    // Compared by Kind and not by Identifier, which for these three rows is "excel", "adodb" and
    // "csv/text file".
    if (kind == QLatin1String("ExcelFile"))
        return std::make_unique<TQuorvaneConfiguration2014DatasourceExcelFile>(identifier, header, page, aRow.Differs);
    if (kind == QLatin1String("Odbc"))
        return std::make_unique<TQuorvaneConfiguration2014DatasourceOdbc>(identifier, header, page, aRow.Differs);
    if (kind == QLatin1String("TextFile"))
        return std::make_unique<TQuorvaneConfiguration2014DatasourceTextFile>(identifier, header, page, aRow.Differs);
    // Every other row needs no class of its own: its texts are the default sentences with the
    // header filled in.
    return std::make_unique<TTableDatasource>(identifier, header, page, aRow.Differs);
}

} // namespace

// Makes all kinds at once, so the later methods can use mDatasources without a check for null.
TQuorvaneConfiguration2014DatasourcePool::TQuorvaneConfiguration2014DatasourcePool() {
    for (int i = 0; i < cDatasourceTypeCount; ++i) {
        // Row i becomes object i. GetDatasourceTypeIdentifier and cTextFileIndex both rely on the
        // two orders being the same.
        mDatasources[i] = CreateDatasource(cDatasourceKinds[i]);
        // The lambda keeps a pointer to the pool, so the pool must stay at its address as long as
        // its kinds are used. It asks the pool at each call and does not copy mTranslateEvent, so
        // a translator set after construction reaches all kinds.
        mDatasources[i]->SetOnTranslate([this](QObject*, const QString& aText) { return DatasourceTranslate(aText); });
    }
}

TQuorvaneConfiguration2014DatasourcePool::~TQuorvaneConfiguration2014DatasourcePool() = default;

// The last step for a text of any kind: the kind's Translate calls its own event, that event calls
// this method, and this one hands the text to the pool's event. The sender object is not used on
// this way, so nullptr is passed.
QString TQuorvaneConfiguration2014DatasourcePool::DatasourceTranslate(const QString& aText) const {
    return TranslateText(mTranslateEvent, nullptr, aText);
}

// The kind with aType as identifier, else the text-file kind for an empty identifier, else a kind made for aType.
template <class TAsk>
auto TQuorvaneConfiguration2014DatasourcePool::WithDatasource(const QString& aType, const TAsk& aAsk) {
    // Compares exactly, with regard to case: "excel" finds the Excel kind, while "Excel" passes
    // every row and becomes an unknown kind. The methods that use this template must stand below
    // it, since its return type is deduced from the body; the three returns call the same aAsk and
    // so agree on that type.
    for (const auto& datasource : mDatasources)
        if (datasource->Identifier() == aType)
            return aAsk(*datasource);
    // A type that is not set is answered as a text file: a base method that the cloud cannot read.
    if (aType.isEmpty())
        return aAsk(*mDatasources[cTextFileIndex]);
    // The identifier doubles as header and no flag is set. For aType "Foo" the header is "Foo",
    // the subheader "Use $Application to gain recognition" is filled with "Foo", the cloud method
    // is true and the other flags are false. Callers therefore cannot tell from an answer that the
    // type is unknown.
    TTableDatasource unknown(aType, aType, QLatin1String(cWebConfiguratorOnlyPage), 0);
    // The header is not translated here, but the default subheader and summary are, so the
    // temporary kind needs the translator as well.
    unknown.SetOnTranslate([this](QObject*, const QString& aText) { return DatasourceTranslate(aText); });
    // The kind ends with this call, so aAsk must return a value and must not keep a reference or
    // pointer to it.
    return aAsk(unknown);
}

// Lets a caller walk the kinds from 0 up to cDatasourceTypeCount - 1 in table order; index 37
// gives "excel". The other methods take the identifier that this one returns.
QString TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeIdentifier(int aIndex) {
    // An index out of range gives an empty string. Passed on to the other methods, that string
    // would be answered as the text-file kind, so a loop must end by the count and not by an empty
    // header.
    if (aIndex < 0 || aIndex >= cDatasourceTypeCount)
        return QString();
    return mDatasources[aIndex]->Identifier();
}

// Different identifiers can give the same header, so the result cannot be turned back into a type.
QString TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeHeader(const QString& aType) {
    return WithDatasource(aType, [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.Header(); });
}

// Three kinds answer with a sentence of their own; for the others the header is put into the
// general one, as in "Use Clio to gain recognition".
QString TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeSubheader(const QString& aType) {
    return WithDatasource(aType, [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.Subheader(); });
}

// True for the Excel, ODBC and text-file rows and, by way of the text-file kind, for an empty
// type.
bool TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeBaseMethod(const QString& aType) {
    return WithDatasource(aType, [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.BaseMethod(); });
}

// An unknown type gives true, because a kind made for it has no flag set.
bool TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeCloudMethod(const QString& aType) {
    return WithDatasource(aType, [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.CloudMethod(); });
}

// Separate from GetDatasourceTypeCloudMethod: that one tells whether the cloud can read the kind,
// this one whether its requests may go nowhere else. A row with both cCloudOnly and cNotCloud
// would contradict itself, and nothing checks for that.
bool TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeCloudOnly(const QString& aType) {
    return WithDatasource(aType, [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.CloudOnly(); });
}

// Ask this before offering a kind. The hidden row "pipedrive simple" has the same caption as
// "Pipedrive2024", so a list that ignored the flag would show that caption twice.
bool TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeHiddenMethod(const QString& aType) {
    return WithDatasource(aType,
                          [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.HiddenMethod(); });
}

// Comes from the flag in the row and not from the ending of the identifier: an unknown type "Foo
// LIVE" gives false. A new live-search row therefore needs cLiveSearch as well as its name.
bool TQuorvaneConfiguration2014DatasourcePool::GetDatasourceTypeLiveSearchMethod(const QString& aType) {
    return WithDatasource(aType,
                          [](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.LiveSearchMethod(); });
}

// The new page belongs to aOwner, not to the pool. An unknown type gets the page for the web
// configurator, with aType as both its identifier and its header; nullptr comes back only when the
// row's page name is not in the page table.
TWizardStepDataSourceSettingsFrame*
TQuorvaneConfiguration2014DatasourcePool::CreateWizardStepFrame(const QString& aType, QWidget* aOwner) {
    return WithDatasource(aType, [aOwner](const TQuorvaneConfiguration2014Datasource& aKind) {
        return aKind.CreateWizardStepFrame(aOwner);
    });
}

// Most kinds ignore aSettings and give the general sentence with their header; the Excel, ODBC and
// text-file kinds read their file, query or table from it. The settings must fit aType, since a
// key that is not there reads as empty and just leaves the name out of the text.
QString TQuorvaneConfiguration2014DatasourcePool::GetDatasourceSummary(
    const QString& aType, const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Capturing the settings by reference is enough, because the lambda runs before WithDatasource
    // returns and the answer is a string of its own.
    return WithDatasource(
        aType, [&aSettings](const TQuorvaneConfiguration2014Datasource& aKind) { return aKind.GetSummary(aSettings); });
}
