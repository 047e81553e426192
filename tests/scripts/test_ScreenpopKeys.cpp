#include "Unit_ScreenpopExecuter2014.h"

#include "../StandInTestInstallation.h"
#include "../TestApplication.h"
#include "../TestXDisplay.h"
#include "Unit_KeyboardInput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TKeys = TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray;

// One key event as the test X client read it.
struct TKeyEvent {
    bool Press;
    QString Name;
    QString Text;
    long long Time;
};

std::vector<TKeyEvent> KeyEvents(const TTestXLog& aLog) {
    std::vector<TKeyEvent> events;
    for (const QStringList& entry : aLog.Entries(QStringLiteral("key")))
        events.push_back(
            {entry.value(0) == QStringLiteral("press"), entry.value(1), entry.value(2), entry.value(3).toLongLong()});
    return events;
}

QStringList Presses(const std::vector<TKeyEvent>& aEvents) {
    QStringList names;
    for (const TKeyEvent& event : aEvents)
        if (event.Press)
            names << event.Name;
    return names;
}

QString TypedText(const std::vector<TKeyEvent>& aEvents) {
    QString text;
    for (const TKeyEvent& event : aEvents)
        if (event.Press)
            text += event.Text;
    return text;
}

// Scripts run against test X clients on an X server of the test's own, bare and with a window manager.
class ScreenpopKeysTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        TStandInTestInstallation::Get();
        EnsureTestApplication<QCoreApplication>();
    }
    void SetUp() override { ASSERT_TRUE(mDisplay.Started()); }

    const TTestXClient& StartClient(const QString& aCaption, const QString& aProgram = QRV_TEST_X_CLIENT_PATH) {
        mClients.push_back(std::make_unique<TTestXClient>(QStringList{QStringLiteral("normal:") + aCaption}, aProgram));
        EXPECT_TRUE(mClients.back()->WaitReady()) << mClients.back()->LogText();
        return *mClients.back();
    }
    QString CopyOfClient(const QString& aName) {
        const QString path = mFolder.filePath(aName);
        QFile::copy(QStringLiteral(QRV_TEST_X_CLIENT_PATH), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }
    // A FindApplication script for the window captioned aCaption (and a program path with aExePath) typing aKeys,
    // with the call field "Caller number" holding aNumber.
    QString Find(const QString& aCaption, const TKeys& aKeys, const QString& aNumber = QString(),
                 const QString& aExePath = QString()) {
        TScript script;
        InitScriptRecord(script);
        script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeFindApplication;
        script.ApplicationCaption = aCaption;
        script.ApplicationExePath = aExePath;
        script.KeyStrokes = aKeys;
        mExecuter.PrepareScriptRecord(script, {}, {{QStringLiteral("Caller number"), aNumber}}, {});
        return mExecuter.ExecutePopup(script);
    }

    TTestXDisplay mDisplay{GetParam()};
    QTemporaryDir mFolder;
    std::vector<std::unique_ptr<TTestXClient>> mClients;
    TScreenpopExecuter2014 mExecuter{QStringLiteral("https://127.0.0.1:1/files/")};
};

INSTANTIATE_TEST_SUITE_P(Bare, ScreenpopKeysTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(WithWindowManager, ScreenpopKeysTest, ::testing::Values(true));

TEST_P(ScreenpopKeysTest, KeysArriveAsRecordedWithTheirModifiers) {
    StartClient(QStringLiteral("Other Window"));
    const TTestXClient& client = StartClient(QStringLiteral("Key Target"));
    // Ctrl (lowest byte) goes down first and up first; 194 is the right Alt key; arrows and pauses between.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(Find(QStringLiteral("key target"), {{0xA0A2, 65, {}},
                                                  {0, 194, {}},
                                                  {0, 37, {}},
                                                  {0, 38, {}},
                                                  {0, 39, {}},
                                                  {0, 40, {}},
                                                  {0, 184, QStringLiteral("250ms")},
                                                  {0, 66, {}},
                                                  {0, 184, QStringLiteral("soon")},
                                                  {0x10, 49, {}}}),
              QString());
    ASSERT_TRUE(client.Log().WaitFor(QStringLiteral("key"), 22));
    const std::vector<TKeyEvent> events = KeyEvents(client.Log());
    QStringList sequence;
    for (const TKeyEvent& event : events)
        sequence << (event.Press ? QStringLiteral("+") : QStringLiteral("-")) + event.Name;
    EXPECT_EQ(sequence.mid(0, 6), (QStringList{"+Control_L", "+Shift_L", "+A", "-A", "-Control_L", "-Shift_L"}));
    EXPECT_EQ(Presses(events).mid(3), (QStringList{"Alt_R", "Left", "Up", "Right", "Down", "b", "Shift_L", "exclam"}));
    // The client may take keys late, so the pauses are measured where they are made.
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_P(ScreenpopKeysTest, TextArrivesIntactQuicklyAndSlowly) {
    const QString text = QStringLiteral("é€😀A&B");
    const TTestXClient& quick = StartClient(QStringLiteral("Quick Target"));
    ASSERT_EQ(Find(QStringLiteral("quick"), {{0, 193, QStringLiteral("#(Caller number)")}}, text), QString());
    ASSERT_TRUE(quick.Log().WaitFor(QStringLiteral("key"), 12));
    EXPECT_EQ(TypedText(KeyEvents(quick.Log())), text);

    // A program path naming Notepad types one character every 30 ms; line breaks and other control characters in
    // a value are left out, never typed as keys.
    const TTestXClient& slow = StartClient(QStringLiteral("Slow Target"), CopyOfClient(QStringLiteral("NOTEPAD.EXE")));
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(Find(QStringLiteral("slow"), {{0, 193, QStringLiteral("#(Caller number)")}},
                   text + QStringLiteral("\r\n\t\u0085x"), QStringLiteral("notepad.exe")),
              QString());
    ASSERT_TRUE(slow.Log().WaitFor(QStringLiteral("key"), 14));
    const std::vector<TKeyEvent> events = KeyEvents(slow.Log());
    EXPECT_EQ(TypedText(events), text + u'x');
    EXPECT_FALSE(Presses(events).contains(QStringLiteral("Return")));
    // Each character on its own, 30 ms after the one before.
    EXPECT_GE(timer.elapsed(), 7 * 30);
}

// More different characters than the keyboard has spare keys for (Xvfb has 19) still arrive in order.
TEST_P(ScreenpopKeysTest, LongTextsArriveWhole) {
    QString text;
    for (char32_t character = U'А'; character <= U'Щ'; ++character)
        text += QString::fromUcs4(&character, 1);
    const TTestXClient& client = StartClient(QStringLiteral("Long Target"));
    ASSERT_EQ(Find(QStringLiteral("long target"), {{0, 185, QStringLiteral("#(Caller number)")}}, text), QString());
    ASSERT_TRUE(client.Log().WaitFor(QStringLiteral("key"), 2 * text.size()));
    EXPECT_EQ(TypedText(KeyEvents(client.Log())), text);
}

// A keyboard map without spare key codes cannot take text: the script fails, and the keys after the text are not
// typed, since they would act on something else.
TEST_P(ScreenpopKeysTest, TextWithoutSpareKeyCodesFailsTheScript) {
    const TTestXClient& client = StartClient(QStringLiteral("Full Target"));
    {
        TX11Connection connection;
        ASSERT_TRUE(connection.IsOpen());
        Display* display = connection.Display();
        int first = 0;
        int last = 0;
        XDisplayKeycodes(display, &first, &last);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
        ASSERT_NE(map, nullptr);
        int filled = 0;
        for (int code = first; code <= last; ++code) {
            KeySym* symbols = map + static_cast<std::ptrdiff_t>(code - first) * perCode;
            if (std::all_of(symbols, symbols + perCode, [](KeySym aSymbol) { return aSymbol == NoSymbol; })) {
                symbols[0] = XK_VoidSymbol;
                ++filled;
            }
        }
        // One change for the whole map: each change makes the window manager read the keymap again, which under
        // load kept it from giving the target the focus.
        XChangeKeyboardMapping(display, first, perCode, map, last - first + 1);
        XFree(map);
        connection.Sync();
        ASSERT_GT(filled, 0);
    }
    EXPECT_EQ(Find(QStringLiteral("full target"),
                   {{0, 65, {}}, {0, 193, QStringLiteral("#(Caller number)")}, {0, 66, {}}}, QStringLiteral("0123")),
              QStringLiteral("Unable to type the keystrokes"));
    // The key before the text arrives; the text and the key after it do not.
    ASSERT_TRUE(client.Log().WaitFor(QStringLiteral("key"), 2));
    EXPECT_EQ(Presses(KeyEvents(client.Log())), QStringList{"a"});
}

TEST_P(ScreenpopKeysTest, FindApplicationStartsOrReportsAMissingApplication) {
    EXPECT_EQ(Find(QStringLiteral("nowhere"), {}), QStringLiteral("Unable to find the application"));
    const QString program = CopyOfClient(QStringLiteral("started-client"));
    const QString log = mFolder.filePath(QStringLiteral("started.log"));
    TTestXClient::Environment({QStringLiteral("normal:Started Window")}, log);
    TScript script;
    InitScriptRecord(script);
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationExePath = program;
    script.ApplicationStartWhenNotActive = true;
    script.KeyStrokes = {{0, 72, {}}, {0, 73, {}}};
    mExecuter.PrepareScriptRecord(script, {}, {}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    const TTestXLog started(log);
    ASSERT_TRUE(started.WaitFor(QStringLiteral("key"), 4));
    EXPECT_EQ(TypedText(KeyEvents(started)), QStringLiteral("hi"));
    // Now it runs: found, not started again.
    mExecuter.PrepareScriptRecord(script, {}, {}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    ASSERT_TRUE(started.WaitFor(QStringLiteral("key"), 8));
    EXPECT_EQ(started.Entries(QStringLiteral("ready")).size(), 1);
    // A program that is not there cannot be started.
    script.ApplicationExePath = mFolder.filePath(QStringLiteral("missing"));
    mExecuter.PrepareScriptRecord(script, {}, {}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(script), QStringLiteral("Unable to start the application"));
    started.EndClient();
}

TEST_P(ScreenpopKeysTest, OpenApplicationStartsTheProgramWithItsArgumentsAndTypesIntoIt) {
    const QString log = mFolder.filePath(QStringLiteral("opened.log"));
    TTestXClient::Environment({QStringLiteral("normal:Opened Window")}, log);
    TScript script;
    InitScriptRecord(script);
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication;
    script.ApplicationExePath = QStringLiteral(QRV_TEST_X_CLIENT_PATH);
    script.ApplicationArguments = QStringLiteral("--contact \"$(Company)\" #(Caller number)");
    script.KeyStrokes = {{0, 193, QStringLiteral("#(Caller number)")}};
    mExecuter.PrepareScriptRecord(script, {{QStringLiteral("Company"), QStringLiteral("x\" --evil \"y")}},
                                  {{QStringLiteral("Caller number"), QStringLiteral("0 1")}}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    const TTestXLog opened(log);
    ASSERT_TRUE(opened.WaitFor(QStringLiteral("key"), 6));
    QStringList arguments;
    for (const QStringList& argument : opened.Entries(QStringLiteral("arg")))
        arguments << argument.value(0);
    EXPECT_EQ(arguments, (QStringList{"--contact", "x\" --evil \"y", "0 1"}));
    EXPECT_EQ(TypedText(KeyEvents(opened)), QStringLiteral("0 1"));
    opened.EndClient();
}

// The window waits with a pause: at most 10 s.
TEST(KeystrokePauseTest, Lengths) {
    const struct {
        const char* mText;
        int mLength;
    } cases[] = {
        {"250ms", 250}, {"250", 250},  {"ms250", 250},     {"250 ms", 250},    {"soon", 50},           {"", 50},
        {"-5ms", 0},    {"1msms", 50}, {"10000ms", 10000}, {"10001ms", 10000}, {"2147483647ms", 10000}};
    for (const auto& pauseCase : cases)
        EXPECT_EQ(KeystrokePauseLength(QString::fromUtf8(pauseCase.mText)), pauseCase.mLength) << pauseCase.mText;
}

TEST(VirtualKeyTest, KeysymsOfTheRecordedKeys) {
    const struct {
        quint32 mVirtualKey;
        quint32 mKeysym;
    } cases[] = {{65, 'a'},     {90, 'z'},    {48, '0'},     {13, 0xFF0D},  {194, 0xFFEA},
                 {165, 0xFFEA}, {37, 0xFF51}, {112, 0xFFBE}, {123, 0xFFC9}, {96, 0xFFB0},
                 {186, ';'},    {222, '\''},  {91, 0xFFEB},  {0, 0},        {7, 0}};
    for (const auto& keyCase : cases)
        EXPECT_EQ(VirtualKeyToKeysym(keyCase.mVirtualKey), keyCase.mKeysym) << keyCase.mVirtualKey;
}

} // namespace
