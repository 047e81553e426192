/*
 * Settings page for a service with separate regional addresses, where the selected region decides
 * which server both OAuth requests go to. The table cRegions ties a list position to a display
 * name, a stored code and an address in OAuthSettings, and the methods here look regions up by
 * that position. SetDatasourceSettings turns a stored code into a position and DatasourceSettings
 * turns it back. As in other OAuth pages, both credentials allow a Connect, and a refresh token is
 * needed on top of them to proceed.
 */
#include "Unit_WizardStepDataSourceSettingsClioFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_OAuthSettings.h"

#include <QComboBox>
#include <QLineEdit>

#include <array>

namespace {

constexpr int cInputLeft = 104;
constexpr int cInputWidth = 313;
// The right edge of the page's state line: the region list may grow up to it.
constexpr int cPageRight = 737;

// One row of the region table: Name is translated for display, while Code is stored and so must
// stay the same in every language.
struct TRegion {
    const char* Name;
    const char* Code; // in the settings
    // A pointer to member instead of the address itself: the table can be constexpr, and the
    // address is read from OAuthSettings() when it is needed.
    QString TOAuthSettings::*Url;
};

// By list position.
constexpr std::array<TRegion, 4> cRegions{{{"United States", "US", &TOAuthSettings::ClioUS},
                                           {"Europe", "EU", &TOAuthSettings::ClioEU},
                                           {"Canada", "CA", &TOAuthSettings::ClioCA},
                                           {"Australia", "AU", &TOAuthSettings::ClioAU}}};

} // namespace

TWizardStepDataSourceSettingsClioFrame::TWizardStepDataSourceSettingsClioFrame(QWidget* aOwner,
                                                                               const QString& aDatasourceIdentifier,
                                                                               const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader, {142, 147, 180, 131},
                                              false),
      mLabelDomain(MakeCaption(this, QStringLiteral("Label_Domain"), 12, 51)),
      mComboBoxDomain(
          MakeDropDownList(this, QStringLiteral("ComboBox_Domain"), QRect(cInputLeft, 48, cInputWidth, 21))),
      mLabelClientId(MakeCaption(this, QStringLiteral("Label_ClientId"), 12, 78)),
      mEditClientId(MakeSettingEdit(this, QStringLiteral("Edit_ClientId"), QRect(cInputLeft, 75, cInputWidth, 21))),
      mLabelClientSecret(MakeCaption(this, QStringLiteral("Label_ClientSecret"), 12, 105)),
      mEditClientSecret(
          MakeSettingEdit(this, QStringLiteral("Edit_ClientSecret"), QRect(cInputLeft, 102, cInputWidth, 21), true)) {
    // Named in the user's language once the page can translate.
    for (std::size_t index = 0; index < cRegions.size(); ++index)
        mComboBoxDomain->addItem(QString());
    // Matches the fallback in SetDatasourceSettings, where the first region also stands for no
    // stored choice.
    mComboBoxDomain->setCurrentIndex(0);
    // A new page lets Connect start before anything is typed; a change then asks for both credentials.
    for (QLineEdit* edit : {mEditClientId, mEditClientSecret})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
}

void TWizardStepDataSourceSettingsClioFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage();
    SetCaption(mLabelDomain, FireTranslateEvent(QStringLiteral("Domain")));
    SetCaption(mLabelClientId, FireTranslateEvent(QStringLiteral("Client ID")));
    SetCaption(mLabelClientSecret, FireTranslateEvent(QStringLiteral("Client secret")));
    FitInputColumn({mLabelDomain, mLabelClientId, mLabelClientSecret},
                   {{mComboBoxDomain, cInputLeft}, {mEditClientId, cInputLeft}, {mEditClientSecret, cInputLeft}},
                   cInputLeft);
    // Built in the order of cRegions, because the other methods use the list position as an index
    // into that table.
    QStringList regions;
    for (const TRegion& region : cRegions)
        regions << FireTranslateEvent(QString::fromLatin1(region.Name)) + QStringLiteral(" (") +
                       OAuthSettings().*region.Url + u')';
    // Starting at 104, the list may grow from 313 to at most 737 - 104 = 633 pixels to show a long
    // name and address.
    SetDropDownTexts(mComboBoxDomain, regions, cInputWidth, cPageRight);
}

// The region is not tested here: the constructor selects one and the user can only exchange it for
// another.
bool TWizardStepDataSourceSettingsClioFrame::ReadyToProceed() const {
    return !mEditClientId->text().isEmpty() && !mEditClientSecret->text().isEmpty() && !mRefreshToken.isEmpty();
}

bool TWizardStepDataSourceSettingsClioFrame::ConnectAllowed() const {
    return !mEditClientId->text().isEmpty() && !mEditClientSecret->text().isEmpty();
}

QString TWizardStepDataSourceSettingsClioFrame::RegionUrl() const {
    const int index = mComboBoxDomain->currentIndex();
    // The range test comes before the indexing because an unselected list reports -1.
    return index >= 0 && index < static_cast<int>(cRegions.size()) ? OAuthSettings().*cRegions[index].Url : QString();
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsClioFrame::DatasourceSettings() const {
    const int index = mComboBoxDomain->currentIndex();
    const QString code =
        index >= 0 && index < static_cast<int>(cRegions.size()) ? QString::fromLatin1(cRegions[index].Code) : QString();
    // The access token is left out, so what is stored relies on the refresh token alone.
    return {{QStringLiteral("Domain"), code},
            {QStringLiteral("ClientID"), mEditClientId->text()},
            {QStringLiteral("ClientSecret"), mEditClientSecret->text()},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsClioFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    const QString code = GetIdentifierValue(aValue, QStringLiteral("Domain"), QString()).toString();
    // Starts from the first region and compares just the others. CA gives 2, while US, an empty
    // text, an unknown code or a lower-case ca gives 0.
    int region = 0;
    for (std::size_t index = 1; index < cRegions.size(); ++index)
        if (code == QLatin1String(cRegions[index].Code))
            region = static_cast<int>(index);
    mComboBoxDomain->setCurrentIndex(region);
    mEditClientId->setText(GetIdentifierValue(aValue, QStringLiteral("ClientID"), QString()).toString());
    mEditClientSecret->setText(GetIdentifierValue(aValue, QStringLiteral("ClientSecret"), QString()).toString());
    // Called even if neither text changed, in which case the edits would have sent no signal.
    SettingEditChanged();
}

QString TWizardStepDataSourceSettingsClioFrame::AuthorizationUrl(const QString& aState) const {
    const QString base = RegionUrl();
    // Without a region the result is an empty text and not a path that lacks its server.
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/oauth/authorize?") +
           OAuthEncodedFields({{QStringLiteral("response_type"), QStringLiteral("code")},
                               {QStringLiteral("client_id"), mEditClientId->text()},
                               {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                               {QStringLiteral("state"), aState}});
}

TOAuthTokenRequest TWizardStepDataSourceSettingsClioFrame::TokenRequest(const QString& aCode) const {
    TOAuthTokenRequest request;
    // Read from the list again, not remembered from AuthorizationUrl. An authorization code is
    // valid only at the server that issued it, so the same region has to be selected for both
    // steps.
    const QString base = RegionUrl();
    request.Url = base.isEmpty() ? QString() : base + QStringLiteral("/oauth/token");
    // The client's credentials travel in the fields alone; the Basic user name and password of the
    // request are not set here. The redirect_uri must equal the one sent with the authorization
    // request.
    request.Fields = {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("client_id"), mEditClientId->text()},
                      {QStringLiteral("client_secret"), mEditClientSecret->text()},
                      {QStringLiteral("code"), aCode},
                      {QStringLiteral("redirect_uri"), OAuthRedirectUri()}};
    return request;
}
