/*
 * Provides tests with a helper service program in three signing states, runs it as a child process
 * and reads back what it recorded. LocalServiceCopies prepares the program files once per test
 * process, and a path from it can be given to TLocalService, which starts the program and talks to
 * it line by line over standard input and output. Recorded and WaitForRecorded read the JSON lines
 * of the file named with --record.
 */
#pragma once

#include "StandInTestInstallation.h"
#include "TestInstallation.h"
#include "TestTime.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <stdexcept>

// Copies of the test local service: signed by the accepted signer, by "Other Signer", and not signed.
class LocalServiceCopies {
public:
    // The copies are made and signed on the first call; later calls return the same object.
    static const LocalServiceCopies& Get() {
        static const LocalServiceCopies sCopies;
        return sCopies;
    }
    QString mSigned;
    QString mOtherSigner;
    QString mUnsigned;

private:
    LocalServiceCopies() {
        const QString folder = TTestInstallation::Get().Folder() + "/local service";
        QDir().mkpath(folder);
        // Each copy has its own folder, so all three keep the same file name and differ only in
        // their signing.
        mSigned = Copy(folder + "/signed");
        mOtherSigner = Copy(folder + "/other");
        mUnsigned = Copy(folder + "/unsigned");
        TTestInstallation::Get().Signer().SignFile(mSigned);
        TTestInstallation::Get().Ca().IssueCodeSigner("Other Signer").SignFile(mOtherSigner);
    }
    static QString Copy(const QString& aFolder) {
        QDir().mkpath(aFolder);
        const QString path = aFolder + "/qrv_test_local_service";
        // QFile::copy does not overwrite, so a copy that already exists is used again instead of
        // counting as a failure.
        if (!QFile::exists(path) && !QFile::copy(QRV_TEST_LOCAL_SERVICE_PATH, path))
            throw std::runtime_error("cannot copy the test local service");
        return path;
    }
};

// One running test local service, ended with its test.
class TLocalService {
public:
    // Serves aPipe under a service name of its own.
    TLocalService(const QString& aProgram, const QString& aPipe, const QString& aRecord)
        : TLocalService(aProgram, aRecord, {"--serve", aPipe, "--service-name", NewName()}) {}
    // The service's own pipes and name unless aArguments name others.
    TLocalService(const QString& aProgram, const QString& aRecord, const QStringList& aArguments) {
        // The name is read from the arguments so that Name() matches what the process was told.
        const qsizetype name = aArguments.indexOf("--service-name");
        mName = name >= 0 ? aArguments.value(name + 1) : QStringLiteral("ZarnService");
        // Errors go to the test's own output, while standard output stays reserved for the answers
        // that ReadLine expects.
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(aProgram, QStringList{"--record", aRecord} + aArguments);
        // Blocks until the first line arrives or the wait fails. A failed start does not throw, so
        // tests check Ready().
        mReady = ReadLine() == "ready";
    }
    ~TLocalService() {
        // Asks the process to end first and kills it only if it is still running after the scaled
        // ten seconds.
        mProcess.terminate();
        if (!mProcess.waitForFinished(TestMs(10000)))
            mProcess.kill();
    }
    bool Ready() const { return mReady; }
    qint64 ProcessId() const { return mProcess.processId(); }
    QString Name() const { return mName; }
    // One line of instructions on its standard input; its answer, "ok" when done.
    QByteArray Instruct(const QByteArray& aJson) {
        // The newline ends the instruction. An empty answer means that no line came in time or the
        // process ended.
        mProcess.write(aJson + '\n');
        return ReadLine();
    }

private:
    // The counter gives each service in this test process a different name: TestZarnService1, then
    // TestZarnService2.
    static QString NewName() {
        static int sCount = 0;
        return QStringLiteral("TestZarnService%1").arg(++sCount);
    }
    QByteArray ReadLine() {
        // One deadline covers all the waits, so output arriving in pieces does not extend the
        // time.
        const QDeadlineTimer deadline(TestMs(30000));
        while (!mProcess.canReadLine())
            if (!mProcess.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return {};
        return mProcess.readLine().trimmed();
    }

    QProcess mProcess;
    QString mName;
    bool mReady = false;
};

// The lines of a test local service's record file.
inline QList<QJsonObject> Recorded(const QString& aRecord) {
    // A file that cannot be opened gives an empty list. The empty piece after the last newline is
    // skipped, while a line that is not valid JSON still counts, as an empty object.
    QList<QJsonObject> lines;
    QFile file(aRecord);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
    return lines;
}

// Returns the last reading even when the time ran out, so the caller has to check the size; it may
// also exceed aCount.
inline QList<QJsonObject> WaitForRecorded(const QString& aRecord, qsizetype aCount) {
    QList<QJsonObject> lines;
    PollUntil([&] { return (lines = Recorded(aRecord)).size() >= aCount; }, QDeadlineTimer(TestMs(10000)));
    return lines;
}
