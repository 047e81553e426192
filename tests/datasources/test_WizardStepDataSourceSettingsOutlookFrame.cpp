/*
 * Checks the Outlook page, which asks for the address books as soon as it is made and offers them
 * as a list with tick boxes. The tests hand in the reply themselves and then compare the ticks
 * with the tab-separated ids the page gives as its setting. What decides the ticks depends on the
 * order of calls: settings written before the reply replace the default choice by contact count,
 * while settings written afterwards only add ticks. Bad replies must end the wait with a message
 * and keep Next off.
 */
#include "LocalSourcePageSupport.h"
#include "Unit_WizardStepDataSourceSettingsOutlookFrame.h"

#include <QTreeWidget>

namespace {

// Adjacent literals join into one JSON text. The book in the middle holds nothing, so the default
// choice leaves a gap: A1 and C3 without B2.
const char* const cThreeBooks = R"({"Result":[{"EntryId":"A1","Name":"Contacts","Count":12},)"
                                R"({"EntryId":"B2","Name":"Empty","Count":0},)"
                                R"({"EntryId":"C3","Name":"Suppliers","Count":5}]})";

class OutlookFrameTest : public LocalSourcePageTest {
protected:
    void SetUp() override {
        LocalSourcePageTest::SetUp();
        mPage = MakePage<TWizardStepDataSourceSettingsOutlookFrame>(QStringLiteral("outlook exporter"),
                                                                    QStringLiteral("Outlook"));
    }

    QTreeWidget* List() const {
        return mPage->findChild<QTreeWidget*>(QStringLiteral("ListView_AddressBooksSettings"));
    }
    void Answer(const char* aReply) {
        const TJsonValue reply = Json(aReply);
        mPage->DatasourceRequestInfoResponse(QString(), &reply);
    }
    // Gives the names from the first column in list order, not the ids, so the ticks are checked
    // apart from the setting built from them.
    QStringList Checked() const {
        QStringList checked;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->checkState(0) == Qt::Checked)
                checked << List()->topLevelItem(i)->text(0);
        return checked;
    }

    TWizardStepDataSourceSettingsOutlookFrame* mPage = nullptr;
};

TEST_F(OutlookFrameTest, AsksAtOnceAndTicksTheBooksThatHoldContacts) {
    // Nothing has been called on the page yet, so this request comes from making it.
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Info, QStringLiteral("AddressBooks"));
    EXPECT_EQ(SettingsText(mRequests[0].Settings), "");
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Retrieving address book information"));
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 55));
    EXPECT_TRUE(List()->isHidden());
    EXPECT_FALSE(mPage->ReadyToProceed());

    Answer(cThreeBooks);
    EXPECT_FALSE(List()->isHidden());
    ASSERT_EQ(List()->topLevelItemCount(), 3);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("12"));
    EXPECT_EQ(List()->topLevelItem(1)->text(1), QStringLiteral("0"));
    EXPECT_EQ(List()->topLevelItem(2)->text(1), QStringLiteral("5"));
    EXPECT_EQ(Checked(), (QStringList{"Contacts", "Suppliers"}));
    EXPECT_EQ(List()->columnWidth(0), 400);
    EXPECT_EQ(Text(mPage, "Label_State"), QString());
    // Counts of 12 and 5 tick their books and 0 does not, so the ids A1 and C3 are joined by a
    // tab.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "AddressBookEntryIdsDelimited=A1\tC3");
    EXPECT_TRUE(mPage->ReadyToProceed());

    // Unticking every book keeps Next on, with an empty list of ids.
    const int changes = mStateChanges;
    List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    List()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    // Each tick that changes is reported once, also when set from code.
    EXPECT_EQ(mStateChanges, changes + 2);
    // The key is still written with an empty value. That keeps "no book chosen" apart from
    // "nothing stored", which would bring the default ticks back.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "AddressBookEntryIdsDelimited=");
    EXPECT_TRUE(mPage->ReadyToProceed());

    // Written after the list came: the named books are ticked, the others stay as they are.
    List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Split at the tabs this gives B2, an empty part and ZZ. Only B2 names a book; the others tick
    // nothing and cause no error. Contacts stays ticked from the line above.
    mPage->SetDatasourceSettings({{"AddressBookEntryIdsDelimited", "B2\t\tZZ"}});
    EXPECT_EQ(Checked(), (QStringList{"Contacts", "Empty"}));

    mPage->FinishConfiguration();
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Checking Outlook"));
    // With the list on show, the state line stands at 190 instead of 55, where it told of the
    // request.
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 190));
}

TEST_F(OutlookFrameTest, StoredSettingsWrittenBeforeTheReplyDecideTheTicks) {
    mPage->SetDatasourceSettings({{"AddressBookEntryIdsDelimited", "B2"}});
    Answer(cThreeBooks);
    // The stored id wins over the counts in both directions: the empty book is ticked, and the two
    // with contacts are not.
    EXPECT_EQ(Checked(), QStringList{"Empty"});
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "AddressBookEntryIdsDelimited=B2");

    // Stored with no book ticked: none is.
    mPage->SetDatasourceSettings({{"AddressBookEntryIdsDelimited", ""}});
    // The reply is given a second time because a new list takes its ticks from the stored setting,
    // whereas writing the setting alone would leave Empty ticked.
    Answer(cThreeBooks);
    EXPECT_TRUE(Checked().isEmpty());
}

TEST_F(OutlookFrameTest, EmptyFailedAndUnreadableRepliesLeaveNothingPending) {
    // An empty array is a valid answer, unlike a missing one: the list appears without rows and
    // Next is on.
    Answer(R"({"Result":[]})");
    EXPECT_FALSE(List()->isHidden());
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "AddressBookEntryIdsDelimited=");

    // A new page for each failure, as each begins with its own request pending; that makes the
    // idle state afterwards meaningful.
    auto* failing = MakePage<TWizardStepDataSourceSettingsOutlookFrame>(QStringLiteral("outlook exporter"),
                                                                        QStringLiteral("Outlook"));
    failing->DatasourceRequestInfoResponse(QStringLiteral("Outlook is not installed"), nullptr);
    EXPECT_EQ(Text(failing, "Label_State"), QStringLiteral("Outlook is not installed"));
    EXPECT_FALSE(failing->ReadyToProceed());
    EXPECT_EQ(failing->State(), eDataSourceSettingsFrameStateIdle);

    // The first reply lacks Result. The second has it, but with a book without a name and an entry
    // that is no object. Either is refused as a whole, with the general error text.
    for (const char* reply : {R"({"Books":[]})", R"({"Result":[{"EntryId":"A1","Count":1},"garbage"]})"}) {
        auto* unreadable = MakePage<TWizardStepDataSourceSettingsOutlookFrame>(QStringLiteral("outlook exporter"),
                                                                               QStringLiteral("Outlook"));
        const TJsonValue value = Json(reply);
        unreadable->DatasourceRequestInfoResponse(QString(), &value);
        EXPECT_EQ(Text(unreadable, "Label_State"), QStringLiteral("An error occurred while executing this request"))
            << reply;
        EXPECT_FALSE(unreadable->ReadyToProceed());
        EXPECT_EQ(unreadable->State(), eDataSourceSettingsFrameStateIdle);
    }
    auto* missing = MakePage<TWizardStepDataSourceSettingsOutlookFrame>(QStringLiteral("outlook exporter"),
                                                                        QStringLiteral("Outlook"));
    // Neither an error text nor a value: the page must not read through the null pointer, and it
    // shows the same general text.
    missing->DatasourceRequestInfoResponse(QString(), nullptr);
    EXPECT_EQ(Text(missing, "Label_State"), QStringLiteral("An error occurred while executing this request"));
}

} // namespace
