/*
 * Checks a page without inputs, which shows a header and one button, ignores stored settings and
 * keeps Next off. The fixture connects the page to a real translator, so a test picks the language
 * first and then lets the page apply its texts. The button does its work through an event that the
 * owner of the page may or may not have set.
 */
#include "../TestApplication.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"

#include "Unit_QuorvaneConfiguration2014Translator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WebConfiguratorOnlyFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        mPage = std::make_unique<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame>(
            nullptr, QStringLiteral("hubspot simple"), QStringLiteral("HubSpot"));
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnTranslate([this](QObject*, const QString& aText) { return mTranslator.Translate(aText); });
    }

    QPushButton* Button() const { return mPage->findChild<QPushButton*>(QStringLiteral("Button_OpenWebconfigurator")); }
    QString Header() const { return mPage->findChild<QLabel*>(QStringLiteral("Label_Header"))->text(); }

    // Declared before the page so that it is destroyed after it, as the page's translate handler
    // uses it.
    TQuorvaneConfiguration2014Translator mTranslator;
    std::unique_ptr<TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame> mPage;
    int mStateChanges = 0;
};

TEST_F(WebConfiguratorOnlyFrameTest, OffersOnlyTheHandOverAndNeverLetsTheWizardGoOn) {
    mTranslator.SetLanguageId(cLanguageIdEnglish);
    mPage->Initialize();
    ASSERT_NE(Button(), nullptr);
    EXPECT_EQ(Button()->geometry(), QRect(12, 43, 229, 25));
    EXPECT_EQ(Button()->text(), QStringLiteral("Open webconfigurator"));
    EXPECT_EQ(Header(), QStringLiteral("Configure the HubSpot connection"));
    EXPECT_FALSE(mPage->ReadyToProceed());
    // A header from the preset gives way to the page's own.
    mPage->SetPageHeader(QStringLiteral("Connect HubSpot"));
    EXPECT_EQ(Header(), QStringLiteral("This CRM is only available in our webconfigurator"));
}

TEST_F(WebConfiguratorOnlyFrameTest, StoredSettingsAreNeitherTakenNorChanged) {
    mPage->SetDatasourceSettings({{QStringLiteral("ApiKey"), QStringLiteral("k")}});
    EXPECT_TRUE(mPage->DatasourceSettings().empty());
    // The change is reported once even though the page kept nothing of what it was given.
    EXPECT_EQ(mStateChanges, 1);
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(WebConfiguratorOnlyFrameTest, TheButtonHandsOverThroughItsEvent) {
    mPage->Initialize();
    // The page has to be visible, because childAt finds visible children only.
    mPage->show();
    // Without a handler the button does nothing.
    QTest::mouseClick(Button(), Qt::LeftButton);
    QList<QObject*> senders;
    mPage->SetOnOpenWebconfigurator([&](QObject* aSender) { senders.append(aSender); });
    const QPoint centre = Button()->geometry().center();
    // Looking up the widget under the button's centre shows that nothing covers it; a click sent
    // straight to the button would not notice that.
    QWidget* atPoint = mPage->childAt(centre);
    ASSERT_EQ(atPoint, Button());
    QTest::mouseClick(atPoint, Qt::LeftButton);
    // The sender is the page, not the button, and the earlier click without a handler is not made
    // up for.
    EXPECT_EQ(senders, QList<QObject*>{mPage.get()});
}

TEST_F(WebConfiguratorOnlyFrameTest, TextsFollowTheLanguageAndFit) {
    for (const quint16 language : {cLanguageIdGerman, cLanguageIdDutch}) {
        mTranslator.SetLanguageId(language);
        // Initialize is not called here, so this call alone has to set the text and the width.
        mPage->ApplyStaticLanguage();
        EXPECT_EQ(Button()->text(), mTranslator.Translate(QStringLiteral("Open webconfigurator")));
        // If the translator handed back its input, the comparison above would pass without a
        // translation. This one proves that both languages have one.
        EXPECT_NE(Button()->text(), QStringLiteral("Open webconfigurator"));
        EXPECT_EQ(Button()->x(), 12);
        // The button may grow for a long translation but never gets narrower than 229.
        EXPECT_GE(Button()->width(), std::max(229, Button()->fontMetrics().horizontalAdvance(Button()->text())));
        // An empty header is replaced by the page's own text as well.
        mPage->SetPageHeader(QString());
        EXPECT_EQ(Header(), mTranslator.Translate(QStringLiteral("This CRM is only available in our webconfigurator")));
    }
}

} // namespace
