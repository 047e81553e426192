/*
 * Drives one settings page through its child widgets and checks its layout, the texts that enable
 * its button and Next, the requests it sends and what it does with the answers. SetUp builds a
 * page before each test; the helpers find widgets by object name, and the requests the page sends
 * are read back from mRequests. An answer makes sense only after a click on the button or a call
 * of FinishConfiguration has started a request, so the tests keep that order. A leading tilde in
 * an expected text marks one that went through translation.
 */
#include "SettingsPageTestSupport.h"
#include "Unit_WizardStepDataSourceSettingsTheOfficeManagerFrame.h"

#include <QPushButton>

namespace {

class TheOfficeManagerFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsTheOfficeManagerFrame> {
protected:
    void SetUp() override { MakePage(QStringLiteral("TheOfficeManager"), QStringLiteral("The Office Manager")); }

    QPushButton* AutoDetect() const {
        return Control<QPushButton>(QStringLiteral("Button_GetDefaultCustomPhoneFields"));
    }
    QString PhoneFields() const { return Control<QLineEdit>(QStringLiteral("Edit_CustomPhoneFields"))->text(); }
    // Fills just the edits that the button and Next depend on. The phone fields stay as they were,
    // so a test can show that they are optional or give them a text of its own.
    void TypeRequired() {
        Type(QStringLiteral("Edit_TenantApiGuid"), QStringLiteral("t-guid"));
        Type(QStringLiteral("Edit_UserApiGuid"), QStringLiteral("u-guid"));
        Type(QStringLiteral("Edit_Domain"), QStringLiteral("acme"));
    }
};

TEST_F(TheOfficeManagerFrameTest, RowsStartAtTheirOwnColumnAndAutoDetectNeedsTheThreeRequiredTexts) {
    // The bounds hold for a column at 144. The GUID captions are expected without a tilde, so they
    // stay the same in each language.
    const struct {
        const char* mLabel;
        const char* mEdit;
        QString mCaption;
        QRect mBounds;
    } rows[] = {
        {"Label_TenantApiGuid", "Edit_TenantApiGuid", "Tenant API GUID", QRect(144, 48, 394, 21)},
        {"Label_UserApiGuid", "Edit_UserApiGuid", "User API GUID", QRect(144, 75, 394, 21)},
        {"Label_Domain", "Edit_Domain", "~Domain", QRect(144, 102, 394, 21)},
        {"Label_CustomPhoneFields", "Edit_CustomPhoneFields", "~Custom phone fields *", QRect(144, 129, 313, 21)}};
    // The inputs' column starts at 144 unless a caption needs more room; the button stays right of the last edit.
    const int column = Control<QLineEdit>("Edit_TenantApiGuid")->x();
    EXPECT_GE(column, 144);
    for (const auto& row : rows) {
        EXPECT_EQ(Control<QLabel>(row.mLabel)->text(), row.mCaption);
        // A label stands 3 pixels below the top of its edit: the first row has its edit at 48 and
        // its label at 51.
        EXPECT_EQ(Control<QLabel>(row.mLabel)->pos(), QPoint(12, row.mBounds.top() + 3));
        EXPECT_LT(Control<QLabel>(row.mLabel)->geometry().right(), column) << row.mLabel;
        // Only the x of an edit may move with the column. With a column at 160 the first edit is
        // expected at 160, 48, still 394 by 21.
        EXPECT_EQ(Control<QLineEdit>(row.mEdit)->geometry(), row.mBounds.translated(column - 144, 0)) << row.mEdit;
    }
    EXPECT_EQ(Control<QLineEdit>("Edit_CustomPhoneFields")->placeholderText(), QStringLiteral("eg: f200,f812"));
    EXPECT_TRUE(Control<QLineEdit>("Edit_Domain")->placeholderText().startsWith(QStringLiteral("<domain>.")));
    EXPECT_EQ(AutoDetect()->text(), QStringLiteral("Auto-detect"));
    // At column 144 the last edit ends at 144 + 313 = 457 and the button starts at 463, a gap of 6
    // pixels that stays the same when the column moves.
    EXPECT_EQ(AutoDetect()->pos(), QPoint(463 + column - 144, 129));
    EXPECT_EQ(AutoDetect()->height(), 24);
    // The text width depends on the font of the machine, so only a lower limit is checked.
    EXPECT_GE(AutoDetect()->width(), std::max(75, AutoDetect()->fontMetrics().horizontalAdvance("Auto-detect")));

    EXPECT_FALSE(AutoDetect()->isEnabled());
    TypeRequired();
    EXPECT_TRUE(AutoDetect()->isEnabled());
    EXPECT_TRUE(mPage->ReadyToProceed()) << "the phone fields are optional";
    // One text is emptied at a time and put back at the end of the round. Without that, later
    // rounds would have several empty edits and prove nothing about their own.
    for (const char* required : {"Edit_TenantApiGuid", "Edit_UserApiGuid", "Edit_Domain"}) {
        const QString kept = Control<QLineEdit>(required)->text();
        Type(required, QString());
        EXPECT_FALSE(AutoDetect()->isEnabled()) << required;
        EXPECT_FALSE(mPage->ReadyToProceed()) << required;
        Type(required, kept);
    }
    // The result is false although the check starts, because its outcome comes later. The single
    // request also proves that typing sent none.
    EXPECT_FALSE(mPage->FinishConfiguration());
    ASSERT_EQ(mRequests.size(), 1u);
    // An optional text that is empty is still sent, as a key without a value.
    EXPECT_EQ(SettingsLines(mRequests[0].Settings),
              (QStringList{"TenantApiGuid=t-guid", "UserApiGuid=u-guid", "Domain=acme", "CustomPhoneFields="}));
    EXPECT_EQ(StateText(), QStringLiteral("~Checking The Office Manager"));
    EXPECT_EQ(StatePlace(), QPoint(12, 159));
}

TEST_F(TheOfficeManagerFrameTest, AutoDetectReplacesTheFieldsOrKeepsThemAndSaysWhy) {
    // An empty fail reason means that the request itself worked, and a null mJson stands for no
    // result at all. The reason is expected without a tilde because it is shown as received, while
    // the page's own error text is translated.
    const struct {
        const char* mName;
        QString mFailReason;
        const char* mJson;
        QString mFields;
        QString mStateText;
    } cases[] = {
        {"detected", "", R"({"Result":"f200,f812"})", "f200,f812", ""},
        {"failed", "Failed to send message to the Quorvane Configuration Service", "{}", "typed",
         "Failed to send message to the Quorvane Configuration Service"},
        {"result no text", "", R"({"Result":["f200"]})", "typed", "~An error occurred while executing this request"},
        {"no result", "", nullptr, "typed", "~An error occurred while executing this request"},
    };
    for (const auto& c : cases) {
        // Each round needs a new page and an empty request record, as the check below expects
        // exactly one request.
        MakePage(QStringLiteral("TheOfficeManager"), QStringLiteral("The Office Manager"));
        TypeRequired();
        Type(QStringLiteral("Edit_CustomPhoneFields"), QStringLiteral("typed"));
        QTest::mouseClick(AutoDetect(), Qt::LeftButton);
        ASSERT_EQ(mRequests.size(), 1u) << c.mName;
        EXPECT_EQ(mRequests[0].Info, QStringLiteral("PhoneFields"));
        EXPECT_EQ(SettingsLines(mRequests[0].Settings), (QStringList{"TenantApiGuid=t-guid", "UserApiGuid=u-guid",
                                                                     "Domain=acme", "CustomPhoneFields=typed"}));
        EXPECT_EQ(StateText(), QString()) << "no text while waiting";
        // Next while detecting starts no test read.
        EXPECT_FALSE(mPage->FinishConfiguration());
        EXPECT_EQ(mRequests.size(), 1u);

        AnswerInfo(c.mJson, c.mFailReason);
        EXPECT_EQ(PhoneFields(), c.mFields) << c.mName;
        EXPECT_EQ(StateText(), c.mStateText) << c.mName;
        // The place matters only when there is a text; the detected case leaves the label empty.
        if (!c.mStateText.isEmpty()) {
            EXPECT_EQ(StatePlace(), QPoint(12, 159)) << c.mName;
        }
        // Success and failure both end the wait, so the page can start another request.
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle) << c.mName;
    }
}

TEST_F(TheOfficeManagerFrameTest, WrittenSettingsFillTheEditsAndTheButton) {
    // The keys are given in reverse, yet they are read back in the page's own order.
    mPage->SetDatasourceSettings(
        {{"CustomPhoneFields", "f1"}, {"Domain", "acme"}, {"UserApiGuid", "u"}, {"TenantApiGuid", "t"}});
    EXPECT_TRUE(AutoDetect()->isEnabled());
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
              (QStringList{"TenantApiGuid=t", "UserApiGuid=u", "Domain=acme", "CustomPhoneFields=f1"}));
    // A second write replaces the whole set: the three keys it lacks end up empty instead of
    // keeping acme, u and f1, and that switches the button off again.
    mPage->SetDatasourceSettings({{"TenantApiGuid", "t"}});
    EXPECT_FALSE(AutoDetect()->isEnabled());
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
              (QStringList{"TenantApiGuid=t", "UserApiGuid=", "Domain=", "CustomPhoneFields="}));
}

} // namespace
