// An idle tool: signed in to the test cloud with its demo account and left alone, on a system where systemd runs and
// the local service's unit is asked through a systemctl that takes 50 ms. After 10 s to settle, 60 s of polls, ticks,
// log uploads and service checks are measured: the CPU time used by the tool, alone and with the programs it started,
// as a percentage of one core, and how much the resident memory grew.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int cSettleSeconds = 10;
constexpr int cMeasureSeconds = 60;

// User and system CPU time of a process, in seconds: its own, and with that of the children it has waited for.
struct TCpuSeconds {
    double Own = -1;
    double WithChildren = -1;
};

TCpuSeconds CpuSeconds(qint64 aProcessId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aProcessId));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold blanks itself, start after its closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return {};
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double own = (fields[11].toDouble() + fields[12].toDouble()) / tick;
    return {own, own + (fields[13].toDouble() + fields[14].toDouble()) / tick};
}

// Resident memory of aProcessId, in KiB.
qint64 ResidentKiB(qint64 aProcessId) {
    QFile status(QStringLiteral("/proc/%1/status").arg(aProcessId));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    for (const char* folder : {"config", "data", "runtime", "cache"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString settings = home.filePath("quorvane.ini");
    environment.insert("QUORVANE_CONFIG", settings);

    QProcess cloud;
    cloud.setProcessEnvironment(environment);
    cloud.start(QStringLiteral(QRV_TEST_CLOUD_PATH),
                {"--settings-from", QFileInfo(QStringLiteral(QRV_TOOL_PATH)).absolutePath() + "/quorvane.ini",
                 "--settings-out", settings});
    QStringList lines;
    while (lines.size() < 3 && cloud.waitForReadyRead(10000))
        while (cloud.canReadLine())
            lines << QString::fromUtf8(cloud.readLine()).trimmed();
    if (lines.size() < 3) {
        std::printf("bench_Idle: the test cloud did not start\n");
        return 0;
    }
    // systemd "runs", and its systemctl takes 50 ms to report the unit.
    const QString systemctl = home.filePath("systemctl");
    QFile script(systemctl);
    QFile settingsFile(settings);
    if (!script.open(QIODevice::WriteOnly) ||
        script.write("#!/bin/sh\nsleep 0.05\nprintf 'ActiveState=active\\nLoadState=loaded\\n'\n") < 0 ||
        !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !settingsFile.open(QIODevice::Append) ||
        settingsFile.write(
            ("\n[Services]\nSystemctl=\"" + systemctl + "\"\nSystemdMarker=\"" + home.path() + "\"\n").toUtf8()) < 0) {
        std::printf("bench_Idle: the stand-in systemctl could not be set up\n");
        return 0;
    }
    script.close();
    settingsFile.close();
    const QString username = lines[1].section(u':', 1).trimmed();
    const QString password = lines[2].section(u':', 1).trimmed();

    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(QRV_TOOL_PATH), {"username=" + username, "password=" + password});
    if (!tool.waitForStarted()) {
        std::printf("bench_Idle: the tool did not start\n");
        return 0;
    }
    QThread::sleep(cSettleSeconds);
    const TCpuSeconds cpuBefore = CpuSeconds(tool.processId());
    const qint64 residentBefore = ResidentKiB(tool.processId());
    QThread::sleep(cMeasureSeconds);
    const TCpuSeconds cpuAfter = CpuSeconds(tool.processId());
    const qint64 residentAfter = ResidentKiB(tool.processId());
    tool.terminate();
    tool.waitForFinished(10000);
    cloud.terminate();
    cloud.waitForFinished(10000);
    if (cpuBefore.Own < 0 || cpuAfter.Own < 0 || residentBefore < 0 || residentAfter < 0) {
        std::printf("bench_Idle: the tool ended early\n");
        return 0;
    }
    std::printf("bench_Idle: %.3f%% of one core over %d s signed in and idle (aim: under 0.1%%), %.3f%% with the "
                "programs it started, resident memory grew by %lld KiB (aim: under 1024)\n",
                (cpuAfter.Own - cpuBefore.Own) / cMeasureSeconds * 100, cMeasureSeconds,
                (cpuAfter.WithChildren - cpuBefore.WithChildren) / cMeasureSeconds * 100,
                static_cast<long long>(residentAfter - residentBefore));
    return 0;
}
