// The test local service: serves the service's pipe, enters itself in the service table, records every message it
// receives (one JSON line each: the message and the writing process) and, asked to, writes each message back to the
// tool's pipe. It speaks raw messages; the message protocol and its protection are not its business.
//
// qrv_test_local_service [--serve PIPE] [--write-to PIPE] [--record FILE] [--service-name NAME] [--echo]
// Prints "ready" once it serves; ends on SIGTERM or SIGINT.

#include "Unit_ServiceTable.h"
#include "unit_PipeLib2019.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int sSignalSockets[2] = {-1, -1};

void OnSignal(int) {
    const char signal = 1;
    [[maybe_unused]] const ssize_t written = ::write(sSignalSockets[0], &signal, 1);
}

QString QuotedArguments(const QStringList& aArguments) {
    QStringList quoted;
    for (const QString& argument : aArguments)
        quoted << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    return quoted.join(QLatin1Char(' '));
}

} // namespace

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    QCommandLineParser parser;
    const QCommandLineOption serve(QStringLiteral("serve"), QStringLiteral("Pipe to serve."), QStringLiteral("pipe"),
                                   QStringLiteral("\\\\.\\pipe\\ZARN20151029"));
    const QCommandLineOption writeTo(QStringLiteral("write-to"), QStringLiteral("The tool's pipe."),
                                     QStringLiteral("pipe"), QStringLiteral("\\\\.\\pipe\\Quib20151029"));
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("File that receives each message."),
                                    QStringLiteral("file"));
    const QCommandLineOption serviceName(QStringLiteral("service-name"), QStringLiteral("Name in the service table."),
                                         QStringLiteral("name"), QStringLiteral("ZarnService"));
    const QCommandLineOption echo(QStringLiteral("echo"), QStringLiteral("Write each message back to the tool."));
    parser.addOptions({serve, writeTo, record, serviceName, echo});
    parser.addHelpOption();
    parser.process(application);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sSignalSockets) != 0)
        return 1;
    QSocketNotifier signalNotifier(sSignalSockets[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    QFile recordFile(parser.value(record));
    if (parser.isSet(record) && !recordFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    std::unique_ptr<TPipeServer> server;
    try {
        server = std::make_unique<TPipeServer>(parser.value(serve), false);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    server->SetOnReceivedData([&](QObject*, const QString& aMessage, quintptr aProcessId) {
        if (recordFile.isOpen()) {
            const QJsonObject line{{QStringLiteral("Message"), aMessage},
                                   {QStringLiteral("ProcessId"), static_cast<qint64>(aProcessId)}};
            recordFile.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
            recordFile.flush();
        }
        if (parser.isSet(echo))
            TPipeClient::WriteData(parser.value(writeTo), aMessage);
    });

    const QString pathName = QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" ") +
                             QuotedArguments(QCoreApplication::arguments().mid(1));
    if (!RegisterService(parser.value(serviceName), pathName))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    const int result = QCoreApplication::exec();
    UnregisterService(parser.value(serviceName));
    return result;
}
