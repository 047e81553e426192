/*
 * Walks the recognition wizard through its pages the way a user would and checks the record it
 * hands back in mFinished. The fixture plugs the real fields and notification frames into mWizard
 * through creator callbacks, while the scripts page is a test frame. What is set on the fields
 * page travels on to the notification page, which shows fields by their labels but stores them as
 * placeholders. Each test has to move with Next and Back in page order, because the frames are
 * looked up through the page that is visible at that moment.
 */
#include "FieldMenuTestSupport.h"
#include "WizardFormTestSupport.h"

#include "Unit_QuorvaneConfiguration2014VirtualColumnConfigurationForm.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// The wizard with the program's fields and notification pages.
class WizardPagesTest : public WizardFormTest {
protected:
    void SetUp() override {
        WizardFormTest::SetUp();
        mWizard->SetFieldsFrameCreator([](QWidget* aOwner, const TFields& aFields, const TStringArrayArray& aRows,
                                          const QString& aKind, const TFieldTypesArray* aFieldTypes) {
            return new TWizardStepDataSourceFieldsFrame(aOwner, aFields, aRows, aKind, aFieldTypes);
        });
        // A settings page that only reads: its kind's own page is not what these runs are about.
        mWizard->SetOnGetDatasourceTypeStepFrame([](QObject*, QWidget* aOwner, const QString& aKind) {
            return new TWizardStepDataSourceSettingsFrame(aOwner, aKind, aKind);
        });
        mWizard->SetClientNotificationFrameCreator([](QWidget* aOwner, const TFields& aFields, bool aSingle) {
            return new TWizardStepClientNotificationFrame(aOwner, aFields, aSingle);
        });
    }

    void TearDown() override {
        // The modal handler is set through TDialogService itself, not through the fixture, so it
        // has to be cleared here. Otherwise a later test that opens a dialog could run this test's
        // handler, whose cast expects one dialog class.
        TDialogService::SetOnModal({});
        WizardFormTest::TearDown();
    }

    // Picks the entry by its shown text from the field menu of the visible page. The field goes in
    // at the text cursor, so tests place the cursor first.
    void Choose(const QString& aShown) { ChooseFromFieldMenu(Visible(), aShown); }
};

TEST_F(WizardPagesTest, ARunStoresTheEditedFieldsAndTheComposedNotification) {
    Start();
    Custom();
    CommandLink("Excel file");
    Next();
    AnswerTestRead();
    auto* fields = VisibleAs<TWizardStepDataSourceFieldsFrame>();

    // Without a phone number the page is not left.
    auto* kind = fields->findChild<QComboBox*>("ComboBox_FieldType0");
    // The field type's enum value doubles as the row in the combo box, so the order of the rows
    // has to match the enum.
    kind->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypeCustomField);
    Next();
    EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceFields);
    EXPECT_EQ(fields->findChild<QLabel*>("Label_StopReason")->text(), "At least one field must be a phone number");
    kind->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber);

    // The handler plays the user in the modal dialog, so it must be set before the click that
    // opens it. The cast to a reference throws if another kind of dialog appears, and the returned
    // Accepted is what makes the column count as confirmed.
    TDialogService::SetOnModal([](QDialog& aDialog) {
        auto& dialog = dynamic_cast<TQuorvaneConfiguration2014VirtualColumnConfigurationForm&>(aDialog);
        dialog.SetColumnCaption("Short");
        dialog.SetColumnDefinition("$LEFT(Company,3)");
        return int(QDialog::Accepted);
    });
    Click(fields->findChild<QAbstractButton*>("Button_AddColumn"));
    // Runs what the click left in the event queue before the page is left.
    QCoreApplication::processEvents();
    Next();
    PassOptions();

    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepClientNotification);
    auto* body = Visible()->findChild<QTextEdit*>("RichEdit_NotificationTemplate");
    // The proposed text already has a line for the column just added, but none for the phone
    // number field. Only labels are visible here; the placeholders behind them show up in the
    // stored body.
    EXPECT_EQ(body->toPlainText(), "Company: Company\nShort: Short\nCaller number: Caller number\n"
                                   "Application name: Application name");
    QTextCursor end = body->textCursor();
    end.movePosition(QTextCursor::End);
    // textCursor() returns a copy, so moving it has no effect on the edit until it is set back.
    body->setTextCursor(end);
    // The new paragraph becomes a separate entry, the fifth, in the stored body.
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, "Tel ");
    Choose("Phone");
    Next();

    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://atlas/$(Phone)")});
    Next();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepFinish);
    Next();

    ASSERT_TRUE(mFinished.has_value());
    const TFields& stored = mFinished->DatasourceFields;
    // Asserted rather than expected, since the lines below index up to stored[2].
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].FieldType, "Phone number");
    EXPECT_EQ(stored[0].DefaultTestValue, "0201234567");
    EXPECT_EQ(stored[1].FieldLabel, "Company");
    EXPECT_EQ(stored[1].DefaultTestValue, "Atlas");
    EXPECT_FALSE(stored[1].Disabled);
    EXPECT_EQ(stored[2].FieldLabel, "Short");
    EXPECT_EQ(stored[2].Identifier, "-1");
    EXPECT_EQ(stored[2].FieldType, "Custom field");
    EXPECT_EQ(stored[2].FieldDefinition, "$LEFT(Company,3)");
    // The definition is evaluated on the test values: $LEFT(Company,3) of "Atlas" gives "Atl".
    EXPECT_EQ(stored[2].DefaultTestValue, "Atl");
    EXPECT_FALSE(stored[2].Disabled);
    EXPECT_EQ(mFinished->NotificationTemplate.Header, "Incoming call");
    // One string per line of the text. Fields of the data source are written as $(label), the
    // caller number and application name as #(name).
    EXPECT_EQ(mFinished->NotificationTemplate.Body,
              (QStringList{"Company: $(Company)", "Short: $(Short)", "Caller number: #(Caller number)",
                           "Application name: #(Application name)", "Tel $(Phone)"}));
}

TEST_F(WizardPagesTest, AOnePageNotificationEditStoresTheTemplateOnOK) {
    StartUpdate(Recognition(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    auto* page = VisibleAs<TWizardStepClientNotificationFrame>();
    // With a single page to edit, the same button ends the run, so the Next() below finishes it.
    EXPECT_EQ(Button("Button_Next")->text(), "OK");
    auto* body = page->findChild<QTextEdit*>("RichEdit_NotificationTemplate");
    EXPECT_EQ(body->toPlainText(), "Firm");
    QTextCursor end = body->textCursor();
    end.movePosition(QTextCursor::End);
    body->setTextCursor(end);
    Choose("Tel");
    Next();
    ASSERT_TRUE(mFinished.has_value());
    EXPECT_EQ(mFinished->UpdateType, eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    EXPECT_EQ(mFinished->NotificationTemplate.Header, "Call");
    // No Return was typed, so the chosen field follows directly on the same line and the body
    // stays one string.
    EXPECT_EQ(mFinished->NotificationTemplate.Body, QStringList{"$(Firm)$(Tel)"});
}

// An update run in which one field is renamed on the revisited fields page keeps the recognition's notification and
// scripts: the pages made anew show them, and Finish sends them.
TEST_F(WizardPagesTest, ARenamedFieldInAnUpdateKeepsTheNotificationAndScripts) {
    const TEventRecord record = Recognition();
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    Next();
    AnswerTestRead();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceFields);
    Next();
    PassOptions();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepClientNotification);
    // Two steps back, because the options page lies between the notification and the fields page.
    Back();
    Back();
    auto* label = VisibleAs<TWizardStepDataSourceFieldsFrame>()->findChild<QLineEdit*>("Edit_Field0");
    ASSERT_NE(label, nullptr);
    // Selecting everything makes the typed text replace the old label instead of adding to it.
    label->selectAll();
    QTest::keyClicks(label, "Telephone");
    Next();
    PassOptions();

    // The frame is looked up again after the rename, since the page seen before going back may
    // have been replaced.
    auto* body =
        VisibleAs<TWizardStepClientNotificationFrame>()->findChild<QTextEdit*>("RichEdit_NotificationTemplate");
    EXPECT_EQ(body->toPlainText(), "Firm");
    Next();
    EXPECT_TRUE(SameScriptArray(VisibleAs<TTestScriptsFrame>()->ScriptList, record.Scripts));
    Next();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepFinish);
    Next();

    ASSERT_TRUE(mFinished.has_value());
    ASSERT_EQ(mFinished->DatasourceFields.size(), 2u);
    EXPECT_EQ(mFinished->DatasourceFields[0].FieldLabel, "Telephone");
    // Compared with the record the run started from, so a template rebuilt from default lines
    // would fail here.
    EXPECT_TRUE(SameNotificationTemplateRecord(mFinished->NotificationTemplate, record.NotificationTemplate));
    ASSERT_EQ(mFinished->Scripts.size(), 1u);
    EXPECT_EQ(mFinished->Scripts[0].WebPage, record.Scripts[0].WebPage);
}

} // namespace
