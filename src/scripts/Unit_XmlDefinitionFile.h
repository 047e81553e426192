#pragma once

#include <QString>
#include <QStringList>

class QByteArray;
class QDomDocument;
class QDomElement;

// Reading the XML definition files that lie in folders beside the program (predefined scripts, application presets).
// A name from elsewhere (a cloud record, another file) is matched only against the folder's own listing, so it never
// reaches a file outside the folder.

// The names of the files (not folders) in aFolder, in name order ignoring case.
QStringList FolderFiles(const QString& aFolder);

// The name of the file in aFolder (not a folder) whose name equals aFileName ignoring case, the exact spelling
// first; empty when there is none.
QString FindFileInFolder(const QString& aFolder, const QString& aFileName);

// Parses aXml into aDocument; false when it is not well-formed or nests deeper than a definition file does.
bool ReadXmlDocument(const QByteArray& aXml, QDomDocument& aDocument);

// The text of aElement in language aLanguageId (a Windows primary language id): the children "default" and
// "translation" are read in order; a "default" sets the text, a "translation" whose "language" is aLanguageId sets it
// and ends the reading; empty when neither is there.
QString ReadXmlTranslatedText(const QDomElement& aElement, quint16 aLanguageId);

// "1", "yes", "true" or "active", ignoring case.
bool IsXmlTrueText(const QString& aText);
