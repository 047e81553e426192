#include "Unit_MaskLogText.h"
#include "Unit_NetworkPath.h"
#include "Unit_OdbcConnectionString.h"

#include <cstdint>
#include <cstdlib>

// Connection strings come with stored recognitions: any text reads without failing, and any value written as an
// entry reads back unchanged, is masked whole, and counts as one a driver may split exactly when it holds ";". A mount
// table of any content is read without failing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    ParseOdbcConnectionString(text);

    const TOdbcConnectionStringEntry written = MakeOdbcConnectionStringEntry(QStringLiteral("PWD"), text);
    const QList<TOdbcConnectionStringEntry> read = ParseOdbcConnectionString(written.Text + QStringLiteral(";UID=u"));
    if (read.size() != 2 || read[0].Value != text || read[1].Value != QStringLiteral("u"))
        std::abort();
    // Only a value that holds ";" can be split by a driver that reads no braces, and any such value is found.
    if (HasBracedValueWithSemicolon(read) != text.contains(u';'))
        std::abort();
    const QString masked = MaskConnectionString(written.Text + QStringLiteral(";UID=u"));
    if (!text.isEmpty() && masked != QStringLiteral("PWD=") + LogMaskText + QStringLiteral(";UID=u"))
        std::abort();

    const qsizetype lineEnd = text.indexOf(u'\n');
    IsNetworkPath(text.left(lineEnd), lineEnd < 0 ? QString() : text.mid(lineEnd + 1));
    return 0;
}
