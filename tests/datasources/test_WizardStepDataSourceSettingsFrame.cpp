/*
 * Tests the behaviour that the settings pages share: test reads, matching answers to requests, the
 * preview, the state text and the help icon. A small page derived from the base class stands in
 * for a real one, and the fixture records what it sends out. Next starts a request under an
 * identifier from a shared source; an answer is accepted only under that identifier, ends the
 * wait, fills or empties the preview, and reports a state change. A successful read then asks the
 * wizard to go on. Tests run this path by hand, so a request has to be started before its answer
 * is delivered.
 */
#include "../EventLoopTestSupport.h"
#include "../ScopedErrorBoxRecorder.h"
#include "../ScopedSettingsFile.h"
#include "../TestApplication.h"
#include "Unit_HelpPdfImage.h"
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"

#include "Unit_Quorvane2014CommunicationJson.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using TSettings = TQuorvane2014CommunicationIdentifierValueRecordArray;

// A member page as the recipe makes one: fixed settings, its "Checking" text below its inputs.
class TTestSettingsFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TTestSettingsFrame(QWidget* aOwner, QString aDefaultHelpPdf = QString())
        : TWizardStepDataSourceSettingsFrame(aOwner, QStringLiteral("AtlasCRM"), QStringLiteral("Atlas CRM")),
          mDefaultHelpPdf(std::move(aDefaultHelpPdf)) {}

    using TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo;

    // Handed in by the test, so that one class can play pages with and without help of their own.
    QString GetDefaultHelpPdf() const override { return mDefaultHelpPdf; }
    TSettings DatasourceSettings() const override { return {{QStringLiteral("Url"), QStringLiteral("https://x")}}; }
    void StartDatasourceCheck() override {
        TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
        // This is the text that SecondTick extends with dots, and 159 is the top that
        // GetStateLabelTop reports afterwards.
        ShowStateTextAt(ReplaceFirstApplication(QStringLiteral("Checking $Application"), mDatasourceHeader), true, 12,
                        159);
    }
    void ApplyReturnedSettings(const TSettings& aSettings) override { Returned = aSettings; }

    // Empty until the page is handed settings, which tells a call with an empty array from no call
    // at all.
    std::optional<TSettings> Returned;

private:
    const QString mDefaultHelpPdf;
};

// Holds both kinds of request in one list so that their order is kept. A data request has an empty
// Info, and an info request has a Count of 0.
struct TRequest {
    QString Kind;
    QString Id;
    TSettings Settings;
    int Count = 0;
    QString Info;
};

class SettingsFrameTest : public testing::Test {
protected:
    // Qt needs the application object before the first widget is made, and the fixture has a
    // widget as a member.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        mWizard.resize(758, 498);
        // The wizard widget is the parent and deletes the page, so the plain pointer must not be
        // deleted by a test.
        mPage = new TTestSettingsFrame(&mWizard);
        // The handlers are set before Initialize so that it already finds them.
        Wire(*mPage);
        mPage->Initialize();
    }

    // May be called for several pages. They then share the request list, the counters and the
    // identifier source, so a test with two pages sees the requests of both in the order they were
    // sent.
    void Wire(TWizardStepDataSourceSettingsFrame& aPage) {
        aPage.SetRequestIdentifierSource(mSource);
        aPage.SetOnDatasourceRequestData(
            [this](QObject*, const QString& aKind, const QString& aId, const TSettings& aSettings, int aCount) {
                mRequests.push_back({aKind, aId, aSettings, aCount, QString()});
            });
        aPage.SetOnDatasourceRequestInfo([this](QObject*, const QString& aKind, const QString& aId,
                                                const TSettings& aSettings, const QString& aInfo) {
            mRequests.push_back({aKind, aId, aSettings, 0, aInfo});
        });
        aPage.SetOnStateChanged([this](QObject*) {
            // The count is raised before the hook runs, so a hook that starts something new finds
            // its own change already counted.
            ++mStateChanges;
            if (mOnStateChanged)
                mOnStateChanged();
        });
        aPage.SetOnCommandNext([this](QObject*, bool aForce) { mNexts.push_back(aForce); });
        // The switch is read at each call, so a test can turn the tilde on or off without
        // connecting the page again.
        aPage.SetOnTranslate([this](QObject*, const QString& aText) { return mTranslate ? "~" + aText : aText; });
    }

    QString StateText() const { return mPage->findChild<QLabel*>(QStringLiteral("Label_State"))->text(); }
    QLabel* HelpIcon() const { return mPage->findChild<QLabel*>(QStringLiteral("Image_HelpPdf")); }

    // Next on the page, then the answer aJson (none: no result) for the request it started.
    void NextAndAnswer(const QString& aFailReason, const char* aJson) {
        // False both when a request starts and when one is already waiting. In the second case
        // nothing new is sent and the answer below goes to the waiting request.
        EXPECT_FALSE(mPage->FinishConfiguration());
        TJsonValue result;
        // Stays false for a null aJson, and the page then gets a null result. The check below
        // catches a typing error in a test's JSON, which would otherwise pass for a missing
        // result.
        const bool parsed = aJson != nullptr && JsonParse(QByteArray(aJson), result);
        EXPECT_TRUE(aJson == nullptr || parsed) << aJson;
        // The identifier is read only now, because the call above may have just created it.
        EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(mPage->AsyncRequestIdentifier(), aFailReason,
                                                                parsed ? &result : nullptr));
    }

    // The clock behind the identifiers. It stands still unless a test sets it, so identifiers made
    // in one test differ only because the source itself keeps them apart.
    quint32 mTick = 1000;
    // One source for every page, as in the program.
    std::shared_ptr<TRequestIdentifierSource> mSource =
        std::make_shared<TRequestIdentifierSource>([this] { return mTick; });
    bool mTranslate = false;
    QWidget mWizard;
    TTestSettingsFrame* mPage = nullptr;
    std::vector<TRequest> mRequests;
    int mStateChanges = 0;
    // Runs inside the page's state change report, which lets a test act while an answer is still
    // being handled.
    std::function<void()> mOnStateChanged;
    // One entry for each time the page asks the wizard to go on, holding the force flag it passed.
    std::vector<bool> mNexts;
};

TEST_F(SettingsFrameTest, NewPageIsIdleWithoutStateTextOrHelp) {
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
    EXPECT_TRUE(StateText().isEmpty());
    EXPECT_EQ(mPage->findChild<QLabel*>(QStringLiteral("Label_State"))->geometry(), QRect(12, 440, 725, 55));
    EXPECT_TRUE(HelpIcon()->isHidden());
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepDatasourceSettings);
    EXPECT_EQ(mPage->DatasourceIdentifier(), QStringLiteral("AtlasCRM"));
    EXPECT_EQ(mPage->findChild<QLabel*>(QStringLiteral("Label_Header"))->text(),
              QStringLiteral("Configure the Atlas CRM connection"));
    EXPECT_TRUE(mPage->PreviewFields().empty());
    EXPECT_TRUE(mPage->PreviewRows().empty());
    // Anchored to the right edge.
    mWizard.show();
    // The page becomes 900 - 758 = 142 wider than the wizard, and the label grows by the same
    // amount, from 725 to 867.
    mPage->resize(900, 498);
    EXPECT_EQ(mPage->findChild<QLabel*>(QStringLiteral("Label_State"))->width(), 867);
}

// The preset's help, else the page's own, shows beside the header while that file is shipped.
TEST_F(SettingsFrameTest, HelpIconShowsThePresetsOrThePagesHelpBesideTheHeader) {
    // The preset's name wins whenever it is not empty. In the last case its file is missing and
    // the icon stays hidden although the page's own Excel.pdf is there: the second name is no
    // fallback for a missing file.
    const struct {
        QString mPresetPdf;
        QString mPagePdf;
        bool mVisible;
    } cases[] = {{"", "", false},
                 {"Atlas CRM.pdf", "", true},
                 {"", "Excel.pdf", true},
                 {"Atlas CRM.pdf", "Excel.pdf", true},
                 {"Missing.pdf", "", false},
                 {"", "Missing.pdf", false},
                 {"Missing.pdf", "Excel.pdf", false}};
    for (const auto& helpCase : cases) {
        TTestSettingsFrame page(nullptr, helpCase.mPagePdf);
        // Set before Initialize, which decides whether the icon shows.
        page.SetOnGetApplicationDatasourceHelpPdf([&](QObject*) { return helpCase.mPresetPdf; });
        page.Initialize();
        auto* icon = page.findChild<QLabel*>(QStringLiteral("Image_HelpPdf"));
        // The page itself is never shown, so isVisible would be false for each case; isHidden
        // looks at the icon's own flag.
        EXPECT_EQ(!icon->isHidden(), helpCase.mVisible)
            << helpCase.mPresetPdf.toStdString() << " / " << helpCase.mPagePdf.toStdString();
        // Holds for a hidden icon too, as its place follows the header's width whether it shows or
        // not.
        EXPECT_EQ(icon->x(), page.findChild<QLabel*>(QStringLiteral("Label_Header"))->width() + 22);
    }
    mTranslate = true;
    // Applies the texts again to a page that was initialized without the tilde.
    mPage->ApplyStaticLanguage();
    EXPECT_EQ(HelpIcon()->toolTip(), QStringLiteral("~Open CRM help"));
    EXPECT_EQ(mPage->findChild<QLabel*>(QStringLiteral("Label_Header"))->text(),
              QStringLiteral("~Configure the Atlas CRM connection"));
}

// The Excel and ODBC pages ship their help: the icon shows, and a click opens the PDF with the user's viewer.
TEST_F(SettingsFrameTest, TheExcelAndOdbcPagesOpenTheirOwnHelp) {
    // Functions instead of finished pages, so that each page is made in its own round and deleted
    // at the end of it.
    const std::pair<std::function<TWizardStepDataSourceSettingsFrame*()>, QString> pages[] = {
        {[] { return new TWizardStepDataSourceSettingsExcelFrame(nullptr, "excel", "Excel"); }, "Excel.pdf"},
        {[] { return new TWizardStepDataSourceSettingsOdbcFrame(nullptr, "odbc", "ODBC"); },
         "ODBC Contact Replication Manual.pdf"},
    };
    for (const auto& [make, pdf] : pages) {
        std::unique_ptr<TWizardStepDataSourceSettingsFrame> page(make());
        page->Initialize();
        page->show();
        auto* icon = page->findChild<QLabel*>(QStringLiteral("Image_HelpPdf"));
        ASSERT_FALSE(icon->isHidden()) << pdf.toStdString();
        // Removes what the previous round left behind; otherwise the wait below could pick up the
        // address of the page before.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        QTest::mouseClick(icon, Qt::LeftButton);
        EXPECT_EQ(WaitForOpenedAddress(), ApplicationsFolder() + u'/' + pdf);
    }
}

// A help PDF that the opener cannot open is told in an error box that names it; the page goes on.
TEST_F(SettingsFrameTest, AHelpPdfThatCannotBeOpenedIsToldInAnErrorBox) {
    TScopedErrorBoxRecorder boxes;
    QStringList& shown = boxes.Shown();
    // Puts an opener in place that ends with exit code 1, for as long as this object lives.
    const TScopedOpener failing("exit 1\n");
    TWizardStepDataSourceSettingsExcelFrame page(nullptr, "excel", "Excel");
    page.SetOnTranslate([](QObject*, const QString& aText) { return u'~' + aText; });
    page.Initialize();
    page.show();
    QTest::mouseClick(page.findChild<QLabel*>(QStringLiteral("Image_HelpPdf")), Qt::LeftButton);
    // The failure is not known when the click returns, so events are processed until a box is
    // recorded or the time runs out.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !shown.isEmpty(); }, 10000));
    // Only the sentence is translated; the path follows on a line of its own, unchanged.
    EXPECT_EQ(shown, QStringList{"~Unable to open the file\n" + ApplicationsFolder() + "/Excel.pdf"});
}

TEST_F(SettingsFrameTest, NextStartsOneTestReadOfFiftyRowsAndNothingWhileWaiting) {
    // Above 2147483647, the largest signed 32-bit value. Printed as a signed number it would read
    // -1294967296.
    mTick = 3000000000u;
    EXPECT_FALSE(mPage->FinishConfiguration());
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Kind, QStringLiteral("AtlasCRM"));
    // The unsigned tick count: ten digits, no sign.
    EXPECT_EQ(mRequests[0].Id, QStringLiteral("3000000000"));
    EXPECT_EQ(mRequests[0].Count, 50);
    // The request carries the settings the page reports, not a set of its own.
    EXPECT_TRUE(SameIdentifierValueArray(mRequests[0].Settings, mPage->DatasourceSettings()));
    EXPECT_EQ(mPage->AsyncRequestIdentifier(), QStringLiteral("3000000000"));
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForData);
    EXPECT_EQ(StateText(), QStringLiteral("Checking Atlas CRM"));

    // The page is still waiting, so this second Next sends nothing and the count stays at one.
    EXPECT_FALSE(mPage->FinishConfiguration());
    EXPECT_EQ(mRequests.size(), 1u);

    // Waiting for an info answer blocks Next too.
    TTestSettingsFrame other(nullptr);
    // Shares the source with the first page. The tick has not moved, so the next identifier is one
    // higher: 3000000001.
    Wire(other);
    other.RequestDatasourceInfo(QStringLiteral("sheets"));
    EXPECT_EQ(other.State(), eDataSourceSettingsFrameStateWaitingForInfo);
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].Info, QStringLiteral("sheets"));
    EXPECT_EQ(mRequests[1].Id, QStringLiteral("3000000001"));
    EXPECT_FALSE(other.FinishConfiguration());
    EXPECT_EQ(mRequests.size(), 2u);
    // An answer with neither a reason nor a result still ends the wait.
    EXPECT_TRUE(other.DeliverDatasourceRequestInfoResponse(QStringLiteral("3000000001"), QString(), nullptr));
    EXPECT_EQ(other.State(), eDataSourceSettingsFrameStateIdle);
    // Both pages report to this counter, and only the delivered answer raised it. Starting a
    // request is not reported as a change.
    EXPECT_EQ(mStateChanges, 1);
}

TEST_F(SettingsFrameTest, DataAnswersFillThePreviewOrShowWhyNot) {
    const QString error = QStringLiteral("An error occurred while executing this request");
    const QString good = R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"n","FieldType":"Name"}],
                            "DatasourceRows":[["Ann"]]})";
    // The containers are checked strictly and their contents loosely. A missing array or an entry
    // of the wrong kind fails the whole answer, but a field without members or with a number as
    // its label still counts. Rows may have different lengths, as the last case shows with 0, 1
    // and 2 cells for two fields.
    const struct {
        const char* mName;
        QString mFailReason;
        const char* mJson;
        QString mStateText;
        std::size_t mFields;
        std::size_t mRows;
    } cases[] = {
        {"fail reason shown unchanged", "Failed to send message to the Quorvane Configuration Service", "{}",
         "Failed to send message to the Quorvane Configuration Service", 0, 0},
        {"no result", "", nullptr, error, 0, 0},
        {"empty arrays", "", R"({"DatasourceFields":[],"DatasourceRows":[]})", "Data read successfully", 0, 0},
        {"rows missing", "", R"({"DatasourceFields":[{"FieldLabel":"Name"}]})", error, 0, 0},
        {"fields missing", "", R"({"DatasourceRows":[["Ann"]]})", error, 0, 0},
        {"fields not an array", "", R"({"DatasourceFields":{},"DatasourceRows":[]})", error, 0, 0},
        {"a field not an object", "", R"({"DatasourceFields":["Name"],"DatasourceRows":[]})", error, 0, 0},
        {"a row not an array", "", R"({"DatasourceFields":[],"DatasourceRows":["Ann"]})", error, 0, 0},
        {"result not an object", "", R"([1,2])", error, 0, 0},
        {"two fields, three rows", "",
         R"({"DatasourceFields":[{},{"FieldLabel":1}],"DatasourceRows":[[],["a"],["b","c"]]})",
         "Data read successfully", 2, 3},
    };
    for (const auto& answerCase : cases) {
        // Each answer follows a good one, so a failure must empty what was there.
        NextAndAnswer(QString(), good.toUtf8().constData());
        // Makes sure there is a row to lose; without it the failing cases would pass on a preview
        // that was empty from the start.
        ASSERT_EQ(mPage->PreviewRows().size(), 1u);
        // The good answer has already asked the wizard to go on, and that entry must not be taken
        // for one from the case under test.
        mNexts.clear();
        const int changes = mStateChanges;
        // On only for the answer under test, so that the tilde tells the page's own texts from a
        // reason passed through.
        mTranslate = true;
        NextAndAnswer(answerCase.mFailReason, answerCase.mJson);
        mTranslate = false;
        const bool success = answerCase.mStateText == QStringLiteral("Data read successfully");
        // The success text and the general error are the page's own and get the tilde. Any other
        // text is the fail reason, expected just as it came.
        const QString shown =
            answerCase.mStateText == error || success ? "~" + answerCase.mStateText : answerCase.mStateText;
        EXPECT_EQ(StateText(), shown) << answerCase.mName;
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle) << answerCase.mName;
        EXPECT_EQ(mPage->PreviewFields().size(), answerCase.mFields) << answerCase.mName;
        EXPECT_EQ(mPage->PreviewRows().size(), answerCase.mRows) << answerCase.mName;
        // Success and failure each report one change; Next in the same round adds none.
        EXPECT_EQ(mStateChanges, changes + 1) << answerCase.mName;
        // Only a read test moves the wizard on, without asking the page again.
        EXPECT_EQ(mNexts, success ? std::vector<bool>{true} : std::vector<bool>()) << answerCase.mName;
    }
}

TEST_F(SettingsFrameTest, PreviewCellsAndFieldsAreTextAsTheAnswerWroteThem) {
    NextAndAnswer(QString(), R"({"DatasourceFields":[
            {"FieldLabel":"Phone","Identifier":"p","FieldType":"Phone","FieldDefinition":"x","Disabled":true},
            {"FieldLabel":5,"Identifier":null,"FieldType":["Name"]}],
        "DatasourceRows":[["Ann",1.50,-2e3,true,false,null,{"a":1},[1],""]],
        "DatasourceSettings":{"Token":"t1","Port":8080}})");
    const auto fields = mPage->PreviewFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].FieldLabel, QStringLiteral("Phone"));
    EXPECT_EQ(fields[0].Identifier, QStringLiteral("p"));
    EXPECT_EQ(fields[0].FieldType, QStringLiteral("Phone"));
    // Never taken from the answer.
    EXPECT_TRUE(fields[0].FieldDefinition.isEmpty());
    EXPECT_TRUE(fields[0].DefaultTestValue.isEmpty());
    EXPECT_FALSE(fields[0].Disabled);
    // Members that are no text read as empty.
    EXPECT_TRUE(fields[1].FieldLabel.isEmpty());
    EXPECT_TRUE(fields[1].Identifier.isEmpty());
    EXPECT_TRUE(fields[1].FieldType.isEmpty());
    const TStringArrayArray rows = mPage->PreviewRows();
    ASSERT_EQ(rows.size(), 1u);
    // Numbers keep the spelling of the answer, so 1.50 does not become 1.5 and -2e3 is not worked
    // out. True, false and null turn into their names, while an object, an array and an empty
    // string give an empty cell. The row keeps its nine cells although there are only two fields.
    EXPECT_EQ(rows[0], (QStringList{"Ann", "1.50", "-2e3", "true", "false", "null", "", "", ""}));
    ASSERT_TRUE(mPage->Returned.has_value());
    // The number under Port counts as well, not just the text under Token.
    EXPECT_EQ(mPage->Returned->size(), 2u);
    EXPECT_EQ(GetIdentifierValue(*mPage->Returned, QStringLiteral("Token"), QVariant()).toString(),
              QStringLiteral("t1"));
    // Without the member the page is handed an empty array.
    NextAndAnswer(QString(), R"({"DatasourceFields":[],"DatasourceRows":[],"DatasourceSettings":[1]})");
    // Here the member is an array instead of an object. The page is still called, and the empty
    // array replaces the two entries from the answer before.
    EXPECT_TRUE(mPage->Returned->empty());
}

TEST_F(SettingsFrameTest, AnimatedStateTextGainsADotEachSecondUntilAStaticTextReplacesIt) {
    EXPECT_FALSE(mPage->FinishConfiguration());
    QStringList shown;
    // Five texts take turns: one to four dots, then none. The sixth tick is there to show that the
    // turn starts again with one dot.
    for (int second = 0; second < 6; ++second) {
        mPage->SecondTick();
        shown.append(StateText());
    }
    EXPECT_EQ(shown, (QStringList{"Checking Atlas CRM.", "Checking Atlas CRM..", "Checking Atlas CRM...",
                                  "Checking Atlas CRM....", "Checking Atlas CRM", "Checking Atlas CRM."}));
    EXPECT_EQ(mPage->GetStateLabelTop(), 159);
    // The reason is a static text and ends the animation, so the two ticks that follow must not
    // add dots to it.
    mPage->DeliverDatasourceRequestDataResponse(mPage->AsyncRequestIdentifier(), QStringLiteral("Refused"), nullptr);
    mPage->SecondTick();
    mPage->SecondTick();
    EXPECT_EQ(StateText(), QStringLiteral("Refused"));
}

TEST_F(SettingsFrameTest, AnswersReachThePageOnlyForItsOutstandingRequest) {
    EXPECT_FALSE(mPage->FinishConfiguration());
    const QString id = mPage->AsyncRequestIdentifier();
    // An empty identifier, a foreign one, and the right one with a digit added: the match has to
    // be exact, not just on the beginning.
    for (const QString& other : {QString(), QStringLiteral("999"), id + "0"})
        EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(other, QStringLiteral("x"), nullptr));
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForData);
    // Refused answers leave no trace: the page keeps waiting and reports nothing.
    EXPECT_EQ(mStateChanges, 0);

    EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(id, QStringLiteral("Timeout"), nullptr));
    // The answer uses up the identifier, which is why a repeated one is refused and the first text
    // stays.
    EXPECT_TRUE(mPage->AsyncRequestIdentifier().isEmpty());
    // The same answer again finds nothing waiting.
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(id, QStringLiteral("Again"), nullptr));
    EXPECT_EQ(StateText(), QStringLiteral("Timeout"));
    EXPECT_EQ(mStateChanges, 1);
}

// The user presses Next again as soon as a failure is shown: the new request, made in the same tick, stays
// outstanding and its own answer arrives.
TEST_F(SettingsFrameTest, ANewRequestDuringAnAnswerStaysOutstanding) {
    EXPECT_FALSE(mPage->FinishConfiguration());
    const QString first = mPage->AsyncRequestIdentifier();
    mOnStateChanged = [this] {
        mOnStateChanged = nullptr;
        mPage->FinishConfiguration();
    };
    // The second request is made while this call is still running. If the page forgot its
    // identifier only after reporting the change, it would wipe out the new one and the second
    // answer would find nothing waiting.
    EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(first, QStringLiteral("Timeout"), nullptr));
    ASSERT_EQ(mRequests.size(), 2u);
    const QString second = mRequests[1].Id;
    // The tick is the same for both, so the source alone has to keep them apart. With equal
    // identifiers a late first answer would be taken for the second.
    EXPECT_NE(second, first);
    EXPECT_EQ(mPage->AsyncRequestIdentifier(), second);
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForData);
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(first, QString(), nullptr));
    // The page is already waiting, so the Next in this helper sends nothing and the answer goes to
    // the second request. The count below therefore stays at two.
    NextAndAnswer(QString(), R"({"DatasourceFields":[],"DatasourceRows":[]})");
    EXPECT_EQ(mRequests.size(), 2u);
    // One entry only, from the successful second answer; the timeout did not move the wizard.
    EXPECT_EQ(mNexts, std::vector<bool>{true});
}

// A page the wizard leaves while it waits forgets the request, so its late answer is dropped and Next on the
// page, when the user comes back, starts a new one.
TEST_F(SettingsFrameTest, APageLeftWhileWaitingStartsAfreshWhenShownAgain) {
    // A widget that is not visible gets no hide event, so the wizard has to be shown before
    // leaving the page can have an effect.
    mWizard.show();
    EXPECT_FALSE(mPage->FinishConfiguration());
    const QString first = mPage->AsyncRequestIdentifier();
    mPage->hide();
    EXPECT_TRUE(mPage->AsyncRequestIdentifier().isEmpty());
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
    // The checking text goes too, since nothing is being checked any more.
    EXPECT_TRUE(StateText().isEmpty());
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(first, QString(), nullptr));

    mPage->show();
    EXPECT_FALSE(mPage->FinishConfiguration());
    ASSERT_EQ(mRequests.size(), 2u);
    // The tick has not moved since the first request, yet the identifier is new, so a late first
    // answer cannot end this wait.
    EXPECT_NE(mRequests[1].Id, first);
    // The whole wizard closing counts as leaving too.
    mWizard.hide();
    EXPECT_TRUE(mPage->AsyncRequestIdentifier().isEmpty());
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);

    // A page that waits for nothing keeps what it shows.
    mWizard.show();
    NextAndAnswer(QStringLiteral("Refused"), nullptr);
    mPage->hide();
    EXPECT_EQ(StateText(), QStringLiteral("Refused"));
}

} // namespace
