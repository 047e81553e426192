/*
 * Tests the pool that turns a data source kind's identifier into its texts, its flags and its
 * settings page. The tests read identifiers by index and pass them back to the pool, so the
 * identifier is the key that ties a kind's answers together. Three sorts of identifier get special
 * care: the local kinds (Excel, ODBC, text file), the kinds that share the web-configurator page,
 * and identifiers outside the table, with the empty one treated apart. Texts are expected in
 * English until a test installs a translate callback on the pool, which then applies to the calls
 * that follow.
 */
#include "../TestApplication.h"
#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"

#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"

#include <QApplication>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// GoogleTest builds a new fixture object for each test, so a translate callback set on mPool in
// one test does not carry over into the next.
class DatasourcePoolTest : public testing::Test {
protected:
    // Qt widgets can only be constructed once a QApplication exists. The suite sets it up once,
    // before its first test, because several tests create pages.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // The identifiers of every kind for which aFlag holds.
    QSet<QString> KindsWhere(bool (TQuorvaneConfiguration2014DatasourcePool::*aFlag)(const QString&)) {
        // The set holds an identifier once however often it occurs, so a size taken from the
        // result counts distinct kinds. The index is turned into an identifier first because the
        // flag methods take identifiers, not positions.
        QSet<QString> kinds;
        for (int i = 0; i < mPool.DatasourceTypeCount(); ++i)
            if ((mPool.*aFlag)(mPool.GetDatasourceTypeIdentifier(i)))
                kinds.insert(mPool.GetDatasourceTypeIdentifier(i));
        return kinds;
    }

    // The page is made without a parent, so the unique_ptr is its sole owner and deletes it at the
    // end of the caller's scope. Passing a parent here would give the page a second owner.
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> Page(const QString& aType) {
        return std::unique_ptr<TWizardStepDataSourceSettingsFrame>(mPool.CreateWizardStepFrame(aType, nullptr));
    }

    // Looks the label up by object name among the page's descendants. findChild gives null when
    // nothing matches, so this relies on the page having a QLabel named exactly Label_Header.
    static QString HeaderText(TWizardStepFrame& aPage) {
        return aPage.findChild<QLabel*>(QStringLiteral("Label_Header"))->text();
    }

    TQuorvaneConfiguration2014DatasourcePool mPool;
};

TEST_F(DatasourcePoolTest, IdentifiersByIndexWithinTheTableOnly) {
    // With 139 kinds the valid indexes run from 0 to 138. The spot checks below pin the first, the
    // last and three positions between, so a row inserted or moved ahead of one of them shows up
    // here.
    EXPECT_EQ(mPool.DatasourceTypeCount(), 139);
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(0), QStringLiteral("actessentials simple"));
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(37), QStringLiteral("excel"));
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(84), QStringLiteral("adodb"));
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(118), QStringLiteral("csv/text file"));
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(138), QStringLiteral("ZohoRecruit"));
    // Just below the range, just past it, and 256, which would become 0 if the index were cut to
    // one byte and would then return the first kind. An index out of range must give an empty
    // identifier.
    for (int index : {-1, 139, 256})
        EXPECT_TRUE(mPool.GetDatasourceTypeIdentifier(index).isEmpty()) << index;

    // Two rows with the same identifier would collapse into one entry and leave fewer than 139.
    // The empty string must not be a row of its own, since it is the answer for a bad index and is
    // also accepted as a way to ask for the text-file kind.
    QSet<QString> identifiers;
    for (int i = 0; i < mPool.DatasourceTypeCount(); ++i)
        identifiers.insert(mPool.GetDatasourceTypeIdentifier(i));
    EXPECT_EQ(identifiers.size(), 139);
    EXPECT_FALSE(identifiers.contains(QString()));
}

TEST_F(DatasourcePoolTest, FlagsHoldForTheKindsTheTableNames) {
    using P = TQuorvaneConfiguration2014DatasourcePool;
    // Sets are compared whole, so both a kind that lost the flag and a kind that gained it make
    // the test fail. A new live-search kind has to be added here as well.
    const QSet<QString> liveSearch = {"Archie LIVE",     "AuditCase LIVE",      "Blokkie LIVE",  "Cobra LIVE",
                                      "Comelit LIVE",    "DynamicsEmpire LIVE", "Flexkids LIVE", "Forth LIVE",
                                      "GoogleMaps LIVE", "KidsVision LIVE",     "Kolibri LIVE",  "NxtPeople LIVE",
                                      "Sanday LIVE",     "Scibu LIVE",          "Tim LIVE"};
    EXPECT_EQ(KindsWhere(&P::GetDatasourceTypeLiveSearchMethod), liveSearch);
    EXPECT_EQ(KindsWhere(&P::GetDatasourceTypeBaseMethod), (QSet<QString>{"excel", "adodb", "csv/text file"}));
    // 139 kinds less the seven listed below leaves 132. The count and the seven refusals together
    // fix the whole cloud set without spelling it out. Cloud is not simply the opposite of base:
    // excel, adodb and csv/text file are base kinds, while the other four of the seven are
    // neither.
    EXPECT_EQ(KindsWhere(&P::GetDatasourceTypeCloudMethod).size(), 132);
    const QSet<QString> notCloud = {"exchange web services", "excel",   "exquise exporter", "adodb",
                                    "outlook exporter",      "SageCRM", "csv/text file"};
    for (const QString& kind : notCloud)
        EXPECT_FALSE(mPool.GetDatasourceTypeCloudMethod(kind)) << kind.toStdString();
    EXPECT_EQ(KindsWhere(&P::GetDatasourceTypeCloudOnly), QSet<QString>{"Voze"});
    // A hidden kind remains in the table: it has an index, counts towards the 139 and still
    // answers for its header and page. Removing such a row would break more than this expectation.
    EXPECT_EQ(KindsWhere(&P::GetDatasourceTypeHiddenMethod),
              (QSet<QString>{"exactonline simple", "pipedrive simple", "Zendesk", "zendesklegacy simple"}));
}

TEST_F(DatasourcePoolTest, ThirtyTwoKindsUseTheWebConfiguratorPage) {
    const QSet<QString> webConfiguratorOnly = {"AdminPulse",
                                               "Bullhorn",
                                               "BusinessCentral",
                                               "exactonline simple",
                                               "ExactOnline",
                                               "GoHighLevel",
                                               "GSuite",
                                               "hubspot simple",
                                               "Infusionsoft",
                                               "Intercom",
                                               "Jobber",
                                               "Kleos",
                                               "LawVu",
                                               "msdcrmonline odata simple",
                                               "Moneybird",
                                               "MYOB",
                                               "Office",
                                               "Outreach",
                                               "Podio",
                                               "QuickBooks",
                                               "salesforce simple",
                                               "Teamleader",
                                               "tribecrm",
                                               "WebConfiguratorOnly",
                                               "Zendesk",
                                               "zendesklegacy simple",
                                               "ZendeskOauth",
                                               "zohocrm simple",
                                               "ZohoBigin",
                                               "ZohoDesk",
                                               "zohocrm2 simple",
                                               "ZohoRecruit"};
    // Checks the list itself. A name typed twice would be dropped by the set and leave 31, and the
    // comparison at the end would then be made against a wrong list.
    ASSERT_EQ(webConfiguratorOnly.size(), 32);
    QSet<QString> found;
    for (int i = 0; i < mPool.DatasourceTypeCount(); ++i) {
        const QString kind = mPool.GetDatasourceTypeIdentifier(i);
        // A new owner for each pass. When it goes out of scope it deletes the page as its child,
        // so the raw pointer below must not be deleted or kept beyond the pass.
        QWidget owner;
        TWizardStepDataSourceSettingsFrame* page = mPool.CreateWizardStepFrame(kind, &owner);
        // An assertion rather than an expectation, because the lines below dereference the page.
        ASSERT_NE(page, nullptr) << kind.toStdString();
        // Owned by the owner given, made for the kind asked, a settings step.
        EXPECT_EQ(page->parent(), &owner);
        EXPECT_EQ(page->DatasourceIdentifier(), kind);
        EXPECT_EQ(page->StepType(), eQuorvane2014ConfigurationStepDatasourceSettings);
        // The cast gives null for a page of another class, so only the kinds on the
        // web-configurator page are collected.
        if (dynamic_cast<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame*>(page) != nullptr)
            found.insert(kind);
    }
    // Compared after the loop, so that a failure shows the full difference. It also proves the
    // reverse: the remaining 107 of the 139 kinds get some other page.
    EXPECT_EQ(found, webConfiguratorOnly);
}

TEST_F(DatasourcePoolTest, HeadersAndTextsNameTheKind) {
    // The header is a caption of its own and need not resemble the identifier. With no translate
    // callback set, the texts come back in English.
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("Act")), QStringLiteral("Act! Cloud"));
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("msdcrmonline odata simple")),
              QStringLiteral("Microsoft Dynamics Online"));
    // Two kinds under one header, the older one hidden.
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("ExactOnline")), QStringLiteral("Exact Online"));
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("exactonline simple")), QStringLiteral("Exact Online"));
    EXPECT_FALSE(mPool.GetDatasourceTypeHiddenMethod(QStringLiteral("ExactOnline")));
    EXPECT_TRUE(mPool.GetDatasourceTypeHiddenMethod(QStringLiteral("exactonline simple")));

    // The sentence takes the caption "Atlas CRM", not the identifier "AtlasCRM".
    EXPECT_EQ(mPool.GetDatasourceTypeSubheader(QStringLiteral("AtlasCRM")),
              QStringLiteral("Use Atlas CRM to gain recognition"));
    // The settings do not change the common summary.
    const TQuorvane2014CommunicationIdentifierValueRecordArray settings = {
        {QStringLiteral("Url"), QStringLiteral("x")}};
    EXPECT_EQ(mPool.GetDatasourceSummary(QStringLiteral("AtlasCRM"), {}), QStringLiteral("Recognition from Atlas CRM"));
    EXPECT_EQ(mPool.GetDatasourceSummary(QStringLiteral("AtlasCRM"), settings),
              QStringLiteral("Recognition from Atlas CRM"));

    auto page = Page(QStringLiteral("AtlasCRM"));
    page->Initialize();
    EXPECT_EQ(HeaderText(*page), QStringLiteral("Configure the Atlas CRM connection"));
}

TEST_F(DatasourcePoolTest, LocalKindsHaveTheirOwnTextsAndSummaries) {
    using TSettings = TQuorvane2014CommunicationIdentifierValueRecordArray;
    // One row per call: the kind, its expected subheader, the settings given and the summary they
    // must produce. The summary reads a different key for each kind: File for excel, tablename and
    // query for adodb, filename for csv/text file. For adodb a query that is not empty wins over
    // the table name, while an empty query counts as none. A missing value leaves the phrase with
    // its trailing space, as in "Recognition from excel file ".
    const struct {
        QString mKind;
        QString mSubheader;
        TSettings mSettings;
        QString mSummary;
    } cases[] = {
        {"excel",
         "Use an excel file to gain recognition",
         {{"File", "/home/a/contacts.xlsx"}},
         "Recognition from excel file /home/a/contacts.xlsx"},
        {"excel", "Use an excel file to gain recognition", {}, "Recognition from excel file "},
        {"adodb",
         "Use an ODBC connection to gain recognition",
         {{"tablename", "Contacts"}},
         "Recognition from ODBC table Contacts"},
        {"adodb",
         "Use an ODBC connection to gain recognition",
         {{"tablename", "Contacts"}, {"query", "select * from c"}},
         "Recognition from ODBC by custom query"},
        {"adodb", "Use an ODBC connection to gain recognition", {{"query", ""}}, "Recognition from ODBC table "},
        {"csv/text file",
         "Use a text file to gain recognition",
         {{"filename", "c.csv"}},
         "Recognition from import file c.csv"},
        // Keys are compared with regard to case.
        {"csv/text file",
         "Use a text file to gain recognition",
         {{"FileName", "c.csv"}},
         "Recognition from import file "},
    };
    // The subheader does not depend on the settings, so kinds that occur in several rows expect
    // the same one each time.
    for (const auto& kindCase : cases) {
        EXPECT_EQ(mPool.GetDatasourceTypeSubheader(kindCase.mKind), kindCase.mSubheader);
        EXPECT_EQ(mPool.GetDatasourceSummary(kindCase.mKind, kindCase.mSettings), kindCase.mSummary)
            << kindCase.mKind.toStdString();
    }
}

TEST_F(DatasourcePoolTest, TextsFollowTheTranslator) {
    TQuorvaneConfiguration2014Translator translator;
    translator.SetLanguageId(cLanguageIdGerman);
    // The lambda holds the local translator by reference, so the pool may only be asked for texts
    // while this test body runs.
    mPool.SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });

    // The three local kinds' captions follow the language; the others are names.
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("excel")),
              translator.Translate(QStringLiteral("Excel file")));
    // Guards the comparison above, which would also pass if the translator handed the English text
    // back unchanged.
    EXPECT_NE(mPool.GetDatasourceTypeHeader(QStringLiteral("excel")), QStringLiteral("Excel file"));
    EXPECT_NE(mPool.GetDatasourceTypeHeader(QStringLiteral("adodb")), QStringLiteral("ODBC connection"));
    EXPECT_NE(mPool.GetDatasourceTypeHeader(QStringLiteral("csv/text file")), QStringLiteral("Text file"));
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("outlook exporter")), QStringLiteral("Outlook"));
    // The template is translated with its placeholder still in it, and the caption goes in
    // afterwards. In the other order the translator would be given "Use Atlas CRM to gain
    // recognition", a different text for every kind.
    EXPECT_EQ(mPool.GetDatasourceTypeSubheader(QStringLiteral("AtlasCRM")),
              translator.Translate(QStringLiteral("Use $Application to gain recognition"))
                  .replace(QStringLiteral("$Application"), QStringLiteral("Atlas CRM")));
    // Only the fixed phrase is translated. The table name is appended after a space and does not
    // pass through the translator.
    EXPECT_EQ(mPool.GetDatasourceSummary(QStringLiteral("adodb"), {{QStringLiteral("tablename"), QStringLiteral("T")}}),
              translator.Translate(QStringLiteral("Recognition from ODBC table")) + QStringLiteral(" T"));
    // A page names its kind in the language of the time it was made.
    auto page = Page(QStringLiteral("adodb"));
    // The page has a translate callback of its own, apart from the pool's. The pool's was set
    // before the page was made, which is what puts the kind's caption into German.
    page->SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });
    page->Initialize();
    // Starting the check writes a state text that names the kind. The caption is only part of that
    // text, hence the search with contains.
    page->StartDatasourceCheck();
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("Label_State"))
                    ->text()
                    .contains(translator.Translate(QStringLiteral("ODBC connection"))));
}

// Only the first placeholder takes the caption.
TEST_F(DatasourcePoolTest, ASecondPlaceholderStays) {
    // The callback turns the template into "Use $Application to gain recognition ($Application)",
    // and only the first placeholder becomes "Bloxs". The caption itself does not go through the
    // callback, or the suffix would also stand right after "Bloxs".
    mPool.SetOnTranslate([](QObject*, const QString& aText) { return aText + QStringLiteral(" ($Application)"); });
    EXPECT_EQ(mPool.GetDatasourceTypeSubheader(QStringLiteral("Bloxs")),
              QStringLiteral("Use Bloxs to gain recognition ($Application)"));
}

TEST_F(DatasourcePoolTest, AnEmptyIdentifierIsTheTextFileKind) {
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QString()), QStringLiteral("Text file"));
    EXPECT_TRUE(mPool.GetDatasourceTypeBaseMethod(QString()));
    EXPECT_FALSE(mPool.GetDatasourceTypeCloudMethod(QString()));
    EXPECT_EQ(mPool.GetDatasourceSummary(QString(), {{QStringLiteral("filename"), QStringLiteral("a.txt")}}),
              QStringLiteral("Recognition from import file a.txt"));
    auto page = Page(QString());
    // The page carries the resolved identifier and not the empty one it was asked for, so code
    // that reads the kind back from the page gets a row of the table.
    EXPECT_EQ(page->DatasourceIdentifier(), QStringLiteral("csv/text file"));
    EXPECT_EQ(dynamic_cast<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame*>(page.get()), nullptr);
}

// A recognition of a kind this program does not know keeps its kind: it opens on the web-configurator page under
// its own identifier instead of on a text-file page that would store a text-file kind.
TEST_F(DatasourcePoolTest, AnUnknownIdentifierKeepsItsKind) {
    // The lookup is exact. "act" differs from the known "Act" only in case and " excel" from
    // "excel" only by a leading space, yet both count as unknown, just like a name that resembles
    // nothing in the table.
    for (const QString& kind : {QStringLiteral("act"), QStringLiteral("NewCrm2031"), QStringLiteral(" excel")}) {
        // Without a row to supply a caption, the identifier serves as one, here and in the
        // subheader, summary and page header below.
        EXPECT_EQ(mPool.GetDatasourceTypeHeader(kind), kind);
        EXPECT_FALSE(mPool.GetDatasourceTypeBaseMethod(kind));
        // An unknown kind answers as a cloud kind and no to the other four flags.
        EXPECT_TRUE(mPool.GetDatasourceTypeCloudMethod(kind));
        EXPECT_FALSE(mPool.GetDatasourceTypeCloudOnly(kind));
        EXPECT_FALSE(mPool.GetDatasourceTypeHiddenMethod(kind));
        EXPECT_FALSE(mPool.GetDatasourceTypeLiveSearchMethod(kind));
        EXPECT_EQ(mPool.GetDatasourceTypeSubheader(kind), QStringLiteral("Use ") + kind + " to gain recognition");
        // The filename setting is passed to show that it is ignored: falling back to the text-file
        // kind would give "Recognition from import file a.txt".
        EXPECT_EQ(mPool.GetDatasourceSummary(kind, {{QStringLiteral("filename"), QStringLiteral("a.txt")}}),
                  QStringLiteral("Recognition from ") + kind);
        auto page = Page(kind);
        ASSERT_NE(dynamic_cast<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame*>(page.get()), nullptr);
        EXPECT_EQ(page->DatasourceIdentifier(), kind);
        page->Initialize();
        EXPECT_EQ(HeaderText(*page), QStringLiteral("Configure the ") + kind + " connection");
    }
    // The unknown kind's texts are translated like every other's.
    mPool.SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("[") + aText + "]"; });
    // A single pair of brackets shows that the sentence passes through the callback once and the
    // identifier is not translated separately.
    EXPECT_EQ(mPool.GetDatasourceSummary(QStringLiteral("act"), {}), QStringLiteral("[Recognition from act]"));
}

// No kind opens on the bare settings-page base, which keeps no settings and so would drop a recognition's.
TEST_F(DatasourcePoolTest, EveryKindOpensOnASettingsPageOfItsOwn) {
    // Runs to the class constant instead of DatasourceTypeCount(). If the constant were larger
    // than the table, the extra index would give an empty kind, whose page calls itself "csv/text
    // file", and the last check would fail.
    for (int index = 0; index < TQuorvaneConfiguration2014DatasourcePool::cDatasourceTypeCount; ++index) {
        const QString kind = mPool.GetDatasourceTypeIdentifier(index);
        auto page = Page(kind);
        ASSERT_NE(page, nullptr) << kind.toStdString();
        const TWizardStepDataSourceSettingsFrame& made = *page;
        // typeid on a reference to a polymorphic object gives its actual class, and the comparison
        // is exact. A dynamic_cast to the base would not do, since it succeeds for every derived
        // page too.
        EXPECT_NE(typeid(made), typeid(TWizardStepDataSourceSettingsFrame)) << kind.toStdString();
        EXPECT_EQ(page->DatasourceIdentifier(), kind);
    }
}

} // namespace
