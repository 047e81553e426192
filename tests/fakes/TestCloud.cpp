#include "TestCloud.h"

#include "../TestTime.h"
#include "DemoDatasource.h"
#include "Unit_InstallationSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Ends this process's connections accepted on aPort: a connection that its client keeps alive would otherwise hold
// a stopped server's worker until the keep-alive time runs out.
void ShutDownAcceptedConnections(int aPort) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        // The entries "." and ".." turn into 0, which does no harm: a descriptor takes part only
        // when it is an IPv4 socket with this local port and a connected peer.
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // getpeername fails for the listening socket, so only accepted connections match. They are
        // shut down and not closed, because the server's workers still own the descriptors; a
        // closed number could be given to another file while a worker uses it.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 && local.sin_family == AF_INET &&
            ntohs(local.sin_port) == aPort && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(folder);
}

QByteArray JsonText(const QJsonObject& aObject) {
    return QJsonDocument(aObject).toJson(QJsonDocument::Compact);
}

TTestCloudReply JsonReply(int aStatus, const QJsonObject& aObject) {
    TTestCloudReply reply;
    reply.Status = aStatus;
    reply.Body = JsonText(aObject);
    return reply;
}

// aBytes must be a multiple of 4, as the array starts uninitialised and is filled in 32-bit words.
// The text is twice as long as the count: 32 bytes give 64 characters.
QString RandomHex(int aBytes) {
    QByteArray bytes(aBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), aBytes / 4);
    return QString::fromLatin1(bytes.toHex());
}

// The cloud's date-time text, in UTC.
QString CloudTime(const QDateTime& aDateTime) {
    return aDateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A cloud date-time text as days since 1899-12-30.
double DaysSince1899(const QString& aCloudTime) {
    const QDateTime time = QDateTime::fromString(aCloudTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The parsed time has no zone of its own, so its date and time are taken again as UTC;
    // otherwise the result would shift with the computer's time zone. "1900-01-01 12:00:00" gives
    // 2.5.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch.msecsTo(QDateTime(time.date(), time.time(), Qt::UTC)) / 86400000.0;
}

} // namespace

// Everything the server's threads and the test share. It lives behind a pointer because the
// handlers keep its address. Its reply methods take no lock themselves: Handle calls them with
// Lock held, and the mutex is not recursive.
struct TTestCloud::TState {
    explicit TState(const TTestIdentity& aIdentity)
        : Identity(aIdentity), Server(aIdentity.Certificate(), aIdentity.Key()) {}

    // Declared before Server, so it is destroyed after it.
    TTestIdentity Identity;
    httplib::SSLServer Server;
    // Set once before the listener thread starts and only read from then on, which is why Url can
    // read it without the lock.
    int Port = 0;
    std::thread Listener;
    mutable std::mutex Lock;
    // Notified for each request, by EndDelays and by the destructor. WaitForRequests, delayed
    // replies and trickled bodies all wait on it, so each wait checks its own condition again
    // after a wake-up.
    mutable std::condition_variable Changed;
    bool Stopping = false;
    // Counts EndDelays calls: a delay ends when it changes.
    std::uint64_t DelaysEnded = 0;
    std::vector<TTestCloudRequest> Received;
    // Scripted replies, each used once in the order they were added. They go before the built-in
    // services but after the router and the log service.
    std::deque<TTestCloudReply> Replies;
    std::vector<QByteArray> BulkLogBatches;
    int BulkLogDelayMs = 0;
    std::vector<TTestCloudAccount> Accounts;
    TTestCloudTokenMode TokenMode = TTestCloudTokenMode::Accounts;
    int TokenDelayMs = 0;
    // Each recognition is kept as JSON text and found by its "ReplicatorId"; the order here is the
    // order of the list the tool gets.
    std::vector<QByteArray> Recognitions;
    QHash<QString, QByteArray> Progress;
    // The integration back-end's settings by controller text.
    QHash<QString, QByteArray> CrmSettings;
    // Counts down by one for each request answered with status 500.
    int FailuresToCome = 0;
    TTestCloud::TRouter Router;
    QString OAuthRelay;
    std::vector<QString> OpenIdTokens;
    // The file storage's files by name.
    QHash<QString, QByteArray> Files;
    // The current version and its download link of each application of the product query.
    QHash<QString, QPair<QString, QString>> Products;
    // Issued security tokens: the account's index and the token's end.
    struct TIssuedToken {
        // An index stays right because accounts are only ever appended.
        std::size_t Account;
        QDateTime Expires;
    };
    // Ended tokens stay in the table; TokenAccount refuses them by their time.
    QHash<QString, TIssuedToken> Tokens;

    QString Url(const QString& aPathAndQuery) const {
        return QStringLiteral("https://127.0.0.1:%1").arg(Port) + aPathAndQuery;
    }

    // The sign-in API: Basic authentication by one of the accounts and a sign-in request as body.
    TTestCloudReply Token(const TTestCloudRequest& aRequest) {
        // This mode refuses before it looks at the request, so even an invalid body gets the bare
        // 401.
        if (TokenMode == TTestCloudTokenMode::EmptyRefusal) {
            TTestCloudReply reply;
            reply.Status = 401;
            return reply;
        }
        const QJsonDocument body = QJsonDocument::fromJson(aRequest.Body);
        if (!body.isObject() || body.object().value(QStringLiteral("ApplicationType")).toString().isEmpty())
            return JsonReply(400, {{QStringLiteral("Exception"), QStringLiteral("Invalid sign-in request")}});
        const QString authorization = aRequest.Header(QStringLiteral("Authorization"));
        const QString credentials = authorization.startsWith(QStringLiteral("Basic "))
                                        ? QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6).toLatin1()))
                                        : QString();
        // Splits at the first colon, so a password may hold colons itself: "anna:a:b" is the user
        // "anna" with the password "a:b". Without a colon no account can match, as the loop checks
        // for that first.
        const qsizetype colon = credentials.indexOf(u':');
        const QString username = credentials.left(colon);
        const QString password = colon < 0 ? QString() : credentials.mid(colon + 1);
        // The user name is compared without regard to case, the password exactly. The first
        // account that fits both is taken.
        for (std::size_t index = 0; index < Accounts.size(); ++index) {
            const TTestCloudAccount& account = Accounts[index];
            if (colon < 0 || account.Username.compare(username, Qt::CaseInsensitive) != 0 ||
                account.Password != password)
                continue;
            QJsonObject result{{QStringLiteral("Email"), account.Username},
                               {QStringLiteral("UserName"), account.UserName},
                               {QStringLiteral("UserGuid"), account.UserGuid},
                               {QStringLiteral("UserIsAdmin"), true},
                               {QStringLiteral("TenantName"), account.TenantName},
                               {QStringLiteral("TenantGuid"), account.TenantGuid},
                               {QStringLiteral("CurrentVersion"), account.CurrentVersion},
                               {QStringLiteral("CurrentVersionUpdateLink"), account.CurrentVersionUpdateLink},
                               {QStringLiteral("Host"), Url(QStringLiteral("/config/"))},
                               {QStringLiteral("DantroHost"), Url(QStringLiteral("/dantro/"))},
                               {QStringLiteral("ApiSettings"), account.ApiSettings},
                               {QStringLiteral("WhitelistedFingerprints"), QJsonArray()}};
            // In another mode that gets this far, the sign-in succeeds with status 200 but brings
            // no token, cookie or end time.
            if (TokenMode == TTestCloudTokenMode::Accounts) {
                const QString token = RandomHex(32);
                const QDateTime expires = QDateTime::currentDateTimeUtc().addSecs(account.TokenLifetimeSeconds);
                // The table keeps the exact end, while the text in the reply has whole seconds;
                // the token can thus hold up to a second longer than the client reads.
                Tokens.insert(token, {index, expires});
                result.insert(QStringLiteral("SecurityToken"), token);
                result.insert(QStringLiteral("SessionCookie"), RandomHex(16));
                result.insert(QStringLiteral("SecurityTokenExpirationTime"), CloudTime(expires));
            }
            return JsonReply(200, result);
        }
        return JsonReply(401, {{QStringLiteral("Exception"), QStringLiteral("Invalid user name or password")}});
    }

    // The account of a valid token that the sign-in API issued.
    std::optional<std::size_t> TokenAccount(const QString& aToken) const {
        const auto token = Tokens.constFind(aToken);
        // An unknown token and an ended one give the same empty result, so callers answer both
        // alike.
        if (token == Tokens.constEnd() || token->Expires < QDateTime::currentDateTimeUtc())
            return std::nullopt;
        return token->Account;
    }

    // The account of a valid bearer token.
    std::optional<std::size_t> BearerAccount(const TTestCloudRequest& aRequest) const {
        const QString authorization = aRequest.Header(QStringLiteral("Authorization"));
        // The scheme must be written exactly "Bearer " with its space; those 7 characters are cut
        // off to leave the token.
        if (!authorization.startsWith(QStringLiteral("Bearer ")))
            return std::nullopt;
        return TokenAccount(authorization.mid(7));
    }

    static TTestCloudReply Unauthorized() {
        return JsonReply(
            401, {{QStringLiteral("Message"), QStringLiteral("Authorization has been denied for this request.")}});
    }

    // The configuration API takes a valid bearer token of the user and tenant the query names; an error reply
    // otherwise.
    std::optional<TTestCloudReply> RefusedConfigurationRequest(const TTestCloudRequest& aRequest) const {
        // The token is checked before the names: a missing or ended token gives 401, a valid token
        // with another user's or tenant's id gives 403. An empty result means the request may go
        // on.
        const std::optional<std::size_t> accountIndex = BearerAccount(aRequest);
        if (!accountIndex)
            return Unauthorized();
        const TTestCloudAccount& account = Accounts[*accountIndex];
        QString userGuid;
        QString tenantGuid;
        // POST and PUT carry the ids in the JSON body as "UserGuid" and "TenantGuid"; other
        // methods carry them in the query in lower case.
        if (aRequest.Method == QStringLiteral("POST") || aRequest.Method == QStringLiteral("PUT")) {
            const QJsonObject body = QJsonDocument::fromJson(aRequest.Body).object();
            userGuid = body.value(QStringLiteral("UserGuid")).toString();
            tenantGuid = body.value(QStringLiteral("TenantGuid")).toString();
        } else {
            const QUrlQuery query(aRequest.Query);
            userGuid = query.queryItemValue(QStringLiteral("userguid"), QUrl::FullyDecoded);
            tenantGuid = query.queryItemValue(QStringLiteral("tenantguid"), QUrl::FullyDecoded);
        }
        if (userGuid != account.UserGuid || tenantGuid != account.TenantGuid)
            return JsonReply(403, {{QStringLiteral("Message"), QStringLiteral("Unknown user or tenant")}});
        return std::nullopt;
    }

    // The recognition list; a create's reply writes its date-times as numbers (days since 1899-12-30).
    TTestCloudReply IntegrationList(bool aDateTimesAsNumbers) const {
        QJsonArray records;
        for (const QByteArray& recognition : Recognitions) {
            QJsonObject record = QJsonDocument::fromJson(recognition).object();
            for (const char* name : {"LastUpdateStarted", "LastUpdateFinished", "NextUpdate", "SynchronizedTimeStamp"})
                if (aDateTimesAsNumbers && record.contains(QLatin1String(name)))
                    record.insert(QLatin1String(name), DaysSince1899(record.value(QLatin1String(name)).toString()));
            // A recognition that brings its own "ProgressUrl" keeps it. For the others the address
            // is made here, since it holds the port of this run, and only in the answer, not in
            // the stored record. The id is percent-encoded because of its braces: "{3C" becomes
            // "%7B3C".
            if (!record.contains(QStringLiteral("ProgressUrl")))
                record.insert(QStringLiteral("ProgressUrl"),
                              Url(QStringLiteral("/progress?integrationguid=") +
                                  QString::fromLatin1(QUrl::toPercentEncoding(
                                      record.value(QStringLiteral("ReplicatorId")).toString()))));
            records.append(record);
        }
        // The server's own time goes along in the same format as the text date-times of the
        // records.
        return JsonReply(200, {{QStringLiteral("InfoRecords"), records},
                               {QStringLiteral("ServerTime"), CloudTime(QDateTime::currentDateTimeUtc())}});
    }

    // Parses the stored texts one by one until the id fits exactly; -1 means there is none, which
    // callers must check before they index the list.
    qsizetype RecognitionIndex(const QString& aId) const {
        for (std::size_t index = 0; index < Recognitions.size(); ++index)
            if (QJsonDocument::fromJson(Recognitions[index])
                    .object()
                    .value(QStringLiteral("ReplicatorId"))
                    .toString() == aId)
                return static_cast<qsizetype>(index);
        return -1;
    }

    // POST: the service gives the recognition its id (the scripts without a data source keep theirs) and records
    // who made it.
    TTestCloudReply CreateIntegration(const TTestCloudRequest& aRequest) {
        const QJsonObject body = QJsonDocument::fromJson(aRequest.Body).object();
        QJsonObject record = body.value(QStringLiteral("IntegrationSettings")).toObject();
        // take() removes the member as well, so the id is stored under "ReplicatorId" alone. An id
        // that the client sent is replaced by a new one, except for the scripts.
        QString id = record.take(QStringLiteral("IntegrationGuid")).toString();
        if (id != QStringLiteral("DefaultScripts"))
            id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        else if (RecognitionIndex(id) >= 0)
            return JsonReply(409, {{QStringLiteral("Message"), QStringLiteral("The scripts exist already")}});
        record.insert(QStringLiteral("ReplicatorId"), id);
        // The creator's names stand beside "IntegrationSettings" in the request, not inside it,
        // and are copied into the record here.
        record.insert(QStringLiteral("CreatorComputerName"), body.value(QStringLiteral("ComputerName")));
        record.insert(QStringLiteral("CreatorWindowsUserName"), body.value(QStringLiteral("WindowsUserName")));
        Recognitions.push_back(JsonText(record));
        return IntegrationList(true);
    }

    // PUT: only the members the update kind names change.
    TTestCloudReply UpdateIntegration(const TTestCloudRequest& aRequest) {
        // The key is the request's "UpdateType", the value the record members it may touch.
        // "ClientNotification" changes a member with another name, and "Synchronize" changes none
        // from the request. Members sent outside the kind's list are ignored.
        static const QHash<QString, QStringList> members{
            {QStringLiteral("ApplicationName"), {QStringLiteral("ApplicationName")}},
            {QStringLiteral("ClientNotification"), {QStringLiteral("NotificationTemplate")}},
            {QStringLiteral("Enabled"), {QStringLiteral("Enabled")}},
            {QStringLiteral("NumberSettings"), {QStringLiteral("NumberSettings")}},
            {QStringLiteral("Scripts"), {QStringLiteral("Scripts")}},
            {QStringLiteral("SynchronizationInfo"), {QStringLiteral("AutoUpdateFlags"), QStringLiteral("CloudSync")}},
            {QStringLiteral("Synchronize"), {}},
            {QStringLiteral("All"),
             {QStringLiteral("ApplicationName"), QStringLiteral("NumberSettings"),
              QStringLiteral("NotificationTemplate"), QStringLiteral("DatasourceType"),
              QStringLiteral("DatasourceFields"), QStringLiteral("DatasourceSettings"), QStringLiteral("Scripts"),
              QStringLiteral("WizardSettings"), QStringLiteral("AutoUpdateFlags"), QStringLiteral("Enabled")}}};
        const QJsonObject body = QJsonDocument::fromJson(aRequest.Body).object();
        const QJsonObject settings = body.value(QStringLiteral("IntegrationSettings")).toObject();
        // The update kind is checked before the id, so an unknown kind gives 400 even when the
        // integration does not exist either.
        const auto kind = members.constFind(body.value(QStringLiteral("UpdateType")).toString());
        if (kind == members.constEnd())
            return JsonReply(400, {{QStringLiteral("Message"), QStringLiteral("Unknown update type")}});
        const qsizetype index = RecognitionIndex(settings.value(QStringLiteral("IntegrationGuid")).toString());
        if (index < 0)
            return JsonReply(404, {{QStringLiteral("Message"), QStringLiteral("Unknown integration")}});
        QJsonObject record = QJsonDocument::fromJson(Recognitions[index]).object();
        // For example, "Scripts" sent without that member removes the stored scripts, while
        // "Enabled" sent without its member stores false, so the record always has a definite
        // value after such an update.
        for (const QString& member : *kind) {
            // The writers leave out empty texts and false: an absent member is its cleared value. Only the cloud
            // choice is kept when not sent, as the update writer never sends it.
            if (settings.contains(member) || member == QStringLiteral("Enabled"))
                record.insert(member, settings.contains(member) ? settings.value(member) : QJsonValue(false));
            else if (member != QStringLiteral("CloudSync"))
                record.remove(member);
        }
        // Only the start is noted; no run happens here, and "LastUpdateFinished" keeps its old
        // value.
        if (kind.key() == QStringLiteral("Synchronize"))
            record.insert(QStringLiteral("LastUpdateStarted"), CloudTime(QDateTime::currentDateTimeUtc()));
        Recognitions[index] = JsonText(record);
        return IntegrationList(false);
    }

    TTestCloudReply DeleteIntegration(const TTestCloudRequest& aRequest) {
        const qsizetype index = RecognitionIndex(
            QUrlQuery(aRequest.Query).queryItemValue(QStringLiteral("integrationguid"), QUrl::FullyDecoded));
        if (index < 0)
            return JsonReply(404, {{QStringLiteral("Message"), QStringLiteral("Unknown integration")}});
        // The index was checked above, and the lock that Handle holds keeps the list from changing
        // in between. The reply is the list that remains.
        Recognitions.erase(Recognitions.begin() + index);
        return IntegrationList(false);
    }

    // The progress address: the recognition's progress as text in "Message", as the service answers it.
    TTestCloudReply ProgressReply(const TTestCloudRequest& aRequest) const {
        const QString id =
            QUrlQuery(aRequest.Query).queryItemValue(QStringLiteral("integrationguid"), QUrl::FullyDecoded);
        // Progress set for an id that is not in the list is not shown: the id must belong to a
        // stored recognition.
        if (RecognitionIndex(id) < 0)
            return JsonReply(404, {{QStringLiteral("Message"), QStringLiteral("Unknown integration")}});
        const QByteArray idle =
            JsonText({{QStringLiteral("IntegrationGuid"), id}, {QStringLiteral("TaskStatus"), QStringLiteral("Idle")}});
        // The progress is JSON text inside a JSON string, so a client has to parse "Message" a
        // second time. Without progress set for the id, it reads as "Idle".
        return JsonReply(200, {{QStringLiteral("Message"), QString::fromUtf8(Progress.value(id, idle))}});
    }

    TTestCloudReply ConfigurationRequest(const TTestCloudRequest& aRequest) {
        // One check covers the whole API, before any method can change the list.
        if (const auto refused = RefusedConfigurationRequest(aRequest))
            return *refused;
        // This path must be tested before the methods: it comes as a GET and would otherwise get
        // the integration list.
        if (aRequest.Path.endsWith(QStringLiteral("/checkscheduler")))
            return JsonReply(200, {});
        if (aRequest.Method == QStringLiteral("POST"))
            return CreateIntegration(aRequest);
        if (aRequest.Method == QStringLiteral("PUT"))
            return UpdateIntegration(aRequest);
        if (aRequest.Method == QStringLiteral("DELETE"))
            return DeleteIntegration(aRequest);
        return IntegrationList(false);
    }

    // A test read ("datasourcedata") or an info request ("datasourceinfo") of the demo source.
    TTestCloudReply DatasourceRequest(const TTestCloudRequest& aRequest) const {
        if (const auto refused = RefusedConfigurationRequest(aRequest))
            return *refused;
        const QJsonObject body = QJsonDocument::fromJson(aRequest.Body).object();
        if (aRequest.Path.endsWith(QStringLiteral("/datasourceinfo")))
            return JsonReply(200, DemoInfoAnswer(body.value(QStringLiteral("Info")).toString()));
        // A request without "ReturnSize" reads as 0, for which the demo source gives all its rows.
        return JsonReply(200, DemoDatasourceData(body.value(QStringLiteral("DatasourceSettings")).toObject(),
                                                 body.value(QStringLiteral("ReturnSize")).toInteger()));
    }

    // The integration back-end: a POST keeps the settings of its controller text, a GET gives them back ({} before
    // the first POST).
    TTestCloudReply CrmRequest(const TTestCloudRequest& aRequest) {
        if (!BearerAccount(aRequest))
            return Unauthorized();
        // The key is the path after "/crm/" with the raw query behind it: "/crm/contacts?page=2"
        // is kept as "contacts?page=2". The same parameters in another order are thus another key.
        const QString controller = aRequest.Path.mid(QStringLiteral("/crm/").size()) +
                                   (aRequest.Query.isEmpty() ? QString() : u'?' + aRequest.Query);
        if (aRequest.Method == QStringLiteral("POST"))
            CrmSettings.insert(controller, aRequest.Body);
        TTestCloudReply reply;
        // A POST has just stored its body, so it gets that body back; settings are returned byte
        // for byte as they came.
        reply.Body = CrmSettings.value(controller, QByteArrayLiteral("{}"));
        return reply;
    }

    // The identity provider's sign-in page, where the user has signed in at once.
    TTestCloudReply FileReply(const TTestCloudRequest& aRequest) const {
        // The server has decoded the path already.
        const auto file = Files.find(aRequest.Path.mid(QStringLiteral("/files/").size()));
        // No token is asked for here. A known name gives its bytes unchanged as a binary download,
        // an unknown one a 404 with a short text.
        TTestCloudReply reply;
        if (file == Files.end()) {
            reply.Status = 404;
            reply.Body = "no such file";
        } else {
            reply.Body = *file;
            reply.ContentType = QStringLiteral("application/octet-stream");
        }
        return reply;
    }

    // A server-side macro run for a test: taken with a valid token.
    TTestCloudReply TriggerScript(const TTestCloudRequest& aRequest) const {
        if (!BearerAccount(aRequest))
            return Unauthorized();
        // Nothing is run; the request in the record is what a test can check.
        return JsonReply(200, {});
    }

    // The page address of the query with the browser-script service's hash added.
    TTestCloudReply BrowserScriptHash(const TTestCloudRequest& aRequest) const {
        if (!BearerAccount(aRequest))
            return Unauthorized();
        const QString page = QUrlQuery(aRequest.Query).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        TTestCloudReply reply;
        reply.ContentType = QStringLiteral("text/plain");
        // The hash covers the address as it came, before the parameter is added. "page" becomes
        // "page?hash=..." and "page?a=1" becomes "page?a=1&hash=...", so an existing query stays
        // whole.
        reply.Body = (page + (page.contains(u'?') ? u'&' : u'?') + QStringLiteral("hash=") +
                      QString::fromLatin1(QCryptographicHash::hash(page.toUtf8(), QCryptographicHash::Sha256).toHex()))
                         .toUtf8();
        return reply;
    }

    // The product query: also without a token, as it is asked before a sign-in, but never with a wrong one.
    TTestCloudReply ProductReply(const TTestCloudRequest& aRequest) const {
        if (!aRequest.Header(QStringLiteral("Authorization")).isEmpty() && !BearerAccount(aRequest))
            return Unauthorized();
        const QUrlQuery query(aRequest.Query);
        const QString application = query.queryItemValue(QStringLiteral("application"), QUrl::FullyDecoded);
        // The name is matched exactly, and only applications given through SetProduct are known.
        // The "product" parameter is not checked, just sent back.
        const auto product = Products.constFind(application);
        if (product == Products.constEnd())
            return JsonReply(404, {{QStringLiteral("Message"), QStringLiteral("Unknown application")}});
        return JsonReply(
            200, {{QStringLiteral("Product"), query.queryItemValue(QStringLiteral("product"), QUrl::FullyDecoded)},
                  {QStringLiteral("Application"), application},
                  {QStringLiteral("CurrentVersion"), product->first},
                  {QStringLiteral("CurrentVersionUpdateLink"), product->second}});
    }

    // The web configurator's hand-over page: it signs in whoever brings a valid token the sign-in API issued.
    TTestCloudReply HandOver(const TTestCloudRequest& aRequest) const {
        // A browser opens this page by its address and sends no bearer header, so the token comes
        // in the query. It is the same token that the API calls use, and it ends at the same time.
        const std::optional<std::size_t> account = TokenAccount(
            QUrlQuery(aRequest.Query).queryItemValue(QStringLiteral("handover_token"), QUrl::FullyDecoded));
        TTestCloudReply reply;
        reply.ContentType = QStringLiteral("text/html");
        if (!account) {
            reply.Status = 401;
            reply.Body = "<html><body>The hand-over token is not valid.</body></html>";
            return reply;
        }
        // The user name is escaped, so one with "<" or "&" shows as text in the page.
        reply.Body = "<html><body>Web configurator of the test cloud: signed in as " +
                     Accounts[*account].Username.toHtmlEscaped().toUtf8() + ".</body></html>";
        return reply;
    }

    // Plays a user who has already signed in: it answers at once with a redirect to the relay,
    // with a new token as "code" and the caller's "state". Without a relay set, or without a
    // state, there is nothing to send back and the reply is 404.
    TTestCloudReply OpenIdToken(const TTestCloudRequest& aRequest) {
        const QString state = QUrlQuery(aRequest.Query).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        if (OAuthRelay.isEmpty() || state.isEmpty())
            return JsonReply(404, {{QStringLiteral("Message"), QStringLiteral("No sign-in here")}});
        // Each token is kept, so that a test can compare what the tool received with what was
        // issued here.
        OpenIdTokens.push_back(QStringLiteral("openid-") + RandomHex(16));
        TTestCloudReply reply;
        reply.Status = 302;
        reply.ContentType = QStringLiteral("text/plain");
        // The state was decoded when it was read, so it is encoded again here; otherwise a "&" or
        // "+" in it would change the redirect's query.
        reply.Headers = {{QStringLiteral("Location"),
                          OAuthRelay + QStringLiteral("/webapi/oauth2?code=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(OpenIdTokens.back())) +
                              QStringLiteral("&state=") + QString::fromLatin1(QUrl::toPercentEncoding(state))}};
        return reply;
    }

    // Runs on the server's threads, possibly several at once. It copies the request, chooses the
    // reply under the lock, waits out the delay and then writes the response without the lock.
    void Handle(const httplib::Request& aRequest, httplib::Response& aResponse) {
        TTestCloudRequest request;
        request.Method = QString::fromStdString(aRequest.method);
        request.Path = QString::fromStdString(aRequest.path);
        request.RemotePort = aRequest.remote_port;
        // The path comes decoded from the library, but the query is cut from the raw target, so
        // the services decode its values themselves and a test sees them as they were sent.
        const std::size_t question = aRequest.target.find('?');
        if (question != std::string::npos)
            request.Query = QString::fromStdString(aRequest.target.substr(question + 1));
        for (const auto& [name, value] : aRequest.headers)
            request.Headers.append({QString::fromStdString(name), QString::fromStdString(value)});
        request.Body = QByteArray::fromStdString(aRequest.body);

        TTestCloudReply reply;
        reply.Status = 404;
        reply.Body = "no reply scripted";
        {
            std::unique_lock<std::mutex> lock(Lock);
            Received.push_back(request);
            // The branches run from the most to the least specific will of the test: router, log
            // service, scripted replies, sign-in, ordered failures, then the built-in services. A
            // router that returns nothing lets the request go on. The log service stands before
            // the scripted replies, so that a log batch never uses up a reply meant for another
            // request.
            std::optional<TTestCloudReply> routed = Router ? Router(request) : std::nullopt;
            if (routed) {
                reply = *routed;
            } else if (request.Method == QStringLiteral("POST") && request.Path.endsWith(QStringLiteral("/bulklog"))) {
                // The log service takes any batch; its answer is never read.
                BulkLogBatches.push_back(request.Body);
                reply = TTestCloudReply();
                reply.DelayMs = BulkLogDelayMs;
            } else if (!Replies.empty()) {
                reply = Replies.front();
                Replies.pop_front();
            } else if (request.Method == QStringLiteral("POST") &&
                       request.Path.endsWith(QStringLiteral("/signin/api/token"))) {
                reply = Token(request);
                // The sign-in comes before the ordered failures, so it neither fails by them nor
                // lowers their count.
                reply.DelayMs = TokenDelayMs;
            } else if (FailuresToCome > 0) {
                // Status 500 goes to whatever service the request was for, even one that does not
                // exist.
                --FailuresToCome;
                reply.Status = 500;
                reply.Body = "failing as told";
            } else if (request.Path.endsWith(QStringLiteral("/config/integration")) ||
                       (request.Method == QStringLiteral("GET") &&
                        request.Path.endsWith(QStringLiteral("/config/checkscheduler")))) {
                reply = ConfigurationRequest(request);
            } else if (request.Method == QStringLiteral("GET") && request.Path == QStringLiteral("/progress")) {
                reply = ProgressReply(request);
            } else if (request.Method == QStringLiteral("POST") &&
                       (request.Path.endsWith(QStringLiteral("/config/datasourcedata")) ||
                        request.Path.endsWith(QStringLiteral("/config/datasourceinfo")))) {
                reply = DatasourceRequest(request);
            } else if ((request.Method == QStringLiteral("GET") || request.Method == QStringLiteral("POST")) &&
                       request.Path.startsWith(QStringLiteral("/crm/"))) {
                reply = CrmRequest(request);
            } else if (request.Method == QStringLiteral("GET") &&
                       request.Path.endsWith(QStringLiteral("/signin/api/openidtoken"))) {
                reply = OpenIdToken(request);
            } else if (request.Method == QStringLiteral("GET") && request.Path.startsWith(QStringLiteral("/files/"))) {
                reply = FileReply(request);
            } else if (request.Method == QStringLiteral("POST") &&
                       request.Path.endsWith(QStringLiteral("/config/triggerscript"))) {
                reply = TriggerScript(request);
            } else if (request.Method == QStringLiteral("GET") &&
                       request.Path.endsWith(QStringLiteral("/config/AddHashToBrowserScriptUrl"))) {
                reply = BrowserScriptHash(request);
            } else if (request.Method == QStringLiteral("GET") &&
                       request.Path.endsWith(QStringLiteral("/signin/api/products"))) {
                reply = ProductReply(request);
            } else if (request.Method == QStringLiteral("GET") &&
                       (request.Path == QStringLiteral("/configurator/") ||
                        request.Path == QStringLiteral("/partner-configurator/"))) {
                reply = HandOver(request);
            }
            // The request is recorded by now, so a waiting test wakes before the reply's delay has
            // passed and can act while the client still waits.
            Changed.notify_all();
            // A delay ends early when the server stops or its test ends, so no worker waits for a reply nobody reads.
            const std::uint64_t delaysEnded = DelaysEnded;
            // The wait gives the lock free, so other requests are served meanwhile. Only a change
            // of the counter after this point ends the delay, so an earlier EndDelays has no
            // effect on it. A delay of 0 passes at once.
            Changed.wait_for(lock, std::chrono::milliseconds(reply.DelayMs),
                             [this, delaysEnded] { return Stopping || DelaysEnded != delaysEnded; });
        }
        aResponse.status = reply.Status;
        for (const auto& [name, value] : reply.Headers)
            aResponse.set_header(name.toStdString(), value.toStdString());
        // The usual case: the whole body goes out at once with its length known.
        if (!reply.Chunked && reply.TrickleMs <= 0) {
            aResponse.set_content(reply.Body.toStdString(), reply.ContentType.toStdString());
            return;
        }
        // The library calls the providers after this method has returned, when reply is gone, so
        // the body is kept alive by shared ownership.
        auto body = std::make_shared<std::string>(reply.Body.toStdString());
        if (reply.TrickleMs > 0) {
            aResponse.set_chunked_content_provider(
                reply.ContentType.toStdString(), [this, body, trickle = reply.TrickleMs,
                                                  step = static_cast<std::size_t>(std::max(1, reply.TrickleBytes))](
                                                     std::size_t aOffset, httplib::DataSink& aSink) {
                    // The offset is the number of bytes already written. With a body of 10 bytes
                    // and a step of 4, the parts start at 0, 4 and 8 with 4, 4 and 2 bytes, and
                    // the call at 10 ends the body.
                    if (aOffset >= body->size()) {
                        aSink.done();
                        return true;
                    }
                    // The lock is needed only for the wait, which comes before each part, the
                    // first one included. Returning false breaks the transfer off, so the client
                    // sees an incomplete body.
                    std::unique_lock<std::mutex> lock(Lock);
                    // A stopping server lets go at once.
                    if (Changed.wait_for(lock, std::chrono::milliseconds(trickle), [this] { return Stopping; }))
                        return false;
                    // Written without the lock, or one slow reader would hold up all other
                    // requests and the test itself.
                    lock.unlock();
                    return aSink.write(body->data() + aOffset, std::min(step, body->size() - aOffset));
                });
            return;
        }
        aResponse.set_chunked_content_provider(
            reply.ContentType.toStdString(), [body](std::size_t aOffset, httplib::DataSink& aSink) {
                if (aOffset >= body->size()) {
                    aSink.done();
                    return true;
                }
                // Sends the parts without a pause: a body of 40000 bytes goes out as 16384, 16384
                // and 7232.
                const std::size_t size = std::min<std::size_t>(16384, body->size() - aOffset);
                return aSink.write(body->data() + aOffset, size);
            });
    }
};

// Header names do not depend on case in HTTP. The first match counts, and an absent header gives
// the same empty text as an empty one.
QString TTestCloudRequest::Header(const QString& aName) const {
    for (const auto& [name, value] : Headers)
        if (name.compare(aName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Returns only when the server accepts connections. Both failures throw before the listener thread
// exists, so there is no thread left to join.
TTestCloud::TTestCloud(const TTestIdentity& aServerIdentity) : mState(std::make_unique<TState>(aServerIdentity)) {
    if (!mState->Server.is_valid())
        throw std::runtime_error("test cloud: the TLS server could not be set up");
    // Holds a plain pointer to the state, which stays valid because the destructor joins the
    // listener before the state is freed.
    const auto handler = [state = mState.get()](const httplib::Request& aRequest, httplib::Response& aResponse) {
        state->Handle(aRequest, aResponse);
    };
    // The pattern takes every path, so the choice of a service, and the 404 for an unknown one,
    // lies in Handle alone.
    mState->Server.Get(".*", handler);
    mState->Server.Post(".*", handler);
    mState->Server.Put(".*", handler);
    mState->Server.Delete(".*", handler);
    // As a cloud's servers do: replies leave at once, and a kept-alive connection serves many requests.
    mState->Server.set_tcp_nodelay(true);
    mState->Server.set_keep_alive_max_count(1000);
    // The system picks a free port, so several test clouds can run side by side. Binding is apart
    // from listening so that the port is known before the thread starts.
    mState->Port = mState->Server.bind_to_any_port("127.0.0.1");
    if (mState->Port <= 0)
        throw std::runtime_error("test cloud: no port on 127.0.0.1");
    mState->Listener = std::thread([state = mState.get()] { state->Server.listen_after_bind(); });
    // The server ignores a stop before its loop runs, so a test that ends at once would wait for ever.
    while (!mState->Server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: the flag and the wake-up end delays and trickled bodies, stop() ends the
// accept loop, the shutdown frees workers that sit on kept-alive connections, and only then can
// join() return soon.
TTestCloud::~TTestCloud() {
    {
        const std::lock_guard<std::mutex> lock(mState->Lock);
        // Set under the lock, so a worker cannot miss the change between checking its condition
        // and falling asleep.
        mState->Stopping = true;
    }
    mState->Changed.notify_all();
    mState->Server.stop();
    ShutDownAcceptedConnections(mState->Port);
    mState->Listener.join();
}

QString TTestCloud::Url(const QString& aPathAndQuery) const {
    return mState->Url(aPathAndQuery);
}

// The base address ends with a slash, so that names such as "token" can be put straight behind it.
QString TTestCloud::SignInApi() const {
    return Url(QStringLiteral("/signin/api/"));
}

// The prefix is the one that CrmRequest cuts off to get its key, so the two must change together.
QString TTestCloud::CrmApi() const {
    return Url(QStringLiteral("/crm/"));
}

// Ends the delays that are running now; replies chosen later wait their full time again. A
// trickled body is not affected, as it only watches for the server's stop.
void TTestCloud::EndDelays() {
    {
        const std::lock_guard<std::mutex> lock(mState->Lock);
        ++mState->DelaysEnded;
    }
    mState->Changed.notify_all();
}

// Accounts are searched in the order they were added, so with the same name and password twice,
// the first one answers.
void TTestCloud::AddAccount(const TTestCloudAccount& aAccount) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Accounts.push_back(aAccount);
}

// Holds for later sign-ins; tokens that were issued before stay valid until their end.
void TTestCloud::SetTokenMode(TTestCloudTokenMode aMode) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->TokenMode = aMode;
}

// Applies to the built-in sign-in only: a sign-in answered by the router or by a scripted reply
// keeps that reply's own delay.
void TTestCloud::SetTokenDelay(int aDelayMs) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->TokenDelayMs = aDelayMs;
}

void TTestCloud::SetBulkLogDelay(int aDelayMs) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->BulkLogDelayMs = aDelayMs;
}

// May be called before the recognition exists; the progress shows as soon as its id is in the
// list. A second call replaces the first.
void TTestCloud::SetProgress(const QString& aReplicatorId, const QByteArray& aProgress) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Progress.insert(aReplicatorId, aProgress);
}

// Replaces what is left of an earlier count, so 0 calls off failures that have not happened yet.
void TTestCloud::FailNextRequests(int aCount) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->FailuresToCome = aCount;
}

// Gives a copy taken under the lock, so the caller can read it while requests go on changing the
// list.
std::vector<QByteArray> TTestCloud::Recognitions() const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->Recognitions;
}

// Replaces the whole list. Each text must be a JSON object with a "ReplicatorId", or updates,
// deletes and progress requests cannot find it.
void TTestCloud::SetRecognitions(const std::vector<QByteArray>& aRecognitions) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Recognitions = aRecognitions;
}

// The router runs on a server thread with the lock held. It must not call a method of this class
// that takes the lock, such as Requests or AddReply, as that would wait for ever; Url takes none.
// An empty router turns routing off.
void TTestCloud::SetRouter(TRouter aRouter) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Router = std::move(aRouter);
}

// aName is the decoded name after "/files/", since the path is decoded before the lookup.
void TTestCloud::SetFile(const QString& aName, const QByteArray& aContent) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Files.insert(aName, aContent);
}

void TTestCloud::SetProduct(const QString& aApplication, const QString& aVersion, const QString& aLink) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Products.insert(aApplication, {aVersion, aLink});
}

QString TTestCloud::FilesUrl() const {
    return Url(QStringLiteral("/files/"));
}

// Give the relay's base address without a slash at the end: the redirect's path starts with one.
void TTestCloud::SetOAuthRelay(const QString& aRelay) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->OAuthRelay = aRelay;
}

std::vector<QString> TTestCloud::OpenIdTokens() const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->OpenIdTokens;
}

void TTestCloud::AddReply(const TTestCloudReply& aReply) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Replies.push_back(aReply);
}

std::vector<TTestCloudRequest> TTestCloud::Requests() const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->Received;
}

std::vector<TTestCloudRequest> TTestCloud::Requests(const QString& aPath) const {
    std::vector<TTestCloudRequest> matching;
    // Works on the copy that the other overload makes and so needs no lock here. The path must
    // match exactly and carries no query.
    for (const TTestCloudRequest& request : Requests())
        if (request.Path == aPath)
            matching.push_back(request);
    return matching;
}

std::vector<QByteArray> TTestCloud::BulkLogBatches() const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->BulkLogBatches;
}

// aCount is the total since the server started, not the number of new requests, so a test that
// waits for one more must add it to the number it has already seen. False means that the time ran
// out first.
bool TTestCloud::WaitForRequests(std::size_t aCount, int aTimeoutMs) const {
    std::unique_lock<std::mutex> lock(mState->Lock);
    return mState->Changed.wait_for(lock, std::chrono::milliseconds(TestMs(aTimeoutMs)),
                                    [&] { return mState->Received.size() >= aCount; });
}

// The set covers different states of the list: synchronised and never synchronised, enabled and
// disabled, made here and made by another user. Times are relative to now, so the list looks
// current whenever it is made.
std::vector<QByteArray> DemoRecognitions(const QString& aThisComputer, const QString& aThisUser) {
    // aRecognition as synchronised three hours ago with aRecordCount records, next in aNextInSeconds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Takes the recognition by value and returns the changed copy, so it can wrap an object
    // written in place.
    const auto synchronised = [&now](QJsonObject aRecognition, int aRecordCount, int aNextInSeconds) {
        for (const char* name : {"LastUpdateStarted", "LastUpdateFinished", "SynchronizedTimeStamp"})
            aRecognition.insert(QLatin1String(name), CloudTime(now.addSecs(-3 * 3600)));
        aRecognition.insert(QStringLiteral("NextUpdate"), CloudTime(now.addSecs(aNextInSeconds)));
        aRecognition.insert(QStringLiteral("RecordCount"), aRecordCount);
        return aRecognition;
    };
    // The last run was three hours ago, so 21 hours from now makes up a full day between two runs.
    constexpr int cNextDay = 21 * 3600;
    constexpr int cNextHour = 40 * 60;
    // The fields as the source each recognition reads answers them, in its order: the demo source for the workbook
    // and the cloud-synchronised recognitions, the demo database's table for the ODBC import.
    const QJsonArray demoFields = DemoDatasourceData({}, 0).value(QStringLiteral("DatasourceFields")).toArray();
    const QJsonArray tableFields{DemoField(QStringLiteral("Name"), QStringLiteral("Name")),
                                 DemoField(QStringLiteral("Company"), QStringLiteral("Name")),
                                 DemoField(QStringLiteral("Telephone"), QStringLiteral("Phone number"))};
    const QJsonObject numberSettings{{QStringLiteral("CountryCode"), QStringLiteral("31")},
                                     {QStringLiteral("AreaCode"), QStringLiteral("20")}};
    const QJsonObject workbook =
        synchronised({{QStringLiteral("ReplicatorId"), QStringLiteral("{3C9E61B2-7A45-4D1F-8E36-B0F2A9C4D518}")},
                      {QStringLiteral("ApplicationName"), QStringLiteral("Customer workbook")},
                      {QStringLiteral("Enabled"), true},
                      {QStringLiteral("AutoUpdateFlags"), QStringLiteral("day")},
                      {QStringLiteral("NumberSettings"), numberSettings},
                      {QStringLiteral("DatasourceType"), QStringLiteral("excel")},
                      {QStringLiteral("DatasourceFields"), demoFields},
                      {QStringLiteral("DatasourceSettings"),
                       QJsonObject{{QStringLiteral("File"), QStringLiteral("/srv/shared/customers.xlsx")},
                                   {QStringLiteral("Sheet"), QStringLiteral("Contacts$")}}},
                      {QStringLiteral("CreatorComputerName"), aThisComputer},
                      {QStringLiteral("CreatorWindowsUserName"), aThisUser}},
                     1250, cNextDay);
    // Made on another computer by another user, whatever the parameters are, so the list also
    // holds a recognition that is not this user's own.
    const QJsonObject crm = synchronised(
        {{QStringLiteral("ReplicatorId"), QStringLiteral("{D41A07C8-95E3-4B62-A1F9-6E8C2B3D7049}")},
         {QStringLiteral("ApplicationName"), QStringLiteral("HubSpot CRM")},
         {QStringLiteral("Enabled"), true},
         {QStringLiteral("AutoUpdateFlags"), QStringLiteral("hour")},
         {QStringLiteral("NumberSettings"), numberSettings},
         {QStringLiteral("DatasourceType"), QStringLiteral("hubspot simple")},
         {QStringLiteral("DatasourceFields"), demoFields},
         {QStringLiteral("DatasourceSettings"), QJsonObject{{QStringLiteral("Source"), QStringLiteral("Cloud")}}},
         {QStringLiteral("CloudSync"), true},
         {QStringLiteral("CreatorComputerName"), QStringLiteral("RECEPTION-PC")},
         {QStringLiteral("CreatorWindowsUserName"), QStringLiteral("anna")}},
        8431, cNextHour);
    // Not passed through the helper, so it has no date-times at all: a recognition that is
    // disabled and has never run. Its table name is the one that the ODBC demo database creates.
    const QJsonObject odbc{{QStringLiteral("ReplicatorId"), QStringLiteral("{7B2F94D0-1C68-4A3E-9D57-F3E0A6B81C25}")},
                           {QStringLiteral("ApplicationName"), QStringLiteral("old ERP import")},
                           {QStringLiteral("Enabled"), false},
                           {QStringLiteral("NumberSettings"), numberSettings},
                           {QStringLiteral("DatasourceType"), QStringLiteral("adodb")},
                           {QStringLiteral("DatasourceFields"), tableFields},
                           {QStringLiteral("DatasourceSettings"),
                            QJsonObject{{QStringLiteral("connectionstring"),
                                         QStringLiteral("DSN=QuorvaneDemo;UID=reader;PWD=reader-secret")},
                                        {QStringLiteral("databasename"), QStringLiteral("main")},
                                        {QStringLiteral("tablename"), QStringLiteral("Persons")}}},
                           {QStringLiteral("RecordCount"), 0},
                           {QStringLiteral("CreatorComputerName"), aThisComputer},
                           {QStringLiteral("CreatorWindowsUserName"), aThisUser}};
    // A credential form: opened again, its typed values and chosen region stand restored.
    const QJsonObject credentials =
        synchronised({{QStringLiteral("ReplicatorId"), QStringLiteral("{5E8B2C41-D3F7-4A90-B6E1-29C7F04A8D63}")},
                      {QStringLiteral("ApplicationName"), QStringLiteral("Sales CRM")},
                      {QStringLiteral("Enabled"), true},
                      {QStringLiteral("AutoUpdateFlags"), QStringLiteral("day")},
                      {QStringLiteral("NumberSettings"), numberSettings},
                      {QStringLiteral("DatasourceType"), QStringLiteral("Act")},
                      {QStringLiteral("DatasourceFields"), demoFields},
                      {QStringLiteral("DatasourceSettings"),
                       QJsonObject{{QStringLiteral("Username"), QStringLiteral("sales")},
                                   {QStringLiteral("Password"), QStringLiteral("demo-password")},
                                   {QStringLiteral("Database"), QStringLiteral("Contacts")},
                                   {QStringLiteral("Region"), QStringLiteral("eu")},
                                   {QStringLiteral("CustomSite"), QString()}}},
                      {QStringLiteral("CloudSync"), true},
                      {QStringLiteral("CreatorComputerName"), aThisComputer},
                      {QStringLiteral("CreatorWindowsUserName"), aThisUser}},
                     312, cNextDay);
    // A live search: the caller is looked up at each call, so there is no local copy and no number settings.
    const QJsonObject liveSearch{
        {QStringLiteral("ReplicatorId"), QStringLiteral("{9A4C3E17-62B8-4F0D-A5E2-C81D7B3F6049}")},
        {QStringLiteral("ApplicationName"), QStringLiteral("Caller lookup")},
        {QStringLiteral("Enabled"), true},
        {QStringLiteral("DatasourceType"), QStringLiteral("GoogleMaps LIVE")},
        {QStringLiteral("DatasourceSettings"), QJsonObject()},
        {QStringLiteral("CreatorComputerName"), aThisComputer},
        {QStringLiteral("CreatorWindowsUserName"), aThisUser}};
    // Uses the fixed id that CreateIntegration treats apart, so with this list loaded a create of
    // the scripts is answered with 409.
    const QJsonObject scripts{
        {QStringLiteral("ReplicatorId"), QStringLiteral("DefaultScripts")},
        {QStringLiteral("ApplicationName"), QStringLiteral("Scripts")},
        {QStringLiteral("Enabled"), true},
        {QStringLiteral("DatasourceType"), QStringLiteral("none")},
        {QStringLiteral("Scripts"),
         QJsonArray{QJsonObject{
             {QStringLiteral("Name"), QStringLiteral("Search the caller on the web")},
             {QStringLiteral("ScriptType"), QStringLiteral("OpenWebPage")},
             {QStringLiteral("WebPage"), QStringLiteral("https://www.example.com/search?q=#(Caller number)")}}}},
        {QStringLiteral("CreatorComputerName"), aThisComputer},
        {QStringLiteral("CreatorWindowsUserName"), aThisUser}};
    return {JsonText(workbook),    JsonText(crm),        JsonText(odbc),
            JsonText(credentials), JsonText(liveSearch), JsonText(scripts)};
}

// Starts from the base settings and replaces the entries that would lead out of the test. The
// service table and the certificate bundles go into the output file's own folder, so each test
// should have a folder to itself. Throws when the table or the settings cannot be written.
void WriteToolSettings(const QString& aBasePath, const QString& aOutPath, const QByteArray& aTrustedPem,
                       const QString& aSignInApi, const QByteArray& aCodeSigningPem, const QString& aCrmApi) {
    const QString folder = QFileInfo(aOutPath).absolutePath();
    const QString services = folder + QStringLiteral("/services");
    // A table of this user's own: the system's default is root's.
    if (!QDir().mkpath(services) ||
        !QFile::setPermissions(services, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("test cloud: the service table cannot be made");
    const QString bundlePath = folder + QStringLiteral("/trusted-ca-bundle.pem");
    WriteTestFile(bundlePath, aTrustedPem);
    const QSettings base(aBasePath, QSettings::IniFormat);
    // QSettings keeps the entries of a file that exists, so an old output file must go first or
    // its keys would live on.
    QFile::remove(aOutPath);
    QSettings settings(aOutPath, QSettings::IniFormat);
    // The copy comes before the entries below, which then replace the base's values for the same
    // keys.
    for (const QString& key : base.allKeys())
        settings.setValue(key, base.value(key));
    settings.setValue(QStringLiteral("Tls/TrustedCaBundle"), bundlePath);
    // An empty bundle leaves the base's code-signing entry as it was copied.
    if (!aCodeSigningPem.isEmpty()) {
        const QString codeSigningPath = folder + QStringLiteral("/code-signing-ca-bundle.pem");
        WriteTestFile(codeSigningPath, aCodeSigningPem);
        settings.setValue(QStringLiteral("CodeSigning/TrustedCaBundle"), codeSigningPath);
    }
    settings.setValue(QStringLiteral("Cloud/SignInApi"), aSignInApi);
    // The web configurator's hand-over pages of both brands are the test cloud's own.
    const QUrl cloud(aSignInApi);
    // Resolving a path that starts with a slash keeps the scheme, host and port and replaces the
    // rest: "/signin/api/" becomes "/configurator/" on the same server.
    settings.setValue(QStringLiteral("Cloud/WebConfigurator"),
                      cloud.resolved(QUrl(QStringLiteral("/configurator/"))).toString());
    settings.setValue(QStringLiteral("Cloud/WebConfiguratorPartner"),
                      cloud.resolved(QUrl(QStringLiteral("/partner-configurator/"))).toString());
    // Without an address the base's entry stays.
    if (!aCrmApi.isEmpty())
        settings.setValue(QStringLiteral("Cloud/CrmApi"), aCrmApi);
    settings.setValue(QStringLiteral("Services/TableDirectory"), services);
    // Writes the file now: the status below then tells of a failed write, and the tool can read
    // the file as soon as this function returns.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("test cloud: the tool's settings file cannot be written");
}

namespace {

// The line break at the end lets a caller put another PEM text behind it without joining two
// lines. A file that cannot be opened gives an empty result and no error.
QByteArray BundleFile(const QString& aPath) {
    QFile bundle(aPath);
    return bundle.open(QIODevice::ReadOnly) ? bundle.readAll() + '\n' : QByteArray();
}

} // namespace

// Reads the path through the same settings reader for the given file, so a bundle named there is
// the one returned.
QByteArray TrustedBundleOf(const QString& aSettingsPath) {
    return BundleFile(ReadInstallationSettings(aSettingsPath).TrustedCaBundle);
}

QByteArray CodeSigningBundleOf(const QString& aSettingsPath) {
    return BundleFile(ReadInstallationSettings(aSettingsPath).CodeSigningTrustedCaBundle);
}
