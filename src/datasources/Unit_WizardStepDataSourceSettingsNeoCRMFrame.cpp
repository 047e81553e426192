/*
 * Supplies the vendor's part of an OAuth connection: the edits for tenant, client id and secret,
 * and the two addresses built from them. The base class drives the flow and calls back here:
 * ConnectAllowed for the button, AuthorizationUrl when Connect is clicked, and TokenRequest when
 * the code has arrived. Both addresses start from OAuthBase, which returns an empty text for an
 * unacceptable tenant. The resulting tokens live in the base class's mAccessToken and
 * mRefreshToken and are saved along with the edits.
 */
#include "Unit_WizardStepDataSourceSettingsNeoCRMFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_OAuthSettings.h"

#include <QLineEdit>

namespace {

constexpr int cInputLeft = 146;

} // namespace

// The last base argument makes the page keep the access token as well as the refresh token, so a
// connection counts as made only when an access token came back.
TWizardStepDataSourceSettingsNeoCRMFrame::TWizardStepDataSourceSettingsNeoCRMFrame(QWidget* aOwner,
                                                                                   const QString& aDatasourceIdentifier,
                                                                                   const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader, {139, 144, 200, 200},
                                              true),
      mLabelTenantEnvironment(MakeCaption(this, QStringLiteral("Label_TenantEnvironment"), 12, 51)),
      mEditTenantEnvironment(
          MakeSettingEdit(this, QStringLiteral("Edit_TenantEnvironment"), QRect(cInputLeft, 48, 591, 21))),
      mLabelClientId(MakeCaption(this, QStringLiteral("Label_ClientId"), 12, 78)),
      mEditClientId(MakeSettingEdit(this, QStringLiteral("Edit_ClientId"), QRect(cInputLeft, 75, 591, 21))),
      mLabelClientSecret(MakeCaption(this, QStringLiteral("Label_ClientSecret"), 12, 105)),
      mEditClientSecret(
          MakeSettingEdit(this, QStringLiteral("Edit_ClientSecret"), QRect(cInputLeft, 102, 591, 21), true)) {
    // Registers the edits for the base class's resizeEvent, which keeps their right margin as the
    // page changes width.
    StretchWithPage({mEditTenantEnvironment, mEditClientId, mEditClientSecret});
    for (QLineEdit* edit : {mEditTenantEnvironment, mEditClientId, mEditClientSecret})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Has to run here: the base constructor runs before these edits exist and cannot reach this
    // class's ConnectAllowed.
    UpdateConnectButton();
}

void TWizardStepDataSourceSettingsNeoCRMFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage();
    SetCaption(mLabelTenantEnvironment, FireTranslateEvent(QStringLiteral("Tenant environment")));
    SetCaption(mLabelClientId, QStringLiteral("Client ID"));
    SetCaption(mLabelClientSecret, QStringLiteral("Client secret"));
    FitInputColumn({mLabelTenantEnvironment, mLabelClientId, mLabelClientSecret},
                   {{mEditTenantEnvironment, cInputLeft}, {mEditClientId, cInputLeft}, {mEditClientSecret, cInputLeft}},
                   cInputLeft);
}

// Asks for the refresh token, not the access token, because the base class clears the access token
// after the test read has been started.
bool TWizardStepDataSourceSettingsNeoCRMFrame::ReadyToProceed() const {
    return !mEditClientId->text().isEmpty() && !mEditClientSecret->text().isEmpty() && !mRefreshToken.isEmpty();
}

// The OAuthBase test keeps Connect disabled for a tenant such as "a/b", so no click is spent on an
// address that cannot be built.
bool TWizardStepDataSourceSettingsNeoCRMFrame::ConnectAllowed() const {
    return !mEditTenantEnvironment->text().trimmed().isEmpty() && !mEditClientId->text().trimmed().isEmpty() &&
           !mEditClientSecret->text().trimmed().isEmpty() && !OAuthBase().isEmpty();
}

QString TWizardStepDataSourceSettingsNeoCRMFrame::OAuthBase() const {
    const QString tenant = mEditTenantEnvironment->text().trimmed();
    // Other characters, such as a slash, could end the host part early, and the client secret
    // would then be posted to a different host.
    if (!tenant.isEmpty() && !IsPlainHostName(tenant))
        return QString();
    const QString host = tenant.isEmpty() ? QStringLiteral("login.") : QStringLiteral("login-") + tenant + u'.';
    return QStringLiteral("https://") + host + OAuthSettings().NeoCrmDomain + QStringLiteral("/auc/oauth2");
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsNeoCRMFrame::DatasourceSettings() const {
    // The access token is filled only between a successful connection and the end of the move to
    // the next step; at other times it is saved empty.
    return {{QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("TenantEnvironment"), mEditTenantEnvironment->text()},
            {QStringLiteral("ClientID"), mEditClientId->text()},
            {QStringLiteral("ClientSecret"), mEditClientSecret->text()}};
}

// Tokens are not taken from the stored settings, so mRefreshToken keeps what the last Connect left
// in it.
void TWizardStepDataSourceSettingsNeoCRMFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mEditTenantEnvironment->setText(
        GetIdentifierValue(aValue, QStringLiteral("TenantEnvironment"), QString()).toString());
    mEditClientId->setText(GetIdentifierValue(aValue, QStringLiteral("ClientID"), QString()).toString());
    mEditClientSecret->setText(GetIdentifierValue(aValue, QStringLiteral("ClientSecret"), QString()).toString());
    // Needed when the stored texts equal those already shown, as textChanged is then not emitted.
    SettingEditChanged();
}

QString TWizardStepDataSourceSettingsNeoCRMFrame::AuthorizationUrl(const QString& aState) const {
    // The empty result is passed on; the base class then reports a failure and opens no browser.
    const QString base = OAuthBase();
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/auth?") +
           OAuthEncodedFields({{QStringLiteral("client_id"), mEditClientId->text()},
                               {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                               {QStringLiteral("scope"), QStringLiteral("all")},
                               {QStringLiteral("oauthType"), QStringLiteral("standard")},
                               {QStringLiteral("access_type"), QStringLiteral("offline")},
                               {QStringLiteral("state"), aState},
                               {QStringLiteral("response_type"), QStringLiteral("code")}});
}

// Runs when the code arrives, with the edits as they are then, so the tenant is checked afresh and
// an unacceptable one gives an empty Url.
TOAuthTokenRequest TWizardStepDataSourceSettingsNeoCRMFrame::TokenRequest(const QString& aCode) const {
    TOAuthTokenRequest request;
    const QString base = OAuthBase();
    request.Url = base.isEmpty() ? QString() : base + QStringLiteral("/token");
    // OAuth requires the redirect address sent with the code to match the one in the authorization
    // request; both come from OAuthRedirectUri.
    request.Fields = {{QStringLiteral("client_id"), mEditClientId->text()},
                      {QStringLiteral("client_secret"), mEditClientSecret->text()},
                      {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                      {QStringLiteral("code"), aCode},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}};
    return request;
}
