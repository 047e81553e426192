/*
 * Builds a credential page from the program's pool, wires its events to recorders and gives tests
 * short ways to reach its controls and the settings it sends. A test calls Make first, since the
 * control lookups and TestReadSettings work on the page made last. Pressing Next is played by
 * FinishConfiguration, whose request arrives in the recorder and is then compared with
 * SameSettings.
 */
#pragma once

#include "../TestApplication.h"
#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsCredentialsFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// Credential forms made by the program's pool of kinds, as the wizard gets them, with their events recorded.

using TSettings = TQuorvane2014CommunicationIdentifierValueRecordArray;

struct TTestRead {
    QString Kind;
    TSettings Settings;
    int Count = 0;
};

// The same entries in the same order with values of the same kind: texts exactly, Booleans, whole numbers.
inline ::testing::AssertionResult SameSettings(const TSettings& aActual, const TSettings& aExpected) {
    bool same = aActual.size() == aExpected.size();
    // A difference in size skips the loop and the first unequal entry ends it, so neither array is
    // read past its end. With 3 actual and 2 expected entries no element is touched.
    for (std::size_t i = 0; same && i < aActual.size(); ++i)
        same = aActual[i].Identifier == aExpected[i].Identifier &&
               VariantKind(aActual[i].Value) == VariantKind(aExpected[i].Value) &&
               aActual[i].Value.toString() == aExpected[i].Value.toString();
    if (same)
        return ::testing::AssertionSuccess();
    // The type name is part of the text because toString alone hides it: the text 1 and the number
    // 1 would otherwise print alike in a failure that is only about their kind.
    const auto describe = [](const TSettings& aSettings) {
        QStringList entries;
        for (const auto& entry : aSettings)
            entries << entry.Identifier + u'=' + QString::fromLatin1(entry.Value.metaType().name()) + u':' +
                           entry.Value.toString();
        return entries.join(QStringLiteral(", ")).toStdString();
    };
    return ::testing::AssertionFailure() << "got [" << describe(aActual) << "], expected [" << describe(aExpected)
                                         << "]";
}

class CredentialPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override { mOwner.resize(758, 498); }

    // A new page of the kind aKind, its events recorded and its captions marked as translated ("~" in front).
    TWizardStepDataSourceSettingsFrame* Make(const QString& aKind) {
        // The new page is created before reset deletes the previous one, so for a moment both are
        // children of mOwner.
        mPage.reset(mPool.CreateWizardStepFrame(aKind, &mOwner));
        mPage->setGeometry(0, 0, 758, 498);
        // The handlers must be in place before Initialize, or whatever it translates or reports
        // would go unmarked and unrecorded.
        mPage->SetOnTranslate([this](QObject*, const QString& aText) { return mMark + aText; });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aKind, const QString&, const TSettings& aSettings, int aCount) {
                mTestReads.push_back({aKind, aSettings, aCount});
            });
        mPage->Initialize();
        // Changes reported during Initialize are dropped, so a test counts from 0 what its own
        // actions cause. Test reads are not cleared here.
        mStateChanges = 0;
        return mPage.get();
    }

    template <class TControl> TControl* Control(const QString& aName) const {
        // A missing name records a failure and still returns null, because the ASSERT macros
        // cannot be used in a function that returns a value.
        auto* control = mPage->findChild<TControl*>(aName);
        EXPECT_NE(control, nullptr) << aName.toStdString();
        return control;
    }
    QLineEdit* EditBox(const QString& aRole) const { return Control<QLineEdit>(QStringLiteral("Edit_") + aRole); }
    QCheckBox* Box(const QString& aRole) const { return Control<QCheckBox>(QStringLiteral("CheckBox_") + aRole); }
    QComboBox* DropDown(const QString& aRole) const { return Control<QComboBox>(QStringLiteral("ComboBox_") + aRole); }
    QLabel* Caption(const QString& aRole) const { return Control<QLabel>(QStringLiteral("Label_") + aRole); }
    QRadioButton* Radio(const QString& aName) const {
        return Control<QRadioButton>(QStringLiteral("RadioButton_") + aName);
    }

    // The settings of the test read that Next starts.
    TSettings TestReadSettings() {
        mTestReads.clear();
        // False is the expected answer here: the page cannot finish yet, as it first has to wait
        // for the test read it has just requested.
        EXPECT_FALSE(mPage->FinishConfiguration());
        EXPECT_EQ(mTestReads.size(), 1u);
        // The EXPECT above does not stop the function, and calling back() on an empty vector is
        // undefined, so a page that sent nothing yields empty settings.
        if (mTestReads.empty())
            return {};
        EXPECT_EQ(mTestReads.back().Kind, mPage->DatasourceIdentifier());
        EXPECT_EQ(mTestReads.back().Count, 50);
        // Answered, so that Next may start another.
        mPage->DatasourceRequestDataResponse(QStringLiteral("failed"), nullptr);
        return mTestReads.back().Settings;
    }

    TQuorvaneConfiguration2014DatasourcePool mPool;
    // Declared before mPage so that it is destroyed after it. The page then detaches itself from
    // its parent first; the other way round the parent would delete a page that mPage still owns.
    QWidget mOwner;
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    QString mMark = QStringLiteral("~");
    int mStateChanges = 0;
    std::vector<TTestRead> mTestReads;
};
