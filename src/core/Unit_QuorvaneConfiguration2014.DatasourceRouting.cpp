/*
 * Sends the wizard's requests for a datasource's test data or info either to the cloud API or over
 * the pipe to the local service, and brings the outcome back to the wizard form. A cloud request
 * is noted as pending, posted asynchronously under a number and matched again when the answer
 * arrives. A local request that cannot be sent is reported through a posted event, so the call
 * returns first. The CRM request stands apart: it waits for its answer and throws on failure.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_HttpsWithCertCheck.h"
#include "Unit_HttpsWithCertCheckAsyncWithErrors.h"
#include "Unit_MaskLogText.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_ZARNApi.h"

#include <QCoreApplication>
#include <QEvent>

#include <stdexcept>

using namespace QuorvaneConfiguration2014Private;

namespace {

constexpr int cCloudZARNTimeout = 120000;
constexpr int cCrmTimeout = 10000;
const QString cLocalSendFailure = QStringLiteral("Failed to send message to the Quorvane Configuration Service");

// The body of a cloud test read or info request; aLast is "ReturnSize" or "Info", written after the settings.
QString CloudDatasourceBody(const TQuorvane2014CommunicationEventGetTokenResultRecord& aSignIn, const QString& aKind,
                            const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                            const std::function<void(TJsonValue&)>& aLast) {
    TJsonValue body = TJsonValue::MakeObject();
    WriteJsonString(body, QStringLiteral("TenantGuid"), aSignIn.TenantGuid, QString());
    WriteJsonString(body, QStringLiteral("UserGuid"), aSignIn.UserGuid, QString());
    WriteJsonString(body, QStringLiteral("DatasourceType"), aKind, QString());
    body.Add(QStringLiteral("DatasourceSettings"), WriteIdentifierValueArray(aSettings));
    aLast(body);
    return JsonObjectToText(body);
}

} // namespace

// A kind with a live search method, or one that exists in the cloud only, goes to the cloud
// whatever aCloudSync says. A kind that merely has a cloud method goes there only when aCloudSync
// is set.
bool TQuorvaneConfiguration2014::IsDatasourceRequestForCloud(const QString& aKind, bool aCloudSync) const {
    return mDatasourcePool->GetDatasourceTypeLiveSearchMethod(aKind) || (IsCloudMethodAvailable(aKind) && aCloudSync) ||
           mDatasourcePool->GetDatasourceTypeCloudOnly(aKind);
}

void TQuorvaneConfiguration2014::WizardFormDatasourceRequestData(
    const QString& aKind, const QString& aRequestId,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, int aCount, bool aCloudSync) {
    if (IsDatasourceRequestForCloud(aKind, aCloudSync)) {
        // The id must be pending before the post: the response handler drops an answer whose id is
        // in neither list, and tells data from info by the list that holds it.
        mGetDataIdentifiers << aRequestId;
        PostCloudDatasourceRequest(QStringLiteral("datasourcedata"), aRequestId,
                                   CloudDatasourceBody(mSignInResultRecord, aKind, aSettings, [&](TJsonValue& aBody) {
                                       WriteJsonInteger(aBody, QStringLiteral("ReturnSize"), aCount, 0);
                                   }));
        return;
    }
    if (!SendZARNMessage(TZARNApi::GetDataMessage(aRequestId, aKind, aSettings, aCount), true)) {
        // The event carries nothing but its type, so the id is left here for
        // DatasourceRequestFailed to pick up. Qt's event queue owns the posted event and deletes
        // it.
        mLastErrorRequestId = aRequestId;
        QCoreApplication::postEvent(mMessageHandler.get(),
                                    new QEvent(static_cast<QEvent::Type>(WM_REQUEST_DATA_FAILED)));
    }
}

void TQuorvaneConfiguration2014::WizardFormDatasourceRequestInfo(
    const QString& aKind, const QString& aRequestId,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo, bool aCloudSync) {
    if (IsDatasourceRequestForCloud(aKind, aCloudSync)) {
        // Being in this list, and not in the data list, is what later sends the answer to the
        // form's info response.
        mGetInfoIdentifiers << aRequestId;
        PostCloudDatasourceRequest(QStringLiteral("datasourceinfo"), aRequestId,
                                   CloudDatasourceBody(mSignInResultRecord, aKind, aSettings, [&](TJsonValue& aBody) {
                                       WriteJsonString(aBody, QStringLiteral("Info"), aInfo, QString());
                                   }));
        return;
    }
    if (!SendZARNMessage(TZARNApi::GetInfoMessage(aRequestId, aKind, aSettings, aInfo), true)) {
        mLastErrorRequestId = aRequestId;
        QCoreApplication::postEvent(mMessageHandler.get(),
                                    new QEvent(static_cast<QEvent::Type>(WM_REQUEST_INFO_FAILED)));
    }
}

void TQuorvaneConfiguration2014::PostCloudDatasourceRequest(const QString& aPath, const QString& aRequestId,
                                                            const QString& aBody) {
    // The position in the list that only grows is the request's identifier for the rest of the run.
    mCloudZARNIdentifiers << aRequestId;
    // The id was appended just before, so size minus one is its own index: the first request of a
    // run gets 0, the third gets 2.
    mHttpsWithCertCheckAsyncCloudZARN->PostBearerAuth(static_cast<int>(mCloudZARNIdentifiers.size() - 1),
                                                      GetApiBaseUrl() + aPath, aBody, mSignInResultRecord.SecurityToken,
                                                      cJsonContentType, QString(), cCloudZARNTimeout);
}

void TQuorvaneConfiguration2014::DatasourceRequestFailed(int aMessage) {
    if (mLastErrorRequestId.isEmpty())
        return;
    // Taken and cleared in one step, so a further event finds an empty id and the same failure is
    // not told twice.
    const QString requestId = std::exchange(mLastErrorRequestId, QString());
    if (!mWizardForm)
        return;
    if (aMessage == WM_REQUEST_DATA_FAILED)
        mWizardForm->DatasourceRequestDataResponse(requestId, cLocalSendFailure, nullptr);
    else
        mWizardForm->DatasourceRequestInfoResponse(requestId, cLocalSendFailure, nullptr);
}

void TQuorvaneConfiguration2014::HttpsWithCertCheckAsyncCloudZARNResponse(int aIdentifier, const QString& aResponse,
                                                                          const QString& aError) {
    // Checked before at(), which must not be given an index outside the list.
    if (aIdentifier < 0 || aIdentifier >= mCloudZARNIdentifiers.size())
        return;
    const QString requestId = mCloudZARNIdentifiers.at(aIdentifier);
    const bool data = mGetDataIdentifiers.contains(requestId);
    // An id leaves its list with its first answer, so a repeated answer for it ends here.
    if (!data && !mGetInfoIdentifiers.contains(requestId))
        return;
    mLogForm->AddLogLine((data ? QStringLiteral("[CLOUDZARN RX] GetData response: ")
                               : QStringLiteral("[CLOUDZARN RX] GetInfo response: ")) +
                         MaskLogText(aResponse));
    (data ? mGetDataIdentifiers : mGetInfoIdentifiers).removeOne(requestId);
    // A body that is no JSON object reaches the form as a null result together with aError, so the
    // page still learns that its request has ended. The result lives on this stack: the pointer is
    // good only during the call.
    TJsonValue result;
    const bool isObject = JsonParse(aResponse, result) && result.IsObject();
    // With the wizard closed the answer is dropped, but its id has already left the pending list.
    if (!mWizardForm)
        return;
    if (data)
        mWizardForm->DatasourceRequestDataResponse(requestId, aError, isObject ? &result : nullptr);
    else
        mWizardForm->DatasourceRequestInfoResponse(requestId, aError, isObject ? &result : nullptr);
}

// A null aBody makes this a GET; any other body, even an empty one, makes it a POST. The caller is
// blocked until the answer or the time-out, and must expect an exception.
QString TQuorvaneConfiguration2014::WizardFormCrmRequest(const QString& aController, const QString* aBody) const {
    const QString url = CrmApiAddress() + aController;
    const QString& token = mSignInResultRecord.SecurityToken;
    const THttpsWithCertCheckResponse response =
        aBody == nullptr
            ? THttpsWithCertCheck::GetBearerAuth(url, token, cJsonContentType, cCrmTimeout, mLibrary)
            : THttpsWithCertCheck::PostBearerAuth(url, *aBody, token, cJsonContentType, cCrmTimeout, mLibrary);
    if (response.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess)
        // The page that asked shows the reason.
        throw std::runtime_error(ResponseFailureText(response).toStdString());
    return response.ResponseBody;
}
