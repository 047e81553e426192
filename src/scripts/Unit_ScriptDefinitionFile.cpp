/*
 * Turns the XML file of a predefined script into a script record. LoadScriptRecordFromXml resets
 * the record, lets ReadScriptDefinitionFile find and parse the file, then passes the children of
 * the root in document order to ReadRootChild, which picks the field by the tag name. Parameters
 * and keystrokes are appended in that order; for a plain text field that occurs twice the later
 * element wins. Tags that match no branch are passed over without an error.
 */
#include "Unit_ScriptDefinitionFile.h"

#include "Unit_ProgramFolder.h"
#include "Unit_XmlDefinitionFile.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

namespace {

// Surrounding blanks and case do not matter, so " Bool " gives Boolean. Any other text, an empty
// one included, gives String.
TQuorvane2014CommunicationCSDParamValueTypeEnum ValueTypeFromText(const QString& aText) {
    const QString type = aText.trimmed().toLower();
    if (type == QStringLiteral("boolean") || type == QStringLiteral("bool"))
        return eQuorvane2014CommunicationCSDParamValueTypeBoolean;
    if (type == QStringLiteral("integer") || type == QStringLiteral("int"))
        return eQuorvane2014CommunicationCSDParamValueTypeInteger;
    return eQuorvane2014CommunicationCSDParamValueTypeString;
}

TQuorvane2014CommunicationCSDParamPresentationTypeEnum PresentationFromText(const QString& aText) {
    static const std::pair<QString, TQuorvane2014CommunicationCSDParamPresentationTypeEnum> cPresentations[] = {
        {QStringLiteral("checkbox"), eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox},
        {QStringLiteral("listbox"), eQuorvane2014CommunicationCSDParamPresentationTypeListbox},
        {QStringLiteral("listboxfixed"), eQuorvane2014CommunicationCSDParamPresentationTypeListboxFixed},
        {QStringLiteral("editpassword"), eQuorvane2014CommunicationCSDParamPresentationTypeEditPassword},
        {QStringLiteral("hidden"), eQuorvane2014CommunicationCSDParamPresentationTypeHidden},
    };
    const QString presentation = aText.trimmed().toLower();
    // Whole names are compared, so "listboxfixed" is not taken for "listbox"; a name outside the
    // table ends as a plain edit field.
    for (const auto& [name, value] : cPresentations)
        if (presentation == name)
            return value;
    return eQuorvane2014CommunicationCSDParamPresentationTypeEdit;
}

// A decimal field of a "key" child; 0 when it is not a number.
quint32 KeyNumber(const QString& aText) {
    bool number = false;
    // toUInt reads base 10 here, so "0x1B", "-1" and "4294967296", one past the quint32 range, all
    // give 0.
    const quint32 value = aText.toUInt(&number);
    return number ? value : 0;
}

void ReadRootChild(const QDomElement& aChild, quint16 aLanguageId,
                   TQuorvane2014CommunicationReplicatorScriptRecord& aRecord) {
    const QString name = aChild.tagName();
    if (name == QStringLiteral("type")) {
        aRecord.ScriptType = ScriptTypeFromName(aChild.text());
    } else if (name == QStringLiteral("subtype")) {
        aRecord.ScriptSubType = aChild.text();
    } else if (name == QStringLiteral("csdfilename")) {
        aRecord.CSDFileName = aChild.text();
    } else if (name == QStringLiteral("csdparameter")) {
        TQuorvane2014CommunicationScriptCSDFieldRecord parameter;
        if (ReadXmlCSDParameter(aChild, parameter)) {
            aRecord.CSDParams.push_back({parameter.Identifier, parameter.DefaultValue});
            // The identifier with its default and the full definition go into two lists at the
            // same index. This push comes last because it moves the parameter away; a skipped
            // parameter enters neither list.
            aRecord.CSDParamDefinitions.push_back(std::move(parameter));
        }
    } else if (name == QStringLiteral("searchcaption")) {
        aRecord.ApplicationCaption = aChild.text();
    } else if (name == QStringLiteral("searchexe") || name == QStringLiteral("openlink")) {
        // Both tags share this field, so in a file with both the later one counts.
        aRecord.ApplicationExePath = aChild.text();
    } else if (name == QStringLiteral("searchstart")) {
        aRecord.ApplicationStartWhenNotActive = IsXmlTrueText(aChild.text());
    } else if (name == QStringLiteral("openarguments")) {
        aRecord.ApplicationArguments = aChild.text();
    } else if (name == QStringLiteral("webpage")) {
        aRecord.WebPage = aChild.text();
    } else if (name == QStringLiteral("header")) {
        aRecord.Name = ReadXmlTranslatedText(aChild, aLanguageId);
    } else if (name == QStringLiteral("subheader")) {
        aRecord.SubHeader = ReadXmlTranslatedText(aChild, aLanguageId);
    } else if (name == QStringLiteral("skipstep")) {
        // Once one element says "keys" the flag stays set, whatever later skipstep elements hold.
        aRecord.XmlSkipKeys = aRecord.XmlSkipKeys || aChild.text().toLower() == QStringLiteral("keys");
    } else if (name == QStringLiteral("key")) {
        aRecord.KeyStrokes.push_back(ReadXmlKeystroke(aChild));
    } else if (name == QStringLiteral("autoexecute")) {
        aRecord.AutoExecute = IsXmlTrueText(aChild.text());
    }
}

} // namespace

QString ScriptsFolder() {
    return ProgramFolder() + QStringLiteral("/scripts");
}

bool ReadScriptDefinitionFile(const QString& aXmlFile, QDomDocument& aDocument, QDomElement& aRoot,
                              const QString& aFolder) {
    // Cleared first, so a caller that reuses aRoot does not keep the element of an earlier file
    // after a false return.
    aRoot = QDomElement();
    const QString file = FindFileInFolder(aFolder, aXmlFile);
    if (file.isEmpty())
        return false;
    // Opens the name as the folder has it, not aXmlFile: on a file system that tells case apart,
    // "foo.xml" would not open "Foo.XML".
    QFile xml(QDir(aFolder).filePath(file));
    if (!xml.open(QIODevice::ReadOnly) || !ReadXmlDocument(xml.readAll(), aDocument))
        return false;
    aRoot = aDocument.firstChildElement(QStringLiteral("script"));
    return !aRoot.isNull();
}

bool ReadXmlCSDParameter(const QDomElement& aElement, TQuorvane2014CommunicationScriptCSDFieldRecord& aParameter) {
    const QDomElement identifier = aElement.firstChildElement(QStringLiteral("identifier"));
    const QDomElement type = aElement.firstChildElement(QStringLiteral("type"));
    if (identifier.isNull() || type.isNull())
        return false;
    // Reset after the check above: a parameter without identifier or type leaves aParameter
    // untouched, but a bad Integer default returns false with it partly filled. Its content counts
    // only when the result is true.
    aParameter = {};
    aParameter.Identifier = identifier.text();
    aParameter.ValueType = ValueTypeFromText(type.text());
    const QDomElement defaultElement = aElement.firstChildElement(QStringLiteral("default"));
    const QString defaultText = defaultElement.text();
    switch (aParameter.ValueType) {
    case eQuorvane2014CommunicationCSDParamValueTypeBoolean: {
        const QString lower = defaultText.toLower();
        // A missing default has empty text and so gives false.
        aParameter.DefaultValue =
            defaultText == QStringLiteral("1") || lower == QStringLiteral("true") || lower == QStringLiteral("yes");
        break;
    }
    case eQuorvane2014CommunicationCSDParamValueTypeInteger: {
        // Starts as true so that a missing default element passes with 0. An element that is
        // present must hold an integer: "12" gives 12, while "12a" or an empty element drops the
        // whole parameter.
        bool number = true;
        const int value = defaultElement.isNull() ? 0 : defaultText.toInt(&number);
        if (!number)
            return false;
        aParameter.DefaultValue = value;
        break;
    }
    case eQuorvane2014CommunicationCSDParamValueTypeString:
        aParameter.DefaultValue = defaultText;
        break;
    }
    // A missing element takes the control that fits the value type; a present one with an unknown
    // name becomes Edit through PresentationFromText, for a Boolean too.
    const QDomElement presentation = aElement.firstChildElement(QStringLiteral("presentation"));
    if (!presentation.isNull())
        aParameter.PresentationType = PresentationFromText(presentation.text());
    else if (aParameter.ValueType == eQuorvane2014CommunicationCSDParamValueTypeBoolean)
        aParameter.PresentationType = eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox;
    else
        aParameter.PresentationType = eQuorvane2014CommunicationCSDParamPresentationTypeEdit;
    if (aParameter.PresentationType == eQuorvane2014CommunicationCSDParamPresentationTypeListbox ||
        aParameter.PresentationType == eQuorvane2014CommunicationCSDParamPresentationTypeListboxFixed) {
        // Options are read for the two list presentations and keep their document order; option
        // elements under another presentation are ignored.
        for (QDomElement option = aElement.firstChildElement(QStringLiteral("option")); !option.isNull();
             option = option.nextSiblingElement(QStringLiteral("option")))
            aParameter.Options.append(option.text());
    }
    return true;
}

TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord ReadXmlKeystroke(const QDomElement& aElement) {
    TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
    // Gives the fields whose child element is missing their initial values; the loop overwrites
    // what the file states.
    InitKeystrokeRecord(keystroke);
    for (QDomElement child = aElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QStringLiteral("modifiers"))
            keystroke.Modifiers = KeyNumber(child.text());
        else if (child.tagName() == QStringLiteral("virtualkey"))
            keystroke.VirtualKey = KeyNumber(child.text());
        else if (child.tagName() == QStringLiteral("extravalue"))
            keystroke.ExtraValue = child.text();
    }
    return keystroke;
}

void LoadScriptRecordFromXml(const QString& aXmlFile, quint16 aLanguageId,
                             TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord, const QString& aFolder) {
    InitScriptRecord(aScriptRecord);
    // Set after the reset, which starts the record afresh, and before reading, so the name stays
    // even when the file cannot be read.
    aScriptRecord.XmlFile = aXmlFile;
    QDomDocument document;
    QDomElement root;
    if (!ReadScriptDefinitionFile(aXmlFile, document, root, aFolder))
        return;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        ReadRootChild(child, aLanguageId, aScriptRecord);
}
