/*
 * Collects a ServiceNow instance, a table and the client data for an OAuth sign-in, and builds the
 * two requests which that sign-in needs. GetInstanceUrl is the single place where the typed domain
 * becomes an address: ConnectAllowed, AuthorizationUrl and TokenRequest all depend on it and treat
 * an empty result as no instance. The settings, in contrast, carry the domain as typed. The tokens
 * are members that this code reads but does not set.
 */
#include "Unit_WizardStepDataSourceSettingsServiceNowFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_OAuthSettings.h"

#include <QLineEdit>

namespace {

constexpr int cInputLeft = 146;
const QString cHttps = QStringLiteral("https://");

// What the Domain edit shows until the user types the instance.
QString DomainPlaceholder() {
    // The suffix comes from the OAuth settings, so the pattern shown agrees with what
    // GetInstanceUrl appends.
    return cHttps + QStringLiteral("*****") + OAuthSettings().ServiceNowInstanceSuffix;
}

} // namespace

TWizardStepDataSourceSettingsServiceNowFrame::TWizardStepDataSourceSettingsServiceNowFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader, {163, 168, 200, 200},
                                              true),
      mLabelDomain(MakeCaption(this, QStringLiteral("Label_Domain"), 12, 51)),
      mEditDomain(MakeSettingEdit(this, QStringLiteral("Edit_Domain"), QRect(cInputLeft, 48, 591, 21))),
      mLabelTableName(MakeCaption(this, QStringLiteral("Label_TableName"), 12, 78)),
      mEditTableName(MakeSettingEdit(this, QStringLiteral("Edit_TableName"), QRect(cInputLeft, 75, 591, 21))),
      mLabelClientId(MakeCaption(this, QStringLiteral("Label_ClientId"), 12, 105)),
      mEditClientId(MakeSettingEdit(this, QStringLiteral("Edit_ClientId"), QRect(cInputLeft, 102, 591, 21))),
      mLabelClientSecret(MakeCaption(this, QStringLiteral("Label_ClientSecret"), 12, 132)),
      mEditClientSecret(
          MakeSettingEdit(this, QStringLiteral("Edit_ClientSecret"), QRect(cInputLeft, 129, 591, 21), true)) {
    // Set before the signals are connected, so filling in the pattern does not count as a change
    // by the user.
    mEditDomain->setText(DomainPlaceholder());
    // Keeps the pattern visible as a hint when the user empties the edit.
    mEditDomain->setPlaceholderText(DomainPlaceholder());
    StretchWithPage({mEditDomain, mEditTableName, mEditClientId, mEditClientSecret});
    for (QLineEdit* edit : {mEditDomain, mEditTableName, mEditClientId, mEditClientSecret})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Left until the edits exist, since ConnectAllowed reads all four of them.
    UpdateConnectButton();
}

void TWizardStepDataSourceSettingsServiceNowFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage();
    SetCaption(mLabelDomain, FireTranslateEvent(QStringLiteral("Domain")));
    SetCaption(mLabelTableName, FireTranslateEvent(QStringLiteral("Table name")));
    SetCaption(mLabelClientId, QStringLiteral("Client ID"));
    SetCaption(mLabelClientSecret, QStringLiteral("Client secret"));
    FitInputColumn({mLabelDomain, mLabelTableName, mLabelClientId, mLabelClientSecret},
                   {{mEditDomain, cInputLeft},
                    {mEditTableName, cInputLeft},
                    {mEditClientId, cInputLeft},
                    {mEditClientSecret, cInputLeft}},
                   cInputLeft);
}

// Filled edits are not enough: a refresh token must have been obtained too. The access token is
// not checked.
bool TWizardStepDataSourceSettingsServiceNowFrame::ReadyToProceed() const {
    return !mEditDomain->text().isEmpty() && !mEditTableName->text().isEmpty() && !mEditClientId->text().isEmpty() &&
           !mEditClientSecret->text().isEmpty() && !mRefreshToken.isEmpty();
}

bool TWizardStepDataSourceSettingsServiceNowFrame::ConnectAllowed() const {
    // Spaces alone do not count as input here.
    for (const QLineEdit* edit : {mEditDomain, mEditTableName, mEditClientId, mEditClientSecret})
        if (edit->text().trimmed().isEmpty())
            return false;
    // Also holds Connect back while the domain cannot be turned into an instance address.
    return !GetInstanceUrl().isEmpty();
}

QString TWizardStepDataSourceSettingsServiceNowFrame::GetInstanceUrl() const {
    QString text = mEditDomain->text().toLower().trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.startsWith(cHttps))
        text.prepend(cHttps);
    // Must precede the suffix test, since an address ending in "/" would not be seen to end with
    // the suffix and would get it twice.
    if (text.endsWith(u'/'))
        text.chop(1);
    // Lowered like the typed text, as endsWith is case-sensitive.
    const QString suffix = OAuthSettings().ServiceNowInstanceSuffix.toLower();
    if (!text.endsWith(suffix))
        text += suffix;
    // What lies between prefix and suffix. With a suffix of ".s", the input "Acme/" becomes the
    // prefix plus "acme.s", 14 characters long; 14 - 8 - 2 = 4 characters from position 8 give
    // "acme".
    const QString name = text.mid(cHttps.size(), text.size() - cHttps.size() - suffix.size());
    // Checking the name keeps paths, ports and user parts out of the address. A leading dot is
    // refused separately, as it would leave an empty first label.
    return IsPlainHostName(name) && !name.startsWith(u'.') ? text : QString();
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsServiceNowFrame::DatasourceSettings() const {
    // The typed text and not GetInstanceUrl(), so the edit shows the user's own spelling when the
    // settings come back.
    return {{QStringLiteral("Domain"), mEditDomain->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("TableName"), mEditTableName->text()},
            {QStringLiteral("ClientID"), mEditClientId->text()},
            {QStringLiteral("ClientSecret"), mEditClientSecret->text()}};
}

void TWizardStepDataSourceSettingsServiceNowFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // The pattern is put back when the settings have no Domain. The tokens in aValue are not read.
    mEditDomain->setText(GetIdentifierValue(aValue, QStringLiteral("Domain"), DomainPlaceholder()).toString());
    mEditTableName->setText(GetIdentifierValue(aValue, QStringLiteral("TableName"), QString()).toString());
    mEditClientId->setText(GetIdentifierValue(aValue, QStringLiteral("ClientID"), QString()).toString());
    mEditClientSecret->setText(GetIdentifierValue(aValue, QStringLiteral("ClientSecret"), QString()).toString());
    // textChanged stays silent when a text equals the old one, so the change is reported
    // explicitly even if no edit changed.
    SettingEditChanged();
}

// Gives an empty address when there is no valid instance. The client secret is left out here,
// because this address is for the browser; it travels in the token request.
QString TWizardStepDataSourceSettingsServiceNowFrame::AuthorizationUrl(const QString& aState) const {
    const QString instance = GetInstanceUrl();
    if (instance.isEmpty())
        return QString();
    return instance + QStringLiteral("/oauth_auth.do?") +
           OAuthEncodedFields({{QStringLiteral("client_id"), mEditClientId->text()},
                               {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                               {QStringLiteral("state"), aState},
                               {QStringLiteral("response_type"), QStringLiteral("code")}});
}

TOAuthTokenRequest TWizardStepDataSourceSettingsServiceNowFrame::TokenRequest(const QString& aCode) const {
    TOAuthTokenRequest request;
    const QString instance = GetInstanceUrl();
    // The fields are filled in even without an instance; the empty Url is what marks the request
    // as unusable.
    request.Url = instance.isEmpty() ? QString() : instance + QStringLiteral("/oauth_token.do");
    // OAuth requires the redirect_uri to match the one sent with the authorization, hence the same
    // OAuthRedirectUri() in both places.
    request.Fields = {{QStringLiteral("client_id"), mEditClientId->text()},
                      {QStringLiteral("client_secret"), mEditClientSecret->text()},
                      {QStringLiteral("redirect_uri"), OAuthRedirectUri()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}};
    return request;
}
