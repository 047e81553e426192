#pragma once

#include "TestPki.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One request as the test cloud received it.
struct TTestCloudRequest {
    QString Method;
    QString Path;
    QString Query; // without the "?"
    QList<QPair<QString, QString>> Headers;
    QByteArray Body;
    int RemotePort = 0; // the client's: requests over one connection have the same

    // The first header of that name (ignoring letter case); empty when there is none.
    QString Header(const QString& aName) const;
};

// One scripted reply.
struct TTestCloudReply {
    int Status = 200;
    QByteArray Body;
    int DelayMs = 0; // before the reply is sent
    QString ContentType = QStringLiteral("application/json");
    bool Chunked = false; // sent in chunks without announcing its length
    int TrickleMs = 0;    // above 0: the body is sent chunked, TrickleBytes at a time, this many ms apart
    QList<QPair<QString, QString>> Headers{}; // further reply headers, such as a redirect's Location
    int TrickleBytes = 1;                     // how many bytes a trickled body sends at a time
};

// A user of the test cloud's sign-in API.
struct TTestCloudAccount {
    QString Username; // what the user signs in with: the e-mail address
    QString Password;
    QString UserName = QStringLiteral("Demo User");
    QString UserGuid = QStringLiteral("{6F1C2A4E-3B7D-4E8A-9C21-5D0E7F3A1B62}");
    QString TenantName = QStringLiteral("Demo Company");
    QString TenantGuid = QStringLiteral("{A83E5B19-C2D4-4F6E-8B07-1E9D3C5A7F20}");
    QString ApiSettings;
    int TokenLifetimeSeconds = 3600;
    // The tool's current version and its download link, as the sign-in result says them.
    QString CurrentVersion = QStringLiteral("1.0.0");
    QString CurrentVersionUpdateLink;
};

// How the sign-in API answers a token request.
enum class TTestCloudTokenMode {
    Accounts,     // the known accounts sign in; anyone else is refused with an "Exception"
    EmptyRefusal, // every request: 401 without a body
    NoToken,      // every request: 200 with a result that carries no security token
};

// The test cloud: an HTTPS server on 127.0.0.1 with the given certificate. It records every request it receives and
// answers them in order from the scripted replies. Endpoints it knows itself, when no scripted reply is waiting: the
// log service's POST ".../bulklog", which keeps each batch (always, also before scripted replies); the sign-in API's
// POST ".../signin/api/token" with Basic authentication; and the configuration API ".../config/": "integration" (GET
// lists the recognitions set here, POST creates one with a new id, PUT changes the members its update kind names,
// DELETE removes one; each answers with the list) and GET "checkscheduler", all with the user's and tenant's guids
// and a token the sign-in API issued; and the progress address GET "/progress?integrationguid=ID" without
// authentication, which every listed recognition carries as its "ProgressUrl" unless it brings its own; the test reads
// and info requests of a demo source, POST ".../config/datasourcedata" and ".../config/datasourceinfo", under the same
// authentication as the configuration API; and the integration back-end under CrmApi(), which takes a valid token
// and keeps what a POST sends under its controller text for the GETs that follow; and, once told the OAuth relay, the
// partner brand's identity provider (SetOAuthRelay); the configuration API's POST "triggerscript" (a server-side macro
// run, always successful) and GET "AddHashToBrowserScriptUrl?url=PAGE" (the page with "hash=" added), each with a
// valid token; the sign-in API's product query (SetProduct); and the web configurator's hand-over pages GET
// "/configurator/" and "/partner-configurator/", which take a token the sign-in API issued as "handover_token".
// Anything else answers 404 "no reply scripted".
class TTestCloud {
public:
    explicit TTestCloud(const TTestIdentity& aServerIdentity);
    ~TTestCloud();
    TTestCloud(const TTestCloud&) = delete;
    TTestCloud& operator=(const TTestCloud&) = delete;

    // "https://127.0.0.1:PORT" followed by aPathAndQuery.
    QString Url(const QString& aPathAndQuery = QStringLiteral("/")) const;

    void AddReply(const TTestCloudReply& aReply);
    // The replies now waiting out their delay are sent at once; a later reply waits its delay in full. For a server
    // that outlives a test, so that the replies the test held free the server's workers when it ends.
    void EndDelays();

    void AddAccount(const TTestCloudAccount& aAccount);
    void SetTokenMode(TTestCloudTokenMode aMode);
    // Before every token answer.
    void SetTokenDelay(int aDelayMs);
    // Before every log batch's answer.
    void SetBulkLogDelay(int aDelayMs);
    // The "InfoRecords" of the recognition list: one JSON object per recognition.
    void SetRecognitions(const std::vector<QByteArray>& aRecognitions);
    // As they are now, after the changes requests made.
    std::vector<QByteArray> Recognitions() const;
    // What the progress address reports for the recognition aReplicatorId: the JSON object that the reply's "Message"
    // carries as text, kept as written. {"IntegrationGuid": id, "TaskStatus": "Idle"} until set.
    void SetProgress(const QString& aReplicatorId, const QByteArray& aProgress);
    // The next aCount requests (log batches aside) answer 500.
    void FailNextRequests(int aCount);
    // Takes each request before the test cloud does (scripted replies included): a reply answers it, none leaves it
    // to the test cloud. Called on the server's threads, one request at a time.
    using TRouter = std::function<std::optional<TTestCloudReply>(const TTestCloudRequest&)>;
    void SetRouter(TRouter aRouter);
    // As the partner brand's identity provider: GET "/signin/api/openidtoken?state=S" sends the browser on to aRelay
    // + "/webapi/oauth2" with a new OpenID token as the code and the state. Unset, that address answers 404.
    void SetOAuthRelay(const QString& aRelay);
    // The file storage: GET "/files/NAME" answers what was set for NAME, and 404 for any other name.
    void SetFile(const QString& aName, const QByteArray& aContent);
    // "https://127.0.0.1:PORT/files/".
    QString FilesUrl() const;
    // What the sign-in API's product query GET ".../products?product=P&application=A" answers for the application
    // aApplication; an application not set answers 404.
    void SetProduct(const QString& aApplication, const QString& aVersion, const QString& aLink);
    // The OpenID tokens issued so far, in order.
    std::vector<QString> OpenIdTokens() const;
    // The address of the sign-in API, ending in "signin/api/".
    QString SignInApi() const;
    // The address of the integration back-end, ending in "crm/".
    QString CrmApi() const;

    std::vector<TTestCloudRequest> Requests() const;
    // Those whose path is aPath.
    std::vector<TTestCloudRequest> Requests(const QString& aPath) const;
    // The bodies of the log batches received, in order.
    std::vector<QByteArray> BulkLogBatches() const;
    // True when at least aCount requests have arrived within aTimeoutMs.
    bool WaitForRequests(std::size_t aCount, int aTimeoutMs) const;

private:
    struct TState;
    std::unique_ptr<TState> mState;
};

// A few recognitions as a tenant has them: a workbook, a retired ODBC import, a credential form synchronised in the
// cloud and a live search made on aThisComputer by aThisUser, a CRM synchronised in the cloud from another computer,
// and the scripts without a data source.
std::vector<QByteArray> DemoRecognitions(const QString& aThisComputer, const QString& aThisUser);

// Writes the tool a settings file at aOutPath: the entries of the settings file aBasePath, with the sign-in API at
// aSignInApi and trusting exactly the certificates of aTrustedPem for HTTPS peers, which goes into a bundle file
// beside it; likewise for code signatures when aCodeSigningPem is given, else the base's code-signing bundle stays.
// The service table is the folder "services" beside it, which this user can write; the web configurator is the test
// cloud's hand-over page at the sign-in API's host; the integration back-end is at aCrmApi when that is given.
void WriteToolSettings(const QString& aBasePath, const QString& aOutPath, const QByteArray& aTrustedPem,
                       const QString& aSignInApi, const QByteArray& aCodeSigningPem = QByteArray(),
                       const QString& aCrmApi = QString());
// The certificates that the settings file aPath trusts for HTTPS peers; empty when there are none to read.
QByteArray TrustedBundleOf(const QString& aSettingsPath);
// The certificates that the settings file aPath trusts for code signatures; empty when there are none to read.
QByteArray CodeSigningBundleOf(const QString& aSettingsPath);
