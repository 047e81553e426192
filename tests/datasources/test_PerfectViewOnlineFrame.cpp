#include "SettingsPageTestSupport.h"
#include "TestPki.h"
#include "Unit_DialogService.h"
#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

#include <sys/stat.h>

namespace {

// Other tests make their broken files by replacing exact pieces of this text, such as "user-3" or
// "key-1". QByteArray::replace changes nothing when the piece is not found, so an edit here has to
// be carried over to them.
const QByteArray cValid = "<?xml version=\"1.0\"?><Credentials><ApiKey>key-1</ApiKey><DatabaseId>db-2</DatabaseId>"
                          "<UserId>user-3</UserId><ApplicationUrl>https://app.example</ApplicationUrl>"
                          "<ApiUrl>https://api.example</ApiUrl></Credentials>";
const QString cNotValid = QStringLiteral("~Selected file is not a valid PerfectView Online xml file");

class PerfectViewOnlineFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsPerfectViewOnlineFrame> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        MakePage(QStringLiteral("perfectviewonline simple"), QStringLiteral("PerfectView Online"));
        mPage->SetOnDatasourceClear([this](QObject*) { ++mClears; });
        TDialogService::SetOnModal([this](QDialog& aDialog) {
            auto* dialog = qobject_cast<QFileDialog*>(&aDialog);
            if (dialog == nullptr)
                return int(QDialog::Rejected);
            // Recorded before the answer is chosen, so a cancelled dialog is listed too. The last
            // part is the file mode as a number: 1 is QFileDialog::ExistingFile.
            mDialogs << dialog->objectName() + u' ' + dialog->nameFilters().join(u';') + u' ' +
                            QString::number(dialog->fileMode());
            // An empty choice plays the user who cancels.
            if (mChoice.isEmpty())
                return int(QDialog::Rejected);
            dialog->selectFile(mChoice);
            return int(QDialog::Accepted);
        });
    }
    // The hook captures this and is not held by the fixture, so it must be taken out before the
    // fixture is destroyed.
    void TearDown() override { TDialogService::SetOnModal({}); }

    QString Write(const QString& aName, const QByteArray& aContent) {
        const QString path = mFolder.filePath(aName);
        WriteTestFile(path, aContent);
        return path;
    }

    // Chooses aPath in the page's file dialog.
    void Choose(const QString& aPath) {
        // Must be set before the click, because the dialog opens and is answered during it.
        mChoice = aPath;
        QTest::mouseClick(Control<QPushButton>(QStringLiteral("Button_ChooseFile")), Qt::LeftButton);
    }

    QStringList Settings() const { return SettingsLines(mPage->DatasourceSettings()); }
    // The order counts, as whole lists are compared. Without the addresses both names still
    // appear, with empty values.
    static QStringList ExpectedSettings(const QString& aPath, bool aWithUrls = true) {
        return {"filename=" + aPath,
                "apikey=key-1",
                "databaseid=db-2",
                "userid=user-3",
                aWithUrls ? "ApplicationUrl=https://app.example" : "ApplicationUrl=",
                aWithUrls ? "ApiUrl=https://api.example" : "ApiUrl="};
    }

    QTemporaryDir mFolder;
    QString mChoice;
    QStringList mDialogs;
    // Counts calls of the clear handler. The handler sits on the page, so a test that calls
    // MakePage again has to attach it again.
    int mClears = 0;
};

TEST_F(PerfectViewOnlineFrameTest, AskesForTheFileInsteadOfAConnection) {
    EXPECT_EQ(Control<QLabel>("Label_Header")->text(),
              QStringLiteral("~Choose the import file containing the contact information"));
    EXPECT_EQ(Control<QPushButton>("Button_ChooseFile")->geometry(), QRect(12, 46, 128, 25));
    EXPECT_EQ(Control<QPushButton>("Button_ChooseFile")->text(), QStringLiteral("~Choose file"));
    EXPECT_EQ(Control<QLabel>("Label_FileName")->pos(), QPoint(146, 51));
    EXPECT_EQ(Control<QLabel>("Label_FileName")->text(), QStringLiteral("~No file selected"));
    EXPECT_FALSE(Control<QLabel>("Label_FileName")->isEnabled()) << "greyed";
    EXPECT_EQ(Settings(),
              (QStringList{"filename=", "apikey=", "databaseid=", "userid=", "ApplicationUrl=", "ApiUrl="}));
    EXPECT_FALSE(mPage->ReadyToProceed());

    // Cancelled: nothing changes.
    Choose(QString());
    // The one entry proves that the dialog did open, so the unchanged page below comes from the
    // cancelling.
    EXPECT_EQ(mDialogs, QStringList{QStringLiteral("OpenDialog_TextFile Xml files (*.xml) 1")});
    EXPECT_EQ(mClears, 0);
    EXPECT_EQ(mStateChanges, 0);
    EXPECT_EQ(Control<QLabel>("Label_FileName")->text(), QStringLiteral("~No file selected"));
}

TEST_F(PerfectViewOnlineFrameTest, AValidFileStartsTheTestReadAtOnce) {
    for (const bool withUrls : {true, false}) {
        MakePage(QStringLiteral("perfectviewonline simple"), QStringLiteral("PerfectView Online"));
        mPage->SetOnDatasourceClear([this](QObject*) { ++mClears; });
        // Plays the wizard: the page asks to go on, and FinishConfiguration then starts the test
        // read that shows up in mRequests.
        mPage->SetOnCommandNext([this](QObject*, bool aForce) {
            mNexts.push_back(aForce);
            mPage->FinishConfiguration();
        });
        mClears = 0;
        QByteArray content = cValid;
        // The second round swaps both addresses for an unknown element. The file must still be
        // accepted, which shows that the addresses are optional and that a foreign element does no
        // harm.
        if (!withUrls)
            content.replace("<ApplicationUrl>https://app.example</ApplicationUrl><ApiUrl>https://api.example</ApiUrl>",
                            "<Other>x</Other>");
        const QString path = Write(QStringLiteral("credentials.xml"), content);
        Choose(path);
        EXPECT_EQ(mClears, 1);
        EXPECT_EQ(Control<QLabel>("Label_FileName")->text(), path);
        EXPECT_EQ(mNexts, std::vector<bool>{false}) << "the wizard is asked to go on, not forced";
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].Kind, QStringLiteral("perfectviewonline simple"));
        EXPECT_EQ(mRequests[0].Count, 50);
        EXPECT_EQ(SettingsLines(mRequests[0].Settings), ExpectedSettings(path, withUrls));
        EXPECT_EQ(StateText(), QStringLiteral("~Checking PerfectView Online"));
        EXPECT_EQ(StatePlace(), QPoint(12, 75));
        EXPECT_TRUE(mPage->ReadyToProceed());
    }
}

TEST_F(PerfectViewOnlineFrameTest, AnythingButACredentialsFileIsNotValidAtOnce) {
    QDir(mFolder.path()).mkdir(QStringLiteral("folder.xml"));
    const QString fifo = mFolder.filePath(QStringLiteral("fifo.xml"));
    // Opening a FIFO for reading normally blocks until somebody opens it for writing. A page that
    // simply opened the path would hang here instead of reporting a state.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray large = cValid;
    // 2 << 20 is 2,097,152 spaces, put before the closing tag. The XML stays well-formed and keeps
    // its values, so size is the one thing left to refuse it for.
    large.insert(large.indexOf("</Credentials>"), QByteArray(2 << 20, ' '));
    // Each case spoils one thing. Replacing "Credentials>" hits the opening and the closing tag
    // alike, so that file is still well-formed and differs just in the case of its root. A missing
    // file has a text of its own.
    const struct {
        const char* mName;
        QString mPath;
        QString mStateText;
    } cases[] = {
        {"root in other case", Write("lower.xml", QByteArray(cValid).replace("Credentials>", "credentials>")),
         cNotValid},
        {"not XML", Write("text.xml", "ApiKey=key-1"), cNotValid},
        {"no user id", Write("nouser.xml", QByteArray(cValid).replace("<UserId>user-3</UserId>", "")), cNotValid},
        {"empty user id", Write("emptyuser.xml", QByteArray(cValid).replace("user-3", "")), cNotValid},
        {"a folder", mFolder.filePath(QStringLiteral("folder.xml")), cNotValid},
        {"a FIFO, which nobody writes", fifo, cNotValid},
        {"2 MiB", Write("large.xml", large), cNotValid},
        {"missing", mFolder.filePath(QStringLiteral("gone.xml")), QStringLiteral("~Unable to find the selected file")},
    };
    for (const auto& c : cases) {
        MakePage(QStringLiteral("perfectviewonline simple"), QStringLiteral("PerfectView Online"));
        Choose(c.mPath);
        EXPECT_EQ(StateText(), c.mStateText) << c.mName;
        EXPECT_EQ(StatePlace(), QPoint(12, 75)) << c.mName;
        EXPECT_TRUE(mNexts.empty()) << c.mName;
        EXPECT_TRUE(mRequests.empty()) << c.mName;
        EXPECT_FALSE(mPage->ReadyToProceed()) << c.mName;
        // The path is kept even though the file was refused.
        EXPECT_EQ(Settings().first(), "filename=" + c.mPath) << c.mName;
        EXPECT_EQ(mStateChanges, 1) << c.mName;
    }
}

TEST_F(PerfectViewOnlineFrameTest, AStoredPathIsReadAgainAsTheFileIsNow) {
    const QString path = Write(QStringLiteral("stored.xml"), cValid);
    // The stored values are not taken; the file's are.
    mPage->SetDatasourceSettings({{"filename", path}, {"apikey", "old"}, {"userid", "old"}});
    EXPECT_EQ(Settings(), ExpectedSettings(path));
    EXPECT_EQ(Control<QLabel>("Label_FileName")->text(), path);
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(mNexts.empty()) << "a stored path does not move the wizard on";

    // Same path, new content: the key must come from this second read, not from the values kept
    // after the first. Index 1 is the apikey line.
    Write(QStringLiteral("stored.xml"), QByteArray(cValid).replace("key-1", "key-9"));
    mPage->SetDatasourceSettings({{"filename", path}});
    EXPECT_EQ(Settings().value(1), QStringLiteral("apikey=key-9"));

    QFile::remove(path);
    // The calls above may have counted already; from here the one change belongs to the file that
    // is gone.
    mStateChanges = 0;
    mPage->SetDatasourceSettings({{"filename", path}});
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(mStateChanges, 1);
}

} // namespace
