/*
 * Checks how preset files are read, listed and found, from the XML of a single preset up to the
 * folder that comes with the program. The first tests pass XML or names straight to the reading
 * functions. ApplicationPresetFolderTest works on a temporary folder with a parent of its own, so
 * it can show that names never lead outside. The last test goes through the real presets and
 * compares them with the pool of kinds. Many expectations depend on the exact spelling, order and
 * repetition in the sample data, so a change there has to be followed through to the results.
 */
#include "Unit_ApplicationPresets.h"

#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TPreset = TQuorvane2014ConfigurationApplicationRecord;

// Compared with the number in the language attribute of a translation: cGerman selects
// language="7", while a letter code such as "de" matches nothing.
constexpr quint16 cEnglish = 9;
constexpr quint16 cGerman = 7;
constexpr quint16 cDutch = 19;

// The display name is handed in by the caller and not taken from the XML. A refused preset comes
// back as an empty optional.
std::optional<TPreset> Read(const QByteArray& aXml, quint16 aLanguageId = cEnglish) {
    return ReadApplicationPreset(aXml, QStringLiteral("Atlas"), aLanguageId);
}

// Returns void because ASSERT_TRUE requires it; a failure ends this helper, not the test. The file
// is closed on return, so the code under test reads the full content.
void WriteFile(const QString& aPath, const QByteArray& aContent) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << aPath.toStdString();
    file.write(aContent);
}

// Nearly every element here stands for one rule: repeated, empty or missing values, unknown names
// and differences in case. The order matters as well, since for some elements a later one replaces
// an earlier one.
const QByteArray cFullPreset = R"(<?xml version="1.0" encoding="utf-8"?>
<application>
  <unknown>ignored</unknown>
  <datasource>
    <id>Cloud</id>
    <type>first</type>
    <type>AtlasCRM</type>
    <description><default>Online</default><translation language="7">Im Netz</translation></description>
    <basesetting><identifier>Url</identifier><value>https://atlas</value></basesetting>
    <basesetting><identifier>Empty</identifier><value></value></basesetting>
    <basesetting><identifier>NoValue</identifier></basesetting>
    <fieldtype><value>phone NUMBER</value><fieldname>Phone</fieldname><fieldname>Mobile</fieldname></fieldtype>
    <fieldtype><value>Shoe size</value><fieldname>Size</fieldname></fieldtype>
    <skipstep>datasourceoptions</skipstep>
    <skipstep>DatasourceOptions</skipstep>
    <skipstep>nothing</skipstep>
    <script><filename>Plain.xml</filename></script>
    <script><filename>Off.xml</filename><initialstate>disabled</initialstate></script>
    <script><filename>Capital.xml</filename><initialstate>Disabled</initialstate><primary>YES</primary></script>
    <script><filename>Open.xml</filename><initialstate>opened</initialstate><primary>no</primary></script>
    <script><filename>Keys.xml</filename><initialstate>openedkeys</initialstate></script>
    <script><initialstate>disabled</initialstate></script>
    <stepheader><steptype>datasourcesettings</steptype><header><default>Sign in</default></header></stepheader>
    <stepheader><steptype>nosuchstep</steptype><header><default>Lost</default></header></stepheader>
    <stepheader><steptype>scripts</steptype><header><default></default></header></stepheader>
    <stepsubheader><steptype>datasourcesettings</steptype><subheader><default>Sub</default></subheader></stepsubheader>
    <clientnotification>
      <requiredfield>Company</requiredfield>
      <line><text><default>Customer: </default></text><recognitionfield>Company</recognitionfield></line>
      <line><other>x</other></line>
      <line><callfield>Caller number</callfield><text><default>!</default></text></line>
    </clientnotification>
  </datasource>
  <datasource><id>Local</id><type>none</type></datasource>
</application>)";

// The preset's elements land in their record fields, with the Part's rules for repeats, empty values, unknown
// names and exact comparisons.
TEST(ApplicationPresetsTest, ReadsEveryElementOfADataSource) {
    const std::optional<TPreset> preset = Read(cFullPreset);
    // Has to be an ASSERT, as the lines below dereference the optional.
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->DisplayName, QStringLiteral("Atlas"));
    ASSERT_EQ(preset->Datasources.size(), 2u);
    const auto& cloud = preset->Datasources[0];
    EXPECT_EQ(cloud.Id, QStringLiteral("Cloud"));
    // Of two type elements the last one counts, so "first" is gone.
    EXPECT_EQ(cloud.DatasourceType, QStringLiteral("AtlasCRM"));
    EXPECT_EQ(cloud.Description, QStringLiteral("Online"));
    // Three settings are given and one remains: an empty value and a missing value both drop the
    // setting.
    ASSERT_EQ(cloud.BaseSettings.size(), 1u);
    EXPECT_EQ(cloud.BaseSettings[0].Identifier, QStringLiteral("Url"));
    EXPECT_EQ(cloud.BaseSettings[0].Value, QVariant(QStringLiteral("https://atlas")));
    // "phone NUMBER" is recognised regardless of case, and both field names are kept in order.
    EXPECT_EQ(cloud.FieldTypes[eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber],
              QStringList({"Phone", "Mobile"}));
    // An unknown type, "Shoe size", does not lose its field but makes it a custom field.
    EXPECT_EQ(cloud.FieldTypes[eQuorvane2014CommunicationDatasourceFieldTypeCustomField], QStringList({"Size"}));
    // Three skipstep elements give one entry: the second differs from the first only in case, and
    // the third names no step.
    EXPECT_EQ(cloud.SkipSteps, std::vector{eQuorvane2014ConfigurationStepDatasourceOptions});
    // The state is compared exactly, so "Disabled" with a capital leaves Capital.xml enabled. The
    // script without a file name appears in neither list.
    EXPECT_EQ(cloud.EnabledScripts, QStringList({"Plain.xml", "Capital.xml", "Open.xml", "Keys.xml"}));
    EXPECT_EQ(cloud.DisabledScripts, QStringList({"Off.xml"}));
    // Here case does not matter: "YES" makes Capital.xml the primary script, and the later "no" of
    // Open.xml does not undo it.
    EXPECT_EQ(cloud.PrimaryScript, QStringLiteral("Capital.xml"));
    // Open.xml and Keys.xml both ask to be opened; the later one wins, and its state "openedkeys"
    // also sets the keys flag.
    EXPECT_EQ(cloud.OpenScript, QStringLiteral("Keys.xml"));
    EXPECT_TRUE(cloud.OpenScriptKeys);
    // Three step headers are given; the one for an unknown step and the one with an empty text are
    // dropped.
    ASSERT_EQ(cloud.StepHeaders.size(), 1u);
    EXPECT_EQ(cloud.StepHeaders[0].Step, eQuorvane2014ConfigurationStepDatasourceSettings);
    EXPECT_EQ(cloud.StepHeaders[0].Header, QStringLiteral("Sign in"));
    ASSERT_EQ(cloud.StepSubHeaders.size(), 1u);
    EXPECT_EQ(cloud.StepSubHeaders[0].Header, QStringLiteral("Sub"));
    EXPECT_EQ(cloud.DefaultClientNotificationRequiredFields, QStringList({"Company"}));
    // A recognition field becomes $(name) and a call field #(name), joined with the texts in
    // element order, including the space after "Customer:". The line that holds only an unknown
    // element yields no entry at all.
    EXPECT_EQ(cloud.DefaultClientNotification, QStringList({"Customer: $(Company)", "#(Caller number)!"}));
    EXPECT_EQ(preset->Datasources[1].Id, QStringLiteral("Local"));
    EXPECT_EQ(preset->Datasources[1].DatasourceType, QStringLiteral("none"));
    // The same XML read in another language: the translation for 7 replaces the default "Online".
    EXPECT_EQ(Read(cFullPreset, cGerman)->Datasources[0].Description, QStringLiteral("Im Netz"));
}

// Refusal applies to the preset as a whole: one fieldtype without a value rejects everything,
// whereas a basesetting without a value is merely left out.
TEST(ApplicationPresetsTest, RefusesWhatCannotBeAPreset) {
    QByteArray deep = "<application><datasource><id>";
    // Builds 10000 nested elements that are otherwise well-formed, so depth is the only ground for
    // refusing them. The reader has to give up cleanly here and not exhaust the stack.
    for (int level = 0; level < 10000; ++level)
        deep += "<a>";
    deep += "x";
    for (int level = 0; level < 10000; ++level)
        deep += "</a>";
    deep += "</id></datasource></application>";
    const struct {
        const char* mWhat;
        QByteArray mXml;
    } cases[] = {
        {"empty", ""},
        {"broken", "<application><datasource><id>x</datasource></application>"},
        {"trailing text", "<application/>tail"},
        {"no application", "<applications><datasource><id>x</id></datasource></applications>"},
        {"fieldtype without value", "<application><datasource><fieldtype><fieldname>Phone</fieldname>"
                                    "</fieldtype></datasource></application>"},
        {"nested too deep", deep},
    };
    // EXPECT and not ASSERT, so each case is tried and a failure prints its name.
    for (const auto& refused : cases)
        EXPECT_FALSE(Read(refused.mXml)) << refused.mWhat;
    // Deep enough for any preset, and without data sources.
    EXPECT_TRUE(Read("<application><datasource><id>x</id></datasource></application>"));
    // A root without data sources is a valid, empty preset, which callers can tell from a refused
    // one.
    const std::optional<TPreset> empty = Read("<application/>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Datasources.empty());
}

TEST(ApplicationPresetsTest, LocalizedTextPrefersTheLanguageThenTheLastDefault) {
    // Besides the order of preference, the cases show that the last of several defaults counts,
    // and that a letter code or text placed directly in the element gives an empty result.
    const struct {
        const char* mXml;
        quint16 mLanguage;
        const char* mText;
    } cases[] = {
        {"<d><default>Hello</default><translation language=\"7\">Hallo</translation></d>", cGerman, "Hallo"},
        {"<d><default>Hello</default><translation language=\"7\">Hallo</translation></d>", cDutch, "Hello"},
        // The first matching translation ends the scan; a later default does not replace it.
        {"<d><translation language=\"19\">Hoi</translation><translation language=\"19\">Dag</translation>"
         "<default>Hello</default></d>",
         cDutch, "Hoi"},
        {"<d><default>One</default><default>Two</default></d>", cEnglish, "Two"},
        {"<d><translation language=\"de\">Hallo</translation></d>", cGerman, ""},
        {"<d>plain text</d>", cEnglish, ""},
    };
    for (const auto& textCase : cases) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QByteArray(textCase.mXml)));
        // The function looks at the children of the element it is given, so the name d is
        // arbitrary.
        EXPECT_EQ(ReadXmlTranslatedText(document.documentElement(), textCase.mLanguage), QString::fromUtf8(textCase.mText))
            << textCase.mXml << " in " << textCase.mLanguage;
    }
}

// A stored "xmlfile" names a preset only by its file name, so no path in it reaches outside the folder.
TEST(ApplicationPresetsTest, StoredXmlFileNamesThePresetByItsFileName) {
    // Both slash and backslash separate folders, and only one extension is removed, in either
    // case: "a.xml.xml" gives "a.xml". A path that ends in a separator gives an empty name. In the
    // last case a file name is translated into an entirely different preset name.
    const struct {
        const char* mXmlFile;
        const char* mName;
    } cases[] = {
        {R"(C:\Program Files\Tool\applications\Atlas CRM.xml)", "Atlas CRM"},
        {"/opt/tool/applications/odoo.XML", "odoo"},
        {"Plain.xml", "Plain"},
        {"a.xml.xml", "a.xml"},
        {R"(..\..\secret.xml)", "secret"},
        {R"(..\)", ""},
        {"/", ""},
        {"", ""},
        {R"(C:\old\MS CRM Online.xml)", "Microsoft Dynamics 365"},
    };
    for (const auto& nameCase : cases)
        EXPECT_EQ(ApplicationNameFromXmlFile(QString::fromUtf8(nameCase.mXmlFile)), QString::fromUtf8(nameCase.mName))
            << nameCase.mXmlFile;
}

// The presets folder is a subfolder of the temporary root, which leaves room for files just
// outside it that must not be found.
class ApplicationPresetFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(mRoot.path()).mkdir(QStringLiteral("applications")));
        mFolder = mRoot.filePath(QStringLiteral("applications"));
    }

    // The default content is the smallest preset that can be read, enough for tests that look at
    // file names only.
    void Write(const QString& aName, const QByteArray& aContent = "<application/>") {
        WriteFile(QDir(mFolder).filePath(aName), aContent);
    }

    // Passes mPath and mPreset as results, so a test can see afterwards whether a call changed
    // them.
    TApplicationXmlReadEnum ReadXml(const QString& aName) {
        return ReadApplicationXml(mFolder, aName, cEnglish, mPath, mPreset);
    }

    QTemporaryDir mRoot;
    QString mFolder;
    // These starting values serve as markers: if they are still there after a call, the call did
    // not touch its results.
    QString mPath = QStringLiteral("unchanged");
    TPreset mPreset{QStringLiteral("unchanged"), {}};
};

// Only files with a base name and the extension xml, in any case, are listed; a folder called
// folder.xml is not.
TEST_F(ApplicationPresetFolderTest, ListsPresetsByNameWithoutTheHiddenOnes) {
    Write(QStringLiteral("old crm.xml"));
    Write(QStringLiteral("Archived.xml"));
    Write(QStringLiteral("salesforce.xml"));
    Write(QStringLiteral("SHOUT.XML"));
    Write(QStringLiteral("notes.txt"));
    Write(QStringLiteral(".xml"));
    ASSERT_TRUE(QDir(mFolder).mkdir(QStringLiteral("folder.xml")));
    // The first line hides "old crm.xml" in spite of the spaces, the carriage return and the
    // different case. The lines that start with # hide nothing, so Archived and salesforce stay in
    // the list.
    Write(QStringLiteral("Deprecated.BAK"), "  Old CRM.xml  \r\n\n# Archived\n#salesforce\n");
    // Sorted without regard to case; a plain comparison would put SHOUT before salesforce.
    EXPECT_EQ(ListApplicationPresets(mFolder), QStringList({"Archived", "salesforce", "SHOUT"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListApplicationPresets(mRoot.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST_F(ApplicationPresetFolderTest, FindsFilesOfTheFolderIgnoringCase) {
    Write(QStringLiteral("Atlas CRM.xml"));
    Write(QStringLiteral("atlas crm.PDF"));
    Write(QStringLiteral("twice.png"));
    // Differs from the file above only in case, so this test needs a file system that keeps both.
    Write(QStringLiteral("Twice.png"));
    WriteFile(mRoot.filePath(QStringLiteral("outside.xml")), "<application/>");
    // The result is the name as spelled on disk, not as asked for.
    EXPECT_EQ(FindFileInFolder(mFolder, QStringLiteral("ATLAS crm.xml")), QStringLiteral("Atlas CRM.xml"));
    // When both spellings exist, the exact one is preferred over the match that ignores case.
    EXPECT_EQ(FindFileInFolder(mFolder, QStringLiteral("Twice.png")), QStringLiteral("Twice.png"));
    EXPECT_EQ(FindFileInFolder(mFolder, QStringLiteral("twice.png")), QStringLiteral("twice.png"));
    // The file does exist at that place, so the empty result comes from the rule that only names
    // within the folder count.
    EXPECT_TRUE(FindFileInFolder(mFolder, QStringLiteral("../outside.xml")).isEmpty());
    EXPECT_TRUE(FindFileInFolder(mFolder, QString()).isEmpty());
    EXPECT_EQ(ApplicationHelpPdf(mFolder, QDir(mFolder).filePath(QStringLiteral("Atlas CRM.xml"))),
              QStringLiteral("atlas crm.PDF"));
    // A path from another machine works as well, because only its file name is used to look in
    // mFolder.
    EXPECT_EQ(ApplicationHelpPdf(mFolder, QStringLiteral(R"(C:\tool\applications\Atlas CRM.xml)")),
              QStringLiteral("atlas crm.PDF"));
    // There are pictures by this name but no PDF, and a file of another type is not accepted
    // instead.
    EXPECT_TRUE(ApplicationHelpPdf(mFolder, QStringLiteral("Twice.xml")).isEmpty());
}

TEST_F(ApplicationPresetFolderTest, ReadsAPresetByNameOnlyFromTheFolder) {
    Write(QStringLiteral("atlas.xml"), "<application><datasource><id>Cloud</id></datasource></application>");
    Write(QStringLiteral("Broken.xml"), "<application>");
    WriteFile(mRoot.filePath(QStringLiteral("outside.xml")), "<application/>");

    // Each path is tried in two ways: reduced to the name "outside", which is not in the folder,
    // and with only the four characters ".xml" cut off, so that a raw name such as "../outside"
    // reaches the reader.
    for (const char* xmlFile : {R"(..\outside.xml)", "/outside.xml", "../outside.xml"}) {
        EXPECT_EQ(ReadXml(ApplicationNameFromXmlFile(QString::fromUtf8(xmlFile))), eApplicationXmlMissing) << xmlFile;
        EXPECT_EQ(ReadXml(QString::fromUtf8(xmlFile).chopped(4)), eApplicationXmlMissing) << xmlFile;
    }
    // The file is there but its root element is not closed, which is reported differently from a
    // missing file.
    EXPECT_EQ(ReadXml(QStringLiteral("Broken")), eApplicationXmlUnreadable);
    // Neither the missing names nor the broken file changed the results, so a caller keeps its
    // earlier preset after a failure.
    EXPECT_EQ(mPath, QStringLiteral("unchanged"));
    EXPECT_EQ(mPreset.DisplayName, QStringLiteral("unchanged"));

    EXPECT_EQ(ReadXml(QStringLiteral("Atlas")), eApplicationXmlRead);
    // The path has the spelling of the file on disk, while the display name keeps the spelling
    // that was asked for.
    EXPECT_EQ(mPath, QDir(mFolder).filePath(QStringLiteral("atlas.xml")));
    EXPECT_EQ(mPreset.DisplayName, QStringLiteral("Atlas"));
    ASSERT_EQ(mPreset.Datasources.size(), 1u);
    EXPECT_EQ(mPreset.Datasources[0].Id, QStringLiteral("Cloud"));
}

// The presets that come with the program, as the build places them beside it: each reads, names a kind of the
// pool or "none", and the hidden one stays hidden.
TEST(ShippedApplicationPresetsTest, ReadAndNameKindsOfThePool) {
    // QRV_TOOL_PATH comes from the build; the presets are expected in the folder "applications"
    // beside that file.
    const QString folder = QFileInfo(QStringLiteral(QRV_TOOL_PATH)).absolutePath() + QStringLiteral("/applications");
    TQuorvaneConfiguration2014DatasourcePool pool;
    // "none" is allowed in addition to the pool's identifiers. The set compares exactly, so a kind
    // in a different case fails.
    QSet<QString> kinds{QStringLiteral("none")};
    for (int index = 0; index < pool.DatasourceTypeCount(); ++index)
        kinds.insert(pool.GetDatasourceTypeIdentifier(index));

    const QStringList presets = ListApplicationPresets(folder);
    // The list is exact and in order, so adding, renaming or hiding a preset means changing this
    // line as well.
    EXPECT_EQ(presets, QStringList({"Atlas CRM", "Google Maps", "odoo", "Web lookup"}));
    // The hidden preset is added by hand because the listing leaves it out, yet it must still be
    // readable by name.
    for (const QString& name : presets + QStringList{QStringLiteral("Old CRM")}) {
        QString path;
        TPreset preset;
        for (const quint16 language : {cEnglish, cGerman, cDutch}) {
            // Ends the test at the first preset that cannot be read, as the checks below would
            // otherwise look at the results of the previous round.
            ASSERT_EQ(ReadApplicationXml(folder, name, language, path, preset), eApplicationXmlRead)
                << name.toStdString();
            ASSERT_FALSE(preset.Datasources.empty()) << name.toStdString();
            for (const auto& datasource : preset.Datasources) {
                EXPECT_TRUE(kinds.contains(datasource.DatasourceType)) << datasource.DatasourceType.toStdString();
                EXPECT_FALSE(datasource.Id.isEmpty()) << name.toStdString();
            }
        }
        // Each listed preset needs a picture of the same name; the hidden one is exempt.
        if (name != QStringLiteral("Old CRM")) {
            EXPECT_FALSE(FindFileInFolder(folder, name + QStringLiteral(".png")).isEmpty()) << name.toStdString();
        }
    }
    EXPECT_EQ(ApplicationHelpPdf(folder, QStringLiteral("Atlas CRM.xml")), QStringLiteral("Atlas CRM.pdf"));
}

} // namespace
