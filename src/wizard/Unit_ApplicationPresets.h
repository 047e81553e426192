#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"
#include "Unit_XmlDefinitionFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QDomElement;

// Application presets: one XML file per application in the presets folder, with an optional icon (".png") and
// help PDF (".pdf") of the same name, and "deprecated.bak" naming presets to hide. Names are matched ignoring case
// and only against the folder's own listing, so a name never reaches a file outside the folder.

// The names of the presets in aFolder, from its "*.xml" files (ignoring case) less their ".xml", in name order,
// without those deprecated.bak hides.
QStringList ListApplicationPresets(const QString& aFolder);

// The lower-case names deprecated.bak hides: one a line, trimmed, without "#" lines and without ".xml".
QStringList DeprecatedApplicationNames(const QByteArray& aText);

// The preset name that a stored "xmlfile" setting (a full path, also a Windows one) names: the text after its
// last "\" or "/" less ".xml"; the old name "MS CRM Online" is read as "Microsoft Dynamics 365".
QString ApplicationNameFromXmlFile(const QString& aXmlFile);

// The help PDF of the preset file aPresetFile (its name with ".pdf" in place of ".xml") as it is named in
// aFolder; empty when the folder has none.
QString ApplicationHelpPdf(const QString& aFolder, const QString& aPresetFile);

// A preset document read into a record named aName; none when the text is not well-formed XML (or nested deeper
// than a preset is), has no "application" element or has a "fieldtype" without "value".
std::optional<TQuorvane2014ConfigurationApplicationRecord>
ReadApplicationPreset(const QByteArray& aXml, const QString& aName, quint16 aLanguageId);

enum TApplicationXmlReadEnum { eApplicationXmlMissing, eApplicationXmlRead, eApplicationXmlUnreadable };

// Reads the preset aName of aFolder: when it was read, aPath gets its full path and aRecord the preset. Missing
// when the folder has no such preset, unreadable when it cannot be read; either way nothing changes.
TApplicationXmlReadEnum ReadApplicationXml(const QString& aFolder, const QString& aName, quint16 aLanguageId,
                                           QString& aPath, TQuorvane2014ConfigurationApplicationRecord& aRecord);
