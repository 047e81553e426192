/*
 * Lists the presets of a folder and turns the XML of one into an application record.
 * ReadApplicationXml finds and loads the file, ReadApplicationPreset parses the bytes, and
 * ReadDatasource walks the children of one "datasource" element, handing scripts, step headers and
 * the client notification to helpers that append to the same datasource record. A failure travels
 * upwards: false from ReadDatasource becomes an empty optional, then eApplicationXmlUnreadable.
 * The functions share no state besides a constant, so they need no order of calls.
 */
#include "Unit_ApplicationPresets.h"

#include "Unit_XmlDefinitionFile.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include <algorithm>

namespace {

const QString cXml = QStringLiteral(".xml");

// Removes ".xml" wherever it stands, not just at the end: "a.xml.XML" becomes "a". The parameter
// is a copy, so the caller's text stays as it was.
QString WithoutEveryXml(QString aName) {
    return aName.remove(cXml, Qt::CaseInsensitive);
}

// The text after the last "\\" or "/" of aPath.
QString FileNameOfPath(const QString& aPath) {
    // lastIndexOf gives -1 for a separator that is absent. With neither present, the maximum of -1
    // plus 1 is 0 and the whole text is returned; in "C:\a/b.xml" the indexes are 2 and 4, so the
    // name starts at 5.
    return aPath.mid(std::max(aPath.lastIndexOf(u'\\'), aPath.lastIndexOf(u'/')) + 1);
}

// The text of aParent's first child element aName; empty when there is none.
QString ChildText(const QDomElement& aParent, const QString& aName) {
    return aParent.firstChildElement(aName).text();
}

// Files one script under the enabled or disabled names and notes whether it is also the opened or
// the primary one. OpenScript and PrimaryScript hold a single name, so a later script that claims
// the role replaces an earlier one.
void ReadScript(const QDomElement& aScript, TQuorvane2014ConfigurationApplicationDatasourceRecord& aDatasource) {
    const QDomElement filenameElement = aScript.firstChildElement(QStringLiteral("filename"));
    const QString filename = filenameElement.text();
    if (filename.isEmpty())
        return;
    const QDomElement stateElement = aScript.firstChildElement(QStringLiteral("initialstate"));
    // Anything but "disabled" counts as enabled, so an "opened" script is listed in EnabledScripts
    // as well as in OpenScript. The comparison is case-sensitive.
    const QString state = stateElement.isNull() ? QStringLiteral("enabled") : stateElement.text();
    (state == QStringLiteral("disabled") ? aDatasource.DisabledScripts : aDatasource.EnabledScripts).append(filename);
    if (state == QStringLiteral("opened") || state == QStringLiteral("openedkeys")) {
        aDatasource.OpenScript = filename;
        aDatasource.OpenScriptKeys = state == QStringLiteral("openedkeys");
    }
    if (IsXmlTrueText(ChildText(aScript, QStringLiteral("primary"))))
        aDatasource.PrimaryScript = filename;
}

// A step header or sub-header whose text is the localised child aTextName; none for an unknown step or no text.
void ReadStepHeader(const QDomElement& aElement, const QString& aTextName, quint16 aLanguageId,
                    std::vector<TStepHeaderRecord>& aHeaders) {
    const TQuorvane2014ConfigurationStepEnum step =
        ConfigurationStepFromName(ChildText(aElement, QStringLiteral("steptype")));
    const QString text = ReadXmlTranslatedText(aElement.firstChildElement(aTextName), aLanguageId);
    if (step != eQuorvane2014ConfigurationStepUndefined && !text.isEmpty())
        aHeaders.push_back({step, text});
}

// Collects the required fields and the default template lines in document order. A "line" is
// joined from its parts: a text "Name: " followed by a recognitionfield "Name" gives "Name:
// $(Name)", the placeholder form that RenderNotificationLine reads.
void ReadClientNotification(const QDomElement& aElement, quint16 aLanguageId,
                            TQuorvane2014ConfigurationApplicationDatasourceRecord& aDatasource) {
    for (QDomElement child = aElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QStringLiteral("requiredfield")) {
            aDatasource.DefaultClientNotificationRequiredFields.append(child.text());
        } else if (child.tagName() == QStringLiteral("line")) {
            QString line;
            for (QDomElement part = child.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
                if (part.tagName() == QStringLiteral("recognitionfield"))
                    line += QStringLiteral("$(") + part.text() + u')';
                else if (part.tagName() == QStringLiteral("callfield"))
                    line += QStringLiteral("#(") + part.text() + u')';
                else if (part.tagName() == QStringLiteral("text"))
                    line += ReadXmlTranslatedText(part, aLanguageId);
            }
            // A line whose parts gave no text, for example because it has none of the known tags,
            // is dropped and does not become a blank line.
            if (!line.isEmpty())
                aDatasource.DefaultClientNotification.append(line);
        }
    }
}

// False when a "fieldtype" has no "value".
bool ReadDatasource(const QDomElement& aElement, quint16 aLanguageId,
                    TQuorvane2014ConfigurationApplicationDatasourceRecord& aDatasource) {
    // Children may come in any order and unknown tags are skipped. For "id", "description" and
    // "type" the last one wins, while the list-like tags add to what is there.
    for (QDomElement child = aElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QStringLiteral("id")) {
            aDatasource.Id = child.text();
        } else if (name == QStringLiteral("description")) {
            aDatasource.Description = ReadXmlTranslatedText(child, aLanguageId);
        } else if (name == QStringLiteral("type")) {
            aDatasource.DatasourceType = child.text();
        } else if (name == QStringLiteral("basesetting")) {
            const QString identifier = ChildText(child, QStringLiteral("identifier"));
            const QString value = ChildText(child, QStringLiteral("value"));
            if (!identifier.isEmpty() && !value.isEmpty())
                SetIdentifierValue(aDatasource.BaseSettings, identifier, value);
        } else if (name == QStringLiteral("fieldtype")) {
            // The value is fetched before the field names because it chooses the list they go to;
            // two "fieldtype" elements with the same value therefore add to one list.
            const QDomElement value = child.firstChildElement(QStringLiteral("value"));
            // Stopping here leaves aDatasource partly filled, which is harmless because
            // ReadApplicationPreset discards it on false.
            if (value.isNull())
                return false;
            QStringList& names = aDatasource.FieldTypes[FieldTypeFromName(value.text())];
            for (QDomElement field = child.firstChildElement(QStringLiteral("fieldname")); !field.isNull();
                 field = field.nextSiblingElement(QStringLiteral("fieldname")))
                names.append(field.text());
        } else if (name == QStringLiteral("skipstep")) {
            const TQuorvane2014ConfigurationStepEnum step = ConfigurationStepFromName(child.text());
            if (step != eQuorvane2014ConfigurationStepUndefined)
                aDatasource.SkipSteps.push_back(step);
        } else if (name == QStringLiteral("script")) {
            ReadScript(child, aDatasource);
        } else if (name == QStringLiteral("stepheader")) {
            ReadStepHeader(child, QStringLiteral("header"), aLanguageId, aDatasource.StepHeaders);
        } else if (name == QStringLiteral("stepsubheader")) {
            ReadStepHeader(child, QStringLiteral("subheader"), aLanguageId, aDatasource.StepSubHeaders);
        } else if (name == QStringLiteral("clientnotification")) {
            ReadClientNotification(child, aLanguageId, aDatasource);
        }
    }
    return true;
}

} // namespace

// Trimming comes before the "#" test, so an indented "#" line is skipped too, and it also takes
// off the "\r" of Windows line ends: " Old App.XML\r" gives "old app".
QStringList DeprecatedApplicationNames(const QByteArray& aText) {
    QStringList names;
    for (const QString& line : QString::fromUtf8(aText).split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith(u'#'))
            names.append(WithoutEveryXml(name).toLower());
    }
    return names;
}

QStringList ListApplicationPresets(const QString& aFolder) {
    QStringList hidden;
    const QString deprecated = FindFileInFolder(aFolder, QStringLiteral("deprecated.bak"));
    // The name is tested before the file is opened, since an empty name would make the path that
    // of the folder itself. When the file is absent or cannot be opened, nothing is hidden.
    if (QFile file(QDir(aFolder).filePath(deprecated)); !deprecated.isEmpty() && file.open(QIODevice::ReadOnly))
        hidden = DeprecatedApplicationNames(file.readAll());
    QStringList presets;
    for (const QString& file : FolderFiles(aFolder)) {
        const QString name = WithoutEveryXml(file);
        // The suffix is tested on the file name, as the shortened name no longer shows it. A file
        // called just ".xml" leaves an empty name and is not listed. Lower-casing matches the form
        // DeprecatedApplicationNames returns.
        if (file.endsWith(cXml, Qt::CaseInsensitive) && !name.isEmpty() && !hidden.contains(name.toLower()))
            presets.append(name);
    }
    return presets;
}

QString ApplicationNameFromXmlFile(const QString& aXmlFile) {
    QString name = FileNameOfPath(aXmlFile);
    // Cuts the first ".xml" alone, ignoring case, and keeps what follows it, unlike
    // WithoutEveryXml.
    const qsizetype xml = name.indexOf(cXml, 0, Qt::CaseInsensitive);
    if (xml >= 0)
        name.remove(xml, cXml.size());
    if (name.compare(QStringLiteral("MS CRM Online"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Microsoft Dynamics 365");
    return name;
}

// The result carries the folder's own spelling and no path; the caller has to join it with
// aFolder.
QString ApplicationHelpPdf(const QString& aFolder, const QString& aPresetFile) {
    return FindFileInFolder(aFolder,
                            FileNameOfPath(aPresetFile).replace(cXml, QStringLiteral(".pdf"), Qt::CaseInsensitive));
}

std::optional<TQuorvane2014ConfigurationApplicationRecord>
ReadApplicationPreset(const QByteArray& aXml, const QString& aName, quint16 aLanguageId) {
    QDomDocument document;
    if (!ReadXmlDocument(aXml, document))
        return std::nullopt;
    // The search covers the document at any depth, the root included, and the first "application"
    // found is used; further ones are ignored.
    const QDomNodeList applications = document.elementsByTagName(QStringLiteral("application"));
    if (applications.isEmpty())
        return std::nullopt;
    TQuorvane2014ConfigurationApplicationRecord record;
    InitApplicationRecord(record);
    // The display name is the caller's aName, not something read from the XML.
    record.DisplayName = aName;
    const QDomElement application = applications.item(0).toElement();
    // Visits direct "datasource" children only. One that fails rejects the whole preset, so a
    // caller never gets a record with some datasources left out.
    for (QDomElement element = application.firstChildElement(QStringLiteral("datasource")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("datasource"))) {
        TQuorvane2014ConfigurationApplicationDatasourceRecord datasource;
        InitApplicationDatasourceRecord(datasource);
        if (!ReadDatasource(element, aLanguageId, datasource))
            return std::nullopt;
        record.Datasources.push_back(std::move(datasource));
    }
    return record;
}

TApplicationXmlReadEnum ReadApplicationXml(const QString& aFolder, const QString& aName, quint16 aLanguageId,
                                           QString& aPath, TQuorvane2014ConfigurationApplicationRecord& aRecord) {
    // The lookup goes through the folder listing, and the path is built from the name found there,
    // which may differ in case from aName.
    const QString file = FindFileInFolder(aFolder, aName + cXml);
    if (file.isEmpty())
        return eApplicationXmlMissing;
    const QString path = QDir(aFolder).filePath(file);
    QFile xml(path);
    if (!xml.open(QIODevice::ReadOnly))
        return eApplicationXmlUnreadable;
    std::optional<TQuorvane2014ConfigurationApplicationRecord> record =
        ReadApplicationPreset(xml.readAll(), aName, aLanguageId);
    if (!record)
        return eApplicationXmlUnreadable;
    // The outputs are assigned after the last step that can fail, which is what keeps them
    // untouched on the other two results.
    aPath = path;
    aRecord = std::move(*record);
    return eApplicationXmlRead;
}
