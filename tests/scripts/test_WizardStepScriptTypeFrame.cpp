/*
 * Tests the page on which a user picks a kind of script or a predefined one. The page pulls its
 * catalogue through callbacks for count, file name by index and availability by name, which the
 * fixture answers from mCatalogue. Tests fill that map first, then call Make, and afterwards read
 * the offered items, the chosen type and file, and mNexts, the number of times the page asked to
 * move on.
 */
#include "ScriptPageTestSupport.h"
#include "Unit_WizardStepScriptTypeFrame.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QTest>

#include <map>
#include <memory>

namespace {

using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;

class ScriptTypeFrameTest : public ScriptPageTest {
protected:
    // The callbacks and the translator are set before Initialize, so they are in place when the
    // page fills its list. A second call replaces the previous page but keeps the catalogue and
    // the count.
    void Make(const TFields& aFields) {
        mPage = std::make_unique<TWizardStepScriptTypeFrame>(nullptr, aFields);
        mPage->SetOnGetScriptCount([this](QObject*) { return static_cast<int>(mCatalogue.size()); });
        mPage->SetOnGetScriptFilename([this](QObject*, int aIndex) {
            // Map iterators cannot jump, so the entry is reached step by step. The index must be
            // below the reported count, and the map's key order keeps each index tied to the same
            // script.
            auto entry = mCatalogue.begin();
            std::advance(entry, aIndex);
            return entry->first;
        });
        // An unknown name throws here instead of yielding an empty record, so a wrong key cannot
        // go unnoticed.
        mPage->SetOnGetScriptAvailabilityRecord([this](QObject*, const QString& aKey) { return mCatalogue.at(aKey); });
        mPage->SetOnCommandNext([this](QObject*, bool aForced) {
            ++mNexts;
            EXPECT_FALSE(aForced);
        });
        mPage->SetOnTranslate(MarkTranslation);
        mPage->Initialize();
        mPage->show();
    }

    QStringList Offered() {
        QStringList items;
        auto* combo = Control<QComboBox>(mPage.get(), "ComboBox_ExistingScript");
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    static TScriptAvailabilityRecord
    Availability(const QString& aCaption, bool aUnlinked, const QStringList& aFields = {},
                 std::vector<TQuorvane2014CommunicationDatasourceFieldTypeEnum> aTypes = {}) {
        TScriptAvailabilityRecord record;
        record.Caption = aCaption;
        record.UnlinkedScript = aUnlinked;
        record.RequiredRecognitionFields = aFields;
        record.RequiredRecognitionTypes = std::move(aTypes);
        return record;
    }

    // Declared before the page, so it is destroyed after the page whose callbacks read it.
    std::map<QString, TScriptAvailabilityRecord> mCatalogue;
    std::unique_ptr<TWizardStepScriptTypeFrame> mPage;
    int mNexts = 0;
};

TEST_F(ScriptTypeFrameTest, OffersThePredefinedScriptsThatFitTheRecognition) {
    // Each entry isolates one rule: no requirement, an empty caption (the key is shown instead),
    // names in another case, a type, an unlinked script that still requires a type, and the custom
    // type.
    mCatalogue = {
        {"a-any", Availability("Any recognition", false)},
        {"b-unlinked", Availability("", true)},
        {"c-name-email", Availability("Name and Email", false, {"name", "EMAIL"})},
        {"d-phone", Availability("Phone type", false, {}, {eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber})},
        {"e-unlinked-typed",
         Availability("Unlinked with a type", true, {}, {eQuorvane2014CommunicationDatasourceFieldTypeEmail})},
        {"f-custom",
         Availability("Custom type", false, {}, {eQuorvane2014CommunicationDatasourceFieldTypeCustomField})},
    };
    // With no fields only an unlinked script without requirements fits, so "e-unlinked-typed"
    // drops out. With only Email, "c-name-email" still lacks its name, while the typed unlinked
    // script now fits. Requirements must all be met, and names and types compare without regard to
    // case.
    const struct {
        const char* Name;
        TFields Fields;
        QStringList Offered;
    } cases[] = {
        {"unlinked script", {}, {"b-unlinked"}},
        {"only Email", {Field("Email", "Email")}, {"Any recognition", "b-unlinked", "Unlinked with a type"}},
        {"Name, Email and a phone field in any case",
         {Field("Name", "Name"), Field("Email", "Email"), Field("Phone", "phone NUMBER")},
         {"Any recognition", "b-unlinked", "Name and Email", "Phone type", "Unlinked with a type"}},
        {"an unknown type counts as a custom field",
         {Field("X", "whatever")},
         {"Any recognition", "b-unlinked", "Custom type"}},
    };
    for (const auto& c : cases) {
        Make(c.Fields);
        EXPECT_EQ(Offered(), c.Offered) << c.Name;
        // Nothing is preselected, so the user has to make a choice.
        EXPECT_EQ(Control<QComboBox>(mPage.get(), "ComboBox_ExistingScript")->currentIndex(), -1) << c.Name;
    }
}

TEST_F(ScriptTypeFrameTest, TheKindButtonsChooseAKindAndMoveOn) {
    Make({});
    EXPECT_EQ(mPage->ScriptType(), eQuorvane2014CommunicationReplicatorScriptTypeNone);
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepScriptType);
    // The page does not hold the wizard back even while no kind is chosen.
    EXPECT_TRUE(mPage->ReadyToProceed());
    const std::pair<const char*, TQuorvane2014CommunicationReplicatorScriptTypeEnum> buttons[] = {
        {"Button_FindApplication", eQuorvane2014CommunicationReplicatorScriptTypeFindApplication},
        {"Button_OpenApplication", eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication},
        {"Button_OpenWebpage", eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage},
    };
    int nexts = 0;
    for (const auto& [name, type] : buttons) {
        auto* button = Control<QCommandLinkButton>(mPage.get(), name);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(mPage->ScriptType(), type) << name;
        EXPECT_EQ(mPage->ScriptXml(), "") << name;
        // The expected count rises with each button, so a click that moves on twice or not at all
        // fails at that button.
        EXPECT_EQ(mNexts, ++nexts) << name;
    }
    EXPECT_EQ(Control<QCommandLinkButton>(mPage.get(), "Button_FindApplication")->description(),
              "~The application can be started if it is not active");
}

TEST_F(ScriptTypeFrameTest, ChoosingAPredefinedScriptTakesItsFileAndMovesOnEvenWhenShownAlready) {
    mCatalogue = {{"alpha", Availability("Alpha", true)}, {"beta", Availability("Beta", true)}};
    Make({});
    // An empty catalogue would leave the list empty; this one offers both.
    auto* combo = Control<QComboBox>(mPage.get(), "ComboBox_ExistingScript");
    // A kind is chosen first, so that None further down shows that picking a script clears it.
    // This click also accounts for the first of the two moves.
    QTest::mouseClick(Control<QCommandLinkButton>(mPage.get(), "Button_OpenWebpage"), Qt::LeftButton);
    combo->setFocus();
    // With no current item, the down key selects the first one, "alpha".
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(mPage->ScriptType(), eQuorvane2014CommunicationReplicatorScriptTypeNone);
    // The catalogue key is "alpha"; the page adds the ".xml".
    EXPECT_EQ(mPage->ScriptXml(), "alpha.xml");
    EXPECT_EQ(mNexts, 2);
    // The item shown chosen again: the wizard is asked again.
    emit combo->activated(combo->currentIndex());
    // The index has not changed, so a page listening only for index changes would miss this
    // choice.
    EXPECT_EQ(mNexts, 3);
    EXPECT_EQ(mPage->ScriptXml(), "alpha.xml");
}

TEST_F(ScriptTypeFrameTest, AnEmptyCatalogueLeavesTheListEmpty) {
    Make({Field("Name")});
    EXPECT_TRUE(Offered().isEmpty());
    // The kind buttons do not depend on the catalogue and work without any predefined script.
    QTest::mouseClick(Control<QCommandLinkButton>(mPage.get(), "Button_OpenApplication"), Qt::LeftButton);
    EXPECT_EQ(mPage->ScriptType(), eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
}

} // namespace
