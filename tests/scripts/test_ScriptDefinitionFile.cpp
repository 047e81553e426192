/*
 * Checks how LoadScriptRecordFromXml turns a script's XML file into a record: which elements it
 * reads, how strictly it matches their text, and what it leaves behind when a file can't be used.
 * Each test puts files into a temporary scripts folder, loads one by name and language id, and
 * compares the record's fields. Load does both steps for a body given inline and reuses one file
 * name, so every call replaces the file of the call before. Tests about paths or damaged files
 * call Write and the loader themselves.
 */
#include "Unit_ScriptDefinitionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;

// Language ids are compared with the language attribute of a translation element. The test files
// hold translations for 7 and 19 but none for 9, so loading with 9 exercises the fallback to the
// default text.
constexpr quint16 cEnglish = 9;
constexpr quint16 cGerman = 7;

// The scripts folder lies one level below the temporary root. That leaves room for a file that
// exists and is readable but sits outside the folder handed to the loader.
class ScriptDefinitionFileTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a folder
    // that could not be made.
    void SetUp() override {
        ASSERT_TRUE(mRoot.isValid());
        ASSERT_TRUE(QDir(mRoot.path()).mkdir(QStringLiteral("scripts")));
        mFolder = mRoot.filePath(QStringLiteral("scripts"));
    }
    // Opening with WriteOnly truncates an existing file, so rewriting Case.xml leaves nothing of
    // the earlier content. The file is closed when the local QFile is destroyed, before a caller
    // goes on to load it. A failed ASSERT leaves only this helper, and the calling test carries
    // on.
    void Write(const QString& aPath, const QByteArray& aContent) {
        QFile file(aPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << aPath.toStdString();
        file.write(aContent);
    }
    // The record of a file named aName holding the root "script" with aBody.
    TScript Load(const QByteArray& aBody, quint16 aLanguageId = cEnglish) {
        // The body goes in unescaped, so it has to be well-formed XML content by itself. The
        // declaration must be the first thing in the file, which is why a body may begin with
        // blanks or a line break but can't bring a declaration of its own.
        Write(mFolder + QStringLiteral("/Case.xml"), "<?xml version=\"1.0\"?><script>" + aBody + "</script>");
        TScript record;
        LoadScriptRecordFromXml(QStringLiteral("Case.xml"), aLanguageId, record, mFolder);
        return record;
    }

    // Owns the directory on disk and removes it, with all the files written, when the fixture is
    // destroyed after each test.
    QTemporaryDir mRoot;
    QString mFolder;
};

// One document with nearly every element the loader knows, loaded in German. The unknown element
// in front must be passed over without disturbing what follows, and repeated elements must keep
// their order.
TEST_F(ScriptDefinitionFileTest, ReadsEveryElementInDocumentOrder) {
    const TScript script = Load(R"xml(
        <unknown>ignored</unknown>
        <type>OpenWebPage</type>
        <subtype>StaticWithCSDParams</subtype>
        <csdfilename>crm.csd</csdfilename>
        <searchcaption>Atlas - %(Name)</searchcaption>
        <searchexe>atlas.exe</searchexe>
        <searchstart>Active</searchstart>
        <openarguments>/contact "%(Phone number)"</openarguments>
        <webpage>https://atlas.example/find?q=$(Company)</webpage>
        <header><default>Open CRM</default><translation language="7">CRM öffnen</translation></header>
        <subheader><default>contact card</default></subheader>
        <skipstep>KEYS</skipstep>
        <key><modifiers>162</modifiers><virtualkey>70</virtualkey></key>
        <key><virtualkey>185</virtualkey><extravalue>$(Company)</extravalue></key>
        <autoexecute>yes</autoexecute>
        <help><default>Help text</default></help>
        <availability><unlinkedscript>1</unlinkedscript></availability>
        <csdparameter><identifier>Port</identifier><type>int</type><default>5</default></csdparameter>
        <csdparameter><identifier>Verbose</identifier><type> Boolean </type></csdparameter>
        <csdparameter><identifier>Host</identifier><type>text</type><default> a </default>
            <presentation> EditPassword </presentation></csdparameter>)xml",
                                cGerman);
    EXPECT_EQ(script.XmlFile, QStringLiteral("Case.xml"));
    EXPECT_EQ(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    EXPECT_EQ(script.ScriptSubType, QStringLiteral("StaticWithCSDParams"));
    EXPECT_EQ(script.CSDFileName, QStringLiteral("crm.csd"));
    EXPECT_EQ(script.ApplicationCaption, QStringLiteral("Atlas - %(Name)"));
    EXPECT_EQ(script.ApplicationExePath, QStringLiteral("atlas.exe"));
    // The word Active counts as true for searchstart, while "on" does not, as a later test shows.
    EXPECT_TRUE(script.ApplicationStartWhenNotActive);
    EXPECT_EQ(script.ApplicationArguments, QStringLiteral("/contact \"%(Phone number)\""));
    EXPECT_EQ(script.WebPage, QStringLiteral("https://atlas.example/find?q=$(Company)"));
    // The header has a translation for language 7, which wins over its default. The subheader
    // below has only a default, so German gets that text instead of an empty one.
    EXPECT_EQ(script.Name, QStringLiteral("CRM öffnen"));
    EXPECT_EQ(script.SubHeader, QStringLiteral("contact card"));
    // KEYS in capitals still matches, since the word is compared without regard to case.
    EXPECT_TRUE(script.XmlSkipKeys);
    EXPECT_TRUE(script.AutoExecute);
    // No element in the document speaks of Enabled or Primary, so these two checks pin the values
    // a record starts with.
    EXPECT_TRUE(script.Enabled);
    EXPECT_FALSE(script.Primary);
    // Fatal, because the checks below index into the list and would read past its end if a key
    // were lost.
    ASSERT_EQ(script.KeyStrokes.size(), 2u);
    EXPECT_EQ(script.KeyStrokes[0].Modifiers, 162u);
    EXPECT_EQ(script.KeyStrokes[0].VirtualKey, 70u);
    EXPECT_EQ(script.KeyStrokes[1].VirtualKey, 185u);
    EXPECT_EQ(script.KeyStrokes[1].ExtraValue, QStringLiteral("$(Company)"));

    // Definitions and parameters are parallel lists: entry i of one belongs to entry i of the
    // other, so both sizes are settled before any indexing.
    ASSERT_EQ(script.CSDParamDefinitions.size(), 3u);
    ASSERT_EQ(script.CSDParams.size(), 3u);
    EXPECT_EQ(script.CSDParams[0].Identifier, QStringLiteral("Port"));
    // The text "5" is converted by the declared type, so the value is an integer variant and not a
    // string.
    EXPECT_EQ(script.CSDParams[0].Value, QVariant(5));
    EXPECT_EQ(script.CSDParamDefinitions[0].PresentationType, eQuorvane2014CommunicationCSDParamPresentationTypeEdit);
    // The type was written as " Boolean " with blanks around it. Parameter types are trimmed and
    // matched without regard to case, unlike the script's own type element, where a blank spoils
    // the match.
    EXPECT_EQ(script.CSDParamDefinitions[1].ValueType, eQuorvane2014CommunicationCSDParamValueTypeBoolean);
    // With no default element, a Boolean parameter starts as false, and with no presentation
    // element it gets a checkbox.
    EXPECT_EQ(script.CSDParamDefinitions[1].DefaultValue, QVariant(false));
    EXPECT_EQ(script.CSDParamDefinitions[1].PresentationType,
              eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox);
    EXPECT_EQ(script.CSDParamDefinitions[2].ValueType, eQuorvane2014CommunicationCSDParamValueTypeString);
    // Blanks in a text default are part of the value and stay, whereas those around EditPassword
    // in the same parameter are trimmed.
    EXPECT_EQ(script.CSDParams[2].Value, QVariant(QStringLiteral(" a ")));
    EXPECT_EQ(script.CSDParamDefinitions[2].PresentationType,
              eQuorvane2014CommunicationCSDParamPresentationTypeEditPassword);
}

// A file that is missing, outside the folder, broken or without the root "script" gives the initial record with the
// name asked for.
TEST_F(ScriptDefinitionFileTest, UnreadableFilesGiveKindNone) {
    // The content is valid and of a known kind, so the only reason left to refuse it is that
    // "../Outside.xml" leads out of the folder.
    Write(mRoot.filePath(QStringLiteral("Outside.xml")), "<script><type>CSD</type></script>");
    // The type element is complete before the missing end tag. A loader that kept what it had read
    // before the error would report CSD here.
    Write(mFolder + QStringLiteral("/Broken.xml"), "<script><type>CSD</type>");
    Write(mFolder + QStringLiteral("/Rootless.xml"), "<scripts><type>CSD</type></scripts>");
    // Well-formed XML with 200 elements nested in each other. It must be refused as well, so depth
    // alone is enough to make a file unreadable.
    Write(mFolder + QStringLiteral("/Deep.xml"), "<script><type>CSD</type>" + QByteArray("<a>").repeated(200) +
                                                     QByteArray("</a>").repeated(200) + "</script>");
    for (const QString name : {"Missing.xml", "../Outside.xml", "Broken.xml", "Rootless.xml", "Deep.xml", ""}) {
        TScript script;
        // A stale value shows that the loader resets the record it is given, even when it then
        // finds nothing to read.
        script.Name = QStringLiteral("left over");
        LoadScriptRecordFromXml(name, cEnglish, script, mFolder);
        EXPECT_EQ(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeNone) << name.toStdString();
        // The name asked for is stored unchanged even on failure, including the empty one and the
        // one with "../".
        EXPECT_EQ(script.XmlFile, name);
        EXPECT_TRUE(script.Name.isEmpty());
        EXPECT_TRUE(script.Enabled);
    }
}

// The request differs from the file on disk in both the name and the ending. On a case-sensitive
// file system this works only if the folder's entries are compared, not if the path is simply
// opened.
TEST_F(ScriptDefinitionFileTest, FindsTheFileIgnoringCase) {
    Write(mFolder + QStringLiteral("/Open CRM.xml"), "<script><type>csd</type></script>");
    TScript script;
    LoadScriptRecordFromXml(QStringLiteral("open crm.XML"), cEnglish, script, mFolder);
    EXPECT_EQ(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    // The record keeps the spelling of the request, not the one found on disk.
    EXPECT_EQ(script.XmlFile, QStringLiteral("open crm.XML"));
}

// The kind is compared without trimming, so " CSD" is no known kind.
TEST_F(ScriptDefinitionFileTest, KindNamesIgnoreCaseButNotBlanks) {
    EXPECT_EQ(Load("<type>csd</type>").ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    EXPECT_EQ(Load("<type> CSD</type>").ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeNone);
    // The last type element decides. CSD is read first, then the empty element sets the kind back
    // to None.
    EXPECT_EQ(Load("<type>CSD</type><type></type>").ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeNone);
    EXPECT_EQ(Load("<type>findapplication</type>").ScriptType,
              eQuorvane2014CommunicationReplicatorScriptTypeFindApplication);
}

// Covers how a text is chosen by language, and what a second element of the same name does: most
// fields take the later value, but skipstep can only be switched on.
TEST_F(ScriptDefinitionFileTest, TranslatedTextsAndRepeatedElements) {
    // The default stands between the translations, so a result of Kopf for 7 and Hoofd for 19
    // shows that position doesn't matter: a later default must not replace a match, and a later
    // match must replace the default.
    const char* const header = "<header><translation language=\"7\">Kopf</translation><default>Head</default>"
                               "<translation language=\"19\">Hoofd</translation></header>";
    EXPECT_EQ(Load(header, cGerman).Name, QStringLiteral("Kopf"));
    EXPECT_EQ(Load(header, cEnglish).Name, QStringLiteral("Head"));
    EXPECT_EQ(Load(header, 19).Name, QStringLiteral("Hoofd"));
    EXPECT_TRUE(Load("<header><translation language=\"7\">Kopf</translation></header>").Name.isEmpty());
    EXPECT_TRUE(Load("<skipstep>keys</skipstep><skipstep>none</skipstep>").XmlSkipKeys);
    EXPECT_FALSE(Load("<skipstep>keys </skipstep>").XmlSkipKeys);
    // searchexe and openlink fill the same field, so the later one in the document wins.
    EXPECT_EQ(Load("<searchexe>a.exe</searchexe><openlink>b.exe</openlink>").ApplicationExePath,
              QStringLiteral("b.exe"));
    EXPECT_EQ(Load("<header><default>A</default></header><header><default>B</default></header>").Name,
              QStringLiteral("B"));
    EXPECT_FALSE(Load("<searchstart>on</searchstart>").ApplicationStartWhenNotActive);
    EXPECT_TRUE(Load("<autoexecute>TRUE</autoexecute>").AutoExecute);
}

TEST_F(ScriptDefinitionFileTest, Parameters) {
    // One row of the parameter table. mXml is the inside of a csdparameter element; when mAccepted
    // is false the loader must drop the parameter and the remaining members are not looked at.
    struct TCase {
        const char* mXml;
        bool mAccepted;
        QVariant mDefault;
        TQuorvane2014CommunicationCSDParamPresentationTypeEnum mPresentation;
        QStringList mOptions;
    };
    // A parameter is dropped when its identifier or type is missing, or when an int default is no
    // number. Flags are judged more mildly: "1 " with a trailing blank and "active" both give
    // false, and the parameter stays. Options keep document order and empty entries, but an
    // unknown presentation such as dropdown falls back to a plain edit and loses its options.
    const TCase cases[] = {
        {"<identifier>P</identifier><type>int</type><default>abc</default>", false, {}, {}, {}},
        {"<identifier>P</identifier><type>INTEGER</type><default>-12</default>",
         true,
         QVariant(-12),
         eQuorvane2014CommunicationCSDParamPresentationTypeEdit,
         {}},
        {"<identifier>P</identifier><type>int</type>",
         true,
         QVariant(0),
         eQuorvane2014CommunicationCSDParamPresentationTypeEdit,
         {}},
        {"<identifier>P</identifier><type>boolean</type><default>Yes</default>",
         true,
         QVariant(true),
         eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox,
         {}},
        {"<identifier>P</identifier><type>bool</type><default>1 </default>",
         true,
         QVariant(false),
         eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox,
         {}},
        {"<identifier>P</identifier><type>bool</type><default>active</default><presentation>hidden</presentation>",
         true,
         QVariant(false),
         eQuorvane2014CommunicationCSDParamPresentationTypeHidden,
         {}},
        {"<type>string</type><default>x</default>", false, {}, {}, {}},
        {"<identifier>P</identifier><default>x</default>", false, {}, {}, {}},
        {"<identifier>P</identifier><type>string</type><presentation>Listbox</presentation>"
         "<option>b</option><option>a</option><option></option>",
         true,
         QVariant(QString()),
         eQuorvane2014CommunicationCSDParamPresentationTypeListbox,
         {QStringLiteral("b"), QStringLiteral("a"), QString()}},
        {"<identifier>P</identifier><type>string</type><presentation>listboxfixed</presentation><option>z</option>",
         true,
         QVariant(QString()),
         eQuorvane2014CommunicationCSDParamPresentationTypeListboxFixed,
         {QStringLiteral("z")}},
        {"<identifier>P</identifier><type>string</type><presentation>dropdown</presentation><option>z</option>",
         true,
         QVariant(QString()),
         eQuorvane2014CommunicationCSDParamPresentationTypeEdit,
         {}},
    };
    for (const TCase& parameterCase : cases) {
        // The second parameter, After, shows that reading goes on past a dropped one. It makes two
        // entries for an accepted row and one for a refused row, and it is last in both.
        const TScript script = Load(QByteArray("<csdparameter>") + parameterCase.mXml +
                                    "</csdparameter><csdparameter>"
                                    "<identifier>After</identifier><type>string</type></csdparameter>");
        SCOPED_TRACE(parameterCase.mXml);
        ASSERT_EQ(script.CSDParamDefinitions.size(), parameterCase.mAccepted ? 2u : 1u);
        ASSERT_EQ(script.CSDParams.size(), script.CSDParamDefinitions.size());
        EXPECT_EQ(script.CSDParams.back().Identifier, QStringLiteral("After"));
        if (!parameterCase.mAccepted)
            continue;
        // Index 0 is the row's own parameter only if it was accepted. In a refused row After would
        // be there, hence the continue above.
        const auto& definition = script.CSDParamDefinitions[0];
        EXPECT_EQ(definition.Identifier, QStringLiteral("P"));
        EXPECT_EQ(definition.DefaultValue, parameterCase.mDefault);
        // QVariant may find numeric values of different types equal, such as 0 and false, so the
        // type is compared separately.
        EXPECT_EQ(definition.DefaultValue.typeId(), parameterCase.mDefault.typeId());
        EXPECT_EQ(script.CSDParams[0].Value, parameterCase.mDefault);
        EXPECT_EQ(definition.PresentationType, parameterCase.mPresentation);
        EXPECT_EQ(definition.Options, parameterCase.mOptions);
    }
}

// A number that can't be read becomes 0 and the keystroke is kept. In the second key 65 is read
// first, then -1 is refused and replaces it with 0. An empty key element still adds an entry, so
// the sizes match the elements written.
TEST_F(ScriptDefinitionFileTest, KeysWithUnreadableNumbers) {
    const TScript script = Load("<key><virtualkey>x</virtualkey><modifiers>162</modifiers></key>"
                                "<key><virtualkey>65</virtualkey><virtualkey>-1</virtualkey>"
                                "<extravalue>250ms</extravalue></key><key/>");
    ASSERT_EQ(script.KeyStrokes.size(), 3u);
    EXPECT_EQ(script.KeyStrokes[0].Modifiers, 162u);
    EXPECT_EQ(script.KeyStrokes[0].VirtualKey, 0u);
    EXPECT_TRUE(script.KeyStrokes[0].ExtraValue.isEmpty());
    EXPECT_EQ(script.KeyStrokes[1].VirtualKey, 0u);
    // The extra value is plain text, so 250ms is kept although it is no number.
    EXPECT_EQ(script.KeyStrokes[1].ExtraValue, QStringLiteral("250ms"));
    EXPECT_EQ(script.KeyStrokes[2].VirtualKey, 0u);
}

} // namespace
