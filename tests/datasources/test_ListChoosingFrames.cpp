/*
 * Each test types or stores credentials, clicks the page's fetch button, inspects the request that
 * lands in mRequests and hands back JSON or a failure reason through AnswerInfo. The outcome is
 * then read from outside the page: the combo box's items, the settings lines, ReadyToProceed, the
 * state text and its place. The fixtures share the page, the recorded requests and the
 * state-change counter of their base class. A page must be made first, and each answer follows a
 * Fetch.
 */
#include "SettingsPageTestSupport.h"
#include "Unit_WizardStepDataSourceSettingsKinabaseFrame.h"
#include "Unit_WizardStepDataSourceSettingsMondayFrame.h"

#include <QComboBox>
#include <QPushButton>

// The Kinabase and Monday pages, which fill a list from an info answer and put the chosen item's key into the
// settings.

namespace {

// Expected when an answer brings neither a result nor a failure reason, which the "no result"
// cases produce with a null JSON and an empty reason.
const QString cError = QStringLiteral("~An error occurred while executing this request");
// Handed in as the failure reason and expected back word for word, so it has no "~" in front,
// unlike the page's own error text.
const QString cSendFailure = QStringLiteral("Failed to send message to the Quorvane Configuration Service");

// Reads the items in display order, so one comparison covers their number, texts and order. An
// empty combo box gives an empty list, which equals the {} of the cases.
QStringList Items(const QComboBox* aList) {
    QStringList items;
    for (int index = 0; index < aList->count(); ++index)
        items << aList->itemText(index);
    return items;
}

// ---- Kinabase ------------------------------------------------------------------------------------------------

class KinabaseFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsKinabaseFrame> {
protected:
    void SetUp() override { MakePage(QStringLiteral("Kinabase"), QStringLiteral("Kinabase")); }

    // Looked up on each call and not kept, because a test may call MakePage again and a kept
    // pointer would still mean the earlier page's control.
    QComboBox* Collections() const { return Control<QComboBox>(QStringLiteral("ComboBox_Collections")); }
    QPushButton* GetCollections() const {
        return Control<QPushButton>(QStringLiteral("Button_GetAvailableCollections"));
    }
    // Both credentials must be filled first, since a disabled button ignores the click. The ASSERT
    // keeps back() from being called on an empty container, but it leaves only this function: the
    // calling test goes on after such a failure.
    void Fetch() {
        QTest::mouseClick(GetCollections(), Qt::LeftButton);
        ASSERT_FALSE(mRequests.empty());
        EXPECT_EQ(mRequests.back().Info, QStringLiteral("Collections"));
    }
};

// Follows one page from untouched to its first request. The button is tried with a secret alone,
// with a blank app ID beside it and with both filled, so each step shows one part of the enabling
// rule.
TEST_F(KinabaseFrameTest, ControlsCaptionsAndTheButtonFollowTheCredentials) {
    EXPECT_EQ(Control<QLabel>("Label_AppId")->text(), QStringLiteral("App ID"));
    EXPECT_EQ(Control<QLabel>("Label_Secret")->text(), QStringLiteral("~Secret"));
    EXPECT_EQ(Control<QLabel>("Label_Collection")->text(), QStringLiteral("~Collection"));
    EXPECT_EQ(GetCollections()->text(), QStringLiteral("~Get available collections"));
    // The three inputs stand 27 pixels apart (48, 75, 102) and are 21 high, which leaves a gap of
    // 6 between them.
    EXPECT_EQ(Control<QLineEdit>("Edit_AppId")->geometry(), QRect(104, 48, 313, 21));
    EXPECT_EQ(Control<QLineEdit>("Edit_Secret")->geometry(), QRect(104, 75, 313, 21));
    EXPECT_EQ(Collections()->geometry(), QRect(104, 102, 313, 21));
    // QRect::right() is left + width - 1, here 104 + 313 - 1 = 416, so the button must start at
    // 417 or further right.
    EXPECT_GT(GetCollections()->x(), Collections()->geometry().right());
    EXPECT_TRUE(mRequests.empty()) << "nothing is asked before the button";

    // The secret is masked with "*".
    Type(QStringLiteral("Edit_Secret"), QStringLiteral("s3"));
    // displayText() is what the user sees, while text() would return the real "s3". Two characters
    // typed give two stars.
    EXPECT_EQ(Control<QLineEdit>("Edit_Secret")->displayText(), QStringLiteral("**"));
    EXPECT_FALSE(GetCollections()->isEnabled());
    Type(QStringLiteral("Edit_AppId"), QStringLiteral("  "));
    EXPECT_FALSE(GetCollections()->isEnabled()) << "blanks only";
    Type(QStringLiteral("Edit_AppId"), QStringLiteral("app"));
    EXPECT_TRUE(GetCollections()->isEnabled());
    // The button needs the credentials only, whereas going on also needs the key of a listed item.
    EXPECT_FALSE(mPage->ReadyToProceed()) << "no collection yet";

    Fetch();
    // The request carries the settings as they stand, with the selection's key present but empty
    // because no list has come yet.
    EXPECT_EQ(SettingsLines(mRequests.back().Settings), (QStringList{"AppID=app", "Secret=s3", "SelectedCollection="}));
    EXPECT_EQ(StateText(), QString()) << "no text of its own while waiting";
}

TEST_F(KinabaseFrameTest, CollectionsFillTheListInReplyOrder) {
    // In the third case neither the bare text nor the object after it is listed, yet the item
    // before them stays. The "no slug" case lists its caption but has no key to store, so a filled
    // list alone doesn't make the page ready.
    const struct {
        const char* mName;
        // Empty when the request itself succeeded. Otherwise this text is shown and the list stays
        // empty, whatever the JSON holds.
        QString mFailReason;
        // A null pointer means an answer without a result, which differs from the empty object
        // "{}".
        const char* mJson;
        QStringList mItems;
        // The first item's key, since an answer selects the first item when no earlier choice is
        // listed. Empty also means that the page must not be ready.
        QString mSelected;
        QString mStateText;
    } cases[] = {
        {"two collections",
         "",
         R"({"Result":[{"Slug":"contacts","Caption":"Contacts","Count":12},{"Slug":"leads","Caption":"Leads"}]})",
         {"Contacts (12 items)", "Leads"},
         "contacts",
         ""},
        {"count as written, a text count ignored",
         "",
         R"({"Result":[{"Slug":"a","Caption":"A","Count":1.50},{"Slug":"b","Caption":"B","Count":"7"}]})",
         {"A (1.50 items)", "B"},
         "a",
         ""},
        {"second not an object",
         "",
         R"({"Result":[{"Slug":"contacts","Caption":"Contacts"},"leads",{"Slug":"x"}]})",
         {"Contacts"},
         "contacts",
         ""},
        {"no slug", "", R"({"Result":[{"Caption":"Nameless"}]})", {"Nameless"}, "", ""},
        {"no array", "", R"({"Result":{"Slug":"a"}})", {}, "", ""},
        {"failed", cSendFailure, "{}", {}, "", cSendFailure},
        {"no result", "", nullptr, {}, "", cError},
    };
    for (const auto& c : cases) {
        MakePage(QStringLiteral("Kinabase"), QStringLiteral("Kinabase"));
        Type(QStringLiteral("Edit_AppId"), QStringLiteral("app"));
        Type(QStringLiteral("Edit_Secret"), QStringLiteral("secret"));
        Fetch();
        // Typing and fetching may have reported changes already; from here the counter holds only
        // those that the answer causes.
        mStateChanges = 0;
        AnswerInfo(c.mJson, c.mFailReason);
        EXPECT_EQ(Items(Collections()), c.mItems) << c.mName;
        EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
                  (QStringList{"AppID=app", "Secret=secret", "SelectedCollection=" + c.mSelected}))
            << c.mName;
        // Readiness is derived from the key and not from the number of items, which is what
        // separates the "no slug" case from the others.
        EXPECT_EQ(mPage->ReadyToProceed(), !c.mSelected.isEmpty()) << c.mName;
        EXPECT_EQ(StateText(), c.mStateText) << c.mName;
        // The place is checked only when a text is shown. Fetch errors stand at y 150, while the
        // text of the final check in the next test stands at y 159.
        if (!c.mStateText.isEmpty()) {
            EXPECT_EQ(StatePlace(), QPoint(12, 150)) << c.mName;
        }
        // Failed answers must bring the page back to idle as well, with the button enabled, so
        // that the user can fetch again.
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle) << c.mName;
        EXPECT_GE(mStateChanges, 1) << c.mName;
        EXPECT_TRUE(GetCollections()->isEnabled()) << c.mName;
    }
}

TEST_F(KinabaseFrameTest, AStoredOrChosenCollectionStaysChosenWhenListedAgain) {
    const char* list = R"({"Result":[{"Slug":"contacts","Caption":"Contacts"},{"Slug":"leads","Caption":"Leads"}]})";
    // Stored credentials enable the button as typing does; the list waits for it.
    mPage->SetDatasourceSettings({{"AppID", "app"}, {"Secret", "secret"}, {"SelectedCollection", "leads"}});
    EXPECT_TRUE(GetCollections()->isEnabled());
    EXPECT_EQ(Collections()->count(), 0);
    EXPECT_FALSE(mPage->ReadyToProceed());
    Fetch();
    AnswerInfo(list);
    // "Leads" is second in the answer, so this can't be the fallback to the first item.
    EXPECT_EQ(Collections()->currentText(), QStringLiteral("Leads"));

    // The user's choice then counts; a list without it falls back to its first.
    Collections()->setCurrentIndex(0);
    Fetch();
    AnswerInfo(list);
    EXPECT_EQ(Collections()->currentText(), QStringLiteral("Contacts"));
    Fetch();
    // This list lacks "contacts" but still holds "leads", the key stored at the start. Getting
    // "deals" proves that the user's choice has replaced the stored key for good.
    AnswerInfo(R"({"Result":[{"Slug":"deals","Caption":"Deals"},{"Slug":"leads","Caption":"Leads"}]})");
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()).last(), QStringLiteral("SelectedCollection=deals"));

    // False although everything is filled in: the page first sends a request for 50 with the
    // current settings and shows that it is checking.
    EXPECT_FALSE(mPage->FinishConfiguration());
    EXPECT_EQ(mRequests.back().Count, 50);
    EXPECT_EQ(SettingsLines(mRequests.back().Settings),
              (QStringList{"AppID=app", "Secret=secret", "SelectedCollection=deals"}));
    EXPECT_EQ(StateText(), QStringLiteral("~Checking Kinabase"));
    EXPECT_EQ(StatePlace(), QPoint(12, 159));
}

// ---- Monday --------------------------------------------------------------------------------------------------

class MondayFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsMondayFrame> {
protected:
    void SetUp() override { MakePage(QStringLiteral("Monday"), QStringLiteral("Monday")); }

    QComboBox* Boards() const { return Control<QComboBox>(QStringLiteral("ComboBox_Boards")); }
    QPushButton* GetBoards() const { return Control<QPushButton>(QStringLiteral("Button_GetBoards")); }
    // Unlike the Kinabase page, this one shows a waiting text as soon as the button is clicked, so
    // the text and its place are checked before any answer.
    void Fetch() {
        QTest::mouseClick(GetBoards(), Qt::LeftButton);
        ASSERT_FALSE(mRequests.empty());
        EXPECT_EQ(mRequests.back().Info, QStringLiteral("Boards"));
        EXPECT_EQ(StateText(), QStringLiteral("~Requesting boards"));
        EXPECT_EQ(StatePlace(), QPoint(12, 150));
    }
    // Returns the whole third line, such as "BoardId=222", so comparisons include the key. value()
    // gives an empty string when there are fewer lines, where operator[] would be out of range.
    QString BoardId() const { return SettingsLines(mPage->DatasourceSettings()).value(2); }
};

TEST_F(MondayFrameTest, StoredCredentialsEnableTheButtonAsTypingDoes) {
    EXPECT_EQ(Control<QLabel>("Label_ApiToken")->text(), QStringLiteral("~API token"));
    EXPECT_EQ(Control<QLabel>("Label_Domain")->text(), QStringLiteral("~Domain"));
    EXPECT_EQ(Control<QLabel>("Label_Board")->text(), QStringLiteral("~Board"));
    EXPECT_EQ(GetBoards()->text(), QStringLiteral("~Get available boards"));
    EXPECT_EQ(Control<QLineEdit>("Edit_ApiToken")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(GetBoards()->isEnabled());

    mPage->SetDatasourceSettings({{"ApiToken", "tok"}, {"Domain", "acme"}, {"BoardId", "111"}});
    EXPECT_TRUE(GetBoards()->isEnabled());
    EXPECT_EQ(Boards()->count(), 0);
    EXPECT_FALSE(mPage->ReadyToProceed()) << "no board until the list is fetched";
    // The stored "111" is not reported while no list confirms it; the settings hold an empty board
    // until then.
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()), (QStringList{"ApiToken=tok", "Domain=acme", "BoardId="}));
    Type(QStringLiteral("Edit_Domain"), QStringLiteral(" "));
    EXPECT_FALSE(GetBoards()->isEnabled()) << "blanks only";
}

// In the first case 222 keeps its first place but takes the later name "Help", and 333 is left out
// for its empty name. A QJsonObject sorts its keys and would put 111 first, so the reply's own
// order has to be read.
TEST_F(MondayFrameTest, BoardsKeepReplyOrderARepeatedIdItsPlaceAndItsLastName) {
    // An empty "Boards" object is a valid answer without boards and shows no text, while an array
    // or a missing key is an error. One name that isn't text rejects the whole answer: board "1"
    // isn't listed either.
    const struct {
        const char* mName;
        QString mFailReason;
        const char* mJson;
        QStringList mItems;
        QString mBoardId;
        QString mStateText;
    } cases[] = {
        {"repeats and an empty name",
         "",
         R"({"Boards":{"222":"Support","111":"Sales","333":"","222":"Help"}})",
         {"Help", "Sales"},
         "222",
         ""},
        {"empty name removes a listed board", "", R"({"Boards":{"1":"A","2":"B","1":""}})", {"B"}, "2", ""},
        {"no boards", "", R"({"Boards":{}})", {}, "", ""},
        {"boards not an object", "", R"({"Boards":[]})", {}, "", R"(Response error: the reply has no "Boards" object)"},
        {"boards missing",
         "",
         R"({"Result":{"1":"A"}})",
         {},
         "",
         R"(Response error: the reply has no "Boards" object)"},
        {"a name that is no text",
         "",
         R"({"Boards":{"1":"A","2":7}})",
         {},
         "",
         R"(Response error: the name of board "2" is not a text)"},
        {"failed", cSendFailure, "{}", {}, "", cSendFailure},
        {"no result", "", nullptr, {}, "", cError},
    };
    for (const auto& c : cases) {
        MakePage(QStringLiteral("Monday"), QStringLiteral("Monday"));
        Type(QStringLiteral("Edit_ApiToken"), QStringLiteral("tok"));
        Type(QStringLiteral("Edit_Domain"), QStringLiteral("acme"));
        Fetch();
        // Set back after Fetch, so that the changes reported by typing and by the waiting text
        // don't count towards the answer's.
        mStateChanges = 0;
        AnswerInfo(c.mJson, c.mFailReason);
        EXPECT_EQ(Items(Boards()), c.mItems) << c.mName;
        EXPECT_EQ(BoardId(), "BoardId=" + c.mBoardId) << c.mName;
        EXPECT_EQ(mPage->ReadyToProceed(), !c.mBoardId.isEmpty()) << c.mName;
        EXPECT_EQ(StateText(), c.mStateText) << c.mName;
        // Checked for an empty text too: the state line keeps its place when the waiting text is
        // cleared.
        EXPECT_EQ(StatePlace(), QPoint(12, 150)) << c.mName;
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle) << c.mName;
        EXPECT_GE(mStateChanges, 2) << c.mName;
    }
}

TEST_F(MondayFrameTest, AChosenBoardLastsUntilAListWithoutIt) {
    Type(QStringLiteral("Edit_ApiToken"), QStringLiteral("tok"));
    Type(QStringLiteral("Edit_Domain"), QStringLiteral("acme"));
    Fetch();
    EXPECT_EQ(SettingsLines(mRequests.back().Settings), (QStringList{"ApiToken=tok", "Domain=acme", "BoardId="}));
    AnswerInfo(R"({"Boards":{"222":"Support","111":"Sales","333":"","222":"Help"}})");
    EXPECT_EQ(BoardId(), QStringLiteral("BoardId=222"));
    // Index 1 is "Sales" with the ID 111, because the repeated 222 holds index 0 and 333 isn't
    // listed.
    Boards()->setCurrentIndex(1);
    EXPECT_EQ(BoardId(), QStringLiteral("BoardId=111"));

    // Fetched again with the same board listed, it stays chosen; with other credentials it is gone.
    Fetch();
    AnswerInfo(R"({"Boards":{"222":"Help","111":"Sales"}})");
    EXPECT_EQ(BoardId(), QStringLiteral("BoardId=111"));
    Type(QStringLiteral("Edit_ApiToken"), QStringLiteral("other"));
    EXPECT_EQ(StateText(), QString()) << "typing clears the state text";
    Fetch();
    // The chosen 111 is missing here, so the first board, 444, takes over.
    AnswerInfo(R"({"Boards":{"444":"Billing","555":"Leads"}})");
    EXPECT_EQ(BoardId(), QStringLiteral("BoardId=444"));

    // An unreadable list leaves no board, never one of an earlier list.
    Fetch();
    // The value is the text "444", the same as the board selected just before, so an ID left over
    // from the earlier list would show in the next check.
    AnswerInfo(R"({"Boards":"444"})");
    EXPECT_EQ(BoardId(), QStringLiteral("BoardId="));
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(MondayFrameTest, AStoredBoardIsSelectedWhenTheListHoldsIt) {
    // "555" is second in the list, so finding it selected shows a match by ID. "999" isn't listed,
    // and the first board is taken instead.
    for (const QString& stored : {QStringLiteral("555"), QStringLiteral("999")}) {
        MakePage(QStringLiteral("Monday"), QStringLiteral("Monday"));
        mPage->SetDatasourceSettings({{"ApiToken", "tok"}, {"Domain", "acme"}, {"BoardId", stored}});
        Fetch();
        AnswerInfo(R"({"Boards":{"444":"Billing","555":"Leads"}})");
        EXPECT_EQ(BoardId(), stored == "555" ? QStringLiteral("BoardId=555") : QStringLiteral("BoardId=444"));
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_FALSE(mPage->FinishConfiguration());
        EXPECT_EQ(mRequests.back().Count, 50);
        EXPECT_EQ(StateText(), QStringLiteral("~Checking Monday"));
        EXPECT_EQ(StatePlace(), QPoint(12, 150));
    }
}

} // namespace
