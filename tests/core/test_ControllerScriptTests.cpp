#include "ControllerTestFixture.h"

#include "../EventLoopTestSupport.h"
#include "Unit_Registry.h"

#include <QCommandLinkButton>
#include <QTemporaryDir>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;

// The call-field dialog's edits in the order in which AnswerCallFieldDialog notes them. Expected
// lists in the tests have to follow this order.
const QStringList cCallFieldEdits{"Edit_CallerNumber",     "Edit_CallerNumberName", "Edit_DeviceNumber",
                                  "Edit_DeviceNumberName", "Edit_DdiNumber",        "Edit_DdiNumberName",
                                  "Edit_CallRecordingId"};

TScript Script(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType, const QString& aWebPage = QString()) {
    TScript script;
    // Puts the record into its initial state first, so the tests set only what they are about.
    InitScriptRecord(script);
    script.Name = QStringLiteral("Lookup");
    script.ScriptType = aType;
    script.WebPage = aWebPage;
    return script;
}

// The label is what a marker names, as in $(Customer); the identifier is the key under which the
// cloud gets the value, as in "cust". The test value stands in for what a real recognition would
// find.
TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel, const QString& aIdentifier,
                                                                const QString& aTestValue) {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.Identifier = aIdentifier;
    field.FieldType = QStringLiteral("Name");
    field.DefaultTestValue = aTestValue;
    return field;
}

// Tests of scripts from the wizards, with the call-field values dialog answered in place of the user.
class ScriptTestTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // Every test starts from the sample values.
        RegistryDeleteKey(ToolRegistryKey() + QStringLiteral("\\TestScriptValues"));
        // The file belongs to the test installation and not to one test, so an opening left by an
        // earlier test would be taken for this one's.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            mMessages << aMessage.Text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        // Both handlers capture this fixture and must not outlive it.
        TDialogService::SetOnModal({});
        TDialogService::SetOnMessage({});
        ControllerTest::TearDown();
    }

    // The recognition wizard's "Test script".
    bool Test(const TScript& aScript, const TFields& aFields = {}) {
        // True when the test ran successfully, false when the user cancelled or the script failed.
        return mWizard->Events.OnTestScript(nullptr, aScript, aFields);
    }

    // Answers the call-field dialog with aResult after typing aEdits; notes the rows it showed and their values.
    void AnswerCallFields(int aResult, const QList<QPair<QString, QString>>& aEdits = {}) {
        // The dialog opens later, inside the call under test, so the result and the edits are
        // captured by value.
        TDialogService::SetOnModal(
            [this, aResult, aEdits](QDialog& aDialog) { return AnswerCallFieldDialog(aDialog, aResult, aEdits); });
    }
    int AnswerCallFieldDialog(QDialog& aDialog, int aResult, const QList<QPair<QString, QString>>& aEdits) {
        ++mDialogs;
        // Only the latest dialog is kept. The values are noted before anything is typed, so they
        // are what the dialog offered by itself.
        mShown.clear();
        for (const QString& name : cCallFieldEdits) {
            auto* edit = aDialog.findChild<QLineEdit*>(name);
            // The dialog is never shown on screen here, so isVisible would be false for every
            // edit. isHidden is true only for those hidden on purpose, the rows the script does
            // not use.
            if (edit != nullptr && !edit->isHidden())
                mShown << name + u'=' + edit->text();
        }
        // Each name in aEdits has to be an edit of the dialog, as it is used without a check.
        for (const auto& [name, text] : aEdits)
            aDialog.findChild<QLineEdit*>(name)->setText(text);
        // The returned value takes the place of the user's OK or Cancel; no button is pressed.
        return aResult;
    }

    // What the opener was asked to open since the last call; empty when nothing.
    QString TakeOpened(int aTimeoutMs = 20000) {
        const QString opened = WaitForOpenedAddress(aTimeoutMs);
        // Removed once read, so the next call waits for a new opening. A test that expects nothing
        // passes a short timeout to avoid the full 20 seconds.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        return opened;
    }

    // What the opener itself was given since the last call, its own argument: an address or a forwarding page's path.
    QString TakeOpenerArgument() {
        const QString argument = WaitForOpenerArgument();
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        return argument;
    }

    int mDialogs = 0;
    QStringList mShown;
    QStringList mMessages;
};

// Markers are found in the page, the arguments and the keystrokes, whatever their case. The
// program names "Device name" in its arguments and "callrecordingid" in its keys, so exactly those
// two rows appear. A macro gets all seven rows although its record holds no marker.
TEST_F(ScriptTestTest, TheCallFieldDialogAsksForTheFieldsAScriptUses) {
    StartSignedIn();
    TScript program = Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    program.ApplicationExePath = QStringLiteral("/bin/true");
    program.ApplicationArguments = QStringLiteral("--name #(Device name)");
    program.KeyStrokes = {{0, 0, QStringLiteral("#(callrecordingid)")}};
    const struct {
        const char* Name;
        TScript Script;
        QStringList Shown;
    } cases[] = {
        {"a page without markers",
         Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, "https://a.example/"),
         {}},
        {"a marker in capitals",
         Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, "https://a.example/?n=#(CALLER NUMBER)"),
         {"Edit_CallerNumber=0123456789"}},
        {"arguments and keys", program, {"Edit_DeviceNumberName=Device 100", "Edit_CallRecordingId="}},
        {"a local macro",
         Script(eQuorvane2014CommunicationReplicatorScriptTypeCSD),
         {"Edit_CallerNumber=0123456789", "Edit_CallerNumberName=Sample Caller", "Edit_DeviceNumber=100",
          "Edit_DeviceNumberName=Device 100", "Edit_DdiNumber=200", "Edit_DdiNumberName=Support",
          "Edit_CallRecordingId="}},
    };
    for (const auto& c : cases) {
        mDialogs = 0;
        mShown.clear();
        // Cancelled, a test runs nothing and fails without a word.
        AnswerCallFields(QDialog::Rejected);
        // With no row to ask for, the dialog is skipped and the script runs, so an empty Shown
        // also stands for success. With rows, the Cancel makes the test return false.
        EXPECT_EQ(Test(c.Script), c.Shown.isEmpty()) << c.Name;
        EXPECT_EQ(mDialogs, c.Shown.isEmpty() ? 0 : 1) << c.Name;
        EXPECT_EQ(mShown, c.Shown) << c.Name;
        // Only the page without markers is opened. For the others 200 ms are enough to see that
        // nothing comes.
        EXPECT_EQ(!TakeOpened(c.Shown.isEmpty() ? 20000 : 200).isEmpty(), c.Shown.isEmpty()) << c.Name;
    }
    EXPECT_TRUE(mMessages.isEmpty());
}

TEST_F(ScriptTestTest, ConfirmedValuesAreTheNextTestsAlsoAfterARestart) {
    StartSignedIn();
    const TScript page =
        Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, "https://a.example/?n=#(Caller number)");
    // Typing a blank shows the encoding as well: "555 12" arrives in the address as 555%2012.
    AnswerCallFields(QDialog::Accepted, {{"Edit_CallerNumber", "555 12"}});
    EXPECT_TRUE(Test(page));
    // A value goes into an address encoded.
    EXPECT_EQ(TakeOpened(), QStringLiteral("https://a.example/?n=555%2012"));

    // A new start has only the stored values to go by, the ones SetUp deletes from the registry.
    // The dialog is then confirmed without typing, so what it shows is what was kept.
    Start();
    AnswerCallFields(QDialog::Accepted);
    EXPECT_TRUE(Test(page));
    EXPECT_EQ(mShown, QStringList{"Edit_CallerNumber=555 12"});
}

// $(...) names a field of the recognition, #(...) one of the call. The page has only the first
// kind, so no dialog comes up. City has no marker in the page and leaves no trace.
TEST_F(ScriptTestTest, ALocalTestFillsRecognitionMarkersWithTheFieldsTestValues) {
    StartSignedIn();
    const TScript page =
        Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, "https://crm.example/?who=$(Customer)");
    EXPECT_TRUE(Test(page, {Field("Customer", "cust", "Ann"), Field("City", "city", "Gent")}));
    EXPECT_EQ(TakeOpened(), QStringLiteral("https://crm.example/?who=Ann"));

    // Values the script brings count instead.
    TScript withValues = page;
    // Customer now has two values, Bob from the script and Ann from the field. Bob wins.
    withValues.RecognitionFields = {{QStringLiteral("Customer"), QStringLiteral("Bob")}};
    EXPECT_TRUE(Test(withValues, {Field("Customer", "cust", "Ann")}));
    EXPECT_EQ(TakeOpened(), QStringLiteral("https://crm.example/?who=Bob"));
}

TEST_F(ScriptTestTest, AServerMacroIsTriggeredInTheCloudAndItsFailuresShown) {
    StartSignedIn();
    TScript macro = Script(eQuorvane2014CommunicationReplicatorScriptTypeServerCSD);
    macro.CSDFileName = QStringLiteral("crm.csd");
    macro.CSDParams = {{QStringLiteral("Password"), QStringLiteral("param-s3cret")},
                       {QStringLiteral("Site"), QStringLiteral("https://crm.example/")}};
    // Only the DDI number is changed, from the sample 200 to 300. The other rows are confirmed as
    // they stand, so the caller number is sent as 0123456789.
    AnswerCallFields(QDialog::Accepted, {{"Edit_DdiNumber", "300"}});
    EXPECT_TRUE(Test(macro, {Field("Customer", "cust", "Ann")}));
    EXPECT_EQ(mShown.size(), 7);

    const std::vector<TTestCloudRequest> triggers = Requests("POST", "/config/triggerscript");
    // Exactly one trigger must go out, as each one would run the macro.
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].Header(QStringLiteral("Authorization")),
              QStringLiteral("Bearer ") + mProbe->SignInResult().SecurityToken);
    const QJsonObject body = QJsonDocument::fromJson(triggers[0].Body).object();
    EXPECT_EQ(body.value(QStringLiteral("CSDFilename")), QStringLiteral("crm.csd"));
    EXPECT_EQ(body.value(QStringLiteral("CSDParams")),
              (QJsonObject{{QStringLiteral("Password"), QStringLiteral("param-s3cret")},
                           {QStringLiteral("Site"), QStringLiteral("https://crm.example/")}}));
    // Sent under the identifier "cust", not under the label "Customer".
    EXPECT_EQ(body.value(QStringLiteral("RecognitionFields")), (QJsonObject{{QStringLiteral("cust"), "Ann"}}));
    const QJsonObject callFields = body.value(QStringLiteral("CallFields")).toObject();
    EXPECT_EQ(callFields.value(QStringLiteral("Caller number")), QStringLiteral("0123456789"));
    EXPECT_EQ(callFields.value(QStringLiteral("Ddi number")), QStringLiteral("300"));
    // The address and the id of the signed-in user go along with the call fields, though the
    // dialog has no rows for them.
    EXPECT_EQ(callFields.value(QStringLiteral("Email")), mAccount.Username);
    EXPECT_EQ(callFields.value(QStringLiteral("UserGuid")), mAccount.UserGuid);

    // The log shows the request with the macro's parameters masked.
    mProbe->FlushLog();
    QByteArray batch;
    ASSERT_TRUE(WaitFor([&] {
        for (const QByteArray& candidate : mCloud.BulkLogBatches())
            if (candidate.contains("triggerscript; Request="))
                batch = candidate;
        return !batch.isEmpty();
    }));
    EXPECT_TRUE(batch.contains("; Response OK")) << batch.toStdString();
    // Neither the password given as a macro parameter nor the token of the sign-in may appear in
    // what is logged.
    EXPECT_FALSE(batch.contains("param-s3cret"));
    EXPECT_FALSE(batch.contains(mProbe->SignInResult().SecurityToken.toUtf8()));

    // The cloud's reason is shown; a trigger without an answer fails without a box.
    mCloud.AddReply({500, "The macro could not run"});
    EXPECT_FALSE(Test(macro));
    EXPECT_EQ(mMessages, QStringList{"The macro could not run"});
    // This answer is held back so long that the controller gives up first. The count stays at 1,
    // the box of the failure before.
    mCloud.AddReply({200, "{}", 12000});
    EXPECT_FALSE(Test(macro));
    EXPECT_EQ(mMessages.size(), 1);
}

// What counts is the host, in any case of letters and with subdomains such as "EU.". The name in
// the query, in front of another domain or behind letters without a dot does not make a page one
// of the service.
TEST_F(ScriptTestTest, OnlyPagesOfTheBrowserScriptServiceGetTheirHashFromTheCloud) {
    StartSignedIn();
    const struct {
        const char* Page;
        bool Asked;
    } cases[] = {
        {"https://browserscript.quorvane.com/pop?n=1&t=a b", true},
        {"https://EU.browserscript.quorvane.com/pop", true},
        {"https://crm.example/?ref=browserscript.quorvane.com", false},
        {"https://browserscript.quorvane.com.crm.example/", false},
        {"https://notbrowserscript.quorvane.com/", false},
    };
    for (const auto& c : cases) {
        // Requests pile up over the cases, so each is judged by how many it adds: one for a page
        // of the service, none for another.
        const std::size_t before = Requests("GET", "/config/AddHashToBrowserScriptUrl").size();
        EXPECT_TRUE(Test(Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, c.Page))) << c.Page;
        const std::vector<TTestCloudRequest> asked = Requests("GET", "/config/AddHashToBrowserScriptUrl");
        ASSERT_EQ(asked.size(), before + (c.Asked ? 1 : 0)) << c.Page;
        const QString argument = TakeOpenerArgument();
        if (!c.Asked) {
            // A page of another host goes straight to the opener, unchanged.
            EXPECT_EQ(argument, QString::fromUtf8(c.Page));
            continue;
        }
        // The page with its hash reaches the opener through a forwarding page only.
        EXPECT_TRUE(argument.startsWith(TStandInTestInstallation::Get().PipeDirectory() + u'/'))
            << argument.toStdString();
        EXPECT_FALSE(argument.contains(QStringLiteral("hash")));
        // The argument is only the path of a local page, so the address with the hash has to be
        // read out of that page.
        const QString opened = ForwardingPageTarget(argument);
        // The whole page address is one query value. Its own "&" and blank are sent as %26 and
        // %20, or the part from "&t=" on would be read as a parameter of the request.
        EXPECT_EQ(asked.back().Query,
                  QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(c.Page))));
        EXPECT_EQ(asked.back().Header(QStringLiteral("Authorization")),
                  QStringLiteral("Bearer ") + mProbe->SignInResult().SecurityToken);
        // The reply is opened as it came.
        const QString page = QString::fromUtf8(c.Page);
        EXPECT_TRUE(opened.startsWith(page) && opened.mid(page.size()).contains(QStringLiteral("hash=")))
            << opened.toStdString();
    }

    // The page's placeholders come back with its hash and are filled in then, blanks in their names and all.
    mCloud.AddReply({200, "https://browserscript.quorvane.com/p?firm=$(Company name)&n=#(Caller number)&hash=ab12"});
    AnswerCallFields(QDialog::Accepted, {{"Edit_CallerNumber", "+31 20"}});
    EXPECT_TRUE(Test(Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage,
                            "https://browserscript.quorvane.com/p?firm=$(Company name)&n=#(Caller number)"),
                     {Field("Company name", "company", "A&B")}));
    EXPECT_EQ(TakeOpened(), QStringLiteral("https://browserscript.quorvane.com/p?firm=A%26B&n=%2B31%2020&hash=ab12"));

    // A reply that leads elsewhere, for a browser or for any parser, is not opened: the page is, as it was.
    const QString page = QStringLiteral("https://browserscript.quorvane.com/pop");
    // A browser takes a backslash for a slash, so the fourth reply would lead it to evil.example,
    // while another parser may read the host after the "@". A user name, a port or a control
    // character also rules a reply out, even with the right host.
    for (const char* reply :
         {"file:///usr/bin/xterm", "https://crm.example/pop", "not an address",
          "https://evil.example\\@browserscript.quorvane.com/x", "https://u@browserscript.quorvane.com/pop",
          "https://browserscript.quorvane.com:8443/pop", "https://browserscript.quorvane.com/pop\x01"}) {
        mCloud.AddReply({200, reply});
        EXPECT_TRUE(Test(Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, page))) << reply;
        // The argument is the page itself, so no forwarding page is made when there is no hash to
        // carry.
        EXPECT_EQ(TakeOpenerArgument(), page) << reply;
    }
    // So is it when the service fails.
    mCloud.AddReply({500, "no hash today"});
    EXPECT_TRUE(Test(Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, page)));
    EXPECT_EQ(TakeOpenerArgument(), page);
}

// Drives the script wizard the controller opens: aDrive acts as the user, the call-field dialog is confirmed.
class ScriptWizardRunTest : public ScriptTestTest {
protected:
    // Takes the place of the modal run for every dialog. "Test script" opens the call-field dialog
    // while aDrive is still busy in the wizard, so the hook is entered a second time from within;
    // the object name tells the two apart.
    void Drive(const std::function<void(QDialog&)>& aDrive) {
        TDialogService::SetOnModal([this, aDrive](QDialog& aDialog) {
            if (aDialog.objectName() != QStringLiteral("QuorvaneConfiguration2014ScriptWizardForm"))
                return AnswerCallFieldDialog(aDialog, QDialog::Accepted, {});
            ++mWizardRuns;
            // The hook replaces the modal run, so the wizard has to be shown here. Click insists
            // on visible buttons and would fail without it.
            aDialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&aDialog, TestMs(10000)));
            aDrive(aDialog);
            // A wizard that aDrive leaves open counts as cancelled. One that closed itself keeps
            // its own result.
            const int result = aDialog.isVisible() ? int(QDialog::Rejected) : aDialog.result();
            aDialog.hide();
            return result;
        });
    }
    // The assertions leave only this function, which therefore returns void. The test goes on
    // after a failed click, with the failure recorded.
    static void Click(QDialog& aDialog, const char* aButton) {
        auto* button = aDialog.findChild<QAbstractButton*>(QString::fromLatin1(aButton));
        ASSERT_NE(button, nullptr) << aButton;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << aButton;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Next up to the end: the keys step follows every page.
    static void Finish(QDialog& aDialog) {
        // At most three clicks, so a wizard that refuses to go on ends in a failed check and not
        // in an endless loop. It stops early once the wizard has closed.
        for (int step = 0; step < 3 && aDialog.isVisible(); ++step)
            Click(aDialog, "Button_Next");
        EXPECT_FALSE(aDialog.isVisible());
    }
    static void SetLink(QDialog& aDialog, const QString& aLink) {
        auto* edit = aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_Link"));
        ASSERT_NE(edit, nullptr);
        edit->setText(aLink);
    }
    // Asks the controller the way the main form does. It shows what is held after a change,
    // whereas Requests shows what was sent.
    TQuorvane2014CommunicationEventReplicatorInfoRecord Held(const QString& aId) const {
        return mForm->Events.OnGetReplicatorInfoRecord(nullptr, aId);
    }

    int mWizardRuns = 0;
};

TEST_F(ScriptWizardRunTest, TheScriptWizardAddsTestsAndChangesTheScriptsOfARecognition) {
    const QTemporaryDir programFolder;
    // Set before the start, so the controller looks for its scripts folder there.
    mProgramFolder = programFolder.path();
    StartSignedIn();
    // The last argument is the position of the script to change; -1 adds a new one.
    const auto& open = mForm->Events.OnOpenWizardFormScript;

    Drive([this](QDialog& aDialog) {
        Click(aDialog, "Button_OpenWebpage");
        SetLink(aDialog, QStringLiteral("https://crm.example/?n=#(Caller number)"));
        // The page has a call marker, so this click brings up the call-field dialog, which the
        // hook confirms with the sample values. That is where 0123456789 in the opened address
        // comes from.
        Click(aDialog, "Button_TestScript");
        EXPECT_EQ(aDialog.findChild<QLabel*>(QStringLiteral("Label_TestScriptResult"))->text(),
                  QStringLiteral("Script executed successfully"));
        EXPECT_EQ(TakeOpened(), QStringLiteral("https://crm.example/?n=0123456789"));
        Finish(aDialog);
    });
    open(nullptr, QStringLiteral("{A}"), -1);
    // The catalogue beside the program was read again for the wizard.
    EXPECT_EQ(mScripts->Reads.last(), QStringLiteral("%1/scripts/ %2").arg(mProgramFolder).arg(cLanguageIdEnglish));
    // The new script is sent as a change of the scripts of a recognition that exists, hence PUT.
    EXPECT_EQ(LastChange(Requests("PUT", "/config/integration")).value(QStringLiteral("UpdateType")),
              QStringLiteral("Scripts"));
    ASSERT_EQ(Held(QStringLiteral("{A}")).Scripts.size(), 1u);
    EXPECT_EQ(Held(QStringLiteral("{A}")).Scripts[0].WebPage,
              QStringLiteral("https://crm.example/?n=#(Caller number)"));

    // For an existing script the wizard is at its page at once, so no kind is chosen first. The
    // count of 1 afterwards shows that the script was replaced and not added.
    Drive([](QDialog& aDialog) {
        SetLink(aDialog, QStringLiteral("https://crm.example/?q=#(Caller name)"));
        Finish(aDialog);
    });
    open(nullptr, QStringLiteral("{A}"), 0);
    ASSERT_EQ(Held(QStringLiteral("{A}")).Scripts.size(), 1u);
    EXPECT_EQ(Held(QStringLiteral("{A}")).Scripts[0].WebPage, QStringLiteral("https://crm.example/?q=#(Caller name)"));

    // Cancelled, out of range or for a recognition not held: nothing is sent.
    const std::size_t changes = Requests("PUT", "/config/integration").size();
    Drive([](QDialog& aDialog) { Click(aDialog, "Button_Cancel"); });
    mWizardRuns = 0;
    open(nullptr, QStringLiteral("{A}"), -1);
    open(nullptr, QStringLiteral("{A}"), 1);
    open(nullptr, QStringLiteral("{Z}"), -1);
    // Only the first of the three calls opens the wizard, where Cancel is clicked. {A} holds one
    // script, so position 1 is past the end, and {Z} is not held; both return before any dialog.
    EXPECT_EQ(mWizardRuns, 1);
    EXPECT_EQ(Requests("PUT", "/config/integration").size(), changes);

    // The first script without a data source makes the tenant's scripts.
    Drive([](QDialog& aDialog) {
        Click(aDialog, "Button_OpenWebpage");
        Finish(aDialog);
    });
    open(nullptr, QStringLiteral("DefaultScripts"), -1);
    // There is no such record before the first script, so it is created with POST where {A} was
    // changed with PUT.
    ASSERT_EQ(Requests("POST", "/config/integration").size(), 1u);
    ASSERT_EQ(Held(QStringLiteral("DefaultScripts")).Scripts.size(), 1u);
    EXPECT_EQ(Held(QStringLiteral("DefaultScripts")).Scripts[0].ScriptType,
              eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
}

} // namespace
