/*
 * Describes a group of credential forms as constant tables of rows, each table handed to a
 * TCredentialPage together with a few layout numbers. None of these pages has modes, so the rows
 * hang directly under the page. Some pages also take fixed entries, whose values come from a
 * function instead of the user. Such a function is stored as a pointer and its result is not part
 * of the constant tables. Tables and helpers are private to this source, while the pages stand
 * outside the unnamed namespace.
 */
#include "Unit_CredentialPagesOdooToWorkbooks.h"

#include "Unit_InstallationSettings.h"

namespace {

// Short names for the two flags that fill most rows. They are bits, so R | M marks a row as both
// required and masked.
constexpr unsigned R = cRequired;
constexpr unsigned M = cMasked;

constexpr TCredentialRow cOdooRows[] = {
    Edit(u"url", Literal(u"URL"), R),
    Edit(u"database", Translated(u"Database"), R),
    Edit(u"user", Translated(u"User"), R),
    Edit(u"password", Translated(u"Password"), R | M),
};

constexpr TCredentialRow cOnOfficeRows[] = {
    Edit(u"ApiToken", Translated(u"API token"), R | M),
    Edit(u"Secret", Translated(u"Secret"), R | M),
};

constexpr TCredentialRow cOpenDentalRows[] = {
    Edit(u"CustomAPIKey", Translated(u"API key"), R | M),
};
// The vendor's identifier of this integrator, an installation setting.
QString OpenDentalDeveloperKey() {
    // Builds the settings object at each call and takes one field from it, so the value is not
    // kept here between calls.
    return InstallationSettings().OpenDentalDeveloperKey;
}
// The entry holds the address of OpenDentalDeveloperKey and nullptr in the place of a literal
// text. A constexpr table cannot hold a value that is only known at run time, and the settings are
// not read while static objects are being set up.
constexpr TCredentialFixedEntry cOpenDentalDeveloperKey[] = {{u"DeveloperAPIKey", 0, nullptr, OpenDentalDeveloperKey}};

constexpr TCredentialRow cOutSmartRows[] = {
    Edit(u"Token", Translated(u"Security token"), R | M),
};

constexpr TCredentialRow cPipedriveRows[] = {
    Edit(u"Url", Literal(u"URL"), R),
    Edit(u"ApiToken", Literal(u"API token"), R | M),
};

constexpr TCredentialRow cPipelineDealsRows[] = {
    Edit(u"ApiKey", Literal(u"Api key"), R | M),
};

constexpr TCredentialRow cQuickBaseRows[] = {
    Edit(u"Username", Translated(u"Username"), R),   Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Apptoken", Literal(u"App token"), R | M), Edit(u"Domain", Translated(u"Domain"), R),
    Edit(u"DatabaseId", Literal(u"Database ID"), R),
};

constexpr TCredentialRow cRPMTelcoRows[] = {
    Edit(u"ApiKey", Literal(u"API key"), R | M),
};

// The labels speak of a web service, but the keys are the plain UserName, PassWord and Url. The
// longer labels go with the larger EditLeft of the page.
constexpr TCredentialRow cSageCRMRows[] = {
    Edit(u"UserName", Translated(u"Web service username"), R),
    Edit(u"PassWord", Translated(u"Web service password"), R | M),
    Edit(u"Url", Translated(u"Web service URL"), R),
};

// Text and value are the same for both items. They are still separate members, so a change to the
// wording shown should leave the value alone.
constexpr TCredentialListItem cSandayApplicationItems[] = {
    {Literal(u"Sanday huisarts"), u"Sanday huisarts"},
    {Literal(u"Sanday apotheek"), u"Sanday apotheek"},
};
constexpr TCredentialList cSandayApplications{cSandayApplicationItems, 0, 0, true};

// The Application row has no R, so unlike the two edits above it is not marked as required.
constexpr TCredentialRow cSandayLIVERows[] = {
    Edit(u"OrganizationID", Translated(u"Organization ID"), R),
    Edit(u"Domain", Translated(u"Domain"), R),
    List(u"Application", Translated(u"Application"), cSandayApplications),
};

// The first label is put together from a fixed prefix and a translated word in lower case: Domain
// becomes domain, and the label API domain. Only the word goes through translation, not the
// prefix.
constexpr TCredentialRow cSapRows[] = {
    Edit(u"Domain", Around(u"API ", LowerCase(Translated(u"Domain")), nullptr), R),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

// The five rows fill the slots 0 to 4, each once. Domain is listed last but has slot 0, which
// moves the other four down by one: Username, first in the list, has slot 1. A new row needs a
// free slot, or the numbers have to be dealt out again.
constexpr TCredentialRow cScibuRows[] = {
    Edit(u"Username", Translated(u"Username"), R).InSlot(1),
    Edit(u"Password", Translated(u"Password"), R | M).InSlot(2),
    Edit(u"ClientID", Translated(u"Client ID"), R).InSlot(3),
    Edit(u"ClientSecret", Translated(u"Client secret"), R | M).InSlot(4),
    Edit(u"Domain", Translated(u"Domain"), R).InSlot(0).GreyHinted(u"<domain>.scibu.com"),
};

constexpr TCredentialRow cSharpspringRows[] = {
    Edit(u"accountID", Translated(u"Account ID"), R),
    Edit(u"secretKey", Translated(u"Secret key"), R | M),
    Edit(u"url", Literal(u"URL"), R),
};

// All three rows are placed by hand. The steps are uneven, 29 from 48 to 77 and 27 from 77 to 104,
// so a row put in between means new numbers for those after it.
constexpr TCredentialRow cSimplicateRows[] = {
    Edit(u"Url", Literal(u"URL"), R).At(0, 48),
    Edit(u"ApiKey", Literal(u"Api key"), R | M).At(0, 77),
    Edit(u"ApiSecret", Literal(u"Api secret"), R | M).At(0, 104),
};

constexpr TCredentialRow cSnelStartRows[] = {
    Edit(u"KoppelingSleutel", Translated(u"Key"), R | M),
};

constexpr TCredentialRow cSugarCRMOnlineRows[] = {
    Edit(u"UserName", Translated(u"Username"), R),
    Edit(u"PassWord", Translated(u"Password"), R | M),
    Edit(u"DataBase", Translated(u"Database"), R),
};

constexpr TCredentialRow cSuiteCRMOnlineRows[] = {
    Edit(u"ClientID", Translated(u"Client ID"), R),
    Edit(u"ClientSecret", Translated(u"Client secret"), R | M),
    Edit(u"URL", Literal(u"URL"), R),
};

constexpr TCredentialRow cSupportPalRows[] = {
    Edit(u"InstanceDomain", Translated(u"Domain"), R),
    Edit(u"ApiToken", Translated(u"API token"), R | M),
};

// These labels are built the other way round, with nullptr for the prefix and a fixed ending: the
// translated Tenant gives Tenant ID. The API key has an ordinary label.
constexpr TCredentialRow cTimLIVERows[] = {
    Edit(u"TenantId", Around(nullptr, Translated(u"Tenant"), u" ID"), R),
    Edit(u"UserId", Around(nullptr, Translated(u"User"), u" ID"), R),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cTopdeskRows[] = {
    Edit(u"Url", Literal(u"URL"), R),
    Edit(u"UserName", Translated(u"Username"), R),
    Edit(u"ApplicationToken", Translated(u"Application token"), R | M),
};

constexpr TCredentialRow cTrengoRows[] = {
    Edit(u"Token", Translated(u"API token"), R | M),
};

constexpr TCredentialRow cVozeRows[] = {
    Edit(u"InstanceDomain", Translated(u"Domain"), R).GreyHinted(u"Full base domain for screenpop"),
};
// The tenant of the current sign-in, taken anew at each read.
constexpr TCredentialFixedEntry cVozeTenant[] = {{u"TenantGuid", 1, nullptr, GetTenantGuid}};

// The request limit carries cPositiveNumber without R, in line with its hint that an empty field
// means the maximum. Adding R would contradict the hint.
constexpr TCredentialRow cVtigerRows[] = {
    Edit(u"Url", Literal(u"URL"), R),
    Edit(u"UserName", Translated(u"Username"), R),
    Edit(u"AccessKey", Translated(u"Access key"), R | M),
    Edit(u"RequestsPerMinute", Translated(u"Requests per minute"), cPositiveNumber)
        .GreyHinted(u"Leave empty for maximum"),
};

constexpr TCredentialRow cWealthboxRows[] = {
    Edit(u"AccessToken", Translated(u"Access token"), R | M),
};

constexpr TCredentialRow cWebCRMRows[] = {
    Edit(u"AuthorizationCode", Translated(u"Application token"), R | M),
};

constexpr TCredentialRow cWeClappRows[] = {
    Edit(u"AuthenticationToken", Translated(u"Authentication token"), R | M),
    Edit(u"Domain", Translated(u"Domain"), R).GreyHinted(u"https://<domain>.weclapp.com"),
};

// Unlike a box that is only part of the group, both boxes below start ticked, so the ticked flags
// are part of the shared value.
constexpr unsigned cIncluded = cAtLeastOne | cTickedAtStart | cTickedByDefault;
constexpr TCredentialRow cWorkbooksRows[] = {
    Edit(u"Api_Key", Translated(u"API key"), R | M),
    CheckBox(u"Organisations", Translated(u"Organizations"), cIncluded).At(12, 77),
    CheckBox(u"People", Translated(u"People"), cIncluded).At(12, 100),
};

} // namespace

// CheckingTop is left out, so the page takes the default of TCredentialPage. The same goes for
// cQuickBasePage, cVtigerPage and cWealthboxPage, which a change of that default would move too.
const TCredentialPage cOdooPage{.Rows = cOdooRows};
const TCredentialPage cOnOfficePage{.Rows = cOnOfficeRows, .CheckingTop = 159};
// cUsernamePasswordRows also serves cTasTmsPage, so both forms change together with it.
const TCredentialPage cOnViewPage{.Rows = cUsernamePasswordRows, .CheckingTop = 159};
// The developer key reaches the page through Fixed and not through Rows, so the form asks the user
// for the API key only.
const TCredentialPage cOpenDentalPage{.Rows = cOpenDentalRows, .Fixed = cOpenDentalDeveloperKey, .CheckingTop = 159};
const TCredentialPage cOutSmartPage{.Rows = cOutSmartRows, .CheckingTop = 159};
const TCredentialPage cPipedrivePage{.Rows = cPipedriveRows, .CheckingTop = 159};
const TCredentialPage cPipelineDealsPage{.Rows = cPipelineDealsRows, .CheckingTop = 73};
const TCredentialPage cQuickBasePage{.Rows = cQuickBaseRows};
const TCredentialPage cRPMTelcoPage{.Rows = cRPMTelcoRows, .CheckingTop = 159};
// The edits begin at 176 and are 281 wide, so they end at 457. Three other pages use the same
// pair; when one number changes, the other has to change by as much to keep that right edge.
const TCredentialPage cSageCRMPage{.Rows = cSageCRMRows, .CheckingTop = 159, .EditLeft = 176, .EditWidth = 281};
const TCredentialPage cSandayLIVEPage{.Rows = cSandayLIVERows, .CheckingTop = 159};
const TCredentialPage cSapPage{.Rows = cSapRows, .CheckingTop = 159};
const TCredentialPage cScibuPage{.Rows = cScibuRows, .CheckingTop = 202, .FirstTop = 61};
const TCredentialPage cSharpspringPage{.Rows = cSharpspringRows, .CheckingTop = 159, .EditLeft = 176, .EditWidth = 281};
const TCredentialPage cShopifyPage{.Rows = cInstanceDomainApiKeyRows, .CheckingTop = 159};
const TCredentialPage cSimplicatePage{.Rows = cSimplicateRows, .CheckingTop = 134};
const TCredentialPage cSnelStartPage{.Rows = cSnelStartRows, .CheckingTop = 159};
const TCredentialPage cSugarCRMOnlinePage{
    .Rows = cSugarCRMOnlineRows, .CheckingTop = 159, .EditLeft = 176, .EditWidth = 281};
const TCredentialPage cSuiteCRMOnlinePage{
    .Rows = cSuiteCRMOnlineRows, .CheckingTop = 159, .EditLeft = 176, .EditWidth = 281};
const TCredentialPage cSupportPalPage{.Rows = cSupportPalRows, .CheckingTop = 159};
const TCredentialPage cTasTmsPage{.Rows = cUsernamePasswordRows, .CheckingTop = 159};
const TCredentialPage cTimLIVEPage{.Rows = cTimLIVERows, .CheckingTop = 159};
// Starts at 128 with a width of 289 and so ends at 417. cWeClappPage reaches the same edge with
// 144 and 273.
const TCredentialPage cTopdeskPage{.Rows = cTopdeskRows, .CheckingTop = 159, .EditLeft = 128, .EditWidth = 289};
const TCredentialPage cTrengoPage{.Rows = cTrengoRows, .CheckingTop = 159};
// The tenant entry is fixed, so the single row shown is the domain.
const TCredentialPage cVozePage{
    .Rows = cVozeRows, .Fixed = cVozeTenant, .CheckingTop = 159, .EditWidth = 425, .FirstTop = 51};
const TCredentialPage cVtigerPage{.Rows = cVtigerRows, .EditLeft = 160};
const TCredentialPage cWealthboxPage{.Rows = cWealthboxRows};
const TCredentialPage cWebCRMPage{.Rows = cWebCRMRows, .CheckingTop = 87, .EditLeft = 152};
const TCredentialPage cWeClappPage{.Rows = cWeClappRows, .CheckingTop = 159, .EditLeft = 144, .EditWidth = 273};
// The two boxes stand at 77 and 100, and 130 lies below both. A third box in the same step of 23
// would come to 123, too close to leave CheckingTop as it is.
const TCredentialPage cWorkbooksPage{.Rows = cWorkbooksRows, .CheckingTop = 130};
