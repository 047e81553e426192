/*
 * Drives a settings page that cannot be completed until a service has answered with a list of
 * domains. SetUp makes the page, which at once puts a domain request in mRequests; AnswerInfo then
 * plays the reply, and the tests compare the list, the state text and the settings the page gives
 * back. The page is ready to proceed once the three texts are filled and a domain is selected, so
 * the order of answer, typing and FinishConfiguration decides what a test sees.
 */
#include "SettingsPageTestSupport.h"
#include "Unit_WizardStepDataSourceSettingsBrightpearlFrame.h"

#include <QComboBox>

namespace {

// The tilde marks a text that has passed through translation; reasons given by the service are
// expected without it.
const QString cError = QStringLiteral("~An error occurred while executing this request");

class BrightpearlFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsBrightpearlFrame> {
protected:
    void SetUp() override { MakePage(QStringLiteral("Brightpearl"), QStringLiteral("Brightpearl")); }

    QComboBox* Domains() const { return Control<QComboBox>(QStringLiteral("ComboBox_Domain")); }
    QStringList DomainItems() const {
        QStringList items;
        for (int index = 0; index < Domains()->count(); ++index)
            items << Domains()->itemText(index);
        return items;
    }
    // Leaves the domain alone, so after this call readiness depends on the list only.
    void TypeCredentials() {
        Type(QStringLiteral("Edit_Reference"), QStringLiteral("ref"));
        Type(QStringLiteral("Edit_Token"), QStringLiteral("tok"));
        Type(QStringLiteral("Edit_Account"), QStringLiteral("acc"));
    }
};

TEST_F(BrightpearlFrameTest, AsksForTheDomainsOnceBeforeAnythingIsTyped) {
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Kind, QStringLiteral("Brightpearl"));
    EXPECT_EQ(mRequests[0].Info, QStringLiteral("Domains"));
    // The four keys go out even while empty; Domain is empty because the list has no items yet.
    EXPECT_EQ(SettingsLines(mRequests[0].Settings), (QStringList{"AppReference=", "AppToken=", "Account=", "Domain="}));
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForInfo);

    // The recipe's rows; only the token's caption is translated.
    const struct {
        const char* mLabel;
        const char* mInput;
        QString mCaption;
        int mTop;
    } rows[] = {{"Label_Reference", "Edit_Reference", "Reference", 48},
                {"Label_Token", "Edit_Token", "~Token", 75},
                {"Label_Account", "Edit_Account", "Account", 102},
                {"Label_Domain", "ComboBox_Domain", "Domain", 129}};
    // A caption stands 3 pixels below the top of its input: the row at 48 has its label at 51.
    for (const auto& row : rows) {
        EXPECT_EQ(Control<QLabel>(row.mLabel)->text(), row.mCaption);
        EXPECT_EQ(Control<QLabel>(row.mLabel)->pos(), QPoint(12, row.mTop + 3));
        EXPECT_EQ(Control<QWidget>(row.mInput)->geometry(), QRect(104, row.mTop, 313, 21)) << row.mInput;
    }
    EXPECT_FALSE(Domains()->isEditable());
    EXPECT_EQ(Control<QLineEdit>("Edit_Token")->echoMode(), QLineEdit::Password);

    // Typing before the answer neither asks again nor lets the page go on.
    TypeCredentials();
    // The three texts are filled by now, so the missing domain alone holds the page back.
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_FALSE(mPage->FinishConfiguration());
    EXPECT_EQ(mRequests.size(), 1u);
}

TEST_F(BrightpearlFrameTest, TheDomainAnswerFillsTheListAndSelectsTheStoredDomain) {
    // The stored domain must match an item exactly, case included, or the first item is taken:
    // "US2" against eu1 and us2 selects eu1. In the case with an object among the names, reading
    // stops there: eu1 stays, and the stored us2 behind the object is never reached.
    const struct {
        const char* mName;
        QString mStored;
        QString mFailReason;
        const char* mJson;
        QStringList mItems;
        QString mSelected;
        QString mStateText;
    } cases[] = {
        {"stored domain listed", "us2", "", R"({"Result":["eu1","us2"]})", {"eu1", "us2"}, "us2", ""},
        {"stored domain not listed", "xx", "", R"({"Result":["eu1","us2"]})", {"eu1", "us2"}, "eu1", ""},
        {"no stored domain", "", "", R"({"Result":["eu1","us2"]})", {"eu1", "us2"}, "eu1", ""},
        {"stored domain differs in case", "US2", "", R"({"Result":["eu1","us2"]})", {"eu1", "us2"}, "eu1", ""},
        {"empty list", "us2", "", R"({"Result":[]})", {}, "", ""},
        {"failed",
         "us2",
         "Failed to send message to the Quorvane Configuration Service",
         "{}",
         {},
         "",
         "Failed to send message to the Quorvane Configuration Service"},
        {"no result", "us2", "", nullptr, {}, "", cError},
        {"result not an array", "us2", "", R"({"Result":"x"})", {}, "", cError},
        {"a name that is an object", "us2", "", R"({"Result":["eu1",{"n":"us2"},"us2"]})", {"eu1"}, "eu1", cError},
        {"markup stays text", "", "<b>down</b>", "{}", {}, "", "<b>down</b>"},
    };
    for (const auto& c : cases) {
        MakePage(QStringLiteral("Brightpearl"), QStringLiteral("Brightpearl"));
        // The stored domain arrives while the list is still empty, so the page has to remember it
        // until the answer comes.
        mPage->SetDatasourceSettings(
            {{"AppReference", "r"}, {"AppToken", "t"}, {"Account", "a"}, {"Domain", c.mStored}});
        // Reset after the write, so that the count checked below comes from the answer alone.
        mStateChanges = 0;
        AnswerInfo(c.mJson, c.mFailReason);
        EXPECT_EQ(DomainItems(), c.mItems) << c.mName;
        EXPECT_EQ(Domains()->currentText(), c.mSelected) << c.mName;
        EXPECT_EQ(StateText(), c.mStateText) << c.mName;
        if (!c.mStateText.isEmpty()) {
            EXPECT_EQ(StatePlace(), QPoint(12, 159)) << c.mName;
        }
        EXPECT_EQ(Control<QLabel>("Label_State")->textFormat(), Qt::PlainText);
        // The texts are filled in these cases, so a selected domain is enough, even when the
        // answer also left an error text.
        EXPECT_EQ(mPage->ReadyToProceed(), !c.mSelected.isEmpty()) << c.mName;
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle) << c.mName;
        EXPECT_GE(mStateChanges, 1) << c.mName;
        EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
                  (QStringList{"AppReference=r", "AppToken=t", "Account=a", "Domain=" + c.mSelected}))
            << c.mName;
    }
}

// The wizard hides a page it leaves and, showing it again, makes it visible and sets its focus.
TEST_F(BrightpearlFrameTest, ShownAgainWithoutDomainsItAsksAgain) {
    const auto leaveAndShowAgain = [this] {
        mPage->hide();
        mPage->show();
        mPage->InitializeFocus();
    };
    // Shown first while the page waits: nothing more is asked.
    mPage->InitializeFocus();
    ASSERT_EQ(mRequests.size(), 1u);

    // Left while waiting: the answer no longer reaches the page, which asks again when it is shown again.
    mPage->hide();
    TJsonValue late;
    ASSERT_TRUE(JsonParse(QByteArray(R"({"Result":["old"]})"), late));
    // Hiding gave up the first request, so its answer is refused and "old" must not enter the
    // list.
    EXPECT_FALSE(mPage->DeliverDatasourceRequestInfoResponse(mRequests[0].Id, QString(), &late));
    mPage->show();
    mPage->InitializeFocus();
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].Info, QStringLiteral("Domains"));
    // The new id lets the page tell the fresh answer from the late one.
    EXPECT_NE(mRequests[1].Id, mRequests[0].Id);
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForInfo);

    // An empty list leaves the page without a way on until it is shown again.
    AnswerInfo(R"({"Result":[]})");
    EXPECT_EQ(Domains()->count(), 0);
    leaveAndShowAgain();
    // An answered but empty list counts as having no domains, so showing the page asks again.
    ASSERT_EQ(mRequests.size(), 3u);
    AnswerInfo(R"({"Result":["eu1","us2"]})");
    EXPECT_EQ(DomainItems(), (QStringList{"eu1", "us2"}));
    TypeCredentials();
    EXPECT_TRUE(mPage->ReadyToProceed());

    // With its domains the page asks nothing more.
    leaveAndShowAgain();
    EXPECT_EQ(mRequests.size(), 3u);
    EXPECT_EQ(Domains()->currentText(), QStringLiteral("eu1"));
}

TEST_F(BrightpearlFrameTest, NextReadsWithTheChosenDomainAndTheTypedTexts) {
    AnswerInfo(R"({"Result":["eu1","us2"]})");
    TypeCredentials();
    EXPECT_TRUE(mPage->ReadyToProceed());
    // Moves away from eu1, the default, so that us2 in the request proves the combo box was read.
    Domains()->setCurrentIndex(1);
    // Each required text emptied stops the page; blanks count as text.
    Type(QStringLiteral("Edit_Account"), QString());
    EXPECT_FALSE(mPage->ReadyToProceed());
    Type(QStringLiteral("Edit_Account"), QStringLiteral(" "));
    EXPECT_TRUE(mPage->ReadyToProceed());

    // False although the input is complete: the page first sends a test read and must wait for its
    // result.
    EXPECT_FALSE(mPage->FinishConfiguration());
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].Count, 50);
    EXPECT_EQ(SettingsLines(mRequests[1].Settings),
              (QStringList{"AppReference=ref", "AppToken=tok", "Account= ", "Domain=us2"}));
    EXPECT_EQ(StateText(), QStringLiteral("~Checking Brightpearl"));
    EXPECT_EQ(StatePlace(), QPoint(12, 159));
}

TEST_F(BrightpearlFrameTest, WrittenSettingsActAsTypingAndMissingKeysEmptyTheEdits) {
    Type(QStringLiteral("Edit_Token"), QStringLiteral("old"));
    mStateChanges = 0;
    // Keys are matched with their case, so "apptoken" does not fill the token, and the "old" typed
    // before is cleared. The unknown key is dropped.
    mPage->SetDatasourceSettings({{"Account", "a"}, {"Extra", "x"}, {"apptoken", "case"}});
    EXPECT_EQ(Control<QLineEdit>("Edit_Token")->text(), QString());
    EXPECT_EQ(Control<QLineEdit>("Edit_Account")->text(), QStringLiteral("a"));
    // Emptying the token and filling the account are two changes, as if both had been typed.
    EXPECT_GE(mStateChanges, 2);
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
              (QStringList{"AppReference=", "AppToken=", "Account=a", "Domain="}));
}

} // namespace
