/*
 * Checks the catalogue that TScriptManager builds from a folder of script files: which files are
 * listed, under which key and in what order, and which caption and availability each key returns.
 * ReadScripts has to run first, because the queries answer from what the last reading found. The
 * later tests pass those keys on to the code that uses them, the script wizard and
 * LoadScriptRecordFromXml, to show that a key leads back to its file.
 */
#include "Unit_ScriptManager.h"

#include "../TestApplication.h"
#include "Unit_DialogService.h"
#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"
#include "Unit_ScriptDefinitionFile.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test gets its own empty folder and a manager that has read nothing yet.
class ScriptManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }
    void Write(const QString& aName, const QByteArray& aContent) {
        QFile file(mFolder.filePath(aName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << aName.toStdString();
        file.write(aContent);
    }
    // Collects the keys by index from 0 to ScriptCount() - 1, so a comparison covers the number of
    // scripts, their names and their order at once.
    QStringList Keys() const {
        QStringList keys;
        for (int i = 0; i < mManager.ScriptCount(); ++i)
            keys << mManager.GetScriptFilename(i);
        return keys;
    }

    QTemporaryDir mFolder;
    TScriptManager mManager;
};

// The record expected for a key that isn't in the catalogue: all fields empty and UnlinkedScript
// off.
void ExpectInitialised(const TScriptAvailabilityRecord& aRecord) {
    EXPECT_TRUE(aRecord.Caption.isEmpty());
    EXPECT_FALSE(aRecord.UnlinkedScript);
    EXPECT_TRUE(aRecord.RequiredRecognitionFields.isEmpty());
    EXPECT_TRUE(aRecord.OptionalRecognitionFields.isEmpty());
    EXPECT_TRUE(aRecord.RequiredRecognitionTypes.empty());
}

// With no scripts even index 0 is out of range. It and -1 must give an empty key.
TEST_F(ScriptManagerTest, EmptyFolder) {
    mManager.ReadScripts(mFolder.path(), 9);
    EXPECT_EQ(mManager.ScriptCount(), 0);
    EXPECT_TRUE(mManager.GetScriptFilename(0).isEmpty());
    EXPECT_TRUE(mManager.GetScriptFilename(-1).isEmpty());
    ExpectInitialised(mManager.GetScriptAvailabilityRecord(QStringLiteral("Foo")));
}

TEST_F(ScriptManagerTest, ListsReadableScriptFilesInNameOrderIgnoringCase) {
    // The files are written out of order and with mixed case. Sorting by character code would put
    // C and Foo ahead of a.
    Write(QStringLiteral("b.xml"), "<script/>");
    Write(QStringLiteral("Foo.XML"), "<script/>");
    Write(QStringLiteral("a.xml"), "<script/>");
    Write(QStringLiteral("C.xml"), "<script/>");
    Write(QStringLiteral("x.xml.xml"), "<script/>");
    // Files that can't be parsed or lack the root "script" are left out of the list, unlike the
    // empty but valid script elements above.
    Write(QStringLiteral("Broken.xml"), "<script>");
    Write(QStringLiteral("Rootless.xml"), "<scripts/>");
    Write(QStringLiteral("notes.txt"), "<script/>");
    // The name is just "xml" with no dot, so it has no ending to match. The directory made below
    // has the right ending but is no file.
    Write(QStringLiteral("xml"), "<script/>");
    ASSERT_TRUE(QDir(mFolder.path()).mkdir(QStringLiteral("Folder.xml")));
    // The trailing slash is deliberate variety: the second reading below passes the same folder
    // without one.
    mManager.ReadScripts(mFolder.path() + u'/', 9);
    // One final ".xml" in any case goes.
    EXPECT_EQ(Keys(), (QStringList{"a", "b", "C", "Foo", "x.xml"}));
    // Five scripts take the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_TRUE(mManager.GetScriptFilename(5).isEmpty());

    // A new reading replaces the whole catalogue.
    QFile::remove(mFolder.filePath(QStringLiteral("a.xml")));
    mManager.ReadScripts(mFolder.path(), 9);
    EXPECT_EQ(Keys(), (QStringList{"b", "C", "Foo", "x.xml"}));
}

// A caption is the header, " - " and the subheader. If one of the two elements is absent, the
// other stands alone without the separator.
TEST_F(ScriptManagerTest, CaptionsInTheLanguage) {
    Write(QStringLiteral("Foo.xml"), R"(<script><header><default>Open CRM</default>
        <translation language="7">CRM öffnen</translation></header>
        <subheader><default>contact card</default></subheader></script>)");
    Write(QStringLiteral("Header.xml"), "<script><header><default>Only header</default></header></script>");
    Write(QStringLiteral("Sub.xml"), "<script><subheader><default>Only sub</default></subheader></script>");
    Write(QStringLiteral("Empty.xml"), "<script><header/><subheader/></script>");
    mManager.ReadScripts(mFolder.path(), 9);
    EXPECT_EQ(mManager.GetScriptAvailabilityRecord(QStringLiteral("foo")).Caption,
              QStringLiteral("Open CRM - contact card"));
    EXPECT_EQ(mManager.GetScriptAvailabilityRecord(QStringLiteral("Header")).Caption, QStringLiteral("Only header"));
    EXPECT_EQ(mManager.GetScriptAvailabilityRecord(QStringLiteral("Sub")).Caption, QStringLiteral("Only sub"));
    // Both elements are present but empty, and the separator still appears. Presence of the
    // element decides, not whether it has text.
    EXPECT_EQ(mManager.GetScriptAvailabilityRecord(QStringLiteral("Empty")).Caption, QStringLiteral(" - "));
    // Captions are fixed when the folder is read, so another language needs another reading. The
    // subheader has no German text and keeps its default.
    mManager.ReadScripts(mFolder.path(), 7);
    EXPECT_EQ(mManager.GetScriptAvailabilityRecord(QStringLiteral("FOO")).Caption,
              QStringLiteral("CRM öffnen - contact card"));
}

TEST_F(ScriptManagerTest, Availability) {
    // Holds two availability blocks, of which only the first may count: "Second" must not turn up
    // among the required fields.
    Write(QStringLiteral("Foo.xml"), R"(<script>
        <availability>
          <unlinkedscript>Yes</unlinkedscript>
          <requiredfield>Company</requiredfield><requiredfield>Contact</requiredfield>
          <optionalfield>Email</optionalfield>
          <requiredtype>phone NUMBER</requiredtype><requiredtype>Custom field</requiredtype>
          <requiredtype>Shoe size</requiredtype><requiredtype>uri</requiredtype>
          <other>x</other>
        </availability>
        <availability><requiredfield>Second</requiredfield></availability></script>)");
    Write(QStringLiteral("Bar.xml"),
          "<script><availability><unlinkedscript>no</unlinkedscript></availability></script>");
    mManager.ReadScripts(mFolder.path(), 9);
    const TScriptAvailabilityRecord foo = mManager.GetScriptAvailabilityRecord(QStringLiteral("foo"));
    EXPECT_TRUE(foo.UnlinkedScript);
    EXPECT_EQ(foo.RequiredRecognitionFields, (QStringList{"Company", "Contact"}));
    EXPECT_EQ(foo.OptionalRecognitionFields, QStringList{"Email"});
    // Type names match without regard to case. "Custom field" and "Shoe size" leave no entry, and
    // the two that remain keep their order.
    EXPECT_EQ(foo.RequiredRecognitionTypes, (std::vector<TQuorvane2014CommunicationDatasourceFieldTypeEnum>{
                                                eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber,
                                                eQuorvane2014CommunicationDatasourceFieldTypeURI}));
    EXPECT_FALSE(mManager.GetScriptAvailabilityRecord(QStringLiteral("Bar")).UnlinkedScript);
    // "Fo" is only the start of a key, and a partial match must not find Foo.
    ExpectInitialised(mManager.GetScriptAvailabilityRecord(QStringLiteral("Fo")));
}

// The script wizard loads each listed script through its key, whatever the case of its file's ending.
TEST_F(ScriptManagerTest, TheScriptWizardLoadsEveryListedScript) {
    // The form is made of widgets, which need a QApplication to exist before the first one is
    // constructed.
    EnsureTestApplication<QApplication>();
    const auto script = [](const QByteArray& aAddress) {
        return "<script><type>OpenWebPage</type><webpage>" + aAddress +
               "</webpage><availability><unlinkedscript>1</unlinkedscript></availability></script>";
    };
    // This file and the next have the keys "a" and "a.xml". Each has its own address, so the page
    // loaded at the end tells which file the key really led to.
    Write(QStringLiteral("a.xml"), script("https://single.example/"));
    Write(QStringLiteral("a.xml.xml"), script("https://double.example/"));
    Write(QStringLiteral("Foo.XML"), script("https://foo.example/"));
    mManager.ReadScripts(mFolder.path(), 9);
    // Fatal, because the addresses below are listed in the order of these keys and share their
    // index.
    ASSERT_EQ(Keys(), (QStringList{"a", "a.xml", "Foo"}));
    const QStringList addresses{"https://single.example/", "https://double.example/", "https://foo.example/"};
    for (int index = 0; index < mManager.ScriptCount(); ++index) {
        SCOPED_TRACE(index);
        // A new form for each script, so no choice carries over from the round before. It gets the
        // same folder as the manager and reaches the catalogue through the three callbacks.
        TQuorvaneConfiguration2014ScriptWizardForm form(nullptr, mFolder.path());
        form.SetOnGetScriptCount([this](QObject*) { return mManager.ScriptCount(); });
        form.SetOnGetScriptFilename([this](QObject*, int aIndex) { return mManager.GetScriptFilename(aIndex); });
        form.SetOnGetScriptAvailabilityRecord(
            [this](QObject*, const QString& aKey) { return mManager.GetScriptAvailabilityRecord(aKey); });
        // Chooses the script, and finishes on the web page step that it leads to.
        TDialogService::SetOnModal([index](QDialog& aDialog) {
            // The dialog must be shown, or the visibility checks below would be false from the
            // start.
            aDialog.show();
            auto* list = aDialog.findChild<QComboBox*>(QStringLiteral("ComboBox_ExistingScript"));
            list->setCurrentIndex(index);
            // Setting the index from code doesn't emit activated, which Qt sends only for a choice
            // made by the user, so it is sent by hand.
            emit list->activated(index);
            auto* next = aDialog.findChild<QPushButton*>(QStringLiteral("Button_Next"));
            if (next->isVisible())
                QTest::mouseClick(next, Qt::LeftButton);
            // A dialog still open after the click hasn't finished, so it counts as rejected and
            // the check on CreateScript fails.
            const int result = aDialog.isVisible() ? int(QDialog::Rejected) : aDialog.result();
            aDialog.hide();
            return result;
        });
        // Not fatal, so that the handler is cleared on the next line even if the wizard fails.
        EXPECT_EQ(form.CreateScript(), QDialog::Accepted);
        TDialogService::SetOnModal({});
        EXPECT_EQ(form.ScriptRecord().WebPage, addresses[index]);
    }
}

// The scripts that ship beside the program are all listed, with captions in every language, and load as scripts
// of a kind.
TEST(ShippedScriptsTest, AllAreListedAndLoad) {
    const QString folder = QFileInfo(QStringLiteral(QRV_TOOL_PATH)).absolutePath() + QStringLiteral("/scripts");
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Guards against a wrong path: with an empty folder the loops below would run over nothing and
    // the test would pass.
    ASSERT_GE(files.size(), 3);
    for (const quint16 language : {7, 9, 19}) {
        TScriptManager manager;
        manager.ReadScripts(folder, language);
        // Equal counts mean that no shipped file was left out as unreadable.
        ASSERT_EQ(manager.ScriptCount(), files.size());
        for (int i = 0; i < manager.ScriptCount(); ++i) {
            const QString key = manager.GetScriptFilename(i);
            SCOPED_TRACE(key.toStdString());
            // The separator appears only when the script has both a header and a subheader
            // element.
            EXPECT_TRUE(manager.GetScriptAvailabilityRecord(key).Caption.contains(QStringLiteral(" - ")));
            TQuorvane2014CommunicationReplicatorScriptRecord script;
            // The key has lost its ending, so ".xml" is added again to name the file.
            LoadScriptRecordFromXml(key + QStringLiteral(".xml"), language, script, folder);
            EXPECT_NE(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeNone);
            EXPECT_FALSE(script.Name.isEmpty());
        }
    }
}

} // namespace
