/*
 * Drives two preset-fed wizard pages, one with a button for each data source and one that shows
 * headers only. Each test constructs a page, sets the handlers through which it asks for data, and
 * only then calls Initialize, after which controls are found by object name and compared.
 * Positions are compared to the pixel, so a layout change in either page has to be repeated in the
 * expected numbers here.
 */
#include "../TestApplication.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepDataSourceInformationFrame.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TPresetSource {
    QString Id;
    QString Description;
};

// The wizard's answers from a preset with these data sources and help PDF.
void WirePreset(TWizardStepFrame& aPage, const std::vector<TPresetSource>& aSources, const QString& aHelpPdf) {
    // Every handler holds its own copy of the sources, so a test may pass a temporary list and the
    // page can still ask long after WirePreset has returned.
    aPage.SetOnGetApplicationDatasourceCount([aSources](QObject*) { return static_cast<int>(aSources.size()); });
    aPage.SetOnGetApplicationDatasourceId([aSources](QObject*, int aIndex) {
        // An index outside the list answers with a null string instead of reading past the vector.
        return aIndex >= 0 && aIndex < static_cast<int>(aSources.size()) ? aSources[aIndex].Id : QString();
    });
    aPage.SetOnGetApplicationDatasourceDescription([aSources](QObject*, const QString& aId) {
        for (const TPresetSource& source : aSources)
            if (source.Id == aId)
                return source.Description;
        // An id that no source carries gets a null description. With duplicate ids the first
        // source would win.
        return QString();
    });
    aPage.SetOnGetApplicationDatasourceHelpPdf([aHelpPdf](QObject*) { return aHelpPdf; });
}

QLabel* Header(const QWidget& aPage) {
    return aPage.findChild<QLabel*>(QStringLiteral("Label_Header"));
}
QLabel* HelpIcon(const QWidget& aPage) {
    return aPage.findChild<QLabel*>(QStringLiteral("Image_HelpPdf"));
}

class PresetPagesTest : public testing::Test {
protected:
    // Qt widgets may only be constructed once a QApplication exists, so it is ensured before the
    // first test of the suite.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }
};

TEST_F(PresetPagesTest, DataSourcePageOffersOneButtonPerSourceAndMovesOnWithTheChoice) {
    TWizardStepApplicationDataSourceFrame page(nullptr);
    WirePreset(page, {{"Cloud", "Online"}, {"File", "A text file"}, {"R&D", "Lab"}}, QString());
    std::vector<bool> nexts;
    QStringList chosen;
    page.SetOnCommandNext([&](QObject*, bool aForce) {
        nexts.push_back(aForce);
        // Reading the choice inside the handler proves that the page stores it before it asks to
        // move on.
        chosen.append(page.DatasourceId());
    });
    // The "~" marks what went through translation. Captions and hints below are expected without
    // it, so preset texts must reach the buttons untranslated.
    page.SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
    page.Initialize();
    page.show();

    EXPECT_EQ(page.StepType(), eQuorvane2014ConfigurationStepApplicationDatasource);
    EXPECT_EQ(Header(page)->text(), QStringLiteral("~Choose how you want to link to this application's recognition"));
    EXPECT_EQ(HelpIcon(page)->toolTip(), QStringLiteral("~Open CRM help"));
    EXPECT_TRUE(HelpIcon(page)->isHidden());
    auto* panel = page.findChild<QWidget*>(QStringLiteral("Panel_Datasources"));
    // The height follows from the sources: three buttons of 58 pixels make 174.
    EXPECT_EQ(panel->geometry(), QRect(3, 39, 734, 174));
    const QList<QCommandLinkButton*> buttons = panel->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // In a button text a single "&" would mark a shortcut key, so "R&D" has to be doubled to show
    // as written.
    const char* captions[] = {"Cloud", "File", "R&&D"};
    const char* hints[] = {"Online", "A text file", "Lab"};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(buttons[index]->text(), QString::fromUtf8(captions[index]));
        EXPECT_EQ(buttons[index]->description(), QString::fromUtf8(hints[index]));
        EXPECT_EQ(buttons[index]->geometry(), QRect(0, 58 * index, 734, 58));
    }
    EXPECT_FALSE(page.ReadyToProceed());

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList({"File"}));
    EXPECT_EQ(nexts, std::vector<bool>({false}));
    EXPECT_TRUE(page.ReadyToProceed());
}

TEST_F(PresetPagesTest, HelpIconShowsWithTheHelpPdfBesideTheHeader) {
    TWizardStepApplicationDataSourceFrame sources(nullptr);
    WirePreset(sources, {{"Cloud", ""}}, QStringLiteral("Atlas CRM.pdf"));
    sources.Initialize();
    // The page is never shown here, so isVisible would be false in any case; isHidden tells
    // whether the icon itself was hidden.
    EXPECT_FALSE(HelpIcon(sources)->isHidden());
    EXPECT_EQ(HelpIcon(sources)->x(), Header(sources)->width() + 22);
    // Placed once, from the standard header: a preset's header leaves it where it is.
    const int left = HelpIcon(sources)->x();
    sources.SetPageHeader(QStringLiteral("A much longer header that a preset gives this page"));
    EXPECT_EQ(HelpIcon(sources)->x(), left);

    TWizardStepDataSourceInformationFrame information(nullptr);
    WirePreset(information, {}, QStringLiteral("Atlas CRM.pdf"));
    information.Initialize();
    EXPECT_FALSE(HelpIcon(information)->isHidden());
    EXPECT_TRUE(HelpIcon(information)->toolTip().isEmpty());
    information.SetPageHeader(QStringLiteral("A much longer header that a preset gives this page"));
    // The width is read again after the new header was set, so on this page the icon must follow
    // the header, unlike on the page above.
    EXPECT_EQ(HelpIcon(information)->x(), Header(information)->width() + 22);

    TWizardStepDataSourceInformationFrame without(nullptr);
    // No handler is set at all, which has to count as having no help PDF.
    without.Initialize();
    EXPECT_TRUE(HelpIcon(without)->isHidden());
}

TEST_F(PresetPagesTest, InformationPageShowsOnlyThePresetsHeaders) {
    TWizardStepDataSourceInformationFrame page(nullptr);
    page.SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
    page.Initialize();
    EXPECT_EQ(page.StepType(), eQuorvane2014ConfigurationStepDatasourceInformation);
    EXPECT_TRUE(page.ReadyToProceed());
    // The expected text has no "~" although a translator is set, so the initial header is not
    // translated.
    EXPECT_EQ(Header(page)->text(), QStringLiteral("Page"));
    auto* subheader = page.findChild<QLabel*>(QStringLiteral("Label_Subheader"));
    EXPECT_TRUE(subheader->text().isEmpty());
    EXPECT_EQ(subheader->pos(), QPoint(12, 39));

    page.SetPageHeader(QStringLiteral("No contacts are needed"));
    page.SetPageSubHeader(QStringLiteral("<b>Scripts</b> only"));
    EXPECT_EQ(Header(page)->text(), QStringLiteral("No contacts are needed"));
    EXPECT_EQ(subheader->text(), QStringLiteral("<b>Scripts</b> only"));
    // Plain text format makes the tags appear literally instead of turning the word bold.
    EXPECT_EQ(subheader->textFormat(), Qt::PlainText);
    EXPECT_GT(subheader->height(), 0);
}

} // namespace
