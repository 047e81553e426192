/*
 * Looks up definition files in a folder by name and reads their XML into a DOM tree.
 * ReadXmlDocument streams the bytes through WellFormedAndShallow before the DOM parser gets them,
 * and ReadXmlTranslatedText then picks one language's text from an element of such a tree.
 */
#include "Unit_XmlDefinitionFile.h"

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// A definition file nests a handful of levels. The DOM builds, reads and frees its tree recursively, and slower with
// every level, so a deeper document is refused before it is built.
constexpr int cMaxDepth = 64;

bool WellFormedAndShallow(const QByteArray& aXml) {
    QXmlStreamReader reader(aXml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The root counts as level 1, so an element at level 64 passes and one at level 65 stops
        // the scan.
        if (token == QXmlStreamReader::StartElement && ++depth > cMaxDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // atEnd() is also true after a parse error, so malformed input leaves the loop early and is
    // told apart only here.
    return !reader.hasError();
}

} // namespace

QStringList FolderFiles(const QString& aFolder) {
    return QDir(aFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

QString FindFileInFolder(const QString& aFolder, const QString& aFileName) {
    if (aFileName.isEmpty())
        return {};
    const QStringList files = FolderFiles(aFolder);
    // A case-sensitive file system can hold both Setup.xml and setup.xml, so the exact spelling
    // must be tried before the first match that ignores case.
    if (files.contains(aFileName))
        return aFileName;
    const auto found = std::find_if(files.begin(), files.end(), [&](const QString& aFile) {
        return aFile.compare(aFileName, Qt::CaseInsensitive) == 0;
    });
    return found != files.end() ? *found : QString();
}

bool ReadXmlDocument(const QByteArray& aXml, QDomDocument& aDocument) {
    return WellFormedAndShallow(aXml) && static_cast<bool>(aDocument.setContent(aXml));
}

QString ReadXmlTranslatedText(const QDomElement& aElement, quint16 aLanguageId) {
    QString text;
    for (QDomElement child = aElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QStringLiteral("default")) {
            // The loop goes on, so a later matching translation still wins.
            text = child.text();
        } else if (child.tagName() == QStringLiteral("translation")) {
            bool number = false;
            const uint language = child.attribute(QStringLiteral("language")).toUInt(&number);
            // toUInt() gives 0 for text that is not a number; without the flag such a translation
            // would match language 0.
            if (number && language == aLanguageId)
                return child.text();
        }
    }
    return text;
}

bool IsXmlTrueText(const QString& aText) {
    static const QStringList cTrue = {QStringLiteral("1"), QStringLiteral("yes"), QStringLiteral("true"),
                                      QStringLiteral("active")};
    return cTrue.contains(aText, Qt::CaseInsensitive);
}
