/*
 * Checks the credential pages of the data source wizard against one table, cPageCases, whose rows
 * give a page's kinds, its entries and the height of its checking label. A row's entry text is
 * parsed into TEntry records, which know both what a test writes under a key and what the page
 * must give back. The first fixture builds a page on its own and tests class, captions, masking,
 * settings and layout. The second opens the same pages in the real wizard and watches its Next
 * button and the test read it requests.
 */
#include "CredentialPagesTestSupport.h"

#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_QuorvaneConfiguration2014WizardForm.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <typeinfo>

namespace {

// One settings entry of a page as its Part gives it: "Key|caption|flags|value|role", where the caption is the one
// shown under a translator that puts "~" in front, the flags are R (required), T (required, blanks not counting),
// M (masked), B (check box), L (drop-down list), N (positive number) and F (fixed, the value is its text), the
// value is the one written (a list's code, a number's digits; texts are made up) and the role names the controls
// when it is not the key.
struct TEntry {
    QString Key;
    QString Caption;
    QString Flags;
    QString Value;
    // Needed where the control's name differs from the settings key: FlexkidsLIVE stores the key
    // Username, but its edit is Edit_ConnectorUsername. When it is empty, Name() falls back to the
    // key.
    QString Role;

    bool Is(char aFlag) const { return Flags.contains(QLatin1Char(aFlag)); }
    // T means required without an R beside it, as for FileVine's Domain, so both flags have to be
    // asked for.
    bool Required() const { return Is('R') || Is('T'); }
    // A fixed entry has no control for the user. It appears in the settings that are read but is
    // left out of the caption and input checks.
    bool Typed() const { return !Is('F'); }
    // A number counts as an edit, since N is not excluded: Vtiger's RequestsPerMinute is looked up
    // and emptied like a text input.
    bool IsEdit() const { return Typed() && !Is('B') && !Is('L'); }
    QString Name() const { return Role.isEmpty() ? Key : Role; }
    // What a test hands to the page. Text gets a blank on both sides, as in " v Domain ", so a
    // page that trims its input fails the comparison with Read(). A fixed entry is written as
    // "stale", which must not come back. A number goes in as text, such as "30".
    QVariant Written() const {
        if (Is('B'))
            return false;
        if (Is('L') || Is('N'))
            return Value;
        return Is('F') ? QStringLiteral("stale") : " v " + Key + " ";
    }
    // What the page must return for Written(). The two differ in two cases: a number comes back as
    // an integer, "30" as 30, and a fixed entry comes back as the table's value, so AfasOnline's
    // DatasourceVersion reads "5" although "stale" was written.
    QVariant Read() const {
        if (Is('B'))
            return false;
        if (Is('N'))
            return Value.toInt();
        return Is('L') || Is('F') ? Value : " v " + Key + " ";
    }
};

struct TPageCase {
    const char* Page;
    // Kind identifiers that lead to this page. Several tests take the first one without asking, so
    // the list must not be empty. Pipedrive has two.
    QStringList Kinds;
    // Top of Label_State in pixels after FinishConfiguration(), with the English captions. The
    // layout test compares it exactly, so moving that label on a page means changing this number.
    int CheckingTop;
    const char* Entries;

    // Turns the entry text into records, in table order. The separators ";" and "|" cannot be
    // escaped, so a caption or value must not contain them. An empty text, as for GoogleMapsLIVE,
    // gives no entries, and the loops over them then do nothing.
    std::vector<TEntry> Parse() const {
        std::vector<TEntry> entries;
        for (const QString& text : QString::fromUtf8(Entries).split(u';', Qt::SkipEmptyParts)) {
            // Blanks are trimmed around the whole entry, which allows the space after ";", but not
            // around a single field.
            QStringList fields = text.trimmed().split(u'|');
            // Short entries are filled up so that the five indexes below exist: "ApiKey|Api
            // key|RM" splits into three fields and gets an empty value and an empty role.
            while (fields.size() < 5)
                fields << QString();
            entries.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
        }
        return entries;
    }
};

// The pages of the credential forms, their entries in order, typed from their Parts, with the mended secrets
// masked.
const TPageCase cPageCases[] = {
    {"ActEssentials", {"actessentials simple"}, 78, "ApiKey|Api key|RM"},
    {"Act",
     {"Act"},
     186,
     "Username|~Username|R; Password|~Password|RM; Database|~Database|R; Region|~Region|RL|custom; "
     "CustomSite|~Site|R"},
    {"ActiveCampaign",
     {"activecampaign simple"},
     132,
     "AccountUrl|~Account URL|R; ApiUrl|~API URL|R; ApiKey|~API key|RM"},
    {"AdminConsult", {"AdminConsult"}, 159, "Domain|~Domain|R; SoftwareKey|~Software key|RM"},
    {"AfasOnline",
     {"afasonline simple"},
     132,
     "ParticipantNumber|~Participant number|R; TokenXml|~Token XML|RM; DatasourceVersion||F|5"},
    {"AfasProfit",
     {"afas simple"},
     132,
     "ProfitServicesUrl|Profit Services URL|R; InSiteUrl|InSite URL|R; TokenXml|~Token XML|RM; "
     "DatasourceVersion||F|5"},
    {"Apex27", {"Apex27"}, 159, "InstanceDomain|~Domain|R; ApiKey|~API key|RM"},
    {"ArchieLIVE",
     {"Archie LIVE"},
     213,
     "Domain|~Domain|R; Username|~Username|R; Password|~Password|RM; ApiKey|~API key|RM"},
    {"AssistPlanner",
     {"AssistPlanner"},
     200,
     "ClientID|~Client ID|R; ClientSecret|~Client secret|RM; TokenDomain|Token ~Domain|R; ApiDomain|API ~Domain|R"},
    {"AtlasCRM", {"AtlasCRM"}, 159, "Url|URL|R; Username|~Username|R; Password|~Password|RM"},
    {"AuditCaseLIVE", {"AuditCase LIVE"}, 159, "Domain|~Domain|R; Token|~Security token|RM"},
    {"Autoflex", {"Autoflex"}, 186, "Username|~Username|R; Password|~Password|RM; TestEnvironment|~Test environment|B"},
    {"Autotask", {"Autotask"}, 159, "Username|~Username|R; Password|~Password|RM"},
    {"Bitrix24", {"Bitrix24"}, 159, "Domain|~Domain|R; UrlToken|URL token|RM"},
    {"BlokkieLIVE", {"Blokkie LIVE"}, 159, "Domain|~Domain|R; ApiKey|~API key|RM"},
    {"Bloxs", {"Bloxs"}, 159, "Domain|~Domain|R; ApiKey|~API key|RM; ApiSecret|~API secret|RM"},
    {"BoersWebCrm", {"BoersWebCrm"}, 159, "Domain|~Domain|R; ApiKey|~API key|RM"},
    {"Carerix",
     {"carerix"},
     196,
     "SystemName|~System name|R; AccessToken|~Access token|RM; IncludeContacts|~Include contacts|B; "
     "IncludeEmployees|~Include employees|B; IncludeCompanies|~Include companies|B; DatasourceVersion||F|2"},
    {"Chatwoot", {"Chatwoot"}, 182, "Domain|~Domain|R; AccountID|~Account ID|R; ApiKey|~API Key|RM"},
    {"CobraLIVE",
     {"Cobra LIVE"},
     180,
     "Domain|~Domain|R; Username|~Username|R; Password|~Password|RM; ApiKey|~API key|RM"},
    {"ComelitLIVE", {"Comelit LIVE"}, 159, "SecurityToken|~Security token|RM"},
    {"ConnectWise",
     {"connectwise simple"},
     159,
     "Site|Site|R; CompanyId|~Company Id|R; ApiPublicKey|~API public key|R; ApiPrivateKey|~API private key|RM"},
    {"Dolibarr", {"Dolibarr"}, 159, "InstanceDomain|~Domain|R; ApiKey|~API key|RM"},
    {"DPlan", {"DPlan"}, 159, "Username|~Username|R; Password|~Password|RM; Tenant|~Tenant|R"},
    {"DynamicsEmpireLIVE",
     {"DynamicsEmpire LIVE"},
     250,
     "Username|~Username|R; Password|~Password|RM; Domain|~Domain|R; WebServiceUrl|~Web service URL|R; "
     "ScreenpopDomain|~Dynamics domain override. When not empty, the dynamics:////<domain>/ urls will be changed "
     "to link to the provided domain|"},
    {"DynamicsNavision",
     {"DynamicsNavision"},
     159,
     "Username|~Username|R; Password|~Password|RM; WebServiceUrl|WebService URL|R; ScreenpopUrl|Screenpop URL|R"},
    {"Efficy", {"Efficy"}, 159, "Username|~Username|R; Password|~Password|RM; Url|URL|R"},

    {"ExchangeWebServices", {"exchange web services"}, 159, "UserName|~Username|R; Password|~Password|RM; Url|URL|"},
    {"FasterForwardElements",
     {"FasterForwardElements"},
     159,
     "UserName|~Username|R; Secret|~Secret|RM; DataBase|~Subdomain|R; OrganisationNumber|~Organization number|; "
     "DatasourceVersion||F|2"},
    {"FileVine",
     {"FileVine"},
     180,
     "ApiKey|~API key|RM; ApiSecret|~API secret|RM; Country|~Country|RL|Canada; Domain|~Domain|T; Token|~Token|M"},
    {"FlexkidsLIVE",
     {"Flexkids LIVE"},
     300,
     "Username|~Username|R||ConnectorUsername; Password|~Password|RM||ConnectorPassword; "
     "ConnectorApiToken|~API token|RM"},
    {"ForthLIVE", {"Forth LIVE"}, 159, "ClientID|~Client ID|R; ClientSecret|~Client Secret|RM"},
    {"Freshdesk", {"freshdesk simple"}, 105, "Url|URL|R; ApiKey|Api key|RM"},
    {"Freshsales", {"Freshsales"}, 159, "InstanceUrl|~Instance domain|R; ApiKey|~API key|RM"},
    {"FreshService", {"freshservice simple"}, 159, "Url|URL|R; ApiKey|Api key|RM"},
    {"Front", {"Front"}, 80, "ApiToken|~API token|RM"},
    {"Fuse5",
     {"fuse5 simple"},
     174,
     "Url|URL|R; ApiKey|API key|RM; IncludeAccounts|~Include accounts|B; IncludeContacts|~Include contacts|B; "
     "IncludeLeads|~Include leads|B"},
    {"FysioManager", {"FysioManager"}, 159, "Username|~Client ID|R; Password|~Client secret|RM; Domain|~Domain|R"},
    {"GarageSoftware", {"GarageSoftware"}, 90, "ClientSecret|~Client secret|RM"},
    {"GoogleMapsLIVE", {"GoogleMaps LIVE"}, 100, ""},
    {"Gripp", {"Gripp"}, 159, "ApiToken|~API token|RM; Domain|~Domain|R"},
    {"HaloPSA",
     {"HaloPSA"},
     320,
     "Domain|~Domain|R||SecretDomain; ClientID|~Client ID|R||SecretClientId; ClientSecret|~Client secret|RM"},
    {"Highrise", {"highrise simple"}, 159, "Uri|URI|R; Token|~Security token|RM"},
    {"Incwo", {"Incwo"}, 159, "UserName|~Username|R; PassWord|~Password|RM; ServerAddress|URL|R"},
    {"Infolinq", {"Infolinq"}, 79, "XCode|XCode|RM"},
    {"Insightly", {"Insightly"}, 135, "apiKey|~API key|RM"},
    {"ITGlue", {"ITGlue"}, 159, "Domain|~Domain|RL|EU; ApiKey|~API key|RM"},
    {"Karlia", {"Karlia"}, 80, "ApiKey|~API key|RM"},
    {"KidsVisionLIVE", {"KidsVision LIVE"}, 159, "Username|~Username|R; Password|~Password|RM; WebServiceUrl|URL|R"},
    {"Kolibri", {"Kolibri LIVE"}, 159, "RealEstateAgencyId|RealEstateAgency ID|R"},
    {"LeadSquared", {"LeadSquared"}, 159, "AccessKey|~Access key|RM; SecretKey|~Secret key|RM"},
    {"Legalsense", {"Legalsense"}, 192, "Username|~Username|R; Password|~Password|RM; Domain|~Domain|R"},
    {"Lightspeed",
     {"Lightspeed"},
     159,
     "ApiKey|~API key|RM; ApiSecret|~API secret|RM; Language|~Language|RL|nl; Cluster|~Cluster|RL|us"},
    {"Lime", {"Lime"}, 159, "ApiKey|~API key|RM; Database|~Database|R; Server|Server|R"},
    {"MyobAcumatica",
     {"MYOBAcumatica"},
     210,
     "InstanceUrl|~Domain|R; ClientId|~Client ID|R; ClientSecret|~Client secret|RM; Username|~Username|R; "
     "Password|~Password|RM; AccessToken||F|; RefreshToken||F|"},
    {"MyPhoner", {"myphoner"}, 159, "ServerUrl|Server URL|R; APIKey|~API key|RM"},
    {"Nanny4All", {"Nanny4All"}, 200, "Username|~Username|R; Password|~Password|RM; Domain|~Domain|R"},
    {"NxtPeopleLIVE", {"NxtPeople LIVE"}, 159, "ApiToken|~API token|RM"},

    {"Odoo", {"Odoo"}, 159, "url|URL|R; database|~Database|R; user|~User|R; password|~Password|RM"},
    {"OnOffice", {"OnOffice"}, 159, "ApiToken|~API token|RM; Secret|~Secret|RM"},
    {"OnView", {"OnView"}, 159, "Username|~Username|R; Password|~Password|RM"},
    {"OpenDental", {"OpenDental"}, 159, "DeveloperAPIKey||F|Zx81Zx81Zx81Zx81; CustomAPIKey|~API key|RM"},
    {"OutSmart", {"OutSmart"}, 159, "Token|~Security token|RM"},
    {"Pipedrive", {"Pipedrive2024", "pipedrive simple"}, 159, "Url|URL|R; ApiToken|API token|RM"},
    {"PipelineDeals", {"pipelinedeals simple"}, 73, "ApiKey|Api key|RM"},
    {"QuickBase",
     {"QuickBase"},
     186,
     "Username|~Username|R; Password|~Password|RM; Apptoken|App token|RM; Domain|~Domain|R; "
     "DatabaseId|Database ID|R"},
    {"RPMTelco", {"rpmtelco simple"}, 159, "ApiKey|API key|RM"},
    {"SageCRM",
     {"SageCRM"},
     159,
     "UserName|~Web service username|R; PassWord|~Web service password|RM; Url|~Web service URL|R"},
    {"SandayLIVE",
     {"Sanday LIVE"},
     159,
     "OrganizationID|~Organization ID|R; Domain|~Domain|R; Application|~Application|L|Sanday apotheek"},
    {"Sap", {"Sap"}, 159, "Domain|API ~domain|R; ApiKey|~API key|RM"},
    {"Scibu",
     {"Scibu LIVE"},
     202,
     "Username|~Username|R; Password|~Password|RM; ClientID|~Client ID|R; ClientSecret|~Client secret|RM; "
     "Domain|~Domain|R"},
    {"Sharpspring", {"Sharpspring"}, 159, "accountID|~Account ID|R; secretKey|~Secret key|RM; url|URL|R"},
    {"Shopify", {"Shopify"}, 159, "InstanceDomain|~Domain|R; ApiKey|~API key|RM"},
    {"Simplicate", {"simplicate simple"}, 134, "Url|URL|R; ApiKey|Api key|RM; ApiSecret|Api secret|RM"},
    {"SnelStart", {"SnelStart"}, 159, "KoppelingSleutel|~Key|RM"},
    {"SugarCRMOnline", {"SugarCRMOnline"}, 159, "UserName|~Username|R; PassWord|~Password|RM; DataBase|~Database|R"},
    {"SuiteCRMOnline", {"SuiteCRMOnline"}, 159, "ClientID|~Client ID|R; ClientSecret|~Client secret|RM; URL|URL|R"},
    {"SupportPal", {"SupportPal"}, 159, "InstanceDomain|~Domain|R; ApiToken|~API token|RM"},
    {"TasTms", {"TasTms"}, 159, "Username|~Username|R; Password|~Password|RM"},
    {"TimLIVE", {"Tim LIVE"}, 159, "TenantId|~Tenant ID|R; UserId|~User ID|R; ApiKey|~API key|RM"},
    {"Topdesk", {"topdesk simple"}, 159, "Url|URL|R; UserName|~Username|R; ApplicationToken|~Application token|RM"},
    {"Trengo", {"Trengo"}, 159, "Token|~API token|RM"},
    {"Voze", {"Voze"}, 159, "InstanceDomain|~Domain|R; TenantGuid||F|{7c9e6679-7425-40de-944b-e07fc1f90ae7}"},
    {"Vtiger",
     {"vtiger simple"},
     159,
     "Url|URL|R; UserName|~Username|R; AccessKey|~Access key|RM; RequestsPerMinute|~Requests per minute|N|30"},
    {"Wealthbox", {"Wealthbox"}, 78, "AccessToken|~Access token|RM"},
    {"WebCRM", {"webCRM"}, 87, "AuthorizationCode|~Application token|RM"},
    {"WeClapp", {"WeClapp"}, 159, "AuthenticationToken|~Authentication token|RM; Domain|~Domain|R"},
    {"Workbooks", {"Workbooks"}, 130, "Api_Key|~API key|RM; Organisations|~Organizations|B; People|~People|B"},
};

class CredentialPagesTest : public CredentialPageTest {
protected:
    void SetUp() override {
        CredentialPageTest::SetUp();
        // The Voze row lists this same GUID as its fixed TenantGuid, so the two have to be changed
        // together.
        SetTenantGuid(QStringLiteral("{7c9e6679-7425-40de-944b-e07fc1f90ae7}"));
    }
    // Empties the tenant GUID that SetUp() set, so that a following test does not start with it.
    void TearDown() override { SetTenantGuid(QString()); }

    // The settings a page of aCase reads back after the Part's entries were written, with the expected ones.
    static TSettings Expected(const std::vector<TEntry>& aEntries) {
        // The order is that of the table, not the reversed one in which Shuffled() writes.
        TSettings expected;
        for (const TEntry& entry : aEntries)
            expected.push_back({entry.Key, entry.Read()});
        return expected;
    }

    // The Part's entries in reverse order, with an unknown key and, first, the first key in other letters.
    static TSettings Shuffled(const std::vector<TEntry>& aEntries) {
        // For Freshdesk, with Url and ApiKey, the keys come out as URL, ApiKey, Unknown, Url. A
        // page that read by position, or that stopped at an unknown key, would give wrong values
        // back.
        TSettings written;
        for (auto entry = aEntries.rbegin(); entry != aEntries.rend(); ++entry) {
            written.push_back({entry->Key, entry->Written()});
            if (written.size() == 1)
                written.push_back({QStringLiteral("Unknown"), QStringLiteral("u")});
        }
        // Without entries there is no front() to take, and the settings stay wholly empty.
        if (!aEntries.empty()) {
            // The other spelling stands before the real key and carries "case", so a page that
            // ignores the case of keys passes only if the later entry wins. A key already in
            // capitals is lowered instead, because raising it would give the real key again.
            const QString key = aEntries.front().Key;
            written.insert(written.begin(),
                           {key.toUpper() != key ? key.toUpper() : key.toLower(), QStringLiteral("case")});
        }
        return written;
    }

    // Every input of the page (edits, lists, boxes, radio buttons) and every caption.
    std::vector<QWidget*> Inputs() const {
        // Only direct children are taken, so an edit inside a compound control is not reported as
        // overlapping its own parent. Hidden children are included, because findChildren() does
        // not look at visibility. Labels are not collected here; the layout test adds them itself.
        std::vector<QWidget*> inputs;
        for (QWidget* child : mPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<QLineEdit*>(child) != nullptr || qobject_cast<QComboBox*>(child) != nullptr ||
                qobject_cast<QAbstractButton*>(child) != nullptr)
                inputs.push_back(child);
        return inputs;
    }
};

TEST_F(CredentialPagesTest, EveryPageIsItsOwnClassAndServesItsKinds) {
    QStringList pages;
    for (const TPageCase& c : cPageCases) {
        pages << c.Page;
        for (const QString& kind : c.Kinds) {
            SCOPED_TRACE(kind.toStdString());
            Make(kind);
            const QString className = QStringLiteral("TWizardStepDataSourceSettings") + c.Page + "Frame";
            // typeid needs the page object itself, not the pointer, to yield the class that was
            // created instead of the declared base.
            const auto& page = *mPage;
            // GCC and Clang give a class outside any namespace as its length followed by its name.
            // For Act that is 37TWizardStepDataSourceSettingsActFrame: 29 letters in front, 3 for
            // the page and 5 for Frame. A page class moved into a namespace would get another form
            // and fail here.
            EXPECT_EQ(QString::fromLatin1(typeid(page).name()), QString::number(className.size()) + className);
            EXPECT_EQ(mPage->DatasourceIdentifier(), kind);
        }
    }
    // Counted before and after removing duplicates: the first catches a row that was dropped or
    // added, the second a row that was copied without a new Page name. Both numbers change with
    // the table.
    EXPECT_EQ(pages.size(), 88);
    pages.removeDuplicates();
    EXPECT_EQ(pages.size(), 88);
}

TEST_F(CredentialPagesTest, ControlsAreNamedAndCaptionedAsThePartSays) {
    for (const TPageCase& c : cPageCases) {
        SCOPED_TRACE(c.Page);
        Make(c.Kinds.front());
        for (const TEntry& entry : c.Parse()) {
            SCOPED_TRACE(entry.Key.toStdString());
            // A check box carries its caption itself, while a list or an edit has a separate label
            // found by the same name. A fixed entry matches neither branch and is skipped.
            if (entry.Is('B')) {
                EXPECT_EQ(Box(entry.Name())->text(), entry.Caption);
            } else if (entry.Typed()) {
                EXPECT_EQ(Caption(entry.Name())->text(), entry.Caption);
                // The control is only looked up here; the L flag decides which of the two helpers
                // has to find it.
                if (entry.Is('L'))
                    DropDown(entry.Name());
                else
                    EditBox(entry.Name());
            }
        }
    }
}

// The masked edits of the pages that are not plain credential forms, by kind.
const std::map<QString, QStringList> cOtherPagesMasked = {
    {"Brightpearl", {"Edit_Token"}},
    {"Kinabase", {"Edit_Secret"}},
    {"Monday", {"Edit_ApiToken"}},
    {"TheOfficeManager", {"Edit_TenantApiGuid", "Edit_UserApiGuid"}},
    {"Redtail", {"Edit_Password"}},
    {"Adsolut", {"Edit_ClientSecret"}},
    {"Clio", {"Edit_ClientSecret"}},
    {"HelpScout", {"Edit_AppSecret"}},
    {"NeoCRM", {"Edit_ClientSecret"}},
    {"ServiceNow", {"Edit_ClientSecret"}},
    {"Smokeball", {}},
};

// Every input that grants access by itself (a password, secret, token, API or access key) shows "*" on every page of
// every kind, while identifiers stay readable; a page with edits that neither table lists fails, so a new page is
// checked too.
TEST_F(CredentialPagesTest, EveryInputThatGrantsAccessIsMaskedOnEveryPage) {
    // Starts from the kinds outside cPageCases. The loop then adds those of the table, whose
    // masked edits follow from the M flags.
    std::map<QString, QStringList> expected = cOtherPagesMasked;
    for (const TPageCase& c : cPageCases) {
        // For FlexkidsLIVE the flags give Edit_ConnectorPassword, through its role, and
        // Edit_ConnectorApiToken; Edit_PersonPassword is added by name below.
        QStringList masked;
        for (const TEntry& entry : c.Parse())
            if (entry.Is('M'))
                masked << QStringLiteral("Edit_") + entry.Name();
        // The passwords of the sign-in mode that the table does not list.
        if (c.Page == QLatin1String("FlexkidsLIVE"))
            masked << QStringLiteral("Edit_PersonPassword");
        if (c.Page == QLatin1String("HaloPSA"))
            masked << QStringLiteral("Edit_Password");
        // Pipedrive's two kinds share one page, so both get the same list.
        for (const QString& kind : c.Kinds)
            expected[kind] = masked;
    }
    // The loop below runs over the pool and so cannot notice a listed kind that the pool lacks.
    // Counting the hits and comparing them with the size of expected does.
    std::size_t listedKinds = 0;
    for (int index = 0; index < mPool.DatasourceTypeCount(); ++index) {
        const QString kind = mPool.GetDatasourceTypeIdentifier(index);
        SCOPED_TRACE(kind.toStdString());
        Make(kind);
        QStringList masked;
        QStringList edits;
        // Searches the whole tree, unlike Inputs(), so an edit nested in a panel is judged too.
        for (QLineEdit* edit : mPage->findChildren<QLineEdit*>()) {
            edits << edit->objectName();
            if (edit->echoMode() == QLineEdit::Password)
                masked << edit->objectName();
        }
        const auto listed = expected.find(kind);
        // A kind without a listing passes only if its page has no edits. The names found are
        // compared with an empty list, so a failure prints them. The continue keeps the end
        // iterator from being read below.
        if (listed == expected.end()) {
            EXPECT_EQ(edits, QStringList()) << "a page with edits is listed with its masked ones";
            continue;
        }
        ++listedKinds;
        // Both sides are sorted, since the order of the page's children need not be that of the
        // table. An empty list is a real demand: for Smokeball no edit may be masked.
        QStringList expectedMasked = listed->second;
        expectedMasked.sort();
        masked.sort();
        EXPECT_EQ(masked, expectedMasked);
    }
    EXPECT_EQ(listedKinds, expected.size()) << "every listed kind is in the pool";
}

TEST_F(CredentialPagesTest, WrittenSettingsReadBackAsThePartsEntries) {
    for (const TPageCase& c : cPageCases) {
        SCOPED_TRACE(c.Page);
        Make(c.Kinds.front());
        const std::vector<TEntry> entries = c.Parse();
        // The input is out of order, holds a foreign key and has "stale" for the fixed entries.
        // Equality with Expected() therefore shows that the page picks its values by key and
        // supplies the fixed ones itself.
        mPage->SetDatasourceSettings(Shuffled(entries));
        EXPECT_GT(mStateChanges, 0);
        EXPECT_TRUE(SameSettings(mPage->DatasourceSettings(), Expected(entries)));
        // The test read must carry the same settings as the page gives back, or a connection would
        // be tried with other values than those kept.
        EXPECT_TRUE(SameSettings(TestReadSettings(), Expected(entries)));
        // Written again, the settings are read back the same.
        mPage->SetDatasourceSettings(mPage->DatasourceSettings());
        // This time the input was the page's own output, so a number went in as it was read and a
        // fixed entry with its real value instead of "stale".
        EXPECT_TRUE(SameSettings(mPage->DatasourceSettings(), Expected(entries)));
    }
}

TEST_F(CredentialPagesTest, MissingKeysEmptyTheInputs) {
    for (const TPageCase& c : cPageCases) {
        SCOPED_TRACE(c.Page);
        Make(c.Kinds.front());
        const std::vector<TEntry> entries = c.Parse();
        // Filled first, so that an empty edit afterwards was cleared by the second call and not
        // merely left untouched.
        mPage->SetDatasourceSettings(Shuffled(entries));
        mPage->SetDatasourceSettings({});
        // Boxes, lists and fixed entries are not looked at. A number input has to be empty as
        // well, so a missing RequestsPerMinute may not show as 0.
        for (const TEntry& entry : entries)
            if (entry.IsEdit()) {
                EXPECT_TRUE(EditBox(entry.Name())->text().isEmpty()) << entry.Key.toStdString();
            }
    }
}

TEST_F(CredentialPagesTest, NoInputOverlapsAnotherAndCheckingStandsBelowThem) {
    // The pages' callbacks refer to this one object and so follow the language set on it in the
    // loop.
    TQuorvaneConfiguration2014Translator translator;
    for (const quint16 language : {cLanguageIdEnglish, cLanguageIdGerman, cLanguageIdDutch}) {
        translator.SetLanguageId(language);
        for (const TPageCase& c : cPageCases) {
            SCOPED_TRACE(std::string(c.Page) + " in language " + std::to_string(language));
            Make(c.Kinds.front());
            // Set before ApplyStaticLanguage(), so that the captions measured below are those of
            // the language under test.
            mPage->SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });
            mPage->ApplyStaticLanguage();
            std::vector<QWidget*> widgets = Inputs();
            // Taken from the inputs alone, before the labels join the list, so a caption that
            // reaches lower does not raise the limit for the checking label.
            int lowest = 0;
            for (QWidget* input : widgets)
                lowest = std::max(lowest, input->geometry().bottom());
            // The header, the state label and the help image are left out of the overlap check.
            // The state label gets its own check after FinishConfiguration().
            for (QLabel* label : mPage->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (label->objectName() != QLatin1String("Label_Header") &&
                    label->objectName() != QLatin1String("Label_State") &&
                    label->objectName() != QLatin1String("Image_HelpPdf"))
                    widgets.push_back(label);
            for (std::size_t i = 0; i < widgets.size(); ++i) {
                // right() is the last column inside the widget, x + width - 1, so an input at x
                // 500 may be at most 246 wide.
                EXPECT_LE(widgets[i]->geometry().right(), 745) << widgets[i]->objectName().toStdString();
                // Starting at i + 1 looks at each pair once and never compares a widget with
                // itself. Widgets that only touch pass, because intersects() needs a shared pixel.
                for (std::size_t j = i + 1; j < widgets.size(); ++j)
                    EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                        << widgets[i]->objectName().toStdString() << " and " << widgets[j]->objectName().toStdString();
            }
            // Called before the label's position is read, since CheckingTop is the height the
            // label has after this call.
            mPage->FinishConfiguration();
            const int checkingTop = mPage->findChild<QLabel*>(QStringLiteral("Label_State"))->y();
            // bottom() is the last row inside an input, so a label that starts one pixel lower
            // passes: an input at y 100 with height 25 has bottom 124, and 125 is enough.
            EXPECT_GT(checkingTop, lowest);
            // In German and Dutch only the order is checked; the table's height holds for English.
            if (language == cLanguageIdEnglish) {
                EXPECT_EQ(checkingTop, c.CheckingTop);
            }
        }
    }
}

// The page in the real wizard, opened for a recognition of its kind: Next follows every required input.
class CredentialPagesInTheWizardTest : public CredentialPagesTest {
protected:
    void SetUp() override {
        CredentialPagesTest::SetUp();
        // When this fails, gtest skips the test body but still calls TearDown(), which copes with
        // a wizard that was never made.
        ASSERT_TRUE(mFolder.isValid());
        mWizard = std::make_unique<TQuorvaneConfiguration2014WizardForm>(nullptr, mFolder.path());
        // The wizard gets its settings pages from the fixture's pool through this callback, with
        // the owner it names itself.
        mWizard->SetOnGetDatasourceTypeStepFrame([this](QObject*, QWidget* aOwner, const QString& aKind) {
            return mPool.CreateWizardStepFrame(aKind, aOwner);
        });
        // The request is only recorded, and no data source is read.
        mWizard->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aKind, const QString&, const TSettings& aSettings, int aCount, bool) {
                mTestReads.push_back({aKind, aSettings, aCount});
            });
    }
    void TearDown() override {
        // The wizard goes first, because its callbacks use this fixture and its pool.
        mWizard.reset();
        CredentialPagesTest::TearDown();
    }

    // The settings page of the wizard, opened for a recognition of aKind with aSettings.
    TWizardStepDataSourceSettingsFrame* Open(const QString& aKind, const TSettings& aSettings) {
        TQuorvane2014CommunicationEventReplicatorInfoRecord record;
        // Comes before the assignments, which then replace just the fields this test needs.
        InitReplicatorInfoRecord(record);
        record.ReplicatorId = QStringLiteral("R1");
        record.DatasourceType = aKind;
        record.DatasourceSettings = aSettings;
        mWizard->UpdateReplicator(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
        // Must come before the search: a child of a window that is not shown is not visible, and
        // no page would be found.
        mWizard->show();
        // The pages have no meta-object of their own.
        TWizardStepDataSourceSettingsFrame* shown = nullptr;
        // The search therefore goes over all widgets and picks the pages by dynamic_cast. Only a
        // visible page counts; without one the result is null, which the caller asserts.
        for (QWidget* widget : mWizard->findChildren<QWidget*>())
            if (auto* page = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(widget); page && page->isVisible())
                shown = page;
        return shown;
    }

    bool NextEnabled() const { return mWizard->findChild<QPushButton*>(QStringLiteral("Button_Next"))->isEnabled(); }

    // Declared before the wizard and so destroyed after it, which keeps the folder in place as
    // long as the wizard exists.
    QTemporaryDir mFolder;
    std::unique_ptr<TQuorvaneConfiguration2014WizardForm> mWizard;
};

TEST_F(CredentialPagesInTheWizardTest, EmptyingARequiredInputDisablesNextAtOnce) {
    for (const TPageCase& c : cPageCases) {
        SCOPED_TRACE(c.Page);
        const std::vector<TEntry> entries = c.Parse();
        // These are the values a page gives back, with no "stale" among them, so the same settings
        // can be compared with the request at the end.
        TSettings settings = Expected(entries);
        // The table's boxes read false. They are ticked here so that the loop below can untick one
        // at a time while the others stay on.
        for (auto& entry : settings)
            if (VariantKind(entry.Value) == TVariantKind::Boolean)
                entry.Value = true;
        // One wizard serves all rows; each Open() gives the same replicator another kind with its
        // settings.
        TWizardStepDataSourceSettingsFrame* page = Open(c.Kinds.front(), settings);
        ASSERT_NE(page, nullptr);
        // Next has to start enabled, or finding it disabled later would prove nothing about the
        // emptied input.
        ASSERT_TRUE(NextEnabled());
        for (const TEntry& entry : entries) {
            SCOPED_TRACE(entry.Key.toStdString());
            if (entry.Is('B')) {
                auto* box = page->findChild<QCheckBox*>(QStringLiteral("CheckBox_") + entry.Name());
                ASSERT_NE(box, nullptr);
                // Autoflex has a single box, so there Next must stay enabled with none ticked.
                box->setChecked(false);
                EXPECT_TRUE(NextEnabled()) << "the other boxes are ticked";
                box->setChecked(true);
            } else if (entry.Is('L')) {
                auto* list = page->findChild<QComboBox*>(QStringLiteral("ComboBox_") + entry.Name());
                ASSERT_NE(list, nullptr);
                const int index = list->currentIndex();
                // Index -1 selects nothing. ITGlue's Domain, flagged RL, must then disable Next,
                // while SandayLIVE's Application has only L and leaves it enabled.
                list->setCurrentIndex(-1);
                EXPECT_EQ(NextEnabled(), !entry.Required());
                list->setCurrentIndex(index);
            } else if (entry.Typed()) {
                auto* edit = page->findChild<QLineEdit*>(QStringLiteral("Edit_") + entry.Name());
                ASSERT_NE(edit, nullptr);
                const QString text = edit->text();
                edit->clear();
                EXPECT_EQ(NextEnabled(), !entry.Required());
                edit->setText(QStringLiteral("  "));
                // Two blanks satisfy an R input but not a T one: for FileVine's Domain the
                // expression is false, for its ApiKey true.
                EXPECT_EQ(NextEnabled(), !entry.Is('T') || entry.Is('N'));
                edit->setText(text);
            }
            // Holds only if the input was restored, so the next entry is again tested with the
            // others filled.
            EXPECT_TRUE(NextEnabled());
        }
        // Next sends the page's kind and settings to the test read.
        mTestReads.clear();
        QTest::mouseClick(mWizard->findChild<QPushButton*>(QStringLiteral("Button_Next")), Qt::LeftButton);
        ASSERT_EQ(mTestReads.size(), 1u);
        EXPECT_EQ(mTestReads[0].Kind, c.Kinds.front());
        // The inputs were emptied and refilled above, so this also shows that restored values
        // reach the request unchanged, outer blanks and ticked boxes included.
        EXPECT_TRUE(SameSettings(mTestReads[0].Settings, settings));
    }
}

} // namespace
