/*
 * Exchanges a Redtail user name and password for a user key and offers that key as the page's one
 * setting. The edits decide whether the user may go on; FinishConfiguration then makes the
 * request, and ReadUserKeyReply turns the reply into a key or a reason for failure. The base class
 * takes over after a successful exchange. A change in either edit drops the key, so a new exchange
 * is needed.
 */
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
// Applied to connecting and to reading separately, 30 seconds for each.
constexpr int cExchangeTimeoutMs = 30000;

} // namespace

std::optional<QString> ReadUserKeyReply(const TCurlHttpsClient::TResult& aReply, QString& aUserKey) {
    // Comes first because a failed transfer has no HTTP answer to judge. The texts begin with ". "
    // since the caller appends them to its own sentence.
    if (!aReply.Error.isEmpty())
        return QStringLiteral(". ") + aReply.Error;
    // A 401, for example, gives ". Redtail returned [401] " followed by the server's status line.
    if (aReply.Status < 200 || aReply.Status > 299)
        return QStringLiteral(". Redtail returned [%1] ").arg(aReply.Status) + QString::fromUtf8(aReply.StatusLine);
    TJsonValue answer;
    if (!JsonParse(aReply.Body, answer) || !answer.IsObject())
        return QStringLiteral(". The reply is not a JSON object");
    if (const TJsonValue* user = ReadJsonObject(answer, QStringLiteral("authenticated_user"))) {
        aUserKey = ReadJsonString(*user, QStringLiteral("user_key"), QString()).trimmed();
        // The key was trimmed before, so one made of spaces counts as empty too.
        if (aUserKey.isEmpty())
            return QStringLiteral(". Redtail returned an empty value");
        // No value means success here; any contained string, even an empty one, means failure.
        return std::nullopt;
    }
    const QString message = ReadJsonString(answer, QStringLiteral("message"), QString()).trimmed();
    // Without a message the result is an empty string inside the optional. The caller tests
    // whether there is a value, not its text, so this is still a failure, shown without further
    // explanation.
    return message.isEmpty() ? QString() : QStringLiteral(". ") + message;
}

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
    // Runs after the captions are set, so that the column is fitted to labels that already carry
    // their translated texts.
    FitInputColumn({mLabelUsername, mLabelPassword}, {{mEditUsername, cInputLeft}, {mEditPassword, cInputLeft}},
                   cInputLeft);
}

// The key is not asked for, since it is fetched only after the user chooses to go on.
bool TWizardStepDataSourceSettingsRedtailFrame::ReadyToProceed() const {
    return !mEditUsername->text().isEmpty() && !mEditPassword->text().isEmpty();
}

void TWizardStepDataSourceSettingsRedtailFrame::SettingEditChanged() {
    // A key belongs to the credentials it was given for: the wizard must see other credentials as other settings.
    mUserKey.clear();
    // Fired after the key is cleared, so that listeners who read DatasourceSettings find an empty
    // UserKey.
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
    // Get hands back the finished result, so the page waits here until the exchange ends or a
    // timeout strikes.
    const TCurlHttpsClient::TResult reply =
        client.Get(settings.AuthenticationUrl, {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}});
    // mUserKey is passed by reference and written only when the answer names a user; after a
    // transport or status error it keeps its value.
    if (const std::optional<QString> failure = ReadUserKeyReply(reply, mUserKey)) {
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to retrieve user key")) + *failure, false, 12,
                        cStateTop);
        return false;
    }
    // Must come after the exchange, because DatasourceSettings reports mUserKey as it is now.
    return TWizardStepDataSourceSettingsFrame::FinishConfiguration();
}

void TWizardStepDataSourceSettingsRedtailFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowCheckingTextAt(cStateTop);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsRedtailFrame::DatasourceSettings() const {
    // The entry is present even before the exchange, then with an empty key.
    return {{QStringLiteral("UserKey"), mUserKey}};
}

void TWizardStepDataSourceSettingsRedtailFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    Q_UNUSED(aValue)
    FireStateChangedEvent();
}
