#pragma once

#include "TestPki.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// While it lives, the program reads its installation settings from a copy of the test installation's file with
// aExtra appended (the system stand-ins read it again at once).
class TScopedSettingsFile {
public:
    explicit TScopedSettingsFile(const QByteArray& aExtra) : mPrevious(qEnvironmentVariable("QUORVANE_CONFIG")) {
        QFile previous(mPrevious);
        QByteArray content = previous.open(QIODevice::ReadOnly) ? previous.readAll() : QByteArray();
        QFile file(mFolder.filePath(QStringLiteral("quorvane.ini")));
        if (!mFolder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(content + '\n' + aExtra) < 0)
            ADD_FAILURE() << "the settings file cannot be written";
        file.close();
        qputenv("QUORVANE_CONFIG", file.fileName().toLocal8Bit());
    }
    ~TScopedSettingsFile() { qputenv("QUORVANE_CONFIG", mPrevious.toLocal8Bit()); }
    TScopedSettingsFile(const TScopedSettingsFile&) = delete;
    TScopedSettingsFile& operator=(const TScopedSettingsFile&) = delete;

    QString Folder() const { return mFolder.path(); }

private:
    const QString mPrevious;
    QTemporaryDir mFolder;
};

// While it lives, documents and addresses go to an opener whose shell script is aScript (after "#!/bin/sh"), in
// place of the recording one.
class TScopedOpener {
public:
    explicit TScopedOpener(const QByteArray& aScript)
        : mSettings("[Shell]\nOpener=\"" + ScriptPath().toUtf8() + "\"\n") {
        WriteTestFile(ScriptPath(), "#!/bin/sh\n" + aScript);
        QFile::setPermissions(ScriptPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // From now on the opener cannot be started.
    void MakeUnstartable() const { QFile::setPermissions(ScriptPath(), QFile::ReadOwner | QFile::WriteOwner); }

private:
    QString ScriptPath() const { return mFolder.filePath(QStringLiteral("opener.sh")); }

    QTemporaryDir mFolder;
    TScopedSettingsFile mSettings;
};
