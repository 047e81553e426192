/*
 * Settings page that collects a client id and secret and adds the tokens which the OAuth base
 * frame obtains with them. The constructor builds the two inputs and reports their changes to the
 * base through SettingEditChanged. ConnectAllowed needs just the two texts, while ReadyToProceed
 * also needs a refresh token, so a Connect has to succeed before the page is complete.
 * AuthorizationUrl and TokenRequest describe the two halves of the authorization code flow and
 * read the edits at the moment they are called.
 */
#include "Unit_WizardStepDataSourceSettingsAdsolutFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_OAuthSettings.h"

#include <QLineEdit>

namespace {

constexpr int cInputLeft = 146;
// offline_access is the OpenID Connect scope that asks for a refresh token, without which
// ReadyToProceed stays false.
const QString cScope = QStringLiteral("IDLang WK.GraphAPI.User openid offline_access WK.BE.Documents "
                                      "WK.BE.Administrations WK.BE.ERP WK.BE.ERP.Base WK.BE.ERP.Base.Read "
                                      "WK.BE.ERP.Read WK.BE.ERP.Webshop WK.BE.ERP.Customer WK.BE.ERP.Beta profile");

} // namespace

TWizardStepDataSourceSettingsAdsolutFrame::TWizardStepDataSourceSettingsAdsolutFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader, {107, 112, 160, 160},
                                              true),
      mLabelClientId(MakeCaption(this, QStringLiteral("Label_ClientId"), 12, 51)),
      mEditClientId(MakeSettingEdit(this, QStringLiteral("Edit_ClientId"), QRect(cInputLeft, 48, 591, 21))),
      mLabelClientSecret(MakeCaption(this, QStringLiteral("Label_ClientSecret"), 12, 78)),
      mEditClientSecret(
          MakeSettingEdit(this, QStringLiteral("Edit_ClientSecret"), QRect(cInputLeft, 75, 591, 21), true)) {
    StretchWithPage({mEditClientId, mEditClientSecret});
    // Connected after both edits exist, since ConnectAllowed and ReadyToProceed read the two
    // together.
    for (QLineEdit* edit : {mEditClientId, mEditClientSecret})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach ConnectAllowed here, and the edits it reads would not exist yet.
    UpdateConnectButton();
}

void TWizardStepDataSourceSettingsAdsolutFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage();
    SetCaption(mLabelClientId, FireTranslateEvent(QStringLiteral("Client ID")));
    SetCaption(mLabelClientSecret, FireTranslateEvent(QStringLiteral("Client secret")));
    FitInputColumn({mLabelClientId, mLabelClientSecret}, {{mEditClientId, cInputLeft}, {mEditClientSecret, cInputLeft}},
                   cInputLeft);
}

bool TWizardStepDataSourceSettingsAdsolutFrame::ReadyToProceed() const {
    return !mEditClientId->text().isEmpty() && !mEditClientSecret->text().isEmpty() && !mRefreshToken.isEmpty();
}

// Asks for no token, unlike ReadyToProceed: the tokens are what a Connect is there to fetch.
bool TWizardStepDataSourceSettingsAdsolutFrame::ConnectAllowed() const {
    return !mEditClientId->text().isEmpty() && !mEditClientSecret->text().isEmpty();
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsAdsolutFrame::DatasourceSettings() const {
    return {{QStringLiteral("ClientId"), mEditClientId->text()},
            {QStringLiteral("ClientSecret"), mEditClientSecret->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsAdsolutFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mEditClientId->setText(GetIdentifierValue(aValue, QStringLiteral("ClientId"), QString()).toString());
    mEditClientSecret->setText(GetIdentifierValue(aValue, QStringLiteral("ClientSecret"), QString()).toString());
    // setText emits textChanged only when the text differs, so the explicit call covers settings
    // equal to what the edits already hold.
    SettingEditChanged();
}

QString TWizardStepDataSourceSettingsAdsolutFrame::AuthorizationUrl(const QString& aState) const {
    // The scope list contains spaces, so the query is built by OAuthEncodedFields and not joined
    // by hand.
    return OAuthSettings().AdsolutIdentityService + QStringLiteral("/auth/core/connect/authorize?") +
           OAuthEncodedFields({{QStringLiteral("response_type"), QStringLiteral("code")},
                               {QStringLiteral("client_id"), mEditClientId->text()},
                               {QStringLiteral("scope"), cScope},
                               {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                               {QStringLiteral("state"), aState}});
}

TOAuthTokenRequest TWizardStepDataSourceSettingsAdsolutFrame::TokenRequest(const QString& aCode) const {
    TOAuthTokenRequest request;
    request.Url = OAuthSettings().AdsolutIdentityService + QStringLiteral("/auth/core/connect/token");
    // OAuth requires the redirect_uri of this request to equal the one sent in AuthorizationUrl;
    // both take it from OAuthRedirectUri, which keeps them the same.
    request.Fields = {{QStringLiteral("client_id"), mEditClientId->text()},
                      {QStringLiteral("client_secret"), mEditClientSecret->text()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode},
                      {QStringLiteral("redirect_uri"), OAuthRedirectUri()}};
    request.BasicUserName = mEditClientId->text();
    request.BasicPassword = mEditClientSecret->text();
    return request;
}
