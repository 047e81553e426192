/*
 * Tests the behaviour a wizard page inherits from its base class: events with and without
 * handlers, the forwarders handed to dialogs, layout and captions, and the matching of answers to
 * requests. A small subclass makes the base's protected operations callable and writes the calls
 * it receives into a list of strings, which the tests compare with expected text. The fixture
 * gives each test a new page whose clock stands still, so request identifiers are predictable. A
 * request takes a new identifier, stores it on the page as the outstanding one, and is answered
 * through a deliver method that accepts only that identifier. The remaining tests check the
 * identifier source by itself and the link panel a page creates.
 */
#include "../TestApplication.h"
#include "Unit_WizardStepFrame.h"

#include "Unit_KeyPressPanel.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page that opens the base's protected operations to the tests and records what the wizard calls on it.
class TTestStepFrame : public TWizardStepFrame {
public:
    using TWizardStepFrame::TWizardStepFrame;

    using TWizardStepFrame::CreateLinkPanel;
    using TWizardStepFrame::FireCommandNextEvent;
    using TWizardStepFrame::FireDatasourceRequestDataEvent;
    using TWizardStepFrame::FireDatasourceRequestInfoEvent;
    using TWizardStepFrame::FireGetApplicationDatasourceCountEvent;
    using TWizardStepFrame::FireGetApplicationDatasourceDescriptionEvent;
    using TWizardStepFrame::FireGetApplicationDatasourceHelpPdfEvent;
    using TWizardStepFrame::FireGetApplicationDatasourceIdEvent;
    using TWizardStepFrame::FireGetCurrentLanguageIdEvent;
    using TWizardStepFrame::FireGetDatasourceTypeBaseMethodEvent;
    using TWizardStepFrame::FireGetDatasourceTypeCloudMethodEvent;
    using TWizardStepFrame::FireGetDatasourceTypeCountEvent;
    using TWizardStepFrame::FireGetDatasourceTypeHeaderEvent;
    using TWizardStepFrame::FireGetDatasourceTypeHiddenMethodEvent;
    using TWizardStepFrame::FireGetDatasourceTypeIdentifierEvent;
    using TWizardStepFrame::FireGetDatasourceTypeSubheaderEvent;
    using TWizardStepFrame::FireGetScriptAvailabilityRecordEvent;
    using TWizardStepFrame::FireGetScriptCountEvent;
    using TWizardStepFrame::FireGetScriptFilenameEvent;
    using TWizardStepFrame::FireLogEvent;
    using TWizardStepFrame::FireShowWizardFormEvent;
    using TWizardStepFrame::FireStateChangedEvent;
    using TWizardStepFrame::FireTestScriptEvent;
    using TWizardStepFrame::FireTranslateEvent;
    using TWizardStepFrame::ForwardGetCurrentLanguageId;
    using TWizardStepFrame::ForwardGetScriptAvailabilityRecord;
    using TWizardStepFrame::ForwardGetScriptCount;
    using TWizardStepFrame::ForwardGetScriptFilename;
    using TWizardStepFrame::ForwardTestScript;
    using TWizardStepFrame::ForwardTranslate;
    using TWizardStepFrame::GetHeaderWidth;
    using TWizardStepFrame::NewRequestIdentifier;

    // No test here reads the step type, so the value only has to be a valid member of the enum.
    TQuorvane2014ConfigurationStepEnum StepType() const override { return eQuorvane2014ConfigurationStepFinish; }
    void ApplyStaticLanguage() override { Calls.append(QStringLiteral("ApplyStaticLanguage")); }
    void AdjustLayout() override { Calls.append(QStringLiteral("AdjustLayout")); }
    // Packs both arguments into one entry so a test can check them with a single string. A reason
    // of "Timeout" with a result gives "Data Timeout result"; an empty reason with a null result
    // leaves "Data " with its trailing space.
    void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) override {
        Calls.append(QStringLiteral("Data ") + aFailReason + (aDataResult ? QStringLiteral(" result") : QString()));
        // Runs inside the delivery of the answer, which lets a test start a new request at that
        // moment. The check is needed because calling an empty std::function throws.
        if (OnAnswer)
            OnAnswer();
    }
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override {
        Calls.append(QStringLiteral("Info ") + aFailReason + (aInfoResult ? QStringLiteral(" result") : QString()));
    }

    // Entries stay in call order and pile up for the life of the page, so a test that looks at a
    // later phase clears the list first.
    QStringList Calls;
    std::function<void()> OnAnswer;
};

class WizardStepFrameTest : public testing::Test {
protected:
    // Qt needs a QApplication before the first widget is constructed, and SetUp already builds
    // one, so the application has to exist before the suite's first test.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        mPage = std::make_unique<TTestStepFrame>(nullptr);
        // Replaces the source that pages otherwise share, so identifiers don't depend on the real
        // clock or on earlier tests. With the tick fixed at 1000, a page's first identifier is
        // "1000" and its second "1001".
        mPage->SetRequestIdentifierSource(std::make_shared<TRequestIdentifierSource>([this] { return mTick; }));
    }

    quint32 mTick = 1000;
    // Declared after mTick, so it is destroyed first; the page's identifier source reads mTick
    // through the captured fixture pointer.
    std::unique_ptr<TTestStepFrame> mPage;
};

// Checks the state right after construction, before Initialize or a caption setter has run.
TEST_F(WizardStepFrameTest, NewPageHasTheFormsLayoutAndNoRequest) {
    EXPECT_EQ(mPage->size(), QSize(758, 498));
    EXPECT_EQ(mPage->palette().color(QPalette::Window), QColor(Qt::white));
    auto* header = mPage->findChild<QLabel*>(QStringLiteral("Label_Header"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("Page"));
    EXPECT_EQ(header->pos(), QPoint(12, 16));
    EXPECT_EQ(header->font().pixelSize(), 16);
    EXPECT_EQ(header->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_TRUE(mPage->AsyncRequestIdentifier().isEmpty());
    // The test subclass overrides none of these three queries, so the answers are the base class's
    // defaults: not a single-frame wizard, and no objection to proceeding or finishing.
    EXPECT_FALSE(mPage->SingleFrameWizard());
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(mPage->FinishConfiguration());
}

// With no handler set, a query still returns a usable value: the text itself for a translation, 9
// for the language, 0 for counts, an empty string for texts and false for yes/no questions.
// Callers can therefore fire events without first checking for a handler.
TEST_F(WizardStepFrameTest, UnassignedEventsGiveTheirFallbacks) {
    TQuorvane2014CommunicationReplicatorScriptRecord script;
    EXPECT_EQ(mPage->FireTranslateEvent(QStringLiteral("Sign in")), QStringLiteral("Sign in"));
    EXPECT_EQ(mPage->FireGetCurrentLanguageIdEvent(), 9);
    EXPECT_EQ(mPage->FireGetApplicationDatasourceCountEvent(), 0);
    EXPECT_EQ(mPage->FireGetDatasourceTypeCountEvent(), 0);
    EXPECT_EQ(mPage->FireGetScriptCountEvent(), 0);
    EXPECT_TRUE(mPage->FireGetApplicationDatasourceDescriptionEvent(QStringLiteral("a")).isEmpty());
    EXPECT_TRUE(mPage->FireGetApplicationDatasourceIdEvent(0).isEmpty());
    EXPECT_TRUE(mPage->FireGetApplicationDatasourceHelpPdfEvent().isEmpty());
    EXPECT_TRUE(mPage->FireGetDatasourceTypeIdentifierEvent(0).isEmpty());
    EXPECT_TRUE(mPage->FireGetDatasourceTypeHeaderEvent(QStringLiteral("excel")).isEmpty());
    EXPECT_TRUE(mPage->FireGetDatasourceTypeSubheaderEvent(QStringLiteral("excel")).isEmpty());
    EXPECT_TRUE(mPage->FireGetScriptFilenameEvent(0).isEmpty());
    EXPECT_FALSE(mPage->FireGetDatasourceTypeBaseMethodEvent(QStringLiteral("excel")));
    EXPECT_FALSE(mPage->FireGetDatasourceTypeCloudMethodEvent(QStringLiteral("Act")));
    EXPECT_FALSE(mPage->FireGetDatasourceTypeHiddenMethodEvent(QStringLiteral("Zendesk")));
    EXPECT_FALSE(mPage->FireTestScriptEvent(script, {}));
    // The record has no single fallback value to compare, so its fields are checked one by one: an
    // empty caption, a false flag and empty requirement lists.
    const TScriptAvailabilityRecord record = mPage->FireGetScriptAvailabilityRecordEvent(QStringLiteral("a.xml"));
    EXPECT_TRUE(record.Caption.isEmpty());
    EXPECT_FALSE(record.UnlinkedScript);
    EXPECT_TRUE(record.RequiredRecognitionFields.isEmpty());
    EXPECT_TRUE(record.RequiredRecognitionTypes.empty());
    // Notifications without a handler do nothing.
    mPage->FireCommandNextEvent(true);
    mPage->FireDatasourceRequestDataEvent(QStringLiteral("excel"), QStringLiteral("1"), {}, 50);
    mPage->FireDatasourceRequestInfoEvent(QStringLiteral("excel"), QStringLiteral("1"), {}, QStringLiteral("sheets"));
    mPage->FireLogEvent(QStringLiteral("line"));
    mPage->FireShowWizardFormEvent(false);
    mPage->FireStateChangedEvent();
}

// Handlers must receive the page as sender along with the arguments as fired, and their return
// value must come back to the caller. The answers differ from the fallbacks, for example 7 instead
// of 9 and 139 instead of 0, so a handler that was skipped would show.
TEST_F(WizardStepFrameTest, AssignedEventsHearThePageAndItsArguments) {
    QStringList heard;
    QObject* const page = mPage.get();
    // Shared by the handlers to check the sender and note the call. They capture this helper and
    // the list by reference while the page lives on in the fixture, so the events may be fired
    // only within this test body.
    const auto from = [&](QObject* aSender, const QString& aWhat) {
        EXPECT_EQ(aSender, page) << aWhat.toStdString();
        heard.append(aWhat);
    };
    mPage->SetOnTranslate([&](QObject* aSender, const QString& aText) {
        from(aSender, QStringLiteral("Translate ") + aText);
        return QStringLiteral("Anmelden");
    });
    mPage->SetOnGetCurrentLanguageId([&](QObject* aSender) {
        from(aSender, QStringLiteral("Language"));
        return quint16(7);
    });
    mPage->SetOnGetDatasourceTypeCount([&](QObject* aSender) {
        from(aSender, QStringLiteral("Count"));
        return 139;
    });
    mPage->SetOnGetDatasourceTypeIdentifier([&](QObject* aSender, int aIndex) {
        from(aSender, QStringLiteral("Identifier %1").arg(aIndex));
        return QStringLiteral("excel");
    });
    mPage->SetOnGetDatasourceTypeHiddenMethod([&](QObject* aSender, const QString& aKind) {
        from(aSender, QStringLiteral("Hidden ") + aKind);
        return true;
    });
    mPage->SetOnGetScriptAvailabilityRecord([&](QObject* aSender, const QString& aFile) {
        from(aSender, QStringLiteral("Availability ") + aFile);
        TScriptAvailabilityRecord record;
        record.Caption = QStringLiteral("Open CRM");
        return record;
    });
    mPage->SetOnTestScript([&](QObject* aSender, const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                               const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
        from(aSender, QStringLiteral("Test %1 %2").arg(aScript.Name).arg(aFields.size()));
        return true;
    });
    mPage->SetOnDatasourceRequestData([&](QObject* aSender, const QString& aKind, const QString& aRequest,
                                          const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                          int aCount) {
        // The two-string form of arg fills %1 and %2 in one pass, so a percent sign in the first
        // text can't be taken for a placeholder. The call below with one setting and a count of 50
        // gives "Data excel 12 1 50".
        from(aSender, QStringLiteral("Data %1 %2 %3 %4").arg(aKind, aRequest).arg(aSettings.size()).arg(aCount));
    });
    mPage->SetOnCommandNext(
        [&](QObject* aSender, bool aForce) { from(aSender, QStringLiteral("Next %1").arg(aForce)); });
    mPage->SetOnStateChanged([&](QObject* aSender) { from(aSender, QStringLiteral("State")); });

    TQuorvane2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Dial");
    EXPECT_EQ(mPage->FireTranslateEvent(QStringLiteral("Sign in")), QStringLiteral("Anmelden"));
    EXPECT_EQ(mPage->FireGetCurrentLanguageIdEvent(), 7);
    EXPECT_EQ(mPage->FireGetDatasourceTypeCountEvent(), 139);
    EXPECT_EQ(mPage->FireGetDatasourceTypeIdentifierEvent(37), QStringLiteral("excel"));
    EXPECT_TRUE(mPage->FireGetDatasourceTypeHiddenMethodEvent(QStringLiteral("Zendesk")));
    EXPECT_EQ(mPage->FireGetScriptAvailabilityRecordEvent(QStringLiteral("a.xml")).Caption, QStringLiteral("Open CRM"));
    // The braces build an array of two default field records, which the handler reports as the 2
    // in "Test Dial 2".
    EXPECT_TRUE(mPage->FireTestScriptEvent(script, {{}, {}}));
    mPage->FireDatasourceRequestDataEvent(QStringLiteral("excel"), QStringLiteral("12"), {{}}, 50);
    mPage->FireCommandNextEvent(true);
    mPage->FireStateChangedEvent();
    // Comparing the whole list checks the order and also that each event reached its handler
    // exactly once.
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("Translate Sign in"), QStringLiteral("Language"), QStringLiteral("Count"),
                           QStringLiteral("Identifier 37"), QStringLiteral("Hidden Zendesk"),
                           QStringLiteral("Availability a.xml"), QStringLiteral("Test Dial 2"),
                           QStringLiteral("Data excel 12 1 50"), QStringLiteral("Next 1"), QStringLiteral("State")}));
}

// A dialog the page opens asks its questions through the page's own events.
TEST_F(WizardStepFrameTest, ForwardersAnswerThroughThePagesEvents) {
    // Stands in for the dialog as the sender passed to the forwarders. The handlers must not see
    // it: the list of senders is expected to hold the page three times.
    QObject dialog;
    QList<QObject*> senders;
    mPage->SetOnTranslate([&](QObject* aSender, const QString& aText) {
        senders.append(aSender);
        return aText + QStringLiteral("!");
    });
    mPage->SetOnGetScriptCount([&](QObject* aSender) {
        senders.append(aSender);
        return 4;
    });
    mPage->SetOnGetScriptFilename([&](QObject* aSender, int aIndex) {
        senders.append(aSender);
        return QStringLiteral("script%1.xml").arg(aIndex);
    });
    // The forwarder returns a callable with the handler's signature. Calling it with the dialog as
    // sender fires the page's own event, so the page's handler appends "!" and the result travels
    // back.
    EXPECT_EQ(mPage->ForwardTranslate()(&dialog, QStringLiteral("Name")), QStringLiteral("Name!"));
    EXPECT_EQ(mPage->ForwardGetScriptCount()(&dialog), 4);
    EXPECT_EQ(mPage->ForwardGetScriptFilename()(&dialog, 2), QStringLiteral("script2.xml"));
    EXPECT_EQ(senders, (QList<QObject*>{mPage.get(), mPage.get(), mPage.get()}));
    // Unassigned on the page, the dialog gets the page's fallbacks.
    EXPECT_EQ(mPage->ForwardGetCurrentLanguageId()(&dialog), 9);
    // The forwarder can be taken and called although the page has no handler for the event; the
    // answer is then the same false that firing the event on the page gives.
    EXPECT_FALSE(mPage->ForwardTestScript()(&dialog, {}, {}));
    EXPECT_TRUE(mPage->ForwardGetScriptAvailabilityRecord()(&dialog, QStringLiteral("a.xml")).Caption.isEmpty());
}

TEST_F(WizardStepFrameTest, InitializeSetsTheFontThenTheCaptionsAndResizingAdjustsTheLayout) {
    mPage->Initialize();
    EXPECT_EQ(mPage->font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(mPage->font().pointSize(), 9);
    // Equality with a one-entry list also shows that Initialize applies the captions once and
    // doesn't adjust the layout itself.
    EXPECT_EQ(mPage->Calls, QStringList{QStringLiteral("ApplyStaticLanguage")});
    // Emptied so that an AdjustLayout entry found below must come from showing or resizing the
    // page.
    mPage->Calls.clear();
    mPage->show();
    mPage->resize(800, 600);
    QApplication::processEvents();
    // Looks for the entry instead of comparing the list, because showing and resizing may deliver
    // more than one resize event.
    EXPECT_TRUE(mPage->Calls.contains(QStringLiteral("AdjustLayout")));
}

TEST_F(WizardStepFrameTest, PageHeaderChangesOnlyTheHeaderCaption) {
    auto* header = mPage->findChild<QLabel*>(QStringLiteral("Label_Header"));
    const int shortWidth = mPage->GetHeaderWidth();
    mPage->SetPageHeader(QStringLiteral("Choose the import file containing the contact information"));
    EXPECT_EQ(header->text(), QStringLiteral("Choose the import file containing the contact information"));
    // The longer caption must widen the label at once, without an event loop pass, since the width
    // is read straight after the text is set.
    EXPECT_GT(mPage->GetHeaderWidth(), shortWidth);
    EXPECT_EQ(mPage->GetHeaderWidth(), header->width());
    // The base page accepts a subheader but has no label for it: the header text stays as it was,
    // and the page still holds a single label.
    mPage->SetPageSubHeader(QStringLiteral("ignored"));
    EXPECT_EQ(header->text(), QStringLiteral("Choose the import file containing the contact information"));
    EXPECT_EQ(mPage->findChildren<QLabel*>().size(), 1);
}

// An identifier is the current tick, or the last identifier plus one when the tick isn't above it.
// With ticks 1000, 1000, 1000 the results are 1000, 1001, 1002; with 4294967295 then 5, the 5 is
// too low and the result is 4294967296. That last value needs more than 32 bits, so the source
// must count in a wider type than the tick. The 0, 0 case shows that 0 is a valid first
// identifier.
TEST(RequestIdentifierSourceTest, EachIdentifierExceedsTheLastAsUnsignedDecimal) {
    const struct {
        std::vector<quint32> mTicks;
        QStringList mIdentifiers;
    } cases[] = {
        {{1000, 1500}, {QStringLiteral("1000"), QStringLiteral("1500")}},
        // Two requests in one tick.
        {{1000, 1000, 1000}, {QStringLiteral("1000"), QStringLiteral("1001"), QStringLiteral("1002")}},
        // Above the signed range: ten digits, no sign.
        {{3000000000u}, {QStringLiteral("3000000000")}},
        // The count wraps after 49.7 days; identifiers go on above the last one.
        {{4294967295u, 5}, {QStringLiteral("4294967295"), QStringLiteral("4294967296")}},
        {{0, 0}, {QStringLiteral("0"), QStringLiteral("1")}},
    };
    for (const auto& sourceCase : cases) {
        std::size_t next = 0;
        // A new source for each case keeps the last identifier of one case from raising the next.
        // The clock reads the loop index by reference, so each request sees the tick of its own
        // position.
        TRequestIdentifierSource source([&] { return sourceCase.mTicks.at(next); });
        QStringList identifiers;
        for (; next < sourceCase.mTicks.size(); ++next)
            identifiers.append(source.NewRequestIdentifier());
        EXPECT_EQ(identifiers, sourceCase.mIdentifiers);
    }
}

// Uniqueness belongs to the source, not to the page: at the same tick of 500, the second page gets
// 501 because the first has already taken 500.
TEST_F(WizardStepFrameTest, PagesOfOneSourceNeverShareAnIdentifier) {
    auto source = std::make_shared<TRequestIdentifierSource>([] { return quint32(500); });
    TTestStepFrame first(nullptr);
    TTestStepFrame second(nullptr);
    first.SetRequestIdentifierSource(source);
    second.SetRequestIdentifierSource(source);
    EXPECT_EQ(first.NewRequestIdentifier(), QStringLiteral("500"));
    EXPECT_EQ(second.NewRequestIdentifier(), QStringLiteral("501"));
    // Pages given no source share the program's.
    TTestStepFrame third(nullptr);
    TTestStepFrame fourth(nullptr);
    // Compared as 64-bit numbers, since as text "999" would sort after "1000" and values may pass
    // the 32-bit range. A strict increase is expected even if both pages ask within the same tick.
    const quint64 earlier = third.NewRequestIdentifier().toULongLong();
    EXPECT_LT(earlier, fourth.NewRequestIdentifier().toULongLong());
}

// Delivery returns whether the answer was accepted. A rejected answer must neither call the page
// nor disturb the outstanding identifier; an accepted one clears it, so a repeat is rejected.
TEST_F(WizardStepFrameTest, AnswersReachOnlyTheOutstandingRequestOnce) {
    const QString id = mPage->NewRequestIdentifier();
    mPage->SetAsyncRequestIdentifier(id);

    // Empty and other identifiers are dropped; an empty identifier even when the page waits for none.
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(QString(), QString(), nullptr));
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(QStringLiteral("999"), QString(), nullptr));
    EXPECT_TRUE(mPage->Calls.isEmpty());
    EXPECT_EQ(mPage->AsyncRequestIdentifier(), id);

    const TJsonValue result = TJsonValue::MakeObject();
    // A failure reason doesn't stop the delivery: the outstanding identifier matches, so the page
    // gets both the reason and the result.
    EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(id, QStringLiteral("Timeout"), &result));
    EXPECT_TRUE(mPage->AsyncRequestIdentifier().isEmpty());
    // The same identifier again finds the request answered.
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(id, QString(), nullptr));
    // A single entry, although delivery was tried four times: the three rejected answers left no
    // trace.
    EXPECT_EQ(mPage->Calls, QStringList{QStringLiteral("Data Timeout result")});

    // Data and info answers are matched against the same stored identifier, so the page must be
    // given a new one before the info delivery can succeed.
    mPage->SetAsyncRequestIdentifier(mPage->NewRequestIdentifier());
    EXPECT_TRUE(mPage->DeliverDatasourceRequestInfoResponse(mPage->AsyncRequestIdentifier(), QString(), nullptr));
    EXPECT_EQ(mPage->Calls.last(), QStringLiteral("Info "));
    EXPECT_TRUE(mPage->AsyncRequestIdentifier().isEmpty());
}

// The outstanding identifier must be cleared before the page's response method runs. Clearing it
// afterwards would wipe the identifier that the handler has just stored, and the answer to the
// second request would be dropped.
TEST_F(WizardStepFrameTest, ARequestStartedWhileHandlingAnAnswerStaysOutstanding) {
    QString second;
    // Plays a page that asks for more data as soon as an answer arrives. The tick is still 1000,
    // so the first request is "1000" and this one "1001".
    mPage->OnAnswer = [&] {
        second = mPage->NewRequestIdentifier();
        mPage->SetAsyncRequestIdentifier(second);
    };
    // Both requests in the same tick: the new one still has an identifier of its own.
    const QString first = mPage->NewRequestIdentifier();
    mPage->SetAsyncRequestIdentifier(first);
    EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(first, QString(), nullptr));
    EXPECT_NE(second, first);
    EXPECT_EQ(mPage->AsyncRequestIdentifier(), second);
    // Removed before the second answer is delivered; otherwise the handler would start yet another
    // request and overwrite the identifier being delivered.
    mPage->OnAnswer = nullptr;
    // A late repeat of the first answer is rejected while the second request waits, and the second
    // can still be answered afterwards.
    EXPECT_FALSE(mPage->DeliverDatasourceRequestDataResponse(first, QString(), nullptr));
    EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(second, QString(), nullptr));
}

TEST_F(WizardStepFrameTest, LinkPanelRunsItsClickOnceOnEnter) {
    int clicks = 0;
    TKeyPressPanel* link = mPage->CreateLinkPanel(mPage.get(), QStringLiteral("Restore the default"), clWhite,
                                                  0xFF00001A, QPoint(12, 100), 0, [&](QObject*) { ++clicks; });
    // The page is the panel's Qt parent and deletes it along with itself, so the test keeps a
    // plain pointer and doesn't free it.
    ASSERT_EQ(link->parentWidget(), mPage.get());
    EXPECT_EQ(link->pos(), QPoint(12, 100));
    EXPECT_EQ(LinkLabel(link)->text(), QStringLiteral("Restore the default"));
    // keyClick sends both a press and a release, so a count of exactly one shows that only one of
    // the two triggers the click.
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

} // namespace
