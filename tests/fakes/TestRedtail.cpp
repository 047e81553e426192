/*
 * Answers authentication requests for tests from an in-process TLS server. The constructor makes
 * the server's router call Route, which hands out a scripted reply if one is queued and otherwise
 * checks the path and passes the request to Authenticate. Tests change users and replies through
 * the outer class while requests may be arriving, so both sides take Lock before touching that
 * state. The server keeps its own request record; Reset only moves the index from which Requests
 * reports it.
 */
#include "TestRedtail.h"

#include "TestInstallation.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

const QString cHost = QStringLiteral("redtail.localhost");
const QString cPath = QStringLiteral("/api/public/v1/authentication");

TTestCloudReply Json(int aStatus, const QJsonObject& aObject) {
    TTestCloudReply reply;
    reply.Status = aStatus;
    reply.Body = QJsonDocument(aObject).toJson(QJsonDocument::Compact);
    return reply;
}

} // namespace

struct TTestRedtail::TState {
    explicit TState(const TTestCertificateAuthority& aCa)
        : Server(aCa.IssueServer(QStringLiteral("127.0.0.1"), {cHost})) {}

    TTestCloud Server;
    mutable std::mutex Lock;
    QString ApiKey = QStringLiteral("0f8e2d41-7c3b-4a95-b6e0-1d2c3b4a5f67");
    std::vector<TTestRedtailUser> Users;
    std::deque<TTestCloudReply> Replies;
    std::size_t FirstRequest = 0; // requests of the server before it are forgotten

    std::optional<TTestCloudReply> Route(const TTestCloudRequest& aRequest) {
        const std::lock_guard<std::mutex> lock(Lock);
        // A scripted reply is used up by whichever request comes next, whatever its path or
        // credentials.
        if (!Replies.empty()) {
            TTestCloudReply reply = Replies.front();
            Replies.pop_front();
            return reply;
        }
        if (aRequest.Path != cPath)
            return Json(404, {{QStringLiteral("message"), QStringLiteral("Not found")}});
        return Authenticate(aRequest);
    }

    // Takes no lock itself: Route already holds Lock, and locking a std::mutex again on the same
    // thread would deadlock or worse.
    TTestCloudReply Authenticate(const TTestCloudRequest& aRequest) const {
        const TTestCloudReply refused = Json(401, {{QStringLiteral("message"), QStringLiteral("Unauthorized")}});
        const QString authorization = aRequest.Header(QStringLiteral("Authorization"));
        if (aRequest.Method != QStringLiteral("GET") || !authorization.startsWith(QStringLiteral("Basic ")) ||
            aRequest.Header(QStringLiteral("Accept")) != QStringLiteral("application/json"))
            return refused;
        const QString credentials = QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6).toLatin1()));
        const QString prefix = ApiKey + u':';
        // The last colon ends the user name, so names may hold colons. With key "K", "K:a:b:pw"
        // has a prefix of 2 characters and its last colon at 5, giving "a:b" and "pw". "K:pw" has
        // its last colon at 1, inside the prefix, and is refused.
        const qsizetype lastColon = credentials.lastIndexOf(u':');
        if (!credentials.startsWith(prefix) || lastColon < prefix.size())
            return refused;
        const QString username = credentials.mid(prefix.size(), lastColon - prefix.size());
        const QString password = credentials.mid(lastColon + 1);
        for (const TTestRedtailUser& user : Users)
            if (user.Username == username && user.Password == password)
                return Json(
                    200, {{QStringLiteral("authenticated_user"), QJsonObject{{QStringLiteral("user_key"), user.UserKey},
                                                                             {QStringLiteral("name"), username}}}});
        return refused;
    }
};

TTestRedtail::TTestRedtail(const TTestCertificateAuthority& aCa) : mState(std::make_unique<TState>(aCa)) {
    // The raw pointer stays valid because the state lives on the heap and this object, which can't
    // be copied, owns it.
    mState->Server.SetRouter(
        [state = mState.get()](const TTestCloudRequest& aRequest) { return state->Route(aRequest); });
}

TTestRedtail::~TTestRedtail() {
    // Server is declared first in TState and so destroyed last, after the lock and lists that
    // Route uses; the router has to go before them.
    mState->Server.SetRouter(nullptr);
}

TTestRedtail& TTestRedtail::Shared() {
    // Never deleted, so it serves until the process ends. The leading newline below keeps the
    // section header on its own line if the file lacks a final one.
    static TTestRedtail* const sShared = [] {
        auto* shared = new TTestRedtail(TTestInstallation::Get().Ca());
        QFile settings(TTestInstallation::Get().Folder() + QStringLiteral("/quorvane.ini"));
        if (!settings.open(QIODevice::Append) || settings.write("\n" + shared->SettingsText()) < 0)
            throw std::runtime_error("test Redtail: settings not writable");
        return shared;
    }();
    return *sShared;
}

QString TTestRedtail::AuthenticationUrl() const {
    return QStringLiteral("https://%1:%2").arg(cHost).arg(QUrl(mState->Server.Url()).port()) + cPath;
}

QString TTestRedtail::ApiKey() const {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    return mState->ApiKey;
}

QByteArray TTestRedtail::SettingsText() const {
    return "[Redtail]\nAuthenticationUrl=\"" + AuthenticationUrl().toUtf8() + "\"\nApiKey=\"" + ApiKey().toUtf8() +
           "\"\n";
}

void TTestRedtail::AddUser(const TTestRedtailUser& aUser) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    // Duplicates are kept; for equal name and password the user added first supplies the key.
    mState->Users.push_back(aUser);
}

void TTestRedtail::AddReply(const TTestCloudReply& aReply) {
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Replies.push_back(aReply);
}

std::vector<TTestCloudRequest> TTestRedtail::Requests() const {
    std::vector<TTestCloudRequest> requests = mState->Server.Requests();
    const std::lock_guard<std::mutex> lock(mState->Lock);
    // A Reset between the copy and the lock can put FirstRequest past the copy's end, say 4
    // against 3 copied requests; the minimum then yields an empty list.
    requests.erase(requests.begin(),
                   requests.begin() + static_cast<std::ptrdiff_t>(std::min(mState->FirstRequest, requests.size())));
    return requests;
}

void TTestRedtail::Reset() {
    const std::size_t received = mState->Server.Requests().size();
    const std::lock_guard<std::mutex> lock(mState->Lock);
    mState->Replies.clear();
    mState->FirstRequest = received;
}
