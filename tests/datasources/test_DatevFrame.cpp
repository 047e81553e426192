/*
 * Tests the Datev settings page, which stores no settings, explains how to change the account of a
 * service and has a button that opens the service console. The fixture makes the page before each
 * test, and the tests reach its controls by object name. The first two tests cover the page
 * itself: what it asks for when the user goes on, and whether its texts fit in each language. The
 * last two click the button with a shell script named as the console in a temporary settings file,
 * then wait for the trace the script leaves or for the error box.
 */
#include "../EventLoopTestSupport.h"
#include "../ScopedErrorBoxRecorder.h"
#include "../StandInTestInstallation.h"
#include "../TestTime.h"
#include "SettingsPageTestSupport.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_WizardStepDataSourceSettingsDatevFrame.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

class DatevFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsDatevFrame> {
protected:
    void SetUp() override { MakePage(QStringLiteral("Datev"), QStringLiteral("Datev")); }

    QPushButton* OpenServices() const { return Control<QPushButton>(QStringLiteral("Button_OpenServices")); }
};

TEST_F(DatevFrameTest, NothingToConfigureNextReadsWithEmptySettings) {
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(mPage->DatasourceSettings().empty());
    // A setting is handed in on purpose: the page must drop it and go on reporting none.
    mPage->SetDatasourceSettings({{"Company", "x"}});
    EXPECT_TRUE(mPage->DatasourceSettings().empty()) << "a stored recognition keeps its empty settings";
    EXPECT_EQ(mStateChanges, 1);

    // The page is ready, yet finishing returns false: the call sends one read request, for 50
    // entries with empty settings, and shows that the check is under way.
    EXPECT_FALSE(mPage->FinishConfiguration());
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Kind, QStringLiteral("Datev"));
    EXPECT_EQ(mRequests[0].Count, 50);
    EXPECT_TRUE(mRequests[0].Settings.empty());
    EXPECT_EQ(StateText(), QStringLiteral("~Checking Datev"));
    EXPECT_EQ(StatePlace(), QPoint(12, 440));
}

TEST_F(DatevFrameTest, TheExplanationStandsBesideThePictureWithoutOverlapping) {
    EXPECT_EQ(Control<QLabel>("Label_Message")->text(),
              QStringLiteral("No configuration is needed for a local Datev sync"));
    EXPECT_EQ(Control<QLabel>("Label_Message")->pos(), QPoint(12, 51));
    EXPECT_TRUE(Control<QLabel>("Label_DatevHeader")->text().startsWith(QStringLiteral("~Please note that")));
    EXPECT_EQ(Control<QLabel>("Label_Step4")->text(),
              QStringLiteral("~Click the 'Log On' tab to change the account the service uses."));
    EXPECT_EQ(OpenServices()->text(), QStringLiteral("~Open Service Management Console"));
    const QLabel* picture = Control<QLabel>("Image_Screenshot");
    // The picture covers x 332 to 737 and y 141 to 430, which leaves the state text at y 440 free
    // below it. The button starts at x 12 and y 280, beside the picture, so it may be at most 320
    // wide before the two overlap.
    EXPECT_EQ(picture->geometry(), QRect(332, 141, 406, 290));
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(Control<QLabel>("Label_Step1")->pos(), QPoint(30, 141));
    EXPECT_EQ(OpenServices()->pos(), QPoint(12, 280));

    // In every language the tool has, each text fits and no control covers another.
    TQuorvaneConfiguration2014Translator translator;
    mPage->SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });
    for (const quint16 language : {cLanguageIdEnglish, cLanguageIdGerman, cLanguageIdDutch}) {
        // The language has to be set before the texts are applied again, otherwise the page would
        // be measured in the language of the previous pass.
        translator.SetLanguageId(language);
        mPage->ApplyStaticLanguage();
        QList<QWidget*> controls{Control<QWidget>("Label_Message"), Control<QWidget>("Label_DatevHeader"),
                                 OpenServices(), Control<QWidget>("Image_Screenshot")};
        for (int step = 1; step <= 4; ++step) {
            const QLabel* label = Control<QLabel>("Label_Step" + QString::number(step));
            // heightForWidth gives the height the wrapped text needs at the label's present width.
            // A lower label would cut off its last line, which a longer translation can cause.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << language << " " << step;
            controls << Control<QWidget>("Label_StepNumber" + QString::number(step))
                     << Control<QWidget>("Label_Step" + QString::number(step));
        }
        const QLabel* header = Control<QLabel>("Label_DatevHeader");
        EXPECT_GE(header->height(), header->heightForWidth(header->width())) << language;
        // Strictly wider than the text, since the button also needs room for its frame.
        EXPECT_GT(OpenServices()->width(), OpenServices()->fontMetrics().horizontalAdvance(OpenServices()->text()))
            << language;
        // Twelve controls are compared pairwise: four named ones plus a number and a text for each
        // of the four steps. A control added to the page has to be added to the list to be
        // covered.
        for (QWidget* control : controls) {
            for (QWidget* other : controls) {
                if (control != other) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << language << " " << control->objectName().toStdString() << " "
                        << other->objectName().toStdString();
                }
            }
        }
    }
}

TEST_F(DatevFrameTest, TheButtonStartsTheServiceConsoleOfTheSettings) {
    TStandInTestInstallation::Get();
    QTemporaryDir folder;
    const QString recorder = folder.filePath(QStringLiteral("console.sh"));
    const QString record = folder.filePath(QStringLiteral("console-ran.txt"));
    WriteTestFile(recorder, "#!/bin/sh\nprintf ran > '" + QFile::encodeName(record) + "'\n");
    // A newly written file is not executable, so without this the script could not be started as a
    // program.
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The settings file has to be in place before the click and stay until the script has been
    // started, so the object is kept for the rest of the test.
    const TScopedSettingsFile console("[Shell]\nServiceConsole=\"" + QFile::encodeName(recorder) + "\"\n");

    QTest::mouseClick(OpenServices(), Qt::LeftButton);
    // Waits for content and not just for the file, because the shell creates it empty before
    // printf writes to it. A new QFileInfo is made on each poll, since an existing one may return
    // a cached size.
    PollUntil([&] { return QFileInfo(record).size() > 0; }, QDeadlineTimer(TestMs(10000)));
    EXPECT_EQ(ReadTestFile(record), QByteArray("ran"));
}

// Without a console of the installation's, or with one that fails at once, the user is told in an error box.
TEST_F(DatevFrameTest, AConsoleThatCannotBeOpenedIsToldInAnErrorBox) {
    TStandInTestInstallation::Get();
    TScopedErrorBoxRecorder boxes;
    QStringList& shown = boxes.Shown();
    QTemporaryDir folder;
    const QString failing = folder.filePath(QStringLiteral("console.sh"));
    WriteTestFile(failing, "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString failure = QStringLiteral("~Unable to open the service management console");
    // With no console named, the box shows the message alone. With one that exits with 1, the path
    // follows on a second line.
    const std::pair<QString, QString> cases[] = {{QString(), failure}, {failing, failure + u'\n' + failing}};
    for (const auto& [console, text] : cases) {
        const TScopedSettingsFile settings("[Shell]\nServiceConsole=\"" + QFile::encodeName(console) + "\"\n");
        // The reference points at the recorder's own list, so clearing it keeps the first case's
        // box from satisfying the wait of the second.
        shown.clear();
        QTest::mouseClick(OpenServices(), Qt::LeftButton);
        // The failure may be reported only after the click has returned, so events are processed
        // until a box appears, for 10 seconds at most. The comparison below then also requires
        // that it is the only one.
        EXPECT_TRUE(ProcessEventsUntil([&] { return !shown.isEmpty(); }, 10000)) << console.toStdString();
        EXPECT_EQ(shown, QStringList{text});
    }
}

} // namespace
