/*
 * Plays the sign-in side of several OAuth vendors and of the relay that catches their codes, on
 * one HTTPS test server that tells them apart by the Host header. A browser request to a vendor's
 * authorize path is redirected at once to the relay, which keeps the code under its state until a
 * poll fetches it; the code is then traded for tokens at the vendor's token path. The server's
 * requests and the test's own calls meet in one state object guarded by a single mutex. Scripted
 * replies go before this built-in behaviour. ConsentAsUser plays the user's browser with libcurl
 * and follows the redirects itself.
 */
#include "TestOAuth.h"

#include "../TestTime.h"
#include "TestInstallation.h"
#include "Unit_InstallationSettings.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString cRelayHost = QStringLiteral("relay.localhost");
const QString cPollPath = QStringLiteral("/api/oauth/getcodeClient");
// Authorize redirects here, Relay takes the code here, and both Authorize and Token compare a
// given redirect_uri with this path on the relay host.
const QString cRedirectPath = QStringLiteral("/webapi/oauth2");

// What one vendor's endpoints take.
struct TVendor {
    TTestOAuthVendor Vendor;
    QString AuthorizePath;
    QString TokenPath;
    bool RedirectInAuthorize; // else the redirect URI is the registered one
    QStringList TokenFields;  // exactly these, in this order
    // When true, the Authorization header must carry the client id and secret besides the form
    // fields; when false, that header must be absent or empty.
    bool Basic;
};

// A further vendor needs more than a row here: a host in VendorOfHost, a name in the server
// certificate, a client in the constructor and its addresses in Settings. The vector is static, so
// the references that VendorRow hands out stay valid.
const std::vector<TVendor>& Vendors() {
    static const std::vector<TVendor> sVendors{
        {TTestOAuthVendor::Adsolut,
         QStringLiteral("/auth/core/connect/authorize"),
         QStringLiteral("/auth/core/connect/token"),
         true,
         {"client_id", "client_secret", "grant_type", "code", "redirect_uri"},
         true},
        {TTestOAuthVendor::Clio,
         QStringLiteral("/oauth/authorize"),
         QStringLiteral("/oauth/token"),
         true,
         {"grant_type", "client_id", "client_secret", "code", "redirect_uri"},
         false},
        {TTestOAuthVendor::HelpScout,
         QStringLiteral("/authentication/authorizeClientApplication"),
         QStringLiteral("/v2/oauth2/token"),
         false,
         {"client_id", "client_secret", "grant_type", "code"},
         false},
        {TTestOAuthVendor::NeoCRM,
         QStringLiteral("/auc/oauth2/auth"),
         QStringLiteral("/auc/oauth2/token"),
         true,
         {"client_id", "client_secret", "redirect_uri", "code", "grant_type"},
         false},
        {TTestOAuthVendor::ServiceNow,
         QStringLiteral("/oauth_auth.do"),
         QStringLiteral("/oauth_token.do"),
         true,
         {"client_id", "client_secret", "redirect_uri", "grant_type", "code"},
         false},
        {TTestOAuthVendor::Smokeball,
         QStringLiteral("/oauth2/authorize"),
         QStringLiteral("/oauth2/token"),
         true,
         {"client_id", "redirect_uri", "grant_type", "code"},
         false},
    };
    return sVendors;
}

// The vendor whose endpoints aHost (without port) serves.
std::optional<TTestOAuthVendor> VendorOfHost(const QString& aHost) {
    if (aHost == QStringLiteral("adsolut.localhost"))
        return TTestOAuthVendor::Adsolut;
    // The leading dot asks for a label in front: "us.clio.localhost" matches, "clio.localhost"
    // alone does not.
    if (aHost.endsWith(QStringLiteral(".clio.localhost")))
        return TTestOAuthVendor::Clio;
    // Sign-in and API have separate hosts here, but both lead to the same row, so either host
    // answers both paths.
    if (aHost == QStringLiteral("secure.helpscout.localhost") || aHost == QStringLiteral("api.helpscout.localhost"))
        return TTestOAuthVendor::HelpScout;
    if (aHost.endsWith(QStringLiteral(".neocrm.localhost")))
        return TTestOAuthVendor::NeoCRM;
    if (aHost.endsWith(QStringLiteral(".servicenow.localhost")))
        return TTestOAuthVendor::ServiceNow;
    if (aHost.endsWith(QStringLiteral(".smokeball.localhost")))
        return TTestOAuthVendor::Smokeball;
    return std::nullopt;
}

const TVendor& VendorRow(TTestOAuthVendor aVendor) {
    for (const TVendor& vendor : Vendors())
        if (vendor.Vendor == aVendor)
            return vendor;
    // Not reached from Route, since each vendor that VendorOfHost can return has a row; it catches
    // a new vendor that was given a host but no row.
    throw std::logic_error("test OAuth: unknown vendor");
}

TTestCloudReply Json(int aStatus, const QJsonObject& aObject) {
    TTestCloudReply reply;
    reply.Status = aStatus;
    reply.Body = QJsonDocument(aObject).toJson(QJsonDocument::Compact);
    return reply;
}

// The error form of OAuth 2.0, with status 400 even for a wrong client. The description says which
// check failed, so a failing test can show it.
TTestCloudReply Refusal(const QString& aError, const QString& aDescription) {
    return Json(400, {{QStringLiteral("error"), aError}, {QStringLiteral("error_description"), aDescription}});
}

// A 64-bit random number in base 36 adds at most 13 characters, digits and lower-case letters, so
// the result needs no percent-encoding.
QString RandomText(const QString& aPrefix) {
    return aPrefix + QString::number(QRandomGenerator::global()->generate64(), 36);
}

QString Encoded(const QString& aText) {
    return QString::fromLatin1(QUrl::toPercentEncoding(aText));
}

// Only what percent-encoding leaves: unreserved characters and "%" escapes.
bool IsEncodedText(const QString& aText) {
    // A "+" is refused too, so a form that writes a space as "+" instead of "%20" does not pass.
    // Letters outside ASCII count as letters for Qt, hence the extra test against 0x80.
    for (const QChar character : aText)
        if (!(character.isLetterOrNumber() && character.unicode() < 0x80) &&
            !QStringLiteral("-._~%").contains(character))
            return false;
    return true;
}

// Strict percent-decoding: every "%" starts two hexadecimal digits.
std::optional<QString> Decoded(const QString& aText) {
    QByteArray bytes;
    for (qsizetype index = 0; index < aText.size(); ++index) {
        if (aText[index] != u'%') {
            // Fields lets only ASCII text through to here, so the cast to one byte loses nothing.
            bytes.append(static_cast<char>(aText[index].unicode()));
            continue;
        }
        const auto isHexDigit = [](QChar aCharacter) {
            return aCharacter.unicode() < 0x80 && std::isxdigit(static_cast<unsigned char>(aCharacter.unicode()));
        };
        // Both digits must exist: in "%4" the index is 0 and 0 + 2 >= 2, so the text is refused,
        // while "%41" has size 3 and gives "A".
        if (index + 2 >= aText.size() || !isHexDigit(aText[index + 1]) || !isHexDigit(aText[index + 2]))
            return std::nullopt;
        bytes.append(static_cast<char>(aText.mid(index + 1, 2).toInt(nullptr, 16)));
        index += 2;
    }
    // The bytes are gathered first and read as UTF-8 at the end, because one character may span
    // several escapes: "%C3%A9" is a single letter.
    return QString::fromUtf8(bytes);
}

// The fields of a query or form in order; none when it is not cleanly encoded.
std::optional<QList<QPair<QString, QString>>> Fields(const QString& aText) {
    QList<QPair<QString, QString>> fields;
    // An empty text is a valid list without fields; splitting it would give one empty part, which
    // the check below refuses.
    if (aText.isEmpty())
        return fields;
    for (const QString& part : aText.split(u'&')) {
        const QStringList nameAndValue = part.split(u'=');
        // Exactly one "=" a part: "a=" is a field with an empty value, but "a", "a=b=c" and the
        // empty part after a trailing "&" make the whole text invalid.
        if (nameAndValue.size() != 2 || !IsEncodedText(nameAndValue[0]) || !IsEncodedText(nameAndValue[1]))
            return std::nullopt;
        const std::optional<QString> name = Decoded(nameAndValue[0]);
        const std::optional<QString> value = Decoded(nameAndValue[1]);
        if (!name || !value)
            return std::nullopt;
        fields.append({*name, *value});
    }
    return fields;
}

// The first field of that name wins. A missing field and an empty one both give an empty string,
// so callers that need a value test for emptiness.
QString Value(const QList<QPair<QString, QString>>& aFields, const QString& aName) {
    for (const auto& [name, value] : aFields)
        if (name == aName)
            return value;
    return QString();
}

QString HostWithoutPort(const TTestCloudRequest& aRequest) {
    const QString host = aRequest.Header(QStringLiteral("Host"));
    const qsizetype colon = host.lastIndexOf(u':');
    return colon < 0 ? host : host.left(colon);
}

} // namespace

struct TTestOAuth::TState {
    // One certificate has to cover the host names that Settings hands out, or the TLS check of the
    // client fails. A wildcard stands for a single label, so "*.clio.localhost" covers
    // "eu.clio.localhost" but nothing deeper.
    explicit TState(const TTestCertificateAuthority& aCa)
        : Cloud(aCa.IssueServer(QStringLiteral("127.0.0.1"),
                                {cRelayHost, QStringLiteral("adsolut.localhost"), QStringLiteral("*.clio.localhost"),
                                 QStringLiteral("*.helpscout.localhost"), QStringLiteral("*.neocrm.localhost"),
                                 QStringLiteral("*.servicenow.localhost"), QStringLiteral("*.smokeball.localhost")})) {}

    // Ties a code to the vendor and client it was issued for, so that Token can refuse it at
    // another vendor or after the client id was changed.
    struct TIssuedCode {
        TTestOAuthVendor Vendor;
        QString ClientId;
    };
    struct TKeptCode {
        QString Code;
        QString UserAgent;
        QString ResponseUrl;
    };

    // Declared first and so destroyed last: the server is still there while the members below,
    // which Route uses, are being destroyed. The destructor therefore takes the router away
    // beforehand.
    TTestCloud Cloud;
    int Port = 0;
    // Guards the members below it. Port is left out: it is set once, before the router is
    // installed, and only read afterwards.
    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    std::vector<TTestCloudRequest> Received;
    // Keyed by path alone, so a scripted reply serves whichever host and method asks for that path
    // next.
    QHash<QString, std::deque<TTestCloudReply>> Replies;
    QHash<TTestOAuthVendor, TTestOAuthClient> Clients;
    QString NextCode;
    QHash<QString, TIssuedCode> IssuedCodes;
    QHash<QString, TKeptCode> KeptCodes;
    std::vector<TTestOAuthTokens> Tokens;

    QString Url(const QString& aHost, const QString& aPathAndQuery) const {
        // The path is appended after the arg calls, since an escape in it such as "%20" would
        // otherwise be taken for a place marker. No lock is taken here because the handlers call
        // this while holding it.
        return QStringLiteral("https://%1:%2").arg(aHost).arg(Port) + aPathAndQuery;
    }

    // Holds the lock for the whole request, so Relay, Authorize and Token run under it and must
    // not lock again: std::mutex is not recursive.
    std::optional<TTestCloudReply> Route(const TTestCloudRequest& aRequest) {
        const std::lock_guard<std::mutex> lock(Lock);
        // Recorded before it is decided who answers, so Requests also lists scripted requests and
        // those left to the test cloud. A waiter woken here gets the lock only when Route returns,
        // and so finds the effects of the counted request in place.
        Received.push_back(aRequest);
        Changed.notify_all();
        auto scripted = Replies.find(aRequest.Path);
        // One scripted reply is used up per request, in the order added; once the queue is empty
        // the built-in behaviour is back.
        if (scripted != Replies.end() && !scripted->empty()) {
            TTestCloudReply reply = scripted->front();
            scripted->pop_front();
            return reply;
        }
        const QString host = HostWithoutPort(aRequest);
        if (host == cRelayHost)
            return Relay(aRequest);
        const std::optional<TTestOAuthVendor> vendor = VendorOfHost(host);
        if (!vendor)
            return std::nullopt; // the test cloud's own: the identity provider
        const TVendor& row = VendorRow(*vendor);
        if (aRequest.Method == QStringLiteral("GET") && aRequest.Path == row.AuthorizePath)
            return Authorize(row, aRequest);
        if (aRequest.Method == QStringLiteral("POST") && aRequest.Path == row.TokenPath)
            return Token(row, aRequest);
        return Json(404, {{QStringLiteral("error"), QStringLiteral("not_found")}});
    }

    TTestCloudReply Relay(const TTestCloudRequest& aRequest) {
        const std::optional<QList<QPair<QString, QString>>> query = Fields(aRequest.Query);
        // A badly encoded query leaves the state empty, which skips the redirect branch; that
        // branch can therefore dereference the query without a further check.
        const QString state = query ? Value(*query, QStringLiteral("state")) : QString();
        if (aRequest.Method == QStringLiteral("GET") && aRequest.Path == cRedirectPath && !state.isEmpty()) {
            // A second redirect with the same state replaces the first. The response URL is put
            // together from the relay's host and port, with the query kept in its encoded form.
            KeptCodes.insert(state,
                             {Value(*query, QStringLiteral("code")), aRequest.Header(QStringLiteral("User-Agent")),
                              Url(cRelayHost, aRequest.Path + u'?' + aRequest.Query)});
            TTestCloudReply reply;
            reply.ContentType = QStringLiteral("text/plain");
            reply.Body = "Signed in. You may close this window.";
            return reply;
        }
        if (aRequest.Method == QStringLiteral("GET") && aRequest.Path == cPollPath && KeptCodes.contains(state)) {
            // Taking the code out means it is handed over once: a poll before the browser arrived
            // and a second poll after success both get the 404 below.
            const TKeptCode kept = KeptCodes.take(state);
            return Json(200, {{QStringLiteral("Code"), kept.Code},
                              {QStringLiteral("UserAgent"), kept.UserAgent},
                              {QStringLiteral("ResponseUrl"), kept.ResponseUrl}});
        }
        return Json(404, {{QStringLiteral("Message"), QStringLiteral("No code for this state")}});
    }

    TTestCloudReply Authorize(const TVendor& aVendor, const TTestCloudRequest& aRequest) {
        const std::optional<QList<QPair<QString, QString>>> query = Fields(aRequest.Query);
        if (!query)
            return Refusal(QStringLiteral("invalid_request"), QStringLiteral("The query is not encoded"));
        const TTestOAuthClient client = Clients.value(aVendor.Vendor);
        const QString state = Value(*query, QStringLiteral("state"));
        // The test for an empty id matters: with no client set, a request without client_id would
        // otherwise compare equal, empty with empty.
        if (Value(*query, QStringLiteral("client_id")) != client.Id || client.Id.isEmpty())
            return Refusal(QStringLiteral("invalid_client"), QStringLiteral("Unknown client"));
        // For a vendor with a registered redirect neither redirect_uri nor response_type is
        // checked.
        if (aVendor.RedirectInAuthorize &&
            (Value(*query, QStringLiteral("redirect_uri")) != Url(cRelayHost, cRedirectPath) ||
             Value(*query, QStringLiteral("response_type")) != QStringLiteral("code")))
            return Refusal(QStringLiteral("invalid_request"), QStringLiteral("Wrong redirect or response type"));
        if (state.isEmpty())
            return Refusal(QStringLiteral("invalid_request"), QStringLiteral("No state"));
        // A code set by SetNextCode serves one authorization, for whichever vendor comes first;
        // the exchange empties it, and later ones get random codes. Requests refused above leave
        // it in place.
        const QString code = NextCode.isEmpty() ? RandomText(QStringLiteral("code-")) : std::exchange(NextCode, {});
        IssuedCodes.insert(code, {aVendor.Vendor, client.Id});
        TTestCloudReply reply;
        reply.Status = 302;
        reply.ContentType = QStringLiteral("text/plain");
        // No consent page is shown; the redirect is the consent. Code "a/b" with state "s1" leads
        // to the relay's redirect path with "?code=a%2Fb&state=s1", which Fields decodes again in
        // Relay.
        reply.Headers = {{QStringLiteral("Location"), Url(cRelayHost, cRedirectPath) + QStringLiteral("?code=") +
                                                          Encoded(code) + QStringLiteral("&state=") + Encoded(state)}};
        return reply;
    }

    TTestCloudReply Token(const TVendor& aVendor, const TTestCloudRequest& aRequest) {
        const TTestOAuthClient client = Clients.value(aVendor.Vendor);
        // The content type may carry a suffix such as a charset; the Accept header must match
        // exactly.
        if (!aRequest.Header(QStringLiteral("Content-Type"))
                 .startsWith(QStringLiteral("application/x-www-form-urlencoded")) ||
            aRequest.Header(QStringLiteral("Accept")) != QStringLiteral("application/json"))
            return Refusal(QStringLiteral("invalid_request"), QStringLiteral("Wrong content type or accept"));
        const std::optional<QList<QPair<QString, QString>>> form = Fields(QString::fromUtf8(aRequest.Body));
        if (!form)
            return Refusal(QStringLiteral("invalid_request"), QStringLiteral("The form is not encoded"));
        QStringList names;
        for (const auto& field : *form)
            names.append(field.first);
        // Compares names, order and number at once, so a swapped, repeated, missing or additional
        // field is refused, and the reply lists the names as they came.
        if (names != aVendor.TokenFields)
            return Refusal(QStringLiteral("invalid_request"), QStringLiteral("Wrong fields: ") + names.join(u','));
        // Id and secret are joined as they are, without percent-encoding: id "a" and secret "b"
        // give "Basic YTpi", the Base64 of "a:b".
        const QString basic =
            QStringLiteral("Basic ") + QString::fromLatin1((client.Id + u':' + client.Secret).toUtf8().toBase64());
        const QString authorization = aRequest.Header(QStringLiteral("Authorization"));
        if (aVendor.Basic ? authorization != basic : !authorization.isEmpty())
            return Refusal(QStringLiteral("invalid_client"), QStringLiteral("Wrong client authentication"));
        const QString code = Value(*form, QStringLiteral("code"));
        const auto issued = IssuedCodes.constFind(code);
        // The code must be known, from this vendor, and issued to the client id that is set now.
        if (Value(*form, QStringLiteral("grant_type")) != QStringLiteral("authorization_code") ||
            issued == IssuedCodes.constEnd() || issued->Vendor != aVendor.Vendor || issued->ClientId != client.Id)
            return Refusal(QStringLiteral("invalid_grant"), QStringLiteral("Unknown code"));
        // The secret is compared only where the vendor's form has that field; a vendor without it
        // identifies the client by id alone.
        if (Value(*form, QStringLiteral("client_id")) != client.Id ||
            (aVendor.TokenFields.contains(QStringLiteral("client_secret")) &&
             Value(*form, QStringLiteral("client_secret")) != client.Secret))
            return Refusal(QStringLiteral("invalid_client"), QStringLiteral("Wrong client"));
        if (aVendor.TokenFields.contains(QStringLiteral("redirect_uri")) &&
            Value(*form, QStringLiteral("redirect_uri")) != Url(cRelayHost, cRedirectPath))
            return Refusal(QStringLiteral("invalid_grant"), QStringLiteral("Wrong redirect"));
        // A code is spent only by a successful exchange; after a refusal above, the same code can
        // be sent again with a corrected form.
        IssuedCodes.remove(code);
        Tokens.push_back({RandomText(QStringLiteral("access-")), RandomText(QStringLiteral("refresh-"))});
        return Json(200, {{QStringLiteral("access_token"), Tokens.back().AccessToken},
                          {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                          {QStringLiteral("expires_in"), 3600},
                          {QStringLiteral("refresh_token"), Tokens.back().RefreshToken}});
    }
};

TTestOAuth::TTestOAuth(const TTestCertificateAuthority& aCa) : mState(std::make_unique<TState>(aCa)) {
    // The server has already picked its port, and it must be stored first because Url writes it
    // into each address.
    mState->Port = QUrl(mState->Cloud.Url()).port();
    mState->Cloud.SetOAuthRelay(RelayUrl());
    mState->Clients = {
        {TTestOAuthVendor::Adsolut, {QStringLiteral("adsolut-demo"), QStringLiteral("adsolut-secret")}},
        {TTestOAuthVendor::Clio, {QStringLiteral("clio-demo"), QStringLiteral("clio-secret")}},
        {TTestOAuthVendor::HelpScout, {QStringLiteral("helpscout-demo"), QStringLiteral("helpscout-secret")}},
        {TTestOAuthVendor::NeoCRM, {QStringLiteral("neocrm-demo"), QStringLiteral("neocrm-secret")}},
        {TTestOAuthVendor::ServiceNow, {QStringLiteral("servicenow-demo"), QStringLiteral("servicenow-secret")}},
        {TTestOAuthVendor::Smokeball, {QStringLiteral("smokeballdemoclient"), QString()}}};
    // Installed last, so no request can reach Route before port and clients are set; that is why
    // the lines above need no lock. The lambda holds a plain pointer to the state that mState
    // owns.
    mState->Cloud.SetRouter(
        [state = mState.get()](const TTestCloudRequest& aRequest) { return state->Route(aRequest); });
}

TTestOAuth::~TTestOAuth() {
    mState->Cloud.SetRouter(nullptr);
}

TTestOAuth& TTestOAuth::Shared() {
    // Made on the first call and never deleted, so it serves until the process ends.
    static TTestOAuth* const sShared = [] {
        auto* shared = new TTestOAuth(TTestInstallation::Get().Ca());
        // Appending keeps what the installation wrote to the file; the leading newline ends a last
        // line that may lack one.
        QFile settings(TTestInstallation::Get().Folder() + QStringLiteral("/quorvane.ini"));
        if (!settings.open(QIODevice::Append) || settings.write("\n" + shared->SettingsText()) < 0)
            throw std::runtime_error("test OAuth: settings not writable");
        return shared;
    }();
    return *sShared;
}

int TTestOAuth::Port() const {
    return mState->Port;
}

QString TTestOAuth::Url(const QString& aHost, const QString& aPathAndQuery) const {
    return mState->Url(aHost, aPathAndQuery);
}

// Must not be called with the lock held, because Client takes it. Some values are full addresses,
// others only a domain or suffix with the port, to which a label in front is still to be added.
QList<QPair<QString, QString>> TTestOAuth::Settings() const {
    const QString port = QStringLiteral(":%1").arg(Port());
    return {{QStringLiteral("OAuth/Relay"), RelayUrl()},
            {QStringLiteral("PartnerSignIn/IdentityService"), mState->Cloud.Url(QString())},
            {QStringLiteral("Adsolut/IdentityService"), Url(QStringLiteral("adsolut.localhost"))},
            {QStringLiteral("Clio/US"), Url(QStringLiteral("us.clio.localhost"))},
            {QStringLiteral("Clio/EU"), Url(QStringLiteral("eu.clio.localhost"))},
            {QStringLiteral("Clio/CA"), Url(QStringLiteral("ca.clio.localhost"))},
            {QStringLiteral("Clio/AU"), Url(QStringLiteral("au.clio.localhost"))},
            {QStringLiteral("HelpScout/AuthorizationHost"), Url(QStringLiteral("secure.helpscout.localhost"))},
            {QStringLiteral("HelpScout/ApiHost"), Url(QStringLiteral("api.helpscout.localhost"))},
            {QStringLiteral("NeoCRM/Domain"), QStringLiteral("neocrm.localhost") + port},
            {QStringLiteral("ServiceNow/InstanceSuffix"), QStringLiteral(".servicenow.localhost") + port},
            {QStringLiteral("Smokeball/ClientId"), Client(TTestOAuthVendor::Smokeball).Id},
            {QStringLiteral("Smokeball/AuthorizationHost"), Url(QStringLiteral("auth.smokeball.localhost"))},
            {QStringLiteral("Smokeball/AuthorizationHostAU"), Url(QStringLiteral("auth-au.smokeball.localhost"))},
            {QStringLiteral("Smokeball/AuthorizationHostUK"), Url(QStringLiteral("auth-uk.smokeball.localhost"))}};
}

QByteArray TTestOAuth::SettingsText() const {
    QByteArray text;
    QString section;
    for (const auto& [key, value] : Settings()) {
        const QString keySection = key.section(u'/', 0, 0);
        // A section header is written whenever the section changes, so keys of one section have to
        // stand together in Settings. "Clio/US" becomes the line US="..." under [Clio].
        if (keySection != section) {
            section = keySection;
            text += '[' + section.toUtf8() + "]\n";
        }
        text += key.section(u'/', 1).toUtf8() + "=\"" + value.toUtf8() + "\"\n";
    }
    return text;
}

void TTestOAuth::SetClient(TTestOAuthVendor aVendor, const TTestOAuthClient& aClient) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    // Codes issued before keep the old client id, so after a change of id Token refuses them.
    mState->Clients.insert(aVendor, aClient);
}

TTestOAuthClient TTestOAuth::Client(TTestOAuthVendor aVendor) const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->Clients.value(aVendor);
}

void TTestOAuth::SetNextCode(const QString& aCode) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->NextCode = aCode;
}

void TTestOAuth::KeepCode(const QString& aState, const QString& aCode) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    // Puts a code where the relay would, without a browser. It is not entered among the issued
    // codes, so Token does not accept it on that account.
    mState->KeptCodes.insert(aState, {aCode, QString(), QString()});
}

void TTestOAuth::AddReply(const QString& aPath, const TTestCloudReply& aReply) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Replies[aPath].push_back(aReply);
}

std::vector<TTestOAuthTokens> TTestOAuth::IssuedTokens() const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->Tokens;
}

std::vector<TTestCloudRequest> TTestOAuth::Requests(const QString& aPath) const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    std::vector<TTestCloudRequest> requests;
    for (const TTestCloudRequest& request : mState->Received)
        if (aPath.isEmpty() || request.Path == aPath)
            requests.push_back(request);
    return requests;
}

bool TTestOAuth::WaitForRequests(const QString& aPath, std::size_t aCount, int aTimeoutMs) const {
    std::unique_lock<std::mutex> lock(mState->Lock);
    // The condition is tested under the lock before any waiting, so requests that came earlier
    // count too: with two already received, asking for two returns true at once. The count is the
    // total since the last Reset, not the number of new ones.
    return mState->Changed.wait_for(lock, std::chrono::milliseconds(TestMs(aTimeoutMs)), [&] {
        std::size_t count = 0;
        for (const TTestCloudRequest& request : mState->Received)
            count += aPath.isEmpty() || request.Path == aPath ? 1 : 0;
        return count >= aCount;
    });
}

void TTestOAuth::Reset() {
    {
        const std::lock_guard<std::mutex> lock(mState->Lock);
        // Clients are not reset: a test that called SetClient has to put the old one back itself.
        mState->Received.clear();
        mState->Replies.clear();
        mState->NextCode.clear();
        mState->IssuedCodes.clear();
        mState->KeptCodes.clear();
        mState->Tokens.clear();
    }
    // Outside the lock: the server's workers take their own lock before this one.
    EndDelays();
}

void TTestOAuth::EndDelays() {
    mState->Cloud.EndDelays();
}

TTestCloud& TTestOAuth::Cloud() {
    return mState->Cloud;
}

namespace {

// One request of the user's browser, which is a program of its own: a connection of its own each time, never one the
// tool keeps alive.
struct TBrowserReply {
    bool Answered = false; // some of the reply came back
    QByteArray Body;
    QString Location; // where a redirect leads; empty for any other reply
    QString Error;    // empty when the whole reply came back
};

std::size_t Append(char* aData, std::size_t aSize, std::size_t aCount, void* aBody) {
    static_cast<QByteArray*>(aBody)->append(aData, static_cast<qsizetype>(aSize * aCount));
    // libcurl aborts the transfer when the returned number differs from what it handed over.
    return aSize * aCount;
}

TBrowserReply BrowserGet(const QString& aAddress) {
    TBrowserReply reply;
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    // libcurl does not copy the header list, so it has to live until the request is done.
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
        curl_slist_append(curl_slist_append(nullptr, "User-Agent: qrv_test_browser"), "Accept: text/html"),
        curl_slist_free_all);
    if (!curl || !headers) {
        reply.Error = QStringLiteral("test browser: no HTTPS client");
        return reply;
    }
    const QByteArray address = aAddress.toUtf8();
    // The same bundle the settings name for HTTPS peers, so the server's CA must be in it or the
    // request fails.
    const QByteArray bundle = QFile::encodeName(InstallationSettings().TrustedCaBundle);
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
    // A redirect to any other scheme ends as an error instead of being followed.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, bundle.constData());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TestMs(5000)));
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(TestMs(30000)));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.Body);
    const CURLcode code = curl_easy_perform(curl.get());
    long headerBytes = 0;
    curl_off_t bodyBytes = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_HEADER_SIZE, &headerBytes);
    curl_easy_getinfo(curl.get(), CURLINFO_SIZE_DOWNLOAD_T, &bodyBytes);
    // A transfer that broke off after its first bytes counts as answered, though it also has an
    // error; a failed connection leaves both numbers at 0.
    reply.Answered = headerBytes > 0 || bodyBytes > 0;
    // An HTTP status such as 400 is no error for libcurl here, so a refusal's JSON arrives as an
    // ordinary body.
    if (code != CURLE_OK) {
        // The buffer stays empty when libcurl has no detailed message; the general text for the
        // code is used then.
        reply.Error = QString::fromUtf8(error[0] != 0 ? error : curl_easy_strerror(code));
        return reply;
    }
    const char* location = nullptr;
    // Following redirects is off by default in libcurl, which then reports the absolute target
    // here, or null when there is none; fromUtf8 turns null into an empty string.
    curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
    reply.Location = QString::fromUtf8(location);
    return reply;
}

} // namespace

// Returns the text of the last page, be it the relay's "Signed in." page or a vendor's refusal, or
// else the error text. The usual way takes two requests: authorize, then relay.
QString ConsentAsUser(const QString& aAddress) {
    constexpr int cMostRedirects = 5;
    constexpr int cMostAttempts = 3;
    QString address = aAddress;
    for (int redirects = 0; redirects <= cMostRedirects; ++redirects) {
        // A loaded server may take a new connection only after the browser gave up on it: a request that got nothing
        // back is sent again, but one that was answered, even in part, never is.
        TBrowserReply reply = BrowserGet(address);
        // At most three requests an address. Repeating an answered one would matter: Authorize
        // would issue another code and might already have used up the one set for it.
        for (int attempt = 1; attempt < cMostAttempts && !reply.Answered; ++attempt)
            reply = BrowserGet(address);
        if (!reply.Error.isEmpty())
            return reply.Error;
        if (reply.Location.isEmpty())
            return QString::fromUtf8(reply.Body);
        address = reply.Location;
    }
    // Reached when the sixth request, after five redirects, still leads elsewhere.
    return QStringLiteral("test browser: more than %1 redirects").arg(cMostRedirects);
}
