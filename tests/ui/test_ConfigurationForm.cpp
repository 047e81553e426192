/*
 * Drives a configuration window through a fixture that plays its owner and checks what the window
 * then shows and fires. The owner's handlers answer from fixture fields and write each action they
 * receive as a line of text, so a test sets fields, makes the window repaint or clicks a control,
 * and compares labels, geometry and log. A change to a field reaches the window when it next asks,
 * so the repaint or state call has to follow the change. Clock, tick count, dialog answers and
 * elevated starts are replaced as well, which makes ages, timeouts and questions repeatable.
 */
#include "../EventLoopTestSupport.h"
#include "../ScopedSettingsFile.h"
#include "../StandInTestInstallation.h"
#include "../TestApplication.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"
#include "Unit_SystemHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

using TRecord = TQuorvane2014CommunicationEventReplicatorInfoRecord;
using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TForm = TQuorvaneConfiguration2014ConfigurationForm;

// A record with this id holds the scripts that belong to no recognition. The menu lists its
// scripts one by one and gives the record itself no entry, so tests select a script by this id
// together with an index.
const QString cDefaultScripts = QStringLiteral("DefaultScripts");

// CloudSync starts as true, so the state of the local service does not block synchronization.
// Tests about the computer a record belongs to switch it off and set CreatorComputerName
// themselves.
TRecord Recognition(const QString& aId, const QString& aName, bool aEnabled = true) {
    TRecord record;
    record.ReplicatorId = aId;
    record.ApplicationName = aName;
    record.Enabled = aEnabled;
    record.CloudSync = true;
    record.DatasourceType = QStringLiteral("odbc");
    return record;
}

// The menu captions a script with XmlApplication when that is filled and with Name otherwise:
// Script("Dial", "Notepad") shows as Notepad, Script("Beep") as Beep.
TScript Script(const QString& aName, const QString& aXmlApplication = QString(), bool aEnabled = true) {
    TScript script;
    script.Name = aName;
    script.XmlApplication = aXmlApplication;
    script.Enabled = aEnabled;
    return script;
}

// A script's position in aScripts is the index by which the window selects it and reports it in
// events. The record's application name stays empty.
TRecord DefaultScripts(const std::vector<TScript>& aScripts) {
    TRecord record = Recognition(cDefaultScripts, QString());
    record.Scripts = aScripts;
    return record;
}

// Puts words in the event log, so that a flag can't be mistaken for one of the indexes logged
// beside it.
QString Flag(bool aFlag) {
    return aFlag ? QStringLiteral("true") : QStringLiteral("false");
}

// Days since 1899-12-30 of a wall-clock time.
double Days(const QDateTime& aDateTime) {
    // The date gives whole days and the time of day a fraction, without any conversion between
    // time zones, so a caller who needs UTC converts first. The fixture's 2024-03-10 12:00 gives
    // 45361.5, and the same moment in UTC, 11:00, gives about 45361.4583. The divisor is a double
    // because an integer division would drop the fraction.
    return QDate(1899, 12, 30).daysTo(aDateTime.date()) + aDateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// Receives what the window posts to its owner's message window.
class TMessageReceiver : public QObject {
public:
    // Event type numbers in the order of arrival. A test compares the whole list, so a message
    // that comes twice fails as surely as a missing one.
    QList<int> Types;

protected:
    // Returning true marks the event as handled, and QObject::event is not called. Nothing that
    // reaches the object goes unrecorded.
    bool event(QEvent* aEvent) override {
        Types.append(aEvent->type());
        return true;
    }
};

// The window with an owner that answers from a list of recognitions and writes down every event it receives.
class ConfigurationFormTest : public testing::Test {
protected:
    // Widgets can't be made before a QApplication exists, so it is ensured once for the suite,
    // ahead of the first SetUp.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // The dialog handler is in place before the window is built, so a question can't open a real
    // box that would wait for a user. A fatal failure here or in CreateForm makes gtest skip the
    // test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(mProgramFolder.isValid());
        // Stands in for the user. The question is recorded first, then the hook runs as if
        // something happened while the box was open, and mAnswer is read last, so the hook could
        // still change the answer.
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            mQuestions.append(aMessage);
            if (mDuringQuestion)
                mDuringQuestion();
            return mAnswer;
        });
        CreateForm();
    }
    // The window goes first, while the fixture fields its handlers use are still alive: most of
    // them are declared after mForm and would otherwise be destroyed before it. The dialog handler
    // also captures this fixture and outlives it unless it is cleared here.
    void TearDown() override {
        mForm.reset();
        TDialogService::SetOnMessage({});
    }

    // Tests call this again when the window has to be built under changed brand settings or must
    // forget earlier messages. The old window is destroyed before the new one is made, so control
    // pointers taken earlier are no longer valid and have to be looked up again.
    void CreateForm() {
        mForm.reset();
        TConfigurationFormSystem system;
        // Both clocks read their field at the moment of the call. A test moves time by assigning
        // mTick or mNow and doesn't have to wait or rebuild the window.
        system.TickCount = [this] { return mTick; };
        system.Now = [this] { return mNow; };
        // The window gets a temporary folder as its program folder. Tests put Updater.exe or the
        // manual there, or leave them out, to choose what it finds.
        system.ProgramFolder = mProgramFolder.path();
        // Writes the command down instead of running it. Program and arguments are joined by
        // spaces, giving for example "Elevated /usr/bin/systemctl start ZarnService".
        system.RunElevated = [this](const QString& aProgram, const QStringList& aArguments) {
            mFired << QStringLiteral("Elevated ") + aProgram + u' ' + aArguments.join(u' ');
        };
        mForm = std::make_unique<TForm>(system);
        TForm& form = *mForm;
        // A text without an entry in mTranslations comes back unchanged, which is why most
        // expectations are the English source texts. A test that wants to see which text is looked
        // up adds an entry for exactly that text.
        form.SetOnTranslate([this](QObject*, const QString& aText) { return mTranslations.value(aText, aText); });
        form.SetOnGetReplicatorCount([this](QObject*) { return static_cast<int>(mRecords.size()); });
        // An index outside the list yields an empty id, and the negative check comes before the
        // cast to size_t, which would turn -1 into a huge number.
        form.SetOnGetReplicatorId([this](QObject*, int aIndex) {
            return aIndex >= 0 && static_cast<size_t>(aIndex) < mRecords.size() ? mRecords[aIndex].ReplicatorId
                                                                                : QString();
        });
        // The first record with the id wins. An id that is not in the list, such as "gone" in the
        // selection test, is answered with a default record and not with an error.
        form.SetOnGetReplicatorInfoRecord([this](QObject*, const QString& aId) {
            for (const TRecord& record : mRecords)
                if (record.ReplicatorId == aId)
                    return record;
            return TRecord();
        });
        // The summary repeats the type it was asked for, so "Summary of odbc" on the panel shows
        // that the record's DatasourceType was passed on.
        form.SetOnGetDatasourceSummary(
            [](QObject*, const QString& aType, const auto&) { return QStringLiteral("Summary of ") + aType; });
        form.SetOnGetDatasourceTypeLiveSearchMethod(
            [](QObject*, const QString& aType) { return aType == u"livesearch"; });
        // One hour as a fraction of a day. The test of the next synchronization subtracts the same
        // 1.0 / 24 when it turns a local due time into the stored one.
        form.SetOnGetSelvorTimeDifference([](QObject*) { return 1.0 / 24; });
        form.SetOnGetSelvorState([this](QObject*) { return mSelvorState; });
        form.SetOnGetZARNState([this](QObject*) { return mZARNState; });
        form.SetOnGetZARNSignedInAs([this](QObject*) { return mZARNSignedInAs; });
        // Keeps the id of each request, so a test can tell that the window asked once for the
        // right recognition, or did not ask.
        form.SetOnGetIntegrationState([this](QObject*, const QString& aId) {
            mProgressAsked << aId;
            return mProgress;
        });
        form.SetOnGetCurrentLanguageId([this](QObject*) { return mLanguageId; });
        form.SetOnGetInstalledProgramVersion([this](QObject*) { return mInstalled; });
        form.SetOnGetSigninResultCurrentVersion([this](QObject*) { return mCurrent; });
        form.SetOnGetSigninResultBetaVersions([this](QObject*) { return mBetas; });
        form.SetOnGetSigninResultCurrentVersionUpdateLink([this](QObject*) { return mUpdateLink; });
        form.SetOnGetSigninResultUserName([this](QObject*) { return mUserName; });
        form.SetOnGetSigninResultEmail([this](QObject*) { return mEmail; });
        form.SetOnGetSigninResultTenantName([](QObject*) { return QStringLiteral("Example Ltd"); });
        form.SetOnGetClientInstalled([this](QObject*) { return mClientInstalled; });

        // The quotes around the id keep an empty one visible: the add link logs "Wizard '' 0". The
        // last number is the update type cast to int, which differs with the link that opened the
        // wizard.
        form.SetOnOpenWizardFormRecognition([this](QObject* aSender, const QString& aId, auto aUpdateType) {
            Note(aSender, QStringLiteral("Wizard '%1' %2").arg(aId).arg(static_cast<int>(aUpdateType)));
        });
        form.SetOnOpenWizardFormScript([this](QObject* aSender, const QString& aId, int aIndex) {
            Note(aSender, QStringLiteral("Script wizard %1 %2").arg(aId).arg(aIndex));
        });
        form.SetOnOpenLocationInfoForm(
            [this](QObject* aSender, const QString& aId) { Note(aSender, QStringLiteral("Location ") + aId); });
        form.SetOnOpenSynchronizationInfoForm([this](QObject* aSender, const QString& aId) {
            Note(aSender, QStringLiteral("Synchronization info ") + aId);
        });
        form.SetOnOpenReplicatorNameForm(
            [this](QObject* aSender, const QString& aId) { Note(aSender, QStringLiteral("Rename ") + aId); });
        form.SetOnReplicatorSynchronize(
            [this](QObject* aSender, const QString& aId) { Note(aSender, QStringLiteral("Synchronize ") + aId); });
        form.SetOnReplicatorEnable([this](QObject* aSender, const QString& aId, bool aEnabled) {
            Note(aSender, QStringLiteral("Enable %1 %2").arg(aId, Flag(aEnabled)));
        });
        form.SetOnReplicatorDelete(
            [this](QObject* aSender, const QString& aId) { Note(aSender, QStringLiteral("Delete ") + aId); });
        form.SetOnScriptEnable([this](QObject* aSender, const QString& aId, int aIndex, bool aEnabled) {
            Note(aSender, QStringLiteral("Script enable %1 %2 %3").arg(aId).arg(aIndex).arg(Flag(aEnabled)));
        });
        // The record is kept for inspection but not written back to mRecords. After a script is
        // deleted the window therefore still gets the old list, until the test itself changes it.
        form.SetOnSetReplicatorInfoRecord([this](QObject* aSender, const TRecord& aRecord) {
            Note(aSender, QStringLiteral("Store ") + aRecord.ReplicatorId);
            mStored.push_back(aRecord);
        });
        form.SetOnSetCurrentLanguageId(
            [this](QObject* aSender, quint16 aId) { Note(aSender, QStringLiteral("Language %1").arg(aId)); });
        form.SetOnUpdateApplication([this](QObject* aSender) { Note(aSender, QStringLiteral("Update")); });
        form.SetOnSelvorReset([this](QObject* aSender) { Note(aSender, QStringLiteral("Connect")); });
        form.SetOnRunClient([this](QObject* aSender) { Note(aSender, QStringLiteral("Run client")); });
        form.SetOnInstallClient([this](QObject* aSender) { Note(aSender, QStringLiteral("Install client")); });
        // Initialize comes after the handlers are set, so whatever it asks for can be answered.
        form.Initialize();
        form.show();
        form.activateWindow();
        // The focus tests need this wait, since QApplication::focusWidget() reports a widget only
        // while one of the application's windows is active. LanguageChanged follows, so the texts
        // are filled in before a test reads them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, TestMs(10000)));
        form.LanguageChanged();
    }

    // Besides logging, this checks that the window names itself as the sender. The event text is
    // added to the failure message, because the check alone would not tell which handler was
    // called.
    void Note(QObject* aSender, const QString& aText) {
        EXPECT_EQ(aSender, mForm.get()) << aText.toStdString();
        mFired << aText;
    }

    // The search goes through the whole widget tree, so nesting doesn't matter to a test. When
    // nothing matches, the failure with the control's name is recorded before the null is
    // returned, so the log says which name was wrong.
    template <class TControl = QWidget> TControl* Control(const QString& aName) const {
        auto* control = mForm->findChild<TControl*>(aName);
        if (control == nullptr)
            ADD_FAILURE() << "no control " << aName.toStdString();
        return control;
    }
    QString Text(const QString& aLabel) const { return Control<QLabel>(aLabel)->text(); }
    TKeyPressPanel* Link(const QString& aName) const { return Control<TKeyPressPanel>(aName); }
    // Action links show their text in a label of their own, which is read here. Menu entries are
    // read through Caption() instead.
    QString LinkCaption(const QString& aName) const { return LinkLabel(Link(aName))->text(); }
    // findChildren follows the widget tree, which need not match the order on screen once entries
    // sit in nested holders. Sorting by the position in the window makes index 0 the topmost entry
    // whatever the nesting.
    std::vector<TKeyPressPanel*> Entries(const QString& aName) const {
        const QList<TKeyPressPanel*> found = mForm->findChildren<TKeyPressPanel*>(aName);
        std::vector<TKeyPressPanel*> entries(found.begin(), found.end());
        std::sort(entries.begin(), entries.end(), [this](auto* aA, auto* aB) { return Top(aA) < Top(aB); });
        return entries;
    }
    // Where aControl stands in the window.
    int Top(const QWidget* aControl) const { return aControl->mapTo(mForm.get(), QPoint()).y(); }
    // Clicks the middle of aControl through the window: whatever lies on top there gets the click.
    void ClickThroughWindow(QWidget* aControl) const {
        // childAt finds the deepest visible child at the point, and the click goes to that widget
        // in its own coordinates. If a label lay over the rename icon, the label would get the
        // click and the expected event would be missing. A point with no child under it is a fatal
        // failure, but one that leaves just this helper.
        const QPoint point = aControl->mapTo(mForm.get(), aControl->rect().center());
        QWidget* target = mForm->childAt(point);
        ASSERT_NE(target, nullptr) << aControl->objectName().toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(mForm.get(), point));
    }
    // Whether aControl is shown and nothing covers its middle.
    bool InSight(QWidget* aControl) const {
        // Hidden and empty controls are sorted out first, as the centre of an empty rectangle
        // would say nothing about the control.
        if (!aControl->isVisible() || aControl->width() <= 0 || aControl->height() <= 0)
            return false;
        const QWidget* top = mForm->childAt(aControl->mapTo(mForm.get(), aControl->rect().center()));
        // childAt returns the deepest widget, so hitting a child of aControl counts as seeing
        // aControl itself.
        return top == aControl || aControl->isAncestorOf(top);
    }
    // Buttons are pressed through click(), which does nothing on a disabled button. Anything else
    // gets a mouse click near its top left corner. Both go straight to the control even if
    // something covers it, so tests about covering use ClickThroughWindow.
    static void Click(QWidget* aControl) {
        if (auto* button = qobject_cast<QAbstractButton*>(aControl))
            button->click();
        else
            QTest::mouseClick(aControl, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // isHidden tells whether the panel itself was hidden and, unlike isVisible, does not depend on
    // the window being shown. The first panel in this order that is not hidden is returned, or
    // null when the three are hidden.
    QWidget* ShownPanel() const {
        for (const char* name : {"Panel_GeneralInformation", "Panel_ReplicatorSettings", "Panel_UnlinkedScript"})
            if (!Control(QString::fromLatin1(name))->isHidden())
                return Control(QString::fromLatin1(name));
        return nullptr;
    }
    // The list is replaced before the selection, because an id that is not in the list can't be
    // selected and leads to general information. Calling this again with a changed copy of the
    // record refreshes the panel.
    void ShowRecognition(const TRecord& aRecord) {
        mRecords = {aRecord};
        mForm->RepaintReplicators();
        mForm->SelectReplicator(aRecord.ReplicatorId, -1);
    }

    QTemporaryDir mProgramFolder;
    // Handlers in the window point back at this fixture, so TearDown resets it explicitly and does
    // not leave it to the order in which members are destroyed.
    std::unique_ptr<TForm> mForm;
    // The owner's list as the handlers report it. Changing it alone leaves the menu as it is;
    // RepaintReplicators plays the poll that brings the change to the window.
    std::vector<TRecord> mRecords;
    QHash<QString, QString> mTranslations;
    // Log of events and elevated commands in the order they came. Tests clear it before the step
    // they check, so that earlier clicks don't count.
    QStringList mFired;
    QStringList mProgressAsked;
    std::vector<TRecord> mStored;
    QList<TDialogMessage> mQuestions;
    QMessageBox::StandardButton mAnswer = QMessageBox::Yes;
    // Runs inside the dialog handler while the question counts as open. Tests use it to let a list
    // poll arrive between question and answer; when it is empty the answer is given at once.
    std::function<void()> mDuringQuestion;
    // Milliseconds in 32 bits, as the window sees them. Adding to a value near the top wraps to a
    // small number, which the state bar test uses on purpose.
    quint32 mTick = 1000000;
    // A fixed offset of 3600 seconds makes local noon 11:00 UTC. Code that mixed up the two would
    // be an hour off, and the age and due lines would show it.
    QDateTime mNow = QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone(3600));
    TSelvorStateEnum mSelvorState = eSelvorStateOK;
    quint32 mZARNState = TForm::cServiceRunning;
    QString mZARNSignedInAs;
    TZARNIntegrationProgressInfoRecord mProgress;
    quint16 mLanguageId = 9;
    QString mInstalled;
    QString mCurrent;
    QString mBetas;
    QString mUpdateLink;
    bool mClientInstalled = false;
    // The markup is there on purpose: a label that read it as rich text would show a bold name,
    // while the tests expect the tags to appear literally.
    QString mUserName = QStringLiteral("Ann <b>Smith</b>");
    QString mEmail = QStringLiteral("ann@example.com");
};

// ---- Menu and selection ------------------------------------------------------------------------------------

TEST_F(ConfigurationFormTest, MenuListsRecognitionsThenUnlinkedScriptsInArrayOrder) {
    // The scripts stand between the two recognitions in the list, and one script and one
    // recognition are disabled. The menu has to move the scripts behind Beta and still keep the
    // order within each group.
    mRecords = {Recognition(QStringLiteral("a"), QStringLiteral("Alpha")),
                DefaultScripts({Script(QStringLiteral("Dial"), QStringLiteral("Notepad")),
                                Script(QStringLiteral("Beep"), QString(), false)}),
                Recognition(QStringLiteral("b"), QStringLiteral("Beta"), false)};
    mForm->RepaintReplicators();

    const auto recognitions = Entries(QStringLiteral("MenuReplicatorPanel"));
    const auto scripts = Entries(QStringLiteral("MenuCallFieldScriptPanel"));
    ASSERT_EQ(recognitions.size(), 2u);
    ASSERT_EQ(scripts.size(), 2u);
    struct TExpected {
        TKeyPressPanel* Entry;
        QString Caption;
        QString StringTag;
        int ExtraTag;
        int Top;
        QString Image;
    };
    // Entries start at 96 and are 26 high, so the tops are 96, 122, 148 and 174. Recognitions
    // carry their id and -1, scripts the shared id and their own index. A script named after an
    // application gets the recognition image, one without gets the action image, and the disabled
    // rows show the disabled variants.
    const TExpected expected[] = {
        {recognitions[0], QStringLiteral("         Alpha"), QStringLiteral("a"), -1, 96,
         QStringLiteral("REPLICATOR_20X20")},
        {recognitions[1], QStringLiteral("         Beta"), QStringLiteral("b"), -1, 122,
         QStringLiteral("REPLICATOR_DISABLED_20X20")},
        {scripts[0], QStringLiteral("         Notepad"), cDefaultScripts, 0, 148, QStringLiteral("REPLICATOR_20X20")},
        {scripts[1], QStringLiteral("         Beep"), cDefaultScripts, 1, 174, QStringLiteral("ACTION_DISABLED_15X16")},
    };
    for (const TExpected& row : expected) {
        SCOPED_TRACE(row.Caption.toStdString());
        EXPECT_EQ(row.Entry->Caption(), row.Caption);
        EXPECT_EQ(row.Entry->StringTag(), row.StringTag);
        EXPECT_EQ(row.Entry->ExtraTag(), row.ExtraTag);
        // The position is mapped to the window while the size is the entry's own, so one
        // comparison covers place, width and height even if the entry sits in a holder.
        EXPECT_EQ(QRect(row.Entry->mapTo(mForm.get(), QPoint()), row.Entry->size()), QRect(0, row.Top, 235, 26));
        EXPECT_NE(row.Entry->findChild<QLabel*>(row.Image), nullptr);
    }
    // The add links follow the last entry.
    EXPECT_EQ(Control(QStringLiteral("Image_AddReplicator"))->y(), 204);
    EXPECT_EQ(Control(QStringLiteral("Image_AddCallFieldScript"))->y(), 226);
    EXPECT_EQ(Link(QStringLiteral("ActionAddReplicator"))->y(), 205);
    EXPECT_EQ(LinkCaption(QStringLiteral("ActionAddCallFieldScript")), QStringLiteral("Add script"));

    // A new list replaces the entries.
    mRecords.clear();
    mForm->RepaintReplicators();
    EXPECT_TRUE(Entries(QStringLiteral("MenuReplicatorPanel")).empty());
    EXPECT_TRUE(Entries(QStringLiteral("MenuCallFieldScriptPanel")).empty());
    // Without entries the add links move up to the start of the list: 96 + 4 = 100.
    EXPECT_EQ(Control(QStringLiteral("Image_AddReplicator"))->y(), 100);
    EXPECT_EQ(Link(QStringLiteral("MenuGeneralInformation"))->Caption(), QStringLiteral("  General information"));
}

TEST_F(ConfigurationFormTest, SelectionRulesAndTabHeader) {
    mRecords = {
        Recognition(QStringLiteral("a"), QStringLiteral("Alpha")),
        DefaultScripts({Script(QStringLiteral("Dial"), QStringLiteral("Notepad")), Script(QStringLiteral("Beep"))})};
    mForm->RepaintReplicators();
    struct TRow {
        QString Id;
        int Index;
        QString Panel;
        QString SelectedId;
        int SelectedIndex;
        int HeaderTag;
        QString Header;
    };
    // A recognition ignores the script index, so "a" with 3 is selected with -1. The script record
    // needs a valid index: with two scripts, 0 and 1 select one, while 2 and -1 end at general
    // information, as do an unknown and an empty id. In those cases the selection reads back as
    // empty, not as what was asked for.
    const TRow rows[] = {
        {QStringLiteral("a"), -1, QStringLiteral("Panel_ReplicatorSettings"), QStringLiteral("a"), -1, 2,
         QStringLiteral("Alpha")},
        {QStringLiteral("a"), 3, QStringLiteral("Panel_ReplicatorSettings"), QStringLiteral("a"), -1, 2,
         QStringLiteral("Alpha")},
        {cDefaultScripts, 0, QStringLiteral("Panel_UnlinkedScript"), cDefaultScripts, 0, 1, QStringLiteral("Notepad")},
        {cDefaultScripts, 1, QStringLiteral("Panel_UnlinkedScript"), cDefaultScripts, 1, 1, QStringLiteral("Beep")},
        {cDefaultScripts, 2, QStringLiteral("Panel_GeneralInformation"), QString(), -1, 0,
         QStringLiteral("General information")},
        {cDefaultScripts, -1, QStringLiteral("Panel_GeneralInformation"), QString(), -1, 0,
         QStringLiteral("General information")},
        {QStringLiteral("gone"), -1, QStringLiteral("Panel_GeneralInformation"), QString(), -1, 0,
         QStringLiteral("General information")},
        {QString(), -1, QStringLiteral("Panel_GeneralInformation"), QString(), -1, 0,
         QStringLiteral("General information")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.Id).arg(row.Index).toStdString());
        mForm->SelectReplicator(row.Id, row.Index);
        EXPECT_EQ(ShownPanel()->objectName(), row.Panel);
        EXPECT_EQ(mForm->SelectedReplicatorId(), row.SelectedId);
        EXPECT_EQ(mForm->SelectedScriptIndex(), row.SelectedIndex);
        QLabel* header = Control<QLabel>(QStringLiteral("Label_TabHeader"));
        // The tag tells what the header names: 2 a recognition, 1 a script, 0 general information.
        // Renaming is offered for 2 alone.
        EXPECT_EQ(header->property("Tag").toInt(), row.HeaderTag);
        EXPECT_EQ(header->text(), row.Header);
        TKeyPressPanel* rename = Link(QStringLiteral("ActionReplicatorRename"));
        EXPECT_EQ(!rename->isHidden(), row.HeaderTag == 2);
        if (row.HeaderTag == 2) {
            // QRect::right() is the last pixel inside the rectangle, so one is added to reach the
            // label's true end before the gap of 9.
            EXPECT_EQ(rename->x(), header->geometry().right() + 1 + 9);
        }
    }

    // A selection that leaves the list falls back to general information at the next repaint.
    mForm->SelectReplicator(cDefaultScripts, 1);
    // Two scripts become one, so the selected index 1 no longer exists. The window notices at the
    // repaint and does not slide to the remaining script.
    mRecords[1].Scripts.pop_back();
    mForm->RepaintReplicators();
    EXPECT_EQ(ShownPanel()->objectName(), QStringLiteral("Panel_GeneralInformation"));
    mForm->SelectReplicator(QStringLiteral("a"), -1);
    mRecords.erase(mRecords.begin());
    mForm->RepaintReplicators();
    EXPECT_EQ(mForm->SelectedReplicatorId(), QString());
}

TEST_F(ConfigurationFormTest, HighlightShowsSelectionHoverAndFocusWithTheBrandFonts) {
    // The brand fonts are global and shared with other tests. The bold family is replaced here and
    // put back at the end; the regular one is just read for a comparison.
    const QString regular = BrandFontRegular;
    const QString bold = BrandFontBold;
    // A family name of its own lets the test tell entries drawn in the brand's bold family from
    // entries that merely have the bold weight.
    BrandFontBold = QStringLiteral("Bold Family");
    mRecords = {Recognition(QStringLiteral("a"), QStringLiteral("Alpha")),
                Recognition(QStringLiteral("b"), QStringLiteral("Beta")),
                DefaultScripts({Script(QStringLiteral("Beep"))})};
    mForm->RepaintReplicators();
    const QColor menu = WindowsColorToQColor(BrandColorMain);
    // The highlight is the menu colour at three quarters of each channel in integer arithmetic, so
    // a channel of 255 becomes 765 / 4 = 191.
    const QColor shade(menu.red() * 3 / 4, menu.green() * 3 / 4, menu.blue() * 3 / 4);
    const auto recognitions = Entries(QStringLiteral("MenuReplicatorPanel"));
    TKeyPressPanel* script = Entries(QStringLiteral("MenuCallFieldScriptPanel")).at(0);
    TKeyPressPanel* general = Link(QStringLiteral("MenuGeneralInformation"));

    mForm->SelectReplicator(QStringLiteral("a"), -1);
    // Selecting a recognition while the window is shown focuses its entry.
    EXPECT_EQ(QApplication::focusWidget(), recognitions[0]);
    EXPECT_EQ(recognitions[0]->Color(), shade);
    EXPECT_TRUE(recognitions[0]->font().bold());
    EXPECT_EQ(recognitions[0]->font().family(), BrandFontBold);
    EXPECT_EQ(recognitions[1]->Color(), menu);
    EXPECT_FALSE(recognitions[1]->font().bold());
    EXPECT_EQ(general->Color(), menu);

    // Hovering an unselected entry shades it without bold; leaving clears only the hover bit.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The hover is sent as an event to the entry, so the result doesn't depend on where the real
    // mouse pointer is.
    QApplication::sendEvent(recognitions[1], &enter);
    // The tag is a set of bits: 1 for focus, 2 for hover, so a focused entry under the mouse has
    // 3. The shade stays as long as one bit is left, which is why the entry is still shaded after
    // the mouse leaves.
    EXPECT_EQ(recognitions[1]->Tag(), 2);
    EXPECT_EQ(recognitions[1]->Color(), shade);
    EXPECT_FALSE(recognitions[1]->font().bold());
    recognitions[1]->setFocus();
    EXPECT_EQ(recognitions[1]->Tag(), 3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(recognitions[1], &leave);
    EXPECT_EQ(recognitions[1]->Tag(), 1);
    EXPECT_EQ(recognitions[1]->Color(), shade);

    // A selected script is bold but keeps the regular family, unlike recognitions and the general
    // entry, which switch to the brand's bold family. The click also takes the focus from the
    // second recognition, so that one loses its shade as well.
    Click(script);
    EXPECT_EQ(mForm->SelectedReplicatorId(), cDefaultScripts);
    EXPECT_EQ(script->Color(), shade);
    EXPECT_TRUE(script->font().bold());
    EXPECT_EQ(script->font().family(), regular);
    EXPECT_EQ(recognitions[0]->Color(), menu);
    EXPECT_EQ(recognitions[1]->Color(), menu);

    Click(general);
    EXPECT_EQ(ShownPanel()->objectName(), QStringLiteral("Panel_GeneralInformation"));
    EXPECT_EQ(general->Color(), shade);
    EXPECT_EQ(general->font().family(), BrandFontBold);
    // The checks above are EXPECTs, which go on after a failure, so a failed comparison does not
    // keep this line from restoring the font.
    BrandFontBold = bold;
}

TEST_F(ConfigurationFormTest, MenuEntriesAndLinksWorkByKeyboard) {
    mRecords = {Recognition(QStringLiteral("a"), QStringLiteral("Alpha"))};
    mForm->RepaintReplicators();
    TKeyPressPanel* entry = Entries(QStringLiteral("MenuReplicatorPanel")).at(0);
    entry->setFocus();
    // Space and Return both activate an entry. The test uses Space on the recognition and Return
    // on the general entry, then the same two keys on the add links.
    QTest::keyClick(entry, Qt::Key_Space);
    EXPECT_EQ(mForm->SelectedReplicatorId(), QStringLiteral("a"));
    QTest::keyClick(Link(QStringLiteral("MenuGeneralInformation")), Qt::Key_Return);
    EXPECT_EQ(mForm->SelectedReplicatorId(), QString());

    // Add application and add script take the focus away and open their wizards, once per key.
    TKeyPressPanel* addApplication = Link(QStringLiteral("ActionAddReplicator"));
    addApplication->setFocus();
    QTest::keyClick(addApplication, Qt::Key_Return);
    // With the focus gone, a further key press no longer lands on the link that has just opened a
    // wizard.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(Link(QStringLiteral("ActionAddCallFieldScript")), Qt::Key_Space);
    // An empty id and the index -1 stand for an item that does not exist yet. Two lines for two
    // key presses show that neither link fired twice.
    EXPECT_EQ(mFired, (QStringList{QStringLiteral("Wizard '' 0"), QStringLiteral("Script wizard DefaultScripts -1")}));

    // Tab walks the menu from the general entry to the recognition and on to the add links.
    Link(QStringLiteral("MenuGeneralInformation"))->setFocus();
    // Each key goes to whatever has the focus at that moment, so the test follows the real tab
    // chain. A link left out of the chain or put in the wrong place would show up as the wrong
    // focus widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), entry);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), addApplication);
}

TEST_F(ConfigurationFormTest, ALongMenuStacksItsEntriesAndTabWalksThemInOrder) {
    // More entries than one holder takes, and more than one holder of holders.
    for (int i = 0; i < 4200; ++i)
        mRecords.push_back(Recognition(QStringLiteral("r%1").arg(i), QStringLiteral("Recognition %1").arg(i)));
    mRecords.push_back(DefaultScripts({Script(QStringLiteral("Dial")), Script(QStringLiteral("Beep"))}));
    mForm->RepaintReplicators();
    const auto recognitions = Entries(QStringLiteral("MenuReplicatorPanel"));
    const auto scripts = Entries(QStringLiteral("MenuCallFieldScriptPanel"));
    ASSERT_EQ(recognitions.size(), 4200u);
    ASSERT_EQ(scripts.size(), 2u);
    // The menu as the user sees it, recognitions first and then scripts. It serves as the expected
    // order for both the positions and the tab walk.
    std::vector<TKeyPressPanel*> menu = recognitions;
    menu.insert(menu.end(), scripts.begin(), scripts.end());
    for (size_t i = 0; i < menu.size(); ++i)
        ASSERT_EQ(Top(menu[i]), 96 + 26 * static_cast<int>(i)) << i;
    EXPECT_EQ(recognitions[4199]->StringTag(), QStringLiteral("r4199"));
    // The entries end at 96 + 26 * 4202 = 109348. The add icon stands 4 below that, and its link 1
    // lower than the icon, at 109353, the same offsets as in the short menu.
    EXPECT_EQ(Top(Link(QStringLiteral("ActionAddReplicator"))), 96 + 26 * 4202 + 4 + 1);

    // Tab goes from the general entry down the entries, across the holders' seams, and on to the add links;
    // Shift+Tab comes back.
    TKeyPressPanel* general = Link(QStringLiteral("MenuGeneralInformation"));
    // aFrom must be the control right before menu[aFirst], since the first Tab is already expected
    // to arrive there. The ASSERT inside leaves just the lambda, so the test goes on after a
    // failed walk.
    const auto walk = [&menu](QWidget* aFrom, size_t aFirst, size_t aEnd) {
        aFrom->setFocus();
        for (size_t i = aFirst; i < aEnd; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), menu[i]) << i;
        }
    };
    // The first walk covers entries 0 to 69 from the top, the second entries 4091 to 4201 and with
    // them the change from recognitions to scripts. The entries in between are checked by position
    // and not by keyboard.
    walk(general, 0, 70);
    walk(menu[4090], 4091, menu.size());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Link(QStringLiteral("ActionAddReplicator")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), scripts[1]);

    // The holders leave the mouse to the entries and the links around them.
    ClickThroughWindow(recognitions[2]);
    EXPECT_EQ(mForm->SelectedReplicatorId(), QStringLiteral("r2"));
    ClickThroughWindow(general);
    EXPECT_EQ(mForm->SelectedReplicatorId(), QString());

    // A poll that brings the same list only selects: the menu stays as it was built.
    const QPointer<TKeyPressPanel> kept = recognitions[0];
    mForm->SelectReplicator(QStringLiteral("r2"), -1);
    EXPECT_FALSE(kept.isNull());
}

TEST_F(ConfigurationFormTest, PollsLeaveTheKeyboardFocusWhereTheUserPutIt) {
    const QString a = QStringLiteral("a");
    mRecords = {Recognition(a, QStringLiteral("Alpha")), Recognition(QStringLiteral("b"), QStringLiteral("Beta"))};
    mForm->RepaintReplicators();
    mForm->SelectReplicator(a, -1);
    // Looks the entry up afresh on each call, because a rebuilt menu has new widgets and a pointer
    // from before the rebuild would be stale. The cast on the last return gives the lambda a
    // single return type.
    const auto entryOf = [this](const QString& aId) {
        for (TKeyPressPanel* entry : Entries(QStringLiteral("MenuReplicatorPanel")))
            if (entry->StringTag() == aId)
                return entry;
        return static_cast<TKeyPressPanel*>(nullptr);
    };
    EXPECT_EQ(QApplication::focusWidget(), entryOf(a));

    // The user moved on to a link of the panel; polls with and without a changed list and progress repaint.
    TKeyPressPanel* configure = Link(QStringLiteral("ActionReplicatorSourceInfo"));
    // Selecting the recognition that is already selected must not count as a new selection, or
    // each poll would pull the focus back to the menu while the user works in the panel.
    configure->setFocus();
    mForm->SelectReplicator(a, -1);
    EXPECT_EQ(QApplication::focusWidget(), configure);
    mRecords.push_back(Recognition(QStringLiteral("c"), QStringLiteral("Gamma")));
    mForm->RepaintReplicators();
    EXPECT_EQ(QApplication::focusWidget(), configure);
    mForm->IntegrationStateChanged(a);
    EXPECT_EQ(QApplication::focusWidget(), configure);

    // A rebuilt menu hands the focus of an entry on to the new entry of the same item.
    entryOf(QStringLiteral("b"))->setFocus();
    mRecords.push_back(Recognition(QStringLiteral("d"), QStringLiteral("Delta")));
    mForm->RepaintReplicators();
    EXPECT_EQ(QApplication::focusWidget(), entryOf(QStringLiteral("b")));
    EXPECT_EQ(mForm->SelectedReplicatorId(), a);

    // Selecting another recognition moves the focus to its entry.
    configure->setFocus();
    mForm->SelectReplicator(QStringLiteral("c"), -1);
    EXPECT_EQ(QApplication::focusWidget(), entryOf(QStringLiteral("c")));
}

// ---- Events ------------------------------------------------------------------------------------------------

TEST_F(ConfigurationFormTest, ActionsFireTheirEventsWithTheSelection) {
    mRecords = {Recognition(QStringLiteral("a"), QStringLiteral("Alpha")),
                DefaultScripts({Script(QStringLiteral("Dial")), Script(QStringLiteral("Beep"), QString(), false)})};
    mForm->RepaintReplicators();
    struct TRow {
        QString Selected;
        int ScriptIndex;
        const char* Control;
        QString Fired;
    };
    const QString a = QStringLiteral("a");
    // The wizard links differ in the last number: 0 for the source, 2 for the client notification,
    // 5 for the scripts. The enable buttons send the opposite of the present state: recognition a
    // is enabled, so it fires false, and script 1 is disabled, so it fires true.
    const TRow rows[] = {
        {a, -1, "ActionReplicatorSourceInfo", QStringLiteral("Wizard 'a' 0")},
        {a, -1, "ActionReplicatorLocationInfo", QStringLiteral("Location a")},
        {a, -1, "ActionReplicatorClientNotification", QStringLiteral("Wizard 'a' 2")},
        {a, -1, "ActionReplicatorScriptsInfo", QStringLiteral("Wizard 'a' 5")},
        {a, -1, "ActionReplicatorSynchronizationInfo", QStringLiteral("Synchronization info a")},
        {a, -1, "ActionReplicatorRename", QStringLiteral("Rename a")},
        {a, -1, "Button_ReplicatorSynchronizeNow", QStringLiteral("Synchronize a")},
        {a, -1, "Button_ReplicatorEnable", QStringLiteral("Enable a false")},
        {a, -1, "Button_SelvorReset", QStringLiteral("Connect")},
        {cDefaultScripts, 1, "ActionCallFieldScriptInfo", QStringLiteral("Script wizard DefaultScripts 1")},
        {cDefaultScripts, 1, "Button_ScriptEnable", QStringLiteral("Script enable DefaultScripts 1 true")},
    };
    for (const TRow& row : rows) {
        // The selection is made first and the log cleared after it, so a line found below comes
        // from the click.
        mForm->SelectReplicator(row.Selected, row.ScriptIndex);
        mFired.clear();
        Click(Control(QString::fromLatin1(row.Control)));
        EXPECT_EQ(mFired, QStringList{row.Fired}) << row.Control;
    }

    // The client link runs the client when it is installed, else installs it; its caption says which. The brand
    // has no client application, so it is hidden: the keyboard reaches it here.
    mFired.clear();
    TKeyPressPanel* client = Link(QStringLiteral("ActionOpenClient"));
    EXPECT_EQ(LinkCaption(QStringLiteral("ActionOpenClient")), QStringLiteral("Open client (auto-install)"));
    QTest::keyClick(client, Qt::Key_Return);
    // The same key on the same link now has to run the client instead of installing it.
    // RepaintOpenClient refreshes the caption after the change.
    mClientInstalled = true;
    mForm->RepaintOpenClient();
    EXPECT_EQ(LinkCaption(QStringLiteral("ActionOpenClient")), QStringLiteral("Open client"));
    QTest::keyClick(client, Qt::Key_Return);
    EXPECT_EQ(mFired, (QStringList{QStringLiteral("Install client"), QStringLiteral("Run client")}));
    EXPECT_TRUE(client->isHidden());
}

TEST_F(ConfigurationFormTest, SignOutPostsItsMessageToTheHandler) {
    TKeyPressPanel* signOut = Link(QStringLiteral("ActionSignOut"));
    EXPECT_EQ(signOut->geometry().right() + 1, 829);
    // Also shows that a sign-out without a receiver is not saved up: the receiver set afterwards
    // gets exactly one message, from the second click.
    Click(signOut); // no handler yet: nothing to post to
    TMessageReceiver receiver;
    mForm->SetMessageHandler(&receiver);
    Click(signOut);
    // The message is posted, not sent, so it waits in the queue until it is delivered here.
    // Without this line the list would still be empty.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.Types, QList<int>{4024});
}

TEST_F(ConfigurationFormTest, SignedInShowsTheUserAndGeneralInformation) {
    // The window is hidden and a recognition selected beforehand. Otherwise being visible and
    // showing general information would hold from the start and prove nothing about signing in.
    mForm->hide();
    mRecords = {Recognition(QStringLiteral("a"), QStringLiteral("Alpha"))};
    mForm->RepaintReplicators();
    mForm->SelectReplicator(QStringLiteral("a"), -1);
    mForm->StateSignedIn();
    EXPECT_TRUE(mForm->isVisible());
    EXPECT_EQ(Text(QStringLiteral("Label_UserName")), QStringLiteral("Ann <b>Smith</b>"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label_UserName"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text(QStringLiteral("Label_UserId")), QStringLiteral("ann@example.com"));
    EXPECT_EQ(Text(QStringLiteral("Label_GeneralInformationCompanyName")), QStringLiteral("Example Ltd"));
    EXPECT_EQ(ShownPanel()->objectName(), QStringLiteral("Panel_GeneralInformation"));
    mForm->StateSignedOut();
    EXPECT_FALSE(mForm->isVisible());
}

TEST_F(ConfigurationFormTest, TheRenameIconCanBeClickedBesideLongNames) {
    // Long user data makes the labels at the right as wide as they get in practice, which leaves
    // the header and the rename icon the least room.
    mUserName = QStringLiteral("Maximiliane Wilhelmina von Hohenzollern-Sigmaringen");
    mEmail = QStringLiteral("maximiliane.wilhelmina.von.hohenzollern-sigmaringen@verwaltung.example.com");
    mForm->StateSignedIn();
    const QString longest = QStringLiteral("Customer relationship management database of the northern sales region");
    TKeyPressPanel* rename = Link(QStringLiteral("ActionReplicatorRename"));
    auto* header = Control<QLabel>(QStringLiteral("Label_TabHeader"));
    for (const QString& name : {QStringLiteral("Alpha"), QStringLiteral("Customer relationship database"), longest}) {
        SCOPED_TRACE(name.toStdString());
        mRecords = {Recognition(QStringLiteral("a"), name)};
        mForm->RepaintReplicators();
        mForm->SelectReplicator(QStringLiteral("a"), -1);
        mFired.clear();
        // The click lands on whatever covers the icon's middle, so the event arrives only if the
        // icon is really on top there.
        ClickThroughWindow(rename);
        EXPECT_EQ(mFired, QStringList{QStringLiteral("Rename a")});
        for (const char* neighbour : {"Label_UserName", "Label_UserId", "ActionSignOut"}) {
            EXPECT_FALSE(rename->geometry().intersects(Control(QString::fromLatin1(neighbour))->geometry()))
                << neighbour;
            EXPECT_FALSE(header->geometry().intersects(Control(QString::fromLatin1(neighbour))->geometry()))
                << neighbour;
        }
        // A name too long for the room is cut and offered whole as hint.
        EXPECT_EQ(header->text() == name, header->toolTip().isEmpty());
        EXPECT_TRUE(header->text() == name || header->toolTip().contains(name));
    }
    // After the loop the header still shows the last and longest name. This makes sure that it
    // really was cut; if it had fitted, the checks on cutting would never have been put to use.
    EXPECT_NE(header->text(), longest);
}

// ---- Recognition panel -------------------------------------------------------------------------------------

TEST_F(ConfigurationFormTest, TemplateLinesAreColouredByPlaceholder) {
    // The translated placeholder gets a text that differs from its source, so the rows show that
    // the words inside #( ) go through the translation.
    mTranslations.insert(QStringLiteral("Caller number"), QStringLiteral("Anrufernummer"));
    const QColor black(Qt::black);
    const QColor blue(Qt::blue);
    // Half-bright green, which is not Qt::green with its full 255.
    const QColor green(0, 0x80, 0);
    using TParts = QList<std::pair<QString, QColor>>;
    // A placeholder loses its marks and shows its inner text, blue for $( ) and green for #( ).
    // With nested openings the innermost one counts: in "$($(x))" the x turns blue, while the
    // outer "$(" and the last ")" stay as black text. An opening without an end stays text too, as
    // in "b$(c", and "$ (z)" is none because a space separates the two characters.
    const std::pair<QString, TParts> rows[] = {
        {QStringLiteral("$(Name) calls"), {{QStringLiteral("Name"), blue}, {QStringLiteral(" calls"), black}}},
        {QStringLiteral("#(Caller number)"), {{QStringLiteral("Anrufernummer"), green}}},
        {QStringLiteral("$($(x))"),
         {{QStringLiteral("$("), black}, {QStringLiteral("x"), blue}, {QStringLiteral(")"), black}}},
        {QStringLiteral("$(ab$(c)"), {{QStringLiteral("$(ab"), black}, {QStringLiteral("c"), blue}}},
        {QStringLiteral("a#(Caller number)b$(c"),
         {{QStringLiteral("a"), black}, {QStringLiteral("Anrufernummer"), green}, {QStringLiteral("b$(c"), black}}},
        {QStringLiteral("x(y) $ (z)"), {{QStringLiteral("x(y) $ (z)"), black}}},
    };
    TRecord record = Recognition(QStringLiteral("a"), QStringLiteral("Alpha"));
    record.NotificationTemplate.Header = QStringLiteral("Call from $(Name)");
    for (const auto& row : rows)
        record.NotificationTemplate.Body << row.first;
    ShowRecognition(record);

    auto* edit = Control<QTextEdit>(QStringLiteral("RichEdit_ReplicatorClientNotification"));
    // Six body lines of 14 pixels and 20 on top make 104, so the box grows with the template.
    EXPECT_EQ(edit->height(), 14 * 6 + 20);
    QTextBlock block = edit->document()->begin();
    // Turns one paragraph into pieces of text and colour and checks weight and size on the way.
    // Neighbouring fragments of the same colour are joined, so it doesn't matter in how many steps
    // the text was inserted.
    const auto parts = [](const QTextBlock& aBlock, bool aBold) {
        TParts result;
        for (auto fragment = aBlock.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            EXPECT_EQ(format.fontWeight() == QFont::Bold, aBold);
            EXPECT_EQ(format.fontPointSize(), 8);
            const QColor colour = format.foreground().color();
            if (!result.isEmpty() && result.back().second == colour)
                result.back().first += fragment.fragment().text();
            else
                result.append({fragment.fragment().text(), colour});
        }
        return result;
    };
    // The header is the first paragraph and the one in bold. The body lines follow in template
    // order, one paragraph each, so the loop steps on before it compares.
    EXPECT_EQ(parts(block, true), (TParts{{QStringLiteral("Call from "), black}, {QStringLiteral("Name"), blue}}));
    for (const auto& [line, expected] : rows) {
        block = block.next();
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(parts(block, false), expected) << line.toStdString();
    }
}

TEST_F(ConfigurationFormTest, RecordsLineGivesTheAgeOfTheLastSynchronization) {
    // Synchronization times are stored in UTC, so the ages are counted back from 11:00 and not
    // from the local noon of mNow.
    const double utcNow = Days(mNow.toUTC());
    // Below 120 minutes the age is given in minutes, below 2880 in hours, then in days. Hours and
    // days are rounded with ties going to the even number: 150 minutes are 2.5 hours and give 2,
    // 210 are 3.5 and give 4, and 3600 and 5040 minutes do the same for days. A stamp slightly in
    // the future, -0.05 minutes, still reads as just now.
    const std::pair<double, QString> rows[] = {
        {-0.05, QStringLiteral("just now")},      {0.5, QStringLiteral("just now")},
        {1, QStringLiteral("1 minute ago")},      {2, QStringLiteral("2 minutes ago")},
        {119, QStringLiteral("119 minutes ago")}, {120, QStringLiteral("2 hours ago")},
        {150, QStringLiteral("2 hours ago")},     {210, QStringLiteral("4 hours ago")},
        {2879, QStringLiteral("48 hours ago")},   {2880, QStringLiteral("2 days ago")},
        {3600, QStringLiteral("2 days ago")},     {5040, QStringLiteral("4 days ago")},
    };
    TRecord record = Recognition(QStringLiteral("a"), QStringLiteral("Alpha"));
    record.RecordCount = 42;
    for (const auto& [minutes, age] : rows) {
        // A day has 1440 minutes, so the division turns the age into the unit of the time stamp.
        record.SynchronizedTimeStamp = utcNow - minutes / 1440;
        ShowRecognition(record);
        EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorSynchronizationRecordsFound")),
                  QStringLiteral("Current set: 42 phone number records (") + age + u')')
            << minutes;
    }
    // A translation may put the number inside its words.
    mTranslations.insert(QStringLiteral("days ago"), QStringLiteral("vor $Count Tagen"));
    mTranslations.insert(QStringLiteral("minute ago"), QStringLiteral("vor $Count Minute"));
    for (const auto& [minutes, age] :
         {std::pair{1.0, QStringLiteral("vor 1 Minute")}, std::pair{2.0, QStringLiteral("2 minutes ago")},
          std::pair{3600.0, QStringLiteral("vor 2 Tagen")}}) {
        record.SynchronizedTimeStamp = utcNow - minutes / 1440;
        ShowRecognition(record);
        EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorSynchronizationRecordsFound")),
                  QStringLiteral("Current set: 42 phone number records (") + age + u')');
    }
    // Either sign is enough for a record that was never synchronized: a count of -1 even with a
    // fresh time, or a time of 0 even with 10 records.
    for (const auto& [count, stamp] : {std::pair{-1, utcNow}, std::pair{10, 0.0}}) {
        record.RecordCount = count;
        record.SynchronizedTimeStamp = stamp;
        ShowRecognition(record);
        EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorSynchronizationRecordsFound")),
                  QStringLiteral("Not synchronized yet"));
    }
}

TEST_F(ConfigurationFormTest, NextSynchronizationLineAndSynchronizeButton) {
    const QString here = GetLocalComputerName(QString());
    // NextUpdate is server time; with the time difference of one hour it falls due at local now + aheadSeconds.
    const double localNow = Days(mNow);
    struct TRow {
        // Due time relative to the local clock, negative when it has passed. It is optional
        // because 0 seconds is a real case, due right now, which must stay apart from having no
        // next update.
        std::optional<double> AheadSeconds; // none: no next update
        QString Flags;
        QString Creator;
        QString Line;
        bool SynchronizeEnabled;
    };
    // Without a due time, flags decide between disabled and scheduling. A due time up to 60
    // seconds past still reads as scheduling; at 90 it is queued, and another computer is named
    // when it is the creator. Future times are cut to whole units but show at least one minute: 30
    // and 119 seconds both give 1 minute, 7199 give 119 minutes, 7200 give 2 hours. The button
    // stays enabled when automatic synchronization is off or still ahead.
    const TRow rows[] = {
        {std::nullopt, QString(), here, QStringLiteral("Automatic synchronization disabled"), true},
        {std::nullopt, QStringLiteral("D"), here, QStringLiteral("Scheduling next synchronization"), false},
        {0, QString(), here, QStringLiteral("Scheduling next synchronization"), false},
        {-30, QString(), here, QStringLiteral("Scheduling next synchronization"), false},
        {-60, QString(), here, QStringLiteral("Scheduling next synchronization"), false},
        {-90, QString(), here, QStringLiteral("Next synchronization is queued"), false},
        {-90, QString(), QStringLiteral("OTHERPC"), QStringLiteral("Next synchronization is queued on OTHERPC"), false},
        {30, QString(), here, QStringLiteral("Automatic synchronization in 1 minute"), true},
        {119, QString(), here, QStringLiteral("Automatic synchronization in 1 minute"), true},
        {120, QString(), here, QStringLiteral("Automatic synchronization in 2 minutes"), true},
        {119 * 60 + 59, QString(), here, QStringLiteral("Automatic synchronization in 119 minutes"), true},
        {120 * 60, QString(), here, QStringLiteral("Automatic synchronization in 2 hours"), true},
        {2880 * 60, QString(), here, QStringLiteral("Automatic synchronization in 2 days"), true},
    };
    for (const TRow& row : rows) {
        TRecord record = Recognition(QStringLiteral("a"), QStringLiteral("Alpha"));
        record.AutoUpdateFlags = row.Flags;
        record.CreatorComputerName = row.Creator;
        // Takes off the hour that the window adds again. For 120 seconds the stored value is
        // localNow - 1/24 + 120/86400, which the window reads as two minutes from now. A value of
        // 0 stands for no next update.
        record.NextUpdate = row.AheadSeconds ? localNow - 1.0 / 24 + *row.AheadSeconds / 86400 : 0;
        ShowRecognition(record);
        EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")), row.Line) << row.Line.toStdString();
        EXPECT_EQ(Control(QStringLiteral("Button_ReplicatorSynchronizeNow"))->isEnabled(), row.SynchronizeEnabled)
            << row.Line.toStdString();
    }
}

TEST_F(ConfigurationFormTest, ProgressOfTheLocalServiceDecidesWhileItSynchronizes) {
    mTranslations.insert(QStringLiteral("Timeout"), QStringLiteral("Zeitueberschreitung"));
    struct TRow {
        QString Task;
        QString Step;
        double Percentage;
        int Progress;
        QString Line;
        bool SynchronizeEnabled;
        QString FailReason; // empty: the fail line stays hidden
    };
    const QString disabled = QStringLiteral("Automatic synchronization disabled");
    // A percentage or count of -1 means not known and is left out. With both, the count goes in
    // brackets, "42.5% (17)"; alone it follows the colon, "Uploading data: 5". Zero is a real
    // value and is shown. A step the window doesn't know, such as Sleeping, counts as no progress,
    // so the ordinary line and the button come back. A failure without a reason shows the word
    // Failed in the fail line.
    const TRow rows[] = {
        {QString(), QString(), -1, -1, disabled, true, QString()},
        {QStringLiteral("Pending"), QString(), -1, -1, QStringLiteral("Pending"), false, QString()},
        {QStringLiteral("Active"), QStringLiteral("RetrievingData"), 42.5, 17,
         QStringLiteral("Retrieving data: 42.5% (17)"), false, QString()},
        {QStringLiteral("Active"), QStringLiteral("DetermineChanges"), 0, -1, QStringLiteral("Determining changes: 0%"),
         false, QString()},
        {QStringLiteral("Active"), QStringLiteral("UploadingData"), -1, 5, QStringLiteral("Uploading data: 5"), false,
         QString()},
        {QStringLiteral("Active"), QStringLiteral("DeletingOldRecords"), -1, -1, QStringLiteral("Deleting old records"),
         false, QString()},
        {QStringLiteral("Active"), QStringLiteral("AddingNewRecords"), 100, 0,
         QStringLiteral("Adding new records: 100% (0)"), false, QString()},
        {QStringLiteral("Active"), QStringLiteral("Cancelling"), -1, -1, QStringLiteral("Cancelling"), false,
         QString()},
        {QStringLiteral("Active"), QStringLiteral("UpdatingDatabase"), 12.125, -1,
         QStringLiteral("Updating database: 12.125%"), false, QString()},
        {QStringLiteral("Active"), QStringLiteral("Sleeping"), 50, 1, disabled, true, QString()},
        {QStringLiteral("Failed"), QString(), -1, -1, disabled, true, QStringLiteral("Failed")},
        {QStringLiteral("Cancelled"), QString(), -1, -1, QStringLiteral("Cancelled"), true, QString()},
        {QStringLiteral("Initializing"), QString(), -1, -1, QStringLiteral("Initializing"), false, QString()},
        {QStringLiteral("Completed"), QString(), -1, -1, QStringLiteral("Updating status"), true, QString()},
    };
    ShowRecognition(Recognition(QStringLiteral("a"), QStringLiteral("Alpha")));
    for (const TRow& row : rows) {
        SCOPED_TRACE((row.Task + u' ' + row.Step).toStdString());
        // Starting from a fresh record keeps a value of the previous row, such as a fail reason,
        // from leaking into this one.
        mProgress = TZARNIntegrationProgressInfoRecord();
        mProgress.TaskStatus = row.Task;
        mProgress.ProgressInfoStatus = row.Step;
        mProgress.ProgressInfoPercentage = row.Percentage;
        mProgress.ProgressInfoProgress = row.Progress;
        mProgressAsked.clear();
        mForm->IntegrationStateChanged(QStringLiteral("a"));
        // The window has to ask once for this recognition. An extra repaint would show up here as
        // a second entry.
        EXPECT_EQ(mProgressAsked, QStringList{QStringLiteral("a")});
        EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")), row.Line);
        EXPECT_EQ(Control(QStringLiteral("Button_ReplicatorSynchronizeNow"))->isEnabled(), row.SynchronizeEnabled);
        EXPECT_EQ(!Control(QStringLiteral("Label_ReplicatorFailReason"))->isHidden(), !row.FailReason.isEmpty());
        if (!row.FailReason.isEmpty()) {
            EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorFailReason")), row.FailReason);
        }
    }

    // A fail reason is translated; a state nobody knows leaves the line as it was; another recognition's
    // progress does not repaint.
    mProgress.TaskStatus = QStringLiteral("Failed");
    mProgress.FailReason = QStringLiteral("Timeout");
    mForm->IntegrationStateChanged(QStringLiteral("a"));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorFailReason")), QStringLiteral("Zeitueberschreitung"));
    // Pending first puts a known text on the line, so it can be seen that the unknown state leaves
    // it alone. This differs from an unknown step within Active, which brings back the ordinary
    // line.
    mProgress.TaskStatus = QStringLiteral("Pending");
    mForm->IntegrationStateChanged(QStringLiteral("a"));
    mProgress.TaskStatus = QStringLiteral("Hibernating");
    mForm->IntegrationStateChanged(QStringLiteral("a"));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")), QStringLiteral("Pending"));
    mProgressAsked.clear();
    // The selected recognition is a, so news about b must not even lead to a question about
    // progress.
    mForm->IntegrationStateChanged(QStringLiteral("b"));
    EXPECT_TRUE(mProgressAsked.isEmpty());
}

TEST_F(ConfigurationFormTest, AFailedSynchronizeNowStaysInSightUntilAnotherItemIsSelected) {
    const QString a = QStringLiteral("a");
    // The tags have to appear literally, as the message is shown as plain text.
    const QString error = QStringLiteral("<i>Source locked</i>");
    mRecords = {Recognition(a, QStringLiteral("Alpha")), Recognition(QStringLiteral("b"), QStringLiteral("Beta"))};
    mForm->RepaintReplicators();
    mForm->SelectReplicator(a, -1);
    // As the controller answers a refused request: the recognition is selected again, then told the error.
    bool refuse = true;
    // Replaces the fixture's handler for this test. The local refuse is captured by reference, so
    // changing it later switches the same handler from refusing to accepting.
    mForm->SetOnReplicatorSynchronize([&](QObject*, const QString& aId) {
        mFired << QStringLiteral("Synchronize ") + aId;
        if (!refuse)
            return;
        // Selecting the recognition that is selected already must not count as moving to another
        // item, because that is what drops an error.
        mForm->SelectReplicator(aId, -1);
        mForm->ReplicatorSynchronizationMessage(aId, error);
    });
    auto* failReason = Control<QLabel>(QStringLiteral("Label_ReplicatorFailReason"));
    ClickThroughWindow(Control(QStringLiteral("Button_ReplicatorSynchronizeNow")));
    EXPECT_EQ(mFired, QStringList{QStringLiteral("Synchronize a")});
    EXPECT_TRUE(InSight(failReason));
    EXPECT_EQ(failReason->text(), error);
    EXPECT_EQ(failReason->textFormat(), Qt::PlainText);

    // Polls with and without changes, progress and a new language repaint the panel; the error stays.
    mRecords.push_back(Recognition(QStringLiteral("c"), QStringLiteral("Gamma")));
    // The extra recognition added just before makes the first repaint see a changed list, while
    // the second sees the same one. They run one after another on the same window, so the error
    // has to outlast them together.
    const std::vector<std::pair<const char*, std::function<void()>>> repaints = {
        {"changed list", [this] { mForm->RepaintReplicators(); }},
        {"same list", [this, &a] { mForm->SelectReplicator(a, -1); }},
        {"progress", [this, &a] { mForm->IntegrationStateChanged(a); }},
        {"language", [this] { mForm->LanguageChanged(); }},
    };
    for (const auto& [name, repaint] : repaints) {
        repaint();
        EXPECT_TRUE(InSight(failReason)) << name;
        EXPECT_EQ(failReason->text(), error) << name;
    }

    // Another recognition's error is not shown here; selecting another item drops this one's.
    mForm->ReplicatorSynchronizationMessage(QStringLiteral("b"), QStringLiteral("Other"));
    EXPECT_EQ(failReason->text(), error);
    mForm->SelectReplicator(QStringLiteral("b"), -1);
    EXPECT_TRUE(failReason->isHidden());
    // Returning to a does not bring its error back. It was dropped when b was selected, not just
    // hidden.
    mForm->SelectReplicator(a, -1);
    EXPECT_TRUE(failReason->isHidden());

    // A new attempt replaces the last error: one that goes through leaves the line empty.
    ClickThroughWindow(Control(QStringLiteral("Button_ReplicatorSynchronizeNow")));
    EXPECT_TRUE(InSight(failReason));
    refuse = false;
    ClickThroughWindow(Control(QStringLiteral("Button_ReplicatorSynchronizeNow")));
    // The repaint after the accepted request shows that the old error has been forgotten and not
    // merely hidden until the next poll.
    mForm->SelectReplicator(a, -1);
    EXPECT_TRUE(failReason->isHidden());
}

TEST_F(ConfigurationFormTest, PercentageUsesTheUsersDecimalSeparator) {
    // A default QLocale is a copy of the current default, kept here so that it can be put back.
    const QLocale original;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    mProgress.TaskStatus = QStringLiteral("Active");
    mProgress.ProgressInfoStatus = QStringLiteral("UploadingData");
    mProgress.ProgressInfoPercentage = 1234.5;
    ShowRecognition(Recognition(QStringLiteral("a"), QStringLiteral("Alpha")));
    // The label was written during ShowRecognition, so the locale can be restored before the
    // comparison, and a failure doesn't change it for other tests. The number takes the German
    // comma but no separator for thousands: 1234,5.
    QLocale::setDefault(original);
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")), QStringLiteral("Uploading data: 1234,5%"));
}

TEST_F(ConfigurationFormTest, DisabledRecognitionsAndInactiveServiceBlockSynchronization) {
    TRecord record = Recognition(QStringLiteral("a"), QStringLiteral("Alpha"), false);
    ShowRecognition(record);
    QLabel* records = Control<QLabel>(QStringLiteral("Label_ReplicatorSynchronizationRecordsFound"));
    // For a disabled recognition this line replaces the record count and turns red, and the next
    // synchronization line is empty. The same label must turn black again further down, once the
    // record is enabled.
    EXPECT_EQ(records->text(), QStringLiteral("This recognition is disabled"));
    EXPECT_EQ(records->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")), QString());
    EXPECT_FALSE(Control(QStringLiteral("Button_ReplicatorSynchronizeNow"))->isEnabled());
    auto* enable = Control<QPushButton>(QStringLiteral("Button_ReplicatorEnable"));
    EXPECT_EQ(enable->text(), QStringLiteral("Enable"));
    // The tag holds the present state, 0 for disabled, while the caption names what a click will
    // do. The event accordingly asks for true.
    EXPECT_EQ(enable->property("Tag").toInt(), 0);
    mFired.clear();
    Click(enable);
    EXPECT_EQ(mFired, QStringList{QStringLiteral("Enable a true")});

    // Synchronised on this computer by a service that is not running.
    record.Enabled = true;
    // Three things come together for the service to matter: no cloud synchronization, this
    // computer as creator, and a service that is not running. Setting the service back to running
    // is enough below to bring back the ordinary line.
    record.CloudSync = false;
    record.CreatorComputerName = GetLocalComputerName(QString());
    mZARNState = 1;
    ShowRecognition(record);
    EXPECT_EQ(records->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")),
              QStringLiteral("Synchronization service is not active"));
    EXPECT_FALSE(Control(QStringLiteral("Button_ReplicatorSynchronizeNow"))->isEnabled());
    EXPECT_EQ(enable->text(), QStringLiteral("Disable"));
    mZARNState = TForm::cServiceRunning;
    ShowRecognition(record);
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorNextSynchronization")),
              QStringLiteral("Automatic synchronization disabled"));
}

TEST_F(ConfigurationFormTest, SourceInfoLocationAndActionLines) {
    TRecord record = Recognition(QStringLiteral("a"), QStringLiteral("Alpha"));
    record.CloudSync = false;
    // Another creator takes away the link to configure the source and puts a line naming that
    // computer in its place. The rest of the panel is shown as usual.
    record.CreatorComputerName = QStringLiteral("OTHERPC");
    // One code is stored as text and the other as a number, and both have to appear as plain
    // digits.
    SetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QStringLiteral("20"));
    SetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), 31);
    record.Scripts = {Script(QStringLiteral("Open card")), Script(QStringLiteral("Dial back"), QString(), false)};
    ShowRecognition(record);
    QLabel* cannotModify = Control<QLabel>(QStringLiteral("Label_ReplicatorSourceInfoCannotModify"));
    EXPECT_FALSE(cannotModify->isHidden());
    EXPECT_EQ(cannotModify->text(), QStringLiteral("Can only be modified from computer OTHERPC"));
    EXPECT_EQ(cannotModify->geometry().right() + 1, 633);
    EXPECT_TRUE(Link(QStringLiteral("ActionReplicatorSourceInfo"))->isHidden());
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorSourceInfo")), QStringLiteral("Summary of odbc"));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorAreaCodeValue")), QStringLiteral("20"));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorCountryCodeValue")), QStringLiteral("31"));
    EXPECT_EQ(Text(QStringLiteral("Label_ReplicatorAreaCode")), QStringLiteral("Database area code:"));
    EXPECT_EQ(Control(QStringLiteral("Label_ReplicatorClientNotificationHeader"))->y(), 131);

    QWidget* lines = Control(QStringLiteral("Panel_ReplicatorActionLines"));
    // Each script line takes 18 pixels, so two make 36, and the second name stands at 18 + 1 = 19.
    // A disabled script is listed too, with its label greyed by being disabled.
    EXPECT_EQ(lines->height(), 36);
    const QList<QLabel*> names = lines->findChildren<QLabel*>(QStringLiteral("Label_ReplicatorActionLine"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), QStringLiteral("Open card"));
    EXPECT_TRUE(names[0]->isEnabled());
    EXPECT_EQ(names[1]->y(), 19);
    EXPECT_FALSE(names[1]->isEnabled());

    // Made on this computer: configurable here. The "Configure" links keep their right edge.
    record.CreatorComputerName = GetLocalComputerName(QString());
    ShowRecognition(record);
    EXPECT_TRUE(cannotModify->isHidden());
    TKeyPressPanel* configure = Link(QStringLiteral("ActionReplicatorSourceInfo"));
    EXPECT_FALSE(configure->isHidden());
    EXPECT_EQ(configure->geometry().right() + 1, 653);
}

TEST_F(ConfigurationFormTest, LiveSearchRecognitionShowsNeitherLocationNorSynchronization) {
    TRecord record = Recognition(QStringLiteral("a"), QStringLiteral("Alpha"));
    record.DatasourceType = QStringLiteral("livesearch");
    ShowRecognition(record);
    for (const char* name :
         {"Label_ReplicatorLocationInfoHeader", "ActionReplicatorLocationInfo", "Label_ReplicatorAreaCodeValue",
          "Label_ReplicatorSynchronizationInfoHeader", "ActionReplicatorSynchronizationInfo",
          "Label_ReplicatorNextSynchronization", "Button_ReplicatorSynchronizeNow"})
        EXPECT_TRUE(Control(QString::fromLatin1(name))->isHidden()) << name;
    // With the location block gone the notification header moves up by 72, from 131 for an
    // ordinary recognition to 59.
    EXPECT_EQ(Control(QStringLiteral("Label_ReplicatorClientNotificationHeader"))->y(), 59);
    // The two buttons stand on the same height here, as no synchronization block comes between
    // them.
    EXPECT_EQ(Control(QStringLiteral("Button_ReplicatorEnable"))->y(),
              Control(QStringLiteral("BitBtn_ReplicatorDelete"))->y());
}

TEST_F(ConfigurationFormTest, DeleteRecognitionAsksAndActsOnlyOnYes) {
    ShowRecognition(Recognition(QStringLiteral("a"), QStringLiteral("Alpha")));
    auto* remove = Control<QPushButton>(QStringLiteral("BitBtn_ReplicatorDelete"));
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    // No is tried first, so that the empty log shows the click alone deletes nothing.
    mAnswer = QMessageBox::No;
    Click(remove);
    EXPECT_TRUE(mFired.isEmpty());
    mAnswer = QMessageBox::Yes;
    // The list poll that runs during the question drops the selection; the answer is about what was asked.
    mDuringQuestion = [this] {
        // By the time the answer comes, nothing is selected any more. The event must still name a,
        // so the window has to remember the id from before the question and not read the selection
        // again afterwards.
        mRecords.clear();
        mForm->RepaintReplicators();
    };
    Click(remove);
    EXPECT_EQ(mFired, QStringList{QStringLiteral("Delete a")});
    ASSERT_EQ(mQuestions.size(), 2);
    EXPECT_EQ(mQuestions[0].Kind, eDialogWarning);
    EXPECT_EQ(mQuestions[0].Text,
              QStringLiteral("Are you sure you want to delete this recognition? This action cannot be reversed."));
    EXPECT_EQ(mQuestions[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    // Pressing Return without reading must not delete, so No is the default button.
    EXPECT_EQ(mQuestions[0].DefaultButton, QMessageBox::No);
}

// ---- Script panel ------------------------------------------------------------------------------------------

TEST_F(ConfigurationFormTest, ScriptPanelDescribesTheScript) {
    // Just the word is translated: the number, the brackets and the plus sign around it are put
    // together by the window, giving "[+ 3 Tasten]".
    mTranslations.insert(QStringLiteral("keystrokes"), QStringLiteral("Tasten"));
    struct TRow {
        TScript Script;
        QString Memo;
    };
    // Name and sub-header are the same in each row, so the memo texts share one beginning and
    // differ by type, details, keys and state.
    const auto script = [](TQuorvane2014CommunicationReplicatorScriptTypeEnum aType, const QString& aPath,
                           const QString& aCaption, const QString& aPage, int aKeys, bool aEnabled) {
        TScript result = Script(QStringLiteral("Look up"));
        result.SubHeader = QStringLiteral("In the CRM");
        result.ScriptType = aType;
        result.ApplicationExePath = aPath;
        result.ApplicationCaption = aCaption;
        result.WebPage = aPage;
        // The memo shows the number of keystrokes, so default entries are enough.
        result.KeyStrokes.resize(aKeys);
        result.Enabled = aEnabled;
        return result;
    };
    const QString head = QStringLiteral("Look up\nIn the CRM\n\n");
    // Path and caption are optional parts of one sentence; when both are missing the sentence is
    // left out altogether. Keystrokes follow after an empty line, and the script type without any
    // sentence shows them alone. The notice about a disabled script comes last and ends without a
    // line break. A placeholder in a web address is shown as it was written.
    const TRow rows[] = {
        {script(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, QStringLiteral("/opt/crm"),
                QStringLiteral("CRM"), QString(), 0, true),
         head + QStringLiteral("Perform an action in application /opt/crm with caption CRM\n")},
        {script(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, QStringLiteral("/opt/crm"), QString(),
                QString(), 3, true),
         head + QStringLiteral("Perform an action in application /opt/crm\n\n[+ 3 Tasten]\n")},
        {script(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, QString(), QStringLiteral("CRM"),
                QString(), 0, true),
         head + QStringLiteral("Perform an action in application with caption CRM\n")},
        {script(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, QString(), QString(), QString(), 0,
                true),
         head},
        {script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication, QStringLiteral("/opt/crm"), QString(),
                QString(), 0, false),
         head + QStringLiteral("Open application /opt/crm\n\nThis script is currently disabled")},
        {script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, QString(), QString(),
                QStringLiteral("https://crm.example.com/?q=$(Caller number)"), 0, true),
         head + QStringLiteral("Open webpage https://crm.example.com/?q=$(Caller number)\n")},
        {script(eQuorvane2014CommunicationReplicatorScriptTypeCSD, QString(), QString(), QString(), 1, true),
         head + QStringLiteral("\n[+ 1 Tasten]\n")},
    };
    for (const TRow& row : rows) {
        mRecords = {DefaultScripts({row.Script})};
        mForm->RepaintReplicators();
        mForm->SelectReplicator(cDefaultScripts, 0);
        auto* memo = Control<QPlainTextEdit>(QStringLiteral("Memo_CallFieldScriptSettings"));
        EXPECT_EQ(memo->toPlainText(), row.Memo);
        auto* enable = Control<QPushButton>(QStringLiteral("Button_ScriptEnable"));
        EXPECT_EQ(enable->property("Tag").toInt(), row.Script.Enabled ? 1 : 0);
        EXPECT_EQ(enable->text(), row.Script.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"));
        // The memo of a disabled script is written in grey, in addition to the notice in its text.
        EXPECT_EQ(memo->palette().color(QPalette::Text),
                  row.Script.Enabled ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    }
    // A blank sub-header is left out.
    TScript blank = Script(QStringLiteral("Look up"));
    // Spaces alone count as no sub-header, so the name is followed directly by the empty line.
    blank.SubHeader = QStringLiteral("  ");
    mRecords = {DefaultScripts({blank})};
    mForm->RepaintReplicators();
    mForm->SelectReplicator(cDefaultScripts, 0);
    EXPECT_EQ(Control<QPlainTextEdit>(QStringLiteral("Memo_CallFieldScriptSettings"))->toPlainText(),
              QStringLiteral("Look up\n\n"));
}

TEST_F(ConfigurationFormTest, DeletingAScriptRemovesTheScriptTheUserWasAsked) {
    const TScript first = Script(QStringLiteral("First"));
    const TScript second = Script(QStringLiteral("Second"));
    const TScript third = Script(QStringLiteral("Third"));
    // Same name and place as the second script but another web page. It stands for a script
    // somebody edited while the question was open.
    TScript changed = second;
    changed.WebPage = QStringLiteral("https://crm.example.com/");
    struct TRow {
        const char* Case;
        std::vector<TScript> During;                // the list after a poll during the question
        std::optional<std::vector<QString>> Stored; // none: nothing stored
    };
    // The user is always asked about Second, at index 1. The list that arrives meanwhile decides
    // what is stored: moved to index 0 or 2 it is still the one removed, so {third, first, second}
    // leaves Third and First. When it is gone or was edited nothing is stored. Removing by index
    // would hit Third in the second row, and matching by name alone would remove the edited
    // script.
    const TRow rows[] = {
        {"unchanged", {first, second, third}, std::vector<QString>{QStringLiteral("First"), QStringLiteral("Third")}},
        {"moved down", {second, third}, std::vector<QString>{QStringLiteral("Third")}},
        {"moved up", {third, first, second}, std::vector<QString>{QStringLiteral("Third"), QStringLiteral("First")}},
        {"gone", {first, third}, std::nullopt},
        {"changed", {first, changed, third}, std::nullopt},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        mRecords = {Recognition(QStringLiteral("a"), QStringLiteral("Alpha")), DefaultScripts({first, second, third})};
        mForm->RepaintReplicators();
        mForm->SelectReplicator(cDefaultScripts, 1);
        mStored.clear();
        // The hook holds a reference to the current row, which is fine as it is set anew in each
        // round and cleared after the loop. It writes to mRecords[1], so the script record has to
        // stay second in the list.
        mDuringQuestion = [this, &row] {
            mRecords[1].Scripts = row.During;
            mForm->RepaintReplicators();
        };
        Click(Control(QStringLiteral("BitBtn_CallFieldScriptDelete")));
        ASSERT_EQ(mStored.size(), row.Stored ? 1u : 0u);
        if (!row.Stored)
            continue;
        std::vector<QString> names;
        for (const TScript& script : mStored[0].Scripts)
            names.push_back(script.Name);
        // The whole record is stored with its remaining scripts, not just a note of what was
        // removed.
        EXPECT_EQ(mStored[0].ReplicatorId, cDefaultScripts);
        EXPECT_EQ(names, *row.Stored);
    }
    EXPECT_EQ(mQuestions.back().Text,
              QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed."));
    EXPECT_EQ(mQuestions.back().DefaultButton, QMessageBox::No);

    // No: nothing. The last script: an empty list is stored.
    mDuringQuestion = nullptr;
    // The script record is now the single entry. The hook that wrote to index 1 was cleared just
    // before, as it would reach past the end of this list.
    mRecords = {DefaultScripts({first})};
    mForm->RepaintReplicators();
    mForm->SelectReplicator(cDefaultScripts, 0);
    mStored.clear();
    mAnswer = QMessageBox::No;
    Click(Control(QStringLiteral("BitBtn_CallFieldScriptDelete")));
    EXPECT_TRUE(mStored.empty());
    mAnswer = QMessageBox::Yes;
    Click(Control(QStringLiteral("BitBtn_CallFieldScriptDelete")));
    ASSERT_EQ(mStored.size(), 1u);
    // Removing the last script stores the record with an empty list; the record itself is not
    // deleted.
    EXPECT_TRUE(mStored[0].Scripts.empty());
}

// ---- General information -----------------------------------------------------------------------------------

TEST_F(ConfigurationFormTest, VersionLinesCompareInstalledAndCurrentVersions) {
    struct TRow {
        QString Installed;
        QString Current;
        QString Betas;
        QString UpdateLink;
        bool Updater;
        QString UpdateLine;
    };
    const QString upToDate = QStringLiteral("This application is up-to-date");
    const QString beta = QStringLiteral("This is a beta version");
    const QString newer = QStringLiteral("A newer version is available");
    const QString unable = QStringLiteral("Unable to update this application");
    const QString link = QStringLiteral("https://example.com/setup");
    // Parts are compared as numbers: 2.6.3 is older than 2.6.10, and 2.5.10 is ahead of 2.5.9 and
    // so a beta. Equal versions are up to date even when the beta list names them too. The beta
    // list is separated by commas, may use quotes and ignores case, so "2.5.1-rc" matches
    // 2.5.1-RC. Updating needs both a link and the updater in the program folder; if one is
    // missing the line says unable.
    const TRow rows[] = {
        {QStringLiteral("2.5.9"), QStringLiteral("2.5.9"), QStringLiteral("2.5.9"), link, true, upToDate},
        {QStringLiteral("2.5.10"), QStringLiteral("2.5.9"), QString(), link, true, beta},
        {QStringLiteral("3.1.0"), QStringLiteral("2.9.5"), QString(), link, true, newer},
        {QStringLiteral("3.1.0"), QStringLiteral("2.9.5"), QString(), QString(), true, unable},
        {QStringLiteral("3.1.0"), QStringLiteral("2.9.5"), QString(), link, false, unable},
        {QStringLiteral("2.6.3"), QStringLiteral("2.6.10"), QString(), link, true, newer},
        {QStringLiteral("3.6.0"), QStringLiteral("2.6.10"), QString(), link, true, beta},
        {QStringLiteral("2.6"), QStringLiteral("2.5"), QString(), link, true, newer},
        {QStringLiteral("2.5.1.3"), QStringLiteral("2.5.1.2"), QString(), link, true, newer},
        {QStringLiteral("2.5.1-RC"), QStringLiteral("2.5.0"), QStringLiteral("1.0,\"2.5.1-rc\""), link, true, beta},
        {QStringLiteral("2.5.x"), QStringLiteral("2.5.1"), QString(), QString(), true, unable},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Installed.toStdString() + " " + row.Current.toStdString());
        // The file stays in the folder from row to row, so it is created or removed to match each
        // one. Opening it for writing is enough to create it, as the window looks for it but never
        // gets to run it here.
        QFile updater(mProgramFolder.filePath(QStringLiteral("Updater.exe")));
        if (row.Updater)
            ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        else
            updater.remove();
        mInstalled = row.Installed;
        mCurrent = row.Current;
        mBetas = row.Betas;
        mUpdateLink = row.UpdateLink;
        // Stands for a repaint after the sign-in result has changed: the version lines are built
        // anew with the other texts.
        mForm->LanguageChanged();
        // The $BrandApplication mark stays visible because the fixture's translation hands texts
        // back unchanged and the window doesn't replace the mark itself.
        EXPECT_EQ(Text(QStringLiteral("Label_GeneralInformationApplication")),
                  QStringLiteral("$BrandApplication version ") + row.Installed);
        QLabel* updateLine = Control<QLabel>(QStringLiteral("Label_GeneralInformationApplicationUpToDate"));
        EXPECT_EQ(updateLine->text(), row.UpdateLine);
        TKeyPressPanel* update = Link(QStringLiteral("ActionUpdate"));
        EXPECT_EQ(!update->isHidden(), row.UpdateLine == newer);
        if (row.UpdateLine == newer) {
            EXPECT_EQ(LinkCaption(QStringLiteral("ActionUpdate")), QStringLiteral("Update now"));
            // The link follows the text with a gap of 6, so it moves when a translation makes the
            // line longer or shorter.
            EXPECT_EQ(update->x(), updateLine->geometry().right() + 1 + 6);
            mFired.clear();
            Click(update);
            EXPECT_EQ(mFired, QStringList{QStringLiteral("Update")});
        }
    }
    // An empty installed version means the program runs without being installed. Both lines change
    // their text and the update link goes, although the last row's versions are still set.
    mInstalled.clear();
    mForm->LanguageChanged();
    EXPECT_EQ(Text(QStringLiteral("Label_GeneralInformationApplication")),
              QStringLiteral("$BrandApplication is not installed on this computer"));
    EXPECT_EQ(Text(QStringLiteral("Label_GeneralInformationApplicationUpToDate")),
              QStringLiteral("You cannot update when running from a shared location"));
    EXPECT_TRUE(Link(QStringLiteral("ActionUpdate"))->isHidden());
}

TEST_F(ConfigurationFormTest, LanguageChoiceShowsAndSetsTheLanguage) {
    auto* languages = Control<QComboBox>(QStringLiteral("ComboBox_GeneralInformationLanguage"));
    // The value is a language id as the owner reports it. Id 12, which has no choice of its own in
    // this list, ends up at English.
    for (const auto& [languageId, shown] : {std::pair{quint16(7), "Deutsch"}, std::pair{quint16(19), "Nederlands"},
                                            std::pair{quint16(9), "English"}, std::pair{quint16(12), "English"}}) {
        mLanguageId = languageId;
        mForm->LanguageChanged();
        EXPECT_EQ(languages->currentText(), QString::fromLatin1(shown));
    }
    // Showing the language from the owner moves the box as well, but that must not be sent back as
    // if the user had chosen it.
    EXPECT_TRUE(mFired.isEmpty());
    // The box stands at English, index 1, and a combo box reports a change only when the index
    // differs. Going 0, 2, 1 changes it each time, so three events are expected.
    for (const int index : {0, 2, 1})
        languages->setCurrentIndex(index);
    EXPECT_EQ(mFired,
              (QStringList{QStringLiteral("Language 7"), QStringLiteral("Language 19"), QStringLiteral("Language 9")}));
}

TEST_F(ConfigurationFormTest, BrandImagesFollowTheBrandProduct) {
    const QString brand = BrandProduct;
    // Product name, then the ending of the user image and of the application image. The two are
    // chosen separately and can differ, as in the third row. A product that is not recognised gets
    // the default images.
    const std::tuple<QString, QString, QString> rows[] = {
        {QStringLiteral("Palvoro Tallyfern"), QStringLiteral("PalvoroTallyfern"), QStringLiteral("PalvoroTallyfern")},
        {QStringLiteral("Tallyline Connector"), QStringLiteral("Tevrin"), QStringLiteral("Tevrin")},
        {QStringLiteral("Ollix CTI"), QStringLiteral("OllixCti"), QStringLiteral("Zintro")},
        {QStringLiteral("zintro"), QStringLiteral("Default"), QStringLiteral("Default")},
    };
    for (const auto& [product, user, application] : rows) {
        BrandProduct = product;
        // The window is built again after the brand has changed, so the choice of images starts
        // from the new name.
        CreateForm();
        for (const auto& [prefix, chosen] : {std::pair{QStringLiteral("Image_User"), user},
                                             std::pair{QStringLiteral("Image_Application"), application}}) {
            QStringList shown;
            for (const QLabel* image : mForm->findChildren<QLabel*>())
                if (image->objectName().startsWith(prefix) && !image->isHidden())
                    shown << image->objectName();
            // The whole list is compared: two images left visible on top of each other fail as
            // well as a missing one.
            EXPECT_EQ(shown, QStringList{prefix + chosen}) << product.toStdString();
        }
    }
    BrandProduct = brand;
}

// What the test opener was last asked to open (it writes it once it runs); the record is then removed.
QString WaitForOpened(const QString& aRecord) {
    const QString opened = WaitForOpenedAddress(10000);
    // Removing the record makes the next wait depend on a new call of the opener. Otherwise it
    // would find the old address and return at once.
    QFile::remove(aRecord);
    return opened;
}

TEST_F(ConfigurationFormTest, ManualAndWebsiteOpenThroughTheShell) {
    const QString opened = TStandInTestInstallation::Get().OpenedPath();
    const QString manual = mProgramFolder.filePath(BrandApplication + QStringLiteral(".pdf"));
    const QString extension = BrandManualExtension;
    const QString website = BrandWebsiteAddress;
    // Both brand settings are global. They are set before the window is rebuilt and put back at
    // the end of the test.
    BrandManualExtension = QStringLiteral(".pdf");
    // A valid address, but not one for the web, so the click on the link must not hand it to the
    // opener.
    BrandWebsiteAddress = QStringLiteral("file:///bin/sh");
    CreateForm();
    TKeyPressPanel* openManual = Link(QStringLiteral("ActionOpenManual"));
    TKeyPressPanel* visitWebsite = Link(QStringLiteral("ActionVisitWebsite"));
    // Stacked up from the bottom: the website link (no client link), then the manual.
    EXPECT_EQ(Control(QStringLiteral("Image_VisitWebsite"))->y(), 543);
    EXPECT_EQ(Control(QStringLiteral("Image_OpenManual"))->y(), 521);
    EXPECT_EQ(LinkCaption(QStringLiteral("ActionVisitWebsite")), QStringLiteral("Visit website"));

    QFile::remove(opened);
    Click(openManual);     // no manual beside the program: nothing
    Click(visitWebsite);   // not a web address: nothing
    // That nothing happens can be checked only after some time, as an opener would run beside the
    // test and write its record late.
    ProcessEventsFor(300); // an opener started anyway would have written by now
    EXPECT_FALSE(QFile::exists(opened));
    QFile pdf(manual);
    // An empty file is enough, since the window needs the manual to exist and leaves reading it to
    // the opener.
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    Click(openManual);
    EXPECT_EQ(WaitForOpened(opened), manual);

    // The window isn't rebuilt here, so the address is evidently read at the click and not when
    // the link is made.
    BrandWebsiteAddress = QStringLiteral("https://example.com/");
    Click(visitWebsite);
    EXPECT_EQ(WaitForOpened(opened), QStringLiteral("https://example.com/"));
    EXPECT_TRUE(mQuestions.isEmpty());

    // An opener that fails is told in an error box that names what it was to open; the window goes on meanwhile.
    {
        // Within this block the opener ends with exit code 1, which the shell's convention treats
        // as a failure.
        const TScopedOpener failing("exit 1\n");
        Click(openManual);
        Click(visitWebsite);
        // Both failures are reported after the clicks have returned, so events are processed until
        // the second box has come or ten seconds have passed.
        EXPECT_TRUE(ProcessEventsUntil([this] { return mQuestions.size() == 2; }, 10000));
        QStringList shown;
        for (const TDialogMessage& message : mQuestions) {
            EXPECT_EQ(message.Kind, eDialogError);
            shown << message.Text;
        }
        // The two openers run side by side and either may end first, so the messages are sorted
        // before they are compared.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{"Unable to open the file\n" + manual,
                                      QStringLiteral("Unable to open the url\nhttps://example.com/")}));
    }
    BrandManualExtension = extension;
    BrandWebsiteAddress = website;
}

// ---- State bar ---------------------------------------------------------------------------------------------

TEST_F(ConfigurationFormTest, StateBarShowsTheLocalService) {
    struct TRow {
        quint32 State;
        QString SignedInAs;
        // Tick count at the last message from the service and at the start of the grace period.
        // They are optional because 0 is a possible tick count and can't stand for never.
        std::optional<quint32> LastMessage;
        std::optional<quint32> Grace;
        quint32 Now;
        QString Text;
        bool Red;
        bool Enabled;
        QString Button; // empty: hidden
        int ButtonTag;
    };
    const QString ok = QStringLiteral("The Zarn Synchronization Service is running ok");
    const QString silent = QStringLiteral("The Zarn Synchronization Service is not responding");
    const QString user = QStringLiteral("ann");
    const QString notRunning = QStringLiteral("The Zarn Synchronization Service is not running");
    const QString start = QStringLiteral("Start");
    const QString checked = QStringLiteral("The Zarn Synchronization Service is being checked");
    const QString notSignedIn = QStringLiteral("The Zarn Synchronization Service is not signed in");
    // A signed-in service is silent once 45000 ms have passed since its last message: 100000 to
    // 144999 is still fine, 145000 is not. Across the wrap the unsigned difference stays right:
    // from 0xFFFFF000 to 0x00001000 is 0x2000, or 8192 ms. Without a user the grace period shows
    // "being checked" for 5000 ms; from 0xFFFFFF00 to 100 just 356 ms have passed.
    const TRow rows[] = {
        {0, {}, {}, {}, 100000, QStringLiteral("The Zarn Synchronization Service is not installed"), true, true, {}, 0},
        {2, {}, {}, {}, 100000, QStringLiteral("The Zarn Synchronization Service is starting"), false, true, {}, 0},
        {5, {}, {}, {}, 100000, QStringLiteral("The Zarn Synchronization Service is starting"), false, true, {}, 0},
        {1, {}, {}, {}, 100000, notRunning, true, true, start, 0},
        {7, {}, {}, {}, 100000, notRunning, true, true, start, 0},
        {4, user, 100000, {}, 144999, ok, false, false, {}, 0},
        {4, user, 100000, {}, 145000, silent, true, true, QStringLiteral("Restart"), 1},
        // No message since the start: silent, whatever the tick count says.
        {4, user, {}, {}, 1000, silent, true, true, QStringLiteral("Restart"), 1},
        // The tick count wraps after the message: still within the 45 s, until it is not.
        {4, user, 0xFFFFF000u, {}, 0xFFFFF800u, ok, false, false, {}, 0},
        {4, user, 0xFFFFF000u, {}, 0x00001000u, ok, false, false, {}, 0},
        {4, user, 0xFFFFF000u, {}, 0xFFFFF000u + 44999u, ok, false, false, {}, 0},
        {4, user, 0xFFFFF000u, {}, 0xFFFFF000u + 45000u, silent, true, true, QStringLiteral("Restart"), 1},
        {4, {}, {}, 100000, 104999, checked, false, false, {}, 0},
        {4, {}, {}, 0xFFFFFF00u, 100, checked, false, false, {}, 0},
        {4, {}, {}, 100000, 105000, notSignedIn, true, true, {}, 0},
        {4, {}, {}, {}, 100, notSignedIn, true, true, {}, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(row.State).arg(row.Now).arg(row.Text).toStdString());
        // The window remembers the last message and the grace period, so each row starts with a
        // new one. Otherwise a row without a message would use that of the row before.
        CreateForm();
        mForm->SelvorStateChanged();
        QLabel* label = Control<QLabel>(QStringLiteral("Label_ZARNState"));
        auto* button = Control<QPushButton>(QStringLiteral("Button_ZARNStart"));
        QWidget* bar = Control(QStringLiteral("Panel_ZARNState"));
        mZARNState = row.State;
        mZARNSignedInAs = row.SignedInAs;
        if (row.LastMessage) {
            // The tick is set before the call, since the window takes the time of the message from
            // the clock at that moment. The same goes for the grace period below.
            mTick = *row.LastMessage;
            mForm->ZARNMessageReceived();
        }
        if (row.Grace) {
            mTick = *row.Grace;
            mForm->ZARNStartGracePeriod();
        }
        mTick = row.Now;
        // The rows with neither a message nor a grace period have this tick as their sole call
        // after the new service state is set, so it has to bring the whole line up to date.
        mForm->SecondTick();
        EXPECT_EQ(label->text(), row.Text);
        // The active colours are asked for by name, because the label is disabled in some rows and
        // a plain query would then return the disabled ones.
        EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText),
                  row.Red ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(label->isEnabled(), row.Enabled);
        EXPECT_EQ(!button->isHidden(), !row.Button.isEmpty());
        if (row.Button.isEmpty()) {
            // The text takes the room up to 10 pixels from the bar's edge. When the button is
            // shown, it ends 10 pixels before the button instead.
            EXPECT_EQ(label->geometry().right() + 1, bar->width() - 10);
        } else {
            EXPECT_EQ(button->text(), row.Button);
            EXPECT_EQ(button->property("Tag").toInt(), row.ButtonTag);
            EXPECT_EQ(label->geometry().right() + 1, button->x() - 10);
        }
    }
}

TEST_F(ConfigurationFormTest, StartButtonStartsOrRestartsTheServiceElevated) {
    // State 1 means not running, so the button offers a start. Below, the service runs with a user
    // signed in but has never sent a message, which counts as not responding and turns the same
    // button into a restart.
    mZARNState = 1;
    mForm->SelvorStateChanged();
    Click(Control(QStringLiteral("Button_ZARNStart")));
    mZARNState = TForm::cServiceRunning;
    mZARNSignedInAs = QStringLiteral("ann");
    mForm->ZARNStateChanged();
    Click(Control(QStringLiteral("Button_ZARNStart")));
    // One command for each click, start and then restart. The starts are logged by the fixture, so
    // no service is touched.
    EXPECT_EQ(mFired, (QStringList{QStringLiteral("Elevated /usr/bin/systemctl start ZarnService"),
                                   QStringLiteral("Elevated /usr/bin/systemctl restart ZarnService")}));
}

TEST_F(ConfigurationFormTest, LostCloudConnectionHidesTheLocalServiceLine) {
    // With a stopped service the local line and its start button would normally be visible, so
    // finding them hidden is due to the lost connection.
    mZARNState = 1;
    QLabel* cloud = Control<QLabel>(QStringLiteral("Label_SelvorState"));
    auto* connect = Control<QPushButton>(QStringLiteral("Button_SelvorReset"));
    QWidget* service = Control(QStringLiteral("Label_ZARNState"));
    QWidget* start = Control(QStringLiteral("Button_ZARNStart"));
    for (const auto& [state, text] :
         {std::pair{eSelvorStateNotOk, "Configuration Tool lost connection to the server"},
          std::pair{eSelvorStateNeverOk, "Configuration Tool could not connect to the server"}}) {
        mSelvorState = state;
        mForm->SelvorStateChanged();
        // The tick refreshes the local service line once a second. Running it here makes sure that
        // it doesn't bring the line back while the connection is lost.
        mForm->SecondTick();
        EXPECT_EQ(cloud->text(), QString::fromLatin1(text));
        EXPECT_FALSE(cloud->isHidden());
        EXPECT_FALSE(connect->isHidden());
        EXPECT_EQ(connect->text(), QStringLiteral("Connect"));
        EXPECT_TRUE(service->isHidden());
        EXPECT_TRUE(start->isHidden());
    }
    mSelvorState = eSelvorStateOK;
    // When the connection returns, the cloud line and its button go, and the service line comes
    // back with its start button, because the service is still stopped.
    mForm->SelvorStateChanged();
    EXPECT_TRUE(cloud->isHidden());
    EXPECT_TRUE(connect->isHidden());
    EXPECT_FALSE(service->isHidden());
    EXPECT_FALSE(start->isHidden());
}

} // namespace
