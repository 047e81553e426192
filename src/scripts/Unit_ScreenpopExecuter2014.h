#pragma once

#include "Unit_BrowserHandOver.h"
#include "Unit_FormSupport.h"
#include "Unit_Quorvane2014CommunicationApi.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDeadlineTimer;
class QObject;

// Sent (never posted) to the macro log window while a macro library has a log text ready.
constexpr int WM_MACRO_LOG = 4224;

// The window that receives WM_MACRO_LOG; nullptr: none. The controller sets its message window.
void SetMacroLogWindow(QObject* aWindow);

// The longest a macro library's download, with its signature, may take, however steadily the peer sends.
constexpr int cMacroDownloadDeadlineMs = 120000;

// The milliseconds a pause keystroke waits: its text without the first "ms" as a whole number; 50 when it is none,
// no time when it is negative, and at most 10 s.
int KeystrokePauseLength(const QString& aExtraValue);

// The script of a screen-pop address: an optional scheme up to the first ":", any "/", the script's JSON object as
// UTF-8 in Base64, then any "/" or "\". The initial script record (kind None) when it is no such address.
TQuorvane2014CommunicationReplicatorScriptRecord DecodeScreenpopUrl(const QString& aScreenpopUrl);

using TScreenpopExecuter2014GetLanguageIdEvent = std::function<quint16(QObject* aSender)>;
using TScreenpopExecuter2014LogEvent = std::function<void(QObject* aSender, const QString& aMessage)>;

// Runs one script on this computer as the client would for a call, for the "Test script" button: fills its
// placeholders, then calls a signed macro library, finds or starts an application or opens a web page, and types
// the script's keys into what it brought to the front. Synchronous, on the main thread; while it waits for a macro
// download, a program or an opener, and in the pauses between keys, the windows keep painting but take no user input
// (WaitResponsively).
class TScreenpopExecuter2014 {
public:
    // aMacroBaseWebUrl: where missing macro libraries are downloaded from, ending in "files/"; a download ends
    // after aMacroDownloadDeadlineMs, a whole number of seconds, since the log names it in seconds. A web page's
    // opener that ends with an error within aOpenerWaitMs has not opened it.
    explicit TScreenpopExecuter2014(QString aMacroBaseWebUrl, int aMacroDownloadDeadlineMs = cMacroDownloadDeadlineMs,
                                    int aOpenerWaitMs = cOpenerGraceMs);
    TScreenpopExecuter2014();
    ~TScreenpopExecuter2014();
    TScreenpopExecuter2014(const TScreenpopExecuter2014&) = delete;
    TScreenpopExecuter2014& operator=(const TScreenpopExecuter2014&) = delete;

    // The folder of downloaded macro libraries.
    void SetMacroFolder(const QString& aMacroFolder) { mMacroFolder = aMacroFolder; }
    // The language handed to the library for its error text; 9 when unset.
    void SetOnGetLanguageId(TScreenpopExecuter2014GetLanguageIdEvent aEvent) {
        mGetLanguageIdEvent = std::move(aEvent);
    }
    // Receives the library's log texts.
    void SetOnLog(TScreenpopExecuter2014LogEvent aEvent) { mLogEvent = std::move(aEvent); }
    // Fired just before and just after a macro library is unloaded.
    void SetOnAcquireSSLCS(TNotifyEvent aEvent) { mAcquireSSLCSEvent = std::move(aEvent); }
    void SetOnReleaseSSLCS(TNotifyEvent aEvent) { mReleaseSSLCSEvent = std::move(aEvent); }

    // Copies the field values into the record and fills its placeholders with them: "$(label)" with recognition
    // fields (an unknown one is removed), "#(identifier)" with call fields (an unknown one stays). Each text is filled
    // in one pass, so a value is never searched for markers; values go into a web address percent-encoded, except
    // addresses and values of an address field; arguments are split before they are filled, so a value stays one
    // argument, an empty one too. A value that would choose the program or the address's scheme restricts what
    // ExecutePopup opens.
    void PrepareScriptRecord(TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord,
                             const TQuorvane2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
                             const TQuorvane2014CommunicationIdentifierValueRecordArray& aCallFields,
                             const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields);
    // The same where no field is an address field.
    void PrepareScriptRecord(TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord,
                             const TQuorvane2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
                             const TQuorvane2014CommunicationIdentifierValueRecordArray& aCallFields);
    // Runs the record; the error text (English), empty on success. With aPrivateWebPage the web page carries a secret
    // (a browser-script page with its hash) and reaches the browser through a forwarding page, never in the opener's
    // arguments, which every local account can read. A run whose wait the application's end cut short does nothing
    // more and gives no text: ApplicationEnding() tells it from a success.
    QString ExecutePopup(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord,
                         bool aPrivateWebPage = false);
    // Runs the script of a screen-pop address as it is, with the call field "Email" set to aEmail; the error text.
    QString ExecutePopupFromScreenpopUrl(const QString& aScreenpopUrl, const QString& aEmail);
    // Runs the script of the screen-pop address that the program's arguments make; an error is shown in a box.
    void ExecutePopupFromCommandLine();
    // WM_MACRO_LOG: passes the loaded library's log text to OnLog.
    void DllCallbackProc();

private:
    // What the last PrepareScriptRecord filled from values where a value decides what is opened.
    struct TFilledTargets {
        bool Prepared = false;
        QString WebPage;
        bool WebPageSchemeFromValue = false;
        QString ApplicationExePath;
        bool ProgramFromValue = false;
        // The arguments one by one, and the text the record got of them.
        QStringList Arguments;
        QString ArgumentsText;
    };

    QString ExecuteMacro(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
    // The checked bytes of the macro library aFileName, downloaded when missing; empty with aError set otherwise.
    QByteArray GetMacroFile(const QString& aFileName, QString& aError);
    // One file from the storage into aTemporaryPath, done by aDeadline; a download cut off by it is logged, one that
    // the application's end cuts short is aborted.
    bool DownloadMacroFile(const QString& aFileName, const QString& aTemporaryPath, const QDeadlineTimer& aDeadline);
    QString FindApplication(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
    QString OpenApplication(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
    QString OpenWebPage(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript, bool aPrivate);
    // Whether aPath may be opened as the program of aScript: always, unless a value chose it; then only an http(s)
    // address or a file that is not executable.
    bool ProgramAllowed(const QString& aPath) const;
    quint16 FireGetLanguageIdEvent();
    void FireLogEvent(const QString& aMessage);
    void FireAcquireSSLCSEvent();
    void FireReleaseSSLCSEvent();

    QString mMacroFolder;
    const QString mMacroBaseWebUrl;
    const int mMacroDownloadDeadlineMs;
    const int mOpenerWaitMs;
    // The GetLogString export of the library loaded now; nullptr while none is.
    void* mDllGetLogString = nullptr;
    TFilledTargets mFilled;
    TScreenpopExecuter2014GetLanguageIdEvent mGetLanguageIdEvent;
    TScreenpopExecuter2014LogEvent mLogEvent;
    TNotifyEvent mAcquireSSLCSEvent;
    TNotifyEvent mReleaseSSLCSEvent;
};
