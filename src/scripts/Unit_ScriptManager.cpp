/*
 * Builds the in-memory list of predefined scripts from the XML files of a folder and answers
 * lookups by index or by key. ReadScripts takes the caption and the availability conditions from
 * each file that parses and stores them with the key in mScripts. The lookups read that list and
 * return copies, so a change in the folder shows after the next ReadScripts.
 */
#include "Unit_ScriptManager.h"

#include "Unit_ScriptDefinitionFile.h"
#include "Unit_XmlDefinitionFile.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// Whether an element exists decides the form, not whether its text is empty: both give "Header -
// Subheader", one alone gives its own text.
QString Caption(const QDomElement& aRoot, quint16 aLanguageId) {
    const QDomElement header = aRoot.firstChildElement(QStringLiteral("header"));
    const QDomElement subheader = aRoot.firstChildElement(QStringLiteral("subheader"));
    const QString headerText = ReadXmlTranslatedText(header, aLanguageId);
    const QString subheaderText = ReadXmlTranslatedText(subheader, aLanguageId);
    if (!header.isNull() && !subheader.isNull())
        return headerText + QStringLiteral(" - ") + subheaderText;
    return header.isNull() ? subheaderText : headerText;
}

void ReadAvailability(const QDomElement& aAvailability, TScriptAvailabilityRecord& aRecord) {
    for (QDomElement child = aAvailability.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QStringLiteral("unlinkedscript")) {
            aRecord.UnlinkedScript = IsXmlTrueText(child.text());
        } else if (name == QStringLiteral("requiredfield")) {
            aRecord.RequiredRecognitionFields.append(child.text());
        } else if (name == QStringLiteral("optionalfield")) {
            aRecord.OptionalRecognitionFields.append(child.text());
        } else if (name == QStringLiteral("requiredtype")) {
            const TQuorvane2014CommunicationDatasourceFieldTypeEnum type = FieldTypeFromName(child.text());
            // A name that maps to CustomField adds no condition.
            if (type != eQuorvane2014CommunicationDatasourceFieldTypeCustomField)
                aRecord.RequiredRecognitionTypes.push_back(type);
        }
    }
}

} // namespace

void TScriptManager::ReadScripts(const QString& aBaseFolder, quint16 aLanguageId) {
    ClearScripts();
    for (const QString& file : FolderFiles(aBaseFolder)) {
        if (!file.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            continue;
        QDomDocument document;
        QDomElement root;
        // One unreadable file does not stop the rest; it is merely absent from the catalogue.
        if (!ReadScriptDefinitionFile(file, document, root, aBaseFolder))
            continue;
        TScriptAvailabilityRecord record;
        InitScriptAvailabilityRecord(record);
        record.Caption = Caption(root, aLanguageId);
        // Without an availability element the null element has no children, so the record keeps
        // its initial values.
        ReadAvailability(root.firstChildElement(QStringLiteral("availability")), record);
        // One final ".xml" in any case: the key with ".xml" names the file again ("Foo.XML" is "Foo", "a.xml.xml" is
        // "a.xml"), found ignoring case as every definition file is.
        mScripts.emplace_back(file.chopped(4), std::move(record));
    }
}

QString TScriptManager::GetScriptFilename(int aIndex) const {
    return aIndex >= 0 && aIndex < ScriptCount() ? mScripts[aIndex].first : QString();
}

TScriptAvailabilityRecord TScriptManager::GetScriptAvailabilityRecord(const QString& aFilename) const {
    // Files whose names differ only in case share a key here; the one read first answers.
    for (const auto& [key, record] : mScripts)
        if (key.compare(aFilename, Qt::CaseInsensitive) == 0)
            return record;
    TScriptAvailabilityRecord record;
    InitScriptAvailabilityRecord(record);
    return record;
}
