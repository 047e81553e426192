#pragma once

#include <QString>

class TSettingsFile;

// The installation's addresses for the OAuth connections: the relay that receives the vendors' redirects, the
// partner brand's identity service, and each OAuth vendor's hosts. Every address is an https URL without a trailing
// "/"; a host name may carry a port.
struct TOAuthSettings {
    // [OAuth] Relay: the relay's base URL; polled at "/api/oauth/getcodeClient", redirect target "/webapi/oauth2".
    QString Relay;
    // [PartnerSignIn] IdentityService: where the partner sign-in form sends the user.
    QString PartnerIdentityService;
    // [Adsolut] IdentityService: base of "/auth/core/connect/authorize" and ".../token".
    QString AdsolutIdentityService;
    // [Clio] US, EU, CA, AU: the regional base URLs.
    QString ClioUS;
    QString ClioEU;
    QString ClioCA;
    QString ClioAU;
    // [HelpScout] AuthorizationHost, ApiHost.
    QString HelpScoutAuthorizationHost;
    QString HelpScoutApiHost;
    // [NeoCRM] Domain: the vendor's domain behind "login-TENANT.", without a scheme.
    QString NeoCrmDomain;
    // [ServiceNow] InstanceSuffix: a dot and the vendor's domain, appended to an instance name.
    QString ServiceNowInstanceSuffix;
    // [Smokeball] ClientId, AuthorizationHost, AuthorizationHostAU and AuthorizationHostUK belong together (the
    // vendor's client for those hosts): they are taken from the file only when it gives ClientId and
    // AuthorizationHost, else all four are the defaults. AuthorizationHostAU and AuthorizationHostUK default to the
    // host with ".au" or ".uk" appended to its name.
    QString SmokeballClientId;
    QString SmokeballAuthorizationHost;
    QString SmokeballAuthorizationHostAU;
    QString SmokeballAuthorizationHostUK;
};

TOAuthSettings ReadOAuthSettings(const TSettingsFile& aFile);

// The settings of this run, read from the installation's settings file at the first call.
const TOAuthSettings& OAuthSettings();
