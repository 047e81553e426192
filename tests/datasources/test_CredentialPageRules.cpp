/*
 * Checks the rules by which credential pages turn stored settings into controls and controls back
 * into settings. Tests make a page by its kind, write settings with SetDatasourceSettings or work
 * the controls, and then read DatasourceSettings or, through TestReadSettings, what the page sends
 * for its test read. mStateChanges counts how often the page told the wizard of a change, so tests
 * compare it around an action. A global environment puts a developer key into the installation's
 * settings file before the first test runs, because one page sends that key.
 */
#include "CredentialPagesTestSupport.h"

#include "Unit_InstallationSettings.h"
#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"

#include "TestInstallation.h"

#include <QFile>
#include <QTest>

#include <limits>

namespace {

// The installation of these tests holds a developer key of its own, before anything reads the settings.
class TDeveloperKeyInstallation : public testing::Environment {
public:
    // GoogleTest runs this once before the first test. Appending keeps what the settings file
    // already holds, and the file is closed when the local QFile goes out of scope.
    void SetUp() override {
        QFile settings(TTestInstallation::Get().Folder() + QStringLiteral("/quorvane.ini"));
        ASSERT_TRUE(settings.open(QIODevice::Append));
        // The leading line break puts the section header on a line of its own even if the file
        // does not end with one.
        settings.write("\n[OpenDental]\nDeveloperKey=Zx81Zx81Zx81Zx81\n");
    }
};
// The variable exists so that the registration runs during static initialization, before the tests
// start. GoogleTest takes ownership of the environment and deletes it, so nothing here may.
testing::Environment* const cDeveloperKeyInstallation =
    testing::AddGlobalTestEnvironment(new TDeveloperKeyInstallation);

// ---- Captions -----------------------------------------------------------------------------------------------------

TEST_F(CredentialPageTest, CaptionsJoinLiteralWordsToTranslatedOnes) {
    // The tilde stands before the part that was translated: "Token ~Domain" has a literal first
    // word, "~Tenant ID" is translated as a whole. The lower case in "API ~domain" is applied
    // after the translation, as the German check below also expects.
    const struct {
        const char* mKind;
        const char* mRole;
        const char* mCaption;
    } cases[] = {
        {"AssistPlanner", "TokenDomain", "Token ~Domain"},
        {"AssistPlanner", "ApiDomain", "API ~Domain"},
        {"Sap", "Domain", "API ~domain"},
        {"Tim LIVE", "TenantId", "~Tenant ID"},
        {"Tim LIVE", "UserId", "~User ID"},
        {"afas simple", "ProfitServicesUrl", "Profit Services URL"},
        {"FysioManager", "Username", "~Client ID"},
    };
    for (const auto& c : cases) {
        Make(c.mKind);
        EXPECT_EQ(Caption(c.mRole)->text(), QString::fromUtf8(c.mCaption)) << c.mKind << ' ' << c.mRole;
    }
    // In German the translated word follows the language, the literal words stay.
    TQuorvaneConfiguration2014Translator translator;
    translator.SetLanguageId(cLanguageIdGerman);
    Make("Sap");
    mPage->SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });
    // The captions were already set when the page was made; this call sets them again through the
    // new callback.
    mPage->ApplyStaticLanguage();
    EXPECT_EQ(Caption("Domain")->text(), "API " + translator.Translate("Domain").toLower());
    // Guards the check above: if the German word equalled the English one, an untranslated caption
    // would pass too.
    EXPECT_NE(translator.Translate("Domain"), "Domain");
}

TEST_F(CredentialPageTest, MaskedEditsShowAStarForEveryCharacter) {
    Make("Act");
    EditBox("Password")->setText("s3cr et");
    // Seven stars for "s3cr et", since the blank counts as a character. displayText gives what the
    // user sees, while text would return the secret itself.
    EXPECT_EQ(EditBox("Password")->displayText(), "*******");
    EditBox("Username")->setText("ann");
    EXPECT_EQ(EditBox("Username")->displayText(), "ann");
    // Mended: secrets that were shown in clear.
    for (const auto& [kind, role] : {std::pair{"Autoflex", "Password"}, std::pair{"MYOBAcumatica", "ClientSecret"},
                                     std::pair{"connectwise simple", "ApiPrivateKey"}}) {
        Make(kind);
        EditBox(role)->setText("ab");
        EXPECT_EQ(EditBox(role)->displayText(), "**") << kind;
    }
}

// ---- Required inputs ----------------------------------------------------------------------------------------------

TEST_F(CredentialPageTest, RequiredTextsCountBlanksAsFilledUnlessTrimmed) {
    // Domain is trimmed before it is tested for being empty, so three blanks block Next and " acme
    // " does not. The other required texts only have to hold at least one character, which may be
    // a blank.
    Make("FileVine");
    mPage->SetDatasourceSettings(
        {{"ApiKey", "k"}, {"ApiSecret", "s"}, {"Country", "United States"}, {"Domain", "   "}, {"Token", ""}});
    EXPECT_FALSE(mPage->ReadyToProceed()) << "a Domain of blanks";
    EditBox("Domain")->setText(" acme ");
    EXPECT_TRUE(mPage->ReadyToProceed()) << "the Token may be empty";
    EditBox("ApiKey")->setText(" ");
    EXPECT_TRUE(mPage->ReadyToProceed()) << "other texts of blanks count as filled";
    // Sent as typed.
    const TSettings sent = TestReadSettings();
    // Trimming serves the readiness check alone: the Domain that is sent keeps the blanks around
    // "acme".
    EXPECT_TRUE(SameSettings(
        sent,
        {{"ApiKey", " "}, {"ApiSecret", "s"}, {"Country", "United States"}, {"Domain", " acme "}, {"Token", ""}}));
}

// ---- Act's region and site ----------------------------------------------------------------------------------------

class ActPageTest : public CredentialPageTest {
protected:
    // GoogleTest calls only this override, so the base's preparation has to be run from here,
    // before the page is made.
    void SetUp() override {
        CredentialPageTest::SetUp();
        Make("Act");
    }
    // Fills the three plain texts each time, which leaves the region and the site to decide
    // whether the page is ready.
    void Fill(const QString& aRegion, const QString& aSite) {
        mPage->SetDatasourceSettings(
            {{"Username", "ann"}, {"Password", "pw"}, {"Database", "db"}, {"Region", aRegion}, {"CustomSite", aSite}});
    }
    // Uses isHidden because isVisible would also be false while the window around the page has not
    // been shown. The site counts as shown when neither its edit nor its caption is hidden.
    bool SiteShown() const { return !EditBox("CustomSite")->isHidden() && !Caption("CustomSite")->isHidden(); }
};

TEST_F(ActPageTest, RegionListGivesItsCodes) {
    QComboBox* region = DropDown("Region");
    ASSERT_EQ(region->count(), 5);
    EXPECT_TRUE(region->itemText(0).startsWith("United States ("));
    EXPECT_TRUE(region->itemText(3).startsWith("Europe ("));
    EXPECT_EQ(region->itemText(4), "~Custom (https://{SiteName}/{DatabaseId}-api)");
    // A new page selects no region, so the user has to choose one.
    EXPECT_EQ(region->currentIndex(), -1);
    EXPECT_FALSE(SiteShown());
    const char* codes[] = {"us", "uk", "au", "eu", "custom"};
    for (int i = 0; i < 5; ++i) {
        // The position in the list and the code belong together: writing "eu" selects item 3, and
        // reading item 3 gives "eu" again. Reordering the items without the codes would break
        // stored settings.
        Fill(codes[i], "site");
        EXPECT_EQ(region->currentIndex(), i);
        EXPECT_EQ(GetIdentifierValue(mPage->DatasourceSettings(), "Region", {}).toString(), codes[i]);
        EXPECT_EQ(SiteShown(), i == 4);
        // The stored site stands in its edit in every case.
        EXPECT_EQ(EditBox("CustomSite")->text(), "site");
    }
}

TEST_F(ActPageTest, ACapitalisedRegionSelectsNoneAndBlocksNext) {
    Fill("US", "");
    // Codes are compared with their case and this list has no fallback item: "US" is not "us", so
    // nothing is selected and the region reads back as empty.
    EXPECT_EQ(DropDown("Region")->currentIndex(), -1);
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(GetIdentifierValue(mPage->DatasourceSettings(), "Region", {}).toString(), "");
    // Choosing the first item is enough for Next, since Fill gave the other texts and this region
    // needs no site.
    DropDown("Region")->setCurrentIndex(0);
    EXPECT_TRUE(mPage->ReadyToProceed());
}

TEST_F(ActPageTest, CustomRegionNeedsASiteAndOnlyItSendsIt) {
    Fill("custom", "");
    EXPECT_TRUE(SiteShown());
    EXPECT_FALSE(mPage->ReadyToProceed());
    EditBox("CustomSite")->setText("https://acme/7-api");
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(SameSettings(TestReadSettings(), {{"Username", "ann"},
                                                  {"Password", "pw"},
                                                  {"Database", "db"},
                                                  {"Region", "custom"},
                                                  {"CustomSite", "https://acme/7-api"}}));
    // Taken right before the change of region, so that the earlier writes do not count.
    const int changes = mStateChanges;
    DropDown("Region")->setCurrentIndex(3);
    EXPECT_GT(mStateChanges, changes);
    EXPECT_FALSE(SiteShown());
    EXPECT_TRUE(mPage->ReadyToProceed());
    // Hiding the site does not clear its edit, so a return to the custom region finds the address
    // again. The settings below still send the key, but with an empty text.
    EXPECT_EQ(EditBox("CustomSite")->text(), "https://acme/7-api");
    EXPECT_TRUE(SameSettings(
        TestReadSettings(),
        {{"Username", "ann"}, {"Password", "pw"}, {"Database", "db"}, {"Region", "eu"}, {"CustomSite", ""}}));
}

// ---- Check boxes --------------------------------------------------------------------------------------------------

struct TBoxCase {
    const char* mKind;
    QStringList mBoxes;
    // Runs parallel to mBoxes, as mWhenMissing does: entry i belongs to box i, so the three lists
    // need the same length.
    QList<bool> mAtStart;
    // The state after settings without the box's key are written. It can differ from a new page:
    // IncludeEmployees of carerix starts unticked but becomes ticked.
    QList<bool> mWhenMissing;
    // True when Next needs at least one ticked box of the group, false when the boxes are
    // optional.
    bool mAtLeastOne;
};

const TBoxCase cBoxCases[] = {
    {"carerix",
     {"IncludeContacts", "IncludeEmployees", "IncludeCompanies"},
     {true, false, true},
     {true, true, true},
     true},
    {"fuse5 simple",
     {"IncludeAccounts", "IncludeContacts", "IncludeLeads"},
     {true, false, false},
     {true, false, false},
     true},
    {"Workbooks", {"Organisations", "People"}, {true, true}, {true, true}, true},
    {"Autoflex", {"TestEnvironment"}, {false}, {true}, false},
};

TEST_F(CredentialPageTest, BoxesStartAndRestoreWithTheirDefaults) {
    for (const TBoxCase& c : cBoxCases) {
        SCOPED_TRACE(c.mKind);
        Make(c.mKind);
        for (int i = 0; i < c.mBoxes.size(); ++i)
            EXPECT_EQ(Box(c.mBoxes[i])->isChecked(), c.mAtStart[i]) << "new page " << c.mBoxes[i].toStdString();
        // Flips the boxes first, so that the write has to move those whose start and default
        // agree. IncludeContacts of fuse5 goes from unticked to ticked and must come back; without
        // the flip, a write that did nothing would pass.
        for (QCheckBox* box : mPage->findChildren<QCheckBox*>())
            box->setChecked(!box->isChecked());
        // An empty list of settings stands for every key missing at once.
        mPage->SetDatasourceSettings({});
        for (int i = 0; i < c.mBoxes.size(); ++i)
            EXPECT_EQ(Box(c.mBoxes[i])->isChecked(), c.mWhenMissing[i]) << "missing " << c.mBoxes[i].toStdString();
    }
}

TEST_F(CredentialPageTest, NextNeedsOneBoxOfTheGroupAndEveryClickTellsTheWizard) {
    for (const TBoxCase& c : cBoxCases) {
        SCOPED_TRACE(c.mKind);
        Make(c.mKind);
        // Fills all edits, whatever the page has, so that only the boxes can hold Next back.
        for (QLineEdit* edit : mPage->findChildren<QLineEdit*>())
            edit->setText("x");
        for (const QString& name : c.mBoxes)
            Box(name)->setChecked(true);
        ASSERT_TRUE(mPage->ReadyToProceed());
        for (const QString& name : c.mBoxes) {
            const int changes = mStateChanges;
            // The simulated click needs a visible widget, so the owner window is shown first.
            mOwner.show();
            // Aims 6 pixels from the left edge, at the box itself. The centre of a wide check box
            // can lie beyond its text, where a click does nothing.
            QTest::mouseClick(Box(name), Qt::LeftButton, {}, QPoint(6, Box(name)->height() / 2));
            EXPECT_FALSE(Box(name)->isChecked()) << name.toStdString();
            EXPECT_GT(mStateChanges, changes) << name.toStdString();
        }
        // The loop has unticked the boxes one by one, so none is ticked here: a page that needs
        // one is blocked, while Autoflex stays ready.
        EXPECT_EQ(mPage->ReadyToProceed(), !c.mAtLeastOne);
        // One ticked box, here the last, satisfies the group again.
        Box(c.mBoxes.last())->setChecked(true);
        EXPECT_TRUE(mPage->ReadyToProceed());
    }
}

TEST_F(CredentialPageTest, StoredBooleansMayArriveAsTextsOrNumbers) {
    // The words true and false count in any case, and zero, as a number or as "0", unticks. A
    // value that cannot be read as a Boolean, such as "yes" or an empty text, falls back to the
    // box's default, which is ticked for People.
    const struct {
        QVariant mStored;
        bool mTicked;
    } cases[] = {{true, true},       {false, false},     {"TRUE", true}, {"false", false}, {"0", false},
                 {"2", true},        {qint64(0), false}, {5, true},      {"yes", true},    {"", true},
                 {QVariant(), true}, {"1.5", true},      {" true", true}};
    Make("Workbooks");
    for (const auto& c : cases) {
        // Starts from the opposite state, so each case passes only if the write really sets the
        // box.
        Box("People")->setChecked(!c.mTicked);
        mPage->SetDatasourceSettings({{"Api_Key", "k"}, {"People", c.mStored}});
        EXPECT_EQ(Box("People")->isChecked(), c.mTicked) << c.mStored.toString().toStdString();
        // Whatever form was stored, the page gives back a Boolean. Organisations has no key in the
        // written settings and is therefore ticked by default.
        EXPECT_TRUE(SameSettings(mPage->DatasourceSettings(),
                                 {{"Api_Key", "k"}, {"Organisations", true}, {"People", c.mTicked}}));
    }
    // Fuse5's contacts default to unticked: a value that is no Boolean leaves them so.
    Make("fuse5 simple");
    mPage->SetDatasourceSettings({{"IncludeContacts", "maybe"}, {"IncludeLeads", "True"}});
    EXPECT_FALSE(Box("IncludeContacts")->isChecked());
    EXPECT_TRUE(Box("IncludeLeads")->isChecked());
}

// ---- Lists --------------------------------------------------------------------------------------------------------

TEST_F(CredentialPageTest, ListsMapTheirItemsToCodesAndFallBackOnWrite) {
    // Codes are matched with their case, except for Sanday LIVE, where "sanday APOTHEEK" finds
    // item 1; the whole text is still needed, so "apotheek" alone does not. An unknown or missing
    // value selects a fallback that depends on the list: Canada for FileVine, US for ITGlue, the
    // first item for the others.
    const struct {
        const char* mKind;
        const char* mRole;
        QVariant mStored;
        int mIndex;
        const char* mRead;
    } cases[] = {
        {"FileVine", "Country", "United States", 0, "United States"},
        {"FileVine", "Country", "Canada", 1, "Canada"},
        {"FileVine", "Country", QVariant(), 1, "Canada"},
        {"FileVine", "Country", "united states", 1, "Canada"},
        {"ITGlue", "Domain", "AU", 0, "AU"},
        {"ITGlue", "Domain", "EU", 1, "EU"},
        {"ITGlue", "Domain", "XX", 2, "US"},
        {"ITGlue", "Domain", "au", 2, "US"},
        {"Lightspeed", "Language", "nl", 1, "nl"},
        {"Lightspeed", "Language", "de", 0, "en"},
        {"Lightspeed", "Language", "NL", 0, "en"},
        {"Lightspeed", "Cluster", "us", 1, "us"},
        {"Lightspeed", "Cluster", QVariant(), 0, "eu"},
        {"Sanday LIVE", "Application", "sanday APOTHEEK", 1, "Sanday apotheek"},
        {"Sanday LIVE", "Application", "Sanday huisarts", 0, "Sanday huisarts"},
        {"Sanday LIVE", "Application", "apotheek", 0, "Sanday huisarts"},
        {"Sanday LIVE", "Application", QVariant(), 0, "Sanday huisarts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mKind) + " " + c.mStored.toString().toStdString());
        Make(c.mKind);
        // Clears the selection first, so that an item left from the making of the page cannot pass
        // for the result of the write.
        DropDown(c.mRole)->setCurrentIndex(-1);
        TSettings stored;
        // An invalid QVariant means that the key is left out, not that it is stored with an empty
        // value.
        if (c.mStored.isValid())
            stored.push_back({c.mRole, c.mStored});
        mPage->SetDatasourceSettings(stored);
        EXPECT_EQ(DropDown(c.mRole)->currentIndex(), c.mIndex);
        EXPECT_EQ(GetIdentifierValue(mPage->DatasourceSettings(), c.mRole, {}).toString(), c.mRead);
    }
    // Unselected, a list gives its own text and blocks Next when it is required.
    Make("ITGlue");
    DropDown("Domain")->setCurrentIndex(-1);
    // The text "US" comes back although no item is selected, so the settings alone do not tell
    // whether a choice was made; readiness looks at the selection and still blocks.
    EXPECT_EQ(GetIdentifierValue(mPage->DatasourceSettings(), "Domain", {}).toString(), "US");
    EXPECT_FALSE(mPage->ReadyToProceed());
    Make("Lightspeed");
    DropDown("Cluster")->setCurrentIndex(-1);
    // The default "none" would come back if the key were absent. The empty result shows that
    // Cluster is given, with an empty text.
    EXPECT_EQ(GetIdentifierValue(mPage->DatasourceSettings(), "Cluster", QStringLiteral("none")).toString(), "");
}

TEST_F(CredentialPageTest, NewListsStartAtTheirDesignItem) {
    // The item of a new page is not always the fallback of a write: FileVine starts at item 0 but
    // falls back to item 1.
    const struct {
        const char* mKind;
        const char* mRole;
        int mIndex;
    } cases[] = {{"FileVine", "Country", 0},
                 {"ITGlue", "Domain", 2},
                 {"Lightspeed", "Language", 0},
                 {"Lightspeed", "Cluster", 0},
                 {"Sanday LIVE", "Application", 0}};
    for (const auto& c : cases) {
        Make(c.mKind);
        EXPECT_EQ(DropDown(c.mRole)->currentIndex(), c.mIndex) << c.mKind;
        EXPECT_FALSE(DropDown(c.mRole)->isEditable());
    }
    // A change of the list tells the wizard (mended for SandayLIVE, whose list told nothing).
    Make("Sanday LIVE");
    DropDown("Application")->setCurrentIndex(1);
    EXPECT_GT(mStateChanges, 0);
}

// ---- Sign-in modes ------------------------------------------------------------------------------------------------

class ModePageTest : public CredentialPageTest {
protected:
    // Enabled exactly for the roles of the checked mode.
    void ExpectEnabled(const QStringList& aEnabled, const QStringList& aDisabled) {
        // The two loops are stricter than each other's opposite: an enabled role needs both its
        // edit and its caption enabled, a disabled role neither of them.
        for (const QString& role : aEnabled)
            EXPECT_TRUE(EditBox(role)->isEnabled() && Caption(role)->isEnabled()) << role.toStdString();
        for (const QString& role : aDisabled)
            EXPECT_FALSE(EditBox(role)->isEnabled() || Caption(role)->isEnabled()) << role.toStdString();
    }
};

// Roles name the edits, not the keys of the settings. ConnectorUsername and PersonUsername are
// separate edits, but both are read and written under the key Username, and the passwords
// likewise.
const QStringList cFlexkidsCompany = {"ConnectorUsername", "ConnectorPassword", "ConnectorApiToken"};
const QStringList cFlexkidsUser = {"PersonUsername", "PersonPassword", "PersonDomain", "PersonApplicationType"};

TEST_F(ModePageTest, FlexkidsStartsInCompanyMode) {
    Make("Flexkids LIVE");
    EXPECT_TRUE(Radio("ConnectorLogin")->isChecked());
    EXPECT_EQ(Radio("ConnectorLogin")->text(), "Signin with company credentials");
    EXPECT_EQ(Radio("PersonLogin")->text(), "Signin with user credentials");
    ExpectEnabled(cFlexkidsCompany, cFlexkidsUser);
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(ModePageTest, FlexkidsWriteChoosesTheModeByItsKeys) {
    Make("Flexkids LIVE");
    // Holds the keys of both modes at once; the company mode wins, and Username and Password go to
    // its edits.
    const TSettings both = {{"Username", "u"},
                            {"Password", "p"},
                            {"ConnectorApiToken", "t"},
                            {"PersonDomain", "d"},
                            {"PersonApplicationType", "a"}};
    mPage->SetDatasourceSettings(both);
    EXPECT_TRUE(Radio("ConnectorLogin")->isChecked());
    EXPECT_TRUE(
        SameSettings(mPage->DatasourceSettings(), {{"Username", "u"}, {"Password", "p"}, {"ConnectorApiToken", "t"}}));
    EXPECT_TRUE(EditBox("PersonDomain")->text().isEmpty()) << "the other mode's edits are left as they are";

    // Without ConnectorApiToken the keys of the person mode decide, so the same Username key now
    // fills the other edit and "u" stays where it was.
    mPage->SetDatasourceSettings(
        {{"Username", "pu"}, {"Password", "pp"}, {"PersonDomain", "d"}, {"PersonApplicationType", "a"}});
    EXPECT_TRUE(Radio("PersonLogin")->isChecked());
    ExpectEnabled(cFlexkidsUser, cFlexkidsCompany);
    EXPECT_EQ(EditBox("ConnectorUsername")->text(), "u");
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(
        SameSettings(TestReadSettings(),
                     {{"Username", "pu"}, {"Password", "pp"}, {"PersonDomain", "d"}, {"PersonApplicationType", "a"}}));

    // With no keys at all the page returns to the company mode and empties that mode's edits, so
    // it is no longer ready.
    mPage->SetDatasourceSettings({});
    EXPECT_TRUE(Radio("ConnectorLogin")->isChecked());
    for (const QString& role : cFlexkidsCompany)
        EXPECT_TRUE(EditBox(role)->text().isEmpty()) << role.toStdString();
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(ModePageTest, SwitchingTheModeTellsTheWizard) {
    // Each tuple gives the page's kind, the mode to switch to, and the edits that make the
    // starting mode complete.
    for (const auto& [kind, other, filled] :
         {std::tuple{"Flexkids LIVE", "PersonLogin", cFlexkidsCompany},
          std::tuple{"HaloPSA", "AuthenticateUsernamePassword",
                     QStringList{"SecretDomain", "SecretClientId", "ClientSecret"}}}) {
        SCOPED_TRACE(kind);
        Make(kind);
        mOwner.show();
        for (const QString& role : filled)
            EditBox(role)->setText("x");
        ASSERT_TRUE(mPage->ReadyToProceed());
        const int changes = mStateChanges;
        // Clicks near the left edge, on the circle, as a user would; this needs the owner window
        // to be shown.
        QTest::mouseClick(Radio(other), Qt::LeftButton, {}, QPoint(6, Radio(other)->height() / 2));
        EXPECT_TRUE(Radio(other)->isChecked());
        EXPECT_GT(mStateChanges, changes) << "mended: a switch of mode leaves Next stale no more";
        // Readiness is judged by the checked mode alone, and the edits of the new mode are still
        // empty.
        EXPECT_FALSE(mPage->ReadyToProceed());
    }
}

TEST_F(ModePageTest, HaloPsaChoosesUserModeForAUsernameOrPassword) {
    // Domain and client ID have an edit in each mode, under different roles but with the same key
    // in the settings.
    const QStringList secretRoles = {"SecretDomain", "SecretClientId", "ClientSecret"};
    const QStringList userRoles = {"UserPasswordDomain", "UserPasswordClientId", "Username", "Password"};
    Make("HaloPSA");
    EXPECT_TRUE(Radio("AuthenticateClientSecret")->isChecked());
    EXPECT_EQ(Radio("AuthenticateClientSecret")->text(), "~Authenticate with a client ID and secret");
    ExpectEnabled(secretRoles, userRoles);

    // The username alone decides for the user mode, although a client secret is stored too. Domain
    // and ClientID then go to the edits of that mode.
    mPage->SetDatasourceSettings({{"Domain", "d"}, {"ClientID", "c"}, {"ClientSecret", "s"}, {"Username", "u"}});
    EXPECT_TRUE(Radio("AuthenticateUsernamePassword")->isChecked());
    ExpectEnabled(userRoles, secretRoles);
    EXPECT_FALSE(mPage->ReadyToProceed()) << "no password";
    EditBox("Password")->setText("p");
    // The stored ClientSecret is not sent, because it belongs to the mode that is not checked.
    EXPECT_TRUE(
        SameSettings(TestReadSettings(), {{"Domain", "d"}, {"ClientID", "c"}, {"Username", "u"}, {"Password", "p"}}));

    // Neither Username nor Password is among these keys, so the page goes back to the secret mode.
    // The edits of the user mode keep their texts.
    mPage->SetDatasourceSettings({{"Domain", "d2"}, {"ClientID", "c2"}, {"ClientSecret", "s2"}});
    EXPECT_TRUE(Radio("AuthenticateClientSecret")->isChecked());
    EXPECT_TRUE(
        SameSettings(mPage->DatasourceSettings(), {{"Domain", "d2"}, {"ClientID", "c2"}, {"ClientSecret", "s2"}}));
    EXPECT_EQ(EditBox("Username")->text(), "u");
    // Neither mode checked: nothing to send and no Next.
    Radio("AuthenticateClientSecret")->setAutoExclusive(false);
    // Works only with the automatic exclusion turned off just before: Qt refuses to uncheck the
    // checked button of an exclusive group.
    Radio("AuthenticateClientSecret")->setChecked(false);
    EXPECT_TRUE(mPage->DatasourceSettings().empty());
    EXPECT_FALSE(mPage->ReadyToProceed());
}

// ---- Vtiger's requests per minute ---------------------------------------------------------------------------------

TEST_F(CredentialPageTest, VtigerSendsAPositiveRequestRateAsANumber) {
    Make("vtiger simple");
    const TSettings base = {{"Url", "https://crm"}, {"UserName", "ann"}, {"AccessKey", "k"}};
    // A rate of 0 in this table means that the key is not sent. Blanks around the digits are
    // dropped, but "3 0" is no number, and neither is the hexadecimal "0x1E". The limit is the
    // largest 32-bit int: 2147483647 is sent, 2147483648 is left out.
    const struct {
        const char* mTyped;
        int mRate;
    } cases[] = {{" 30 ", 30}, {"30", 30},         {"2147483647", 2147483647}, {"0", 0},    {"abc", 0},
                 {"", 0},      {"99999999999", 0}, {"2147483648", 0},          {"0x1E", 0}, {"-5", 0},
                 {"3 0", 0}};
    for (const auto& c : cases) {
        // The base settings hold no rate, so each case starts from the same page.
        mPage->SetDatasourceSettings(base);
        // Pasted or stored texts pass what the keyboard may not type.
        EditBox("RequestsPerMinute")->setText(c.mTyped);
        TSettings expected = base;
        // An unusable rate is left out rather than sent as 0, and it does not block Next.
        if (c.mRate > 0)
            expected.push_back({"RequestsPerMinute", c.mRate});
        EXPECT_TRUE(SameSettings(TestReadSettings(), expected)) << c.mTyped;
        EXPECT_TRUE(mPage->ReadyToProceed()) << "optional";
    }
    EXPECT_EQ(EditBox("RequestsPerMinute")->placeholderText(), "Leave empty for maximum");
    // The keyboard types digits only.
    EditBox("RequestsPerMinute")->clear();
    QTest::keyClicks(EditBox("RequestsPerMinute"), "1a2 x");
    EXPECT_EQ(EditBox("RequestsPerMinute")->text(), "12");
}

TEST_F(CredentialPageTest, VtigerShowsAStoredRateOnlyWhenItIsPositive) {
    Make("vtiger simple");
    // The rate is shown when the value is a whole number from 1 to 2147483647, however it is
    // written: "300e-1" and "3.0E+1" both give 30, and "214748364.7e1" is exactly the upper limit.
    // "3e-1" is 0.3 and shows nothing. Texts follow the JSON form of numbers, which needs digits
    // on both sides of the point, so "30." and ".3e2" are refused. A Boolean is no number here,
    // and an exponent too long for an integer must not wrap around into a valid rate.
    const struct {
        QVariant mStored;
        const char* mShown;
    } cases[] = {{30, "30"},
                 {"45", "45"},
                 {qint64(7), "7"},
                 {0, ""},
                 {-3, ""},
                 {"x", ""},
                 {"0x1E", ""},
                 {"99999999999", ""},
                 {qint64(3000000000), ""},
                 {true, ""},
                 {QVariant(), ""},
                 {" 12 ", "12"},
                 // Numbers, or the JSON text of numbers, that hold a whole value in another form.
                 {30.0, "30"},
                 {30.0f, "30"},
                 {"30.0", "30"},
                 {"3e1", "30"},
                 {"3.0E+1", "30"},
                 {"300e-1", "30"},
                 {"0.05e3", "50"},
                 {"2147483647.0", "2147483647"},
                 {"214748364.7e1", "2147483647"},
                 // And those that hold none.
                 {30.5, ""},
                 {0.0, ""},
                 {-30.0, ""},
                 {2147483648.0, ""},
                 {std::numeric_limits<double>::infinity(), ""},
                 {std::numeric_limits<double>::quiet_NaN(), ""},
                 {"30.5", ""},
                 {"0.0", ""},
                 {"-30.0", ""},
                 {"2147483648.0", ""},
                 {"1e400", ""},
                 {"1e99999999999999999999", ""},
                 {"3e-1", ""},
                 {"30.", ""},
                 {".3e2", ""},
                 {"3e", ""},
                 {"30.0x", ""}};
    for (const auto& c : cases) {
        // Puts a valid rate in the edit first, so that an empty result shows that the write
        // cleared it.
        EditBox("RequestsPerMinute")->setText("9");
        TSettings stored = {{"Url", "u"}};
        if (c.mStored.isValid())
            stored.push_back({"RequestsPerMinute", c.mStored});
        mPage->SetDatasourceSettings(stored);
        EXPECT_EQ(EditBox("RequestsPerMinute")->text(), c.mShown) << c.mStored.toString().toStdString();
    }
}

// A recognition stored with its rate written as a real shows the rate and sends it on as a whole number.
TEST_F(CredentialPageTest, VtigerKeepsARateStoredAsAJsonReal) {
    Make("vtiger simple");
    TJsonValue stored;
    ASSERT_TRUE(
        JsonParse(QByteArray(R"({"Url":"u","UserName":"n","AccessKey":"k","RequestsPerMinute":30.0})"), stored));
    // Takes the path through the JSON reader instead of a hand-made QVariant, so the type the
    // reader gives to 30.0 is part of the test.
    mPage->SetDatasourceSettings(ReadIdentifierValueArray(&stored));
    EXPECT_EQ(EditBox("RequestsPerMinute")->text(), "30");
    EXPECT_TRUE(SameSettings(TestReadSettings(),
                             {{"Url", "u"}, {"UserName", "n"}, {"AccessKey", "k"}, {"RequestsPerMinute", 30}}));
}

// ---- Texts of other kinds in edits --------------------------------------------------------------------------------

TEST_F(CredentialPageTest, StoredValuesOfOtherKindsShowAsText) {
    Make("Autotask");
    // A number or Boolean becomes its plain text, and blanks are kept. The last case stores the
    // key with a null value, which shows as an empty text.
    const struct {
        QVariant mStored;
        const char* mShown;
    } cases[] = {{" pw ", " pw "}, {42, "42"}, {qint64(-7), "-7"}, {1.5, "1.5"}, {true, "true"}, {QVariant(), ""}};
    for (const auto& c : cases) {
        mPage->SetDatasourceSettings({{"Username", "ann"}, {"Password", c.mStored}});
        EXPECT_EQ(EditBox("Password")->text(), c.mShown) << c.mStored.toString().toStdString();
        // The original type is not remembered: a stored 42 is given back as the text "42".
        EXPECT_TRUE(SameSettings(mPage->DatasourceSettings(), {{"Username", "ann"}, {"Password", c.mShown}}));
    }
}

// ---- Fixed entries ------------------------------------------------------------------------------------------------

TEST_F(CredentialPageTest, VozeSendsTheTenantOfTheCurrentSignIn) {
    Make("Voze");
    SetTenantGuid("{tenant-1}");
    mPage->SetDatasourceSettings({{"TenantGuid", "{stale}"}, {"InstanceDomain", "acme.voze"}});
    // The stored tenant is ignored; the page puts in the one that is signed in.
    EXPECT_TRUE(SameSettings(TestReadSettings(), {{"InstanceDomain", "acme.voze"}, {"TenantGuid", "{tenant-1}"}}));
    // Signed in again, as another tenant.
    SetTenantGuid("{tenant-2}");
    // The same page now sends the second tenant, so the value is fetched when the settings are
    // read and not kept from the time the page was made.
    EXPECT_TRUE(SameSettings(TestReadSettings(), {{"InstanceDomain", "acme.voze"}, {"TenantGuid", "{tenant-2}"}}));
    SetTenantGuid(QString());
    EXPECT_EQ(EditBox("InstanceDomain")->placeholderText(), "Full base domain for screenpop");
    EXPECT_EQ(EditBox("InstanceDomain")->geometry(), QRect(104, 51, 425, 21));
}

TEST_F(CredentialPageTest, OpenDentalSendsTheInstallationsDeveloperKeyFirst) {
    Make("OpenDental");
    mPage->SetDatasourceSettings({{"CustomAPIKey", "mine"}, {"DeveloperAPIKey", "stored"}});
    // The developer key comes from the settings file that the environment at the top extended. The
    // stored one is passed over, while the user's own key is restored and sent.
    EXPECT_TRUE(SameSettings(TestReadSettings(), {{"DeveloperAPIKey", "Zx81Zx81Zx81Zx81"}, {"CustomAPIKey", "mine"}}));
}

TEST_F(CredentialPageTest, TheDeveloperKeyIsAnInstallationSetting) {
    // Parses texts directly, so the installation's file plays no part: an empty text gives the
    // built-in key, and an entry in the section replaces it.
    EXPECT_EQ(ReadInstallationSettings(TSettingsFile::Parse("")).OpenDentalDeveloperKey, "Tq7mWzK2bRx9LdVc");
    EXPECT_EQ(ReadInstallationSettings(TSettingsFile::Parse("[OpenDental]\nDeveloperKey=Ab12Ab12Ab12Ab12\n"))
                  .OpenDentalDeveloperKey,
              "Ab12Ab12Ab12Ab12");
}

TEST_F(CredentialPageTest, FixedEntriesStandAtTheirPlaceWhateverWasTyped) {
    Make("MYOBAcumatica");
    mPage->SetDatasourceSettings({{"AccessToken", "old"}, {"RefreshToken", "old"}, {"Username", "ann"}});
    TSettings settings = mPage->DatasourceSettings();
    // Has to stop the test on another size, because items 5 and 6 are taken by position below.
    ASSERT_EQ(settings.size(), 7u);
    // The two tokens stand behind the five other entries and stay empty, although "old" was stored
    // for both.
    EXPECT_TRUE(SameSettings({settings[5], settings[6]}, {{"AccessToken", ""}, {"RefreshToken", ""}}));
    Make("FasterForwardElements");
    mPage->SetDatasourceSettings({{"DatasourceVersion", "1"}, {"UserName", "ann"}});
    settings = mPage->DatasourceSettings();
    ASSERT_EQ(settings.size(), 5u);
    // The page sends its own version "2", not the stored "1", so older settings are raised when
    // they are used again.
    EXPECT_TRUE(SameSettings({settings[4]}, {{"DatasourceVersion", "2"}}));
}

// ---- Pages of their own kind --------------------------------------------------------------------------------------

TEST_F(CredentialPageTest, KolibriRestoresItsAgencyAndTellsTheWizard) {
    Make("Kolibri LIVE");
    EXPECT_FALSE(mPage->ReadyToProceed());
    mPage->SetDatasourceSettings({{"RealEstateAgencyId", "A-17"}});
    EXPECT_EQ(EditBox("RealEstateAgencyId")->text(), "A-17");
    // The write alone has to tell the wizard, as nothing is typed here; otherwise Next would stay
    // disabled for restored settings.
    EXPECT_GT(mStateChanges, 0);
    EXPECT_TRUE(mPage->ReadyToProceed());
}

TEST_F(CredentialPageTest, GoogleMapsNeedsNoSettings) {
    Make("GoogleMaps LIVE");
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Caption("Note")->text(), "~No settings are required. Click Next to continue");
    EXPECT_EQ(Caption("Note")->pos(), QPoint(12, 64));
    // With no edits to fill, the page is ready from the start, and both the test read and a write
    // of foreign settings leave its settings empty.
    EXPECT_TRUE(mPage->findChildren<QLineEdit*>().isEmpty());
    EXPECT_TRUE(TestReadSettings().empty());
    mPage->SetDatasourceSettings({{"ApiKey", "k"}});
    EXPECT_TRUE(mPage->DatasourceSettings().empty());
}

TEST_F(CredentialPageTest, InsightlysKeyIsFoundOnlyWithItsOwnCase) {
    Make("Insightly");
    mPage->SetDatasourceSettings({{"ApiKey", "wrong case"}});
    // The lookup compares the case of the key, so "ApiKey" is not taken for "apiKey" and the edit
    // stays empty.
    EXPECT_TRUE(EditBox("apiKey")->text().isEmpty());
    EXPECT_FALSE(mPage->ReadyToProceed());
    mPage->SetDatasourceSettings({{"ApiKey", "wrong case"}, {"apiKey", "k"}});
    // With both spellings stored, the exact one is used and the other is not given back.
    EXPECT_TRUE(SameSettings(mPage->DatasourceSettings(), {{"apiKey", "k"}}));
}

TEST_F(CredentialPageTest, DynamicsEmpireOverrideIsOptionalAndStandsBelowItsNote) {
    Make("DynamicsEmpire LIVE");
    mPage->SetDatasourceSettings(
        {{"Username", "u"}, {"Password", "p"}, {"Domain", "d"}, {"WebServiceUrl", "https://ws"}});
    EXPECT_TRUE(mPage->ReadyToProceed());
    // ScreenpopDomain was not among the written keys and is still sent, as an empty text; leaving
    // it empty does not hold Next back.
    EXPECT_TRUE(SameSettings(TestReadSettings(), {{"Username", "u"},
                                                  {"Password", "p"},
                                                  {"Domain", "d"},
                                                  {"WebServiceUrl", "https://ws"},
                                                  {"ScreenpopDomain", ""}}));
    EXPECT_EQ(Caption("ScreenpopDomain")->pos(), QPoint(12, 175));
    EXPECT_TRUE(Caption("ScreenpopDomain")->wordWrap());
    // The note wraps when the font is wider than the form's; its edit then stands just below it.
    const QRect edit = EditBox("ScreenpopDomain")->geometry();
    EXPECT_EQ(edit.left(), 12);
    EXPECT_EQ(edit.width(), 405);
    // QRect's bottom is the last row inside the rectangle, so one more is the first free row. A
    // note 17 pixels high from 175 ends at 191 and the edit stays at 194; one of 30 pixels ends at
    // 204 and pushes it to 205.
    EXPECT_EQ(edit.top(), std::max(194, Caption("ScreenpopDomain")->geometry().bottom() + 1));
    EXPECT_EQ(EditBox("Username")->y(), 56);
    EXPECT_EQ(Caption("Username")->y(), 59);
}

TEST_F(CredentialPageTest, RowsMayStandInAnotherOrderThanTheirEntries) {
    // Compares the vertical places only, since the order on the screen is set apart from the order
    // in which settings are sent. The rows stand 27 pixels apart on both pages.
    Make("Lime");
    EXPECT_EQ(EditBox("ApiKey")->y(), 48);
    EXPECT_EQ(EditBox("Server")->y(), 75);
    EXPECT_EQ(EditBox("Database")->y(), 102);
    Make("Scibu LIVE");
    EXPECT_EQ(EditBox("Domain")->y(), 61);
    EXPECT_EQ(EditBox("Username")->y(), 88);
    EXPECT_EQ(EditBox("Password")->y(), 115);
    EXPECT_EQ(EditBox("ClientID")->y(), 142);
    EXPECT_EQ(EditBox("ClientSecret")->y(), 169);
    EXPECT_TRUE(EditBox("Domain")->placeholderText().startsWith("<domain>."));
}

// ---- A typed credential reaches the test read exactly --------------------------------------------------------------

TEST_F(CredentialPageTest, TypedCredentialsAreSentAsTyped) {
    Make("SageCRM");
    // Key events are sent to the edits as if typed, so the window is shown first.
    mOwner.show();
    QTest::keyClicks(EditBox("UserName"), " ann ");
    // A quote and a backslash are the characters that JSON has to escape; they must arrive
    // unchanged and not doubled.
    QTest::keyClicks(EditBox("PassWord"), "p\"w\\");
    // The two characters have no simple key code to click, so each event carries its text under an
    // unknown key.
    for (const QChar character : QString::fromUtf8("ä€"))
        QTest::sendKeyEvent(QTest::Click, EditBox("PassWord"), Qt::Key_unknown, QString(character), Qt::NoModifier);
    QTest::keyClicks(EditBox("Url"), "https://sage.example/ws");
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_GT(mStateChanges, 0);
    EXPECT_TRUE(SameSettings(
        TestReadSettings(),
        {{"UserName", " ann "}, {"PassWord", QString::fromUtf8("p\"w\\ä€")}, {"Url", "https://sage.example/ws"}}));
    // TestReadSettings runs the read to its end, and the label then shows the outcome.
    EXPECT_EQ(mPage->findChild<QLabel*>("Label_State")->text(), "failed");
}

TEST_F(CredentialPageTest, CheckingTextStandsWhereThePageSays) {
    // Without the mark, translated texts come out plain, so the checking text below has no tilde.
    mMark.clear();
    Make("ITGlue");
    mPage->FinishConfiguration();
    auto* state = mPage->findChild<QLabel*>("Label_State");
    EXPECT_EQ(state->text(), "Checking ITGlue");
    EXPECT_EQ(state->pos(), QPoint(12, 159));
    // One tick of the wizard's clock adds one dot to the text while the read is still waiting for
    // its answer.
    mPage->SecondTick();
    EXPECT_EQ(state->text(), "Checking ITGlue.");
}

} // namespace
