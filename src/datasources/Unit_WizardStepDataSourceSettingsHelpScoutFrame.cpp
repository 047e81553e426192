/*
 * Supplies the Help Scout part of an OAuth sign-in: two inputs for the app's ID and secret, the
 * address at which the user grants access, and the request that exchanges the resulting code for
 * tokens. Both inputs must be filled before connecting is allowed, and going on also needs a
 * refresh token. The inputs are read afresh at each step, so they are the only place where the ID
 * and secret are kept.
 */
#include "Unit_WizardStepDataSourceSettingsHelpScoutFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_OAuthSettings.h"

#include <QLineEdit>

namespace {

// Shared by the edits and FitInputColumn so that both start from the same column. With a width of
// 591 the edits end at 146 + 591 = 737.
constexpr int cInputLeft = 146;

} // namespace

TWizardStepDataSourceSettingsHelpScoutFrame::TWizardStepDataSourceSettingsHelpScoutFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader, {107, 112, 160, 160},
                                              true),
      mLabelAppId(MakeCaption(this, QStringLiteral("Label_AppId"), 12, 51)),
      mEditAppId(MakeSettingEdit(this, QStringLiteral("Edit_AppId"), QRect(cInputLeft, 48, 591, 21))),
      mLabelAppSecret(MakeCaption(this, QStringLiteral("Label_AppSecret"), 12, 78)),
      mEditAppSecret(MakeSettingEdit(this, QStringLiteral("Edit_AppSecret"), QRect(cInputLeft, 75, 591, 21), true)) {
    StretchWithPage({mEditAppId, mEditAppSecret});
    for (QLineEdit* edit : {mEditAppId, mEditAppSecret})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Stands at the end because ConnectAllowed reads both edits, which exist only once the
    // initialiser list has run.
    UpdateConnectButton();
}

void TWizardStepDataSourceSettingsHelpScoutFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage();
    SetCaption(mLabelAppId, FireTranslateEvent(QStringLiteral("App ID")));
    SetCaption(mLabelAppSecret, FireTranslateEvent(QStringLiteral("App secret")));
    // Follows the captions, so that the column is fitted to the translated texts.
    FitInputColumn({mLabelAppId, mLabelAppSecret}, {{mEditAppId, cInputLeft}, {mEditAppSecret, cInputLeft}},
                   cInputLeft);
}

bool TWizardStepDataSourceSettingsHelpScoutFrame::ReadyToProceed() const {
    // The access token is not tested. With ID and secret filled but no refresh token,
    // ConnectAllowed is true and this is false.
    return !mEditAppId->text().isEmpty() && !mEditAppSecret->text().isEmpty() && !mRefreshToken.isEmpty();
}

bool TWizardStepDataSourceSettingsHelpScoutFrame::ConnectAllowed() const {
    return !mEditAppId->text().isEmpty() && !mEditAppSecret->text().isEmpty();
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsHelpScoutFrame::DatasourceSettings() const {
    return {{QStringLiteral("AppID"), mEditAppId->text()},
            {QStringLiteral("AppSecret"), mEditAppSecret->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsHelpScoutFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mEditAppId->setText(GetIdentifierValue(aValue, QStringLiteral("AppID"), QString()).toString());
    mEditAppSecret->setText(GetIdentifierValue(aValue, QStringLiteral("AppSecret"), QString()).toString());
    // QLineEdit emits textChanged only when the text differs, so this call makes the handler run
    // even when the loaded values equal those already shown.
    SettingEditChanged();
}

QString TWizardStepDataSourceSettingsHelpScoutFrame::AuthorizationUrl(const QString& aState) const {
    // The vendor takes the redirect from the app's registration.
    return OAuthSettings().HelpScoutAuthorizationHost + QStringLiteral("/authentication/authorizeClientApplication?") +
           OAuthEncodedFields({{QStringLiteral("client_id"), mEditAppId->text()}, {QStringLiteral("state"), aState}});
}

TOAuthTokenRequest TWizardStepDataSourceSettingsHelpScoutFrame::TokenRequest(const QString& aCode) const {
    TOAuthTokenRequest request;
    request.Url = OAuthSettings().HelpScoutApiHost + QStringLiteral("/v2/oauth2/token");
    // OAuth ties a code to the client it was issued to, so the ID must still be the one
    // AuthorizationUrl used. No redirect address is sent, matching that URL, which names none.
    request.Fields = {{QStringLiteral("client_id"), mEditAppId->text()},
                      {QStringLiteral("client_secret"), mEditAppSecret->text()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}};
    return request;
}
