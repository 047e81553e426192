#include "Unit_JsonModel.h"
#include "Unit_MaskLogText.h"

#include <cstdint>
#include <cstdlib>

// Any text masks without failing; text that cannot hold JSON, a connection-string key, an authorization header or an
// XML element comes back unchanged; a secret of any content inside a message the tool logs never survives masking.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const QString masked = MaskLogText(text);
    bool mayHoldSecrets = false;
    for (const QChar unit : text)
        mayHoldSecrets = mayHoldSecrets || QStringView(u"{[pPaA<").contains(unit);
    if (!mayHoldSecrets && masked != text)
        std::abort();

    if (text.isEmpty())
        return 0;
    for (const char* secretMember : {"Password", "DatasourceSettings"}) {
        TJsonValue params = TJsonValue::MakeObject();
        params.Add(QStringLiteral("Username"), TJsonValue::MakeString(QStringLiteral("jan")));
        params.Add(QString::fromLatin1(secretMember), TJsonValue::MakeString(text));
        TJsonValue message = TJsonValue::MakeObject();
        message.Add(QStringLiteral("Command"), TJsonValue::MakeString(QStringLiteral("SignIn")));
        message.Add(QStringLiteral("Params"), params);
        const QString expected =
            QStringLiteral("[PIPE TX] {\"Command\":\"SignIn\",\"Params\":{\"Username\":\"jan\",\"") +
            QString::fromLatin1(secretMember) + QStringLiteral("\":\"") + LogMaskText + QStringLiteral("\"}}");
        if (MaskLogText(QStringLiteral("[PIPE TX] ") + JsonToText(message)) != expected)
            std::abort();
    }
    return 0;
}
