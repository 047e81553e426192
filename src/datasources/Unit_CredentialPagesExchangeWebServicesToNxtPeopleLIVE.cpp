/*
 * Describes credential forms as constant tables: a form is a TCredentialPage built from rows, or
 * from modes that bring rows of their own. A row gives a key, a label and flags, while choice
 * lists, key lists and fixed entries are tables that rows, modes and pages refer to by name. Each
 * table therefore has to stand before the table or page that uses it. The tables sit in an unnamed
 * namespace, so short names such as R and cIncluded stay private to this source, and the pages
 * follow outside it. The tables have static storage, so a page may refer to them for the whole
 * run.
 */
#include "Unit_CredentialPagesExchangeWebServicesToNxtPeopleLIVE.h"

namespace {

// R and M are bit flags, joined with | where a row needs both, as the password rows do. A row
// without R is not marked as required.
constexpr unsigned R = cRequired;
constexpr unsigned M = cMasked;

// The URL row has no flags, so unlike the two sign-in rows it is neither marked as required nor
// masked.
constexpr TCredentialRow cExchangeWebServicesRows[] = {
    Edit(u"UserName", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Url", Literal(u"URL")),
};

// The first argument of a row is its key and the second only the text shown: the key DataBase
// appears as Subdomain. A label can change without touching the key.
constexpr TCredentialRow cFasterForwardElementsRows[] = {
    Edit(u"UserName", Translated(u"Username"), R),
    Edit(u"Secret", Translated(u"Secret"), R | M),
    Edit(u"DataBase", Translated(u"Subdomain"), R),
    Edit(u"OrganisationNumber", Translated(u"Organization number")),
};

// Each item pairs the text shown with the value behind it. The host is part of the text only: the
// first item stands for the plain value United States, so a new host in the text leaves the value
// as it is.
constexpr TCredentialListItem cFileVineCountryItems[] = {
    {Literal(u"United States (app.filevine.com)"), u"United States"},
    {Literal(u"Canada (app.filevine.ca)"), u"Canada"},
};
constexpr TCredentialList cFileVineCountries{cFileVineCountryItems, 0, 1};

// Two rows depart from the usual flags: Domain takes cRequiredTrimmed in place of R, and Token is
// masked without being required.
constexpr TCredentialRow cFileVineRows[] = {
    Edit(u"ApiKey", Translated(u"API key"), R | M),
    Edit(u"ApiSecret", Translated(u"API secret"), R | M),
    List(u"Country", Translated(u"Country"), cFileVineCountries, R),
    Edit(u"Domain", Translated(u"Domain"), cRequiredTrimmed),
    Edit(u"Token", Translated(u"Token"), M),
};

// Both sign-in modes have rows with the keys Username and Password, so Named gives those rows
// names of their own: ConnectorUsername here, PersonUsername in the user rows. The API token goes
// without, since its key occurs in one mode only.
constexpr TCredentialRow cFlexkidsCompanyRows[] = {
    Edit(u"Username", Translated(u"Username"), R).Named("ConnectorUsername"),
    Edit(u"Password", Translated(u"Password"), R | M).Named("ConnectorPassword"),
    Edit(u"ConnectorApiToken", Translated(u"API token"), R | M),
};
constexpr TCredentialRow cFlexkidsUserRows[] = {
    Edit(u"Username", Translated(u"Username"), R).Named("PersonUsername"),
    Edit(u"Password", Translated(u"Password"), R | M).Named("PersonPassword"),
    Edit(u"PersonDomain", Translated(u"Domain"), R),
    Edit(u"PersonApplicationType", Translated(u"Application type"), R),
};
// Names a key that only the company rows have. Username and Password would not tell the modes
// apart, since both sets of rows contain them; for the user rows PersonDomain plays the same part.
constexpr const char16_t* cFlexkidsCompanyKeys[] = {u"ConnectorApiToken"};
constexpr const char16_t* cFlexkidsUserKeys[] = {u"PersonDomain"};
// A mode ties its rows to its key list. The two are linked by the text of the key alone, so a key
// renamed in the rows has to be renamed in the list by hand; the compiler does not notice a
// mismatch.
constexpr TCredentialMode cFlexkidsModes[] = {
    {"ConnectorLogin", Literal(u"Signin with company credentials"), 48, cFlexkidsCompanyRows, cFlexkidsCompanyKeys},
    {"PersonLogin", Literal(u"Signin with user credentials"), 160, cFlexkidsUserRows, cFlexkidsUserKeys},
};

constexpr TCredentialRow cForthLIVERows[] = {
    Edit(u"ClientID", Translated(u"Client ID"), R),
    Edit(u"ClientSecret", Translated(u"Client Secret"), R | M),
};

// Shared by cFreshdeskPage and cFreshServicePage, so a change to a row here changes both forms.
// The two pages differ only in CheckingTop, 105 against 159.
constexpr TCredentialRow cUrlApiKeyRows[] = {
    Edit(u"Url", Literal(u"URL"), R),
    Edit(u"ApiKey", Literal(u"Api key"), R | M),
};

constexpr TCredentialRow cFreshsalesRows[] = {
    Edit(u"InstanceUrl", Translated(u"Instance domain"), R),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cApiTokenRows[] = {
    Edit(u"ApiToken", Translated(u"API token"), R | M),
};

// Has the same key, label and flags as cApiTokenRows, but places its edit with At. It needs a
// table of its own because the position belongs to the row.
constexpr TCredentialRow cFrontRows[] = {
    Edit(u"ApiToken", Translated(u"API token"), R | M).At(0, 43),
};

// Holds just the flag that the three boxes below have in common. The ticked flags are added in the
// row that needs them.
constexpr unsigned cIncluded = cAtLeastOne;
// Only the accounts box adds the two ticked flags, so the contacts and leads boxes do not start
// ticked. The second argument of At grows by 23 from box to box: 105, 128, 151. A fourth box in
// that rhythm would land on 174, which is the CheckingTop of the page, so that number would have
// to grow as well.
constexpr TCredentialRow cFuse5Rows[] = {
    Edit(u"Url", Literal(u"URL"), R),
    Edit(u"ApiKey", Literal(u"API key"), R | M),
    CheckBox(u"IncludeAccounts", Translated(u"Include accounts"), cIncluded | cTickedAtStart | cTickedByDefault)
        .At(12, 105),
    CheckBox(u"IncludeContacts", Translated(u"Include contacts"), cIncluded).At(12, 128),
    CheckBox(u"IncludeLeads", Translated(u"Include leads"), cIncluded).At(12, 151),
};

// The keys are Username and Password although the labels read Client ID and Client secret. Code
// that looks these values up has to go by the keys.
constexpr TCredentialRow cFysioManagerRows[] = {
    Edit(u"Username", Translated(u"Client ID"), R),
    Edit(u"Password", Translated(u"Client secret"), R | M),
    Edit(u"Domain", Translated(u"Domain"), R).GreyHinted(u"https://<domain>.fysiomanager.nl"),
};

constexpr TCredentialRow cGarageSoftwareRows[] = {
    Edit(u"ClientSecret", Translated(u"Client secret"), R | M),
};

// The form consists of a note without a key, so it gathers no value. The row is still needed, as
// it carries the text that tells the user to go on.
constexpr TCredentialRow cGoogleMapsLIVERows[] = {
    Note("Note", Translated(u"No settings are required. Click Next to continue"), 64),
};

constexpr TCredentialRow cGrippRows[] = {
    Edit(u"ApiToken", Translated(u"API token"), R | M),
    Edit(u"Domain", Translated(u"Domain"), R).GreyHinted(u"<domain>.gripp.com"),
};

// Domain and ClientID occur in both modes, so their rows are told apart by name: SecretDomain here
// against UserPasswordDomain below. ClientSecret occurs in this mode alone and needs no second
// name.
constexpr TCredentialRow cHaloPSASecretRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R).Named("SecretDomain"),
    Edit(u"ClientID", Translated(u"Client ID"), R).Named("SecretClientId"),
    Edit(u"ClientSecret", Translated(u"Client secret"), R | M),
};
constexpr TCredentialRow cHaloPSAUserRows[] = {
    Edit(u"Domain", Translated(u"Domain"), R).Named("UserPasswordDomain"),
    Edit(u"ClientID", Translated(u"Client ID"), R).Named("UserPasswordClientId"),
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
};
// Username and Password occur only in the rows of the second mode, while Domain and ClientID are
// common to both and so are left out. The first mode passes an empty list.
constexpr const char16_t* cHaloPSAUserKeys[] = {u"Username", u"Password"};
constexpr TCredentialMode cHaloPSAModes[] = {
    {"AuthenticateClientSecret", Translated(u"Authenticate with a client ID and secret"), 48, cHaloPSASecretRows, {}},
    {"AuthenticateUsernamePassword", Translated(u"Authenticate with a username and password"), 160, cHaloPSAUserRows,
     cHaloPSAUserKeys},
};

constexpr TCredentialRow cHighriseRows[] = {
    Edit(u"Uri", Literal(u"URI"), R),
    Edit(u"Token", Translated(u"Security token"), R | M),
};

// The key is spelled PassWord here but Password in many other tables. A row copied from another
// kind brings that kind's spelling along, so compare the keys and not just the labels.
constexpr TCredentialRow cIncwoRows[] = {
    Edit(u"UserName", Translated(u"Username"), R),
    Edit(u"PassWord", Translated(u"Password"), R | M),
    Edit(u"ServerAddress", Literal(u"URL"), R),
};

constexpr TCredentialRow cInfolinqRows[] = {
    Edit(u"XCode", Literal(u"XCode"), R | M),
};

// The key begins with a small letter, so cApiKeyRows, whose key is ApiKey, cannot stand in for
// this table.
constexpr TCredentialRow cInsightlyRows[] = {
    Edit(u"apiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialListItem cITGlueDomainItems[] = {
    {Literal(u"Australia"), u"AU"},
    {Literal(u"Europe"), u"EU"},
    {Literal(u"United States"), u"US"},
};
// The last argument repeats the value of the third item, so a change to that value has to be made
// in both places.
constexpr TCredentialList cITGlueDomains{cITGlueDomainItems, 2, 2, false, u"US"};

constexpr TCredentialRow cITGlueRows[] = {
    List(u"Domain", Translated(u"Domain"), cITGlueDomains, R),
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cApiKeyRows[] = {
    Edit(u"ApiKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cKidsVisionLIVERows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"WebServiceUrl", Literal(u"URL"), R),
};

constexpr TCredentialRow cKolibriRows[] = {
    Edit(u"RealEstateAgencyId", Literal(u"RealEstateAgency ID"), R),
};

constexpr TCredentialRow cLeadSquaredRows[] = {
    Edit(u"AccessKey", Translated(u"Access key"), R | M),
    Edit(u"SecretKey", Translated(u"Secret key"), R | M),
};

constexpr TCredentialRow cLegalsenseRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Domain", Translated(u"Domain"), R).GreyHinted(u"https://<domain>.legalsense.nl"),
};

// The names are literals, not translated texts, so each language is listed under its own name
// whatever language the program itself shows.
constexpr TCredentialListItem cLightspeedLanguageItems[] = {
    {Literal(u"English"), u"en"},
    {Literal(u"Nederlands"), u"nl"},
};
constexpr TCredentialList cLightspeedLanguages{cLightspeedLanguageItems, 0, 0};
constexpr TCredentialListItem cLightspeedClusterItems[] = {
    {Literal(u"Europe"), u"eu"},
    {Literal(u"United States"), u"us"},
};
constexpr TCredentialList cLightspeedClusters{cLightspeedClusterItems, 0, 0};

constexpr TCredentialRow cLightspeedRows[] = {
    Edit(u"ApiKey", Translated(u"API key"), R | M),
    Edit(u"ApiSecret", Translated(u"API secret"), R | M),
    List(u"Language", Translated(u"Language"), cLightspeedLanguages, R),
    List(u"Cluster", Translated(u"Cluster"), cLightspeedClusters, R),
};

// List order and slot order differ: Server is listed last but has slot 1, and Database has slot 2,
// which leaves slot 0 to the API key. A new row has to fit into this numbering.
constexpr TCredentialRow cLimeRows[] = {
    Edit(u"ApiKey", Translated(u"API key"), R | M),
    Edit(u"Database", Translated(u"Database"), R).InSlot(2),
    Edit(u"Server", Literal(u"Server"), R).InSlot(1),
};

// This kind asks for a client and a user together, so all five rows are required. The key
// InstanceUrl is shown as Domain.
constexpr TCredentialRow cMyobAcumaticaRows[] = {
    Edit(u"InstanceUrl", Translated(u"Domain"), R),
    Edit(u"ClientId", Translated(u"Client ID"), R),
    Edit(u"ClientSecret", Translated(u"Client secret"), R | M),
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
};
// The tokens of a sign-in that this page never makes.
constexpr TCredentialFixedEntry cMyobAcumaticaTokens[] = {{u"AccessToken", -1, u""}, {u"RefreshToken", -1, u""}};

constexpr TCredentialRow cMyPhonerRows[] = {
    Edit(u"ServerUrl", Literal(u"Server URL"), R),
    Edit(u"APIKey", Translated(u"API key"), R | M),
};

constexpr TCredentialRow cNanny4AllRows[] = {
    Edit(u"Username", Translated(u"Username"), R),
    Edit(u"Password", Translated(u"Password"), R | M),
    Edit(u"Domain", Translated(u"Domain"), R),
};

} // namespace

// A const at namespace scope is private to its source unless an earlier declaration makes it
// extern, so a page name has to match its declaration in the header. The designators must follow
// the order of the members in TCredentialPage, and members left out take their defaults.
const TCredentialPage cExchangeWebServicesPage{.Rows = cExchangeWebServicesRows, .CheckingTop = 159};
// Fixed attaches entries that are not rows of the form, here the shared cDatasourceVersion2.
const TCredentialPage cFasterForwardElementsPage{
    .Rows = cFasterForwardElementsRows, .Fixed = cDatasourceVersion2, .CheckingTop = 159, .EditLeft = 144};
const TCredentialPage cFileVinePage{.Rows = cFileVineRows, .CheckingTop = 180};
// Modes takes the place of Rows, since the rows hang under the two modes. Labels start at 36 and
// edits at 128, which leaves 92 for a label; cHaloPSAPage, the other page with modes, uses the
// same two numbers.
const TCredentialPage cFlexkidsLIVEPage{.Modes = cFlexkidsModes, .CheckingTop = 300, .LabelLeft = 36, .EditLeft = 128};
const TCredentialPage cForthLIVEPage{.Rows = cForthLIVERows, .CheckingTop = 159};
const TCredentialPage cFreshdeskPage{.Rows = cUrlApiKeyRows, .CheckingTop = 105};
const TCredentialPage cFreshsalesPage{.Rows = cFreshsalesRows, .CheckingTop = 159};
const TCredentialPage cFreshServicePage{.Rows = cUrlApiKeyRows, .CheckingTop = 159};
const TCredentialPage cFrontPage{.Rows = cFrontRows, .CheckingTop = 80};
const TCredentialPage cFuse5Page{.Rows = cFuse5Rows, .CheckingTop = 174};
const TCredentialPage cFysioManagerPage{.Rows = cFysioManagerRows, .CheckingTop = 159};
const TCredentialPage cGarageSoftwarePage{.Rows = cGarageSoftwareRows, .CheckingTop = 90};
const TCredentialPage cGoogleMapsLIVEPage{.Rows = cGoogleMapsLIVERows, .CheckingTop = 100};
const TCredentialPage cGrippPage{.Rows = cGrippRows, .CheckingTop = 159};
const TCredentialPage cHaloPSAPage{.Modes = cHaloPSAModes, .CheckingTop = 320, .LabelLeft = 36, .EditLeft = 128};
const TCredentialPage cHighrisePage{.Rows = cHighriseRows, .CheckingTop = 159};
const TCredentialPage cIncwoPage{.Rows = cIncwoRows, .CheckingTop = 159};
const TCredentialPage cInfolinqPage{.Rows = cInfolinqRows, .CheckingTop = 79};
const TCredentialPage cInsightlyPage{.Rows = cInsightlyRows, .CheckingTop = 135};
const TCredentialPage cITGluePage{.Rows = cITGlueRows, .CheckingTop = 159};
const TCredentialPage cKarliaPage{.Rows = cApiKeyRows, .CheckingTop = 80};
const TCredentialPage cKidsVisionLIVEPage{.Rows = cKidsVisionLIVERows, .CheckingTop = 159};
const TCredentialPage cKolibriPage{.Rows = cKolibriRows, .CheckingTop = 159, .EditLeft = 144};
const TCredentialPage cLeadSquaredPage{.Rows = cLeadSquaredRows, .CheckingTop = 159};
const TCredentialPage cLegalsensePage{.Rows = cLegalsenseRows, .CheckingTop = 192};
const TCredentialPage cLightspeedPage{.Rows = cLightspeedRows, .CheckingTop = 159};
const TCredentialPage cLimePage{.Rows = cLimeRows, .CheckingTop = 159};
// The five rows and the two fixed token entries together give this page seven keys, of which the
// form shows five.
const TCredentialPage cMyobAcumaticaPage{.Rows = cMyobAcumaticaRows, .Fixed = cMyobAcumaticaTokens, .CheckingTop = 210};
const TCredentialPage cMyPhonerPage{.Rows = cMyPhonerRows, .CheckingTop = 159};
const TCredentialPage cNanny4AllPage{.Rows = cNanny4AllRows, .CheckingTop = 200};
// Uses the plain token rows without At, so the place of the edit is not set by the row as it is
// for cFrontPage.
const TCredentialPage cNxtPeopleLIVEPage{.Rows = cApiTokenRows, .CheckingTop = 159};
