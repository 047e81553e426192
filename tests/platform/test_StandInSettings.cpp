#include "TestPki.h"
#include "Unit_StandInSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A pipe limit that is not a whole positive number keeps its default rather than leaving pipes without one.
TEST(StandInSettingsTest, PipeLimitsAreReadOrKeepTheirDefaults) {
    const struct {
        const char* Entries;
        int Timeout;
        qint64 MaxMessageSize;
    } cases[] = {
        {"", 5000, 67108864},
        {"Timeout=250\nMaxMessageSize=1024\n", 250, 1024},
        {"Timeout= 9000 \nMaxMessageSize=8589934592\n", 9000, 8589934592},
        {"Timeout=0\nMaxMessageSize=-1\n", 5000, 67108864},
        {"Timeout=5s\nMaxMessageSize=64 MiB\n", 5000, 67108864},
        {"Timeout=2147483648\nMaxMessageSize=\n", 5000, 67108864},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
    for (const auto& test : cases) {
        WriteTestFile(path, QByteArray("[Pipes]\n") + test.Entries);
        const TStandInSettings settings = ReadStandInSettings(path);
        EXPECT_EQ(settings.PipeTimeout, test.Timeout) << test.Entries;
        EXPECT_EQ(settings.PipeMaxMessageSize, test.MaxMessageSize) << test.Entries;
    }
}

// A relative folder of the sockets is taken from the settings file's folder, wherever the program was started.
TEST(StandInSettingsTest, ARelativeSocketFolderIsTheSettingsFilesOwn) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
    const std::pair<QByteArray, QString> cases[] = {
        {"sockets", folder.filePath(QStringLiteral("sockets"))},
        {"./run/../sockets/", folder.filePath(QStringLiteral("sockets"))},
        {"/run/user/1000", QStringLiteral("/run/user/1000")},
    };
    for (const auto& [entry, expected] : cases) {
        WriteTestFile(path, "[Pipes]\nDirectory=\"" + entry + "\"\n");
        EXPECT_EQ(ReadStandInSettings(path).PipeDirectory, expected) << entry.toStdString();
    }
}

} // namespace
