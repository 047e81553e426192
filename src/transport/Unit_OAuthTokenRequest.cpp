#include "Unit_OAuthTokenRequest.h"

#include "Unit_CurlHttpsClient.h"
#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QStringList>
#include <QUrl>

namespace {

constexpr int cTokenTimeoutMs = 5000;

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
    aTokens.AccessToken = ReadJsonString(answer, QStringLiteral("access_token"), QString());
    aTokens.RefreshToken = ReadJsonString(answer, QStringLiteral("refresh_token"), QString());
    return true;
}

TOAuthTokens RequestOAuthTokens(const TOAuthTokenRequest& aRequest) {
    TOAuthTokens tokens;
    if (aRequest.Url.isEmpty())
        return tokens;
    TCurlHttpsClient::TOptions options;
    options.ConnectTimeoutMs = cTokenTimeoutMs;
    options.ReadTimeoutMs = cTokenTimeoutMs;
    TCurlHttpsClient client(options);
    client.SetBasicAuth(aRequest.BasicUserName, aRequest.BasicPassword);
    const TCurlHttpsClient::TResult result =
        client.Post(aRequest.Url, OAuthEncodedFields(aRequest.Fields).toLatin1(),
                    {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}});
    if (result.Succeeded())
        ReadOAuthTokenAnswer(result.Body, tokens);
    return tokens;
}
