#pragma once

#include <QByteArray>
#include <QString>

// The signer names whose files the tool trusts: exact common names of a signing certificate.
extern const QString SIGNER_NAME_QUORVANE;
extern const QString SIGNER_NAME_OSTREL;

bool IsAcceptedSignerName(const QString& aName);

// True when aPath carries a trusted signature (FILE.p7s) under the code-signing CA bundle of the installation settings
// (never the TLS bundle).
bool IsFileSignatureTrusted(const QString& aPath);

// The common name of the one certificate that signed aPath; empty when the file is not trusted or anything fails.
QString FileSignerDisplayName(const QString& aPath);

// Reads aPath once and gives its bytes when they carry a trusted signature by an accepted signer; false otherwise.
// The bytes are the ones checked, so loading them cannot load anything else.
bool ReadCodesignedFile(const QString& aPath, QByteArray& aContent);
