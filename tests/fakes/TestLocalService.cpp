// The test local service, a stand-in for the local synchronisation service: it serves the service's pipe, enters
// itself in the service table and speaks the tool's protocol. At start it writes {"Event":"authme"} to the tool's
// pipe; on the plain "extrapass" command of its own user it reads the extra pass that the tool stored for the product
// and from then on protects every message, both ways, with it, and asks for the sign-in data. It answers the
// commands: test reads and info requests (of ODBC sources through the ODBC driver manager for real, of the others
// from the demo source), sign-in (any non-empty password) and sign-out, and keeps the data-source settings it is
// given; every 30 seconds it sends a keep-alive.
//
// Each message it receives becomes one JSON line of the record file: "Message" as received, "ProcessId" of the
// writer, "Decoded" the plain text (empty when it could not be unprotected), "Command" its name and, for "SignIn",
// "Password" the password unprotected.
//
// Standard input takes one JSON object a line; each is answered by one line on standard output, "ok" or
// "error: " and the reason:
//   {"Send": EVENT}                     writes EVENT (an object, or a text as it is) protected with the extra pass
//   {"Send": EVENT, "Plain": true}      ... unprotected
//   {"Send": EVENT, "Pass": "{GUID}"}   ... protected with that extra pass instead
//   {"Answer": COMMAND, "With": REPLY}  answers the next COMMAND with REPLY alone (its "Id" added when it has none),
//                                       or, for null, not at all
//   {"Silent": true}                    from then on serves the pipe but never reads nor answers a message
//
// qrv_test_local_service [--serve PIPE] [--write-to PIPE] [--record FILE] [--service-name NAME] [--wait-for-tool]
//                        [--echo]
// qrv_test_local_service --make-odbc-demo PATH
// --wait-for-tool writes the first message once the tool's pipe takes it (retrying quietly), not once at start.
// --echo writes each message back to the tool as it came, instead of speaking the protocol.
// Prints "ready" once it serves; ends on SIGTERM or SIGINT.

#include "DemoDatasource.h"
#include "OdbcSource.h"
#include "SPGetSid.h"
#include "Unit_DataProtection.h"
#include "Unit_InstallationSettings.h"
#include "Unit_JsonModel.h"
#include "Unit_LocalPipe.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SecurityHelpers.h"
#include "Unit_ServiceTable.h"
#include "unit_PipeLib2019.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int cKeepAliveInterval = 30000;
constexpr int cToolWaitInterval = 250;
const QString cAuthMeMessage = QStringLiteral("{\"Event\":\"authme\"}");
const QString cOdbcKind = QStringLiteral("adodb");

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

// The command of a message; two commands spell the member in lower case.
QString CommandName(const TJsonValue& aMessage) {
    const QString name = ReadJsonString(aMessage, QStringLiteral("Command"), QString());
    return name.isEmpty() ? ReadJsonString(aMessage, QStringLiteral("command"), QString()) : name;
}

TJsonValue NamedMessage(const QString& aMember, const QString& aName) {
    TJsonValue message = TJsonValue::MakeObject();
    message.Add(aMember, TJsonValue::MakeString(aName));
    return message;
}

// The demo source speaks Qt's JSON; the messages speak the tool's.
TJsonValue ToModel(const QJsonDocument& aDocument) {
    TJsonValue value;
    JsonParse(aDocument.toJson(QJsonDocument::Compact), value);
    return value;
}

QJsonObject FromModel(const TJsonValue* aObject) {
    return aObject != nullptr && aObject->IsObject()
               ? QJsonDocument::fromJson(JsonObjectToText(*aObject).toUtf8()).object()
               : QJsonObject();
}

// One value of Qt's JSON in the tool's model.
TJsonValue ValueToModel(const QJsonValue& aValue) {
    TJsonValue array;
    JsonParse(QJsonDocument(QJsonArray{aValue}).toJson(QJsonDocument::Compact), array);
    return array.Count() == 1 ? array.Items().front() : TJsonValue();
}

class TTestLocalService {
public:
    TTestLocalService(const QString& aServe, QString aWriteTo, QFile& aRecord, bool aEcho)
        : mServe(aServe), mWriteTo(std::move(aWriteTo)), mRecord(aRecord), mEcho(aEcho),
          mServer(std::make_unique<TPipeServer>(aServe, false)) {
        mServer->SetOnReceivedData(
            [this](QObject*, const QString& aMessage, quintptr aProcessId) { Received(aMessage, aProcessId); });
        QObject::connect(&mKeepAlive, &QTimer::timeout, [this] { KeepAlive(); });
        mKeepAlive.start(cKeepAliveInterval);
    }

    void Start() { Write(cAuthMeMessage); }

    // As Start, but the first message waits quietly until the tool's pipe takes it, as when both start together.
    void StartWhenTheToolIsUp() {
        if (TPipeClient::WriteData(mWriteTo, cAuthMeMessage))
            return;
        QObject::connect(&mToolWait, &QTimer::timeout, [this] {
            if (TPipeClient::WriteData(mWriteTo, cAuthMeMessage))
                mToolWait.stop();
        });
        mToolWait.start(cToolWaitInterval);
    }

    // One line of standard input; the answer to print.
    QString Instruction(const QByteArray& aLine) {
        TJsonValue instruction;
        if (!JsonParse(aLine, instruction) || !instruction.IsObject())
            return QStringLiteral("error: not a JSON object");
        if (const TJsonValue* event = instruction.Find(QStringLiteral("Send")))
            return SendInstruction(instruction, *event);
        if (instruction.Find(QStringLiteral("Answer")) != nullptr) {
            const TJsonValue* reply = instruction.Find(QStringLiteral("With"));
            if (reply == nullptr || !(reply->IsObject() || reply->IsNull()))
                return QStringLiteral("error: \"With\" is an object or null");
            mScriptedAnswers[ReadJsonString(instruction, QStringLiteral("Answer"), QString())].push_back(
                reply->IsNull() ? std::nullopt : std::optional(*reply));
            return QStringLiteral("ok");
        }
        if (ReadJsonBoolean(instruction, QStringLiteral("Silent"), false)) {
            mServer.reset();
            try {
                mSilentPipe = std::make_unique<TLocalPipeListener>(mServe);
            } catch (const std::exception& failure) {
                return QStringLiteral("error: ") + QString::fromLocal8Bit(failure.what());
            }
            return QStringLiteral("ok");
        }
        return QStringLiteral("error: unknown instruction");
    }

private:
    void Received(const QString& aMessage, quintptr aProcessId) {
        QJsonObject line{{QStringLiteral("Message"), aMessage},
                         {QStringLiteral("ProcessId"), static_cast<qint64>(aProcessId)}};
        if (mEcho) {
            Record(line);
            Write(aMessage);
            return;
        }
        // Only the extra pass command comes unprotected: the service knows no pass before it.
        TJsonValue message;
        QString decoded;
        if (JsonParse(aMessage, message) && message.IsObject() && CommandName(message) == QStringLiteral("extrapass")) {
            decoded = aMessage;
        } else {
            decoded = UnprotectStringWithEntropy(aMessage, CRYPTPROTECT_LOCAL_MACHINE, mExtraPass);
            if (!JsonParse(decoded, message) || !message.IsObject())
                message = TJsonValue();
        }
        const QString command = message.IsObject() ? CommandName(message) : QString();
        line.insert(QStringLiteral("Decoded"), decoded);
        line.insert(QStringLiteral("Command"), command);
        const TJsonValue* params = ReadJsonObject(message, QStringLiteral("Params"));
        if (command == QStringLiteral("SignIn") && params != nullptr)
            line.insert(QStringLiteral("Password"), SignInPassword(*params));
        Record(line);
        if (!command.isEmpty())
            Handle(command, message, params);
    }

    void Record(const QJsonObject& aLine) {
        if (!mRecord.isOpen())
            return;
        mRecord.write(QJsonDocument(aLine).toJson(QJsonDocument::Compact) + '\n');
        mRecord.flush();
    }

    static QString SignInPassword(const TJsonValue& aParams) {
        return UnprotectStringWithEntropy(ReadJsonString(aParams, QStringLiteral("Password"), QString()),
                                          CRYPTPROTECT_LOCAL_MACHINE, InstallationSettings().ProtectionEntropy);
    }

    void Handle(const QString& aCommand, const TJsonValue& aMessage, const TJsonValue* aParams) {
        if (aCommand == QStringLiteral("extrapass")) {
            // Only its own user's registry is open to this service.
            if (ReadJsonString(aMessage, QStringLiteral("userkey"), QString()) != CurrentUserSidText())
                return;
            mExtraPass = ReadPipeExtraPass(ReadJsonString(aMessage, QStringLiteral("product"), QString()));
            mHasExtraPass = true;
        }
        const auto scripted = mScriptedAnswers.find(aCommand);
        if (scripted != mScriptedAnswers.end() && !scripted->empty()) {
            std::optional<TJsonValue> answer = std::move(scripted->front());
            scripted->pop_front();
            if (!answer)
                return;
            if (answer->Find(QStringLiteral("Id")) == nullptr)
                WriteJsonString(*answer, QStringLiteral("Id"), ReadJsonString(aMessage, QStringLiteral("Id"), {}), {});
            SendProtected(JsonObjectToText(*answer), mExtraPass);
            return;
        }
        const TJsonValue params = aParams != nullptr ? *aParams : TJsonValue::MakeObject();
        if (aCommand == QStringLiteral("extrapass"))
            SendEvent(NamedMessage(QStringLiteral("Event"), QStringLiteral("sendsignindata")));
        else if (aCommand == QStringLiteral("WizardGetData"))
            AnswerData(aMessage, params);
        else if (aCommand == QStringLiteral("WizardGetInfo"))
            AnswerInfo(aMessage, params);
        else if (aCommand == QStringLiteral("SetDatasourceSettingsLocal"))
            KeepDatasourceSettings(params);
        else if (aCommand == QStringLiteral("SignIn"))
            SignIn(params);
        else if (aCommand == QStringLiteral("SignOut"))
            SignOut();
        // "CheckScheduler": the stand-in has no synchronisations to run.
    }

    // ODBC sources are read for real; the other kinds from the demo source.
    void AnswerData(const TJsonValue& aMessage, const TJsonValue& aParams) {
        const QJsonObject settings = FromModel(ReadJsonObject(aParams, QStringLiteral("DatasourceSettings")));
        const qint64 count = ReadJsonInteger(aParams, QStringLiteral("ReturnSize"), 0);
        QString failure;
        const QJsonObject result = ReadJsonString(aParams, QStringLiteral("DatasourceType"), {}) == cOdbcKind
                                       ? OdbcDataRead(settings, count, failure)
                                       : DemoDatasourceData(settings, count);
        Respond(QStringLiteral("WizardGetDataResponse"), aMessage, failure, ToModel(QJsonDocument(result)));
    }

    void AnswerInfo(const TJsonValue& aMessage, const TJsonValue& aParams) {
        const QString kind = ReadJsonString(aParams, QStringLiteral("DatasourceType"), {});
        const QJsonObject request = FromModel(ReadJsonObject(aParams, QStringLiteral("Request")));
        const QString info = request.value(QStringLiteral("Resource")).toString();
        QString failure;
        const QJsonValue result =
            kind == cOdbcKind && info == QStringLiteral("tables")
                ? QJsonValue(OdbcTablesInfo(request.value(QStringLiteral("connectionstring")).toString(), failure))
                : DemoLocalSourceInfo(kind, info);
        Respond(QStringLiteral("WizardGetInfoResponse"), aMessage, failure, ValueToModel(result));
    }

    // A failure is told in "Error", without a result.
    void Respond(const QString& aResponse, const TJsonValue& aCommand, const QString& aFailure, TJsonValue aResult) {
        TJsonValue response = NamedMessage(QStringLiteral("Response"), aResponse);
        WriteJsonString(response, QStringLiteral("Id"), ReadJsonString(aCommand, QStringLiteral("Id"), {}), {});
        if (aFailure.isEmpty())
            response.Add(QStringLiteral("Result"), std::move(aResult));
        else
            WriteJsonString(response, QStringLiteral("Error"), aFailure, {});
        SendEvent(response);
    }

    // Empty or missing settings forget those of the recognition.
    void KeepDatasourceSettings(const TJsonValue& aParams) {
        const QString id = ReadJsonString(aParams, QStringLiteral("IntegrationGuid"), QString());
        if (id.isEmpty())
            return;
        const QString settings = ReadJsonString(aParams, QStringLiteral("DatasourceSettings"), QString());
        const auto kept = std::find_if(mLocalSettings.begin(), mLocalSettings.end(),
                                       [&](const auto& aKept) { return aKept.first == id; });
        if (kept != mLocalSettings.end() && settings.isEmpty())
            mLocalSettings.erase(kept);
        else if (kept != mLocalSettings.end())
            kept->second = settings;
        else if (!settings.isEmpty())
            mLocalSettings.emplace_back(id, settings);
        TJsonValue result = TJsonValue::MakeArray();
        for (const auto& [keptId, keptSettings] : mLocalSettings) {
            TJsonValue element = TJsonValue::MakeObject();
            WriteJsonString(element, QStringLiteral("IntegrationGuid"), keptId, {});
            WriteJsonString(element, QStringLiteral("DatasourceSettings"), keptSettings, {});
            result.Append(std::move(element));
        }
        TJsonValue event = NamedMessage(QStringLiteral("Event"), QStringLiteral("LocalDatasourceSettings"));
        event.Add(QStringLiteral("Result"), std::move(result));
        SendEvent(event);
    }

    // Any password will do; without one the service stays as it was and says nothing.
    void SignIn(const TJsonValue& aParams) {
        if (SignInPassword(aParams).isEmpty())
            return;
        mSignedInAs = ReadJsonString(aParams, QStringLiteral("Username"), QString());
        TJsonValue result = TJsonValue::MakeObject();
        result.Add(QStringLiteral("Username"), TJsonValue::MakeString(mSignedInAs));
        TJsonValue response = NamedMessage(QStringLiteral("Response"), QStringLiteral("SignInResponse"));
        response.Add(QStringLiteral("Result"), std::move(result));
        SendEvent(response);
    }

    void SignOut() {
        mSignedInAs.clear();
        SendEvent(NamedMessage(QStringLiteral("Event"), QStringLiteral("SignedOutEvent")));
    }

    void KeepAlive() {
        if (!mHasExtraPass || mSilentPipe)
            return;
        TJsonValue result = TJsonValue::MakeObject();
        result.Add(QStringLiteral("Username"), TJsonValue::MakeString(mSignedInAs));
        result.Add(QStringLiteral("Tasks"), TJsonValue::MakeArray());
        TJsonValue event = NamedMessage(QStringLiteral("Event"), QStringLiteral("KeepAliveEvent"));
        event.Add(QStringLiteral("Result"), std::move(result));
        SendEvent(event);
    }

    QString SendInstruction(const TJsonValue& aInstruction, const TJsonValue& aEvent) {
        const QString text = aEvent.IsObject() ? JsonObjectToText(aEvent) : aEvent.Text();
        bool written = false;
        if (ReadJsonBoolean(aInstruction, QStringLiteral("Plain"), false)) {
            written = Write(text);
        } else if (aInstruction.Find(QStringLiteral("Pass")) != nullptr) {
            const QString pass = ReadJsonString(aInstruction, QStringLiteral("Pass"), QString());
            written = SendProtected(text, QByteArray(reinterpret_cast<const char*>(pass.utf16()), pass.size() * 2));
        } else {
            written = SendProtected(text, mExtraPass);
        }
        return written ? QStringLiteral("ok") : QStringLiteral("error: not written");
    }

    bool SendEvent(const TJsonValue& aMessage) { return SendProtected(JsonObjectToText(aMessage), mExtraPass); }

    bool SendProtected(const QString& aText, const QByteArray& aPass) {
        return Write(ProtectStringWithEntropy(aText, CRYPTPROTECT_LOCAL_MACHINE, aPass));
    }

    // A message the tool did not take is said on standard error, for whoever runs the service by hand.
    bool Write(const QString& aMessage) {
        const bool written = TPipeClient::WriteData(mWriteTo, aMessage);
        if (!written)
            std::fputs("qrv_test_local_service: the tool's pipe did not take a message (is the tool running?)\n",
                       stderr);
        return written;
    }

    QString mServe;
    QString mWriteTo;
    QFile& mRecord;
    bool mEcho;
    std::unique_ptr<TPipeServer> mServer;
    // Once silent: the pipe that is there but never answers.
    std::unique_ptr<TLocalPipeListener> mSilentPipe;
    QTimer mKeepAlive;
    QTimer mToolWait;
    // The UTF-16 bytes of the extra pass; empty before the first sign-in, as the tool's.
    QByteArray mExtraPass;
    bool mHasExtraPass = false;
    QString mSignedInAs;
    // Recognition id and its settings as JSON text, in the order they came.
    std::vector<std::pair<QString, QString>> mLocalSettings;
    // The next answers to a command, in order; none: no answer.
    QHash<QString, std::deque<std::optional<TJsonValue>>> mScriptedAnswers;
};

// Reads whole lines from standard input and hands each to aLine; at its end stops listening.
class TLineReader {
public:
    explicit TLineReader(std::function<void(const QByteArray&)> aLine)
        : mLine(std::move(aLine)), mNotifier(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&mNotifier, &QSocketNotifier::activated, [this] { Read(); });
    }

private:
    void Read() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            mNotifier.setEnabled(false);
            return;
        }
        mPending.append(buffer, count);
        qsizetype end = 0;
        while ((end = mPending.indexOf('\n')) >= 0) {
            const QByteArray line = mPending.left(end).trimmed();
            mPending.remove(0, end + 1);
            if (!line.isEmpty())
                mLine(line);
        }
    }

    std::function<void(const QByteArray&)> mLine;
    QSocketNotifier mNotifier;
    QByteArray mPending;
};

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
    const QCommandLineOption waitForTool(
        QStringLiteral("wait-for-tool"),
        QStringLiteral("Write the first message once the tool's pipe takes it, instead of once at start."));
    const QCommandLineOption echo(QStringLiteral("echo"),
                                  QStringLiteral("Write each message back to the tool instead of answering it."));
    const QCommandLineOption makeOdbcDemo(
        QStringLiteral("make-odbc-demo"),
        QStringLiteral("Make the ODBC demo database at this path with the SQLite3 driver, and end."),
        QStringLiteral("path"));
    parser.addOptions({serve, writeTo, record, serviceName, waitForTool, echo, makeOdbcDemo});
    parser.addHelpOption();
    parser.process(application);
    if (parser.isSet(makeOdbcDemo)) {
        QString failure;
        if (MakeOdbcDemoDatabase(QStringLiteral("SQLite3"), parser.value(makeOdbcDemo), failure))
            return 0;
        std::fprintf(stderr, "qrv_test_local_service: %s\n", qPrintable(failure));
        return 1;
    }

    // Ends with whoever started it: a test that ended badly leaves no service behind to hold the test's output.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sSignalSockets) != 0 ||
        ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        return 1;
    QSocketNotifier signalNotifier(sSignalSockets[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    QFile recordFile(parser.value(record));
    if (parser.isSet(record) && !recordFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    std::unique_ptr<TTestLocalService> service;
    try {
        service = std::make_unique<TTestLocalService>(parser.value(serve), parser.value(writeTo), recordFile,
                                                      parser.isSet(echo));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    const TLineReader instructions([&service](const QByteArray& aLine) {
        std::puts(qPrintable(service->Instruction(aLine)));
        std::fflush(stdout);
    });

    const QString pathName = QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" ") +
                             QuotedArguments(QCoreApplication::arguments().mid(1));
    if (!RegisterService(parser.value(serviceName), pathName))
        return 1;
    if (parser.isSet(waitForTool) && !parser.isSet(echo))
        service->StartWhenTheToolIsUp();
    else if (!parser.isSet(echo))
        service->Start();
    std::puts("ready");
    std::fflush(stdout);
    const int result = QCoreApplication::exec();
    UnregisterService(parser.value(serviceName));
    return result;
}
