#pragma once

#include "Unit_HttpsWithCertCheckAsyncBase.h"

using TWebapiClient2018AsyncDebugLogEvent = THttpsWithCertCheckAsyncClient::TLogEvent;
using TWebapiClient2018AsyncResponseEvent = THttpsWithCertCheckAsyncClient::TResponseEvent;

// The background client for list, progress and log requests: the error of a failed request is its full log text.
class THttpsWithCertCheckAsync : public THttpsWithCertCheckAsyncClient {
public:
    explicit THttpsWithCertCheckAsync(const TCompanionLibrary& aLibrary = TCompanionLibrary::Process());

    void SetOnDebugLog(TWebapiClient2018AsyncDebugLogEvent aEvent) { SetLogEvent(std::move(aEvent)); }
};
