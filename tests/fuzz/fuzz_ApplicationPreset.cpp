#include "Unit_ApplicationPresets.h"

#include <cstdint>
#include <cstdlib>

// Any preset file is read or refused without failing, in every language; what is read keeps the reader's rules.
// The same bytes are read as a deprecated.bak, and as a stored "xmlfile" they never name a path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    for (const quint16 language : {7, 9, 19}) {
        const std::optional<TQuorvane2014ConfigurationApplicationRecord> preset =
            ReadApplicationPreset(bytes, QStringLiteral("Fuzz"), language);
        if (!preset)
            continue;
        if (preset->DisplayName != QStringLiteral("Fuzz"))
            std::abort();
        for (const auto& datasource : preset->Datasources) {
            for (const auto& setting : datasource.BaseSettings)
                if (setting.Identifier.isEmpty() || setting.Value.toString().isEmpty())
                    std::abort();
            for (const auto& headers : {datasource.StepHeaders, datasource.StepSubHeaders})
                for (const TStepHeaderRecord& header : headers)
                    if (header.Step == eQuorvane2014ConfigurationStepUndefined || header.Header.isEmpty())
                        std::abort();
            for (const QString& line : datasource.DefaultClientNotification)
                if (line.isEmpty())
                    std::abort();
        }
    }
    DeprecatedApplicationNames(bytes);
    const QString name = ApplicationNameFromXmlFile(QString::fromUtf8(bytes));
    if (name.contains(u'/') || name.contains(u'\\'))
        std::abort();
    return 0;
}
