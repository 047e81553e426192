/*
 * Checks the wizard page on which the user picks a kind of data source. The fixture holds a table
 * of kinds and answers the page's questions from it: first the count and identifiers, then the
 * details by identifier. Base kinds come out as buttons and the other visible kinds as list
 * entries, while the recording callbacks note readiness, the force flag and the chosen kind. The
 * last test leaves the fixture's table aside and feeds a page from the program's pool.
 */
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"

#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The defaults let a row stop early: {"crm", "Alpha"} is a visible kind that is not a base method.
struct TKind {
    QString Identifier;
    QString Header;
    bool Base = false;
    bool Hidden = false;
};

class TypeFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // A page over these kinds, wired as the wizard wires it, initialised and shown.
    void MakePage(std::vector<TKind> aKinds) {
        // The callbacks read this member whenever the page asks, also after this method has
        // returned, so the table is kept here and filled before Initialize.
        mKinds = std::move(aKinds);
        mPage = std::make_unique<TWizardStepDataSourceTypeFrame>(nullptr);
        // Looks a kind up by identifier and returns a copy. An unknown identifier gives a blank
        // kind: no header, not base, not hidden.
        const auto kind = [this](const QString& aIdentifier) {
            for (const TKind& kind : mKinds)
                if (kind.Identifier == aIdentifier)
                    return kind;
            return TKind();
        };
        mPage->SetOnGetDatasourceTypeCount([this](QObject*) { return static_cast<int>(mKinds.size()); });
        mPage->SetOnGetDatasourceTypeIdentifier([this](QObject*, int aIndex) { return mKinds.at(aIndex).Identifier; });
        mPage->SetOnGetDatasourceTypeHeader([kind](QObject*, const QString& aId) { return kind(aId).Header; });
        mPage->SetOnGetDatasourceTypeSubheader([](QObject*, const QString& aId) { return "Use " + aId; });
        mPage->SetOnGetDatasourceTypeBaseMethod([kind](QObject*, const QString& aId) { return kind(aId).Base; });
        mPage->SetOnGetDatasourceTypeHiddenMethod([kind](QObject*, const QString& aId) { return kind(aId).Hidden; });
        // Stores the readiness at the moment of the report, so a test can compare the whole
        // sequence and not just the last state.
        mPage->SetOnStateChanged([this](QObject*) { mStates.push_back(mPage->ReadyToProceed()); });
        mPage->SetOnCommandNext([this](QObject*, bool aForce) {
            mNexts.push_back(aForce);
            // The choice is read inside the callback, which requires the page to have set it
            // before it asks to move on.
            mChosen.append(mPage->SelectedDatasourceType());
        });
        mPage->Initialize();
        mPage->show();
        // Clicks and geometry are only dependable once the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mPage.get(), TestMs(10000)));
    }

    QWidget* Panel() const { return mPage->findChild<QWidget*>(QStringLiteral("Panel_BaseMethods")); }
    QLabel* Label() const { return mPage->findChild<QLabel*>(QStringLiteral("Label_ApplicationSpecific")); }
    QListWidget* List() const { return mPage->findChild<QListWidget*>(QStringLiteral("ListBox_ApplicationSpecific")); }
    QStringList Entries() const {
        QStringList entries;
        for (int row = 0; row < List()->count(); ++row)
            entries.append(List()->item(row)->text());
        return entries;
    }

    std::vector<TKind> mKinds;
    std::unique_ptr<TWizardStepDataSourceTypeFrame> mPage;
    std::vector<bool> mStates;
    std::vector<bool> mNexts;
    QStringList mChosen;
};

// Covers the combinations: two hidden kinds, one of them a base method, leave five. Of these
// "excel" and "adodb" become buttons, and "crm", "crm2" and "delta" go to the list. Two share the
// header "Alpha" to make a lookup by header ambiguous.
const std::vector<TKind> cKinds = {
    {"crm", "Alpha"},
    {"excel", "Excel file", true},
    {"secret", "Secret", true, true},
    {"gone", "Gone", false, true},
    {"crm2", "Alpha"},
    {"delta", "Delta"},
    {"adodb", "ODBC connection", true},
};

TEST_F(TypeFrameTest, OffersBaseMethodsAsButtonsAndTheOtherVisibleKindsInTheList) {
    MakePage(cKinds);
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepDatasourceType);
    EXPECT_EQ(mPage->findChild<QLabel*>(QStringLiteral("Label_Header"))->text(),
              QStringLiteral("Choose how you want to link to this application's recognition"));
    EXPECT_EQ(Label()->text(), QStringLiteral("Choose an application-specific method"));
    const QList<QCommandLinkButton*> buttons = Panel()->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Excel file"));
    EXPECT_EQ(buttons[0]->description(), QStringLiteral("Use excel"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("ODBC connection"));
    // The positions depend on each other: the panel starts at 39 and is 116 high, so it ends at
    // 155, and the label follows 4 below at 159. The list starts 16 below the label.
    EXPECT_EQ(Panel()->geometry(), QRect(3, 39, 370, 116));
    EXPECT_EQ(Label()->y(), 159);
    EXPECT_EQ(List()->geometry(), QRect(12, 175, 361, 177));
    // Equal headers are not merged, so both "Alpha" kinds keep a row.
    EXPECT_EQ(Entries(), QStringList({"Alpha", "Alpha", "Delta"}));
    EXPECT_FALSE(mPage->ReadyToProceed());

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(mChosen, QStringList({"adodb"}));
    EXPECT_EQ(mNexts, std::vector<bool>({false}));
}

TEST_F(TypeFrameTest, AListEntryChoosesTheFirstKindWithItsHeaderAndADoubleClickMovesOn) {
    MakePage(cKinds);
    // Item rectangles are in viewport coordinates, so the click must go to the viewport and not to
    // the list itself.
    const auto click = [this](int aRow, Qt::KeyboardModifiers aModifiers = {}) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, aModifiers,
                          List()->visualItemRect(List()->item(aRow)).center());
    };
    click(2);
    EXPECT_EQ(mPage->SelectedDatasourceType(), QStringLiteral("delta"));
    // The second "Alpha" is the first kind of that header.
    click(1);
    EXPECT_EQ(mPage->SelectedDatasourceType(), QStringLiteral("crm"));
    // No entry selected any more.
    click(1, Qt::ControlModifier);
    EXPECT_TRUE(mPage->SelectedDatasourceType().isEmpty());
    // One report for each of the three clicks: "delta" and "Alpha" make the page ready, and taking
    // the selection away makes it unready again.
    EXPECT_EQ(mStates, std::vector<bool>({true, true, false}));
    EXPECT_TRUE(mNexts.empty());

    // The list takes a double click only on the entry it was pressed on.
    click(2);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(List()->item(2)).center());
    EXPECT_EQ(mChosen, QStringList({"delta"}));
    EXPECT_TRUE(mPage->ReadyToProceed());
}

TEST_F(TypeFrameTest, WithoutBaseMethodsOrOtherKinds) {
    MakePage({{"crm", "Alpha"}, {"hidden base", "Hidden", true, true}});
    // A hidden base method gets no button, so the panel shrinks to nothing and the label moves up
    // to 39 + 0 + 4 = 43.
    EXPECT_EQ(Panel()->height(), 0);
    EXPECT_TRUE(Panel()->findChildren<QCommandLinkButton*>().isEmpty());
    EXPECT_EQ(Label()->y(), 43);
    EXPECT_FALSE(List()->isHidden());

    MakePage({{"excel", "Excel file", true}});
    // With no kind left for the list only the list is hidden; the label above it stays.
    EXPECT_TRUE(List()->isHidden());
    EXPECT_FALSE(Label()->isHidden());
}

// The page over the program's own table of kinds.
TEST_F(TypeFrameTest, ListsThePoolsKinds) {
    // Declared before the page because the callbacks refer to it: locals are destroyed in reverse
    // order, so the page goes first.
    TQuorvaneConfiguration2014DatasourcePool pool;
    TWizardStepDataSourceTypeFrame page(nullptr);
    page.SetOnGetDatasourceTypeCount([&](QObject*) { return pool.DatasourceTypeCount(); });
    page.SetOnGetDatasourceTypeIdentifier(
        [&](QObject*, int aIndex) { return pool.GetDatasourceTypeIdentifier(aIndex); });
    page.SetOnGetDatasourceTypeHeader([&](QObject*, const QString& aId) { return pool.GetDatasourceTypeHeader(aId); });
    page.SetOnGetDatasourceTypeBaseMethod(
        [&](QObject*, const QString& aId) { return pool.GetDatasourceTypeBaseMethod(aId); });
    page.SetOnGetDatasourceTypeHiddenMethod(
        [&](QObject*, const QString& aId) { return pool.GetDatasourceTypeHiddenMethod(aId); });
    page.Initialize();
    QStringList captions;
    for (const QCommandLinkButton* button : page.findChildren<QCommandLinkButton*>())
        captions.append(button->text());
    EXPECT_EQ(captions, QStringList({"Excel file", "ODBC connection", "Text file"}));
    auto* list = page.findChild<QListWidget*>(QStringLiteral("ListBox_ApplicationSpecific"));
    // The 3 are the buttons checked above. Adding a visible kind that is not a base method to the
    // pool changes this count.
    EXPECT_EQ(list->count(), 139 - 3 - 4);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Act! Essentials"));
}

} // namespace
