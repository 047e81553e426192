/*
 * Describes credential pages as constant data: a table of rows says which values a page asks for,
 * and a page object joins such a table with its layout numbers and any fixed entries. The tables
 * are constexpr and private to this file; the page objects at the end are what the rest of the
 * program can use. Some tables serve two pages, so a change to a row can alter more than one of
 * them.
 */
#include "Unit_CredentialPagesActEssentialsToExactOnline2022.h"

namespace {

// One-letter forms of the two flags most rows carry, kept in the unnamed namespace so that they
// cannot clash elsewhere. They combine with |: in these tables a password, secret, token or
// private key has R | M, while a user name, domain or public key has R alone.
constexpr unsigned R = cRequired;
constexpr unsigned M = cMasked;

// Shared by the two pages below that pass it as Fixed. It supplies a value that none of their rows
// asks for.
constexpr TCredentialFixedEntry cDatasourceVersion5[] = {{u"DatasourceVersion", -1, u"5"}};

constexpr TCredentialRow cActEssentialsRows[] = {
    Edit(u"ApiKey", Literal(u"Api key"), R | M),
};

// The second string of an item is the key that code compares, the first is the text for the user.
// The key "custom" is repeated in the ShownFor call of cActRows; the compiler does not check that
// the two agree, so change them together. In that last item Around puts the translated word in
// front of an untranslated address pattern, and nullptr means there is no text before it.
constexpr TCredentialListItem cActRegionItems[] = {
    {Literal(u"United States (https://apius.act.com)"), u"us"},
    {Literal(u"United Kingdom (https://apiuk.act.com)"), u"uk"},
    {Literal(u"Australia (https://apiau.act.com)"), u"au"},
    {Literal(u"Europe (https://apieu.act.com)"), u"eu"},
    {Around(nullptr, Translated(u"Custom"), u" (https://{SiteName}/{DatabaseId}-api)"), u"custom"},
};
constexpr TCredentialList cActRegions{cActRegionItems};

// The CustomSite row depends on the Region row by name and key: ShownFor ties it to Region having
// the value "custom", so picking "us" or "eu" does not call for it. Renaming Region here means
// renaming it in ShownFor as well.
constexpr TCredentialRow cActRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Database", Translated(u"Database"), R),
    List(u"Region", Translated(u"Region"), cActRegions, R),
    Edit(u"CustomSite", Translated(u"Site"), R)
        .ShownFor(u"Region", u"custom")
        .Hinted(u"https://{SiteName}/{DatabaseId}-api"),
};

constexpr TCredentialRow cActiveCampaignRows[] = {
    Edit(u"AccountUrl", Translated(u"Account URL"), R),
    Edit(u"ApiUrl", Translated(u"API URL"), R),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cAdminConsultRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"SoftwareKey", Translated(u"Software key"), R | M),
};

constexpr TCredentialRow cAfasOnlineRows[] = {
    Edit(u"ParticipantNumber", Translated(u"Participant number"), R),
    Edit(u"TokenXml", Translated(u"Token XML"), R | M),
};

constexpr TCredentialRow cAfasProfitRows[] = {
    Edit(u"ProfitServicesUrl", Literal(u"Profit Services URL"), R),
    Edit(u"InSiteUrl", Literal(u"InSite URL"), R),
    Edit(u"TokenXml", Translated(u"Token XML"), R | M),
};

// Used by two pages with different CheckingTop values, 213 and 180, so a row added here has to fit
// both layouts.
constexpr TCredentialRow cDomainLoginApiKeyRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

// Only the word Domain goes through translation in the last two labels. In English, Around joins
// "Token " and "Domain" to "Token Domain", and "API " and "Domain" to "API Domain"; the space
// belongs to the prefix.
constexpr TCredentialRow cAssistPlannerRows[] = {
    Edit(u"ClientID", Translated(u"Client ID"), R),
    Edit(u"ClientSecret", Translated(u"Client secret"), R | M),
    Edit(u"TokenDomain", Around(u"Token ", Translated(u"Domain"), nullptr), R),
    Edit(u"ApiDomain", Around(u"API ", Translated(u"Domain"), nullptr), R),
};

constexpr TCredentialRow cAtlasCRMRows[] = {
    Edit(u"Url", Literal(u"URL"), R),
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
};

constexpr TCredentialRow cAuditCaseLIVERows[] = {
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"Token", Translated(u"Security token"), R | M),
};

constexpr TCredentialRow cAutoflexRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    CheckBox(u"TestEnvironment", Translated(u"Test environment"), cTickedByDefault),
};

constexpr TCredentialRow cBitrix24Rows[] = {
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"UrlToken", Literal(u"URL token"), R | M),
};

// Also shared by two pages, both with CheckingTop 159.
constexpr TCredentialRow cDomainApiKeyRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cBloxsRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R).Hinted(u"https://<domain>.bloxs.io"),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
    Edit(u"ApiSecret", Translated(u"API secret"), R | M),
};

// The flags common to the three check boxes below, named once so that the boxes stay in the same
// group.
constexpr unsigned cIncluded = cAtLeastOne | cTickedByDefault;
// The boxes are placed by At and not by their order here: the tops 102, 125 and 148 put contacts
// first, companies second and employees third, 23 apart. Contacts and companies also carry
// cTickedAtStart, which employees lacks. A box added below them would need room above the page's
// CheckingTop of 196.
constexpr TCredentialRow cCarerixRows[] = {
    Edit(u"SystemName", Translated(u"System name"), R),
    Edit(u"AccessToken", Translated(u"Access token"), R | M),
    CheckBox(u"IncludeContacts", Translated(u"Include contacts"), cIncluded | cTickedAtStart).At(12, 102),
    CheckBox(u"IncludeEmployees", Translated(u"Include employees"), cIncluded).At(12, 148),
    CheckBox(u"IncludeCompanies", Translated(u"Include companies"), cIncluded | cTickedAtStart).At(12, 125),
};

constexpr TCredentialRow cChatwootRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"AccountID", Translated(u"Account ID"), R),
    Edit(u"ApiKey", Translated(u"API Key"), R | M),
};

constexpr TCredentialRow cComelitLIVERows[] = {
    Edit(u"SecurityToken", Translated(u"Security token"), R | M),
};

constexpr TCredentialRow cConnectWiseRows[] = {
    Edit(u"Site", Literal(u"Site"), R),
    Edit(u"CompanyId", Translated(u"Company Id"), R),
    Edit(u"ApiPublicKey", Translated(u"API public key"), R),
    Edit(u"ApiPrivateKey", Translated(u"API private key"), R | M),
};

constexpr TCredentialRow cDPlanRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Tenant", Translated(u"Tenant"), R),
};

// The last row has a long label, so it is set as a note at 175 with its edit at 194, 405 wide.
// These numbers go with the page's FirstTop of 56 and CheckingTop of 250: moving the first rows
// down or adding one means shifting the note, the edit and CheckingTop too.
constexpr TCredentialRow cDynamicsEmpireLIVERows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"WebServiceUrl", Translated(u"Web service URL"), R),
    Edit(u"ScreenpopDomain",
         Translated(u"Dynamics domain override. When not empty, the dynamics:////<domain>/ urls will be changed to "
                    u"link to the provided domain"))
        .BelowNote(175)
        .At(12, 194, 405),
};

constexpr TCredentialRow cDynamicsNavisionRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"WebServiceUrl", Literal(u"WebService URL"), R).Hinted(u"https://********/Customer"),
    Edit(u"ScreenpopUrl", Literal(u"Screenpop URL"), R).Hinted(u"dynamicsnav://*******/runpage"),
};

constexpr TCredentialRow cEfficyRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Url", Literal(u"URL"), R),
};

} // namespace

// A const object at namespace scope is local to its file unless an earlier declaration says
// extern, so a new page needs that declaration before its definition here. Designated initializers
// must follow the member order of the struct, and members left out keep their defaults.
// CheckingTop is chosen for each page and does not follow from the row count: three rows go with
// 132 here but with 186 on cAutoflexPage.
const TCredentialPage cActEssentialsPage{.Rows = cActEssentialsRows, .CheckingTop = 78};
// The only page here that sets EditWidth, together with its own EditLeft.
const TCredentialPage cActPage{.Rows = cActRows, .CheckingTop = 186, .EditLeft = 115, .EditWidth = 390};
const TCredentialPage cActiveCampaignPage{.Rows = cActiveCampaignRows, .CheckingTop = 132};
const TCredentialPage cAdminConsultPage{.Rows = cAdminConsultRows, .CheckingTop = 159};
const TCredentialPage cAfasOnlinePage{
    .Rows = cAfasOnlineRows, .Fixed = cDatasourceVersion5, .CheckingTop = 132, .EditLeft = 152};
const TCredentialPage cAfasProfitPage{
    .Rows = cAfasProfitRows, .Fixed = cDatasourceVersion5, .CheckingTop = 132, .EditLeft = 152};
const TCredentialPage cApex27Page{.Rows = cInstanceDomainApiKeyRows, .CheckingTop = 159};
const TCredentialPage cArchieLIVEPage{.Rows = cDomainLoginApiKeyRows, .CheckingTop = 213};
const TCredentialPage cAssistPlannerPage{.Rows = cAssistPlannerRows, .CheckingTop = 200};
const TCredentialPage cAtlasCRMPage{.Rows = cAtlasCRMRows, .CheckingTop = 159};
const TCredentialPage cAuditCaseLIVEPage{.Rows = cAuditCaseLIVERows, .CheckingTop = 159};
const TCredentialPage cAutoflexPage{.Rows = cAutoflexRows, .CheckingTop = 186};
const TCredentialPage cAutotaskPage{.Rows = cUsernamePasswordRows, .CheckingTop = 159};
const TCredentialPage cBitrix24Page{.Rows = cBitrix24Rows, .CheckingTop = 159};
const TCredentialPage cBlokkieLIVEPage{.Rows = cDomainApiKeyRows, .CheckingTop = 159};
const TCredentialPage cBloxsPage{.Rows = cBloxsRows, .CheckingTop = 159};
const TCredentialPage cBoersWebCrmPage{.Rows = cDomainApiKeyRows, .CheckingTop = 159};
// Takes a different fixed version entry from the two pages above that use cDatasourceVersion5, so
// the entries are not interchangeable.
const TCredentialPage cCarerixPage{.Rows = cCarerixRows, .Fixed = cDatasourceVersion2, .CheckingTop = 196};
const TCredentialPage cChatwootPage{.Rows = cChatwootRows, .CheckingTop = 182};
const TCredentialPage cCobraLIVEPage{.Rows = cDomainLoginApiKeyRows, .CheckingTop = 180};
const TCredentialPage cComelitLIVEPage{.Rows = cComelitLIVERows, .CheckingTop = 159};
const TCredentialPage cConnectWisePage{.Rows = cConnectWiseRows, .CheckingTop = 159, .EditLeft = 144};
const TCredentialPage cDolibarrPage{.Rows = cInstanceDomainApiKeyRows, .CheckingTop = 159};
const TCredentialPage cDPlanPage{.Rows = cDPlanRows, .CheckingTop = 159};
const TCredentialPage cDynamicsEmpireLIVEPage{.Rows = cDynamicsEmpireLIVERows, .CheckingTop = 250, .FirstTop = 56};
const TCredentialPage cDynamicsNavisionPage{.Rows = cDynamicsNavisionRows, .CheckingTop = 159};
const TCredentialPage cEfficyPage{.Rows = cEfficyRows, .CheckingTop = 159};
