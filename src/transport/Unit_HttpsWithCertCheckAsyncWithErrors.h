#pragma once

#include "Unit_HttpsWithCertCheckAsyncBase.h"

using TWebapiClient2018AsyncWithErrorsLogEvent = THttpsWithCertCheckAsyncClient::TLogEvent;
using TWebapiClient2018AsyncWithErrorsResponseEvent = THttpsWithCertCheckAsyncClient::TResponseEvent;

// The background client for data-source test reads: the error of a failed request is a short text for the user.
class THttpsWithCertCheckAsyncWithErrors : public THttpsWithCertCheckAsyncClient {
public:
    explicit THttpsWithCertCheckAsyncWithErrors(const TCompanionLibrary& aLibrary = TCompanionLibrary::Process());

    void SetOnLog(TWebapiClient2018AsyncWithErrorsLogEvent aEvent) { SetLogEvent(std::move(aEvent)); }
};
