#include "ForwardingPage.h"

#include "Unit_StandInSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Far above any address the tool sends on; a larger file is no page of the tool's.
constexpr qint64 cMaxPageSize = 1 << 20;

} // namespace

QString ForwardingPageTarget(const QString& aPath) {
    QFile page(aPath);
    if (!page.open(QIODevice::ReadOnly) || page.size() > cMaxPageSize)
        return QString();
    static const QRegularExpression cRefresh(
        QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=([^\"]*)\">"));
    const QRegularExpressionMatch match = cRefresh.match(QString::fromUtf8(page.read(cMaxPageSize)));
    if (!match.hasMatch())
        return QString();
    // The page escapes what toHtmlEscaped escapes; "&amp;" goes last, so that an escaped escape stays text.
    return match.captured(1)
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString ForwardedAddress(const QString& aArgument) {
    const QUrl url(aArgument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : aArgument;
    const QFileInfo page(path);
    static const QRegularExpression cName(QStringLiteral("^handover-[A-Za-z0-9]{6}\\.html$"));
    const QString directory = QFileInfo(StandInSettings().PipeDirectory).canonicalFilePath();
    if (!page.isAbsolute() || !cName.match(page.fileName()).hasMatch() || directory.isEmpty() ||
        QFileInfo(page.absolutePath()).canonicalFilePath() != directory || !page.isFile())
        return QString();
    return ForwardingPageTarget(path);
}
