/*
 * Runs the application preset page against a temporary folder of preset files, icons and a list of
 * deprecated names. SetUp fills the folder, then each test calls MakePage, which wires,
 * initialises and shows the page. The handler for moving on records the forced flag and the
 * selected application in two parallel lists, so a test can make several choices and compare them
 * all at the end. Clicks and keys go to the real controls, which is why the page must be on screen
 * first.
 */
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_WizardStepApplicationFrame.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ApplicationFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // Four presets are written and three are expected in the list. The first line of
    // deprecated.bak hides "old crm.xml" although its case differs, while the line starting with
    // "#" does not hide archived.xml.
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        Write(QStringLiteral("salesforce.xml"));
        Write(QStringLiteral("old crm.xml"));
        Write(QStringLiteral("archived.xml"));
        Write(QStringLiteral("Zeta.xml"));
        Write(QStringLiteral("zeta.png"), "not a picture");
        Write(QStringLiteral("deprecated.bak"), "Old CRM.xml\n# Archived\n");
        QImage icon(64, 64, QImage::Format_RGB32);
        icon.fill(Qt::red);
        // The picture's name differs in case from salesforce.xml, so the icon is found only if the
        // page ignores case, also on a case-sensitive file system.
        ASSERT_TRUE(icon.save(mFolder.filePath(QStringLiteral("Salesforce.png"))));
    }

    // The file is flushed and closed when the QFile goes out of scope. A failing ASSERT leaves
    // only this helper, not the test that called it.
    void Write(const QString& aName, const QByteArray& aContent = "<application/>") {
        QFile file(mFolder.filePath(aName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aContent);
    }

    // A page on the folder, wired as the wizard wires it, initialised and shown.
    void MakePage(const QString& aFolder) {
        mPage = std::make_unique<TWizardStepApplicationFrame>(nullptr, aFolder);
        mPage->SetOnCommandNext([this](QObject*, bool aForce) {
            mNexts.push_back(aForce);
            mChosen.append(mPage->SelectedApplication());
        });
        mPage->SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
        mPage->Initialize();
        mPage->show();
        // Item rectangles and mouse clicks depend on a finished layout, so the helper waits until
        // the window is really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mPage.get(), TestMs(10000)));
    }

    QListWidget* List() const { return mPage->findChild<QListWidget*>(QStringLiteral("ListView_Applications")); }
    QLineEdit* Search() const { return mPage->findChild<QLineEdit*>(QStringLiteral("Edit_Search")); }

    QStringList Captions() const {
        QStringList captions;
        for (int row = 0; row < List()->count(); ++row)
            captions.append(List()->item(row)->text());
        return captions;
    }
    // An empty string stands for no current item, which lets the search cases compare an empty
    // list in the same way.
    QString Focused() const { return List()->currentItem() ? List()->currentItem()->text() : QString(); }

    QTemporaryDir mFolder;
    std::unique_ptr<TWizardStepApplicationFrame> mPage;
    std::vector<bool> mNexts;
    QStringList mChosen;
};

TEST_F(ApplicationFrameTest, ListsThePresetsWithTheirIconsAndTexts) {
    MakePage(mFolder.path());
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepApplication);
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Captions(), QStringList({"Archived", "Salesforce", "Zeta"}));
    EXPECT_EQ(Focused(), QStringLiteral("Archived"));
    EXPECT_TRUE(List()->currentItem()->isSelected());
    // salesforce.xml has the icon Salesforce.png; Zeta's icon cannot be read and is white.
    const auto iconColour = [this](int aRow) {
        // The pixel in the middle of the 64 by 64 icon is sampled, away from borders that scaling
        // might blend.
        return List()->item(aRow)->icon().pixmap(64, 64).toImage().pixelColor(32, 32);
    };
    EXPECT_EQ(iconColour(1), QColor(Qt::red));
    EXPECT_EQ(iconColour(2), QColor(Qt::white));

    EXPECT_EQ(mPage->findChild<QLabel*>(QStringLiteral("Label_Header"))->text(),
              QStringLiteral("~Choose an application preset or configure a custom set"));
    auto* custom = mPage->findChild<QCommandLinkButton*>(QStringLiteral("Button_CustomApplication"));
    EXPECT_EQ(custom->text(), QStringLiteral("~Custom configuration"));
    EXPECT_EQ(custom->description(), QStringLiteral("~Configure recognition and scripts manually"));
    EXPECT_EQ(Search()->placeholderText(), QStringLiteral("~Search"));
    EXPECT_EQ(Search()->geometry(), QRect(584, 25, 162, 21));

    // The list grows with the page; the button keeps to the bottom.
    mPage->resize(900, 600);
    // The margins are 12 pixels on both sides: 900 - 24 = 876. The list ends at 52 + 439 = 491,
    // six pixels above the button at 497.
    EXPECT_EQ(List()->geometry(), QRect(12, 52, 876, 439));
    EXPECT_EQ(custom->geometry(), QRect(12, 497, 876, 58));

    // A header that reaches the search box moves the box below it, and the list below the box.
    mPage->SetOnTranslate([](QObject*, const QString& aText) { return aText + aText; });
    mPage->ApplyStaticLanguage();
    const QRect header = mPage->findChild<QLabel*>(QStringLiteral("Label_Header"))->geometry();
    EXPECT_GT(Search()->y(), header.bottom());
    EXPECT_EQ(Search()->x(), 584);
    EXPECT_GT(List()->y(), Search()->geometry().bottom());
    // QRect::bottom is top + height - 1, so 490 is the same lower edge as before (52 + 439 - 1):
    // the list gives up height at its top only.
    EXPECT_EQ(List()->geometry().bottom(), 490);
}

TEST_F(ApplicationFrameTest, SearchFiltersByPartOfTheNameIgnoringCase) {
    MakePage(mFolder.path());
    // The cases run on one page in this order. "  zet " shows that blanks around the search are
    // ignored, and the empty search after "nothing" must bring back the whole list with its first
    // item focused.
    const struct {
        const char* mSearch;
        QStringList mCaptions;
        const char* mFocused;
    } cases[] = {
        {"FORCE", {"Salesforce"}, "Salesforce"},
        {"  zet ", {"Zeta"}, "Zeta"},
        {"a", {"Archived", "Salesforce", "Zeta"}, "Archived"},
        {"nothing", {}, ""},
        {"", {"Archived", "Salesforce", "Zeta"}, "Archived"},
    };
    for (const auto& searchCase : cases) {
        Search()->setText(QString::fromUtf8(searchCase.mSearch));
        EXPECT_EQ(Captions(), searchCase.mCaptions) << searchCase.mSearch;
        EXPECT_EQ(Focused(), QString::fromUtf8(searchCase.mFocused)) << searchCase.mSearch;
    }
}

TEST_F(ApplicationFrameTest, AClickEnterOrTheCustomButtonChoosesAndMovesOn) {
    MakePage(mFolder.path());
    const QRect salesforce = List()->visualItemRect(List()->item(1));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, salesforce.center());
    // A click beside the items chooses nothing.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, QPoint(List()->viewport()->width() - 5, 300));

    List()->setCurrentItem(List()->item(2));
    // Only the release of the key is sent, so the page has to react to the release and not to the
    // press. Return chooses Zeta; Space must add nothing.
    QTest::keyRelease(List(), Qt::Key_Return);
    QTest::keyRelease(List(), Qt::Key_Space);

    QTest::mouseClick(mPage->findChild<QCommandLinkButton*>(QStringLiteral("Button_CustomApplication")),
                      Qt::LeftButton);

    Search()->setText(QStringLiteral("nothing"));
    // The search left no items, so Enter has nothing to choose and must not fall back to the
    // custom configuration, which would add another empty entry.
    QTest::keyRelease(List(), Qt::Key_Enter);

    // Seven actions give three choices. The empty string comes from the custom button, which
    // selects no preset.
    EXPECT_EQ(mChosen, QStringList({"Salesforce", "Zeta", ""}));
    EXPECT_EQ(mNexts, std::vector<bool>({false, false, false}));
}

TEST_F(ApplicationFrameTest, NoFolderLeavesOnlyTheCustomConfiguration) {
    // The path lies inside the temporary folder but is never created, so the page has to cope with
    // a directory that does not exist.
    MakePage(mFolder.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(Captions().isEmpty());
    QTest::keyRelease(List(), Qt::Key_Return);
    EXPECT_TRUE(mNexts.empty());
}

} // namespace
