#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"

#include <QString>

class QDomDocument;
class QDomElement;

// Predefined scripts: one XML file per script in the folder "scripts" beside the program. The loader below turns a
// file into a script record; the catalogue and the step pages read the same files for the elements they need, with
// the readers declared here.

// The folder "scripts" beside the program, without a trailing separator.
QString ScriptsFolder();

// Reads the definition file aXmlFile of aFolder, found ignoring case among the folder's own files (so a name with a
// folder part finds nothing); aRoot gets its root element "script". False, with aRoot null, when there is no such
// file, it cannot be read or parsed, or its root is not "script".
bool ReadScriptDefinitionFile(const QString& aXmlFile, QDomDocument& aDocument, QDomElement& aRoot,
                              const QString& aFolder = ScriptsFolder());

// Reads a "csdparameter" element; false when the parameter is to be skipped (no "identifier" or "type" child, or an
// Integer default that is no integer).
bool ReadXmlCSDParameter(const QDomElement& aElement, TQuorvane2014CommunicationScriptCSDFieldRecord& aParameter);

// Reads a "key" element: its children "modifiers" and "virtualkey" (decimal; 0 when not a number) and "extravalue".
TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord ReadXmlKeystroke(const QDomElement& aElement);

// Fills aScriptRecord from the definition file aXmlFile of aFolder with the texts in aLanguageId. The record starts
// as the initial script record with XmlFile set to aXmlFile; a missing or unreadable file leaves it so (kind None).
void LoadScriptRecordFromXml(const QString& aXmlFile, quint16 aLanguageId,
                             TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord,
                             const QString& aFolder = ScriptsFolder());
