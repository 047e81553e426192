/*
 * Checks the wizard page that holds the telephone codes, the synchronization interval and the
 * cloud option of a data source. The fixture builds a fresh page for one kind, connects its
 * callbacks before initialising it, and counts the state changes it reports. The tests write
 * through a setter or a control found by object name, then read back through the page or the
 * control, so both directions are covered.
 */
#include "../TestApplication.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"

#include "Unit_SystemHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OptionsFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // A page for aKind, shown; the cloud can read only "Act".
    void Make(const QString& aKind) {
        // Assigning a new page destroys the earlier one, so a test can call this once for each
        // kind. The state change count runs on over such calls.
        mPage = std::make_unique<TWizardStepDataSourceOptionsFrame>(nullptr, aKind);
        mPage->SetOnGetDatasourceTypeCloudMethod([](QObject*, const QString& aType) { return aType == "Act"; });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        // The "~" marks a text that went through translation. "* ~Required field" therefore shows
        // that the star is added outside the translated text.
        mPage->SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
        mPage->Initialize();
        mPage->show();
    }

    template <class TControl> TControl* Control(const char* aName) {
        // EXPECT is used since ASSERT cannot stand in a function that returns a value; the name in
        // the message tells which control was not found.
        auto* control = mPage->findChild<TControl*>(QString::fromLatin1(aName));
        EXPECT_NE(control, nullptr) << aName;
        return control;
    }

    std::unique_ptr<TWizardStepDataSourceOptionsFrame> mPage;
    int mStateChanges = 0;
};

TEST_F(OptionsFrameTest, SynchronizationShowsAndStoresTheTableValues) {
    Make("excel");
    // Each row gives the value written, the index shown and the value read back. Unknown texts
    // such as "never" and "Hour" end on index 2 and read as "day".
    const struct {
        QString mWritten;
        int mShown;
        QString mRead;
    } cases[] = {
        {"", 0, ""},         {"hour", 1, "hour"}, {"day", 2, "day"},
        {"week", 3, "week"}, {"never", 2, "day"}, {"Hour", 2, "day"}, // exact values only
    };
    for (const auto& c : cases) {
        // Starting from "week" proves the fallback: "never" has to move the box from 3 to 2, not
        // just leave it alone.
        mPage->SetSynchronization("week");
        mPage->SetSynchronization(c.mWritten);
        EXPECT_EQ(Control<QComboBox>("ComboBox_Synchronization")->currentIndex(), c.mShown) << c.mWritten.toStdString();
        EXPECT_EQ(mPage->Synchronization(), c.mRead) << c.mWritten.toStdString();
    }
    EXPECT_EQ(Control<QComboBox>("ComboBox_Synchronization")->itemText(1), "~Automatic synchronization every hour");
}

TEST_F(OptionsFrameTest, StartsWithTheSystemsCodesDailySynchronizationAndNoCloud) {
    Make("Act");
    EXPECT_EQ(mPage->AreaCode(), ReadTelephonyAreaCode());
    EXPECT_EQ(mPage->CountryCode(), GetDefaultCountryCode());
    EXPECT_EQ(mPage->Synchronization(), "day");
    EXPECT_FALSE(mPage->CloudSync());
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepDatasourceOptions);
    EXPECT_EQ(Control<QLabel>("Label_CountryCodeRequired")->text(), "* ~Required field");
}

TEST_F(OptionsFrameTest, OnlyAKindTheCloudReadsCanBeSynchronizedThere) {
    for (const QString kind : {"Act", "excel"}) {
        Make(kind);
        const bool cloud = kind == "Act";
        EXPECT_EQ(Control<QCheckBox>("CheckBox_CloudSync")->isVisible(), cloud) << kind.toStdString();
        mPage->SetCloudSync(true);
        EXPECT_EQ(mPage->CloudSync(), cloud) << kind.toStdString();
        EXPECT_EQ(Control<QCheckBox>("CheckBox_CloudSync")->isChecked(), cloud) << kind.toStdString();
    }
}

TEST_F(OptionsFrameTest, AnEmptyCountryCodeHoldsNextAndShowsTheMark) {
    Make("excel");
    auto* countryCode = Control<QLineEdit>("Edit_CountryCode");
    auto* required = Control<QLabel>("Label_CountryCodeRequired");
    const struct {
        QString mText;
        bool mReady;
        bool mMarked;
    } cases[] = {{"31", true, false}, {"", false, true}, {" ", true, true}};
    for (const auto& c : cases) {
        // QLineEdit reports a change only when the text differs, so each row starts from "1",
        // before the count is taken.
        countryCode->setText("1");
        const int before = mStateChanges;
        countryCode->setText(c.mText);
        EXPECT_EQ(mPage->ReadyToProceed(), c.mReady) << c.mText.toStdString();
        EXPECT_EQ(required->isVisible(), c.mMarked) << c.mText.toStdString();
        EXPECT_GT(mStateChanges, before);
    }
}

TEST_F(OptionsFrameTest, CodesTakeDigitsOnlyAndTheAreaCodeGetsTheFocus) {
    Make("excel");
    mPage->SetAreaCode("20");
    mPage->activateWindow();
    mPage->InitializeFocus();
    auto* areaCode = Control<QLineEdit>("Edit_AreaCode");
    EXPECT_EQ(areaCode->selectedText(), "20");
    areaCode->clear();
    // The letter and the hyphen are refused singly and the digits after them still get in, so
    // "0a1-2" leaves "012".
    QTest::keyClicks(areaCode, "0a1-2");
    EXPECT_EQ(mPage->AreaCode(), "012");
}

} // namespace
