#include "Unit_OAuthTokenRequest.h"

#include "Unit_CurlHttpsClient.h"
#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace {

// Connect and read time-outs; together the request's deadline.
constexpr int cTokenTimeoutMs = 5000;
// A token endpoint answers with a small JSON object.
constexpr qint64 cMaxTokenReplySize = 1 << 20;

TCurlHttpsClient::TOptions TokenRequestOptions() {
    TCurlHttpsClient::TOptions options;
    options.ConnectTimeoutMs = cTokenTimeoutMs;
    options.ReadTimeoutMs = cTokenTimeoutMs;
    // The form carries the client's secret and the code: it goes to the token endpoint and nowhere else.
    options.FollowRedirects = false;
    options.MaxReplySize = cMaxTokenReplySize;
    return options;
}

} // namespace

QString OAuthEncodedFields(const TOAuthFields& aFields) {
    QStringList pairs;
    for (const auto& [name, value] : aFields)
        pairs.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return pairs.join(u'&');
}

bool ReadOAuthTokenAnswer(const QByteArray& aBody, TOAuthTokens& aTokens) {
    aTokens = TOAuthTokens();
    TJsonValue answer;
    if (!JsonParse(aBody, answer) || !answer.IsObject())
        return false;
    TOAuthTokens tokens;
    tokens.AccessToken = ReadJsonString(answer, QStringLiteral("access_token"), QString());
    tokens.RefreshToken = ReadJsonString(answer, QStringLiteral("refresh_token"), QString());
    // No vendor issues tokens this large; such an answer would only be carried into every stored setting.
    if (tokens.AccessToken.toUtf8().size() > cMaxOAuthTokenSize ||
        tokens.RefreshToken.toUtf8().size() > cMaxOAuthTokenSize)
        return false;
    aTokens = std::move(tokens);
    return true;
}

TOAuthTokenExchangeThread::TOAuthTokenExchangeThread(QObject* aWindow, const QString& aState,
                                                     const TOAuthTokenRequest& aRequest)
    : TDllSafeThread(true), mWindow(aWindow), mState(aState), mRequest(aRequest),
      mHttpClient(std::make_unique<TCurlHttpsClient>(TokenRequestOptions())) {
    mHttpClient->SetBasicAuth(aRequest.BasicUserName, aRequest.BasicPassword);
}

TOAuthTokenExchangeThread::~TOAuthTokenExchangeThread() = default;

void TOAuthTokenExchangeThread::TerminatedSet() {
    mHttpClient->Abort();
}

void TOAuthTokenExchangeThread::Execute() {
    auto record = std::make_unique<TOAuthTokenExchangeRecord>();
    record->State = mState;
    if (!mRequest.Url.isEmpty()) {
        const TCurlHttpsClient::TResult result =
            mHttpClient->Post(mRequest.Url, OAuthEncodedFields(mRequest.Fields).toLatin1(),
                              {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}});
        if (result.Succeeded())
            ReadOAuthTokenAnswer(result.Body, record->Tokens);
    }
    if (Terminated())
        return;
    // Qt owns the message from here and frees it, with its record, also when the window is gone.
    QCoreApplication::postEvent(mWindow, new TOAuthTokensReceivedMessage(WM_OAUTH_TOKENS_RECEIVED, std::move(record)));
}
