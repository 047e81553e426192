#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

// A desktop of the test's own: the XDG folders and PATH point into a temporary folder while the object lives, and no
// desktop is current, so that a look-up of the default applications sees only what the test writes.
class TTestDesktop {
public:
    TTestDesktop() {
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"})
            mSaved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", Path("etc/xdg").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        qputenv("XDG_DATA_DIRS", Path("usr/share").toUtf8());
        qputenv("PATH", Path("bin").toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    ~TTestDesktop() {
        for (const auto& [name, value] : mSaved)
            value ? qputenv(name, *value) : qunsetenv(name);
    }
    TTestDesktop(const TTestDesktop&) = delete;
    TTestDesktop& operator=(const TTestDesktop&) = delete;

    QString Path(const QString& aRelative) const { return mFolder.filePath(aRelative); }

    // Writes aText to aRelative, making its folders.
    void Write(const QString& aRelative, const QString& aText) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(aRelative)).path()));
        QFile file(Path(aRelative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(aText.toUtf8());
    }

    // An executable program at aRelative; its path.
    QString Program(const QString& aRelative) const {
        Write(aRelative, "#!/bin/sh\n");
        QFile(Path(aRelative)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return Path(aRelative);
    }

    // The desktop entry aId in the user's applications, starting aExec.
    void Entry(const QString& aId, const QString& aExec, const QString& aMore = QString()) const {
        Write("data/applications/" + aId,
              "[Desktop Entry]\nType=Application\nName=" + aId + "\nExec=" + aExec + "\n" + aMore);
    }

    // The user's default application for plain text, in the user's configuration.
    void DefaultTextEditor(const QString& aIds) const {
        Write("config/mimeapps.list", "[Default Applications]\ntext/plain=" + aIds + "\n");
    }

private:
    QTemporaryDir mFolder;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> mSaved;
};
