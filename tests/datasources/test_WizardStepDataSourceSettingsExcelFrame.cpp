/*
 * Takes the Excel page through choosing a file, receiving its sheet names, picking a sheet and the
 * test read that follows. Choosing a local file or loading stored settings sends a request for the
 * sheets; the test then plays the answer, and only with a sheet selected may the wizard go on. The
 * dialog answer, the recorded requests and the counters come from the shared base fixture. The
 * position of the state text is checked along the way, because it depends on whether the sheet box
 * is shown.
 */
#include "LocalSourcePageSupport.h"
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class ExcelFrameTest : public LocalSourcePageTest {
protected:
    void SetUp() override {
        LocalSourcePageTest::SetUp();
        mPage =
            MakePage<TWizardStepDataSourceSettingsExcelFrame>(QStringLiteral("excel"), QStringLiteral("Excel file"));
    }

    QComboBox* Sheets() const { return mPage->findChild<QComboBox*>(QStringLiteral("ComboBox_Sheets")); }
    // The dialog's answer is set before the click, since the click is what asks for it. No value
    // stands for a cancelled dialog.
    void Choose(std::optional<QString> aPath) {
        AnswerFileDialog(std::move(aPath));
        mPage->findChild<QPushButton*>(QStringLiteral("Button_ChooseFile"))->click();
    }
    void AnswerSheets(const char* aReply) {
        // The reply lives only until this helper returns, so the page must take the names out of
        // it during the call. The response method is called directly, without matching a request
        // identifier.
        const TJsonValue reply = Json(aReply);
        mPage->DatasourceRequestInfoResponse(QString(), &reply);
    }

    TWizardStepDataSourceSettingsExcelFrame* mPage = nullptr;
};

TEST_F(ExcelFrameTest, AChosenWorkbooksSheetsAreOfferedWithoutTheirDollar) {
    const QString book = LocalFile(QStringLiteral("book.xlsx"));
    Choose(book);
    EXPECT_EQ(mDialogParent, mPage);
    EXPECT_EQ(mDialogFilters, (QStringList{"Excel files (*.xls *.xlsx)", "All files (*)"}));
    EXPECT_EQ(mClears, 1);
    EXPECT_EQ(Text(mPage, "Label_FileName"), book);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Info, QStringLiteral("Sheets"));
    // Only the file goes into the request, as no sheet is known yet.
    EXPECT_EQ(SettingsText(mRequests[0].Settings), Settings(QStringLiteral(R"(File=%1)").arg(book)));
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Reading Excel file sheets"));
    // With the box hidden the text stands at 75; once the box is shown it moves down to 125.
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 75));
    EXPECT_TRUE(Sheets()->isHidden());
    EXPECT_FALSE(mPage->ReadyToProceed());

    // Of the three entries two are offered: the first loses its dollar, the second has none to
    // lose, and the number 7 is dropped because it is no text.
    AnswerSheets(R"({"Sheets":["Contacts$","Data",7]})");
    EXPECT_FALSE(Sheets()->isHidden());
    EXPECT_FALSE(mPage->findChild<QLabel*>(QStringLiteral("Label_Sheets"))->isHidden());
    EXPECT_EQ(Sheets()->count(), 2);
    EXPECT_EQ(Sheets()->itemText(0), QStringLiteral("Contacts"));
    EXPECT_EQ(Sheets()->itemText(1), QStringLiteral("Data"));
    // Nothing is selected for the user, even though the list is filled. Next stays off and the
    // settings have no Sheet key until a choice is made.
    EXPECT_EQ(Sheets()->currentIndex(), -1);
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 125));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), Settings(QStringLiteral(R"(File=%1)").arg(book)));

    // The earlier steps have already raised the counter, so only the difference counts: one
    // selection reports one change.
    const int changes = mStateChanges;
    Sheets()->setCurrentIndex(0);
    EXPECT_EQ(mStateChanges, changes + 1);
    EXPECT_TRUE(mPage->ReadyToProceed());
    // The box shows Contacts, but the settings carry the name as the workbook gave it, with the
    // dollar.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()),
              Settings(QStringLiteral(R"(File=%1|Sheet=Contacts$)").arg(book)));

    mPage->FinishConfiguration();
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].Count, 50);
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Checking file"));
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 125));
    // Empty arrays are enough for a successful read.
    const TJsonValue data = Json(R"({"DatasourceFields":[],"DatasourceRows":[]})");
    mPage->DatasourceRequestDataResponse(QString(), &data);
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("File read successfully"));
}

TEST_F(ExcelFrameTest, StoredSettingsAskForTheSheetsAndSelectTheStoredOneIgnoringCase) {
    // The stored contacts$ matches Contacts$ at index 1, and the settings read back afterwards
    // have the workbook's spelling.
    mPage->SetDatasourceSettings({{"File", "/data/book.xlsx"}, {"Sheet", "contacts$"}});
    EXPECT_EQ(Text(mPage, "Label_FileName"), QStringLiteral("/data/book.xlsx"));
    ASSERT_EQ(mRequests.size(), 1u);
    // The stored sheet is held back from this request, which asks for the list that the sheet is
    // looked up in.
    EXPECT_EQ(SettingsText(mRequests[0].Settings), Settings(QStringLiteral(R"(File=/data/book.xlsx)")));
    AnswerSheets(R"({"Sheets":["Data","Contacts$"]})");
    EXPECT_EQ(Sheets()->currentIndex(), 1);
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()),
              Settings(QStringLiteral(R"(File=/data/book.xlsx|Sheet=Contacts$)")));

    // A workbook without the stored sheet leaves no choice, and Next off.
    mPage->SetDatasourceSettings({{"File", "/data/other.xlsx"}, {"Sheet", "Archive"}});
    AnswerSheets(R"({"Sheets":["Data","Contacts$"]})");
    EXPECT_EQ(Sheets()->currentIndex(), -1);
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(ExcelFrameTest, AFailedListHidesTheSheetBoxAndANewFileEmptiesIt) {
    mPage->SetDatasourceSettings({{"File", "/data/book.xlsx"}, {"Sheet", "Data"}});
    AnswerSheets(R"({"Sheets":["Data"]})");
    ASSERT_TRUE(mPage->ReadyToProceed());

    const QString second = LocalFile(QStringLiteral("second.xls"));
    Choose(second);
    EXPECT_EQ(Sheets()->count(), 0);
    // Hidden until the new list comes, so that nothing overlaps the texts that stand there.
    EXPECT_TRUE(Sheets()->isHidden());
    EXPECT_FALSE(mPage->ReadyToProceed());
    // The stored sheet is still looked for.
    AnswerSheets(R"({"Sheets":["Summary","DATA"]})");
    // Data was stored and DATA is found at index 1, so the stored name outlives the choice of
    // another file and case is ignored here too.
    EXPECT_EQ(Sheets()->currentIndex(), 1);

    Choose(second);
    // A failed request brings a reason and no reply. The reason is shown as it is, and the text
    // goes back to the place it has without the box.
    mPage->DatasourceRequestInfoResponse(QStringLiteral("The workbook cannot be opened"), nullptr);
    EXPECT_TRUE(Sheets()->isHidden());
    EXPECT_EQ(Sheets()->count(), 0);
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("The workbook cannot be opened"));
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 75));
    EXPECT_FALSE(mPage->ReadyToProceed());

    // A reply without a list gives empty lists.
    Choose(second);
    AnswerSheets(R"({"Tables":["Data"]})");
    EXPECT_EQ(Sheets()->count(), 0);
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(ExcelFrameTest, ANetworkFileIsRefusedAndCancelChangesNothing) {
    Choose(std::nullopt);
    // A cancelled dialog leaves this counter at 0, while the refused file below raises it to 1
    // although no request is sent for it.
    EXPECT_EQ(mClears, 0);
    EXPECT_TRUE(mRequests.empty());
    EXPECT_EQ(Text(mPage, "Label_FileName"), QStringLiteral("No file selected"));

    Choose(ShareFile(QStringLiteral("book.xlsx")));
    EXPECT_EQ(mClears, 1);
    EXPECT_TRUE(mRequests.empty());
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Unable to read files from the network"));
    // The refusal stands at 82, not at the 75 used while sheets are being read.
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 82));
    EXPECT_EQ(Text(mPage, "Label_FileName"), QStringLiteral("No file selected"));
    // Without a file the key is still there, with an empty value.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), Settings(QStringLiteral(R"(File=)")));
    EXPECT_FALSE(mPage->ReadyToProceed());
}

} // namespace
