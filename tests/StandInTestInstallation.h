#pragma once

#include "TestInstallation.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

// The system stand-ins of the test installation: pipe directory, machine registry, service table and an opener
// that writes what it was asked to open into OpenedPath(). Added once per process to the test installation's
// settings, before the stand-ins read them; the user's registry file goes into the folder too.
class TStandInTestInstallation {
public:
    static const TStandInTestInstallation& Get() {
        static const TStandInTestInstallation sInstallation;
        return sInstallation;
    }
    QString PipeDirectory() const { return mFolder + QStringLiteral("/pipes"); }
    QString MachineRegistryDirectory() const { return mFolder + QStringLiteral("/machine-registry"); }
    QString ServiceTableDirectory() const { return mFolder + QStringLiteral("/services"); }
    QString OpenedPath() const { return mFolder + QStringLiteral("/opened.txt"); }
    QString ConfigHome() const { return mFolder + QStringLiteral("/config"); }

private:
    TStandInTestInstallation() : mFolder(TTestInstallation::Get().Folder() + QStringLiteral("/stand-ins")) {
        QDir().mkpath(mFolder);
        QDir().mkpath(MachineRegistryDirectory());
        QDir().mkpath(ServiceTableDirectory());
        QDir().mkpath(ConfigHome());
        const QString opener = mFolder + QStringLiteral("/opener.sh");
        WriteTestFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(OpenedPath()) + "'\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(TTestInstallation::Get().Folder() + QStringLiteral("/quorvane.ini"));
        if (!settings.open(QIODevice::Append))
            throw std::runtime_error("stand-in test installation: settings not writable");
        // A small message limit, so that tests can go past it.
        settings.write("\n[Pipes]\nDirectory=\"" + PipeDirectory().toUtf8() +
                       "\"\nMaxMessageSize=4194304\n[Registry]\nLocalMachineDirectory=\"" +
                       MachineRegistryDirectory().toUtf8() + "\"\n[Services]\nTableDirectory=\"" +
                       ServiceTableDirectory().toUtf8() + "\"\n[Shell]\nOpener=\"" + opener.toUtf8() + "\"\n");
        ::setenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit().constData(), 1);
    }

    QString mFolder;
};

// Files of the machine registry that one test writes; removed with it.
class TMachineRegistryFiles {
public:
    ~TMachineRegistryFiles() {
        for (const QString& name : mNames)
            QFile::remove(TStandInTestInstallation::Get().MachineRegistryDirectory() + '/' + name);
    }
    void Write(const QString& aName, const QByteArray& aJson) {
        WriteTestFile(TStandInTestInstallation::Get().MachineRegistryDirectory() + '/' + aName, aJson);
        mNames << aName;
    }

private:
    QStringList mNames;
};
