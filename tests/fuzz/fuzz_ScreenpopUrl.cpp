#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_ScreenpopExecuter2014.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

// Any text decodes, without failing, to a script or to the initial record; what it decodes to, written as an address
// again, decodes to the same script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const QString json = ScriptRecordToJson(DecodeScreenpopUrl(address));
    const QString again = QStringLiteral("quorvane://") + QString::fromLatin1(json.toUtf8().toBase64()) + u'/';
    if (ScriptRecordToJson(DecodeScreenpopUrl(again)) != json)
        std::abort();
    return 0;
}
