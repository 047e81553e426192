#include "Unit_OAUTHPollingThread.h"
#include "Unit_OAuthTokenRequest.h"

#include <cstdint>
#include <cstdlib>

// Any body the relay or a token endpoint sends is read without harm: an answer that is no JSON object gives nothing,
// and a field that is read is one the body holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray body(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));

    TOAUTHPollingThreadCodeReceivedMessageRecord record;
    const bool relayObject = ReadOAuthRelayAnswer(body, record);
    if (!relayObject && (!record.Code.isEmpty() || !record.UserAgent.isEmpty() || !record.ResponseUrl.isEmpty()))
        std::abort();

    TOAuthTokens tokens;
    const bool tokenObject = ReadOAuthTokenAnswer(body, tokens);
    if (tokenObject != relayObject ||
        (!tokenObject && (!tokens.AccessToken.isEmpty() || !tokens.RefreshToken.isEmpty())))
        std::abort();
    return 0;
}
