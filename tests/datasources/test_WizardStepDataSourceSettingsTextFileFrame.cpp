/*
 * Checks two pages on which the user picks something from disk: a text file, or a folder for
 * Exquise. Choosing goes through a prepared answer to the file dialog; an accepted local path
 * clears the old data and moves the wizard on at once, while a network path is refused and leaves
 * the page without a choice. Neither choosing nor writing settings sends a request; that happens
 * in FinishConfiguration.
 */
#include "LocalSourcePageSupport.h"
#include "Unit_WizardStepDataSourceSettingsExquiseFrame.h"
#include "Unit_WizardStepDataSourceSettingsTextFileFrame.h"

#include <QPushButton>

namespace {

class TextFileFrameTest : public LocalSourcePageTest {
protected:
    void SetUp() override {
        LocalSourcePageTest::SetUp();
        mPage = MakePage<TWizardStepDataSourceSettingsTextFileFrame>(QStringLiteral("csv/text file"),
                                                                     QStringLiteral("Text file"));
    }
    // The answer is set before the click, because the click opens the dialog. An empty optional
    // stands for a cancelled dialog.
    void Choose(std::optional<QString> aPath) {
        AnswerFileDialog(std::move(aPath));
        mPage->findChild<QPushButton*>(QStringLiteral("Button_ChooseFile"))->click();
    }

    TWizardStepDataSourceSettingsTextFileFrame* mPage = nullptr;
};

TEST_F(TextFileFrameTest, SettingsKeepTheirOrderAndAPresetsFormat) {
    mPage->SetDatasourceSettings({{"filename", "/data/export.csv"}});
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), Settings(QStringLiteral(R"(filename=/data/export.csv)")));
    EXPECT_TRUE(mPage->ReadyToProceed());
    // The keys go in as delimiter, name, separator and come out as name, separator, delimiter: the
    // page writes them in its own order, not in that of the caller.
    mPage->SetDatasourceSettings({{"TextDelimiter", "\""}, {"filename", "/data/e.txt"}, {"FieldSeparator", "\t"}});
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "filename=/data/e.txt|FieldSeparator=\t|TextDelimiter=\"");
    EXPECT_EQ(Text(mPage, "Label_FileName"), QStringLiteral("/data/e.txt"));
    // An empty set of settings also takes the earlier file away, so Next goes off.
    mPage->SetDatasourceSettings({});
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_TRUE(mRequests.empty());

    // A preset's separator stays when a file is chosen, and the wizard goes on at once.
    mPage->SetDatasourceSettings({{"FieldSeparator", ";"}});
    const QString file = LocalFile(QStringLiteral("export.csv"));
    Choose(file);
    EXPECT_EQ(mDialogFilters, (QStringList{"Export files (*.csv *.txt)", "All files (*)"}));
    EXPECT_EQ(mClears, 1);
    // Exactly one step forward was asked for, without a click on Next.
    EXPECT_EQ(mNexts, std::vector<bool>{false});
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()),
              Settings(QStringLiteral(R"(filename=%1|FieldSeparator=;)").arg(file)));
    mPage->FinishConfiguration();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Checking file"));
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 75));
}

TEST_F(TextFileFrameTest, CancelDoesNothingAndANetworkFileIsRefused) {
    mPage->SetDatasourceSettings({{"filename", "/data/export.csv"}});
    Choose(std::nullopt);
    // Cancelling neither clears nor goes on, and the file set before remains.
    EXPECT_EQ(mClears, 0);
    EXPECT_TRUE(mNexts.empty());
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), Settings(QStringLiteral(R"(filename=/data/export.csv)")));

    Choose(ShareFile(QStringLiteral("export.csv")));
    // A refused file still counts as a change: the earlier file is dropped and the data cleared,
    // but the wizard is not moved on.
    EXPECT_EQ(mClears, 1);
    EXPECT_TRUE(mNexts.empty());
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Unable to read files from the network"));
    // The refusal stands at 77, two pixels lower than the "Checking file" state at 75.
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 77));
    EXPECT_EQ(Text(mPage, "Label_FileName"), QString());
    EXPECT_FALSE(mPage->ReadyToProceed());
}

class ExquiseFrameTest : public LocalSourcePageTest {
protected:
    void SetUp() override {
        LocalSourcePageTest::SetUp();
        mPage = MakePage<TWizardStepDataSourceSettingsExquiseFrame>(QStringLiteral("exquise exporter"),
                                                                    QStringLiteral("Exquise"));
    }
    // Works like the text file page's Choose, with the button that opens a folder dialog.
    void Choose(std::optional<QString> aPath) {
        AnswerFileDialog(std::move(aPath));
        mPage->findChild<QPushButton*>(QStringLiteral("Button_ChooseLocation"))->click();
    }

    TWizardStepDataSourceSettingsExquiseFrame* mPage = nullptr;
};

TEST_F(ExquiseFrameTest, AChosenFolderGoesOnAtOnceAndANetworkFolderIsRefused) {
    // The key is present with an empty value before a folder is chosen.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), Settings(QStringLiteral(R"(ExquiseFolder=)")));
    EXPECT_FALSE(mPage->ReadyToProceed());
    Choose(mFolder.path());
    EXPECT_EQ(mDialogFileMode, QFileDialog::Directory);
    EXPECT_EQ(mDialogParent, mPage);
    EXPECT_EQ(mClears, 1);
    EXPECT_EQ(mNexts, std::vector<bool>{false});
    EXPECT_EQ(Text(mPage, "Label_Location"), mFolder.path());
    EXPECT_TRUE(mPage->ReadyToProceed());
    mPage->FinishConfiguration();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(SettingsText(mRequests[0].Settings), Settings(QStringLiteral(R"(ExquiseFolder=%1)").arg(mFolder.path())));
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Checking Exquise"));
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 75));

    Choose(Share());
    // The one entry is from the local folder above, so the refused folder added none.
    EXPECT_EQ(mNexts.size(), 1u);
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Unable to read files from the network"));
    EXPECT_EQ(Text(mPage, "Label_Location"), QString());
    EXPECT_FALSE(mPage->ReadyToProceed());

    // Settings written after a refusal make the page usable again, without a dialog.
    mPage->SetDatasourceSettings({{"ExquiseFolder", "/export/exquise"}});
    EXPECT_EQ(Text(mPage, "Label_Location"), QStringLiteral("/export/exquise"));
    EXPECT_TRUE(mPage->ReadyToProceed());
}

} // namespace
