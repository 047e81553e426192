/*
 * Reads the addresses and client data for signing in at the relay and the vendors from the
 * installation's settings, with a built-in default for each value. OAuthSettings reads the file
 * once and shares the result; ReadOAuthSettings does the work for any given settings file. Most
 * values are independent of each other, but the Smokeball ones are taken from the file only as a
 * group.
 */
#include "Unit_OAuthSettings.h"

#include "Unit_InstallationSettings.h"

#include <QUrl>

namespace {

// The vendors' real hosts are the installation's to give; these stand for them and reach nobody.
const QString cDefaultRelay = QStringLiteral("https://oauth.quorvane.com");
const QString cDefaultPartnerIdentityService = QStringLiteral("https://identity.morvent.com");
const QString cDefaultAdsolutIdentityService = QStringLiteral("https://identity.adsolut.example");
const QString cDefaultClioUS = QStringLiteral("https://app.clio.example");
const QString cDefaultClioEU = QStringLiteral("https://eu.app.clio.example");
const QString cDefaultClioCA = QStringLiteral("https://ca.app.clio.example");
const QString cDefaultClioAU = QStringLiteral("https://au.app.clio.example");
const QString cDefaultHelpScoutAuthorizationHost = QStringLiteral("https://secure.helpscout.example");
const QString cDefaultHelpScoutApiHost = QStringLiteral("https://api.helpscout.example");
const QString cDefaultNeoCrmDomain = QStringLiteral("neocrm.example");
const QString cDefaultServiceNowInstanceSuffix = QStringLiteral(".servicenow.example");
// The vendor's non-production host and this integrator's public client there.
const QString cDefaultSmokeballClientId = QStringLiteral("7hw2kq9rzt4mx8vb1ncl5sd3pe");
const QString cDefaultSmokeballAuthorizationHost = QStringLiteral("https://auth.staging.smokeball.example");

// Trims the value and removes all its slashes at the end, so "host// " becomes "host". Callers
// append paths that begin with a slash, as OAuthRedirectUri does, and would otherwise produce a
// double one.
QString Address(const TSettingsFile& aFile, const QString& aKey, const QString& aDefault) {
    QString address = aFile.Text(aKey, aDefault).trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

// aAddress with aSuffix appended to its host name.
QString WithHostSuffix(const QString& aAddress, const QString& aSuffix) {
    // Only the host changes, while scheme, port and path stay: the host "auth.test" with ".au"
    // becomes "auth.test.au". Appending to the whole address would put the suffix after a port or
    // path.
    QUrl url(aAddress);
    url.setHost(url.host() + aSuffix);
    return url.toString(QUrl::StripTrailingSlash);
}

} // namespace

TOAuthSettings ReadOAuthSettings(const TSettingsFile& aFile) {
    TOAuthSettings settings;
    settings.Relay = Address(aFile, QStringLiteral("OAuth/Relay"), cDefaultRelay);
    settings.PartnerIdentityService =
        Address(aFile, QStringLiteral("PartnerSignIn/IdentityService"), cDefaultPartnerIdentityService);
    settings.AdsolutIdentityService =
        Address(aFile, QStringLiteral("Adsolut/IdentityService"), cDefaultAdsolutIdentityService);
    settings.ClioUS = Address(aFile, QStringLiteral("Clio/US"), cDefaultClioUS);
    settings.ClioEU = Address(aFile, QStringLiteral("Clio/EU"), cDefaultClioEU);
    settings.ClioCA = Address(aFile, QStringLiteral("Clio/CA"), cDefaultClioCA);
    settings.ClioAU = Address(aFile, QStringLiteral("Clio/AU"), cDefaultClioAU);
    settings.HelpScoutAuthorizationHost =
        Address(aFile, QStringLiteral("HelpScout/AuthorizationHost"), cDefaultHelpScoutAuthorizationHost);
    settings.HelpScoutApiHost = Address(aFile, QStringLiteral("HelpScout/ApiHost"), cDefaultHelpScoutApiHost);
    // A bare domain and not an address, so it is trimmed but not searched for slashes at the end.
    settings.NeoCrmDomain = aFile.Text(QStringLiteral("NeoCRM/Domain"), cDefaultNeoCrmDomain).trimmed();
    settings.ServiceNowInstanceSuffix =
        aFile.Text(QStringLiteral("ServiceNow/InstanceSuffix"), cDefaultServiceNowInstanceSuffix).trimmed();
    // The vendor's client is registered with its hosts: without both the client and its host, none of the hosts is
    // taken, or the default client would sign in at a host that does not know it.
    const bool ownSmokeballClient = aFile.Contains(QStringLiteral("Smokeball/ClientId")) &&
                                    aFile.Contains(QStringLiteral("Smokeball/AuthorizationHost"));
    // Without the file's own client and host, a host key that is present is ignored in favour of
    // aDefault.
    const auto smokeballHost = [&](const QString& aKey, const QString& aDefault) {
        return ownSmokeballClient ? Address(aFile, aKey, aDefault) : aDefault;
    };
    settings.SmokeballClientId =
        ownSmokeballClient ? aFile.Text(QStringLiteral("Smokeball/ClientId")).trimmed() : cDefaultSmokeballClientId;
    settings.SmokeballAuthorizationHost =
        smokeballHost(QStringLiteral("Smokeball/AuthorizationHost"), cDefaultSmokeballAuthorizationHost);
    // The fallback is derived from the main host settled just above, so that assignment must come
    // first. A file that names only its client and main host thus gets regional hosts that match
    // it.
    settings.SmokeballAuthorizationHostAU =
        smokeballHost(QStringLiteral("Smokeball/AuthorizationHostAU"),
                      WithHostSuffix(settings.SmokeballAuthorizationHost, QStringLiteral(".au")));
    settings.SmokeballAuthorizationHostUK =
        smokeballHost(QStringLiteral("Smokeball/AuthorizationHostUK"),
                      WithHostSuffix(settings.SmokeballAuthorizationHost, QStringLiteral(".uk")));
    return settings;
}

// The file is read at the first call, and C++ makes that initialization safe when several threads
// call at once. Later changes to the file have no effect until the process restarts.
const TOAuthSettings& OAuthSettings() {
    static const TOAuthSettings sSettings = ReadOAuthSettings(TSettingsFile::Read(InstallationSettingsPath()));
    return sSettings;
}
