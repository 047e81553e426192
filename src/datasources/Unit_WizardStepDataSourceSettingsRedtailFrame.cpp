#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"

#include "Unit_CurlHttpsClient.h"
#include "Unit_DatasourceSettingsControls.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_RedtailSettings.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int cInputLeft = 104;
constexpr int cStateTop = 184;
constexpr int cExchangeTimeoutMs = 30000;

} // namespace

TWizardStepDataSourceSettingsRedtailFrame::TWizardStepDataSourceSettingsRedtailFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mLabelUsername(MakeCaption(this, QStringLiteral("Label_Username"), 12, 54)),
      mEditUsername(MakeSettingEdit(this, QStringLiteral("Edit_Username"), QRect(cInputLeft, 51, 313, 21))),
      mLabelPassword(MakeCaption(this, QStringLiteral("Label_Password"), 12, 81)),
      mEditPassword(MakeSettingEdit(this, QStringLiteral("Edit_Password"), QRect(cInputLeft, 78, 313, 21), true)) {
    for (QLineEdit* edit : {mEditUsername, mEditPassword})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
}

void TWizardStepDataSourceSettingsRedtailFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetCaption(mLabelUsername, FireTranslateEvent(QStringLiteral("Username")));
    SetCaption(mLabelPassword, FireTranslateEvent(QStringLiteral("Password")));
    FitInputColumn({mLabelUsername, mLabelPassword}, {{mEditUsername, cInputLeft}, {mEditPassword, cInputLeft}},
                   cInputLeft);
}

bool TWizardStepDataSourceSettingsRedtailFrame::ReadyToProceed() const {
    return !mEditUsername->text().isEmpty() && !mEditPassword->text().isEmpty();
}

void TWizardStepDataSourceSettingsRedtailFrame::SettingEditChanged() {
    // A key belongs to the credentials it was given for: the wizard must see other credentials as other settings.
    mUserKey.clear();
    FireStateChangedEvent();
}

bool TWizardStepDataSourceSettingsRedtailFrame::FinishConfiguration() {
    const TRedtailSettings& settings = RedtailSettings();
    TCurlHttpsClient::TOptions options;
    options.ConnectTimeoutMs = cExchangeTimeoutMs;
    options.ReadTimeoutMs = cExchangeTimeoutMs;
    TCurlHttpsClient client(options);
    // The vendor takes its key, the user name and the password joined by colons.
    client.SetBasicAuth(settings.ApiKey + u':' + mEditUsername->text(), mEditPassword->text());
    const TCurlHttpsClient::TResult reply =
        client.Get(settings.AuthenticationUrl, {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}});
    if (!reply.Error.isEmpty()) {
        ShowFailure(QStringLiteral(". ") + reply.Error);
        return false;
    }
    if (reply.Status < 200 || reply.Status > 299) {
        ShowFailure(QStringLiteral(". Redtail returned [%1] ").arg(reply.Status) + QString::fromUtf8(reply.StatusLine));
        return false;
    }
    TJsonValue answer;
    if (!JsonParse(reply.Body, answer) || !answer.IsObject()) {
        ShowFailure(QStringLiteral(". The reply is not a JSON object"));
        return false;
    }
    if (const TJsonValue* user = ReadJsonObject(answer, QStringLiteral("authenticated_user"))) {
        mUserKey = ReadJsonString(*user, QStringLiteral("user_key"), QString()).trimmed();
        if (mUserKey.isEmpty()) {
            ShowFailure(QStringLiteral(". Redtail returned an empty value"));
            return false;
        }
        return TWizardStepDataSourceSettingsFrame::FinishConfiguration();
    }
    const QString message = ReadJsonString(answer, QStringLiteral("message"), QString()).trimmed();
    ShowFailure(message.isEmpty() ? QString() : QStringLiteral(". ") + message);
    return false;
}

void TWizardStepDataSourceSettingsRedtailFrame::ShowFailure(const QString& aReason) {
    ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to retrieve user key")) + aReason, false, 12, cStateTop);
}

void TWizardStepDataSourceSettingsRedtailFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowStateTextAt(
        ReplaceFirstApplication(FireTranslateEvent(QStringLiteral("Checking $Application")), mDatasourceHeader), true,
        12, cStateTop);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsRedtailFrame::DatasourceSettings() const {
    return {{QStringLiteral("UserKey"), mUserKey}};
}

void TWizardStepDataSourceSettingsRedtailFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    Q_UNUSED(aValue)
    FireStateChangedEvent();
}
