#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

// A settings page takes the answer of a test read from the cloud or the local service: whatever the answer holds,
// the page ends idle with either a preview and the wizard moved on, or no preview and the wizard kept.

namespace {

void Check(bool aCondition) {
    if (!aCondition)
        std::abort();
}

TWizardStepDataSourceSettingsFrame* gPage = nullptr;
int gNexts = 0;

} // namespace

// The font library keeps what it loads for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*aArgc, *aArgv);
    gPage = new TWizardStepDataSourceSettingsFrame(nullptr, QStringLiteral("excel"), QStringLiteral("Excel file"));
    gPage->SetOnCommandNext([](QObject*, bool aForce) {
        Check(aForce);
        ++gNexts;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    TJsonValue result;
    const bool parsed =
        JsonParse(QByteArray(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize)), result);
    gNexts = 0;
    gPage->FinishConfiguration();
    Check(gPage->State() == eDataSourceSettingsFrameStateWaitingForData);
    Check(gPage->DeliverDatasourceRequestDataResponse(gPage->AsyncRequestIdentifier(), QString(),
                                                      parsed ? &result : nullptr));
    Check(gPage->State() == eDataSourceSettingsFrameStateIdle && gPage->AsyncRequestIdentifier().isEmpty());
    if (gNexts == 0) {
        Check(gPage->PreviewFields().empty() && gPage->PreviewRows().empty());
        return 0;
    }
    Check(gNexts == 1 && parsed && result.IsObject());
    const TJsonValue* rows = result.Find(QStringLiteral("DatasourceRows"));
    Check(rows != nullptr && gPage->PreviewRows().size() == rows->Items().size());
    return 0;
}
