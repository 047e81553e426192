#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"

#include <QByteArray>
#include <QString>

class TQuorvaneConfiguration2014Translator;

// The controller's per-user settings in the current user's registry. Secrets are stored protected, never in
// clear. Every operation except SetOutlookExporterAutoRun swallows its failures: the tool then goes on with
// its defaults.

// What the sign-in form shows and remembers.
struct TSignInFormData {
    bool RememberMe = false;
    QString Username;
    QString Password;
};

// "Software\" + BrandProduct + "\Quorvane Configuration Tool": every brand keeps its own settings.
QString ToolRegistryKey();
// The same key of the product aProduct.
QString ToolRegistryKey(const QString& aProduct);
// The key through which this tool and the client application hand credentials to each other.
inline const QString ClientSignInRegistryKey = QStringLiteral("Software\\Quorvane KT");

// From the client's hand-over key when it exists (remember-me set; the key is deleted after reading), else from
// the tool key, else nothing remembered. A failure ends the reading: what was read so far stays in aData.
void ReadSignInData(TSignInFormData& aData);
// The password is stored only with remember-me.
void WriteSignInData(const TSignInFormData& aData);
// Forgets the remembered sign-in; when there was a tool key, also empties aData's user name and password.
void ClearSignInData(TSignInFormData& aData);

// A stored language replaces aTranslator's.
void ReadLanguageId(TQuorvaneConfiguration2014Translator& aTranslator);
void WriteLanguageId(quint16 aLanguageId);

QString ReadSessionCookie();
void WriteSessionCookie(const QString& aSessionCookie);

// aExtraPass: the UTF-16 bytes of the extra pass's GUID text; stored in machine scope with the fixed entropy,
// where the local service reads it.
void WritePipeExtraPass(const QByteArray& aExtraPass);
// What the local service reads: the extra pass stored for aProduct, as its UTF-16 bytes; empty when none is stored
// or it cannot be unprotected.
QByteArray ReadPipeExtraPass(const QString& aProduct);

// The six stored call-field test values replace those in aCallFields (a missing one reads as empty).
void ReadTestScriptValues(TQuorvane2014CommunicationIdentifierValueRecordArray& aCallFields);
void WriteTestScriptValues(const TQuorvane2014CommunicationIdentifierValueRecordArray& aCallFields);

// Before the client application starts: the credentials it is to sign in with.
void WriteClientSignInData(const QString& aUsername, const QString& aPassword);

// Starts the Outlook exporter aPath with the session; an empty path stops that. Throws std::runtime_error when the
// entry cannot be written.
void SetOutlookExporterAutoRun(const QString& aPath);
