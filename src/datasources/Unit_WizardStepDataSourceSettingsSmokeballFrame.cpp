/*
 * Signs the user in to Smokeball through OAuth at a host that depends on the chosen region.
 * AuthorizationHost maps the region to that host for both AuthorizationUrl and TokenRequest, while
 * the client id comes from the program's OAuth settings and not from the user. The typed host URL
 * plays no part in the sign-in and goes into the settings as it stands. Edits, region choices and
 * written settings all end in SettingEditChanged.
 */
#include "Unit_WizardStepDataSourceSettingsSmokeballFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_OAuthSettings.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int cInputLeft = 146;
// These three values are positions in the drop-down list and must follow the order in which the
// constructor adds the items.
constexpr int cAustralia = 0;
constexpr int cUnitedKingdom = 1;
constexpr int cUnitedStates = 2;

} // namespace

TWizardStepDataSourceSettingsSmokeballFrame::TWizardStepDataSourceSettingsSmokeballFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader, {107, 112, 160, 160},
                                              true),
      mLabelHostUrl(MakeCaption(this, QStringLiteral("Label_HostUrl"), 12, 51)),
      mEditHostUrl(MakeSettingEdit(this, QStringLiteral("Edit_HostUrl"), QRect(cInputLeft, 48, 591, 21))),
      mLabelRegion(MakeCaption(this, QStringLiteral("Label_Region"), 12, 78)),
      mComboBoxRegion(MakeDropDownList(this, QStringLiteral("ComboBox_Region"), QRect(cInputLeft, 75, 591, 21))) {
    mComboBoxRegion->addItems(
        {QStringLiteral("Australia"), QStringLiteral("United Kingdom"), QStringLiteral("United States")});
    // United States is the first choice, in line with the fallback used for the host and for the
    // stored code.
    mComboBoxRegion->setCurrentIndex(cUnitedStates);
    StretchWithPage({mEditHostUrl});
    connect(mEditHostUrl, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // activated comes from a choice by the user and not from setCurrentIndex, so neither the
    // preset above nor SetDatasourceSettings triggers it.
    connect(mComboBoxRegion, &QComboBox::activated, this, [this] { SettingEditChanged(); });
}

void TWizardStepDataSourceSettingsSmokeballFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage();
    SetCaption(mLabelHostUrl, QStringLiteral("Host URL"));
    SetCaption(mLabelRegion, FireTranslateEvent(QStringLiteral("Region")));
    // Placed after the captions, so that the fitting works on the translated label texts.
    FitInputColumn({mLabelHostUrl, mLabelRegion}, {{mEditHostUrl, cInputLeft}, {mComboBoxRegion, cInputLeft}},
                   cInputLeft);
}

bool TWizardStepDataSourceSettingsSmokeballFrame::ReadyToProceed() const {
    // The region needs no check, since every index leads to a host. The refresh token is required,
    // so the user must have connected.
    return !mEditHostUrl->text().isEmpty() && !mRefreshToken.isEmpty();
}

QString TWizardStepDataSourceSettingsSmokeballFrame::AuthorizationHost() const {
    switch (mComboBoxRegion->currentIndex()) {
    case cAustralia:
        return OAuthSettings().SmokeballAuthorizationHostAU;
    case cUnitedKingdom:
        return OAuthSettings().SmokeballAuthorizationHostUK;
    // Covers the United States and also index -1, which a combo box reports when nothing is
    // selected.
    default:
        return OAuthSettings().SmokeballAuthorizationHost;
    }
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsSmokeballFrame::DatasourceSettings() const {
    const int region = mComboBoxRegion->currentIndex();
    // The region is stored as a code rather than as an index or caption, so a new order or wording
    // in the list leaves stored settings valid. Index 1 becomes "UK", and anything other than 0 or
    // 1 becomes "US".
    return {{QStringLiteral("HostUrl"), mEditHostUrl->text()},
            {QStringLiteral("Region"), region == cAustralia       ? QStringLiteral("AU")
                                       : region == cUnitedKingdom ? QStringLiteral("UK")
                                                                  : QStringLiteral("US")},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsSmokeballFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mEditHostUrl->setText(GetIdentifierValue(aValue, QStringLiteral("HostUrl"), QString()).toString());
    const QString region = GetIdentifierValue(aValue, QStringLiteral("Region"), QString()).toString();
    // The reverse of the mapping in DatasourceSettings: "UK" selects index 1 again. The comparison
    // is case-sensitive, and a missing or unknown code selects the United States. A new region has
    // to be added here, in DatasourceSettings, in AuthorizationHost and in the list.
    mComboBoxRegion->setCurrentIndex(region == QStringLiteral("AU")   ? cAustralia
                                     : region == QStringLiteral("UK") ? cUnitedKingdom
                                                                      : cUnitedStates);
    // Needed because setCurrentIndex does not emit activated and setText is silent for an
    // unchanged text; a change of region alone would otherwise go unnoticed.
    SettingEditChanged();
}

// aState is passed on unchanged, so that the answer can be matched to this request.
QString TWizardStepDataSourceSettingsSmokeballFrame::AuthorizationUrl(const QString& aState) const {
    return AuthorizationHost() + QStringLiteral("/oauth2/authorize?") +
           OAuthEncodedFields({{QStringLiteral("client_id"), OAuthSettings().SmokeballClientId},
                               {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                               {QStringLiteral("state"), aState},
                               {QStringLiteral("response_type"), QStringLiteral("code")}});
}

TOAuthTokenRequest TWizardStepDataSourceSettingsSmokeballFrame::TokenRequest(const QString& aCode) const {
    TOAuthTokenRequest request;
    // An authorization code is redeemed at the service that issued it, so the host must come from
    // the same function as in AuthorizationUrl. The region is read anew at each call.
    request.Url = AuthorizationHost() + QStringLiteral("/oauth2/token");
    // No client secret is among the fields; the client id identifies the program. The redirect_uri
    // repeats the one from the authorization, as OAuth demands.
    request.Fields = {{QStringLiteral("client_id"), OAuthSettings().SmokeballClientId},
                      {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}};
    return request;
}
