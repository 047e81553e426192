/*
 * Builds windows from canned data and passes each to ExpectFits, which shows it and reports what
 * FitProblems finds. FitProblems walks the child widgets, asks TextArea for the rectangle of each
 * text and for any shortfall, then compares the rectangles with the parents and with one another.
 * The fixture's members are the shared state: the configuration window's callbacks read them when
 * called, so a test changes a member, calls a refresh method of the form and measures again. Texts
 * come from the translator unless mLonger replaces them. The suite runs once per entry in
 * cLanguages.
 */
#include "../OAuthTestEnvironment.h"
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_OAuthSettings.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"
#include "Unit_QuorvaneConfiguration2014LocationInfoForm.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_QuorvaneConfiguration2014ReplicatorNameForm.h"
#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"
#include "Unit_QuorvaneConfiguration2014SplashForm.h"
#include "Unit_QuorvaneConfiguration2014SynchronizationInfoForm.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_RunningApplicationsForm.h"
#include "Unit_SystemHelpers.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceSettingsClioFrame.h"
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepSummaryFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

// Every window and dialog in every language the tool speaks, measured with the fonts this machine has: no text is
// wider than the room its control gives it, cut by a parent, or drawn over another control's text. With
// QRV_SCREENSHOTS naming a folder, each window is also saved there as a picture to look at.

namespace {

using TRecord = TQuorvane2014CommunicationEventReplicatorInfoRecord;
using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TForm = TQuorvaneConfiguration2014ConfigurationForm;

// The test parameter: Id is what the translator and the language callbacks get, while Code goes
// into test names and picture names.
struct TLanguage {
    quint16 Id;
    const char* Code;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// TLanguage. Without it, a failing parameter would be printed as raw bytes.
void PrintTo(const TLanguage& aLanguage, std::ostream* aStream) {
    *aStream << aLanguage.Code;
}

// A further entry runs the whole suite for that language. Codes must be unique and made of
// letters, digits or underscores, because they become the suffix of the test names.
constexpr TLanguage cLanguages[] = {{cLanguageIdEnglish, "en"}, {cLanguageIdGerman, "de"}, {cLanguageIdDutch, "nl"}};

// Falls back to the class name, so a fault in a control without an object name can still be
// traced.
QString Name(const QWidget* aWidget) {
    return aWidget->objectName().isEmpty() ? QString::fromLatin1(aWidget->metaObject()->className())
                                           : aWidget->objectName();
}

// Where a control draws its text, in its own coordinates; empty for a control without text. aProblem tells
// when the text needs more room than the control gives it.
QRect TextArea(QWidget* aWidget, QString& aProblem) {
    // Measured with the control's own font, since controls of one window need not share a font.
    const QFontMetrics metrics(aWidget->font());
    // Leaves aProblem alone when the text fits. It overwrites an earlier report, so among several
    // lines that are too wide the last one is named, unless the caller stops at the first.
    const auto tooNarrow = [&aProblem, aWidget](const QString& aText, int aNeeded, int aRoom) {
        if (aNeeded > aRoom)
            aProblem =
                QStringLiteral("'%1' needs %2 px, %3 has %4").arg(aText).arg(aNeeded).arg(Name(aWidget)).arg(aRoom);
    };
    if (auto* label = qobject_cast<QLabel*>(aWidget)) {
        // Rich text is left out because plain font metrics would count its tags as visible
        // characters.
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        // contentsRect leaves the label's margin in, so it is taken off on all four sides: with a
        // margin of 4, a contents width of 200 leaves 192 for the text.
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        // The height of 100000 is as good as unlimited, so just the width limits the wrapping, and
        // the resulting height is what the wrapped text needs at the label's present width.
        QSize needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text()).size();
        // Without word wrap just the newlines in the text break it, so the wrapped size is
        // replaced: two lines need twice the font height and the width of the wider one.
        if (!label->wordWrap()) {
            const QStringList lines = label->text().split(u'\n');
            needed = QSize(0, metrics.height() * static_cast<int>(lines.size()));
            for (const QString& line : lines)
                needed.setWidth(std::max(needed.width(), metrics.horizontalAdvance(line)));
        }
        tooNarrow(label->text(), needed.width(), room.width());
        // The height is looked at when the width fits, so one label gives at most one fault of
        // size.
        if (aProblem.isEmpty() && needed.height() > room.height())
            aProblem = QStringLiteral("'%1' needs %2 px height, %3 has %4")
                           .arg(label->text())
                           .arg(needed.height())
                           .arg(Name(aWidget))
                           .arg(room.height());
        // This is the place of the text itself, following the label's alignment, not the whole
        // label. Two labels may therefore share pixels as long as their texts stay apart.
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), needed, room);
    }
    if (auto* checkBox = qobject_cast<QCheckBox*>(aWidget)) {
        if (checkBox->text().isEmpty())
            return {};
        QStyleOptionButton option;
        // The style reads the option and not the widget. initFrom copies general state such as the
        // rectangle, direction and palette, so the text has to be set by hand, as do the icon and
        // default flag of a push button further down.
        option.initFrom(checkBox);
        option.text = checkBox->text();
        // The contents rectangle leaves out the indicator and its spacing, so the text is compared
        // with the room beside the tick box rather than with the full width.
        const QRect room = checkBox->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, checkBox);
        // A text of several lines needs the width of its widest line and the height of all.
        const QStringList lines = checkBox->text().split(u'\n');
        for (const QString& line : lines)
            tooNarrow(line, metrics.horizontalAdvance(line), room.width());
        const int height = metrics.height() * static_cast<int>(lines.size());
        if (aProblem.isEmpty() && height > room.height())
            aProblem = QStringLiteral("'%1' needs %2 px height, %3 has %4")
                           .arg(checkBox->text())
                           .arg(height)
                           .arg(Name(aWidget))
                           .arg(room.height());
        // Unlike a label, a check box answers with its whole rectangle, so another text drawn over
        // its indicator counts as an overlap as well. Push buttons, combo boxes and key-press
        // panels do the same.
        return checkBox->rect();
    }
    if (auto* button = qobject_cast<QPushButton*>(aWidget)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        // Some styles keep extra frame room around a default button, which leaves less for the
        // text; without the flag the room would be overestimated.
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // An icon takes its own width and a 4 px gap from the text's room: with a 16 px icon, a
        // text of 60 px needs 80.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        tooNarrow(button->text(), metrics.horizontalAdvance(button->text()) + icon, room.width());
        return button->rect();
    }
    if (auto* comboBox = qobject_cast<QComboBox*>(aWidget)) {
        QStyleOptionComboBox option;
        option.initFrom(comboBox);
        option.frame = comboBox->hasFrame();
        // The edit field is what remains beside the frame and the drop-down arrow, and so it is
        // the room for the selected item's text.
        const QRect room =
            comboBox->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, comboBox);
        // The items are measured whether or not they are selected, since a user may pick any of
        // them later. The loop ends at the first that does not fit, so the report names that one.
        for (int i = 0; i < comboBox->count() && aProblem.isEmpty(); ++i)
            tooNarrow(comboBox->itemText(i), metrics.horizontalAdvance(comboBox->itemText(i)) + 2, room.width());
        return comboBox->rect();
    }
    // dynamic_cast works for a widget class with or without the Q_OBJECT macro. No style is asked
    // here: the caption is compared with the full width of the panel.
    if (auto* entry = dynamic_cast<TKeyPressPanel*>(aWidget)) {
        if (entry->Caption().isEmpty())
            return {};
        tooNarrow(entry->Caption(), metrics.horizontalAdvance(entry->Caption()), entry->width());
        return entry->rect();
    }
    // Other widgets, line edits among them, give an empty rectangle, which also takes them out of
    // the cutting and overlap checks in FitProblems.
    return {};
}

// What does not fit in aWindow, one line per fault.
QStringList FitProblems(QWidget& aWindow) {
    QStringList problems;
    // Collected in window coordinates by the first loop and compared pair by pair in the second,
    // because controls with different parents can be compared just in a common system.
    std::vector<std::pair<QWidget*, QRect>> texts;
    for (QWidget* widget : aWindow.findChildren<QWidget*>()) {
        // Asks whether the widget would be seen if aWindow were shown, so pages and controls
        // hidden inside the window are skipped and their overlapping texts raise no fault.
        if (!widget->isVisibleTo(&aWindow))
            continue;
        QString problem;
        const QRect area = TextArea(widget, problem);
        // A text that is too big is reported and still goes through the checks below, so one
        // control can give more than one line.
        if (!problem.isEmpty())
            problems << problem;
        if (area.isEmpty())
            continue;
        const QRect inWindow = area.translated(widget->mapTo(&aWindow, QPoint(0, 0)));
        texts.emplace_back(widget, inWindow);
        // Climbs from the direct parent to the window and stops at the first ancestor that does
        // not hold the whole text, so one control is reported as cut at most once. A text scrolled
        // out of its viewport counts as cut too.
        for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
            const QRect room =
                parent == &aWindow ? parent->rect() : parent->rect().translated(parent->mapTo(&aWindow, QPoint(0, 0)));
            if (!room.contains(inWindow)) {
                problems << QStringLiteral("%1 is cut by %2").arg(Name(widget), Name(parent));
                break;
            }
            // aWindow may have a parent of its own, but mapTo works just for an ancestor of the
            // widget, so the climb must not go past the window.
            if (parent == &aWindow)
                break;
        }
    }
    // Starting j behind i compares each pair once and no text with itself: three texts give the
    // pairs 0-1, 0-2 and 1-2.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            QWidget* first = texts[i].first;
            QWidget* second = texts[j].first;
            // A control inside another one necessarily shares its area, so such a pair is no
            // fault.
            if (first->isAncestorOf(second) || second->isAncestorOf(first))
                continue;
            // Rectangles that merely touch do not intersect: a text covering columns 0 to 9 and
            // one starting at column 10 pass.
            if (texts[i].second.intersects(texts[j].second))
                problems << QStringLiteral("%1 and %2 overlap").arg(Name(first), Name(second));
        }
    return problems;
}

// Shows aWindow, checks it and, when asked, keeps a picture of it as aShot.
void ExpectFits(QWidget& aWindow, const QString& aShot) {
    // Puts the picture's name into the failures raised below, which tells the states apart when
    // one test measures many of them.
    SCOPED_TRACE(aShot.toStdString());
    if (!aWindow.isVisible()) {
        aWindow.show();
        // The assertion leaves just this function; the calling test goes on with its next state. A
        // form that is already visible skips the wait, as happens when one form is measured state
        // after state.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&aWindow, TestMs(10000)));
    }
    // Changes of text post layout and resize events rather than carrying them all out at once.
    // Without handling them here, the geometry of the previous state could be measured.
    QCoreApplication::processEvents();
    const QStringList problems = FitProblems(aWindow);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The check above is an EXPECT, so the picture is also taken of a window with faults. A
    // picture of the same name is overwritten, so aShot has to be unique within a run.
    const QString folder = qEnvironmentVariable("QRV_SCREENSHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        aWindow.grab().save(folder + u'/' + aShot + QStringLiteral(".png"));
}

// Fills both the application fields and the web page whatever aType is, so one helper serves
// either kind of script and the form decides what to show.
TScript Script(const QString& aName, TQuorvane2014CommunicationReplicatorScriptTypeEnum aType, bool aEnabled) {
    TScript script;
    script.Name = aName;
    script.ScriptType = aType;
    script.Enabled = aEnabled;
    script.ApplicationExePath = QStringLiteral("/opt/crm/bin/crm");
    script.ApplicationCaption = QStringLiteral("Customer");
    script.WebPage = QStringLiteral("https://crm.example.com/search");
    return script;
}

// gtest makes a new fixture object for each test and language, so changes to the members do not
// carry over to the next test.
class TextsFitTest : public testing::TestWithParam<TLanguage> {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        mTranslator.SetLanguageId(GetParam().Id);
        // A failed assertion in SetUp keeps the test body from running, so no test writes its
        // files to a folder that was not created.
        ASSERT_TRUE(mProgramFolder.isValid());
    }
    void TearDown() override { mTranslator.SetLanguageId(cLanguageIdEnglish); }

    // Appends the language code: "general-none" becomes "general-none-de" in the German run, which
    // keeps the languages from overwriting one another's pictures.
    QString Shot(const QString& aWindow) const { return aWindow + u'-' + QString::fromLatin1(GetParam().Code); }
    TStringToStringEvent Translation() {
        // An entry in mLonger wins over the translator's text. The map is read at each call, so
        // entries added later take effect when a form asks for its texts again. The callback
        // captures the fixture, so a form must not use it after the test has ended.
        return [this](QObject*, const QString& aText) { return mLonger.value(aText, mTranslator.Translate(aText)); };
    }

    // The configuration window with an owner that answers from the members below, signed in and shown.
    std::unique_ptr<TForm> SignedInConfigurationForm() {
        TConfigurationFormSystem system;
        // A fixed clock, noon on 10 March 2024 at UTC+1, makes ages and schedules come out the
        // same on each run. As a day number counted from 30 December 1899 it is 45361.5, the base
        // for the time stamps the tests put in their records.
        system.Now = [] { return QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone(3600)); };
        system.ProgramFolder = mProgramFolder.path();
        auto form = std::make_unique<TForm>(system);
        form->SetOnTranslate(Translation());
        form->SetOnGetCurrentLanguageId([](QObject*) { return GetParam().Id; });
        form->SetOnGetReplicatorCount([this](QObject*) { return static_cast<int>(mRecords.size()); });
        // at() throws on an index outside the vector, so a form that asks beyond the count is
        // noticed instead of reading stray memory.
        form->SetOnGetReplicatorId([this](QObject*, int aIndex) { return mRecords.at(aIndex).ReplicatorId; });
        form->SetOnGetReplicatorInfoRecord([this](QObject*, const QString& aId) {
            // Looks the id up in the present mRecords and returns a copy; an unknown id gives a
            // default-constructed record.
            for (const TRecord& record : mRecords)
                if (record.ReplicatorId == aId)
                    return record;
            return TRecord();
        });
        form->SetOnGetDatasourceSummary([](QObject*, const QString&, const auto&) {
            return QStringLiteral("ODBC: Driver={PostgreSQL Unicode};Server=crm.example.com;Database=contacts");
        });
        form->SetOnGetDatasourceTypeLiveSearchMethod(
            [](QObject*, const QString& aType) { return aType == u"livesearch"; });
        form->SetOnGetSelvorState([this](QObject*) { return mSelvorState; });
        form->SetOnGetZARNState([this](QObject*) { return mZARNState; });
        form->SetOnGetZARNSignedInAs([this](QObject*) { return mZARNSignedInAs; });
        form->SetOnGetIntegrationState([this](QObject*, const QString&) { return mProgress; });
        form->SetOnGetInstalledProgramVersion([this](QObject*) { return mInstalled; });
        // The version offered as current. The general page compares it with mInstalled, which the
        // update test varies around this value.
        form->SetOnGetSigninResultCurrentVersion([](QObject*) { return QStringLiteral("2.5.9"); });
        form->SetOnGetSigninResultCurrentVersionUpdateLink(
            [](QObject*) { return QStringLiteral("https://example.com/update"); });
        form->SetOnGetSigninResultUserName([](QObject*) { return QStringLiteral("Maximiliane Hohenzollern"); });
        form->SetOnGetSigninResultEmail([](QObject*) { return QStringLiteral("m.hohenzollern@example.com"); });
        form->SetOnGetSigninResultTenantName([](QObject*) { return QStringLiteral("Example Trading Company Ltd"); });
        // The callbacks above are in place by now, so whatever these two calls ask for is answered
        // from the test data. StateSignedIn comes after Initialize, and the measuring tests start
        // from that state.
        form->Initialize();
        form->StateSignedIn();
        return form;
    }

    // Deleted with its contents when the fixture goes, so the files that tests write into it need
    // no cleaning up.
    QTemporaryDir mProgramFolder;
    TQuorvaneConfiguration2014Translator mTranslator;
    // Texts longer than the tables have today, in place of theirs.
    QHash<QString, QString> mLonger;
    std::vector<TRecord> mRecords;
    TSelvorStateEnum mSelvorState = eSelvorStateOK;
    quint32 mZARNState = TForm::cServiceRunning;
    QString mZARNSignedInAs;
    TZARNIntegrationProgressInfoRecord mProgress;
    // Left null it stands for a program that is not installed; otherwise it is the version found
    // on the computer.
    QString mInstalled;
};

TEST_P(TextsFitTest, GeneralInformationInEveryUpdateState) {
    // An empty file is enough here. It exists for the first four versions and is removed before
    // the fifth, which therefore has nothing to update with.
    QFile updater(mProgramFolder.path() + QStringLiteral("/Updater.exe"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    std::unique_ptr<TForm> form = SignedInConfigurationForm();
    // Not installed, up to date, a beta, a newer version with its update link, and one that cannot update.
    for (const QString& installed : {QString(), QStringLiteral("2.5.9"), QStringLiteral("2.5.10"),
                                     QStringLiteral("2.4.1"), QStringLiteral("1.2")}) {
        // Compared with the current 2.5.9, "2.5.10" is the later version because 10 is more than
        // 9; as plain text it would sort before it. "2.4.1" is older and "1.2" older still.
        mInstalled = installed;
        if (installed == u"1.2")
            updater.remove();
        // Changing mInstalled repaints nothing by itself; this call is relied on to make the form
        // ask its callbacks again.
        form->LanguageChanged();
        ExpectFits(*form,
                   Shot(QStringLiteral("general-") + (installed.isEmpty() ? QStringLiteral("none") : installed)));
    }
}

TEST_P(TextsFitTest, RecognitionPanelInEverySynchronizationState) {
    TRecord record;
    record.ReplicatorId = QStringLiteral("{A}");
    record.ApplicationName = QStringLiteral("Customer database");
    record.Enabled = true;
    record.DatasourceType = QStringLiteral("odbc");
    record.CreatorComputerName = QStringLiteral("RECEPTION-PC-02");
    SetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QStringLiteral("020"));
    SetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QStringLiteral("31"));
    record.NotificationTemplate.Header = QStringLiteral("$(Company)");
    record.NotificationTemplate.Body = {QStringLiteral("$(Name) calls about #(Caller number)"),
                                        QStringLiteral("Account manager: $(Owner)")};
    record.Scripts = {
        Script(QStringLiteral("Open the customer card"), eQuorvane2014CommunicationReplicatorScriptTypeFindApplication,
               true),
        Script(QStringLiteral("Search the website"), eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, false)};
    record.RecordCount = 123456;
    record.SynchronizedTimeStamp = 45300; // years ago: the longest age
    record.NextUpdate = 45361.3;          // well past: queued on the creator's computer
    // The vector holds a copy, so later changes to the local record reach the form just after it
    // has been assigned again, as check does.
    mRecords = {record};
    std::unique_ptr<TForm> form = SignedInConfigurationForm();
    form->RepaintReplicators();
    // The second argument is a script's index below the record; -1 selects the recognition itself.
    form->SelectReplicator(record.ReplicatorId, -1);
    ExpectFits(*form, Shot(QStringLiteral("recognition")));

    // One round for a changed record or progress: hand over a new copy, rebuild the list, select
    // the same recognition again and measure. A case that skipped the first step would be measured
    // with the old record.
    const auto check = [&](const char* aCase) {
        mRecords = {record};
        form->RepaintReplicators();
        form->SelectReplicator(record.ReplicatorId, -1);
        ExpectFits(*form, Shot(QStringLiteral("recognition-") + QString::fromLatin1(aCase)));
    };
    mProgress.TaskStatus = QStringLiteral("Failed");
    mProgress.FailReason = QStringLiteral("The data source could not be opened: the server refused the connection");
    check("failed");
    // Measured directly and not through check, so no repaint or new selection comes between the
    // message and the measurement.
    form->ReplicatorSynchronizationMessage(record.ReplicatorId, QStringLiteral("HTTP 507"));
    ExpectFits(*form, Shot(QStringLiteral("recognition-refused")));
    // A fresh record, so the fail reason of the case before does not linger in the active state.
    mProgress = TZARNIntegrationProgressInfoRecord();
    mProgress.TaskStatus = QStringLiteral("Active");
    mProgress.ProgressInfoStatus = QStringLiteral("DetermineChanges");
    mProgress.ProgressInfoPercentage = 42.125;
    mProgress.ProgressInfoProgress = 123456;
    check("active");
    mProgress = TZARNIntegrationProgressInfoRecord();
    record.CloudSync = true;
    record.NextUpdate = 45361.5 + 2.0; // two days ahead
    check("scheduled");
    // From here on the cases build on each other: the creator becomes this computer and the
    // service state becomes 1, "disabled" keeps both, and "livesearch" is measured with the
    // recognition still disabled.
    record.CloudSync = false;
    record.CreatorComputerName = GetLocalComputerName(QString());
    mZARNState = 1;
    check("inactive");
    record.Enabled = false;
    check("disabled");
    record.DatasourceType = QStringLiteral("livesearch");
    check("livesearch");
}

TEST_P(TextsFitTest, UnlinkedScriptPanel) {
    TRecord scripts;
    scripts.ReplicatorId = QStringLiteral("DefaultScripts");
    scripts.Enabled = true;
    TScript find =
        Script(QStringLiteral("Customer card"), eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, false);
    // Gives the script three default-constructed keystroke entries, so the panel is measured with
    // a list that is not empty.
    find.KeyStrokes.resize(3);
    scripts.Scripts = {
        find, Script(QStringLiteral("Website"), eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, true)};
    mRecords = {scripts};
    std::unique_ptr<TForm> form = SignedInConfigurationForm();
    form->RepaintReplicators();
    // Unlike the recognition tests with their -1, this selects the scripts below the record one by
    // one: 0 is the disabled search for an application, 1 the enabled web page.
    for (int index : {0, 1}) {
        form->SelectReplicator(scripts.ReplicatorId, index);
        ExpectFits(*form, Shot(QStringLiteral("script-") + QString::number(index)));
    }
}

TEST_P(TextsFitTest, StateBarInEveryState) {
    std::unique_ptr<TForm> form = SignedInConfigurationForm();
    struct TState {
        TSelvorStateEnum Selvor;
        quint32 ZARN;
        const char* SignedInAs;
        const char* Shot;
    };
    // The first four rows vary the ZARN state with nobody signed in. The last three keep state 4
    // and the name, and differ just in the Selvor state.
    const TState states[] = {
        {eSelvorStateOK, 0, "", "statebar-notinstalled"},  {eSelvorStateOK, 1, "", "statebar-stopped"},
        {eSelvorStateOK, 2, "", "statebar-starting"},      {eSelvorStateOK, 4, "", "statebar-notsignedin"},
        {eSelvorStateOK, 4, "jan", "statebar-silent"},     {eSelvorStateNotOk, 4, "jan", "statebar-lost"},
        {eSelvorStateNeverOk, 4, "jan", "statebar-never"},
    };
    for (const TState& state : states) {
        mSelvorState = state.Selvor;
        mZARNState = state.ZARN;
        mZARNSignedInAs = QString::fromLatin1(state.SignedInAs);
        // The members must be set before these calls, which make the form look at them. SecondTick
        // is called by hand, so the test need not wait for a timer. One form goes through all the
        // rows, so leftovers of the row before would show up as well.
        form->SelvorStateChanged();
        form->SecondTick();
        ExpectFits(*form, Shot(QString::fromLatin1(state.Shot)));
    }
}

TEST_P(TextsFitTest, SignInFormAndSplash) {
    TQuorvaneConfiguration2014LoginForm signIn;
    signIn.SetOnTranslate(Translation());
    signIn.LanguageChanged();
    ExpectFits(signIn, Shot(QStringLiteral("signin")));
    // ShowState gets a finished text, so it is translated here instead of through the form's
    // callback.
    signIn.ShowState(mTranslator.Translate(QStringLiteral("Contacting the verification server")), 0x0000FF);
    ExpectFits(signIn, Shot(QStringLiteral("signin-contacting")));

    TQuorvaneConfiguration2014SplashForm splash;
    const std::pair<const char*, const char*> states[] = {{"Signing in", "Verifying credentials"},
                                                          {"Signing in", "Retrieving recognition data"},
                                                          {"Initializing", "Reading scripts"}};
    for (const auto& [header, subheader] : states) {
        splash.ShowState(mTranslator.Translate(QString::fromLatin1(header)),
                         mTranslator.Translate(QString::fromLatin1(subheader)));
        // Takes the first word of the subheader: "Verifying credentials" gives "splash-verifying".
        // The three first words differ, so each state keeps its own picture.
        ExpectFits(splash,
                   Shot(QStringLiteral("splash-") + QString::fromLatin1(subheader).section(u' ', 0, 0).toLower()));
    }
}

TEST_P(TextsFitTest, SmallDialogsAndTheLogWindow) {
    TQuorvaneConfiguration2014LocationInfoForm location;
    location.SetOnTranslate(Translation());
    location.Initialize();
    ExpectFits(location, Shot(QStringLiteral("location")));

    TQuorvaneConfiguration2014ReplicatorNameForm name;
    name.SetOnTranslate(Translation());
    name.Initialize();
    name.SetReplicatorName(QStringLiteral("Customer relationship database"));
    ExpectFits(name, Shot(QStringLiteral("name")));

    // Each pass builds a new dialog, so the layout without the cloud choice is not influenced by
    // the one measured with it.
    for (const bool cloud : {true, false}) {
        TQuorvane2014SynchronizationInfoForm synchronization;
        synchronization.SetOnTranslate(Translation());
        synchronization.Initialize(cloud);
        synchronization.SetSynchronization(QStringLiteral("week"));
        ExpectFits(synchronization,
                   Shot(cloud ? QStringLiteral("synchronization-cloud") : QStringLiteral("synchronization")));
    }

    TQuorvane2014LogForm log;
    log.AddLog(QStringLiteral(R"({"Event":"KeepAliveEvent"})"));
    ExpectFits(log, Shot(QStringLiteral("log")));
}

// The windows follow their texts, not today's tables: wordier translations move and widen what they need.
TEST_P(TextsFitTest, LongerTextsMoveAndWidenTheirControls) {
    // The keys are the source texts just as the forms pass them to OnTranslate,
    // "$BrandApplication" included. A key that differs in one character is not found, and the test
    // would quietly measure the normal text instead. The replacements are the same in all three
    // language runs.
    mLonger = {
        {QStringLiteral("Database area code"), QStringLiteral("Ortsvorwahl der importierten Datenbank")},
        {QStringLiteral("Database country code"), QStringLiteral("Ländervorwahl der importierten Datenbank")},
        {QStringLiteral("Synchronize now"), QStringLiteral("Jetzt sofort synchronisieren")},
        {QStringLiteral("Disable"), QStringLiteral("Vorübergehend deaktivieren")},
        {QStringLiteral("Delete"), QStringLiteral("Endgültig löschen")},
        {QStringLiteral("OK"), QStringLiteral("Übernehmen")},
        {QStringLiteral("Cancel"), QStringLiteral("Nicht übernehmen")},
        {QStringLiteral("Restart"), QStringLiteral("Dienst neu starten")},
        {QStringLiteral("Connect"), QStringLiteral("Erneut verbinden")},
        {QStringLiteral("$BrandApplication is not installed on this computer"),
         QStringLiteral("Das Konfigurationsprogramm ist auf diesem Computer nicht installiert und kann deshalb "
                        "nicht aktualisiert werden")},
        {QStringLiteral("You cannot update when running from a shared location"),
         QStringLiteral("Sie können nicht aktualisieren, während das Programm von einem freigegebenen Speicherort im "
                        "Netzwerk ausgeführt wird")},
        {QStringLiteral("Next synchronization is queued on"),
         QStringLiteral("Die nächste Synchronisierung ist auf folgendem Computer eingeplant und wartet dort auf "
                        "ihren Start:")},
    };
    TRecord record;
    record.ReplicatorId = QStringLiteral("{A}");
    record.ApplicationName = QStringLiteral("Customer database");
    record.Enabled = true;
    record.CreatorComputerName = QStringLiteral("RECEPTION-PC-02");
    record.RecordCount = 10;
    record.SynchronizedTimeStamp = 45300;
    record.NextUpdate = 45361.3;
    SetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QStringLiteral("31"));
    mRecords = {record};
    // Set before the form is built, so the state bar is measured with someone signed in.
    mZARNSignedInAs = QStringLiteral("jan");
    std::unique_ptr<TForm> form = SignedInConfigurationForm();
    // Brings the state bar up to date before the first measurement, in place of the form's own
    // timer.
    form->SecondTick();
    ExpectFits(*form, Shot(QStringLiteral("longer-general")));
    form->RepaintReplicators();
    form->SelectReplicator(record.ReplicatorId, -1);
    ExpectFits(*form, Shot(QStringLiteral("longer-recognition")));
    // The same form now goes from connected to lost with the recognition still selected, so the
    // wordier state bar and the recognition panel are measured together.
    mSelvorState = eSelvorStateNotOk;
    form->SelvorStateChanged();
    ExpectFits(*form, Shot(QStringLiteral("longer-lost")));

    TQuorvaneConfiguration2014LocationInfoForm location;
    location.SetOnTranslate(Translation());
    location.Initialize();
    ExpectFits(location, Shot(QStringLiteral("longer-location")));

    // Added before the dialog below is initialized, since that is when it asks for its texts. The
    // windows measured above were built without these two entries.
    mLonger.insert(QStringLiteral("Automatic synchronization every week"),
                   QStringLiteral("Automatische Synchronisierung einmal in jeder Woche am Sonntag um Mitternacht"));
    mLonger.insert(QStringLiteral("Synchronize in the cloud"),
                   QStringLiteral("In der Cloud synchronisieren, ohne dass dieser Computer eingeschaltet sein muss"));
    TQuorvane2014SynchronizationInfoForm synchronization;
    synchronization.SetOnTranslate(Translation());
    synchronization.Initialize(true);
    ExpectFits(synchronization, Shot(QStringLiteral("longer-synchronization")));

    TQuorvaneConfiguration2014SplashForm splash;
    // The splash is given its texts directly and no translate callback, so long texts are passed
    // in rather than looked up in mLonger.
    splash.ShowState(QStringLiteral("Anmeldung beim Konfigurationsdienst"),
                     QStringLiteral("Die Erkennungsdaten des Mandanten werden vom Server abgerufen, bitte warten Sie "
                                    "einen Moment, bis alle Daten vollständig geladen sind"));
    ExpectFits(splash, Shot(QStringLiteral("longer-splash")));
}

// The recognition wizard's options and summary pages, also with wordier texts than the tables have.
TEST_P(TextsFitTest, RecognitionWizardOptionsAndSummary) {
    // The normal texts come first because mLonger, once filled, stays filled for the rest of the
    // test.
    for (const bool longer : {false, true}) {
        if (longer)
            mLonger = {{QStringLiteral("Database country code"),
                        QStringLiteral("Country code of the phone numbers in the database")},
                       {QStringLiteral("Automatic synchronization every week"),
                        QStringLiteral("Automatic synchronization once every week on the first working day")}};
        TWizardStepDataSourceOptionsFrame options(nullptr, QStringLiteral("Act"));
        options.SetOnTranslate(Translation());
        // Answers for whichever type is asked about, so the page is laid out for a data source
        // that can be synchronized in the cloud.
        options.SetOnGetDatasourceTypeCloudMethod([](QObject*, const QString&) { return true; });
        options.Initialize();
        options.SetCountryCode(QString());
        options.SetSynchronization(QStringLiteral("week"));
        ExpectFits(options, Shot(longer ? QStringLiteral("longer-wizard-options") : QStringLiteral("wizard-options")));
    }

    // Built after the loop, so the replacements of the second pass are still in force for this
    // page.
    TWizardStepSummaryFrame summary(nullptr);
    summary.SetOnTranslate(Translation());
    summary.Initialize();
    summary.ShowSummary(
        QString(), QStringLiteral("Excel file /home/user/contacts.xlsx"),
        {Script(QStringLiteral("Find"), eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, true),
         Script(QStringLiteral("Open"), eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, true)});
    ExpectFits(summary, Shot(QStringLiteral("wizard-summary")));
}

// The recognition wizard's application, preset data-source and data-source type pages.
TEST_P(TextsFitTest, RecognitionWizardPresetAndTypePages) {
    TWizardStepApplicationFrame application(nullptr, mProgramFolder.path());
    application.SetOnTranslate(Translation());
    application.Initialize();
    ExpectFits(application, Shot(QStringLiteral("wizard-application")));

    TWizardStepApplicationDataSourceFrame datasources(nullptr, mProgramFolder.path());
    datasources.SetOnTranslate(Translation());
    // The count and the id callback have to agree: a count of 2 means that the indexes 0 and 1 are
    // asked for, and the second callback names both.
    datasources.SetOnGetApplicationDatasourceCount([](QObject*) { return 2; });
    datasources.SetOnGetApplicationDatasourceId(
        [](QObject*, int aIndex) { return aIndex == 0 ? QStringLiteral("Online") : QStringLiteral("Export file"); });
    datasources.SetOnGetApplicationDatasourceHelpPdf([](QObject*) { return QStringLiteral("Help.pdf"); });
    datasources.Initialize();
    ExpectFits(datasources, Shot(QStringLiteral("wizard-preset-datasources")));

    TWizardStepDataSourceTypeFrame type(nullptr);
    type.SetOnTranslate(Translation());
    type.SetOnGetDatasourceTypeCount([](QObject*) { return 2; });
    // The index doubles as the identifier, so type 1 gets the header "Kind 1" from the callback
    // below.
    type.SetOnGetDatasourceTypeIdentifier([](QObject*, int aIndex) { return QString::number(aIndex); });
    type.SetOnGetDatasourceTypeHeader([](QObject*, const QString& aId) { return QStringLiteral("Kind ") + aId; });
    // Just type "0" is a base method, so the page is measured with one type of each sort.
    type.SetOnGetDatasourceTypeBaseMethod([](QObject*, const QString& aId) { return aId == u"0"; });
    type.Initialize();
    ExpectFits(type, Shot(QStringLiteral("wizard-type")));
}

// The data-source settings pages: Excel and ODBC with their help, a web-configurator page that could not open the
// browser, and Clio's regions at the trial's addresses, whole, and with a region's name far longer than the tables':
// then shortened in the middle, the address's end in view and the whole entry as the tool tip.
TEST_P(TextsFitTest, DataSourceSettingsPages) {
    // The translate callback goes in before Initialize, so the first texts the page asks for are
    // the translated ones. The page is taken by its base class, which lets Excel, ODBC and Clio
    // share these steps.
    const auto show = [this](TWizardStepDataSourceSettingsFrame& aPage, const QString& aShot) {
        aPage.SetOnTranslate(Translation());
        aPage.Initialize();
        ExpectFits(aPage, Shot(aShot));
    };
    TWizardStepDataSourceSettingsExcelFrame excel(nullptr, QStringLiteral("excel"), QStringLiteral("Excel"));
    show(excel, QStringLiteral("settings-excel"));
    EXPECT_FALSE(excel.findChild<QLabel*>(QStringLiteral("Image_HelpPdf"))->isHidden());
    TWizardStepDataSourceSettingsOdbcFrame odbc(nullptr, QStringLiteral("odbc"), QStringLiteral("ODBC"));
    show(odbc, QStringLiteral("settings-odbc"));
    EXPECT_FALSE(odbc.findChild<QLabel*>(QStringLiteral("Image_HelpPdf"))->isHidden());

    TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame configurator(nullptr, QStringLiteral("hubspot simple"),
                                                                       QStringLiteral("HubSpot"));
    // Written out instead of calling show, because BrowserNotOpened has to come between Initialize
    // and the measurement for the error text to be included.
    configurator.SetOnTranslate(Translation());
    configurator.Initialize();
    configurator.BrowserNotOpened();
    ExpectFits(configurator, Shot(QStringLiteral("settings-webconfigurator")));
    EXPECT_EQ(configurator.findChild<QLabel*>(QStringLiteral("Label_State"))->text(),
              mTranslator.Translate(QStringLiteral("Unable to open the url")));

    // The order must match the regions in the combo box, because the loop below pairs item and
    // address by index.
    const QString addresses[] = {OAuthSettings().ClioUS, OAuthSettings().ClioEU, OAuthSettings().ClioCA,
                                 OAuthSettings().ClioAU};
    for (const bool longer : {false, true}) {
        if (longer)
            mLonger = {{QStringLiteral("United States"),
                        QStringLiteral("United States of America: the forty-eight contiguous states, the District of "
                                       "Columbia, Alaska and Hawaii")}};
        // A new page for each pass, so its list is built with the mLonger in force at that time.
        TWizardStepDataSourceSettingsClioFrame clio(nullptr, QStringLiteral("Clio"), QStringLiteral("Clio"));
        show(clio, longer ? QStringLiteral("longer-settings-clio") : QStringLiteral("settings-clio"));
        auto* regions = clio.findChild<QComboBox*>(QStringLiteral("ComboBox_Domain"));
        ASSERT_EQ(regions->count(), 4);
        for (int index = 0; index < 4; ++index) {
            // The tool-tip role keeps the entry in full even when the item's own text has been
            // shortened to fit.
            const QString whole = regions->itemData(index, Qt::ToolTipRole).toString();
            EXPECT_TRUE(whole.endsWith(QStringLiteral(" (") + addresses[index] + u')')) << whole.toStdString();
            // The item must equal the full entry in the normal pass, and in the longer pass for
            // the regions after the first. For index 0 with longer set, the right side is false ||
            // false, so there the two must differ: the long name has to have been shortened.
            EXPECT_EQ(regions->itemText(index) == whole, !longer || index > 0) << whole.toStdString();
            // Whatever was cut, the end has to stay readable: an address on port 8080 must leave
            // ".localhost:8080)" at the end of the item. The test therefore counts on the settings
            // naming hosts below localhost.
            EXPECT_TRUE(regions->itemText(index).endsWith(QStringLiteral(".localhost:") +
                                                          QString::number(QUrl(addresses[index]).port()) + u')'))
                << regions->itemText(index).toStdString();
        }
        // Nothing has been picked yet, so the box itself shows the tool tip of the first region.
        EXPECT_EQ(regions->toolTip(), regions->itemData(0, Qt::ToolTipRole).toString());
    }
}

// Every step of the script wizard, for a recognition's script and for one of no recognition, with the result of a
// test run beside its button; then the dialog that lists the running applications.
TEST_P(TextsFitTest, ScriptWizardStepsAndRunningApplications) {
    const QString scripts = mProgramFolder.filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    // Wraps the body in the XML header and the script element, so the callers give just what
    // differs. The assertion is allowed here because the lambda returns nothing.
    const auto write = [&scripts](const QString& aName, const QString& aBody) {
        QFile file(scripts + u'/' + aName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><script>") + aBody + QStringLiteral("</script>"))
                .toUtf8());
    };
    // Shared by both script files: a default text and a German one under language 7, so the
    // wizard's help area is measured with real sentences.
    const QString help =
        QStringLiteral("<help><default>Choose the program to start. The caller's number is handed to it as its "
                       "argument.</default><translation language=\"7\">Wählen Sie das Programm, das gestartet wird. "
                       "Die Nummer des Anrufers wird ihm als Argument übergeben.</translation></help>");
    write(QStringLiteral("program.xml"), QStringLiteral("<type>OpenApplication</type>") + help +
                                             QStringLiteral("<openarguments>#(Caller number)</openarguments>"));
    write(QStringLiteral("macro.xml"), QStringLiteral("<type>CSD</type>") + help +
                                           QStringLiteral("<csdparameter><identifier>Address</identifier><type>string"
                                                          "</type><default>mailto:</default></csdparameter>"));
    // Names without the extension: "program" belongs to program.xml written above. The order
    // matters as well, since choosePredefined(0) counts on the program and choosePredefined(1) on
    // the macro.
    const QStringList catalogue = {QStringLiteral("program"), QStringLiteral("macro")};

    for (const bool linked : {true, false}) {
        // Each pass gets a wizard of its own, so the steps taken for the linked script leave
        // nothing behind for the unlinked one. Its clock is fixed, too.
        TQuorvaneConfiguration2014ScriptWizardForm wizard(nullptr, scripts, [] { return 45000.0; });
        wizard.SetOnTranslate(Translation());
        wizard.SetOnGetCurrentLanguageId([](QObject*) { return GetParam().Id; });
        wizard.SetOnGetScriptCount([&catalogue](QObject*) { return static_cast<int>(catalogue.size()); });
        wizard.SetOnGetScriptFilename([&catalogue](QObject*, int aIndex) { return catalogue.at(aIndex); });
        wizard.SetOnGetScriptAvailabilityRecord([](QObject*, const QString&) {
            TScriptAvailabilityRecord record;
            // Marks the scripts as usable without a recognition; the second pass relies on this to
            // find both in its list.
            record.UnlinkedScript = true;
            return record;
        });
        wizard.ApplyStaticLanguage();
        const QString prefix = linked ? QStringLiteral("script-") : QStringLiteral("script-unlinked-");
        const auto shot = [&](const QString& aStep) { ExpectFits(wizard, Shot(prefix + aStep)); };
        // Checking for visibility makes sure that the wizard has reached the step the button
        // belongs to. The assertion ends just this lambda, so the walk goes on after a failure.
        // The click lands at 8,8 near the top left corner, where QTest would otherwise take the
        // centre.
        const auto click = [&wizard](const char* aName) {
            QWidget* control = wizard.findChild<QWidget*>(QString::fromLatin1(aName));
            ASSERT_TRUE(control != nullptr && control->isVisible()) << aName;
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, 8));
        };
        const auto choosePredefined = [&wizard](int aIndex) {
            auto* combo = wizard.findChild<QComboBox*>(QStringLiteral("ComboBox_ExistingScript"));
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(aIndex);
            // Qt sends activated when a user picks an item and not for setCurrentIndex, so the
            // signal is emitted by hand.
            emit combo->activated(aIndex);
        };
        // CreateScript shows the wizard through the dialog service and waits for its answer, so
        // the walk through the steps has to happen inside this hook. The dialog is shown without a
        // modal loop here, and the order of clicks follows the wizard's own path from step to
        // step.
        TDialogService::SetOnModal([&](QDialog& aDialog) {
            aDialog.show();
            shot(QStringLiteral("type"));
            click("Button_FindApplication");
            // Caption and check box are filled in before Next, because the walk counts on Next
            // leading to the keystrokes step.
            wizard.findChild<QLineEdit*>(QStringLiteral("Edit_ApplicationCaption"))->setText(QStringLiteral("CRM"));
            wizard.findChild<QCheckBox*>(QStringLiteral("CheckBox_ApplicationCaption"))->setChecked(true);
            shot(QStringLiteral("find"));
            click("Button_Next");
            shot(QStringLiteral("keystrokes"));
            // The result of the run stays on the page, so the step is measured a second time with
            // that text beside the button.
            click("Button_TestScript");
            shot(QStringLiteral("keystrokes-tested"));
            // Two steps back: from the keystrokes to the search for an application, then to the
            // choice of type, where the next button to click is.
            click("Button_Back");
            click("Button_Back");
            click("Button_OpenApplication");
            shot(QStringLiteral("program"));
            click("Button_Back");
            click("Button_OpenWebpage");
            shot(QStringLiteral("webpage"));
            click("Button_Back");
            // Picked on the type page, which the Back before it returned to; choosing a predefined
            // script moves the wizard on without Next.
            choosePredefined(0);
            shot(QStringLiteral("program-predefined"));
            click("Button_Back");
            choosePredefined(1);
            shot(QStringLiteral("macro"));
            // Answers as a cancelled dialog would, so CreateScript ends without a finished script;
            // the pictures and checks are all this walk is for.
            return int(QDialog::Rejected);
        });
        // Passing a field list makes a recognition's script with one field called Name; the call
        // without arguments makes one that belongs to no recognition.
        if (linked) {
            TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
            field.FieldLabel = QStringLiteral("Name");
            field.FieldType = QStringLiteral("Name");
            wizard.CreateScript({field}, {});
        } else {
            wizard.CreateScript();
        }
        // The hook refers to the wizard and the lambdas of this pass, so it must be gone before
        // they are destroyed at the end of the loop body.
        TDialogService::SetOnModal({});
    }

    TRunningApplicationsForm applications;
    applications.SetOnTranslate(Translation());
    applications.Initialize();
    ExpectFits(applications, Shot(QStringLiteral("running-applications")));
}

// The generator puts the language code at the end of the test name, as in "/de", where gtest would
// otherwise put the index; this makes one language easy to pick with a filter.
INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, testing::ValuesIn(cLanguages),
                         [](const testing::TestParamInfo<TLanguage>& aInfo) { return std::string(aInfo.param.Code); });

} // namespace
