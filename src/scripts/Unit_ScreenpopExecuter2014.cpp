#include "Unit_ScreenpopExecuter2014.h"

#include "MacroLibrary.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_CodesignChecker.h"
#include "Unit_CurlHttpsClient.h"
#include "Unit_DialogService.h"
#include "Unit_InstallationSettings.h"
#include "Unit_JsonModel.h"
#include "Unit_KeyboardInput.h"
#include "Unit_LibraryLoader.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_ResponsiveWait.h"
#include "Unit_Shell.h"
#include "Unit_SystemHelpers.h"
#include "Unit_WindowSearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QThread>

#include <cmath>
#include <exception>
#include <future>
#include <vector>

namespace {

constexpr std::int32_t cMacroTextCapacity = 10240;
constexpr quint16 cDefaultLanguageId = 9;

const QString cCouldNotBeDownloaded = QStringLiteral("The macro could not be downloaded");
const QString cInvalid = QStringLiteral("The macro is invalid");
const QString cCouldNotBeLoaded = QStringLiteral("The macro could not be loaded");
const QString cExecutionFailed = QStringLiteral("An error occured while executing the script");
const QString cNoFocus = QStringLiteral("Unable to set the focus on the application");
const QString cCannotStart = QStringLiteral("Unable to start the application");
const QString cNotFound = QStringLiteral("Unable to find the application");
const QString cCannotOpenUrl = QStringLiteral("Unable to open the url");
const QString cIllegalType = QStringLiteral("Illegal script type");
const QString cKeysNotTyped = QStringLiteral("Unable to type the keystrokes");
// The longest pause a keystroke may ask for.
constexpr int cLongestPauseMs = 10000;
// How often a download is looked at, and how much longer than its deadline it is waited for at most.
constexpr int cDownloadPollMs = 20;
constexpr int cDownloadWaitSlackMs = 5000;
// How long a started program is given to show a window, and how often it is looked for.
constexpr int cProgramWindowWaitMs = 10000;
constexpr int cProgramWindowPollMs = 20;

QPointer<QObject> sMacroLogWindow;

void MacroLogCallback() {
    QObject* window = sMacroLogWindow;
    // Only on the window's own thread, where the message is handled at once.
    if (window == nullptr || QThread::currentThread() != window->thread())
        return;
    QEvent message(static_cast<QEvent::Type>(WM_MACRO_LOG));
    QCoreApplication::sendEvent(window, &message);
}

// The text of a library's buffer: up to the first NUL, and never past the capacity.
QString BufferText(const std::vector<char16_t>& aBuffer) {
    std::size_t length = 0;
    while (length < aBuffer.size() && aBuffer[length] != 0)
        ++length;
    return QString::fromUtf16(aBuffer.data(), static_cast<qsizetype>(length));
}

// A value as the script's texts take it; Booleans as "True" and "False".
QString ValueText(const QVariant& aValue) {
    QString text;
    switch (VariantKind(aValue)) {
    case TVariantKind::Text:
        return aValue.toString();
    case TVariantKind::Boolean:
        return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TVariantKind::Whole:
    case TVariantKind::Single:
        VariantWholeNumberText(aValue, text);
        return text;
    case TVariantKind::Double:
        if (std::isfinite(aValue.toDouble()))
            text = JsonDoubleText(aValue.toDouble()).replace(u'.', QLocale::system().decimalPoint());
        return text;
    default:
        return text;
    }
}

// Every byte of the text's UTF-8 form but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX", as browsers write addresses
// (é is %C3%A9, € is %E2%82%AC); a lone surrogate is the replacement character U+FFFD, as browsers write it too.
QString PercentEncoded(const QString& aText) {
    // Stateless: a surrogate at the end is replaced at once, not kept for a next part.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return QString::fromLatin1(QByteArray(utf8.encode(aText)).toPercentEncoding());
}

using TFieldValues = TQuorvane2014CommunicationIdentifierValueRecordArray;

struct TFilled {
    QString Text;
    // Where the first value went in; -1 when none did.
    qsizetype FirstValueAt = -1;
};

// Fills "$(" and "#(" markers of aTemplate in one pass: a known one becomes its value (the first field of that name,
// ignoring case); an unknown "$(" marker is removed up to the next ")"; an unknown "#(" marker and a "$(" without a
// later ")" stay as they are. With aIsAddressField the text is a web address.
TFilled Fill(const QString& aTemplate, const TFieldValues& aRecognition, const TFieldValues& aCall,
             const std::function<bool(const QString&)>& aIsAddressField = {}) {
    TFilled filled;
    qsizetype at = 0;
    while (at < aTemplate.size()) {
        const bool recognition = aTemplate.mid(at, 2) == QStringLiteral("$(");
        const bool call = aTemplate.mid(at, 2) == QStringLiteral("#(");
        const qsizetype close = recognition || call ? aTemplate.indexOf(u')', at + 2) : -1;
        if (close < 0) {
            filled.Text += aTemplate.at(at++);
            continue;
        }
        const QString name = aTemplate.mid(at + 2, close - at - 2);
        const TFieldValues& fields = recognition ? aRecognition : aCall;
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& aField) {
            return aField.Identifier.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (field == fields.end()) {
            if (call)
                filled.Text += aTemplate.mid(at, 2);
            at = call ? at + 2 : close + 1;
            continue;
        }
        QString value = ValueText(field->Value);
        // In a web address: percent-encoded, except an address itself.
        if (aIsAddressField) {
            const bool unchanged = recognition && (aIsAddressField(field->Identifier) ||
                                                   value.toLower().startsWith(QStringLiteral("http")));
            if (!unchanged)
                value = PercentEncoded(value);
        }
        if (filled.FirstValueAt < 0)
            filled.FirstValueAt = filled.Text.size();
        filled.Text += value;
        at = close + 1;
    }
    return filled;
}

// Splits arguments as the shell stand-in does, each marker counting as one word whatever blanks or quotes it holds.
QStringList SplitArguments(const QString& aText) {
    static const QRegularExpression cMarker(QStringLiteral("[$#]\\([^)]*\\)"));
    static const QRegularExpression cStandIn(QStringLiteral("\uE000(\\d+)\uE001"));
    QStringList markers;
    QString standIns;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& marker : cMarker.globalMatch(aText)) {
        standIns += aText.mid(at, marker.capturedStart() - at) + QChar(0xE000) + QString::number(markers.size()) +
                    QChar(0xE001);
        markers << marker.captured();
        at = marker.capturedEnd();
    }
    standIns += aText.mid(at);
    QStringList arguments = SplitCommandLine(standIns);
    for (QString& argument : arguments) {
        QString restored;
        qsizetype from = 0;
        for (const QRegularExpressionMatch& standIn : cStandIn.globalMatch(argument)) {
            restored += argument.mid(from, standIn.capturedStart() - from) + markers.value(standIn.captured(1).toInt());
            from = standIn.capturedEnd();
        }
        argument = restored + argument.mid(from);
    }
    return arguments;
}

// Joins arguments so that the shell stand-in reads each as one argument again.
QString JoinArguments(const QStringList& aArguments) {
    QStringList quoted;
    for (QString argument : aArguments)
        quoted << u'"' + argument.replace(QStringLiteral("\""), QStringLiteral("\"\"\"")) + u'"';
    return quoted.join(u' ');
}

bool IsWebAddress(const QString& aText) {
    static const QRegularExpression cWeb(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    return cWeb.match(aText).hasMatch();
}

// A library's file name: a bare name whose first ".csd" is its end.
bool IsMacroFileName(const QString& aName) {
    static const QRegularExpression cControl(QStringLiteral("[\\x00-\\x1F/\\\\]"));
    return aName != QStringLiteral(".") && aName != QStringLiteral("..") && !cControl.match(aName).hasMatch() &&
           aName.indexOf(QStringLiteral(".csd")) == aName.size() - 4 && aName.size() >= 4;
}

// Waits with the windows painting; false when the application is ending, after which a run does nothing more.
bool Pause(int aMilliseconds) {
    return WaitResponsively(aMilliseconds) != eWaitApplicationEnding;
}

// Gives a started program the time to show its window, which its keys need; false when the application is ending.
bool WaitForProcessWindow(qint64 aProcessId) {
    return WaitResponsively(
               cProgramWindowWaitMs, [aProcessId] { return ProcessShowsWindowOrEnded(aProcessId); },
               cProgramWindowPollMs) != eWaitApplicationEnding;
}

// Types the keystrokes into the window in front; aExePath ending in Notepad types slowly. Stops at the first key or
// text that cannot be typed, since the keys after it would act on something else, and when the application is ending:
// false then.
bool SendKeystrokes(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aKeyStrokes,
                    const QString& aExePath) {
    const bool slow = aExePath.toLower().contains(QStringLiteral("notepad.exe"));
    TKeyboardInput input;
    bool typed = true;
    for (auto keystroke = aKeyStrokes.begin(); typed && keystroke != aKeyStrokes.end(); ++keystroke) {
        switch (keystroke->VirtualKey) {
        case 184:
            input.Flush();
            typed = Pause(KeystrokePauseLength(keystroke->ExtraValue));
            break;
        case 185:
        case 193:
            typed = input.TypeText(keystroke->ExtraValue, slow);
            break;
        default:
            for (quint32 modifiers = keystroke->Modifiers; modifiers != 0; modifiers >>= 8)
                typed = input.VirtualKey(modifiers & 0xFF, true) && typed;
            if (typed) {
                typed = input.VirtualKey(keystroke->VirtualKey, true);
                input.VirtualKey(keystroke->VirtualKey, false);
            }
            for (quint32 modifiers = keystroke->Modifiers; modifiers != 0; modifiers >>= 8)
                input.VirtualKey(modifiers & 0xFF, false);
            input.Flush();
            if (slow && typed)
                typed = Pause(30);
        }
    }
    input.Flush();
    return Pause(10) && typed;
}

// The result of a script whose window is in front: empty when its keys were typed.
QString KeystrokesResult(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    return SendKeystrokes(aScript.KeyStrokes, aScript.ApplicationExePath) ? QString() : cKeysNotTyped;
}

template <typename TFunction> TFunction Export(const TLoadedLibrary& aLibrary, const char* aName) {
    return reinterpret_cast<TFunction>(aLibrary.Symbol(aName));
}

} // namespace

void SetMacroLogWindow(QObject* aWindow) {
    sMacroLogWindow = aWindow;
}

int KeystrokePauseLength(const QString& aExtraValue) {
    QString length = aExtraValue;
    const qsizetype unit = length.indexOf(QStringLiteral("ms"));
    if (unit >= 0)
        length.remove(unit, 2);
    bool number = false;
    const int milliseconds = length.toInt(&number);
    return number ? std::clamp(milliseconds, 0, cLongestPauseMs) : 50;
}

TQuorvane2014CommunicationReplicatorScriptRecord DecodeScreenpopUrl(const QString& aScreenpopUrl) {
    QString text = aScreenpopUrl;
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0)
        text.remove(0, colon + 1);
    qsizetype from = 0;
    while (from < text.size() && text.at(from) == u'/')
        ++from;
    qsizetype to = text.size();
    while (to > from && (text.at(to - 1) == u'/' || text.at(to - 1) == u'\\'))
        --to;
    // MIME Base64: characters outside its alphabet (line breaks, blanks between joined arguments) are skipped. The
    // reader gives the initial record for text that is no UTF-8 or no JSON object.
    return ScriptRecordFromJson(QByteArray::fromBase64(text.mid(from, to - from).toLatin1()));
}

TScreenpopExecuter2014::TScreenpopExecuter2014(QString aMacroBaseWebUrl, int aMacroDownloadDeadlineMs,
                                               int aOpenerWaitMs)
    : mMacroBaseWebUrl(std::move(aMacroBaseWebUrl)), mMacroDownloadDeadlineMs(aMacroDownloadDeadlineMs),
      mOpenerWaitMs(aOpenerWaitMs) {}

TScreenpopExecuter2014::TScreenpopExecuter2014() : TScreenpopExecuter2014(InstallationSettings().MacroBaseUrl) {}

TScreenpopExecuter2014::~TScreenpopExecuter2014() {
    RestoreSpareKeycodes();
}

void TScreenpopExecuter2014::PrepareScriptRecord(
    TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord, const TFieldValues& aRecognitionFields,
    const TFieldValues& aCallFields,
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields) {
    aScriptRecord.RecognitionFields = CopyIdentifierValueArray(aRecognitionFields);
    aScriptRecord.CallFields = CopyIdentifierValueArray(aCallFields);
    const auto fill = [&](const QString& aTemplate) { return Fill(aTemplate, aRecognitionFields, aCallFields); };
    for (auto& parameter : aScriptRecord.CSDParams)
        parameter.Value = fill(ValueText(parameter.Value)).Text;

    const TFilled program = fill(aScriptRecord.ApplicationExePath);
    aScriptRecord.ApplicationExePath = program.Text;
    QStringList arguments = SplitArguments(aScriptRecord.ApplicationArguments);
    for (QString& argument : arguments)
        argument = fill(argument).Text;
    aScriptRecord.ApplicationArguments = JoinArguments(arguments);

    // An address field is the first field of that label whose type is "Uri", in exactly that case.
    const auto isAddressField = [&aDatasourceFields](const QString& aIdentifier) {
        const auto field = std::find_if(aDatasourceFields.begin(), aDatasourceFields.end(), [&](const auto& aField) {
            return aField.FieldLabel.compare(aIdentifier, Qt::CaseInsensitive) == 0;
        });
        return field != aDatasourceFields.end() && field->FieldType == QStringLiteral("Uri");
    };
    const TFilled webPage = Fill(aScriptRecord.WebPage, aRecognitionFields, aCallFields, isAddressField);
    aScriptRecord.WebPage = webPage.Text;
    for (auto& keystroke : aScriptRecord.KeyStrokes)
        keystroke.ExtraValue = fill(keystroke.ExtraValue).Text;

    // A value before the address's first ":" (or in an address without one) decides its scheme.
    const qsizetype colon = webPage.Text.indexOf(u':');
    mFilled = {true,
               aScriptRecord.WebPage,
               webPage.FirstValueAt >= 0 && (colon < 0 || webPage.FirstValueAt <= colon),
               aScriptRecord.ApplicationExePath,
               program.FirstValueAt >= 0,
               arguments,
               aScriptRecord.ApplicationArguments};
}

void TScreenpopExecuter2014::PrepareScriptRecord(TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord,
                                                 const TFieldValues& aRecognitionFields,
                                                 const TFieldValues& aCallFields) {
    PrepareScriptRecord(aScriptRecord, aRecognitionFields, aCallFields, {});
}

QString TScreenpopExecuter2014::ExecutePopup(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord,
                                             bool aPrivateWebPage) {
    const TQuorvane2014CommunicationReplicatorScriptRecord script = CopyScriptRecord(aScriptRecord);
    QString result;
    switch (script.ScriptType) {
    case eQuorvane2014CommunicationReplicatorScriptTypeCSD:
        result = ExecuteMacro(script);
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeFindApplication:
        result = FindApplication(script);
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication:
        result = OpenApplication(script);
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage:
        result = OpenWebPage(script, aPrivateWebPage);
        break;
    default:
        result = cIllegalType;
    }
    mFilled = {};
    // A run that the application's end cut short did nothing more, and whatever it failed at is no failure.
    return ApplicationEnding() ? QString() : result;
}

QString TScreenpopExecuter2014::ExecuteMacro(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    if (aScript.CSDFileName.isEmpty())
        return cCouldNotBeDownloaded;
    // Checked before anything is asked of the network: the name becomes a path and an address.
    if (!IsMacroFileName(aScript.CSDFileName))
        return cInvalid;
    QString error;
    const QByteArray image = GetMacroFile(aScript.CSDFileName, error);
    if (image.isEmpty())
        return error;
    QString loadError;
    std::unique_ptr<TLoadedLibrary> library = TLoadedLibrary::LoadFromImage(image, loadError);
    if (!library)
        return cCouldNotBeLoaded;
    const auto executePopup = Export<TMacroExecutePopup>(*library, "ExecutePopup");
    const auto registerLogCallback = Export<TMacroRegisterLogCallback>(*library, "RegisterLogCallback");
    const auto getLogString = Export<TMacroGetLogString>(*library, "GetLogString");
    const auto getErrorString = Export<TMacroGetErrorString>(*library, "GetErrorString");
    QString result = cCouldNotBeLoaded;
    mDllGetLogString = reinterpret_cast<void*>(getLogString);
    if (executePopup != nullptr) {
        try {
            if (registerLogCallback != nullptr && getLogString != nullptr)
                registerLogCallback(&MacroLogCallback);
            const QString callFields = IdentifierValueArrayToCommaText(aScript.CallFields);
            const QString recognitionFields = IdentifierValueArrayToCommaText(aScript.RecognitionFields);
            const QString parameters = IdentifierValueArrayToCommaText(aScript.CSDParams);
            if (executePopup(reinterpret_cast<const char16_t*>(callFields.utf16()),
                             reinterpret_cast<const char16_t*>(recognitionFields.utf16()),
                             reinterpret_cast<const char16_t*>(parameters.utf16()))) {
                result.clear();
            } else {
                result = cExecutionFailed;
                if (getErrorString != nullptr) {
                    // Its text counts whatever it returns: some libraries write the text and return false.
                    std::vector<char16_t> buffer(cMacroTextCapacity, 0);
                    getErrorString(buffer.data(), cMacroTextCapacity, FireGetLanguageIdEvent());
                    if (!BufferText(buffer).isEmpty())
                        result = BufferText(buffer);
                }
            }
        } catch (...) {
            result = cExecutionFailed;
        }
    }
    mDllGetLogString = nullptr;
    FireAcquireSSLCSEvent();
    library.reset();
    FireReleaseSSLCSEvent();
    return result;
}

void TScreenpopExecuter2014::DllCallbackProc() {
    if (mDllGetLogString == nullptr)
        return;
    std::vector<char16_t> buffer(cMacroTextCapacity, 0);
    // Its text counts whatever it returns.
    try {
        reinterpret_cast<TMacroGetLogString>(mDllGetLogString)(buffer.data(), cMacroTextCapacity);
    } catch (...) {
        return;
    }
    const QString text = BufferText(buffer);
    if (!text.isEmpty())
        FireLogEvent(text);
}

QByteArray TScreenpopExecuter2014::GetMacroFile(const QString& aFileName, QString& aError) {
    const QString path = QDir(mMacroFolder).filePath(aFileName);
    QByteArray image;
    // A kept library is checked at every use; one that fails is fetched again.
    if (QFileInfo(path).isFile() && ReadCodesignedFile(path, image))
        return image;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".p7s"));
    if (!QDir().mkpath(mMacroFolder)) {
        aError = cCouldNotBeDownloaded;
        return {};
    }
    // Fetched beside its place under a name of its own, checked there, and only then put in place.
    QTemporaryFile temporary(QDir(mMacroFolder).filePath(QStringLiteral("download-XXXXXX.part")));
    if (!temporary.open()) {
        aError = cCouldNotBeDownloaded;
        return {};
    }
    const QString temporaryPath = temporary.fileName();
    const QString temporarySignature = temporaryPath + QStringLiteral(".p7s");
    // The library and its signature together have one deadline.
    const QDeadlineTimer deadline(mMacroDownloadDeadlineMs);
    const bool downloaded = DownloadMacroFile(aFileName, temporaryPath, deadline);
    const bool signatureDownloaded =
        downloaded && DownloadMacroFile(aFileName + QStringLiteral(".p7s"), temporarySignature, deadline);
    const bool checked = signatureDownloaded && ReadCodesignedFile(temporaryPath, image);
    if (checked && QFile::rename(temporarySignature, path + QStringLiteral(".p7s")) &&
        QFile::rename(temporaryPath, path)) {
        temporary.setAutoRemove(false);
        return image;
    }
    QFile::remove(temporarySignature);
    QFile::remove(path + QStringLiteral(".p7s"));
    aError = downloaded ? cCouldNotBeLoaded : cCouldNotBeDownloaded;
    return {};
}

bool TScreenpopExecuter2014::DownloadMacroFile(const QString& aFileName, const QString& aTemporaryPath,
                                               const QDeadlineTimer& aDeadline) {
    const qint64 remainingMs = aDeadline.remainingTime();
    if (remainingMs > 0) {
        TCurlHttpsClient::TOptions options;
        options.ConnectTimeoutMs = 10000;
        options.ReadTimeoutMs = 30000;
        // A large library over a slow line takes its time; a stalled transfer ends, and a trickling one by the
        // deadline, since the script test waits for it.
        options.MinBytesPerSecond = 1024;
        options.DeadlineMs = static_cast<int>(remainingMs);
        TCurlHttpsClient client(options);
        // Fetched off the window's thread, which keeps painting meanwhile; the tool's end aborts the download.
        std::future<TCurlHttpsClient::TResult> fetched = std::async(std::launch::async, [this, &client, &aFileName] {
            return client.Get(mMacroBaseWebUrl + PercentEncoded(aFileName),
                              {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}});
        });
        // The client keeps the deadline; the wait's own limit only guards against one that does not.
        if (WaitResponsively(static_cast<int>(remainingMs) + cDownloadWaitSlackMs, fetched, cDownloadPollMs) !=
            eWaitConditionMet)
            client.Abort();
        const TCurlHttpsClient::TResult result = fetched.get();
        if (result.Succeeded()) {
            QSaveFile file(aTemporaryPath);
            return file.open(QIODevice::WriteOnly) && file.write(result.Body) == result.Body.size() && file.commit();
        }
    }
    if (aDeadline.hasExpired())
        FireLogEvent(
            QStringLiteral("%1: no complete download within %2 s").arg(aFileName).arg(mMacroDownloadDeadlineMs / 1000));
    return false;
}

bool TScreenpopExecuter2014::ProgramAllowed(const QString& aPath) const {
    if (!mFilled.ProgramFromValue || aPath != mFilled.ApplicationExePath)
        return true;
    const QFileInfo file(aPath);
    return IsWebAddress(aPath) || (file.isFile() && !file.isExecutable());
}

QString TScreenpopExecuter2014::FindApplication(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    const TApplicationSearchRecord search =
        SearchApplicationWindow(aScript.ApplicationCaption, aScript.ApplicationExePath);
    const TX11Window window = search.PerfectMatch != 0 ? search.PerfectMatch : search.FirstMatch;
    if (window != 0) {
        if (!BringApplicationToFront(window))
            return cNoFocus;
        return KeystrokesResult(aScript);
    }
    if (!aScript.ApplicationStartWhenNotActive)
        return cNotFound;
    qint64 processId = 0;
    if (!QFileInfo::exists(aScript.ApplicationExePath) || !ProgramAllowed(aScript.ApplicationExePath) ||
        ShellOpenAndWaitForIdle(aScript.ApplicationExePath, QStringList(), processId) < 32)
        return cCannotStart;
    if (!WaitForProcessWindow(processId))
        return QString();
    ActivateProcessWindow(processId);
    return KeystrokesResult(aScript);
}

QString TScreenpopExecuter2014::OpenApplication(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    // The arguments as they were filled in, never joined and split again; a record not filled in here is split.
    const QStringList arguments = mFilled.Prepared && aScript.ApplicationArguments == mFilled.ArgumentsText
                                      ? mFilled.Arguments
                                      : SplitCommandLine(aScript.ApplicationArguments);
    qint64 processId = 0;
    if (!ProgramAllowed(aScript.ApplicationExePath) ||
        ShellOpenAndWaitForIdle(aScript.ApplicationExePath, arguments, processId) < 32)
        return cCannotStart;
    if (!Pause(50) || !WaitForProcessWindow(processId))
        return QString();
    ActivateProcessWindow(processId);
    return KeystrokesResult(aScript);
}

QString TScreenpopExecuter2014::OpenWebPage(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                                            bool aPrivate) {
    // A scheme that a value chose may only be a web one.
    if (mFilled.WebPageSchemeFromValue && aScript.WebPage == mFilled.WebPage && !IsWebAddress(aScript.WebPage))
        return cCannotOpenUrl;
    const QString target = aPrivate ? AddForwardingPage(aScript.WebPage) : aScript.WebPage;
    qint64 processId = 0;
    // An opener that finds no browser ends with an error, one that hands the page over ends with 0 or runs on with
    // the browser it started; the windows keep painting while the verdict is awaited.
    if (target.isEmpty() || ShellOpenAndWaitForOpener(target, mOpenerWaitMs, processId) < 32)
        return cCannotOpenUrl;
    if (!Pause(50))
        return QString();
    // The browser brings its own window forward: one that the opener shows is looked for once, never waited for.
    ActivateProcessWindow(processId);
    return KeystrokesResult(aScript);
}

QString TScreenpopExecuter2014::ExecutePopupFromScreenpopUrl(const QString& aScreenpopUrl, const QString& aEmail) {
    TQuorvane2014CommunicationReplicatorScriptRecord script = DecodeScreenpopUrl(aScreenpopUrl);
    SetIdentifierValue(script.CallFields, QStringLiteral("Email"), aEmail);
    // Run as it is: nothing filled in here.
    mFilled = {};
    return ExecutePopup(script);
}

void TScreenpopExecuter2014::ExecutePopupFromCommandLine() {
    mFilled = {};
    const QString error = ExecutePopup(DecodeScreenpopUrl(GetCommandLineText()));
    if (!error.isEmpty())
        TDialogService::ShowMessage(
            nullptr,
            {eDialogError, QString(), QStringLiteral("Unable to execute screenpop. ") + error, QMessageBox::Ok});
}

quint16 TScreenpopExecuter2014::FireGetLanguageIdEvent() {
    return mGetLanguageIdEvent ? mGetLanguageIdEvent(nullptr) : cDefaultLanguageId;
}

void TScreenpopExecuter2014::FireLogEvent(const QString& aMessage) {
    if (mLogEvent)
        mLogEvent(nullptr, aMessage);
}

void TScreenpopExecuter2014::FireAcquireSSLCSEvent() {
    if (mAcquireSSLCSEvent)
        mAcquireSSLCSEvent(nullptr);
}

void TScreenpopExecuter2014::FireReleaseSSLCSEvent() {
    if (mReleaseSSLCSEvent)
        mReleaseSSLCSEvent(nullptr);
}
