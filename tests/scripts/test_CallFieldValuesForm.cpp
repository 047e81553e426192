/*
 * Shows the form for call field values and checks its layout, its texts and its results. A test
 * picks rows or sets values through the form's own methods and then compares the child widgets,
 * found by object name or position, with what is expected. Typed text goes the other way, from the
 * edits back to the form's getters. The last test runs the form as a modal dialog and closes it
 * with each of its buttons.
 */
#include "../TestApplication.h"
#include "Unit_CallFieldValuesForm.h"

#include "Unit_DialogService.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The index is the row number used throughout: the flags of SetVisibleFields, the labels and the
// getters are listed in this same order, so it can't be changed here alone.
const char* const cEdits[] = {"Edit_CallerNumber",     "Edit_CallerNumberName", "Edit_DeviceNumber",
                              "Edit_DeviceNumberName", "Edit_DdiNumber",        "Edit_DdiNumberName",
                              "Edit_CallRecordingId"};

class CallFieldValuesFormTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        // The mark in front shows which texts went through the translation.
        mForm.SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
        mForm.Initialize();
        // Qt reports a child as visible only while its window is shown, so the visibility checks
        // depend on this.
        mForm.show();
    }

    QLineEdit* Edit(int aRow) { return mForm.findChild<QLineEdit*>(QString::fromLatin1(cEdits[aRow])); }

    // The shown label beside a row's edit.
    QLabel* LabelOf(int aRow) {
        // Labels are recognised by position: 8 from the left and 3 below the top of the edit, so
        // an edit at 9 has its label at 12. A hidden or misplaced label gives null.
        for (QLabel* label : mForm.findChildren<QLabel*>())
            if (label->isVisible() && label->y() == Edit(aRow)->y() + 3 && label->x() == 8)
                return label;
        return nullptr;
    }

    TCallFieldValuesForm mForm;
};

TEST_F(CallFieldValuesFormTest, ChosenRowsStackFromTheTopAndTheWindowFitsThem) {
    const struct {
        const char* Name;
        std::array<bool, 7> Chosen;
        // Shown rows lie 27 apart from 12 downwards, whatever their row number: rows 2 and 6 alone
        // move up to 12 and 39.
        std::vector<int> Tops; // of the shown rows, in order
        // The height is 51 plus 27 for each shown row: 51 + 2 * 27 = 105, and 51 + 7 * 27 = 240.
        int ClientHeight;
    } cases[] = {
        {"all seven", {true, true, true, true, true, true, true}, {12, 39, 66, 93, 120, 147, 174}, 240},
        {"device number and recording id", {false, false, true, false, false, false, true}, {12, 39}, 105},
        {"none", {false, false, false, false, false, false, false}, {}, 51},
    };
    // One form goes through all the cases, so the later ones start from the layout left by the one
    // before.
    for (const auto& c : cases) {
        mForm.SetVisibleFields(c.Chosen[0], c.Chosen[1], c.Chosen[2], c.Chosen[3], c.Chosen[4], c.Chosen[5],
                               c.Chosen[6]);
        std::vector<int> labelTops;
        std::vector<int> editTops;
        for (int row = 0; row < 7; ++row) {
            EXPECT_EQ(Edit(row)->isVisible(), c.Chosen[row]) << c.Name << " row " << row;
            // Adding 3 brings the edit to the height of its label, so one list of tops serves for
            // both.
            if (Edit(row)->isVisible())
                editTops.push_back(Edit(row)->y() + 3);
        }
        for (QLabel* label : mForm.findChildren<QLabel*>())
            if (label->isVisible())
                labelTops.push_back(label->y());
        // The labels are found in no promised order from top to bottom. The edits were collected
        // by row and stay unsorted, so their list also checks the order of the rows.
        std::sort(labelTops.begin(), labelTops.end());
        EXPECT_EQ(labelTops, c.Tops) << c.Name;
        EXPECT_EQ(editTops, c.Tops) << c.Name;
        EXPECT_EQ(mForm.height(), c.ClientHeight) << c.Name;
        // The buttons stay inside the window.
        auto* ok = mForm.findChild<QPushButton*>(QStringLiteral("Button_OK"));
        // The button's lower edge is converted to the form's coordinates, as its own position is
        // relative to its direct parent.
        EXPECT_LE(ok->mapTo(&mForm, QPoint(0, ok->height())).y(), mForm.height()) << c.Name;
    }
}

TEST_F(CallFieldValuesFormTest, RowsAreTheTranslatedCallFieldsAndHoldTheirValues) {
    EXPECT_EQ(mForm.windowTitle(), "~Enter the call field values to test the script with");
    EXPECT_EQ(mForm.findChild<QPushButton*>(QStringLiteral("Button_OK"))->text(), "~OK");
    const QString labels[] = {"~Caller number", "~Caller name", "~Device number",  "~Device name",
                              "~Ddi number",    "~Ddi name",    "~CallRecordingId"};
    // No SetVisibleFields call comes before this, so all seven rows must be visible from the
    // start.
    for (int row = 0; row < 7; ++row) {
        ASSERT_NE(LabelOf(row), nullptr) << row;
        EXPECT_EQ(LabelOf(row)->text(), labels[row]);
    }

    mForm.SetCallerNumber("0123");
    mForm.SetCallRecordingId("rec-1");
    EXPECT_EQ(Edit(0)->text(), "0123");
    EXPECT_EQ(Edit(6)->text(), "rec-1");
    // Typed values come back through the properties.
    const struct {
        int Row;
        QString (TCallFieldValuesForm::*Read)() const;
    } properties[] = {
        {0, &TCallFieldValuesForm::CallerNumber},    {1, &TCallFieldValuesForm::CallerNumberName},
        {2, &TCallFieldValuesForm::DeviceNumber},    {3, &TCallFieldValuesForm::DeviceNumberName},
        {4, &TCallFieldValuesForm::DdiNumber},       {5, &TCallFieldValuesForm::DdiNumberName},
        {6, &TCallFieldValuesForm::CallRecordingId},
    };
    for (const auto& p : properties) {
        // Rows 0 and 6 still hold the values set above, and typing would add to them. Each row
        // gets its own text, such as "v3", so a getter that reads another row's edit fails.
        Edit(p.Row)->clear();
        QTest::keyClicks(Edit(p.Row), QStringLiteral("v%1").arg(p.Row));
        EXPECT_EQ((mForm.*p.Read)(), QStringLiteral("v%1").arg(p.Row));
    }
}

TEST_F(CallFieldValuesFormTest, OkAndCancelCloseWithTheirResults) {
    for (const auto& [button, result] :
         {std::pair{"Button_OK", int(QDialog::Accepted)}, std::pair{"Button_Cancel", int(QDialog::Rejected)}}) {
        // The handler acts as the user and its return value becomes the modal result. The button
        // name is copied under a new name because C++17 lambdas can't capture a structured binding
        // directly.
        TDialogService::SetOnModal([name = button](QDialog& aDialog) {
            QTest::mouseClick(aDialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
            return aDialog.result();
        });
        EXPECT_EQ(TDialogService::ShowModal(mForm), result) << button;
    }
    // The handler is static and would otherwise stay in place for later tests.
    TDialogService::SetOnModal({});
}

} // namespace
