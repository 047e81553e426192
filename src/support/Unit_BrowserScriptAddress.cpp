#include "Unit_BrowserScriptAddress.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

bool IsControlOrBackslash(QChar aChar) {
    return aChar.category() == QChar::Other_Control || aChar == u'\\';
}

} // namespace

QString BrowserScriptAddress(const QString& aText, const QString& aServiceHost) {
    if (aServiceHost.isEmpty() || std::any_of(aText.begin(), aText.end(), IsControlOrBackslash))
        return QString();
    // The scheme, then a host of letters, digits, dots and hyphens alone up to the path, query or fragment: no room
    // for user info, a port or an encoded host.
    static const QRegularExpression cForm(QStringLiteral("^(https?)://([a-z0-9.-]+)([/?#].*)?$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch form = cForm.match(aText);
    if (!form.hasMatch())
        return QString();
    const QString host = form.captured(2).toLower();
    if (host != aServiceHost && !host.endsWith(u'.' + aServiceHost))
        return QString();
    const QUrl url(aText);
    if (!url.isValid() || url.host() != host || url.port() != -1 || !url.userInfo().isEmpty())
        return QString();
    // As it came: the page's placeholders are filled in later, and re-encoding would hide those whose names hold a
    // blank.
    return aText;
}
